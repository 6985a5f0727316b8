// The setup dialog's frame: what it shows at start, moving between pages
// (Next, Prev, the page list and its separator), a page left with a text
// too long for its field, the endings that write nothing and the one that
// writes, and notifications of ids that several pages use.
#include <string>
#include <vector>

#include "general/catalog.h"
#include "setup_fixture.h"
#include "support/gui_fake.h"
#include "wingui/windows/windows.h"

namespace {

using SetupDialog = SetupWorld;

TEST_F(SetupDialog, StartsOnConnectionWithTheUsersTitleAndTheTenEntries) {
    Profile("");
    const int r = Run([&](CParentDlg& dlg) {
        EXPECT_EQ(fake.at(dlg.Wnd()).text, "Orvex Setup - tester");
        const NativeFake::Window& list = fake.at(dlg.Control(IDC_SETUP_PAGES));
        ASSERT_EQ(list.items.size(), 10u);
        EXPECT_EQ(list.items[0], "Connection");
        EXPECT_EQ(list.items[7], std::string(22, '-'));
        EXPECT_EQ(list.items[9], "Login Script");
        EXPECT_EQ(list.current, 0);
        EXPECT_EQ(dlg.CurrentTemplate(), IDD_SETUP_CONNECTION);
        // The strip stands at its placeholder; a page's controls at theirs.
        const NativeRect prev = fake.at(dlg.Control(IDC_SETUP_PREV)).rect;
        EXPECT_EQ((NativePoint{prev.left, prev.top}), dlg.ControlOrigin(IDC_SETUP_PREVNEXT_AT));
        dlg.ShowPage(9);
        const NativePoint page = dlg.ControlOrigin(IDC_SETUP_PAGE_AT);
        const NativeRect hide = fake.at(dlg.Control(IDC_SCRIPT_HIDE)).rect;
        EXPECT_EQ(hide.left - page.x, dlg.MapDialogRect(16, 29, 10, 13).left);
        EXPECT_EQ(hide.top - page.y, dlg.MapDialogRect(16, 29, 10, 13).top);
    });
    EXPECT_EQ(r, ID_CANCEL);
    EXPECT_TRUE(fake.boxes.empty()) << testing::PrintToString(fake.boxes);
}

// The login dialog's Setup reaches the dialog through the window layer's
// table of dialogs.
TEST_F(SetupDialog, TheWindowLayerOffersItToTheLoginDialog) {
    Profile("");
    windows_install();
    ASSERT_TRUE(gui_state().dialogs.setup);
    std::string title;
    fake.loop_steps.push_back([&] {
        title = fake.at(fake.active_window()).text;
        fake.post_key(fake.focus(), NativeKey{VK_ESCAPE, 0, true, {}, 0});
    });
    EXPECT_EQ(gui_state().dialogs.setup(0), IDC_SETUP_CANCEL);
    EXPECT_EQ(title, "Orvex Setup - tester");
}

TEST_F(SetupDialog, WithoutAUserNameItEndsAtOnceWithThree) {
    gui_state().user_name.clear();
    bool ran = false;
    EXPECT_EQ(Run([&](CParentDlg&) { ran = true; }), 3);
    EXPECT_EQ(fake.boxes, std::vector<std::string>{std::string("Orvex|") + CATMSG(41700)});
    EXPECT_FALSE(ran);
}

// The page shown after the user's moves, and the list's selection.
TEST_F(SetupDialog, NextPrevAndThePageListCrossTheSeparator) {
    Profile("");
    struct Case {
        const char* name;
        std::vector<std::string> moves;   // "page N" shown by code, "pick N" by the user, "next", "prev"
        int shown;
        int selected;
    };
    const Case cases[] = {
        {"next from Connection", {"next"}, IDD_SETUP_DIRECTORIES, 1},
        {"next from Fonts skips the separator", {"page 6", "next"}, IDD_SETUP_MODEM, 8},
        {"prev from Modem Settings skips it back", {"page 8", "prev"}, IDD_SETUP_FONTS, 6},
        {"next from Login Script wraps", {"page 9", "next"}, IDD_SETUP_CONNECTION, 0},
        {"prev from Connection wraps", {"prev"}, IDD_SETUP_SCRIPT, 9},
        {"prev from Modem's neighbour", {"page 9", "prev", "prev"}, IDD_SETUP_FONTS, 6},
        {"the separator from Fonts", {"page 6", "pick 7"}, IDD_SETUP_MODEM, 8},
        {"the separator from Modem Settings", {"page 8", "pick 7"}, IDD_SETUP_FONTS, 6},
        {"the separator from elsewhere stays selected", {"page 3", "pick 7"}, IDD_SETUP_OUTGOING, 7},
        {"next from the separator", {"page 3", "pick 7", "next"}, IDD_SETUP_MODEM, 8},
        {"prev from the separator", {"page 3", "pick 7", "prev"}, IDD_SETUP_FONTS, 6},
        {"the page already shown", {"page 4", "pick 4"}, IDD_SETUP_USERINFO, 4},
        {"a pick of the list", {"pick 5"}, IDD_SETUP_OPOP, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)Run([&](CParentDlg& dlg) {
            for (const std::string& m : c.moves) {
                if (m == "next") Click(dlg, IDC_SETUP_NEXT);
                else if (m == "prev") Click(dlg, IDC_SETUP_PREV);
                else if (m.rfind("page ", 0) == 0) dlg.ShowPage(std::stoi(m.substr(5)));
                else Choose(dlg, IDC_SETUP_PAGES, std::stoi(m.substr(5)));
            }
            EXPECT_EQ(dlg.CurrentTemplate(), c.shown);
            EXPECT_EQ(fake.at(dlg.Control(IDC_SETUP_PAGES)).current, c.selected);
            // Only the shown page's controls exist.
            EXPECT_EQ(dlg.Control(IDC_SCRIPT_SCROLL) != 0, c.shown == IDD_SETUP_SCRIPT);
        });
    }
    EXPECT_TRUE(fake.boxes.empty()) << testing::PrintToString(fake.boxes);
}

TEST_F(SetupDialog, TheTabOrderRunsFromTheListIntoThePageAndFromHelpToTheStrip) {
    Profile("");
    (void)Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        const struct {
            int from, to;
        } hops[] = {{IDC_SETUP_PAGES, IDC_SCRIPT_HIDE}, {IDC_SCRIPT_LOG, IDC_SETUP_OK}, {IDC_SETUP_HELP, IDC_SETUP_PREV}};
        for (const auto& h : hops) {
            SCOPED_TRACE(h.from);
            fake.set_focus(dlg.Control(h.from));
            fake.post_key(dlg.Control(h.from), NativeKey{VK_TAB, 0, true, {}, 0});
            (void)fake.pump();
            EXPECT_EQ(fake.focus(), dlg.Control(h.to));
        }
    });
}

// A text longer than its field may hold keeps the page, whether the user
// leaves it by the list, by Next or by OK, and the field is focused.
TEST_F(SetupDialog, AFieldTooLongKeepsItsPage) {
    Profile("");
    const std::string too_long(1025, 'x');
    struct Case {
        const char* name;
        int how;   // 0 the list, 1 Next, 2 OK
    } cases[] = {{"the list", 0}, {"Next", 1}, {"OK", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.boxes.clear();
        bool still_open = false;
        const std::string before = dir.read(profile);
        const int r = Run([&](CParentDlg& dlg) {
            dlg.ShowPage(9);
            Type(dlg, IDC_SCRIPT_TEXT + 2, too_long);
            if (c.how == 0) Choose(dlg, IDC_SETUP_PAGES, 1);
            else Click(dlg, c.how == 1 ? IDC_SETUP_NEXT : IDC_SETUP_OK);
            EXPECT_EQ(dlg.CurrentTemplate(), IDD_SETUP_SCRIPT);
            EXPECT_EQ(dlg.CurrentIndex(), 9);
            EXPECT_EQ(fake.at(dlg.Control(IDC_SETUP_PAGES)).current, 9);
            EXPECT_EQ(fake.focus(), dlg.Control(IDC_SCRIPT_TEXT + 2));
            EXPECT_EQ(Text(dlg, IDC_SCRIPT_TEXT + 2), too_long);
            still_open = dlg.UserSettings() != nullptr;
        });
        EXPECT_TRUE(still_open);
        EXPECT_EQ(r, ID_CANCEL);
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_NE(fake.boxes[0].find("1024"), std::string::npos) << fake.boxes[0];
        EXPECT_EQ(dir.read(profile), before);
    }
}

// Cancel, Escape and the close box end with 903 and write nothing, after
// edits on the script page.
TEST_F(SetupDialog, EveryWayOutButOKWritesNothing) {
    Profile("[Login Script]\nLine1=HideOff Send ATZ CROn\n");
    const std::string profile_before = dir.read(profile), ini_before = dir.read(ini);
    struct Case {
        const char* name;
        std::function<void(CParentDlg&)> leave;
    };
    const Case cases[] = {
        {"Cancel", [](CParentDlg& dlg) { Click(dlg, IDC_SETUP_CANCEL); }},
        {"Escape", [this](CParentDlg& dlg) {
             fake.post_key(dlg.Control(IDC_SETUP_PAGES), NativeKey{VK_ESCAPE, 0, true, {}, 0});
         }},
        {"the close box", [](CParentDlg& dlg) { static_cast<NativeEvents&>(dlg).on_close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int r = Run([&](CParentDlg& dlg) {
            dlg.ShowPage(9);
            Type(dlg, IDC_SCRIPT_TEXT, "ATDT555");
            fake.set_focus(dlg.Control(IDC_SCRIPT_TEXT + 1));
            Click(dlg, IDC_SCRIPT_INSERT_BEFORE);
            Type(dlg, IDC_SCRIPT_HOST_PROMPT, "$");
            dlg.ShowPage(0);
            c.leave(dlg);
        });
        EXPECT_EQ(r, IDC_SETUP_CANCEL);
        EXPECT_EQ(dir.read(profile), profile_before);
        EXPECT_EQ(dir.read(ini), ini_before);
    }
    EXPECT_TRUE(fake.boxes.empty()) << testing::PrintToString(fake.boxes);
}

TEST_F(SetupDialog, OKStoresTheRowsTypedAndEndsWith902) {
    Profile("[Login Script]\nLine1=HideOff Send ATZ CROn\n");
    const int r = Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        Type(dlg, IDC_SCRIPT_TEXT, "ATDT555");
        // Typed, and the page left before OK: the rows are kept.
        dlg.ShowPage(1);
        Click(dlg, IDC_SETUP_OK);
    });
    EXPECT_EQ(r, IDC_SETUP_OK);
    const std::string text = dir.read(profile);
    EXPECT_NE(text.find("Line1=HideOff Send ATDT555 CROn"), std::string::npos) << text;
    EXPECT_EQ(text.find("Line2"), std::string::npos) << text;
}

// When the user's profile cannot be made at OK (its home lies below a
// plain file), the dialog stays on Directories with every edit kept, and
// nothing is written.
TEST_F(SetupDialog, OKThatCannotMakeTheUsersFilesStaysOnDirectories) {
    (void)dir.write("blocker", "a file, not a directory\n");
    (void)dir.write("users/tester/tester.ini", "[Environment]\nHOME=" + dir.path() + "/blocker/home\nFOLDER=" +
                                                   dir.path() + "/blocker/home/mail\nOVHOST=pc.example.org\n");
    (void)chmod(profile.c_str(), 0600);
    const std::string before = dir.read(profile);
    bool still_open = false;
    const int r = Run([&](CParentDlg& dlg) {
        dlg.ShowPage(9);
        Type(dlg, IDC_SCRIPT_TEXT, "ATZ");
        // Nor does [Users] name the profile any more.
        (void)dir.write("win/orvex.ini", "[Environment]\nOVROOT=" + dir.path() + "\n");
        Click(dlg, IDC_SETUP_OK);
        still_open = dlg.UserSettings() != nullptr;
        EXPECT_EQ(dlg.CurrentTemplate(), IDD_SETUP_DIRECTORIES);
        EXPECT_EQ(fake.at(dlg.Control(IDC_SETUP_PAGES)).current, 1);
        EXPECT_EQ(dlg.Rows().text[0], "ATZ");
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(r, ID_CANCEL);
    EXPECT_EQ(dir.read(profile), before);
}

TEST_F(SetupDialog, HelpOpensTheTopicOfSettingUpAndTheDialogStays) {
    Profile("");
    GuiFake gui;
    bool still_open = false;
    (void)Run([&](CParentDlg& dlg) {
        dlg.ShowPage(3);
        Click(dlg, IDC_SETUP_HELP);
        still_open = dlg.UserSettings() != nullptr && dlg.CurrentTemplate() == IDD_SETUP_OUTGOING;
    });
    EXPECT_EQ(gui.rec().help_topics, std::vector<std::string>{"Setting up Orvex"});
    EXPECT_TRUE(still_open);
}

// Ids that pages share reach only the handler of the page shown: each
// notification below is one that a control of some page sends.
TEST_F(SetupDialog, ANotificationReachesOnlyTheShownPagesHandler) {
    Profile("");
    struct Case {
        const char* name;
        int page;          // list index
        int id, code;
        int selected_row;  // after it
        size_t boxes;      // messages shown by it
    };
    const Case cases[] = {
        {"a script row's text gets the focus", 9, 1050, NC_SETFOCUS, 3, 0},
        {"a script row's CR box is clicked", 9, 1056, NC_CLICKED, 2, 0},
        {"a script row's action list gets the focus", 9, 1043, NC_COMBO_SETFOCUS, 2, 0},
        {"the modem's port list gets the focus", 9, 1050, NC_COMBO_SETFOCUS, -1, 0},
        {"the modem's list of modems changes", 9, 1056, NC_SELCHANGE, -1, 0},
        {"the script's Delete with no row", 9, IDC_SCRIPT_DELETE, NC_CLICKED, -1, 1},
        {"the host prompt gets the focus", 9, IDC_SCRIPT_HOST_PROMPT, NC_SETFOCUS, -1, 0},
        {"a modem field gets the focus", 8, 1050, NC_SETFOCUS, -1, 0},
        {"a modem list gets the focus", 8, 1041, NC_COMBO_SETFOCUS, -1, 0},
        {"a modem control is clicked", 8, 1054, NC_CLICKED, -1, 0},
        {"a button of another page", 2, IDC_SCRIPT_DELETE, NC_CLICKED, -1, 0},
        {"a radio button of User Info", 4, 1178, NC_CLICKED, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.boxes.clear();
        (void)Run([&](CParentDlg& dlg) {
            dlg.ShowPage(c.page);
            ASSERT_EQ(dlg.SelectedRow(), -1);
            Notify(dlg, c.id, c.code);
            EXPECT_EQ(dlg.SelectedRow(), c.selected_row);
            EXPECT_EQ(dlg.CurrentIndex(), c.page);
            EXPECT_EQ(fake.boxes.size(), c.boxes) << testing::PrintToString(fake.boxes);
        });
    }
}

}  // namespace
