// The windows' rows of the engine's pager: text windows from the maker
// (captions, the text limit, texts of any size), the output pane's rows as
// main_panes decides, and the printer row's pages against the fake
// printer.
#include "wingui/frames/pager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/pager.h"
#include "shell/paths.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/items/bigedit.h"

namespace {

// A text window in small: a frame with one multi-line text pane.
class TestPagerFrame : public OPagerFrame {
public:
    TestPagerFrame() : OPagerFrame(FT_PAGER, PAGER_RESOURCE) {}
    // Order matters: the frame manager is given the window, the column is put in the root pane,
    // and the text pane in the column. ShownText later reads the native window of this text pane.
    void BuildPanes() override {
        CreateWindowObject();
        SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
        pane_parent = new ORowColumn(root_pane, RC_VERTICAL);
        text_pane = new OBigEdit(pane_parent, ES_MULTILINE | ES_READONLY, 0, 0);
    }
};

// Drives the engine's pager from start to end with the window rows installed. The maker set in
// SetUp records each frame it hands out, so a test can look at the window after the pager itself
// is gone.
class PagerRowsTest : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        (void)MakeMain();
        pager_install_window_rows();
        // The maker runs when a pager needs its window, not here. It reads limit and refuse_window
        // at that moment, so a test must set them before its first write.
        pager_window_makers().text_window = [this](const Pager&) -> OPagerFrame* {
            if (refuse_window) return nullptr;
            auto* f = new TestPagerFrame;
            f->text_limit = limit;
            made.push_back(f);
            return f;
        };
    }
    // Undoes SetUp in reverse: the window rows leave the engine before the base class clears up
    // what they draw on.
    void TearDown() override {
        (void)pager_install_gui_table(nullptr);
        GuiApiTest::TearDown();
    }

    // Pages `writes` through a pager of `type`; pager_end's answer.
    static int Page(uint16_t type, const std::vector<std::string>& writes, uint32_t flags = 0,
                    const std::string& title = "", const std::string& file = "") {
        std::unique_ptr<Pager> p = pager_start(type);
        // Flags, title and file are filled in before the first write, since the window, and with
        // it the caption, may be made by that write.
        p->flags |= flags;
        p->title = title;
        p->file = file;
        // A fixed message number; the printing test finds it again in the document name
        // "Message7".
        p->number = 7;
        for (const std::string& w : writes) pager_write(*p, w);
        return pager_end(std::move(p));
    }
    std::string Title(const OPagerFrame* f) { return fake.at(f->window->wnd).text; }
    std::string ShownText(const OPagerFrame* f) { return fake.at(f->text_pane->GetWnd()).text; }

    std::vector<OPagerFrame*> made;
    // 2147483647, far above the 3 MiB of the largest text here, so the limit plays no part unless
    // a test lowers it.
    std::size_t limit = 0x7FFFFFFF;
    bool refuse_window = false;
};

// The rows fix which source wins. Help ignores a given title; a listing takes its title first,
// then the shortened file name, then "Output"; an editable text without either shows "untitled"
// instead of "Output".
TEST_F(PagerRowsTest, TextWindowsTakeTheirCaptionFromThePager) {
    struct Case {
        const char* name;
        uint16_t type;
        uint32_t flags;
        const char* title;
        const char* file;
        std::string caption;
    };
    const std::string file = dir.path() + "/notes.txt";
    const Case cases[] = {
        {"help", PAGER_HELP, 0, "", "", "Help"},
        {"help with options, a title given", PAGER_HELP_OPTIONS, 0, "Topic", "", "Help"},
        {"listing with a title", PAGER_LISTING, 0, "Variables", file.c_str(), "Variables"},
        {"listing of a file", PAGER_LISTING, 0, "", file.c_str(), abbrev_path(file)},
        {"plain listing", PAGER_LISTING, 0, "", "", "Output"},
        {"editable text keeps its own: the default title", PAGER_LISTING, PAGER_EDITABLE, "", "", "untitled"},
    };
    for (const Case& c : cases) {
        made.clear();
        EXPECT_EQ(Page(c.type, {"line one\n", "line two\n"}, c.flags, c.title, c.file), 0) << c.name;
        ASSERT_EQ(made.size(), 1u) << c.name;
        EXPECT_EQ(Title(made[0]), c.caption) << c.name;
        EXPECT_EQ(ShownText(made[0]), "line one\nline two\n") << c.name;
        EXPECT_TRUE(made[0]->IsShown()) << c.name;
        EXPECT_EQ(made[0]->buffer.Length(), 0u) << c.name;   // handed over, freed
        // Text put in by the pager must not count as an edit by the user.
        EXPECT_FALSE(made[0]->text_pane->IsModified()) << c.name;
    }
}

TEST_F(PagerRowsTest, ATextOfAnySizeIsShownWhole) {
    std::string big;
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += "line " + std::to_string(i) + " of a long listing\n";
    // Written in pieces, as the engine writes.
    std::vector<std::string> writes;
    // Pieces of 4000 bytes cut lines in the middle, about 787 of them for 3 MiB. A pager that
    // added, dropped or reordered anything at a joint would fail the comparison.
    for (std::size_t at = 0; at < big.size(); at += 4000) writes.push_back(big.substr(at, 4000));
    ASSERT_EQ(Page(PAGER_LISTING, writes), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ShownText(made[0]), big);
    // A second text in a new window replaces nothing of the first.
    ASSERT_EQ(Page(PAGER_LISTING, {"short\n"}), 0);
    // The list is not cleared between the two pagers, so the first window is still at index 0 and
    // can be compared again.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(ShownText(made[1]), "short\n");
    EXPECT_EQ(ShownText(made[0]), big);
}

// The first write is 59 letters and a newline, 60 bytes, and fits in 100. The second would make
// 120, so none of it is shown; the notice takes its place and later writes are dropped. Reaching
// the limit is no failure: pager_end still answers 0.
TEST_F(PagerRowsTest, PastTheTextLimitTheWindowSaysSoAndThePagerStops) {
    limit = 100;
    std::unique_ptr<Pager> p = pager_start(PAGER_LISTING);
    const std::string sixty(59, 'a');
    pager_write(*p, sixty + "\n");
    EXPECT_FALSE(pager_stopped(*p));
    pager_write(*p, sixty + "\n");
    EXPECT_TRUE(pager_stopped(*p));
    pager_write(*p, "never\n");
    ASSERT_EQ(pager_end(std::move(p)), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ShownText(made[0]), sixty + "\n" + str_format(CATMSG(22350), 60ul));
}

TEST_F(PagerRowsTest, InsideAModalLoopTheTextIsReadBeforeControlGoesBack) {
    TestFrame& dialog = Shown(30);
    std::vector<InputMode> modes;
    NativeWnd loop_window = 0;
    // Looks at the input state while a key is being delivered, because the modes are gone again
    // once the loop has ended. It holds references to the locals above and is therefore removed
    // before the test returns.
    const int observer = fake.add_key_observer([&](const NativeKey&) {
        modes = fake.modes;
        loop_window = fake.mode_windows.empty() ? 0 : fake.mode_windows.back();
    });
    // The key is posted before pager_end and nothing here pumps it until that returns. If the
    // observer has seen it by then, pager_end ran a loop of its own, which is expected only while
    // a modal window is set.
    for (bool inside : {false, true}) {
        gui_state().modal_window = inside ? dialog.window : nullptr;
        made.clear();
        loop_window = 0;
        std::unique_ptr<Pager> p = pager_start(PAGER_LISTING);
        pager_write(*p, "text\n");
        ASSERT_EQ(made.size(), 1u);
        // The user's key, waiting while the text is written.
        fake.post_key(made[0]->text_pane->GetWnd(), NativeKey{'A', 0, true, U"a"});
        ASSERT_EQ(pager_end(std::move(p)), 0);
        if (inside) {
            EXPECT_EQ(loop_window, made[0]->window->wnd);
            ASSERT_FALSE(modes.empty());
            EXPECT_EQ(modes.back(), InputMode::only_window);
            EXPECT_TRUE(fake.modes.empty());   // the loop is over
        } else {
            // Here the key is still waiting. It is pumped away afterwards, so that it does not
            // turn up in the loop of the next round.
            EXPECT_EQ(loop_window, 0u) << "no loop of its own outside a modal one";
            (void)fake.pump();
        }
    }
    // The GUI state is shared beyond this test, so the pointer to the dialog's window must not
    // stay in it.
    gui_state().modal_window = nullptr;
    fake.remove_key_observer(observer);
}

// The maker answers null, and pager_end reports that as -1, unlike a text that was merely cut at
// its limit.
TEST_F(PagerRowsTest, AWindowThatCannotBeMadeFailsThePager) {
    refuse_window = true;
    EXPECT_EQ(Page(PAGER_LISTING, {"text\n"}), -1);
    EXPECT_TRUE(made.empty());
}

// The variable is a list of words parted by spaces, commas or tabs, and only the whole word
// counts: "outputs" does not name the output pane. PAGER_PANE writes to the pane even when the
// list leaves it out.
TEST_F(PagerRowsTest, CommandOutputGoesWhereMainPanesSays) {
    struct Case {
        uint16_t type;
        const char* main_panes;   // null: unset
        bool to_pane;
    };
    const Case cases[] = {
        {PAGER_PROGRAM, "folder messages output command", true},
        {PAGER_PROGRAM, "folder,messages,command", false},
        {PAGER_BINDINGS, "command\toutput", true},
        {PAGER_BINDINGS, "outputs", false},
        {PAGER_BINDINGS, nullptr, true},   // every pane shows
        {PAGER_PANE, "folder messages", true},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.type) + " " + (c.main_panes ? c.main_panes : "(unset)");
        if (c.main_panes) ASSERT_EQ(set_var("main_panes", "=", c.main_panes), 0);
        else (void)unset_var(OptionListId::set_options, "main_panes");
        made.clear();
        // The text caught from the output pane adds up over pagers, so it is emptied for each
        // case.
        pane.clear();
        EXPECT_EQ(Page(c.type, {"first\n", "second\n"}), 0) << name;
        if (c.to_pane) {
            EXPECT_EQ(pane, "first\nsecond\n") << name;
            EXPECT_TRUE(made.empty()) << name;
        } else {
            EXPECT_EQ(pane, "") << name;
            ASSERT_EQ(made.size(), 1u) << name;
            EXPECT_EQ(Title(made[0]), "Output") << name;
            EXPECT_EQ(ShownText(made[0]), "first\nsecond\n") << name;
        }
    }
    // Ended pagers leave no row behind, whichever way their output went.
    EXPECT_TRUE(gui_state().pager_rows.empty());
}

// --- the printer ------------------------------------------------------------

// The fake's page: 600 x 800 at 60 dpi, characters 6 wide, lines 10 high:
// a margin of 30, 90 characters a line, 74 lines a page.
TEST_F(PagerRowsTest, PrintingLaysTheTextOutOnPages) {
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        // One inner list for each page, each entry being "x,y text" as the fake printer records
        // it.
        std::vector<std::vector<std::string>> pages;
    };
    const std::string x90(90, 'x');
    std::vector<std::string> full_page;
    std::string lines75;
    for (int i = 0; i < 75; ++i) {
        lines75 += "l" + std::to_string(i) + "\n";
        if (i < 74) full_page.push_back("30," + std::to_string(30 + 10 * i) + " l" + std::to_string(i));
    }
    // Some rows hide a rule. The newline right after a form feed adds no empty line, so "two" is
    // at y 30. Tabs fill up to the next stop: b stands in column 8, c in column 16. The two bytes
    // of the accented letter count as one character, the 90th, and z moves on. A last line without
    // a newline is still printed when the pager ends.
    const Case cases[] = {
        {"lines", {"one\ntwo\n"}, {{"30,30 one", "30,40 two"}}},
        {"a form feed starts a page", {"one\n\ftwo\n"}, {{"30,30 one"}, {"30,30 two"}}},
        {"a form feed on a line of its own", {"one\n\f\ntwo\n"}, {{"30,30 one"}, {"30,30 two"}}},
        {"a form feed at the end makes no empty page", {"one\n\f"}, {{"30,30 one"}}},
        {"a long line goes on in the next", {x90 + "yyyyy\n"}, {{"30,30 " + x90, "30,40 yyyyy"}}},
        {"tabs stop every 8 characters", {"a\tb\tc\n"}, {{"30,30 a       b       c"}}},
        {"a character is never cut", {std::string(89, 'x') + "\xc3\xa9z\n"},
         {{"30,30 " + std::string(89, 'x') + "\xc3\xa9", "30,40 z"}}},
        {"an empty line takes its place", {"one\n\ntwo\n"}, {{"30,30 one", "30,50 two"}}},
        {"CR LF line ends", {"one\r\ntwo\r\n"}, {{"30,30 one", "30,40 two"}}},
        {"a line written in parts", {"o", "ne\ntw", "o"}, {{"30,30 one", "30,40 two"}}},
        {"a full page goes on on the next", {lines75}, {full_page, {"30,30 l74"}}},
    };
    for (const Case& c : cases) {
        // Leaves only this case's job in the map, so that begin() below is the right one.
        fake.print_jobs.clear();
        EXPECT_EQ(Page(PAGER_PRINT, c.writes), 0) << c.name;
        ASSERT_EQ(fake.print_jobs.size(), 1u) << c.name;
        const NativeFake::PrintJob& job = fake.print_jobs.begin()->second;
        EXPECT_EQ(job.pages, c.pages) << c.name;
        EXPECT_TRUE(job.ended) << c.name;
        EXPECT_EQ(job.document, "Message7") << c.name;
        EXPECT_EQ(job.font.family, "Courier New") << c.name;
        EXPECT_EQ(job.font.points, 10) << c.name;
    }
    EXPECT_TRUE(gui_state().pager_rows.empty());
}

// The refusal shows at the first write, in the flags as well as in pager_stopped, and no print job
// is left behind.
TEST_F(PagerRowsTest, WithoutAPrinterEveryWriteIsRefused) {
    fake.printer_available = false;
    std::unique_ptr<Pager> p = pager_start(PAGER_PRINT);
    pager_write(*p, "text\n");
    EXPECT_TRUE(p->flags & PAGER_NO_OUTPUT);
    EXPECT_TRUE(pager_stopped(*p));
    EXPECT_EQ(pager_end(std::move(p)), -1);
    EXPECT_TRUE(fake.print_jobs.empty());
}

TEST_F(PagerRowsTest, APrinterErrorStopsThePager) {
    std::unique_ptr<Pager> p = pager_start(PAGER_PRINT);
    pager_write(*p, "one\n");
    ASSERT_EQ(fake.print_jobs.size(), 1u);
    // The job exists only after the first write, so the error can be set only between the two
    // writes.
    fake.print_jobs.begin()->second.fail = true;
    pager_write(*p, "two\n");
    EXPECT_TRUE(pager_stopped(*p));
    EXPECT_TRUE(p->flags & PAGER_FAILED);
    EXPECT_EQ(pager_end(std::move(p)), -1);
    // The line printed before the error stays in the job; the one that met the error is not in it.
    EXPECT_EQ(fake.print_jobs.begin()->second.pages, (std::vector<std::vector<std::string>>{{"30,30 one"}}));
}

}  // namespace
