// The Functions frame on the fake window system, opened as "dialog
// Functions" opens it: what is installed through its fields is what the
// engine defines and runs, the list follows the engine whoever changes the
// functions, and a double click tells the listeners of chosen functions.
#include "wingui/windows/funcfrm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/callback.h"
#include "shell/functions.h"
#include "shell/init.h"
#include "uisupp/uifunc.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/guicmds.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/windows.h"

namespace {

class FunctionsFrame : public GuiApiTest {
protected:
    // The GUI commands are registered because Open goes through the "dialog" command, and the main
    // frame is made before any test opens a dialog.
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
        register_gui_commands();
        MakeMain();
    }
    // A missing frame raises an exception because a function returning a reference cannot use
    // gtest's ASSERT macros. The exception ends the test as a failure before anything uses the
    // frame.
    OFunctionsFrame& Open() {
        EXPECT_EQ(cmd_line("dialog Functions", nullptr), 0) << seen().printed;
        const std::list<OFrame*> open = frame_db().Frames(FT_FUNCTIONS);
        EXPECT_EQ(open.size(), 1u);
        auto* f = open.empty() ? nullptr : dynamic_cast<OFunctionsFrame*>(open.front());
        if (!f) throw std::logic_error("no Functions frame");
        return *f;
    }
    std::vector<std::string> Listed(const OFunctionsFrame& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.list->GetCount(); ++i) out.push_back(f.list->GetText(i));
        return out;
    }
    // The user types into a field, all of it new.
    void Type(WinItem* field, const std::string& text) {
        // The field is emptied first, so the typed text replaces the old one.
        fake.set_text(field->GetWnd(), "");
        fake.user_type(field->GetWnd(), text);
    }
    void Press(const OFunctionsFrame& f, int id) {
        WinItem* b = f.root_pane->FindChildById(id);
        ASSERT_NE(b, nullptr) << id;
        // The click is carried out at once, not posted, so no pumping is needed before the result
        // is checked.
        fake.click(b->GetWnd());
    }
    // The names stand in this list without numbers, so an exact comparison finds them; -1 means
    // that the name is not listed.
    int Row(const OFunctionsFrame& f, const std::string& name) {
        const std::vector<std::string> names = Listed(f);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(FunctionsFrame, WhatIsInstalledIsDefinedAsTypedAndRuns) {
    // The variable shows when "$x" is expanded: the stored body must keep "$x", and only the call
    // turns it into "X done".
    ASSERT_EQ(cmd_line("set x=X", nullptr), 0);
    OFunctionsFrame& f = Open();
    // A null body marks a case that must be refused, which covers bad names as well as an empty
    // text. For the others the body shows the changes made on the way in: CR LF becomes LF, and a
    // missing last line end is added, so "echo x" would be kept as "echo x\n".
    struct Case {
        const char* name;
        const char* typed;        // the function text, CR LF line ends
        const char* body;         // what the engine keeps
        const char* printed;      // what a call prints ("": not defined)
    } cases[] = {
        {"words", "echo 'a b'  \"c;d\"\r\necho $x done\r\n", "echo 'a b'  \"c;d\"\necho $x done\n",
         "a b c;d\nX done\n"},
        {"-dash", "echo -n left; echo right", "echo -n left; echo right\n", "leftright\n"},
        {"odd name", "echo x", nullptr, ""},
        {"$(x)", "echo x", nullptr, ""},
        {"empty", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(f.name_field->field, c.name);
        Type(f.text, c.typed);
        // The boxes are emptied in each pass, so the single box expected for a refused case
        // belongs to that case.
        fake.boxes.clear();
        Press(f, OFunctionsFrame::kInstall);
        if (!c.body) {
            EXPECT_EQ(find_function(c.name), nullptr);
            EXPECT_EQ(Row(f, c.name), -1);
            EXPECT_EQ(fake.boxes.size(), 1u);
            continue;
        }
        EXPECT_EQ(uifunc_body(c.name, "\n"), c.body);
        EXPECT_GE(Row(f, c.name), 0);
        // The pane is emptied just before the call, so it holds only what the function prints. The
        // name is quoted in the command to keep it one plain word.
        pane.clear();
        EXPECT_EQ(cmd_line(std::string("'") + c.name + "'", nullptr), 0);
        EXPECT_EQ(pane, c.printed);
    }
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"-dash", "words"}));
    // Installing again replaces the body and lists the name once.
    Type(f.name_field->field, "words");
    Type(f.text, "echo again");
    Press(f, OFunctionsFrame::kInstall);
    EXPECT_EQ(uifunc_body("words", "\n"), "echo again\n");
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"-dash", "words"}));
}

TEST_F(FunctionsFrame, TheListFollowsTheEngineSorted) {
    // One function exists before the frame opens and the rest come later, so both the first
    // filling and the updates are tested. Defining "mid" a second time must not add a second row.
    ASSERT_TRUE(uifunc_define("mid", "echo m"));
    OFunctionsFrame& f = Open();
    EXPECT_EQ(Listed(f), std::vector<std::string>{"mid"});
    ASSERT_TRUE(uifunc_define("zed", "echo z"));
    ASSERT_TRUE(uifunc_define("abe", "echo a"));
    ASSERT_TRUE(uifunc_define("mid", "echo m2"));
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"abe", "mid", "zed"}));
    ASSERT_EQ(cmd_line("unfunction zed", nullptr), 0);
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"abe", "mid"}));
}

TEST_F(FunctionsFrame, SelectShowsDeleteRemovesClearEmpties) {
    ASSERT_TRUE(uifunc_define("one", "echo 1\necho one"));
    ASSERT_TRUE(uifunc_define("two", "echo 2"));
    OFunctionsFrame& f = Open();
    fake.user_select(f.list->GetWnd(), {0});
    EXPECT_EQ(f.Name(), "one");
    EXPECT_EQ(f.Text(), "echo 1\necho one\n");
    // Return in the name field goes on to the text.
    ASSERT_TRUE(f.OnCommand(f.name_field->field->control_id, NC_ACCEPT, f.name_field->field->GetWnd()));
    EXPECT_EQ(fake.focus(), f.text->GetWnd());
    // Selecting the row filled the name field with "one", and that is the function removed.
    Press(f, OFunctionsFrame::kDelete);
    EXPECT_EQ(find_function("one"), nullptr) << pane << testing::PrintToString(fake.boxes);
    EXPECT_EQ(Listed(f), std::vector<std::string>{"two"});
    EXPECT_EQ(f.Name(), "");
    EXPECT_EQ(f.Text(), "");
    // "*" names no function: the function command's every-function word
    // removes nothing from here, and the fields stay.
    Type(f.name_field->field, "*");
    Press(f, OFunctionsFrame::kDelete);
    EXPECT_NE(find_function("two"), nullptr);
    EXPECT_EQ(f.Name(), "*");
    Type(f.text, "echo typed");
    Press(f, OFunctionsFrame::kClear);
    EXPECT_EQ(f.Name(), "");
    EXPECT_EQ(f.Text(), "");
}

// The data pointer is the vector given to add_callback, so the vector has to outlive the
// registration. Events other than 3 are ignored, which keeps definitions and removals out of the
// result.
int record_chosen(void* data, callback_event* e) {
    auto* seen = static_cast<std::vector<std::string>*>(data);
    if (e->event == 3) seen->push_back(static_cast<const char*>(e->data));
    return 0;
}

TEST_F(FunctionsFrame, ADoubleClickTellsTheListenersTheChosenName) {
    ASSERT_TRUE(uifunc_define("alpha", "echo a"));
    ASSERT_TRUE(uifunc_define("beta", "echo b"));
    OFunctionsFrame& f = Open();
    std::vector<std::string> chosen;
    callback_record* listener = add_callback("", CB_FUNCTION, record_chosen, &chosen);
    fake.user_double_click(f.list->GetWnd(), 1);
    EXPECT_EQ(chosen, std::vector<std::string>{"beta"});
    // Only a double click (or Return) tells; a selection shows.
    fake.user_select(f.list->GetWnd(), {0});
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(f.Name(), "alpha");
    // The listener is removed while the vector it writes to still exists; the definition of
    // "gamma" below raises a further event.
    remove_callback(listener);
    // The frame's own listening leaves with it.
    EXPECT_EQ(f.Close(), 0);
    run_deferred();
    // Defining a function after the frame has gone would reach its listener if that were still
    // registered.
    EXPECT_TRUE(uifunc_define("gamma", "echo g"));
    EXPECT_TRUE(frame_db().Frames(FT_FUNCTIONS).empty());
}

TEST_F(FunctionsFrame, TheMenuEditsTheTextOpensTheHelpAndCloses) {
    OFunctionsFrame& f = Open();
    // In the texts of the menu bar a trailing ">" marks an entry that opens a submenu. The
    // positions used below count from 0, so Edit is entry 1 of the bar and Select All is entry 3
    // of Edit.
    const NativeMenu bar = fake.at(f.GetWnd()).menu;
    ASSERT_NE(bar, 0);
    EXPECT_EQ(fake.menu_texts(bar), (std::vector<std::string>{"&File>", "&Edit>", "&Help>"}));
    const NativeMenu edit = fake.menus.at(bar).items.at(1).popup;
    EXPECT_EQ(fake.menu_texts(edit),
              (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "Select &All", "C&lear"}));
    Type(f.text, "echo selected");
    ASSERT_TRUE(fake.choose_menu(edit, 3));
    EXPECT_EQ(fake.at(f.text->GetWnd()).sel_from, 0);
    // The text "echo selected" has 13 characters, so a selection from 0 to 13 covers all of it.
    EXPECT_EQ(fake.at(f.text->GetWnd()).sel_to, 13);
    ASSERT_TRUE(fake.choose_menu(edit, 4));
    EXPECT_EQ(f.Text(), "");
    // Its topic of the program's help, from the menu and the button alike.
    const std::string saved = init_state().library_dir;
    // The library directory is shared state that outlives this test, so the old value is saved
    // before and put back after the two help requests.
    init_state().library_dir = OV_SOURCE_LIB_DIR;
    const NativeMenu help = fake.menus.at(bar).items.at(2).popup;
    ASSERT_TRUE(fake.choose_menu(help, 0));
    Press(f, OFunctionsFrame::kHelp);
    init_state().library_dir = saved;
    const std::string page = std::string(OV_SOURCE_LIB_DIR) + "/ovui/automating.html#functions";
    EXPECT_EQ(fake.help_pages, (std::vector<std::string>{page, page}));
    const NativeMenu file = fake.menus.at(bar).items.at(0).popup;
    ASSERT_TRUE(fake.choose_menu(file, 2));
    // No deferred work is run here, so the frame has to leave the database as soon as the menu
    // entry is chosen.
    EXPECT_TRUE(frame_db().Frames(FT_FUNCTIONS).empty());
}

}  // namespace
