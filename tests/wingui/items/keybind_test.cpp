// Text actions by name, key specifications, and bindings found by exact
// modifiers with the later binding winning.
#include <gtest/gtest.h>

#include "platform/qt/native.h"
#include "wingui/items/keybind.h"

namespace {

// Pins the index of several actions, so moving one of them in the action table breaks this test. A
// miss, be it another case, an empty name or a mere prefix such as "text-past", gives TA_NONE.
TEST(TextActions, NamesAreExact) {
    EXPECT_EQ(TextActionIndex("text-paste"), 29);
    EXPECT_EQ(TextActionIndex("TEXT-PASTE"), TA_NONE);
    EXPECT_EQ(TextActionIndex("inputfield-accept"), 0);
    EXPECT_EQ(TextActionIndex("text-autoindent"), 54);
    EXPECT_EQ(TextActionIndex("default"), TA_DEFAULT);
    EXPECT_EQ(TextActionIndex(""), TA_NONE);
    EXPECT_EQ(TextActionIndex("text-past"), TA_NONE);
}

TEST(KeySpecs, PrefixesAndTheKeysLowBits) {
    struct Case {
        const char* text;
        int key;
        unsigned mods;
    };
    // The key is the character's low five bits, with or without ctrl: 'm' is 0x6D and gives 13,
    // '[' is 0x5B and gives 27. Repeating a prefix sets the same bit again. In "Ctrl+a" no prefix
    // matches, so 'C' (0x43) becomes key 3 and the rest is ignored, as is the ")" after "ctrl+a".
    const Case cases[] = {
        {"ctrl+shift+a", 1, KB_CTRL | KB_SHIFT},
        {"shift+ctrl+a", 1, KB_CTRL | KB_SHIFT},
        {"m", 13, 0},
        {"M", 13, 0},
        {"h", 8, 0},
        {"i", 9, 0},
        {"[", 27, 0},
        {"ctrl+y", 25, KB_CTRL},
        {"alt+ctrl+alt+x", 24, KB_ALT | KB_CTRL},
        {"Ctrl+a", 'C' & 0x1F, 0},   // prefixes are lower case
        {"ctrl+a)", 1, KB_CTRL},
    };
    for (const Case& c : cases) {
        auto key_desc = ParseKeySpec(c.text);
        // Stops the test on a failed parse, since the next lines dereference the result.
        ASSERT_TRUE(key_desc) << c.text;
        EXPECT_EQ(key_desc->key, c.key) << c.text;
        EXPECT_EQ(key_desc->modifiers, c.mods) << c.text;
    }
    // Prefixes with no character after them name no key.
    EXPECT_FALSE(ParseKeySpec("ctrl+"));
    EXPECT_FALSE(ParseKeySpec(""));
}

// Modifiers are compared for equality, not as a subset: a binding on ctrl+shift is missed by ctrl
// alone, and one on plain 13 is missed with shift held.
TEST(KeyBindings, FoundOnlyWithExactlyTheirModifiers) {
    KeyBindingTable t;
    t.Add(TextActionIndex("text-select-all"), 1, KB_CTRL | KB_SHIFT);
    t.Add(TA_INPUTFIELD_ACCEPT, 13, 0);
    ASSERT_NE(t.Lookup(1, KB_CTRL | KB_SHIFT), nullptr);
    EXPECT_EQ(t.Lookup(1, KB_CTRL | KB_SHIFT)->action, TextActionIndex("text-select-all"));
    EXPECT_EQ(t.Lookup(1, KB_CTRL), nullptr);
    ASSERT_NE(t.Lookup(13, 0), nullptr);
    EXPECT_EQ(t.Lookup(13, KB_SHIFT), nullptr);
    // A printable letter without modifiers never consults the list.
    t.Add(TextActionIndex("text-undo"), 'a', 0);
    EXPECT_EQ(t.Lookup('a', 0), nullptr);
    // A class with no binding is filtered out.
    EXPECT_EQ(t.Lookup(1, KB_ALT), nullptr);
    EXPECT_EQ(KeyModsFromNative(KM_CTRL | KM_SHIFT), KB_CTRL | KB_SHIFT);
    EXPECT_EQ(KeyModsFromNative(KM_ALT), KB_ALT);
}

TEST(KeyBindings, TheLaterBindingWinsAndDefaultGivesTheKeyBack) {
    KeyBindingTable t;
    t.Add(TextActionIndex("text-undo"), 25, KB_CTRL);
    t.Add(TextActionIndex("text-redo"), 25, KB_CTRL);
    EXPECT_EQ(t.Lookup(25, KB_CTRL)->action, TextActionIndex("text-redo"));
    EXPECT_EQ(t.bindings.size(), 1u);   // one binding per key and modifiers
    // Rebinding to TA_DEFAULT must not bring "text-undo" back: Lookup answers null, as for a key
    // never bound.
    t.Add(TA_DEFAULT, 25, KB_CTRL);
    EXPECT_EQ(t.Lookup(25, KB_CTRL), nullptr);
    // A binding to a name that is no action gives the key back too.
    t.Add(TextActionIndex("text-undo"), 26, KB_CTRL);
    // The unknown name has become TA_NONE before Add sees it.
    t.Add(TextActionIndex("no-such-action"), 26, KB_CTRL);
    EXPECT_EQ(t.Lookup(26, KB_CTRL), nullptr);
}

TEST(KeyBindings, MergePutsTheOtherLayerAheadInItsOwnOrder) {
    KeyBindingTable base, later;
    base.Add(TextActionIndex("text-undo"), 1, KB_CTRL);
    base.Add(TextActionIndex("text-fill"), 2, KB_CTRL);
    later.Add(TextActionIndex("text-redo"), 1, KB_CTRL);
    later.Add(TextActionIndex("text-paste"), 3, KB_ALT);
    base.Merge(later);
    EXPECT_EQ(base.Lookup(1, KB_CTRL)->action, TextActionIndex("text-redo"));
    EXPECT_EQ(base.Lookup(2, KB_CTRL)->action, TextActionIndex("text-fill"));
    EXPECT_EQ(base.Lookup(3, KB_ALT)->action, TextActionIndex("text-paste"));
    // Two and two bindings make three, since key 1 with ctrl is in both tables and the base's own
    // copy is dropped.
    ASSERT_EQ(base.bindings.size(), 3u);
    EXPECT_EQ(base.bindings[0].key, later.bindings[0].key);
    EXPECT_EQ(base.bindings[1].key, later.bindings[1].key);
    // Merged twice more through further layers, the latest still wins.
    KeyBindingTable top;
    top.Add(TextActionIndex("text-end"), 1, KB_CTRL);
    KeyBindingTable resolved;
    // Lowest layer first, because each Merge overrides what is already there: key 1 with ctrl goes
    // from undo to redo to end.
    resolved.Merge(base);
    resolved.Merge(top);
    EXPECT_EQ(resolved.Lookup(1, KB_CTRL)->action, TextActionIndex("text-end"));
}

}  // namespace
