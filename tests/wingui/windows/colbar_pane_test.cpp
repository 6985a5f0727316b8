// The column header bar over the real summaries pane of a main frame: an
// edit in the bar reaches ext_summary_fmt, and through the pane's callback
// summary_fmt and every row of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/cmds/headers_cmd.h"
#include "msgs/cmds/sort.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/windows/colbar.h"
#include "wingui/windows/summaries.h"
#include "wingui/windows/windows_state.h"

namespace {

// A main pane that gives its one child all of its room.
class FillPane : public OManager {
public:
    explicit FillPane(OManager* parent_manager) {
        id = 900;
        CreateManagerWindow(parent_manager->GetWnd());
        parent_manager->AddChild(this, 0);
    }
    void Layout() override {
        OManager::Layout();
        const NativeSize c = native().client_size(wnd);
        if (!children.empty()) children.front()->SetGeometry({0, 0, c.cx, c.cy});
    }
    // The frame's window is sized to its panes: this wide.
    NativeSize ComputePreferredSize(const SizeRequest&) override { return {808, 300}; }
};

// The main frame with the summaries as its whole main pane.
class SummariesFrame : public TestFrame {
public:
    SummariesFrame() : TestFrame(FT_MAIN, FF_MDI_CHILD) {}
    void BuildPanes() override {
        CreateWindowObject();
        SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
        pane = new OSummaries(*new FillPane(root_pane), 0, 0);
    }
    OSummaries* pane = nullptr;
};

class ColBarPane : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_state() = WindowsState{};
        register_headers_commands();
        register_sort_commands();
        main = &MakeMainAs<SummariesFrame>();
        ASSERT_NE(main->pane, nullptr);
        bar = main->pane->Header();
        ASSERT_NE(bar, nullptr);
        list = main->pane->List()->GetWnd();
        ASSERT_GT(fake.client_size(list).cx, 600);
        ASSERT_EQ(set_var("ext_summary_fmt", "=", "w10,m%n%.;w20,m%s%."), 0);
        frame_db().UpdateAll(0);
    }

    [[nodiscard]] std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int r = 0; r < fake.vlist_count(list); ++r) out.push_back(fake.vlist_row(list, r));
        return out;
    }
    // A right click in the middle of header `h`; the menu chooses `pos`.
    void Choose(size_t h, int pos) {
        ASSERT_LT(h, bar->Headers().size());
        const HeaderColumn& c = bar->Headers()[h];
        fake.popup_choices.push_back(pos);
        fake.post_mouse(bar->GetWnd(), {NativeMouse::down, 2, c.x + c.width / 2, 5, 0});
        fake.pump();
        ASSERT_TRUE(fake.popup_choices.empty());
    }
    static std::string Var(const char* name) { return get_var(name) ? get_var(name) : ""; }

    SummariesFrame* main = nullptr;
    OHeaderManager* bar = nullptr;
    NativeWnd list = 0;
};

TEST_F(ColBarPane, AnEditReachesTheVariablesAndEveryRow) {
    ASSERT_EQ(bar->Headers().size(), 3u);
    ASSERT_EQ(Rows().size(), 5u);
    EXPECT_NE(Rows()[0].find("echo"), std::string::npos) << Rows()[0];

    // Date instead of Subject: the rows show dates, no subject.
    Choose(2, 5);
    EXPECT_EQ(Var("ext_summary_fmt"), "w10,m%n%.;w20,m%M %-2N%.");
    EXPECT_NE(Var("summary_fmt").find("{%M %-2N%}"), std::string::npos) << Var("summary_fmt");
    EXPECT_EQ(bar->Headers()[2].caption, "Date");
    for (const std::string& r : Rows()) {
        EXPECT_EQ(r.find("echo"), std::string::npos) << r;
        EXPECT_NE(r.find("Jan"), std::string::npos) << r;
    }

    // Back to Subject, then sort by it: the rows follow the folder's order.
    Choose(2, 4);
    Choose(2, 13);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NE(rows.front().find("alpha"), std::string::npos) << rows.front();
    EXPECT_NE(rows.back().find("echo"), std::string::npos) << rows.back();

    // Split Subject, remove Name: two Subject columns, both in the rows.
    Choose(2, 11);
    Choose(1, 12);
    EXPECT_EQ(Var("ext_summary_fmt"), "w20,m%s%.;w10,m%s%.");
    EXPECT_EQ(bar->Headers().size(), 3u);
    const std::string first = Rows().front();
    EXPECT_NE(first.find("alpha"), first.rfind("alpha")) << first;
}

TEST_F(ColBarPane, ADragLaysTheSummaryFormatOutAgain) {
    const std::string before = Var("summary_fmt");
    const HeaderColumn subject = bar->Headers()[2];
    const int cw = bar->CharWidth();
    fake.post_mouse(bar->GetWnd(), {NativeMouse::down, 1, subject.x, 5, 0});
    fake.post_mouse(bar->GetWnd(), {NativeMouse::move, 0, subject.x + 4 * cw, 5, 0});
    fake.post_mouse(bar->GetWnd(), {NativeMouse::up, 1, subject.x + 4 * cw, 5, 0});
    fake.pump();
    EXPECT_NE(Var("summary_fmt"), before);
    // The Name column is four characters wider in the rows' format too.
    ExtsummList written;
    ASSERT_EQ(extsumm_parse(written, Var("ext_summary_fmt")), 1);
    EXPECT_GT(written.columns[0].width * 20, written.columns[1].width * 10);
    EXPECT_NEAR(bar->Headers()[2].x, subject.x + 4 * cw, cw);
    // Narrowed to nothing and back, the list keeps both columns.
    const std::string layout = Var("ext_summary_fmt");
    const NativeRect r = fake.at(bar->GetWnd()).rect;
    bar->SetGeometry({r.left, r.top, r.left + 40, r.bottom});
    bar->SetGeometry(r);
    EXPECT_EQ(Var("ext_summary_fmt"), layout);
    EXPECT_EQ(summary_columns().columns.size(), 2u);
}

}  // namespace
