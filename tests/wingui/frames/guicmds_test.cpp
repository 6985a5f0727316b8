// The five commands of the windows: dialog, uniconify, redraw, textedit and
// get_server, run as command lines.
#include "wingui/frames/guicmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guiapi_fixture.h"
#include "msgs/mime/attach_types.h"
#include "shell/engine_main.h"
#include "shell/option_list.h"
#include "wingui/items/edit.h"
#include "wingui/items/keybind.h"
#include "wingui/items/winedit.h"

namespace {

class GuiCommands : public GuiApiTest {
protected:
    // The base SetUp runs first because it installs the windows' front end; the commands are then
    // registered so that cmd_line can find them by name.
    void SetUp() override {
        GuiApiTest::SetUp();
        register_gui_commands();
    }
    // Runs one line as if typed and returns the command's status: 0 for success, -1 for failure.
    int run(const std::string& line) { return cmd_line(line, nullptr); }
};

// Options are read only up to the first word that is not one, and everything from there on is a
// name. So "Main -c" gives two names and no close. Only the letter after the dash counts, which
// makes "-close" the same as "-c", but its case matters: "-p" asks for a top-level frame and "-P"
// for a child. A lone "-" is a name.
TEST(DialogWords, OptionsBySecondLetterThenNames) {
    const struct {
        strvec argv;
        bool close, iconify, top, child;
        std::vector<std::string> names;
    } cases[] = {
        {{"dialog", "-x", "Main"}, false, false, false, false, {"-x", "Main"}},
        {{"dialog", "-c", "-i", "Message"}, true, true, false, false, {"Message"}},
        {{"dialog", "-close"}, true, false, false, false, {}},
        {{"dialog", "-p", "-P"}, false, false, true, true, {}},
        {{"dialog", "-", "Main"}, false, false, false, false, {"-", "Main"}},
        {{"dialog", "Main", "-c"}, false, false, false, false, {"Main", "-c"}},
        {{"dialog"}, false, false, false, false, {}},
    };
    for (const auto& c : cases) {
        const DialogWords w = parse_dialog_words(static_cast<int>(c.argv.size()), c.argv);
        // The last case has only the command word, so argv[1] must not be read without this check.
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "none");
        EXPECT_EQ(w.close, c.close);
        EXPECT_EQ(w.iconify, c.iconify);
        EXPECT_EQ(w.top_level, c.top);
        EXPECT_EQ(w.child, c.child);
        EXPECT_EQ(w.names, c.names);
    }
}

TEST_F(GuiCommands, AWordThatIsNoOptionIsTheFirstName) {
    MakeMain();
    EXPECT_EQ(run("dialog -x Main"), -1);
    EXPECT_EQ(fake.boxes, std::vector<std::string>{"Orvex 4.0 - Warning|unrecognized dialog name: -x"});
    // One bad name fails the whole command even though valid names stand on both sides of it.
    EXPECT_EQ(run("dialog Main Nonesuch Main"), -1);
    EXPECT_EQ(fake.boxes.back(), "Orvex 4.0 - Warning|unrecognized dialog name: Nonesuch");
}

// With no name the command acts on the current frame, hence MakeCurrent before it. The
// closing_by_command mark must be down again afterwards, or later closes would still look as if a
// command had asked for them.
TEST_F(GuiCommands, CloseWithoutANameClosesTheCurrentFrame) {
    MakeMain();
    TestFrame& vars = Shown(17);
    vars.MakeCurrent();
    EXPECT_EQ(run("dialog -c"), 0);
    EXPECT_FALSE(vars.IsShown());
    EXPECT_FALSE(gui_state().closing_by_command);
    // This frame was made without FF_HIDE_ON_CLOSE, so closing also takes it off the list of its
    // type instead of just hiding it.
    EXPECT_TRUE(frame_db().Frames(17).empty());
}

// Closing a frame takes it out of the list being worked through, so two frames of the type are
// needed to show that none is skipped. The frame of type 17 shows that other types are left alone.
TEST_F(GuiCommands, CloseWithANameClosesEveryFrameOfTheType) {
    MakeMain();
    TestFrame& one = Shown(FT_MESSAGE);
    TestFrame& two = Shown(FT_MESSAGE);
    TestFrame& other = Shown(17);
    EXPECT_EQ(run("dialog -c Message"), 0);
    EXPECT_FALSE(one.IsShown());
    EXPECT_FALSE(two.IsShown());
    EXPECT_TRUE(other.IsShown());
    EXPECT_TRUE(frame_db().Frames(FT_MESSAGE).empty());
}

TEST_F(GuiCommands, IconifyAndRaiseByName) {
    MakeMain();
    // FF_HIDE_ON_CLOSE keeps the frame alive when closed, so the later dialog command has a hidden
    // one to bring back. The two spellings, "variables" and "Variables", show that case does not
    // matter in type names.
    TestFrame& vars = Shown(17, FF_HIDE_ON_CLOSE);
    EXPECT_EQ(run("dialog -i variables"), 0);
    EXPECT_TRUE(native().is_minimized(vars.FrameWnd()));
    (void)vars.Close();
    EXPECT_FALSE(vars.IsShown());
    EXPECT_EQ(run("dialog Variables"), 0);
    EXPECT_TRUE(vars.IsShown()) << "a hidden frame of the type is shown again";
}

TEST_F(GuiCommands, UniconifyAndRedrawNeedTheWindows) {
    EXPECT_EQ(run("uniconify"), -1);
    MakeMain();
    EXPECT_EQ(run("uniconify"), 0);
    // This pass uses up the marks left from making the main frame, so those counted below come
    // from redraw alone.
    frame_db().UpdateAll(0);
    EXPECT_EQ(run("redraw"), 0);
    OFolderData& data = folder_data().Get(*folder_state().current_folder);
    int marked = 0;
    for (int i = data.changed.First(); i >= 0; i = data.changed.Next(i)) ++marked;
    // Redraw marks every message of the current folder as changed.
    EXPECT_EQ(marked, folder_state().current_folder->mf_group.msg_cnt);
}

// A text item that answers every action by its index, with result texts.
class EchoingField : public TestControl {
public:
    using TestControl::TestControl;
    // Returning -1 tells the caller that the action is not supported. On success result_flags says
    // which of the two texts were filled in. The second text is the number of arguments received,
    // so the test can see what textedit passed on.
    int PerformAction(int action, TextActionRequest* request) override {
        actions.push_back(action);
        if (action != 21) return -1;  // text-get-selection
        request->text1 = "picked";
        request->text2 = request->arguments ? std::to_string(request->arguments->size()) : "none";
        request->result_flags = TAR_TEXT1 | TAR_TEXT2;
        return 0;
    }
    std::vector<int> actions;
};

// The item chosen by set-item is remembered between commands, so the order of the lines matters:
// actions fail until a name has been resolved. The field is created with id 17, the id under which
// "command-field" is found.
TEST_F(GuiCommands, TexteditActsOnTheItemSetByName) {
    MakeMain();
    TestFrame& f = Shown(17);
    auto* field = new EchoingField(*f.pane_parent, NativeKind::edit, "", 17);
    f.MakeCurrent();
    EXPECT_EQ(run("textedit"), -1) << "no action";
    EXPECT_EQ(run("textedit get-selection a b"), -1) << "no text item yet";
    EXPECT_EQ(run("textedit set-item no-such-item"), -1);
    EXPECT_EQ(run("textedit set-item command-field"), 0);
    EXPECT_EQ(run("textedit no-such-action"), -1);
    // An unknown action name is refused before the item is asked; otherwise it would have been
    // logged here.
    EXPECT_TRUE(field->actions.empty());
    EXPECT_EQ(run("textedit get-selection first second"), 0) << "found as text-get-selection";
    EXPECT_STREQ(get_var(OptionListId::set_options, "first"), "picked");
    // The words after the action name the variables for the result texts, in order. Both words
    // reached the item as arguments, so its second text is "2".
    EXPECT_STREQ(get_var(OptionListId::set_options, "second"), "2");
    EXPECT_EQ(run("textedit text-paste"), -1) << "an action the item does not support";
    EXPECT_EQ(field->actions, (std::vector<int>{21, TextActionIndex("text-paste")}));
    EXPECT_EQ(native().focus(), field->GetWnd());
    // The item's frame gone: no item to act on.
    f.Destroy();
    EXPECT_EQ(run("textedit get-selection a"), -1);
}

// A script cannot read a password out of its field into a variable (which
// saveopts would write out); the same field as plain text gives it.
TEST_F(GuiCommands, TexteditGetsNoTextOutOfAPasswordField) {
    MakeMain();
    TestFrame& f = Shown(17);
    // The id set here goes to the next item constructed, so it is put back to -1 straight after
    // the field is made and cannot leak into a later item.
    WinItem::SetNextItemId(17);
    auto* field = new OWinEdit(f.pane_parent, ES_PASSWORD, 0, 0);
    WinItem::SetNextItemId(-1);
    native().set_text(field->GetWnd(), "hunter2");
    native().set_clipboard_text("clip");
    f.MakeCurrent();
    ASSERT_EQ(run("textedit set-item command-field"), 0);
    for (const char* line : {"textedit get-text v", "textedit get-selection v", "textedit copy-selection",
                             "textedit cut-selection", "textedit save-to-file"}) {
        SCOPED_TRACE(line);
        (void)run("unset v");
        // Selecting must succeed and leave text selected, so that the -1 from the next command is
        // a refusal and not the result of an empty selection.
        EXPECT_EQ(run("textedit select-all"), 0);
        EXPECT_EQ(run(line), -1);
        EXPECT_EQ(get_var(OptionListId::set_options, "v"), nullptr);
        // Copy and cut must leave the clipboard as it was, and cut must not delete the text it
        // refused to hand out.
        EXPECT_EQ(native().clipboard_text(), "clip");
        EXPECT_EQ(native().text(field->GetWnd()), "hunter2");
    }
    // Same item, same text, only the password style removed: the refusal follows the field's
    // present state, not how it was created.
    field->SetPassword(false);
    EXPECT_EQ(run("textedit get-text v"), 0);
    EXPECT_STREQ(get_var(OptionListId::set_options, "v"), "hunter2");
}

TEST_F(GuiCommands, GetServerStoresTheViewerOfTheExtensionsType) {
    MakeMain();
    // Types left from elsewhere could also claim these extensions, so the table starts empty.
    clear_attach_types();
    apply_attach_types_line("TYPE image/gif \"xv %s\" None \"GIF\"");
    apply_attach_types_line("WINTYPE image/gif gif");
    apply_attach_types_line("TYPE message/rfc822 \":folder -r %s\" None \"Mail\"");
    apply_attach_types_line("WINTYPE message/rfc822 eml");
    apply_attach_types_line("TYPE text/plain None None \"Text\"");
    apply_attach_types_line("WINTYPE text/plain txt");
    const struct {
        const char* line;
        int status;
        const char* value;  // of v afterwards; null: unset
    } cases[] = {
        {"get_server /tmp/picture.GIF v", 0, "xv %s"},
        {"get_server mail.eml v", 0, ":folder -r %s"},
        {"get_server notes.txt v", -1, nullptr},     // no viewer
        {"get_server file.unknown v", -1, nullptr},  // no type
        {"get_server dir.d/noext v", -1, nullptr},
        {"get_server trailing. v", -1, nullptr},
        {"get_server picture.gif", -1, nullptr},
        {"get_server", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        (void)run("unset v");
        // The extension is matched without regard to case (picture.GIF finds gif), and the viewer
        // is stored as written, with %s not replaced. A failing call must leave v unset.
        EXPECT_EQ(run(c.line), c.status);
        const char* v = get_var(OptionListId::set_options, "v");
        if (c.value) {
            EXPECT_STREQ(v, c.value);
        } else {
            EXPECT_EQ(v, nullptr);
        }
    }
}

// The dot is part of the result, so "x." gives "." while a name without a dot gives an empty
// string. A dot in a directory name does not count.
TEST(FileExtension, FromTheLastDotOfTheLastComponent) {
    EXPECT_EQ(GetFileExtension("a.b.html"), ".html");
    EXPECT_EQ(GetFileExtension("dir.d/file"), "");
    EXPECT_EQ(GetFileExtension(".profile"), ".profile");
    EXPECT_EQ(GetFileExtension("x."), ".");
    EXPECT_EQ(GetFileExtension(""), "");
}

// The commands are there before the start-up files are read: engine_main
// registers them with the other subsystems' commands.
TEST(GuiCommandsInstall, RegisteredWithTheEnginesCommands) {
    guicmds_install();
    // Installing twice must leave one entry, or the commands would be registered twice at
    // start-up.
    guicmds_install();
    std::size_t found = 0;
    // Each comparison adds 1 or 0, so found is the number of entries for this function.
    for (void (*fn)() : startup_seams().register_commands) found += fn == register_gui_commands;
    EXPECT_EQ(found, 1u);
    // Runs the registrations from the list itself, so the lookups below depend on the installed
    // entry.
    for (void (*register_rows)() : startup_seams().register_commands) register_rows();
    for (const char* name : {"dialog", "uniconify", "redraw", "textedit", "get_server"})
        EXPECT_NE(find_command(name), nullptr) << name;
}

}  // namespace
