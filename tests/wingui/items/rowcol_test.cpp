// Row/column geometry: wrapping, fill, attachments, rings, percentages,
// unmanaged and hidden children, and the preferred size of lines.
#include <gtest/gtest.h>

#include <vector>

#include "item_fixture.h"

namespace {

// The two flags at the end are independent: managed decides whether the child takes room in the
// layout, visible whether its window is shown. A percent of 0 means that no share of the line was
// asked for.
struct Child {
    NativeSize pref;
    std::uint32_t add_flags = 0;
    int percent = 0;
    bool managed = true, visible = true;
};

// The cells run parallel to the children, index by index, so both lists must have the same length.
// A max_per_line of 0 sets no limit.
struct GeometryCase {
    const char* name;
    std::uint32_t rc_flags;
    NativeSize client;
    std::vector<Child> children;
    std::vector<NativeRect> cells;   // the cell each child gets
    int max_per_line = 0;
};

class RowColumn : public ItemTest {};

TEST_F(RowColumn, CellsOfTheTable) {
    // Traced for the first case: 50 + 60 = 110 fits into 150, but 70 more would make 180, so the
    // third child starts a new line at y = 20. In the centred case the 20-high child sits (30 -
    // 20) / 2 = 5 below the top. A cell of -1s belongs to a child that the layout passes over.
    const GeometryCase cases[] = {
        {"three widths wrap after two", 0, {150, 100},
         {{{50, 20}}, {{60, 20}}, {{70, 20}}},
         {{0, 0, 50, 20}, {50, 0, 110, 20}, {0, 20, 70, 40}}},
        // The last line holds no cross-attached child, so it keeps its own
        // thickness; the cell above is the row's 20.
        {"fill field takes the rest of the row", 0, {300, 40},
         {{{80, 20}}, {{100, 20}, ADD_FILL_WIDTH}},
         {{0, 0, 80, 20}, {80, 0, 300, 20}}},
        {"centred in a thicker row", 0, {200, 30},
         {{{50, 30}}, {{50, 20}, ADD_CENTER_CROSS}},
         {{0, 0, 50, 30}, {50, 5, 100, 25}}},
        {"fill height wins over centring, last row takes the rest", 0, {200, 90},
         {{{50, 30}}, {{50, 20}, ADD_CENTER_CROSS | ADD_FILL_HEIGHT}},
         {{0, 0, 50, 90}, {50, 0, 100, 90}}},
        {"vertical: the last column with a width-attached child takes the rest", RC_VERTICAL, {200, 100},
         {{{40, 60}}, {{30, 60}, ADD_FILL_WIDTH}},
         {{0, 0, 40, 60}, {40, 0, 200, 60}}},
        {"percentage of the line", 0, {200, 20},
         {{{10, 20}, 0, 25}, {{10, 20}, 0, 50}},
         {{0, 0, 50, 20}, {50, 0, 150, 20}}},
        {"an unmanaged child takes no room", 0, {300, 20},
         {{{50, 20}}, {{50, 20}, 0, 0, false, false}, {{50, 20}}},
         {{0, 0, 50, 20}, {-1, -1, -1, -1}, {50, 0, 100, 20}}},
        {"a hidden managed child keeps its cell", 0, {300, 20},
         {{{50, 20}}, {{50, 20}, 0, 0, true, false}, {{50, 20}}},
         {{0, 0, 50, 20}, {50, 0, 100, 20}, {100, 0, 150, 20}}},
        {"a child longer than the line is cut to it", 0, {100, 40},
         {{{150, 20}}, {{30, 20}}},
         {{0, 0, 100, 20}, {0, 20, 30, 40}}},
        {"no wrap keeps an over-long line", RC_NO_WRAP, {150, 20},
         {{{60, 20}}, {{60, 20}}, {{60, 20}}},
         {{0, 0, 60, 20}, {60, 0, 120, 20}, {120, 0, 180, 20}}},
        {"the limit per line ends a line that is not full", 0, {150, 40},
         {{{20, 20}}, {{20, 20}}, {{20, 20}}},
         {{0, 0, 20, 20}, {20, 0, 40, 20}, {0, 20, 20, 40}}, 2},
        {"vertical: the limit per line ends a column that is not full", RC_VERTICAL, {100, 150},
         {{{20, 20}}, {{30, 20}}, {{20, 20}}},
         {{0, 0, 30, 20}, {0, 20, 30, 40}, {30, 0, 50, 20}}, 2},
        {"vertical no wrap keeps an over-long column", RC_VERTICAL | RC_NO_WRAP, {100, 50},
         {{{20, 30}}, {{20, 30}}},
         {{0, 0, 20, 30}, {0, 30, 20, 60}}},
        {"same size makes every cell the largest", RC_SAME_SIZE, {300, 40},
         {{{20, 10}}, {{40, 30}}},
         {{0, 0, 40, 30}, {40, 0, 80, 30}}},
        {"vertical wraps into columns", RC_VERTICAL, {100, 50},
         {{{30, 30}}, {{40, 30}}},
         {{0, 0, 30, 30}, {30, 0, 70, 30}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rc = new ORowColumn(root.get(), c.rc_flags);
        // The limit, the percentages and the visibility are all set before SetGeometry, because
        // that call does the layout.
        rc->SetMaxPerLine(c.max_per_line);
        std::vector<Leaf*> leaves;
        for (const Child& ch : c.children) {
            auto* l = new Leaf(rc, ch.pref, ch.add_flags);
            l->constraints->percentage = ch.percent;
            l->SetVisibility(ch.visible, ch.managed);
            leaves.push_back(l);
        }
        rc->SetGeometry({0, 0, c.client.cx, c.client.cy});
        for (size_t i = 0; i < leaves.size(); ++i) {
            // The cell is the area assigned by the layout, before the margin is taken off, so the
            // table can use round numbers.
            EXPECT_EQ(leaves[i]->cell, c.cells[i]) << "child " << i;
            // Layout must not show a hidden child just because it gave it a cell.
            EXPECT_EQ(fake.is_visible(leaves[i]->wnd), c.children[i].visible) << "child " << i;
        }
        // The window inside a cell is inset by the item's margin.
        if (c.children[0].managed) {
            EXPECT_EQ(fake.geometry(leaves[0]->wnd).left, c.cells[0].left + 2);
        }
        // The container goes before the next case makes its own, so only one at a time is laid out
        // under the root.
        delete rc;
    }
}

TEST_F(RowColumn, RingMembersInDifferentRowsShareTheLongestLength) {
    auto* rc = new ORowColumn(root.get(), 0);
    // Two per line puts a in the first row and c in the second, so the shared length has to be
    // found across rows.
    rc->SetMaxPerLine(2);
    auto* a = new Leaf(rc, {30, 20});
    new Leaf(rc, {70, 20});
    auto* c = new Leaf(rc, {50, 20});
    new Leaf(rc, {10, 20});
    // The links form a closed ring, a to c and back to a; both directions are needed for each
    // member to find the other.
    ItemConstraints::SetSameSizeNext(a, c);
    ItemConstraints::SetSameSizeNext(c, a);
    rc->SetGeometry({0, 0, 200, 40});
    // The longest preferred length in the ring is c's 50, so a grows from 30 to 50.
    EXPECT_EQ(a->cell.width(), 50);
    EXPECT_EQ(c->cell.width(), 50);
    // A member that goes leaves the ring whole.
    delete c;
    // With one member left there is no ring: the link must be null, not point at the deleted item
    // or back at a itself.
    EXPECT_EQ(a->constraints->same_size_next, nullptr);
    // The width differs by one pixel from the earlier call, so this is a new geometry, and a
    // returns to its own 30.
    rc->SetGeometry({0, 0, 201, 40});
    EXPECT_EQ(a->cell.width(), 30);
}

TEST_F(RowColumn, PreferredSizeOfLines) {
    auto* rc = new ORowColumn(root.get(), 0);
    new Leaf(rc, {80, 20});
    new Leaf(rc, {100, 30}, ADD_FILL_WIDTH);
    // Without the stretch flag the fill-attached child asks for the whole line.
    SizeRequest plain{300, 500, 0};
    // The request works both ways: it goes in with the room on offer and comes back with the size
    // wanted, so each check starts from a fresh one.
    rc->GetPreferredSize(plain);
    EXPECT_EQ(plain.width, 300);
    EXPECT_EQ(plain.height, 30);
    // With it, the line is what the children measure.
    SizeRequest stretched{300, 500, REQ_WIDTH_STRETCHED};
    rc->GetPreferredSize(stretched);
    // The two widths add up to 80 + 100 = 180, well inside the 300 offered.
    EXPECT_EQ(stretched.width, 180);
    // Wrapped, it asks for the thickness of all its lines.
    SizeRequest narrow{120, 500, REQ_WIDTH_STRETCHED};
    rc->GetPreferredSize(narrow);
    // At 120 the two no longer fit side by side. The width is that of the wider line, 100, and the
    // height is 20 + 30 = 50.
    EXPECT_EQ(narrow.width, 100);
    EXPECT_EQ(narrow.height, 50);
}

TEST_F(RowColumn, AttachmentsWithinTheCell) {
    auto* rc = new ORowColumn(root.get(), 0);
    // This child has no attachment, so its cell spans the full height of the row.
    auto* tall = new Leaf(rc, {20, 40});
    auto* start = new Leaf(rc, {20, 10});
    auto* end = new Leaf(rc, {20, 10});
    auto* centre = new Leaf(rc, {20, 11});
    start->SetHeightAttach(ATTACH_START);
    end->SetHeightAttach(ATTACH_END);
    centre->SetHeightAttach(ATTACH_CENTER);
    rc->SetGeometry({0, 0, 400, 60});
    // The row is the last: with cross attachments it takes all 60.
    EXPECT_EQ(tall->cell, (NativeRect{0, 0, 20, 60}));
    EXPECT_EQ(start->cell, (NativeRect{20, 0, 40, 10}));
    // Attached to the end, the cell keeps its height of 10 and begins at 60 - 10 = 50.
    EXPECT_EQ(end->cell, (NativeRect{40, 50, 60, 60}));
    // The odd height shows how halves are treated: (60 - 11) / 2 = 24.5 is cut to 24, so the cell
    // ends at 35.
    EXPECT_EQ(centre->cell, (NativeRect{60, 24, 80, 35}));
    // The child with an attachment was asked as stretched.
    EXPECT_TRUE(start->last_request.flags & REQ_HEIGHT_STRETCHED);
    // A child without an attachment is asked without the flag, so the request differs from child
    // to child within one row.
    EXPECT_FALSE(tall->last_request.flags & REQ_HEIGHT_STRETCHED);
}

}  // namespace
