// The column header bar against the window system in memory and the
// engine's own variables: what it draws, dragging its separators, its
// context menu's commands and what they write to ext_summary_fmt.
#include "wingui/windows/colbar.h"

#include <gtest/gtest.h>

#include <memory>

#include "general/callback.h"
#include "msgs/cmds/sort.h"
#include "shell/option_list.h"
#include "wingui/frames/frame_fixture.h"
#include "bar_holder.h"

namespace {

// The summaries list box in small: a virtual list inside the bar.
class TestList : public WinItem {
public:
    explicit TestList(OHeaderManager& bar) {
        NativeCreate c;
        c.kind = NativeKind::vlist;
        c.control_id = 2514;
        MakeWindow(bar.GetWnd(), c, nullptr);
        bar.AddChild(this, 0);
    }
    NativeSize ComputePreferredSize(const SizeRequest&) override { return {100, 100}; }
    void SetGeometry(const NativeRect& cell) override { native().set_geometry(wnd, cell); }
    void Show(int show_command) override { native().show(wnd, show_command); }
};

// The bar, keeping what its menu showed while it was open.
class TestBar : public OHeaderManager {
public:
    using OHeaderManager::OHeaderManager;
    void on_init_menu(NativeMenu popup) override { shown = static_cast<NativeFake&>(native()).menu_texts(popup); }
    std::vector<std::string> shown;
};

using CaptionList = std::vector<std::pair<std::string, int>>;

// Menu positions.
constexpr int kDate = 5, kSplit = 11, kRemove = 12, kSort = 13;
const std::string kThree = "w10,m%n%.;w20,m%s%.;w10,m%M %-2N%.";

class ColBarTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        register_sort_commands();
        extsumm_free(summary_columns());
    }
    void TearDown() override {
        remove_callback(callback_);
        holder_.reset();
        extsumm_free(summary_columns());
        FrameTest::TearDown();
    }

    // The bar over a list, `width` pixels wide, showing `layout`; the
    // variable's callback does what the summaries pane does with a column list.
    void Build(const std::string& layout, int width = 800) {
        TestFrame& m = Main();
        main_ = &m;
        holder_ = std::make_unique<Holder>(&m, m.FrameWnd());
        bar = new TestBar(holder_.get(), 0, 0);
        list = new TestList(*bar);
        bar->SetListBox(list);
        callback_ = add_callback("ext_summary_fmt", CB_VARIABLE, &ColBarTest::SpecChanged, this);
        Resize(width);
        ASSERT_EQ(set_var("ext_summary_fmt", "=", layout), 0);
    }
    static int SpecChanged(void* data, callback_event* event) {
        if (event->event == 1) static_cast<ColBarTest*>(data)->ApplySpec();
        return 0;
    }
    void ApplySpec() {
        const char* layout = get_var("ext_summary_fmt");
        ExtsummList& cols = summary_columns();
        if (!layout || extsumm_parse(cols, layout) == 0) {
            bar->SetColumns(nullptr);
            bar->Layout();
            return;
        }
        (void)extsumm_summary_fmt(cols, native().client_size(list->GetWnd()).cx / bar->CharWidth());
        bar->SetColumns(&cols);
        bar->Layout();
    }
    void Resize(int width) { bar->SetGeometry({0, 0, width, 200}); }

    void Mouse(NativeMouse::Kind kind, int button, int x, int y = 5) {
        fake.post_mouse(bar->GetWnd(), {kind, button, x, y, 0});
        fake.pump();
    }
    // A right click on x; the menu chooses `pos` (-1: it is closed).
    // Answers what the menu showed (nothing when none opened).
    std::vector<std::string> RightClick(int x, int pos = -1) {
        if (pos >= 0) fake.popup_choices.push_back(pos);
        bar->shown.clear();
        Mouse(NativeMouse::down, 2, x);
        return bar->shown;
    }
    [[nodiscard]] CaptionList Captions() const {
        CaptionList out;
        for (const HeaderColumn& h : bar->Headers()) out.emplace_back(h.caption, h.x);
        return out;
    }
    static std::string LayoutText() { return get_var("ext_summary_fmt") ? get_var("ext_summary_fmt") : ""; }

    TestBar* bar = nullptr;
    TestList* list = nullptr;
    TestFrame* main_ = nullptr;
    std::unique_ptr<Holder> holder_;
    callback_record* callback_ = nullptr;
};

TEST_F(ColBarTest, PaintsTheCaptionsOverTheList) {
    Build(kThree);
    // 100 characters of 8 pixels: Flags takes 9, the columns share 91.
    EXPECT_EQ(Captions(), (CaptionList{{"Flags", 0}, {"Name", 72}, {"Subject", 256}, {"Date", 624}}));
    EXPECT_EQ(bar->Headers().back().width, 800 - 624);
    EXPECT_EQ(fake.at(list->GetWnd()).rect, (NativeRect{0, 19, 800, 200}));
    EXPECT_EQ(fake.at(list->GetWnd()).tab_stops, (std::vector<int>{72, 256, 624}));
    const std::vector<std::string> ops = fake.paint(bar->GetWnd());
    auto has = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) != ops.end(); };
    EXPECT_TRUE(has("text 0,1,71,17 257 #000000 Flags"));
    EXPECT_TRUE(has("text 72,1,255,17 257 #000000 Name"));
    EXPECT_TRUE(has("text 256,1,623,17 257 #000000 Subject"));
    EXPECT_TRUE(has("text 624,1,799,17 257 #000000 Date"));
    EXPECT_TRUE(has("line 255,17,255,0 #000000"));   // the dark edge left of Subject
    EXPECT_TRUE(has("line 0,18,800,18 #000000"));    // the row's bottom
}

TEST_F(ColBarTest, OneColumnFillsTheWidthAndCannotBeRemoved) {
    Build("w5,m%s%.");
    EXPECT_EQ(Captions(), (CaptionList{{"Flags", 0}, {"Subject", 72}}));
    EXPECT_EQ(bar->Headers()[1].width, 800 - 72);
    const std::vector<std::string> menu = RightClick(100);
    EXPECT_EQ(menu, (std::vector<std::string>{"Name", "Author", "From", "To", "*Subject", "Date", "Time",
                                              "Byte Count", "Line Count", "(Line Count)", "-", "Split Column",
                                              "(Remove Column)", "Sort"}));
    EXPECT_EQ(menu[kSplit], "Split Column");
    EXPECT_EQ(menu[kSort], "Sort");
    // Removing it anyway (a command the menu did not offer) keeps it.
    EXPECT_TRUE(bar->on_command(HM_REMOVE_COLUMN, NC_MENU, 0));
    EXPECT_EQ(LayoutText(), "w5,m%s%.");
}

TEST_F(ColBarTest, DragsInWholeCharactersAndNeverBelowTheMinimum) {
    struct Case {
        int from, dx, line;   // the separator, the mouse's move, where the drag line stands
    };
    // Name's minimum is 40 (its caption and 8), Date's 40; the bar is 804
    // wide, so Date, the last, is 180 and may give 140, which is no whole
    // number of characters: 136 it is.
    const Case cases[] = {
        {256, 13, 272}, {256, 3, 256}, {256, -11, 248}, {256, -1000, 112}, {624, 300, 760}, {624, -1000, 320},
    };
    Build(kThree, 804);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.dx));
        ASSERT_EQ(set_var("ext_summary_fmt", "=", kThree), 0);
        Mouse(NativeMouse::down, 1, c.from);
        EXPECT_EQ(fake.captured, bar->GetWnd());
        Mouse(NativeMouse::move, 0, c.from + c.dx);
        EXPECT_EQ(fake.at(bar->GetWnd()).over, NativeCursor::split_h);
        EXPECT_EQ(fake.at(bar->GetWnd()).feedback, (NativeRect{c.line, 0, c.line + 1, 200}));
        Mouse(NativeMouse::up, 1, c.from + c.dx);
        EXPECT_EQ(fake.captured, 0u);
        EXPECT_EQ(fake.at(bar->GetWnd()).feedback, NativeRect{});
        EXPECT_EQ(LayoutText() == kThree, c.line == c.from) << LayoutText();
        // Laid out again from the written weights, every column keeps its
        // minimum.
        for (const HeaderColumn& h : bar->Headers()) EXPECT_GE(h.width, h.min_width) << h.caption << " " << LayoutText();
        EXPECT_EQ(summary_columns().columns.size(), 3u);
    }
}

TEST_F(ColBarTest, TheFlagsSeparatorNeverDragsAndShowsTheArrow) {
    Build(kThree);
    Mouse(NativeMouse::move, 0, 256);
    EXPECT_EQ(fake.at(bar->GetWnd()).over, NativeCursor::split_h);
    for (int x : {68, 72, 76}) {
        Mouse(NativeMouse::move, 0, x);
        EXPECT_EQ(fake.at(bar->GetWnd()).over, NativeCursor::arrow) << x;
        Mouse(NativeMouse::down, 1, x);
        EXPECT_EQ(fake.captured, 0u) << x;
        EXPECT_FALSE(bar->IsDragging());
    }
    Mouse(NativeMouse::move, 0, 150);
    EXPECT_EQ(fake.at(bar->GetWnd()).over, NativeCursor::arrow);
    // No menu on Flags either.
    EXPECT_TRUE(RightClick(10).empty());
    EXPECT_TRUE(fake.popups.empty());
}

TEST_F(ColBarTest, NarrowingOrMinimisingKeepsEveryColumn) {
    Build(kThree);
    const std::string before = LayoutText();
    // Minimised, then back: nothing of the list changed.
    const std::vector<ExtsummColumn> weights = summary_columns().columns;
    for (int w : {0, 40, 800}) Resize(w);
    ASSERT_EQ(summary_columns().columns.size(), weights.size());
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(summary_columns().columns[i].width, weights[i].width);
    EXPECT_EQ(LayoutText(), before);
    // So narrow that Subject and Date begin beyond the edge: they stay.
    Resize(200);
    EXPECT_EQ(LayoutText(), before);
    EXPECT_EQ(summary_columns().columns.size(), 3u);
    EXPECT_EQ(bar->Headers().size(), 4u);
    for (const ExtsummColumn& c : summary_columns().columns) EXPECT_GT(c.width, 0);
    // The next edit writes all three back.
    RightClick(100);
    EXPECT_TRUE(bar->on_command(HM_RIGHT_ALIGN, NC_MENU, 0));
    ExtsummList written;
    ASSERT_EQ(extsumm_parse(written, LayoutText()), 1) << LayoutText();
    ASSERT_EQ(written.columns.size(), 3u);
    EXPECT_EQ(written.columns[0].flags & EXTSUMM_RIGHT, EXTSUMM_RIGHT);
    EXPECT_EQ(written.columns[2].text, "%M %-2N");
    // Wide again: the columns show again.
    Resize(800);
    EXPECT_EQ(bar->Headers().size(), 4u);
    EXPECT_LT(bar->Headers().back().x, 800);
}

TEST_F(ColBarTest, SortIsGreyWhereTheColumnCannotSort) {
    Build("w1,m%t%.;w1,m%T%.;w1,m%s%.;w1,m%x%.");
    EXPECT_EQ(Captions(), (CaptionList{{"Flags", 0}, {"To", 72}, {"Time", 256}, {"Subject", 440}, {"?", 624}}));
    struct Case {
        int x;
        std::string sort;
        std::string checked;   // the row checked while the menu is open
    };
    const Case cases[] = {{100, "(Sort)", "*To"}, {300, "(Sort)", "*Time"}, {500, "Sort", "*Subject"}, {700, "(Sort)", ""}};
    for (const Case& c : cases) {
        const std::vector<std::string> menu = RightClick(c.x);
        ASSERT_EQ(menu.size(), 14u);
        EXPECT_EQ(menu[kSort], c.sort) << c.x;
        EXPECT_EQ(menu[kRemove], "Remove Column") << c.x;
        std::string checked;
        for (const std::string& t : menu)
            if (t[0] == '*') checked += t;
        EXPECT_EQ(checked, c.checked) << c.x;
        // The type's check mark is gone once the menu closed.
        for (const std::string& t : fake.menu_texts(bar->ContextMenu())) EXPECT_NE(t[0], '*') << t;
    }
}

TEST_F(ColBarTest, ChoosingDateSetsItsFormatAndTheVariablesFollow) {
    Build(kThree);
    RightClick(300, kDate);
    EXPECT_EQ(LayoutText(), "w10,m%n%.;w20,m%M %-2N%.;w10,m%M %-2N%.");
    EXPECT_EQ(std::string(get_var("summary_fmt")), "%22{%n%} %45{%M %-2N%} %23{%M %-2N%}");
    EXPECT_EQ(bar->Headers()[2].caption, "Date");
    // The command language sees the same.
    seen().printed.clear();
    ASSERT_EQ(cmd_line("echo $ext_summary_fmt", nullptr), 0);
    EXPECT_EQ(seen().printed, "w10,m%n%.;w20,m%M %-2N%.;w10,m%M %-2N%.\n");
}

TEST_F(ColBarTest, SplitsAndRemovesColumns) {
    Build(kThree);
    RightClick(300, kSplit);
    EXPECT_EQ(LayoutText(), "w10,m%n%.;w10,m%s%.;w10,m%s%.;w10,m%M %-2N%.");
    EXPECT_EQ(bar->Headers().size(), 5u);
    // The last gives its weight to the one before it.
    RightClick(790, kRemove);
    EXPECT_EQ(LayoutText(), "w10,m%n%.;w10,m%s%.;w20,m%s%.");
    // Others give it to the next.
    RightClick(100, kRemove);
    EXPECT_EQ(LayoutText(), "w20,m%s%.;w20,m%s%.");
    EXPECT_EQ(Captions(), (CaptionList{{"Flags", 0}, {"Subject", 72}, {"Subject", 440}}));
    // A column of weight 1 is not split, and the list is written as it was.
    ASSERT_EQ(set_var("ext_summary_fmt", "=", "w1,m%n%.;w1,m%s%."), 0);
    RightClick(100, kSplit);
    EXPECT_EQ(LayoutText(), "w1,m%n%.;w1,m%s%.");
}

TEST_F(ColBarTest, SortRunsInTheFrame) {
    Build(kThree);
    ASSERT_EQ(folder->mf_group.msg_cnt, 5);
    const int64_t first = folder->mf_msgs[0].m_offset;
    RightClick(300, kSort);
    // The subjects were in falling order: sorting by subject reverses them.
    EXPECT_GT(folder->mf_msgs[0].m_offset, folder->mf_msgs[4].m_offset);
    EXPECT_EQ(folder->mf_msgs[4].m_offset, first);
    EXPECT_EQ(OFrame::GetCurrent(), main_);
    EXPECT_EQ(LayoutText(), kThree);
    // A column of no type has no sort to run.
    ASSERT_EQ(set_var("ext_summary_fmt", "=", "w1,m%x%."), 0);
    RightClick(100);
    EXPECT_TRUE(bar->on_command(HM_SORT_COLUMN, NC_MENU, 0));
    EXPECT_EQ(folder->mf_msgs[4].m_offset, first);
}

TEST_F(ColBarTest, ARejectedSpecLeavesNoHeaders) {
    Build(kThree);
    ASSERT_EQ(set_var("ext_summary_fmt", "=", "w0,m%n%."), 0);
    EXPECT_TRUE(bar->Headers().empty());
    EXPECT_EQ(fake.at(list->GetWnd()).rect.top, 0);
    // No current column: the commands do nothing.
    RightClick(100);
    EXPECT_TRUE(fake.popups.empty());
    EXPECT_TRUE(bar->on_command(HM_SPLIT_COLUMN, NC_MENU, 0));
    EXPECT_EQ(LayoutText(), "w0,m%n%.");
}

}  // namespace
