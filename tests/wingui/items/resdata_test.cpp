// Item resources: reading [ResourceData] entries, the shadow colours, the
// resolution through parent, class chain and own entry with copy on write,
// and system colours that follow a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wingui/items/fontset.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/resdata.h"

namespace {

// Each test feeds profile lines of the form Name.key=value into the shared item_state() and reads
// back one of its two tables: resource_data holds what the entries said for each id, and
// item_resources holds what an item ends up with after resolution. Because that state outlives a
// test, the fixture clears it both before and after, so no test depends on the order in which the
// suites run.
class ResData : public ::testing::Test {
protected:
    ResData() { item_state_reset(); }
    ~ResData() override { item_state_reset(); }
    // The lines take effect in the order given, which matters wherever two of them set the same
    // key.
    static void Apply(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) ApplyResourceDataEntry(l);
    }
    // Gives the record built from the entries alone, or null when no accepted entry has named the
    // id, so callers check the pointer before they read it where that is in doubt.
    static ItemResources* Data(int id) { return item_state().resource_data.Get(id); }
    // Runs the resolution for one item and hands back its result. A parent of -1 means none; a
    // real parent has to be resolved first, since its values are taken from its own resolved
    // record. An item that already has a record keeps it, so calling this twice does not pick up
    // entries applied in between.
    static ItemResources* Resolved(int item, int parent, int cls) {
        ItemState& st = item_state();
        st.item_resources.Resolve(item, parent, cls, st.resource_data);
        return st.item_resources.Get(item);
    }
};

// The expected colours are COLORREFs, with red in the lowest byte. The plain hexadecimal values in
// the table are greys, so they read the same in either byte order.
struct ShadowCase {
    const char* background;
    COLORREF top, bottom;
};

TEST_F(ResData, ShadowColoursFollowTheBackground) {
    // The first three rows are greys with fixed pairs; the others are computed, with fractions cut
    // off. For 70 70 70 the light side is 70 + 48% of 185 = 158.8, giving 158, and the dark side
    // is 46% of 70 = 32.2, giving 32. Rounding to nearest would fail these rows.
    const ShadowCase cases[] = {
        {"192 192 192", 0xFFFFFF, 0x808080},
        {"255 255 255", 0xC0C0C0, 0x808080},
        {"128 128 128", 0xFFFFFF, 0x404040},
        // L = 0: 30% and 50% towards white.
        {"0 0 0", RgbColor(127, 127, 127), RgbColor(76, 76, 76)},
        // L = 85: 50% towards white on top, 52% towards black below.
        {"0 0 255", RgbColor(127, 127, 255), RgbColor(0, 0, 122)},
        // L = 240 (> 197): 20% and 45% towards black.
        {"240 240 240", RgbColor(192, 192, 192), RgbColor(132, 132, 132)},
        // L = 70 is the middle band: p = 40 + 8, q = 60 - 6.
        {"70 70 70", RgbColor(158, 158, 158), RgbColor(32, 32, 32)},
    };
    for (const ShadowCase& c : cases) {
        // Starting from an empty table means that a shadow left by the previous background cannot
        // satisfy this case.
        item_state_reset();
        ApplyResourceDataEntry(std::string("Button.background=") + c.background);
        const ItemResources* r = Data(RC_BUTTON);
        // The assertion ends the test on null, so the reads below never go through a missing
        // record.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->top_shadow, c.top) << c.background;
        EXPECT_EQ(r->bottom_shadow, c.bottom) << c.background;
    }
}

// Each line is applied to an empty state, and then both the value and the exact set of mask bits
// are checked. The mask tells later layers which fields were given, so a bit too many would let an
// unset field override an inherited one.
TEST_F(ResData, EntriesSetWhatTheirKeysName) {
    struct Case {
        const char* line;
        std::uint32_t mask;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*check)(const ItemResources&);
    };
    // Numbers may have leading spaces and end at the first character that is no digit, so " -3x"
    // gives -3. Flags are true only for the word true in any case: "yes" and "1" still set the
    // mask bit but leave the value false.
    const Case cases[] = {
        {"List.rows=12", IR_ROWS, [](const ItemResources& r) { EXPECT_EQ(r.rows, 12); }},
        {"List.columns= -3x", IR_COLUMNS, [](const ItemResources& r) { EXPECT_EQ(r.columns, -3); }},
        {"List.shadowthickness=4", IR_SHADOW, [](const ItemResources& r) { EXPECT_EQ(r.shadow_thickness, 4); }},
        // Nine characters name the colours.
        {"List.foregroun=1 2 3", IR_FOREGROUND,
         [](const ItemResources& r) { EXPECT_EQ(r.foreground, RgbColor(1, 2, 3)); }},
        // Each channel is limited to 0..255 (never taken modulo 256, which
        // made 300 a dark red and -1 full green); a missing one is 0.
        {"List.foreground=300 -1", IR_FOREGROUND,
         [](const ItemResources& r) { EXPECT_EQ(r.foreground, RgbColor(255, 0, 0)); }},
        {"List.foreground=256 255 99999999999", IR_FOREGROUND,
         [](const ItemResources& r) { EXPECT_EQ(r.foreground, RgbColor(255, 255, 255)); }},
        {"List.background=-5 +7 0", IR_BACKGROUND,
         [](const ItemResources& r) { EXPECT_EQ(r.background, RgbColor(0, 7, 0)); }},
        {"List.background=std button_face", IR_BACKGROUND | IR_SYS_BACKGROUND,
         [](const ItemResources& r) {
             // A system colour is looked up at once and its index is kept beside it; the index is
             // what allows a later reload to find the new value.
             EXPECT_EQ(r.background, 0xC0C0C0u);
             EXPECT_EQ(r.bg_sys, COLOR_BTNFACE);
             // The shadows follow a system background too: 0xC0C0C0 is the 192 grey, whose top
             // shadow is white.
             EXPECT_EQ(r.top_shadow, 0xFFFFFFu);
         }},
        // Not exactly a system colour's name: read as a triple, which has none.
        {"List.foreground=std window_text ", IR_FOREGROUND,
         [](const ItemResources& r) { EXPECT_EQ(r.foreground, 0u); }},
        {"List.font=whatever", IR_FONT, [](const ItemResources&) {}},
        {"List.text=Hello=World", IR_TEXT, [](const ItemResources& r) { EXPECT_EQ(r.text, "Hello=World"); }},
        {"List.menu=PAGERMENU", IR_MENU, [](const ItemResources& r) { EXPECT_EQ(r.menu, "PAGERMENU"); }},
        {"List.icon=sm_x", IR_ICON, [](const ItemResources& r) { EXPECT_EQ(r.icon, "sm_x"); }},
        {"List.modal=TRUE", IR_MODAL, [](const ItemResources& r) { EXPECT_TRUE(r.IsModal()); }},
        {"List.modal=yes", IR_MODAL, [](const ItemResources& r) { EXPECT_FALSE(r.IsModal()); }},
        {"List.greyed=true", IR_GREYED, [](const ItemResources& r) { EXPECT_TRUE(r.IsGreyed()); }},
        {"List.vertical=True", IR_VERTICAL, [](const ItemResources& r) { EXPECT_TRUE(r.IsVertical()); }},
        {"List.use_sashes=1", IR_USE_SASHES, [](const ItemResources& r) { EXPECT_FALSE(r.UsesSashes()); }},
        {"List.bind(ctrl+y)=text-redo", IR_BINDINGS,
         [](const ItemResources& r) {
             // A failed assertion in here leaves only the lambda, not the test, so the loop goes
             // on to the next case.
             ASSERT_TRUE(r.bindings);
             // A control key is stored under its letter's place in the alphabet: y is the 25th
             // letter, so the lookup uses 25 with KB_CTRL.
             const TextKeyBinding* b = r.bindings->Lookup(25, KB_CTRL);
             ASSERT_NE(b, nullptr);
             EXPECT_EQ(b->action, TextActionIndex("text-redo"));
         }},
        // An unknown key still makes the (empty) record of its name.
        {"List.colour=1 2 3", 0, [](const ItemResources&) {}},
        {"List.bind=text-redo", 0, [](const ItemResources&) {}},
    };
    for (const Case& c : cases) {
        item_state_reset();
        ApplyResourceDataEntry(c.line);
        const ItemResources* r = Data(RC_LIST);
        ASSERT_NE(r, nullptr) << c.line;
        // The whole mask is compared instead of testing one bit, so a stray bit fails as well. A
        // system background needs two bits, the colour's own and the one that marks it as a system
        // colour.
        EXPECT_EQ(r->mask, c.mask) << c.line;
        c.check(*r);
    }
}

TEST_F(ResData, EntriesWithoutNameDotOrEqualsAreIgnored) {
    // In turn: no dot, no equals sign, wrong case, a shortened name, an empty name, a lone equals
    // sign and an empty line.
    for (const char* line : {"List rows=3", "List.rows", "list.rows=3", "Lis.rows=3", ".rows=3", "=", ""}) {
        item_state_reset();
        ApplyResourceDataEntry(line);
        // Walking the whole table, not just the list's id, also catches a record created under
        // some other id.
        for (int id = item_state().resource_data.First(); id <= item_state().resource_data.Last(); ++id)
            EXPECT_EQ(Data(id), nullptr) << line;
    }
}

TEST_F(ResData, GaugeColourIsATripleAndSetsNoValue) {
    // This key writes to a field of the shared state instead of a field of the record. The record
    // of the name is still created, but its mask stays 0, so nothing is passed on to items.
    ApplyResourceDataEntry("Taskmeter.therm_color=0 0 200");
    EXPECT_EQ(item_state().therm_color, RgbColor(0, 0, 200));
    ASSERT_NE(Data(RC_TASKMETER), nullptr);
    EXPECT_EQ(Data(RC_TASKMETER)->mask, 0u);
}

TEST_F(ResData, TheLaterOfTwoEntriesWins) {
    Apply({"Button.foreground=1 1 1", "Button.foreground=2 2 2", "Button.text=one", "Button.text=two",
           "Button.greyed=true", "Button.greyed=no"});
    const ItemResources* r = Data(RC_BUTTON);
    EXPECT_EQ(r->foreground, RgbColor(2, 2, 2));
    EXPECT_EQ(r->text, "two");
    // The second entry has to write false over the earlier true; merely leaving the flag alone
    // would keep the item greyed.
    EXPECT_FALSE(r->IsGreyed());
}

TEST_F(ResData, NamesAreLookedUpExactly) {
    EXPECT_EQ(LookupResourceName("main-summaries-headers"), 11);
    EXPECT_EQ(LookupResourceName("List"), RC_LIST);
    EXPECT_EQ(LookupResourceName("about-aa-ok"), 797);
    EXPECT_EQ(LookupResourceName("main"), 1);
    EXPECT_EQ(LookupResourceName("FolderPane"), RC_FOLDER_PANE);
    EXPECT_EQ(LookupResourceName("list"), -1);
    EXPECT_EQ(LookupResourceName("main-sumaries-headers"), -1);
    EXPECT_EQ(LookupResourceName(""), -1);
    // Ids without a name give an empty string, which in turn is not accepted as a name by the
    // lookup.
    EXPECT_TRUE(ItemResourceName(19).empty());
    EXPECT_TRUE(ItemResourceName(0).empty());
    EXPECT_EQ(ItemNamesEnd() - ItemNamesBegin(), 615 + 48);
    // The parents form a chain, 1636 to 1635 to 1634, and 0 ends it.
    EXPECT_EQ(ClassParent(1636), 1635);
    EXPECT_EQ(ClassParent(1635), 1634);
    EXPECT_EQ(ClassParent(1634), 0);
}

TEST_F(ResData, TablesGrowUpwardAndNeverBelowTheFirstId) {
    ItemResourceTable t;
    EXPECT_EQ(t.GetOrCreate(0), nullptr);
    EXPECT_EQ(t.GetOrCreate(-1), nullptr);
    // Storing at an id below the first is dropped without effect, as the next check shows, so
    // callers need no test of their own.
    t.Store(0, std::make_shared<ItemResources>());
    EXPECT_EQ(t.Get(0), nullptr);
    ItemResources* r = t.GetOrCreate(1647);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(t.Last(), 1647);
    // Asking again returns the same record, not a fresh one; otherwise a second entry for a name
    // would lose what the first had set.
    EXPECT_EQ(t.GetOrCreate(1647), r);
    // Reading beyond the last id gives null.
    EXPECT_EQ(t.Get(1648), nullptr);
    t.Release(1647);
    EXPECT_EQ(t.Get(1647), nullptr);
}

TEST_F(ResData, ClassChainIsAppliedFromTheRootDown) {
    // 17 command-field, 523 ask-input-field, 499 ask-multiple-field: three
    // input fields; only the nearer layers differ.
    Apply({"Text.foreground=1 1 1", "Text.rows=5", "EditText.foreground=2 2 2", "ask-input-field.foreground=3 3 3"});
    // Item 17 has no entry of its own: the foreground comes from EditText, the nearer class, while
    // rows, which EditText does not set, comes through from Text.
    const ItemResources* a = Resolved(17, -1, RC_INPUTFIELD);
    const ItemResources* b = Resolved(523, -1, RC_INPUTFIELD);
    // This item starts at Text itself, so the EditText layer must not reach it.
    const ItemResources* t = Resolved(14, -1, RC_TEXT);
    EXPECT_EQ(a->foreground, RgbColor(2, 2, 2));
    EXPECT_EQ(a->rows, 5);
    EXPECT_EQ(b->foreground, RgbColor(3, 3, 3));
    EXPECT_EQ(b->rows, 5);
    EXPECT_EQ(t->foreground, RgbColor(1, 1, 1));
    // The classes' records are what the profile said.
    EXPECT_EQ(Data(RC_TEXT)->foreground, RgbColor(1, 1, 1));
    // Merging the layers has to write into a copy. If it wrote into a class record, 3 3 3 from
    // item 523 would spread to the other input fields.
    EXPECT_EQ(Data(RC_EDIT_TEXT)->foreground, RgbColor(2, 2, 2));
}

TEST_F(ResData, TextOfAContainerIsNotInherited) {
    Apply({"main-aa.text=Actions", "main-aa.background=0 0 255", "main-aa.font=x"});
    // The container is resolved first because the child inherits from this result.
    const ItemResources* parent = Resolved(13, -1, RC_ACTION_AREA);
    const ItemResources* child = Resolved(14, 13, RC_LABEL);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->HasText());
    // The font bit and the background pass down to the child; only the text is held back, so a
    // label does not repeat its container's caption.
    EXPECT_TRUE(child->mask & IR_FONT);
    EXPECT_EQ(child->background, RgbColor(0, 0, 255));
    // The parent keeps its own text: the child's record is a copy.
    EXPECT_NE(child, parent);
    EXPECT_EQ(parent->text, "Actions");
}

TEST_F(ResData, RecordsAreSharedUntilWritten) {
    Apply({"List.foreground=1 2 3", "main-summaries.rows=9"});
    ItemResources* plain = Resolved(3, -1, RC_LIST);
    // Comparing pointers shows that no copy was made, so a write through this pointer would change
    // the class for its other users too.
    EXPECT_EQ(plain, Data(RC_LIST));   // nothing of its own: the class record itself
    ItemResources* own = Resolved(12, -1, RC_LIST);
    EXPECT_NE(own, Data(RC_LIST));
    EXPECT_EQ(own->rows, 9);
    EXPECT_EQ(own->foreground, RgbColor(1, 2, 3));
    // The item's rows went into its own copy, so the class mask must not have gained the bit.
    EXPECT_FALSE(Data(RC_LIST)->mask & IR_ROWS);
    // A second item of the id keeps the first one's record.
    Apply({"main-summaries.rows=4"});
    // The new entry changes resource_data only. Resolving again finds the existing record and
    // leaves it, so rows stays at 9 and pointers held by the first item remain valid.
    EXPECT_EQ(Resolved(12, -1, RC_LIST), own);
    EXPECT_EQ(own->rows, 9);
}

TEST_F(ResData, SystemColoursFollowAChange) {
    Apply({"Label.foreground=5 5 5", "List.foreground=std window_text", "List.background=std window"});
    // The reload has to skip this record and carry on to the higher ids instead of stopping at it.
    Resolved(7, -1, RC_LABEL);   // a lower id without a system colour
    ItemResources* list = Resolved(12, 7, RC_LIST);
    ItemState& st = item_state();
    SetSysColor(COLOR_WINDOWTEXT, 0x123456);
    SetSysColor(COLOR_WINDOW, 0xC0C0C0);
    // Both tables are reloaded, since resolved copies and class records each hold their own colour
    // values. The colour cache is passed in so that the indices can be updated along with them.
    st.item_resources.ReloadSystemColors(st.colors);
    st.resource_data.ReloadSystemColors(st.colors);
    EXPECT_EQ(list->foreground, 0x123456u);
    EXPECT_EQ(list->background, 0xC0C0C0u);
    // The shadows are worked out again from the new background: 0xC0C0C0 takes white on top.
    EXPECT_EQ(list->top_shadow, 0xFFFFFFu);
    EXPECT_EQ(st.colors.GetRGB(list->fg_index), 0x123456u);
    EXPECT_EQ(Data(RC_LIST)->foreground, 0x123456u);
    EXPECT_EQ(st.item_resources.Get(7)->foreground, RgbColor(5, 5, 5));
}

TEST_F(ResData, AColourGivenLaterIsNotTakenBackByASystemColourChange) {
    // Over a system colour of the class, and over one of the same entry.
    Apply({"List.foreground=std window_text", "main-summaries.foreground=1 2 3", "Label.foreground=std window_text",
           "Label.foreground=9 9 9"});
    ItemResources* list = Resolved(12, -1, RC_LIST);
    ItemResources* label = Resolved(7, -1, RC_LABEL);
    ItemState& st = item_state();
    SetSysColor(COLOR_WINDOWTEXT, 0x654321);
    st.item_resources.ReloadSystemColors(st.colors);
    st.resource_data.ReloadSystemColors(st.colors);
    EXPECT_EQ(list->foreground, RgbColor(1, 2, 3));
    EXPECT_EQ(label->foreground, RgbColor(9, 9, 9));
    // The class record was never overridden, so it still follows the change.
    EXPECT_EQ(Data(RC_LIST)->foreground, 0x654321u);
}

TEST_F(ResData, KeyBindingsOfLaterLayersWin) {
    // Class, nearer class, own entry: each later layer wins its key, and a
    // later "default" gives the key back its ordinary work.
    Apply({"Text.bind(ctrl+b)=text-undo", "Text.bind(ctrl+d)=text-fill", "Text.bind(ctrl+e)=text-end",
           "EditText.bind(ctrl+b)=text-redo", "EditText.bind(ctrl+d)=text-undo", "EditText.bind(ctrl+d)=text-paste",
           "command-field.bind(ctrl+e)=default"});
    const ItemResources* r = Resolved(17, -1, RC_INPUTFIELD);
    ASSERT_TRUE(r->bindings);
    // The keys are 2 for b, 4 for d and 5 for e. For d, EditText has two entries and the later
    // one, text-paste, wins.
    EXPECT_EQ(r->bindings->Lookup(2, KB_CTRL)->action, TextActionIndex("text-redo"));
    EXPECT_EQ(r->bindings->Lookup(4, KB_CTRL)->action, TextActionIndex("text-paste"));
    // "default" in the item's own entry removes the binding inherited from Text, so the lookup
    // finds nothing.
    EXPECT_EQ(r->bindings->Lookup(5, KB_CTRL), nullptr);
    // The classes' own tables are unchanged.
    EXPECT_EQ(Data(RC_TEXT)->bindings->Lookup(2, KB_CTRL)->action, TextActionIndex("text-undo"));
}

TEST_F(ResData, ColourCacheKeepsOneEntryPerColour) {
    ColorCache& c = item_state().colors;
    // White is already in the cache at index 4, so asking for it adds nothing.
    EXPECT_EQ(c.FindOrAdd(0xFFFFFF), 4);
    EXPECT_EQ(c.GetColor(4), 0xFFFFFFu);
    const int a = c.FindOrAdd(RgbColor(1, 2, 3));
    const int b = c.FindOrAdd(RgbColor(4, 5, 6));
    EXPECT_EQ(c.FindOrAdd(RgbColor(1, 2, 3)), a);
    EXPECT_EQ(c.GetColor(a), PaletteIndex(0));
    // Added colours are drawn through the palette: the high byte 01 marks a palette index, and the
    // second added colour has index 1. GetRGB still gives the real colour.
    EXPECT_EQ(c.GetColor(b), 0x01000001u);
    EXPECT_EQ(c.GetRGB(b), RgbColor(4, 5, 6));
    EXPECT_EQ(c.GetBrush(2).stock, LTGRAY_BRUSH);
}

TEST_F(ResData, FramePaletteIsRebuiltOnlyWhenTheCacheOrVersionMoved) {
    FramePalette p;
    EXPECT_FALSE(RealizeFramePalette(p));   // no added colours
    item_state().colors.FindOrAdd(RgbColor(1, 2, 3));
    EXPECT_TRUE(RealizeFramePalette(p));
    EXPECT_EQ(p.colors, std::vector<COLORREF>{RgbColor(1, 2, 3)});
    EXPECT_FALSE(RealizeFramePalette(p));
    // The colours are unchanged here, so only the version can cause the rebuild.
    BumpPaletteVersion();
    EXPECT_TRUE(RealizeFramePalette(p));
    item_state().colors.FindOrAdd(RgbColor(7, 8, 9));
    EXPECT_TRUE(RealizeFramePalette(p));
    EXPECT_EQ(p.count, 2);
}

}  // namespace

TEST_F(ResData, FontKeyCountsOnlyOnceASettingGaveTheFont) {
    // "main-aa" is no font setting's id: its font key names no font anyone
    // chose, and the record's index 0 must not be taken for one.
    Apply({"main-aa.font=x", "List.font=x"});
    // The mask bit alone is not enough for HasFont, since a key only says that a font was wanted.
    EXPECT_FALSE(Data(13)->HasFont());
    EXPECT_FALSE(Data(RC_LIST)->HasFont());
    OFontSettings settings;
    // The settings are applied after the entries, and fill in a font index for the list but not
    // for item 13.
    settings.ApplyToResources();
    EXPECT_FALSE(Data(13)->HasFont());
    ASSERT_TRUE(Data(RC_LIST)->HasFont());
    EXPECT_EQ(item_state().fonts.GetFont(Data(RC_LIST)->font_index).family, "Courier New");
    // A layer above passes the setting's font on with the key.
    const ItemResources* child = Resolved(3, -1, RC_LIST);
    EXPECT_TRUE(child->HasFont());
}
