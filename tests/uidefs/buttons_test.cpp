// Button and menu definitions: the lists and positions the commands make,
// the listing, what saveopts writes back, and what the windows are told.
#include "uidefs/buttons.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"

namespace {

// Runs button and menu commands as text and checks the lists they build, the printed listing and
// the commands that `write_button_defs` gives back. `run_all` expects success from each line,
// while `run` returns the result so that a refusal can be tested. A snapshot taken after the
// system definitions is the baseline, and later only the differences from it are written. Lists,
// snapshot and hooks are shared state behind `button_state()` and `get_button_list()`, so the
// order of definitions, snapshot and changes matters.
class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        register_button_commands();
        // `set` is needed as well: the test of the hooks changes a variable that an item's
        // sensitivity depends on.
        register_variable_commands();
    }
    static int run(const char* line) { return cmd_line(line, nullptr); }
    static void run_all(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) {
                EXPECT_EQ(cmd_line(line, nullptr), 0) << line;
            }
    }
    std::string printed() {
        std::string p = gui.rec().printed;
        gui.rec().printed.clear();
        return p;
    }
    // Names of the items of a list, in order, each with its position.
    static std::string items_of(const char* list) {
        std::string out;
        for (const auto& it : get_button_list(list)->items)
            out += it->name + "@" + std::to_string(it->position) + " ";
        return out;
    }
    static std::string defs() {
        std::string out;
        // Joins the output for both values of the first flag, so an empty result means that
        // neither had anything to write.
        write_button_defs(out, true, false);
        write_button_defs(out, false, false);
        return out;
    }
    GuiFake gui;
};

// Quit is final and Delete is defined after it, so Delete goes in before it: Read, Delete, Quit.
const char* const system_file =
    "button -name Read read\n"
    "button -name Quit -final quit\n"
    "button Delete delete\n"
    "menu -menulist MainMenu -menu FileMenu File\n"
    "menu -menulist FileMenu Open folder\n";

// The compose window is given its list before Send is defined, which is why Send lands in
// MyActions.
const char* const user_file =
    "Button -label \"Get Mail\" loadmail\n"
    "button -relabel Delete Remove\n"
    "button -window compose -buttonlist MyActions\n"
    "button -window-context compose Send send\n";

TEST_F(Buttons, SystemThenUserFileAndBackAgain) {
    run_all(system_file);
    // The snapshot belongs between the two files: taken later, it would hold the user's changes
    // too and they would not be written.
    snapshot_button_lists();
    EXPECT_EQ(items_of("MainActions"), "Read@1 Delete@2 Quit@3 ");
    run_all(user_file);
    // The new item lands before the final one.
    EXPECT_EQ(items_of("MainActions"), "Read@1 Delete@2 Get_Mail@3 Quit@4 ");
    EXPECT_EQ(items_of("MyActions"), "Send@1 ");
    (void)printed();
    // An item defined with only a name is listed with the label "-". Relabelling changes the label
    // alone, so "Remove" is still named Delete.
    ASSERT_EQ(run("button -window main -list"), 0);
    const std::string listing = printed();
    EXPECT_EQ(listing,
              "button \"-\" (name Read) in MainActions at position 1\n"
              "    O-Script: read\n"
              "button \"Remove\" (name Delete) in MainActions at position 2\n"
              "    O-Script: delete\n"
              "button \"Get Mail\" (name Get_Mail) in MainActions at position 3\n"
              "    O-Script: loadmail\n"
              "button \"-\" (name Quit) in MainActions at position 4\n"
              "    O-Script: quit\n");
    // Read is unchanged and is not written. Delete has a new label, and Quit has to follow the new
    // item, so both are removed first. That leaves Read at 1, and adding Delete, Get Mail and Quit
    // in turn gives 2, 3 and 4 again.
    const std::string saved = defs();
    EXPECT_EQ(saved,
              "button -window compose -buttonlist MyActions\n"
              "unbutton -name \"Delete\"\n"
              "unbutton -name \"Quit\"\n"
              "button -name \"Delete\" -label \"Remove\" \"delete\"\n"
              "button -no-msgs \"Get Mail\" \"loadmail\"\n"
              "button -name \"Quit\" \"quit\"\n"
              "button -window compose \"Send\" \"send\"\n");

    // A fresh start: the system file, the snapshot, then what was saved.
    button_state() = ButtonState();
    run_all(system_file);
    // The same order as in the first half, so the saved commands meet the lists they were written
    // against.
    snapshot_button_lists();
    run_all(saved);
    (void)printed();
    ASSERT_EQ(run("button -window main -list"), 0);
    std::string again = printed();
    // Quit is no longer final (the flag is not written), but stays last.
    EXPECT_EQ(again, listing);
    EXPECT_EQ(items_of("MyActions"), "Send@1 ");
}

TEST_F(Buttons, UnchangedListsWriteNothing) {
    run_all(system_file);
    snapshot_button_lists();
    EXPECT_EQ(defs(), "");
    // A change that is undone leaves the same items: nothing again.
    ASSERT_EQ(run("button -name Read -script other"), 0);
    // The script goes from read to other and back; what counts is the item's contents, not that it
    // was edited.
    ASSERT_EQ(run("button -name Read -script read"), 0);
    EXPECT_EQ(defs(), "");
}

TEST_F(Buttons, WithoutSnapshotEverythingIsWritten) {
    // The label begins with a dash, so it has to be written after `-label` or it would read as an
    // option. The two words `do it` come back as one quoted script.
    run_all("menu -popup main-summaries -menulist Pop -label \"-odd\" -mnemonic x -sensitivity '$?a' do it\n");
    std::string out;
    write_button_defs(out, false, false);
    EXPECT_NE(out.find("menu -popup main-summaries -menulist Pop\n"), std::string::npos);
    EXPECT_NE(out.find("menu -popup main-summaries -mnemonic x -sensitivity '$?a' -label \"-odd\" \"do it\"\n"),
              std::string::npos)
        << out;
}

TEST_F(Buttons, PositionsAndFinalItems) {
    run_all("button -name A a\nbutton -name B b\nbutton -name C c\n");
    // An existing item is not moved by `-position`: A is at 1 and C at 3, so both requests fail
    // and the order stays.
    EXPECT_EQ(run("button -position 2 -name A x"), -1);
    EXPECT_EQ(run("button -position 1 -name C x"), -1);
    EXPECT_EQ(items_of("MainActions"), "A@1 B@2 C@3 ");
    // A new name may take a used position; the items from there on move up by one.
    ASSERT_EQ(run("button -position 1 -name N n"), 0);
    EXPECT_EQ(items_of("MainActions"), "N@1 A@2 B@3 C@4 ");
    ASSERT_EQ(run("button -final -name Z z"), 0);
    // M has no position and goes in before the final Z, at 5. Position 99 is past the end, so P is
    // put last at 7, even after the final item.
    ASSERT_EQ(run("button -name M m"), 0);
    ASSERT_EQ(run("button -position 99 -name P p"), 0);
    EXPECT_EQ(items_of("MainActions"), "N@1 A@2 B@3 C@4 M@5 Z@6 P@7 ");
}

TEST_F(Buttons, TestsRemovalAndErrors) {
    run_all("button -name A a\nbutton -separator -name sep1\n");
    // With `-q` the result is an answer, 0 for found and 1 for not found; errors give -1.
    EXPECT_EQ(run("button -q -name A"), 0);
    EXPECT_EQ(run("button -q -name Nope"), 1);
    EXPECT_EQ(run("button -script x -name Nope"), -1);
    EXPECT_EQ(run("button -type nosuch -name T"), -1);
    EXPECT_EQ(run("button -window nosuch"), -1);
    // Names of popups are matched by case: `main-summaries` is accepted elsewhere in these tests.
    EXPECT_EQ(run("button -popup Main-Summaries"), -1);
    EXPECT_EQ(run("unbutton"), -1);
    EXPECT_EQ(get_button_list("MainActions")->items[1]->type, BTN_TYPE_SEPARATOR);
    ASSERT_EQ(run("button -list *"), 0);
    // None of the refused commands left an item behind, not even the one naming T.
    EXPECT_EQ(items_of("MainActions"), "A@1 sep1@2 ");
    ASSERT_EQ(run("unbutton *"), 0);
    EXPECT_EQ(items_of("MainActions"), "");
    ASSERT_EQ(run("Button Foo next"), 0);
    // `Button` with a capital makes an item that does not need messages, the case written back as
    // `-no-msgs`.
    EXPECT_EQ(get_button_list("MainActions")->items[0]->flags & BTN_NEEDS_MSGS, 0U);
    ASSERT_EQ(run("unbutton Foo"), 0);
    EXPECT_EQ(items_of("MainActions"), "");
}

TEST_F(Buttons, WindowsHearOfEveryChange) {
    std::vector<std::string> seen;
    ButtonHooks& h = button_state().hooks;
    // The hooks write to the local `seen` in the order of the calls, so the test checks the
    // sequence as well as the events.
    h.add = [&](ButtonItem& it, ButtonList& l) { seen.push_back("add " + it.name + " " + l.name); };
    // `old` is null when there is no earlier state to compare, so it is tested before its flags
    // are read.
    h.update = [&](ButtonItem& it, const ButtonItem* old) {
        seen.push_back("update " + it.name + (old ? " old=" + std::to_string(old->flags) : ""));
    };
    h.remove = [&](ButtonItem& it) { seen.push_back("remove " + it.name); };
    h.set_context_panel = [&](int slot, const std::string& name) {
        seen.push_back("panel " + std::to_string(slot) + " " + name);
        // The hook stores the name in the slot itself, besides noting the call.
        set_button_slot(slot, name);
    };
    run_all("button -name Before b\n");  // before the windows: nothing told
    ov_engine().gui_mode = 2;
    run_all("button -name A a\n"
            "button -name A -help-menu\n"
            "button -relabel A Alpha\n"
            "button -name S -sensitivity '$?flag' s\n"
            "menu -window message -menulist Other\n"
            "unbutton -name A\n");
    (void)run("set flag");
    // The old flags show each step: 1 before `-help-menu`, then 65 before the relabelling, as that
    // option added 64. The last entry comes from `set flag`: S depends on `$?flag` and is updated
    // with no old item, while A is already gone.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "add A MainActions", "update A old=1", "update A old=65", "add S MainActions",
                        "panel 5 Other", "remove A", "update S"}))
        << ::testing::PrintToString(seen);
    // The mode is kept in the engine's state, which outlives this test, so it is set back here.
    ov_engine().gui_mode = 0;
}

}  // namespace
