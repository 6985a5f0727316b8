// The status bar: panes laid out from the format's weights, painted as
// sunken boxes with their texts, the gauge while a task runs, and the
// format followed through its engine variable.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "general/callback.h"
#include "item_fixture.h"
#include "wingui/items/item_state.h"
#include "wingui/items/resdata.h"
#include "wingui/items/statusbar.h"

namespace {

class StatusBar : public ItemTest {
protected:
    StatusBar() {
        pane = std::make_unique<OStatusBarPane>(root.get());
        pane->Bar()->SetGeometry({0, 0, 416, 26});
    }
    ~StatusBar() override { pane.reset(); }
    [[nodiscard]] std::vector<NativeRect> Rects() const {
        std::vector<NativeRect> out;
        for (const auto& p : pane->Bar()->panes) out.push_back(p->rect);
        return out;
    }
    [[nodiscard]] bool Painted(const std::string& op) {
        const std::vector<std::string> ops = fake.paint(pane->Bar()->GetWnd());
        return std::find(ops.begin(), ops.end(), op) != ops.end();
    }
    std::unique_ptr<OStatusBarPane> pane;
};

TEST_F(StatusBar, PanesFromTheFormat) {
    struct Case {
        const char* format;
        std::vector<NativeRect> rects;
        std::vector<unsigned> flags;
    };
    const Case cases[] = {
        // The default: one pane from 10 to W - 11.
        {nullptr, {{10, 4, 405, 22}}, {DT_NOPREFIX}},
        // Usable width 400: 100 and 300, each less 3 and all but the last 6.
        {"w1,s;w3,r,s", {{10, 4, 99, 22}, {110, 4, 405, 22}}, {DT_NOPREFIX, DT_NOPREFIX | DT_RIGHT}},
        {"w1,c,s;w1,s;w2,s", {{10, 4, 99, 22}, {110, 4, 199, 22}, {210, 4, 405, 22}},
         {DT_NOPREFIX | DT_CENTER, DT_NOPREFIX, DT_NOPREFIX}},
        // A format that does not parse leaves no panes.
        {"w0,s", {}, {}},
        {"x;;", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "(default)");
        pane->ApplyFormat(c.format ? std::optional<std::string_view>(c.format) : std::nullopt);
        EXPECT_EQ(Rects(), c.rects);
        for (size_t i = 0; i < c.flags.size() && i < pane->Bar()->panes.size(); ++i)
            EXPECT_EQ(pane->Bar()->panes[i]->flags, c.flags[i]);
    }
    // Placed again at a new width, the panes keep their texts.
    pane->ApplyFormat("w1,s;w3,s");
    pane->Bar()->SetPaneText(1, "kept");
    pane->Bar()->SetGeometry({0, 0, 816, 26});
    EXPECT_EQ(Rects()[1], (NativeRect{210, 4, 805, 22}));
    EXPECT_EQ(pane->Bar()->panes[1]->text, "kept");
}

TEST_F(StatusBar, PaintsSunkenPanesAndTheirTexts) {
    pane->ApplyFormat("w1,s;w3,c,s");
    pane->Bar()->SetPaneText(0, "one");
    pane->Bar()->SetPaneText(1, std::string(60, 'x'));   // wider than its pane
    const std::vector<std::string> ops = fake.paint(pane->Bar()->GetWnd());
    const std::vector<std::string> want = {
        "fill 0,0,416,26 #c0c0c0",
        "line 0,0,416,0 #ffffff",
        "line 0,25,416,25 #808080",
        // The first pane's box: dark left and top, light right and bottom.
        "line 7,1,7,25 #808080",
        "line 7,1,102,1 #808080",
        "line 101,1,101,25 #ffffff",
        "line 7,24,102,24 #ffffff",
        "text 10,4,99,22 2048 #000000 one",
    };
    ASSERT_GE(ops.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + static_cast<long>(want.size())), want);
    // A centred text wider than its pane is drawn from its left edge.
    EXPECT_EQ(ops.back(), "text 110,4,405,22 2048 #000000 " + std::string(60, 'x'));
}

TEST_F(StatusBar, PaintsWithTheColoursOfItsResources) {
    ApplyResourceDataEntry("StatusBar.background=0 0 128");
    ApplyResourceDataEntry("StatusBar.foreground=255 255 300");
    // Built as a frame builds its items: with ids of their own.
    WinItem::SetNextItemId(900);
    OStatusBarPane coloured(root.get());
    WinItem::SetNextItemId(-1);
    coloured.Bar()->SetGeometry({0, 0, 216, 26});
    coloured.Bar()->SetPaneText(0, "hi");
    const std::vector<std::string> ops = fake.paint(coloured.Bar()->GetWnd());
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front(), "fill 0,0,216,26 #000080");
    EXPECT_EQ(ops.back(), "text 10,4,205,22 2048 #ffffff hi");
    // The shadows follow the background: none of the default grey ones.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "line 0,25,216,25 #808080"), 0);
}

TEST_F(StatusBar, GaugeFillsHalfTheSpaceRightOfItsText) {
    NativeCreate params;
    params.kind = NativeKind::main_window;
    const NativeWnd main = fake.create(params);
    pane->Bar()->main_window = main;
    fake.set_status_text(main, 0, "old");
    pane->ShowProgress("Load", 0);
    EXPECT_EQ(fake.status_text(main, 0), "Load");
    pane->ShowProgress("Load", 50);
    EXPECT_EQ(fake.at(main).gauge, 50);
    // The gauge is (10, 4, 410, 22); "Load" takes 32 pixels: 368 are left,
    // and half of them are filled in the gauge colour (black when unset).
    EXPECT_TRUE(Painted("text 10,4,410,22 2080 #000000 Load"));
    EXPECT_TRUE(Painted("fill 42,4,226,22 #000000"));
    item_state().therm_color = RgbColor(0, 0, 255);
    EXPECT_TRUE(Painted("fill 42,4,226,22 #0000ff"));
    // The panes are not shown meanwhile, and come back after it.
    pane->Bar()->SetPaneText(0, "status");
    EXPECT_FALSE(Painted("text 10,4,405,22 2048 #000000 status"));
    pane->HideProgress();
    EXPECT_EQ(fake.at(main).gauge, -1);
    EXPECT_TRUE(Painted("text 10,4,405,22 2048 #000000 status"));
}

TEST_F(StatusBar, FollowsItsFormatVariable) {
    pane->SetFormatVariable("status_bar_fmt");
    EXPECT_EQ(pane->Variable(), "status_bar_fmt");
    EXPECT_EQ(Rects().size(), 1u);   // the variable is not set: the default
    char two[] = "w1,s;w1,s";
    call_callbacks("status_bar_fmt", CB_VARIABLE, 1, two);
    EXPECT_EQ(Rects().size(), 2u);
    call_callbacks("status_bar_fmt", CB_VARIABLE, 2, nullptr);
    EXPECT_EQ(Rects().size(), 1u);
    // Watching another variable (or none) stops the old watch.
    pane->SetFormatVariable("main_status_bar_fmt");
    call_callbacks("status_bar_fmt", CB_VARIABLE, 1, two);
    EXPECT_EQ(Rects().size(), 1u);
    call_callbacks("main_status_bar_fmt", CB_VARIABLE, 1, two);
    EXPECT_EQ(Rects().size(), 2u);
    pane->SetFormatVariable(std::nullopt);
    char three[] = "w1,s;w1,s;w1,s";
    call_callbacks("main_status_bar_fmt", CB_VARIABLE, 1, three);
    EXPECT_EQ(Rects().size(), 2u);
}

TEST_F(StatusBar, PaneJoinsItsFrameAndTheBarMayGoFirst) {
    EXPECT_NE(std::find(frame.panes.begin(), frame.panes.end(), pane.get()), frame.panes.end());
    // The root deletes its children: the pane hears that its bar went.
    root.reset();
    EXPECT_EQ(pane->Bar(), nullptr);
    pane->ApplyFormat("w1,s");
    pane->ShowProgress("x", 10);
    pane.reset();
    EXPECT_TRUE(frame.panes.empty());
}

}  // namespace
