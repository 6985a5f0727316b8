// The Text Pager and the pager's windows as the window program has them:
// help, listings and command output through the engine's commands, a
// displayed message through the message window's maker, and the pager
// window's menu: its questions, opening, inserting, saving (a failed save
// leaves the old file), printing and closing.
#include "wingui/windows/pagerdlg.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "msgs/cmds/display_cmds.h"
#include "shell/dir_cmds.h"
#include "shell/filters.h"
#include "shell/help.h"
#include "shell/pager.h"
#include "shell/paths.h"
#include "shell/var_hooks.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/guicmds.h"
#include "wingui/frames/mainfrm.h"
#include "wingui/items/bigedit.h"
#include "wingui/items/outpane.h"
#include "wingui/windows/windows.h"

namespace {

// Fixture for a whole main window on the fake native layer. Tests act through Run (an engine
// command line) or Choose (a menu item), then read titles, texts, boxes and file queries back from
// the fake and check the files on disk.
class PagerWindowsTest : public GuiApiTest {
protected:
    // The commands, windows and main frame are all registered before the main window is created.
    void SetUp() override {
        GuiApiTest::SetUp();
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        var_hooks().library_dir = OV_SOURCE_LIB_DIR;
        register_display_commands();
        register_gui_commands();
        register_help_commands();
        register_dir_commands();
        register_filter_commands();
        windows_install();
        MainFrameInstall();
        gui_create_main_window(CmdLineOptions{});
        // A fatal failure here keeps gtest from running the test body, which matters because Run
        // and Output dereference the output pane unchecked.
        ASSERT_NE(MainOutputPane(), nullptr);
    }
    // The pager's GUI table is taken out before the base class tears down what it set up.
    void TearDown() override {
        (void)pager_install_gui_table(nullptr);
        GuiApiTest::TearDown();
    }

    void Run(const std::string& line) {
        std::string boxes;
        // A fatal assertion in a helper returns from the helper alone, so the calling test carries
        // on after a failed command. The streamed lambda runs just on failure, gathering the boxes
        // that may explain it.
        ASSERT_EQ(cmd_line(line, nullptr), 0) << MainOutputPane()->Text() << [&] {
            for (const std::string& b : fake.boxes) boxes += b + "\n";
            return boxes;
        }();
    }
    // The text windows open now, in the order they were made.
    static std::vector<OPagerDialog*> Pagers() {
        std::vector<OPagerDialog*> out;
        // Frames filed under FT_PAGER that are not an OPagerDialog are dropped by the cast.
        for (OFrame* f : frame_db().Frames(FT_PAGER))
            if (auto* d = dynamic_cast<OPagerDialog*>(f)) out.push_back(d);
        return out;
    }
    // Title and Text read what the fake windows hold, so they check what would be on screen and
    // not the frame's own fields.
    std::string Title(const OFrame& f) { return fake.at(f.window->wnd).text; }
    std::string Text(const OPagerDialog& d) { return fake.at(d.text_pane->GetWnd()).text; }
    std::string Output() { return MainOutputPane()->Text(); }

    // A Text Pager of its own, current, with `text` unmodified.
    OPagerDialog& Dialog(const std::string& text = "", bool editable = true, const std::string& file = "") {
        EXPECT_EQ(frame_db().OpenDialog(FT_PAGER), 0);
        // The frame list is in creation order, so the window just opened is the last one.
        OPagerDialog* d = Pagers().back();
        d->SetEditable(editable);
        d->SetFileName(file);
        d->text_pane->SetText(text);
        // Cleared after SetText, so that a later IsModified reflects the test's own edits and not
        // this setup.
        d->text_pane->SetModified(false);
        d->MakeCurrent();
        return *d;
    }
    // The user chooses the command's menu item; false when it is grey.
    bool Choose(OPagerDialog& d, int command_id) {
        NativeMenu popup = 0;
        int pos = 0;
        // FindMenuItem fills in both the popup handle and the position. The result of Choose says
        // whether the item could be chosen, not whether its command succeeded: Close returns true
        // even when the save behind it fails.
        EXPECT_TRUE(d.FindMenuItem(command_id, popup, pos)) << command_id;
        return fake.choose_menu(popup, pos);
    }
    // The user types at the end of the text.
    void Type(OPagerDialog& d, const std::string& text) {
        const NativeWnd w = d.text_pane->GetWnd();
        // -1, -1 puts the caret at the end: typing "new\n" into "old\n" gives "old\nnew\n".
        fake.select_text(w, -1, -1);
        fake.user_type(w, text);
    }
    std::vector<std::string> Files() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(work)) out.push_back(e.path().filename());
        // Directory iteration has no defined order, so the names are sorted to compare with a
        // fixed list. Comparing the whole list also catches stray files a save might leave behind.
        std::sort(out.begin(), out.end());
        return out;
    }
    // create_directory returns false for a directory that already exists, so a test calls this
    // once, before it writes under work/.
    void MakeWork() { ASSERT_TRUE(std::filesystem::create_directory(work)); }

    // This is just the path; the directory does not exist until MakeWork. The initializer can use
    // dir because base class members are constructed first.
    std::string work = dir.path() + "/work";
};

TEST_F(PagerWindowsTest, HelpOpensAHelpWindowWithItsFolderPane) {
    Run("help filter");
    const std::vector<OPagerDialog*> pagers = Pagers();
    ASSERT_EQ(pagers.size(), 1u) << Output() << (fake.boxes.empty() ? "" : fake.boxes[0]);
    OPagerDialog& d = *pagers[0];
    EXPECT_EQ(Title(d), "Help");
    EXPECT_NE(Text(d).find("Usage: filter [-n] name command"), std::string::npos) << Text(d);
    EXPECT_TRUE(d.IsShown());
    // Help shows the folder pane; the listing windows in the next test keep it hidden.
    EXPECT_TRUE(d.FindPane(PAGER_ID_FOLDER_PANE)->flags & WI_VISIBLE);
    // A read-only page, not modified by what the pager put in.
    EXPECT_FALSE(d.editable);
    EXPECT_FALSE(d.text_pane->IsModified());
}

TEST_F(PagerWindowsTest, ListingsAndCommandOutputGoWhereMainPanesSays) {
    // Defines one filter, so that a bare "filter" below has a line to list.
    Run("filter big 'save +big' -s urgent");
    struct Case {
        std::string command;
        const char* main_panes;
        bool window;   // else the output pane
        const char* text;
    };
    // A directory listing gets a window with either setting. Filter output gets one only while
    // main_panes has no "output"; with it, the text goes to the output pane.
    const Case cases[] = {
        {"ls " + dir.path(), "folder messages command", true, "Mail"},
        {"ls " + dir.path(), "folder messages output command", true, "Mail"},
        {"filter", "folder messages command", true, "big:\tsave +big -s urgent"},
        {"filter", "folder messages output command", false, "big:\tsave +big -s urgent"},
    };
    for (const Case& c : cases) {
        const std::string name = c.command + " / " + c.main_panes;
        ASSERT_EQ(set_var("main_panes", "=", c.main_panes), 0);
        // Windows from earlier cases stay open, so each case compares with the count just before
        // its command: three windows after the third case, and still three after the fourth.
        const size_t before = Pagers().size();
        const std::string output_before = Output();
        Run(c.command);
        if (c.window) {
            ASSERT_EQ(Pagers().size(), before + 1) << name;
            OPagerDialog& d = *Pagers().back();
            EXPECT_EQ(Title(d), "Output") << name;
            EXPECT_NE(Text(d).find(c.text), std::string::npos) << name << ": " << Text(d);
            EXPECT_FALSE(d.FindPane(PAGER_ID_FOLDER_PANE)->flags & WI_VISIBLE) << name;
            // Text shown in a window must not be repeated in the output pane.
            EXPECT_EQ(Output(), output_before) << name;
        } else {
            EXPECT_EQ(Pagers().size(), before) << name;
            // The search starts where the output ended before the command, so earlier text cannot
            // satisfy it.
            EXPECT_NE(Output().find(c.text, output_before.size()), std::string::npos) << name << ": " << Output();
        }
    }
}

TEST_F(PagerWindowsTest, ADisplayedMessageGoesToTheMessageWindowMaker) {
    std::vector<bool> asked;
    OPagerDialog* shown = nullptr;
    // Replaces the maker with one that records the pinned flag and hands out a single window, made
    // on the first request and reused on the second.
    pager_window_makers().message_window = [&](bool pinned) -> OPagerFrame* {
        asked.push_back(pinned);
        if (!shown) shown = new OPagerDialog(FT_PAGER, PAGER_RESOURCE);
        return shown;
    };
    Run("display 2");
    Run("pinup 3");
    // display asks for an unpinned window, pinup for a pinned one.
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    ASSERT_NE(shown, nullptr);
    // The window shows the last message, whole, and pops up.
    EXPECT_NE(Text(*shown).find("Subject: charlie"), std::string::npos) << Text(*shown);
    // Both commands were given the same window, so the second text has to replace the first, not
    // follow it.
    EXPECT_EQ(Text(*shown).find("Subject: delta"), std::string::npos) << Text(*shown);
    EXPECT_TRUE(shown->IsShown());
}

TEST_F(PagerWindowsTest, EditableDecidesWhatTheMenuOffers) {
    OPagerDialog& d = Dialog("text", false);
    NativeMenu file = 0, edit = 0;
    int pos = 0;
    // Each popup is found through an item it contains. The handles are kept and read again later,
    // to see the same menus change.
    ASSERT_TRUE(d.FindMenuItem(PAGER_CMD_OPEN, file, pos));
    ASSERT_TRUE(d.FindMenuItem(PAGER_CMD_CUT, edit, pos));
    // In these texts ">" marks a submenu, parentheses a grey item, "*" a checked one and "-" a
    // separator.
    EXPECT_EQ(fake.menu_texts(d.MenuBar()), (std::vector<std::string>{"&File>", "&Edit>", "&Help>"}));
    EXPECT_EQ(fake.menu_texts(file), (std::vector<std::string>{"&Open ...", "(&Insert ...)", "(&Save)", "Save &As ...",
                                                               "&Print ...", "-", "&Close"}));
    EXPECT_EQ(fake.menu_texts(edit), (std::vector<std::string>{"(Cu&t)", "&Copy", "(&Paste)", "Select &All", "C&lear", "-",
                                                               "Search/&Replace ...", "-", "&Editable"}));
    EXPECT_TRUE(fake.at(d.text_pane->GetWnd()).read_only);
    // Choosing a grey item fails, so Insert never opens its file dialog here.
    EXPECT_FALSE(Choose(d, PAGER_CMD_INSERT));

    EXPECT_TRUE(Choose(d, PAGER_CMD_EDITABLE));
    EXPECT_TRUE(d.editable);
    EXPECT_FALSE(fake.at(d.text_pane->GetWnd()).read_only);
    EXPECT_EQ(fake.menu_texts(edit), (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "Select &All", "C&lear", "-",
                                                               "Search/&Replace ...", "-", "*&Editable"}));
    EXPECT_EQ(fake.menu_texts(file)[1], "&Insert ...");
    // A name makes Save available, and the title.
    d.SetFileName(dir.path() + "/notes.txt");
    EXPECT_EQ(fake.menu_texts(file)[2], "&Save");
    EXPECT_EQ(Title(d), abbrev_path(dir.path() + "/notes.txt"));
    EXPECT_TRUE(Choose(d, PAGER_CMD_SEARCH));
    EXPECT_EQ(fake.at(d.text_pane->GetWnd()).replace_dialogs, 1);
}

TEST_F(PagerWindowsTest, SavingAsAsksForANameAndAboutAnExistingFile) {
    MakeWork();
    const std::string existing = work + "/kept.txt";
    // Checks that write returns the very path built by hand, since later comparisons of names and
    // box texts rely on the two being equal.
    ASSERT_EQ(dir.write("work/kept.txt", "old\n"), existing);
    struct Case {
        const char* name;
        std::vector<std::string> answer;   // the file dialog's; none: Cancel
        std::vector<int> boxes;            // the answers of the boxes asked
        bool saved;
        std::string file;                  // where the text is afterwards
        std::string box;                   // the first box shown ("" none)
    };
    // Order matters: the case that overwrites kept.txt comes last, because the cases before it
    // expect "old\n" still in the file. The directory warning needs no queued answer, unlike the
    // overwrite question.
    const Case cases[] = {
        {"cancelled", {}, {}, false, "", ""},
        {"a directory", {work}, {}, false, "", "Orvex 4.0 - Warning|\"" + work + "\" is a directory."},
        {"a new file", {work + "/new.txt"}, {}, true, work + "/new.txt", ""},
        {"an existing file, not overwritten", {existing}, {ID_NO}, false, "", "Warning|" + existing + " already exists.  Overwrite?"},
        {"an existing file, overwritten", {existing}, {ID_YES}, true, existing, "Warning|" + existing + " already exists.  Overwrite?"},
    };
    for (const Case& c : cases) {
        OPagerDialog& d = Dialog("the text\n");
        Type(d, "more\n");
        // Queries and boxes pile up in the fake, so they are emptied for the size and [0] checks
        // below to concern this case alone.
        fake.file_queries.clear();
        fake.boxes.clear();
        if (!c.answer.empty()) fake.file_answers.push_back(c.answer);
        for (int a : c.boxes) fake.box_answers.push_back(a);
        EXPECT_EQ(d.SaveAs(), c.saved) << c.name;
        ASSERT_EQ(fake.file_queries.size(), 1u) << c.name;
        EXPECT_EQ(fake.file_queries[0].title, "Save file as:") << c.name;
        EXPECT_TRUE(fake.file_queries[0].save) << c.name;
        // An untitled text offers "untitled".
        EXPECT_TRUE(fake.file_queries[0].start.ends_with("untitled")) << c.name << ": " << fake.file_queries[0].start;
        if (c.box.empty()) {
            EXPECT_TRUE(fake.boxes.empty()) << c.name;
        } else {
            ASSERT_FALSE(fake.boxes.empty()) << c.name;
            EXPECT_EQ(fake.boxes[0], c.box) << c.name;
        }
        if (c.saved) {
            EXPECT_EQ(ScratchDir::read(c.file), "the text\nmore\n") << c.name;
            EXPECT_EQ(d.file_name, c.file) << c.name;
            EXPECT_FALSE(d.text_pane->IsModified()) << c.name;
            EXPECT_NE(Output().find("Saved to " + c.file + ".\n"), std::string::npos) << c.name;
        } else {
            // A save that was cancelled or refused must leave the text marked modified, or closing
            // would drop it without asking.
            EXPECT_TRUE(d.text_pane->IsModified()) << c.name;
        }
        if (c.file != existing) {
            EXPECT_EQ(ScratchDir::read(existing), "old\n") << c.name;
        }
        d.Destroy();
    }
    // Nothing was left beside the files.
    EXPECT_EQ(Files(), (std::vector<std::string>{"kept.txt", "new.txt"}));
}

TEST_F(PagerWindowsTest, AFailedSaveLeavesTheOldFile) {
    MakeWork();
    const std::string target = dir.write("work/letter.txt", "the old letter\n");
    OPagerDialog& d = Dialog("", true, target);
    // 4097 bytes, well over the 100-byte limit set below.
    Type(d, std::string(4096, 'n') + "\n");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    low.rlim_cur = 100;   // the new text does not fit
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that Save can report.
    void (*before)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    // The result is kept and checked later, so that the limit applies to the save and not to the
    // test's own output.
    const bool saved = d.Save();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, before);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ScratchDir::read(target), "the old letter\n");
    // The failed attempt leaves no partial or temporary file in the directory either.
    EXPECT_EQ(Files(), (std::vector<std::string>{"letter.txt"}));
    EXPECT_TRUE(d.text_pane->IsModified());
    EXPECT_EQ(Output().find("Saved to"), std::string::npos);
    // Closing still asks, and a failed save keeps the window open.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    fake.box_answers.push_back(ID_YES);
    // True means just that Close was not grey. The answer Yes leads to a save that fails, and the
    // checks below show that the window survived it.
    EXPECT_TRUE(Choose(d, PAGER_CMD_CLOSE));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, before);
    EXPECT_FALSE(OFrame::IsDeleted(&d));
    EXPECT_TRUE(d.IsShown());
    EXPECT_EQ(ScratchDir::read(target), "the old letter\n");
    // Once it can be written, Save replaces it whole.
    EXPECT_TRUE(d.Save());
    // The old letter is gone entirely: the file holds exactly the 4097 new bytes.
    EXPECT_EQ(ScratchDir::read(target), std::string(4096, 'n') + "\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"letter.txt"}));
}

TEST_F(PagerWindowsTest, ClosingAsksOnlyForAModifiedText) {
    MakeWork();
    const std::string target = dir.write("work/note.txt", "old\n");
    struct Case {
        const char* name;
        bool modified;
        // Zero can stand for "no box" because the ID_ answers used here are not zero.
        int answer;   // the box's; 0: none asked
        bool closed;
        std::string file_after;
    };
    const Case cases[] = {
        {"unmodified", false, 0, true, "old\n"},
        {"cancelled", true, ID_CANCEL, false, "old\n"},
        {"not saved", true, ID_NO, true, "old\n"},
        {"saved", true, ID_YES, true, "old\nnew\n"},
    };
    for (const Case& c : cases) {
        // Puts the file back to "old\n", so that no case depends on what an earlier one saved.
        ASSERT_TRUE(dir.write("work/note.txt", "old\n") == target);
        OPagerDialog& d = Dialog("old\n", true, target);
        if (c.modified) Type(d, "new\n");
        fake.boxes.clear();
        if (c.answer) fake.box_answers.push_back(c.answer);
        EXPECT_TRUE(Choose(d, PAGER_CMD_CLOSE)) << c.name;
        if (c.answer) {
            ASSERT_EQ(fake.boxes.size(), 1u) << c.name;
            EXPECT_NE(fake.boxes[0].find("Save changes before closing?"), std::string::npos) << c.name;
        } else {
            EXPECT_TRUE(fake.boxes.empty()) << c.name;
        }
        // IsDeleted is given the address alone. When the case closes the window, d must not be
        // used after this.
        EXPECT_EQ(OFrame::IsDeleted(&d), c.closed) << c.name;
        EXPECT_EQ(ScratchDir::read(target), c.file_after) << c.name;
        // Cancel leaves the window open, so it is destroyed here; the others are already gone.
        if (!c.closed) d.Destroy();
    }
}

TEST_F(PagerWindowsTest, OpeningAndInsertingFiles) {
    MakeWork();
    // CR LF on disk and LF in the window, so the two forms can be told apart below.
    const std::string letter = dir.write("work/letter.txt", "Dear reader,\r\nhello.\r\n");
    const std::string insert = dir.write("work/insert.txt", "[inserted]");
    OPagerDialog& d = Dialog("scratch", true);

    // A file that exists: its text, LF line ends, unmodified, its name.
    fake.file_answers.push_back({letter});
    EXPECT_TRUE(Choose(d, PAGER_CMD_OPEN));
    ASSERT_EQ(fake.file_queries.size(), 1u);
    EXPECT_EQ(fake.file_queries[0].title, "File to open:");
    EXPECT_EQ(Text(d), "Dear reader,\nhello.\n");
    EXPECT_FALSE(d.text_pane->IsModified());
    EXPECT_EQ(d.file_name, letter);
    EXPECT_EQ(Title(d), abbrev_path(letter));

    // Insert puts a file at the caret; the file must exist.
    fake.select_text(d.text_pane->GetWnd(), 13, 13);
    fake.file_answers.push_back({insert});
    EXPECT_TRUE(Choose(d, PAGER_CMD_INSERT));
    EXPECT_EQ(fake.file_queries.back().title, "File to insert:");
    EXPECT_FALSE(fake.file_queries.back().save);
    EXPECT_EQ(Text(d), "Dear reader,\n[inserted]hello.\n");
    EXPECT_TRUE(d.text_pane->IsModified());

    // Opening another while modified asks to save first; Cancel stops.
    fake.box_answers.push_back(ID_CANCEL);
    const size_t asked = fake.file_queries.size();
    EXPECT_TRUE(Choose(d, PAGER_CMD_OPEN));
    // Cancel must stop the command before the file dialog, so the number of queries does not grow.
    EXPECT_EQ(fake.file_queries.size(), asked);
    EXPECT_NE(fake.boxes.back().find("Save changes to " + letter + "?"), std::string::npos) << fake.boxes.back();

    // No: a name that does not exist starts an empty text under it, which
    // Save then creates.
    const std::string fresh = work + "/fresh.txt";
    fake.box_answers.push_back(ID_NO);
    fake.file_answers.push_back({fresh});
    EXPECT_TRUE(Choose(d, PAGER_CMD_OPEN));
    EXPECT_EQ(Text(d), "");
    EXPECT_EQ(d.file_name, fresh);
    // Answering No discards the insertion: the letter keeps its old text and its CR LF line ends.
    EXPECT_EQ(ScratchDir::read(letter), "Dear reader,\r\nhello.\r\n");
    Type(d, "fresh text\n");
    EXPECT_TRUE(Choose(d, PAGER_CMD_SAVE));
    EXPECT_EQ(ScratchDir::read(fresh), "fresh text\n");

    // A file that cannot be read leaves the text.
    fake.file_answers.push_back({work});
    EXPECT_TRUE(Choose(d, PAGER_CMD_OPEN));
    EXPECT_EQ(Text(d), "fresh text\n");
    EXPECT_EQ(d.file_name, fresh);
}

TEST_F(PagerWindowsTest, PrintingSendsPlainLineEnds) {
    // Read-only on purpose: Print stays available when editing is off.
    OPagerDialog& d = Dialog("", false);
    d.text_pane->SetText("one\r\ntwo\r\n");
    EXPECT_TRUE(Choose(d, PAGER_CMD_PRINT));
    ASSERT_EQ(fake.print_jobs.size(), 1u);
    // One page with two lines, each given as its position and text. The second is 10 units lower,
    // and neither carries a CR.
    EXPECT_EQ(fake.print_jobs.begin()->second.pages, (std::vector<std::vector<std::string>>{{"30,30 one", "30,40 two"}}));
    EXPECT_NE(Output().find("Printed.\n"), std::string::npos);
    fake.printer_available = false;
    // Called directly, because Choose would not tell whether the printing itself failed.
    EXPECT_FALSE(d.PrintText());
    EXPECT_NE(Output().find("Print failed.\n"), std::string::npos);
}

}  // namespace
