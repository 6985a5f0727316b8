// The key-binding commands: what they bind, the conflicts they report, the
// listings, and the removal.
#include "uidefs/bind_cmds.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/cmdline.h"
#include "shell/keybind.h"
#include "support/gui_fake.h"

namespace {

// Runs the binding commands as text through `cmd_line` and checks the return value, the lists in
// `key_bindings()` and the text that `GuiFake` recorded. Commands and direct calls such as
// `bind_key` work on the same lists, so a test can mix the two. Several tests compare the size of
// a whole map, so they need the maps empty when they start. The last test writes the maps out as
// commands and reads them back.
class BindCmds : public ::testing::Test {
protected:
    void SetUp() override { register_bind_commands(); }
    int run(const char* line) { return cmd_line(line, nullptr); }
    std::string printed() {
        std::string p = gui.rec().printed;
        // Cleared so that the next call gives only what later commands print; a test drops the
        // result where a step's output does not matter.
        gui.rec().printed.clear();
        return p;
    }
    GuiFake gui;
};

TEST_F(BindCmds, FunctionsAndTheirTexts) {
    struct Case {
        const char* line;
        const char* keys;
        uint32_t code;
        const char* text;
    };
    // `\E` and `\033` both give the escape byte, and ^X gives 0x18. Without an argument the text
    // is the function's own name ("delete"), with one it is the argument ("+inbox"). A macro's
    // `\n` is stored as a real newline.
    const Case cases[] = {
        {"bind ^D delete", "\x04", 9, "delete"},
        {"bind \\Ef folder +inbox", "\033f", 16, "+inbox"},
        {"bind-macro ^X h\\n", "\x18", KEY_MACRO, "h\n"},
        {"bind \\033q quit", "\033q", 33, "quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), 0);
        // The rows share one map that is not cleared between them, and a new binding goes in at
        // the front.
        const KeyBinding& b = key_bindings().bind_map.front();
        EXPECT_EQ(b.keys, c.keys);
        EXPECT_EQ(b.code, c.code);
        EXPECT_EQ(b.text, c.text);
    }
}

TEST_F(BindCmds, UnknownAndNoOpFunctionsAreRefused) {
    EXPECT_EQ(run("bind ^D no-op"), -1);
    EXPECT_EQ(run("bind ^D no-such"), -1);
    EXPECT_TRUE(key_bindings().bind_map.empty());
    // Searched, not compared whole, because the record may hold output from both refused commands.
    EXPECT_NE(printed().find("no-such: no such function"), std::string::npos);
}

TEST_F(BindCmds, PrefixConflictsAreReportedAndBound) {
    ASSERT_EQ(run("bind \\E quit"), 0);
    (void)printed();
    // A conflict is only a warning: the command still returns 0 and the binding is made.
    ASSERT_EQ(run("bind \\Ex exit"), 0);
    EXPECT_EQ(printed(), "the key sequence \\E (bound to quit) begins \\Ex\n");
    ASSERT_EQ(run("bind \\Exy mail"), 0);
    EXPECT_EQ(printed(),
              "the key sequence \\Ex (bound to exit) begins \\Exy\n"
              "the key sequence \\E (bound to quit) begins \\Exy\n");
    // With \E gone, binding it again meets the conflict from the other side: now the new sequence
    // is the shorter one. Both longer sequences are named, the newest first.
    ASSERT_EQ(run("unbind \\E"), 0);
    ASSERT_EQ(run("bind \\E quit"), 0);
    EXPECT_EQ(printed(),
              "\\E begins the key sequence \\Exy, which is bound to mail\n"
              "\\E begins the key sequence \\Ex, which is bound to exit\n");
    EXPECT_EQ(key_bindings().bind_map.size(), 3U);
    // The same keys again replace their binding.
    ASSERT_EQ(run("bind \\Ex version"), 0);
    // \Ex was bound to exit; rebinding changes its code and leaves three entries: \E, \Ex and
    // \Exy.
    EXPECT_EQ(find_key_binding("\033x", key_bindings().bind_map), bind_function_code("version"));
    EXPECT_EQ(key_bindings().bind_map.size(), 3U);
}

TEST_F(BindCmds, ShowingAndListing) {
    // Keys without a function are a question, which returns 0 even when nothing is bound.
    EXPECT_EQ(run("bind ^A"), 0);
    EXPECT_EQ(printed(), "^A is not bound\n");
    ASSERT_EQ(run("bind ^A top"), 0);
    ASSERT_EQ(run("bind-macro ^B x\\ty"), 0);
    (void)printed();
    EXPECT_EQ(run("bind ^A"), 0);
    EXPECT_EQ(printed(), "^A is bound to top\n");
    EXPECT_EQ(run("bind ^B"), 0);
    EXPECT_EQ(printed(), "^B is a macro for \"x\\ty\".\n");
    // `map` asks about another list than `bind`, so the macro just bound to ^B is not seen here.
    EXPECT_EQ(run("map ^B"), 0);
    EXPECT_EQ(printed(), "^B is not mapped\n");
}

TEST_F(BindCmds, MapsAreSeparate) {
    ASSERT_EQ(run("map ^E headers\\n"), 0);
    ASSERT_EQ(run("map! ^E ~v\\n"), 0);
    ASSERT_EQ(key_bindings().command_map.size(), 1U);
    ASSERT_EQ(key_bindings().compose_map.size(), 1U);
    EXPECT_EQ(key_bindings().command_map.front().text, "headers\n");
    EXPECT_EQ(key_bindings().compose_map.front().text, "~v\n");
    EXPECT_EQ(key_bindings().command_map.front().code, KEY_MACRO);
    EXPECT_TRUE(key_bindings().bind_map.empty());
    // Each removal touches its own map: the compose entry for the same key outlives `unmap`.
    EXPECT_EQ(run("unmap ^E"), 0);
    EXPECT_TRUE(key_bindings().command_map.empty());
    EXPECT_EQ(key_bindings().compose_map.size(), 1U);
    EXPECT_EQ(run("unmap! ^E"), 0);
    EXPECT_TRUE(key_bindings().compose_map.empty());
}

TEST_F(BindCmds, UnmapOfWhatIsNotMappedChangesNothing) {
    ASSERT_EQ(run("map ^E x"), 0);
    EXPECT_EQ(run("unmap ^F"), 0);
    EXPECT_EQ(key_bindings().command_map.size(), 1U);
}

TEST_F(BindCmds, UnclosedBracketInAMacroStillBinds) {
    // The -2 does not mean that nothing was bound, as the map then has one entry. The same text
    // with its bracket closed gives -1.
    EXPECT_EQ(bind_key("\x01", KEY_MACRO, "[up", key_bindings().command_map), -2);
    EXPECT_EQ(key_bindings().command_map.size(), 1U);
    EXPECT_EQ(bind_key("\x02", KEY_MACRO, "[up]", key_bindings().command_map), -1);
}

TEST(KeyseqCmp, Orders) {
    EXPECT_EQ(keyseq_cmp("ab", "ab"), KEYSEQ_EQUAL);
    // The result names the argument that is the prefix: "a" begins "ab", so it is A here and B
    // when the two are swapped.
    EXPECT_EQ(keyseq_cmp("a", "ab"), KEYSEQ_A_PREFIX);
    EXPECT_EQ(keyseq_cmp("ab", "a"), KEYSEQ_B_PREFIX);
    EXPECT_EQ(keyseq_cmp("ab", "ac"), KEYSEQ_DIFFERENT);
}

}  // namespace

namespace {

// What saveopts writes of the maps, read after the same system.rc, makes
// the same maps.
TEST_F(BindCmds, SavedMapsReadBackTheSame) {
    // Three cases for the writer: ^A will be changed, ^B removed and ^C left alone.
    ASSERT_EQ(run("map ^A old\\ntext"), 0);
    ASSERT_EQ(run("map ^B gone"), 0);
    ASSERT_EQ(run("map! ^C stays"), 0);
    KeyBindingState& kb = key_bindings();
    // The snapshots are what `write_map_defs` compares the maps with, so right after they are
    // taken there is nothing to write.
    kb.command_snapshot = kb.command_map;
    kb.compose_snapshot = kb.compose_map;
    EXPECT_EQ(write_map_defs(false, false), "");
    ASSERT_EQ(run("unmap ^B"), 0);
    // The texts hold quotes, `;`, `$`, `|` and backslashes, which the writer has to quote so that
    // `cmd_line` reads back the same bytes.
    ASSERT_EQ(run("map ^A 'new; $text \\!x|y'"), 0);
    ASSERT_EQ(run("map \\E[11~ '[f1] \\\\ ^ \"q\"'"), 0);
    ASSERT_EQ(run("map! ^D comp\\tose"), 0);
    const KeyBindingList command = kb.command_map;
    const KeyBindingList compose = kb.compose_map;
    const std::string saved = write_map_defs(false, false) + write_map_defs(true, false);
    // A removal has to be written as a command, or reading the first definitions again would bring
    // ^B back.
    EXPECT_NE(saved.find("unmap '\\CB'\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("CC"), std::string::npos) << saved;

    // `kb` refers to the live state, so this empties what the commands see; `command` and
    // `compose` are copies and keep the expected maps.
    kb = KeyBindingState();
    ASSERT_EQ(run("map ^A old\\ntext"), 0);
    ASSERT_EQ(run("map ^B gone"), 0);
    ASSERT_EQ(run("map! ^C stays"), 0);
    size_t pos = 0;
    // Runs one saved line at a time. The text must end in a newline: without it `end` would be
    // npos and `pos` would wrap to 0.
    while (pos < saved.size()) {
        const size_t end = saved.find('\n', pos);
        ASSERT_EQ(run(saved.substr(pos, end - pos).c_str()), 0) << saved.substr(pos, end - pos);
        pos = end + 1;
    }
    // Compares index by index, so the order of the bindings has to come back too.
    auto same = [](const KeyBindingList& a, const KeyBindingList& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].keys != b[i].keys || a[i].text != b[i].text || a[i].code != b[i].code) return false;
        return true;
    };
    EXPECT_TRUE(same(kb.command_map, command)) << saved;
    EXPECT_TRUE(same(kb.compose_map, compose)) << saved;
}

}  // namespace
