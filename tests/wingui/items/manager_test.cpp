// Managers: the frame manager's status bar and side pane, action-area
// cells, group-box insets, layout invalidation and the preferred-size
// cache, commands reaching the frame, and keyboard navigation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_fixture.h"
#include "wingui/items/button.h"
#include "wingui/items/itemnames.h"

namespace {

class Managers : public ItemTest {};

TEST_F(Managers, FrameManagerPlacesStatusBarAndSidePane) {
    struct Case {
        const char* name;
        bool bar_managed, side_managed, dock_left;
        NativeRect main, bar, side;
    };
    const NativeRect none{-1, -1, -1, -1};
    const Case cases[] = {
        {"both at the right", true, true, false, {0, 0, 350, 280}, {0, 280, 400, 300}, {350, 0, 400, 280}},
        {"side pane docked left", true, true, true, {50, 0, 400, 280}, {0, 280, 400, 300}, {0, 0, 50, 280}},
        {"unmanaged status bar", false, true, false, {0, 0, 350, 300}, none, {350, 0, 400, 300}},
        {"unmanaged side pane", true, false, false, {0, 0, 400, 280}, {0, 280, 400, 300}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root = std::make_unique<OFrameManager>(&frame, WI_MANAGED | WI_VISIBLE, 1, &recorder);
        auto* main = new Leaf(root.get(), {200, 100});
        auto* side = new Leaf(root.get(), {50, 400});   // before the bar: found by class, not place
        auto* bar = new Leaf(root.get(), {100, 20});
        bar->resource_class = RC_STATUS_BAR;
        if (c.dock_left) side->AddFlags(WI_DOCK_LEFT);
        bar->SetVisibility(true, c.bar_managed);
        side->SetVisibility(true, c.side_managed);
        Place(400, 300);
        EXPECT_EQ(main->cell, c.main);
        EXPECT_EQ(bar->cell, c.bar);
        EXPECT_EQ(side->cell, c.side);
        EXPECT_EQ(fake.is_visible(bar->wnd), c.bar_managed);
        EXPECT_EQ(fake.is_visible(side->wnd), c.side_managed);
        if (c.side_managed) {
            EXPECT_TRUE(side->last_request.flags & REQ_WIDTH_STRETCHED);
        }
    }
}

TEST_F(Managers, FrameManagerPreferredSize) {
    SizeRequest empty{500, 500, 0};
    root->GetPreferredSize(empty);
    EXPECT_EQ(empty.width, 1);
    EXPECT_EQ(empty.height, 1);
    new Leaf(root.get(), {200, 100});
    auto* bar = new Leaf(root.get(), {100, 20});
    bar->resource_class = RC_STATUS_BAR;
    SizeRequest req{500, 500, 0};
    root->GetPreferredSize(req);
    EXPECT_EQ(req.width, 200);
    EXPECT_EQ(req.height, 120);
    auto* side = new Leaf(root.get(), {50, 400});
    SizeRequest with_side{500, 300, 0};
    root->GetPreferredSize(with_side);
    EXPECT_EQ(with_side.width, 250);
    EXPECT_EQ(with_side.height, 300);   // the side pane's 400, cut to the request
    EXPECT_EQ(side->last_request.width, 10000);
}

// An action area of buttons whose labels give their widths (8 pixels a
// character in the fake), in a client area `w` wide.
std::vector<NativeRect> action_cells(OManager* parent, int w, const std::vector<std::string>& labels,
                                     std::uint32_t flags = 0) {
    auto* area = new OActionArea(parent, 0, flags);
    std::vector<OButton*> buttons;
    for (const std::string& l : labels) {
        auto* b = new OButton(area, 0, 0, 0);
        native().set_text(b->wnd, l);
        buttons.push_back(b);
    }
    area->SetGeometry({0, 0, w, 200});
    std::vector<NativeRect> out;
    // The window is the cell less the button's margin of 2.
    for (OButton* b : buttons) {
        NativeRect g = native().geometry(b->wnd);
        out.push_back({g.left - 2, g.top - 2, g.right + 2, g.bottom + 2});
    }
    delete area;
    return out;
}

TEST_F(Managers, ActionAreaCells) {
    // A label of n characters makes a button 8n + 10 wide and 30 high.
    using R = NativeRect;
    EXPECT_EQ(action_cells(root.get(), 300, {"OK"}), (std::vector<R>{{0, 0, 26, 30}}));
    EXPECT_EQ(action_cells(root.get(), 300, {"OK", "Cancel"}), (std::vector<R>{{0, 0, 58, 30}, {242, 0, 300, 30}}));
    // Three or more: equal cells of the width over the columns, rows centred.
    EXPECT_EQ(action_cells(root.get(), 300, {"OK", "Cancel", "Help"}),
              (std::vector<R>{{0, 0, 100, 30}, {100, 0, 200, 30}, {200, 0, 300, 30}}));
    // Five buttons at most 90 wide: three columns of 100, the second row of
    // two centred.
    EXPECT_EQ(action_cells(root.get(), 300, {"Aaaaaaaaaa", "B", "C", "D", "E"}),
              (std::vector<R>{{0, 0, 100, 30},
                              {100, 0, 200, 30},
                              {200, 0, 300, 30},
                              {50, 30, 150, 60},
                              {150, 30, 250, 60}}));
    // One per row: the full width, row under row.
    EXPECT_EQ(action_cells(root.get(), 120, {"OK", "Cancel"}, AA_ONE_PER_ROW),
              (std::vector<R>{{0, 0, 120, 30}, {0, 30, 120, 60}}));
}

TEST_F(Managers, ActionAreaPreferredSizeAndPlace) {
    auto* area = new OActionArea(root.get(), 0, 0);
    for (const char* l : {"OK", "Cancel", "Help"}) native().set_text((new OButton(area, 0, 0, 0))->wnd, l);
    SizeRequest stretched{1000, 500, REQ_WIDTH_STRETCHED};
    area->GetPreferredSize(stretched);
    EXPECT_EQ(stretched.width, 3 * 58);
    EXPECT_EQ(stretched.height, 30);
    SizeRequest offered{1000, 500, 0};
    area->GetPreferredSize(offered);
    EXPECT_EQ(offered.width, 1000);
    EXPECT_TRUE(area->flags & WI_TAB_GROUP);
}

TEST_F(Managers, GroupBoxInsetsItsChild) {
    auto* rc = new ORowColumn(root.get(), 0);
    auto* untitled = new OGroupBox(rc, 0);
    auto* inside = new Leaf(untitled, {100, 50});
    untitled->SetGeometry({0, 0, 204, 104});   // a window of 200 x 100 after the margin
    EXPECT_EQ(inside->cell, (NativeRect{3, 3, 197, 97}));
    SizeRequest req{500, 500, 0};
    untitled->GetPreferredSize(req);
    EXPECT_EQ(req.width, 100 + 6 + 4);
    EXPECT_EQ(req.height, 50 + 6 + 4);

    // A title from the resources: the child starts below its height.
    ApplyResourceDataEntry("compoptions-log-groupbox.text=Log");
    WinItem::SetNextItemId(689);
    auto* titled = new OGroupBox(rc, 0);
    WinItem::SetNextItemId(-1);
    EXPECT_EQ(titled->title, "Log");
    EXPECT_EQ(fake.text(titled->wnd), "Log");
    auto* inner = new Leaf(titled, {100, 50});
    titled->SetGeometry({0, 0, 204, 104});
    EXPECT_EQ(inner->cell, (NativeRect{3, 16, 197, 97}));
    SizeRequest treq{500, 500, 0};
    titled->GetPreferredSize(treq);
    EXPECT_EQ(treq.height, 60 - 3 + 16);
    EXPECT_EQ(treq.width, 110);
}

TEST_F(Managers, InvalidateLayoutClimbsToTheRoot) {
    auto* outer = new ORowColumn(root.get(), 0);
    auto* inner = new ORowColumn(outer, 0);
    auto* leaf = new Leaf(inner, {40, 20});
    Place(300, 100);
    frame.pending = 0;
    for (OManager* m : std::initializer_list<OManager*>{root.get(), outer, inner}) {
        EXPECT_FALSE(m->layout_pending);
        SizeRequest r{300, 100, 0};
        m->GetPreferredSize(r);
        EXPECT_NE(m->cache.cx, -1);
    }
    inner->InvalidateLayout();
    EXPECT_EQ(frame.pending, 0x10u);
    for (OManager* m : std::initializer_list<OManager*>{root.get(), outer, inner}) {
        EXPECT_TRUE(m->layout_pending);
        EXPECT_EQ(m->cache.cx, -1);
    }
    // A size asked for while still pending is not kept past the next change.
    SizeRequest before{300, 100, REQ_WIDTH_STRETCHED};
    outer->GetPreferredSize(before);
    EXPECT_EQ(before.width, 40);
    new Leaf(inner, {30, 20});
    SizeRequest after{300, 100, REQ_WIDTH_STRETCHED};
    outer->GetPreferredSize(after);
    EXPECT_EQ(after.width, 70);
    (void)leaf;
}

TEST_F(Managers, PreferredSizeCacheRules) {
    auto* rc = new ORowColumn(root.get(), 0);
    auto* leaf = new Leaf(rc, {40, 20});
    SizeRequest a{300, 100, 0};
    rc->GetPreferredSize(a);
    const int computed = leaf->computed;
    // A plain item answers from its cache whatever the request.
    SizeRequest other{10, 10, REQ_HEIGHT_STRETCHED};
    leaf->GetPreferredSize(other);
    EXPECT_EQ(leaf->computed, computed);
    EXPECT_EQ(other.width, 40);
    // ... unless told to recompute; a smaller size is raised to the minimum.
    leaf->min_size = {10, 35};
    SizeRequest again{10, 10, REQ_RECOMPUTE};
    leaf->GetPreferredSize(again);
    EXPECT_EQ(leaf->computed, computed + 1);
    EXPECT_EQ(again.width, 40);
    EXPECT_EQ(again.height, 35);
    // A manager reuses its size only for the same request.
    leaf->InvalidatePreferredSize();
    SizeRequest same{300, 100, 0};
    rc->GetPreferredSize(same);
    EXPECT_EQ(leaf->computed, computed + 1);   // the manager's cache answered
    SizeRequest wider{301, 100, 0};
    rc->GetPreferredSize(wider);
    EXPECT_EQ(leaf->computed, computed + 2);
    EXPECT_EQ(wider.height, 35);
}

TEST_F(Managers, AnUnchangedManagerIsOnlyMoved) {
    auto* rc = new ORowColumn(root.get(), 0);
    auto* leaf = new Leaf(rc, {40, 20});
    rc->SetGeometry({0, 0, 100, 50});
    const int placed = leaf->placed;
    rc->SetGeometry({10, 10, 110, 60});
    EXPECT_EQ(leaf->placed, placed);
    EXPECT_EQ(fake.geometry(rc->wnd), (NativeRect{10, 10, 110, 60}));
    rc->SetGeometry({10, 10, 120, 60});
    EXPECT_EQ(leaf->placed, placed + 1);
    // A pending layout is carried out even at the same size.
    rc->InvalidateLayout();
    rc->SetGeometry({10, 10, 120, 60});
    EXPECT_EQ(leaf->placed, placed + 2);
    EXPECT_FALSE(rc->layout_pending);
}

TEST_F(Managers, ChildrenAreFoundAndCounted) {
    auto* rc = new ORowColumn(root.get(), 0);
    rc->id = 40;
    auto* a = new Leaf(rc, {1, 1});
    a->id = 41;
    auto* inner = new ORowColumn(rc, 0);
    inner->id = 42;
    auto* b = new Leaf(inner, {1, 1});
    b->id = 43;
    auto* c = new Leaf(rc, {1, 1});
    EXPECT_EQ(c->id, 40);   // no id of its own: its parent's
    c->SetShown(false);
    EXPECT_EQ(root->FindChildById(43), b);
    EXPECT_EQ(root->FindChildById(40), rc);
    EXPECT_EQ(root->FindChildById(99), nullptr);
    EXPECT_EQ(rc->CountManaged(), 2);
    EXPECT_EQ(rc->GetManaged(1), inner);
    EXPECT_EQ(rc->GetManaged(2), nullptr);
    EXPECT_EQ(rc->IndexOfWindow(inner->wnd), 1);
    rc->InsertChild(c, 0);
    EXPECT_EQ(rc->IndexOfChild(c), 0);
    EXPECT_EQ(rc->GetChildCount(), 3);
    // Deleting a manager deletes its subtree and their windows.
    const NativeWnd bw = b->wnd;
    delete inner;
    EXPECT_FALSE(fake.exists(bw));
    EXPECT_EQ(rc->GetChildCount(), 2);
}

TEST_F(Managers, ColourQueriesAndSurroundBands) {
    ApplyResourceDataEntry("List.foreground=1 2 3");
    ApplyResourceDataEntry("List.background=0 0 255");
    ApplyResourceDataEntry("main-aa.background=9 9 9");
    auto* rc = new ORowColumn(root.get(), 0);
    rc->id = 13;
    rc->SetResourceClass(root.get(), 0);
    WinItem::SetNextItemId(20);
    auto* list = new Leaf(rc, {50, 20}, 0, NativeKind::list);
    list->id = WinItem::TakeNextItemId();
    list->SetResourceClass(rc, RC_LIST);
    list->AddFlags(WI_SURROUND);
    list->surround = {3, 3};
    auto* button = new Leaf(rc, {50, 20}, 0, NativeKind::button);
    button->AddFlags(WI_PARENT_COLORS);
    auto* edit = new Leaf(rc, {50, 20}, 0, NativeKind::edit);
    edit->id = WinItem::TakeNextItemId();
    edit->SetResourceClass(rc, RC_LIST);
    edit->AddFlags(WI_GREY_EDIT);
    WinItem::SetNextItemId(-1);
    rc->SetGeometry({0, 0, 300, 40});
    const ColorCache& cache = item_state().colors;

    auto lc = rc->ColorsFor(list->wnd, false);
    ASSERT_TRUE(lc);
    EXPECT_EQ(cache.GetRGB(lc->text), RgbColor(1, 2, 3));
    EXPECT_EQ(cache.GetRGB(lc->brush), RgbColor(0, 0, 255));
    auto bc = rc->ColorsFor(button->wnd, false);
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->text, -1);
    EXPECT_EQ(cache.GetRGB(bc->brush), RgbColor(9, 9, 9));
    auto ec = rc->ColorsFor(edit->wnd, true);
    ASSERT_TRUE(ec);
    EXPECT_EQ(cache.GetBrush(ec->brush).stock, LTGRAY_BRUSH);
    EXPECT_FALSE(rc->ColorsFor(root->wnd, false));

    const std::vector<SurroundBand> bands = rc->SurroundBands();
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].rect, (NativeRect{-1, -1, 51, 21}));   // the window (2..48) and 3 around it
    EXPECT_EQ(cache.GetRGB(bands[0].color), RgbColor(0, 0, 255));
}

}  // namespace
