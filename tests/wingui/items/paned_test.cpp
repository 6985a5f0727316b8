// The paned window: panes stacked with separators, the free height to the
// stretch pane, a deficit taken in order, separators dragged with the mouse
// captured; and the scrolled window over one wide child.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "item_fixture.h"
#include "wingui/items/item_state.h"
#include "wingui/items/paned.h"
#include "wingui/items/resdata.h"
#include "wingui/items/scrolled.h"

namespace {

class Paned : public ItemTest {
protected:
    // The frame's record (the paned window takes the root's id) with
    // use_sashes set or not.
    OPanedWindow* MakePaned(bool use_sashes) {
        if (use_sashes) {
            ItemResources* r = item_state().item_resources.GetOrCreate(root->id);
            r->mask |= IR_USE_SASHES;
            r->style |= IS_USE_SASHES;
        }
        return new OPanedWindow(root.get(), 0);
    }
    void Drag(NativeWnd w, int from_y, int to_y) {
        fake.post_mouse(w, {NativeMouse::down, 1, 5, from_y, 0});
        fake.post_mouse(w, {NativeMouse::move, 0, 5, to_y, 0});
        fake.post_mouse(w, {NativeMouse::up, 1, 5, to_y, 0});
        while (fake.pump()) {
        }
    }
};

TEST_F(Paned, LayoutStacksPanesAndGivesTheFreeHeight) {
    struct Pane {
        NativeSize pref;
        std::uint32_t flags;
    };
    struct Case {
        const char* name;
        int height;
        std::vector<Pane> panes;
        std::vector<NativeRect> cells;
    };
    const std::uint32_t SEP = PANE_SEPARATOR;
    const Case cases[] = {
        {"only the middle pane resizable takes the free height", 300,
         {{{80, 50}, SEP}, {{80, 100}, SEP | PANE_STRETCH}, {{80, 60}, SEP}},
         {{0, 0, 200, 50}, {0, 56, 200, 234}, {0, 240, 200, 300}}},
        {"too small: the stretch pane gives all, then the others in order", 150,
         {{{80, 100}, PANE_STRETCH_LAST}, {{80, 100}, PANE_STRETCH}, {{80, 100}, 0}},
         {{0, 0, 200, 50}, {0, 50, 200, 50}, {0, 50, 200, 150}}},
        {"without a stretch pane the last-resort one takes it", 200,
         {{{80, 40}, 0}, {{80, 40}, PANE_STRETCH_LAST}},
         {{0, 0, 200, 40}, {0, 40, 200, 200}}},
        {"a pane may keep its preferred width", 100,
         {{{80, 40}, PANE_KEEP_WIDTH}, {{80, 40}, PANE_STRETCH}},
         {{0, 0, 80, 40}, {0, 40, 200, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OPanedWindow* pw = MakePaned(false);
        std::vector<Leaf*> leaves;
        for (const Pane& p : c.panes) leaves.push_back(new Leaf(pw, p.pref, p.flags));
        pw->SetGeometry({0, 0, 200, c.height});
        for (size_t i = 0; i < leaves.size(); ++i) EXPECT_EQ(leaves[i]->cell, c.cells[i]) << "pane " << i;
        delete pw;
    }
}

TEST_F(Paned, NoSeparatorUnderTheLastManagedPane) {
    OPanedWindow* pw = MakePaned(false);
    auto* a = new Leaf(pw, {80, 40}, PANE_SEPARATOR | PANE_STRETCH);
    auto* b = new Leaf(pw, {80, 40}, PANE_SEPARATOR);
    auto* c = new Leaf(pw, {80, 40}, PANE_SEPARATOR);
    c->SetShown(false);   // unmanaged: b is the last managed pane now
    pw->SetGeometry({0, 0, 200, 200});
    // The stretch pane takes all the height but the separator and b: none
    // is left for a separator under b.
    EXPECT_EQ(a->cell, (NativeRect{0, 0, 200, 154}));
    ASSERT_TRUE(pw->Pane(0).separator);
    EXPECT_EQ(fake.geometry(pw->Pane(0).separator->wnd), (NativeRect{0, 154, 200, 160}));
    EXPECT_EQ(b->cell, (NativeRect{0, 160, 200, 200}));
    EXPECT_FALSE(pw->Pane(1).separator && fake.is_visible(pw->Pane(1).separator->wnd));
    // Its preferred height counts no separator under it either (the
    // resizable pane counts with the height it kept).
    SizeRequest req{200, 200, 0};
    pw->GetPreferredSize(req);
    EXPECT_EQ(req.height, 154 + 6 + 40);
}

TEST_F(Paned, SeparatorKindsAndThickness) {
    struct Case {
        const char* name;
        bool sashes;
        int thickness;      // of the separator between two resizable panes
        bool grip;
    };
    const Case cases[] = {
        {"use_sashes: a 14-pixel line with a grip", true, 14, true},
        {"no sashes: a 6-pixel bar", false, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item_state_reset();
        OPanedWindow* pw = MakePaned(c.sashes);
        EXPECT_EQ((pw->flags & WI_NO_SASHES) != 0, !c.sashes);
        new Leaf(pw, {80, 40}, PANE_SEPARATOR);                  // nothing resizable above
        new Leaf(pw, {80, 40}, PANE_SEPARATOR | PANE_STRETCH);
        new Leaf(pw, {80, 40}, PANE_STRETCH);
        pw->SetGeometry({0, 0, 300, 300});
        EXPECT_EQ(pw->SeparatorThickness(0), 6);
        EXPECT_EQ(pw->SeparatorThickness(1), c.thickness);
        OSeparator* s = pw->Pane(1).separator.get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(fake.geometry(s->wnd).height(), c.thickness);
        auto* line = dynamic_cast<OSashSeparator*>(s);
        EXPECT_EQ(line != nullptr, c.grip);
        if (line) {
            ASSERT_TRUE(line->grip);
            EXPECT_EQ(fake.geometry(line->grip->wnd), (NativeRect{280, 2, 290, 12}));
            EXPECT_EQ(fake.at(line->grip->wnd).over, NativeCursor::split_v);
            // A separator that moves nothing shows no grip.
            EXPECT_EQ(dynamic_cast<OSashSeparator*>(pw->Pane(0).separator.get()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<OSashBar*>(s), nullptr);
            // The bar: two lines in the parent's foreground.
            const std::vector<std::string> ops = fake.paint(s->wnd);
            EXPECT_EQ(ops, (std::vector<std::string>{"line 0,1,299,1 #000000", "line 0,4,299,4 #000000"}));
        }
        delete pw;
    }
}

TEST_F(Paned, DraggingASashMovesHeightWithinTheMinimum) {
    OPanedWindow* pw = MakePaned(false);
    auto* a = new Leaf(pw, {80, 100}, PANE_SEPARATOR | PANE_STRETCH);
    auto* b = new Leaf(pw, {80, 100}, PANE_STRETCH);
    pw->SetGeometry({0, 0, 200, 300});
    EXPECT_EQ(a->cell.height(), 100);
    EXPECT_EQ(b->cell.height(), 194);
    OSeparator* sep = pw->Pane(0).separator.get();
    ASSERT_NE(dynamic_cast<OSashBar*>(sep), nullptr);
    const NativeWnd bar = sep->wnd;

    // Down: the mouse is the bar's; the feedback is the bar inset by one.
    fake.post_mouse(bar, {NativeMouse::down, 1, 5, 3, 0});
    fake.pump();
    EXPECT_EQ(fake.captured, bar);
    EXPECT_EQ(fake.at(pw->GetWnd()).feedback, (NativeRect{0, 101, 200, 105}));
    // Further up than the pane above can give: it stops at its minimum, 0.
    fake.post_mouse(bar, {NativeMouse::move, 0, 5, -500, 0});
    fake.pump();
    EXPECT_EQ(fake.at(pw->GetWnd()).feedback, (NativeRect{0, 1, 200, 5}));
    fake.post_mouse(bar, {NativeMouse::up, 1, 5, -500, 0});
    fake.pump();
    EXPECT_EQ(fake.captured, 0u);
    EXPECT_EQ(fake.at(pw->GetWnd()).feedback, NativeRect{});
    EXPECT_EQ(a->cell, (NativeRect{0, 0, 200, 0}));
    EXPECT_EQ(b->cell, (NativeRect{0, 6, 200, 300}));
    // The heights so chosen are kept by the next layout.
    pw->SetGeometry({0, 0, 200, 301});
    EXPECT_EQ(a->cell.height(), 0);

    // And down again by 50: the other pane gives it.
    Drag(pw->Pane(0).separator->wnd, 0, 50);
    EXPECT_EQ(a->cell.height(), 50);
    EXPECT_EQ(b->cell.height(), 245);
}

TEST_F(Paned, SeparatorsOfTheOnlyResizablePaneMoveNothing) {
    OPanedWindow* pw = MakePaned(false);
    auto* a = new Leaf(pw, {80, 50}, PANE_SEPARATOR);
    auto* b = new Leaf(pw, {80, 100}, PANE_SEPARATOR | PANE_STRETCH);
    auto* c = new Leaf(pw, {80, 60}, PANE_SEPARATOR);
    pw->SetGeometry({0, 0, 200, 300});
    for (int i : {0, 1}) {
        EXPECT_FALSE(pw->Pane(i).flags & PANE_SASH_DRAGGABLE);
        Drag(pw->Pane(i).separator->wnd, 2, 40);
    }
    EXPECT_EQ(a->cell, (NativeRect{0, 0, 200, 50}));
    EXPECT_EQ(b->cell, (NativeRect{0, 56, 200, 234}));
    EXPECT_EQ(c->cell, (NativeRect{0, 240, 200, 300}));
}

TEST_F(Paned, GripDragsItsLine) {
    OPanedWindow* pw = MakePaned(true);
    auto* a = new Leaf(pw, {80, 100}, PANE_SEPARATOR | PANE_STRETCH);
    auto* b = new Leaf(pw, {80, 100}, PANE_STRETCH);
    pw->SetGeometry({0, 0, 300, 300});
    auto* line = dynamic_cast<OSashSeparator*>(pw->Pane(0).separator.get());
    ASSERT_NE(line, nullptr);
    const NativeWnd grip = line->grip->wnd;
    fake.post_mouse(grip, {NativeMouse::down, 1, 5, 5, 0});
    fake.post_mouse(grip, {NativeMouse::move, 0, 5, 25, 0});
    fake.pump();
    fake.pump();
    // A line across the paned window at the separator's middle, moved.
    EXPECT_EQ(fake.at(pw->GetWnd()).feedback, (NativeRect{0, 127, 300, 128}));
    fake.post_mouse(grip, {NativeMouse::up, 1, 5, 25, 0});
    fake.pump();
    EXPECT_EQ(a->cell.height(), 120);
    EXPECT_EQ(b->cell.height(), 300 - 120 - 14);
}

// --- the scrolled window -----------------------------------------------------

TEST_F(Paned, ScrolledWindowNarrowerThanItsChild) {
    auto* sw = new OScrolledWindow(root.get(), 0);
    auto* child = new Leaf(sw, {300, 40});
    SizeRequest req{200, 100, 0};
    sw->GetPreferredSize(req);
    // Width 1 (it scrolls), the child's height, the padding and the bar.
    EXPECT_EQ(req.width, 1 + 4);
    EXPECT_EQ(req.height, 46 + 4 + OScrolledWindow::kBarHeight);
    EXPECT_TRUE(sw->hbar);
    sw->SetGeometry({0, 0, 200, 66});   // a client of 196 x 62
    EXPECT_EQ(child->cell, (NativeRect{4, 6, 308, 52}));
    EXPECT_TRUE(fake.at(sw->GetWnd()).scroll_shown);
    EXPECT_EQ(sw->range.cx, 304 - 196);

    struct Step {
        int code, pos;
        int scroll_x, bar;
    };
    const Step steps[] = {
        {SB_LINERIGHT, 0, 49, 45},      // a quarter of the client width
        {SB_PAGERIGHT, 0, 108, 100},    // limited to the range
        {SB_LINELEFT, 0, 59, 55},
        {SB_THUMBTRACK, 25, 27, 25},
        {SB_PAGELEFT, 0, 0, 0},
        {SB_ENDSCROLL, 0, 0, 0},        // ignored
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        sw->on_hscroll(s.code, s.pos);
        EXPECT_EQ(sw->scroll_x, s.scroll_x);
        EXPECT_EQ(fake.at(sw->GetWnd()).scroll_pos, s.bar);
        EXPECT_EQ(child->cell.left, 4 - s.scroll_x);
    }
}

TEST_F(Paned, ScrolledWindowNeverDividesByZero) {
    struct Case {
        const char* name;
        NativeSize child;
        NativeRect cell;
        int scroll_x;   // after one step right
        int thumb_end;  // after the thumb went to the right end
    };
    const Case cases[] = {
        // No range: the bar's percentage of nothing is 0.
        {"a child narrower than the window", {50, 20}, {0, 0, 200, 60}, 0, 0},
        // Narrower than its arrows: a step is still a pixel.
        {"a window with no width", {50, 20}, {0, 0, 4, 60}, 1, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sw = new OScrolledWindow(root.get(), 0);
        new Leaf(sw, c.child);
        SizeRequest req{c.cell.width(), c.cell.height(), 0};
        sw->GetPreferredSize(req);
        sw->SetGeometry(c.cell);
        sw->on_hscroll(SB_LINERIGHT, 0);
        EXPECT_EQ(sw->scroll_x, c.scroll_x);
        sw->on_hscroll(SB_THUMBTRACK, 100);
        EXPECT_EQ(sw->scroll_x, c.thumb_end);
        EXPECT_EQ(fake.at(sw->GetWnd()).scroll_pos, c.thumb_end > 0 ? 100 : 0);
        sw->on_hscroll(SB_PAGELEFT, 0);
        EXPECT_EQ(sw->scroll_x, std::max(0, c.thumb_end - 1));
        delete sw;
    }
}

}  // namespace

namespace {

TEST_F(Paned, GoingLeavesTheRecordOfTheIdItShares) {
    // A frame whose resource id is above the fixed items': its record is
    // the frame's own, not the paned window's to release.
    OFrameManager top(&frame, WI_MANAGED | WI_VISIBLE, 900, &recorder);
    item_state().item_resources.GetOrCreate(900)->mask |= IR_USE_SASHES;
    auto* pw = new OPanedWindow(&top, 0);
    EXPECT_EQ(pw->id, 900);
    delete pw;
    ASSERT_NE(item_state().item_resources.Get(900), nullptr);
    EXPECT_TRUE(item_state().item_resources.Get(900)->mask & IR_USE_SASHES);
}

}  // namespace

namespace {

TEST_F(Paned, PreferredWidthIsTheWindowsOnceItHasOne) {
    OPanedWindow* pw = MakePaned(false);
    new Leaf(pw, {80, 40}, 0);
    new Leaf(pw, {120, 30}, PANE_FOLLOW_WIDTH);
    fake.show(pw->GetWnd(), SHOW_SHOW);
    struct Step {
        NativeRect geometry;
        int width;
    };
    // Not laid out yet: the widest pane.  Then the width it was given,
    // even where a pane would want more.
    for (const Step& st : {Step{{0, 0, 0, 0}, 80}, Step{{0, 0, 60, 100}, 60}}) {
        pw->SetGeometry(st.geometry);
        SizeRequest req{500, 500, REQ_RECOMPUTE};
        pw->GetPreferredSize(req);
        EXPECT_EQ(req.width, st.width);
        EXPECT_EQ(req.height, 70);
    }
}

}  // namespace
