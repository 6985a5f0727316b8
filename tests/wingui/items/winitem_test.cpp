// The item mix-in: ids, the greyed rule, commands to the parent,
// visibility changes, item texts and the life of resolved records.
#include <gtest/gtest.h>

#include "item_fixture.h"
#include "wingui/items/button.h"
#include "wingui/items/itemnames.h"

namespace {

// Builds small trees of items under the fixture's root, drives them through their own methods, and
// checks both their fields and what the fake window system and the command recorder saw. Ids come
// from one counter shared by the whole class, so a test that wants numbered buttons sets it just
// before making them and sets it back to -1 afterwards. Resource entries are applied before the
// items they describe exist, and are then found through the item's id or resource class.
class Items : public ItemTest {};

TEST_F(Items, ItemIdCounter) {
    // At -1 the counter is off: taking an id gives -1 and does not advance it. From 26 on, each
    // take returns the current value and steps past it (26, 27), leaving 28 for the next.
    EXPECT_EQ(WinItem::TakeNextItemId(), -1);
    EXPECT_EQ(WinItem::GetNextItemId(), -1);
    WinItem::SetNextItemId(26);
    EXPECT_EQ(WinItem::TakeNextItemId(), 26);
    EXPECT_EQ(WinItem::TakeNextItemId(), 27);
    EXPECT_EQ(WinItem::GetNextItemId(), 28);
    WinItem::SetNextItemId(-1);
}

TEST_F(Items, GreyedItemsStayDisabled) {
    ApplyResourceDataEntry("about-aa-ok.greyed=TRUE");
    auto* rc = new ORowColumn(root.get(), 0);
    // The buttons take 796 and 797 in the order they are made; only the second has the name that
    // the entry greys.
    WinItem::SetNextItemId(796);
    auto* other = new OButton(rc, 0, 0, 0);
    auto* greyed = new OButton(rc, 0, 0, 0);
    WinItem::SetNextItemId(-1);
    EXPECT_EQ(greyed->id, 797);
    greyed->Enable(true);
    other->Enable(true);
    EXPECT_FALSE(fake.is_enabled(greyed->wnd));
    EXPECT_TRUE(fake.is_enabled(other->wnd));
    // Goes behind the item's back, straight to the window system, so the greyed button really is
    // enabled. ApplyGreyed, called on the root, must reach it two levels down and disable it
    // again.
    fake.enable(greyed->wnd, true);
    root->ApplyGreyed();
    EXPECT_FALSE(fake.is_enabled(greyed->wnd));
    EXPECT_TRUE(fake.is_enabled(other->wnd));
}

TEST_F(Items, CommandsToTheParentNeedAnId) {
    auto* rc = new ORowColumn(root.get(), 0);
    auto* none = new Leaf(rc, {1, 1}, 0, NativeKind::edit, 0, 0);
    auto* field = new Leaf(rc, {1, 1}, 0, NativeKind::edit, 0, 77);
    EXPECT_FALSE(none->SendCommandToParent(NC_SETFOCUS));
    EXPECT_TRUE(recorder.commands.empty());
    EXPECT_TRUE(field->SendCommandToParent(NC_SETFOCUS));
    // An id passed with the code stands in for the item's own, so even an item with id 0 can send:
    // the parent sees 12.
    EXPECT_TRUE(none->SendCommandToParent(NC_RETURN, 12));
    EXPECT_EQ(recorder.commands, (std::vector<std::pair<int, int>>{{77, NC_SETFOCUS}, {12, NC_RETURN}}));
}

TEST_F(Items, VisibilityChangesInvalidateOnlyWhenABitChanges) {
    auto* rc = new ORowColumn(root.get(), 0);
    auto* leaf = new Leaf(rc, {10, 10});
    Place(100, 100);
    // Starts from nothing pending, so that what is seen below comes from the visibility calls
    // alone. The leaf already has both bits, so the first call asks for no layout.
    frame.pending = 0;
    leaf->SetVisibility(true, true);
    EXPECT_FALSE(rc->layout_pending);
    EXPECT_EQ(frame.pending, 0u);
    // SetVisible touches WI_VISIBLE alone and leaves the item managed, while SetShown clears or
    // sets both bits together.
    leaf->SetVisible(false);
    EXPECT_TRUE(rc->layout_pending);
    EXPECT_EQ(frame.pending, 0x10u);
    EXPECT_EQ(leaf->flags & (WI_VISIBLE | WI_MANAGED), WI_MANAGED);
    leaf->SetShown(false);
    EXPECT_EQ(leaf->flags & (WI_VISIBLE | WI_MANAGED), 0u);
    leaf->SetShown(true);
    EXPECT_EQ(leaf->flags & (WI_VISIBLE | WI_MANAGED), WI_VISIBLE | WI_MANAGED);
}

TEST_F(Items, TextComesFromTheResourcesThenTheLabel) {
    ApplyResourceDataEntry("compoptions-aa-help.text=&Manual");
    auto* rc = new ORowColumn(root.get(), 0);
    WinItem::SetNextItemId(707);
    rc->AddBlankButtons(2);
    WinItem::SetNextItemId(-1);
    auto* close = static_cast<OButton*>(rc->GetChild(0));
    auto* help = static_cast<OButton*>(rc->GetChild(1));
    EXPECT_EQ(fake.text(close->wnd), "&Close");
    EXPECT_EQ(fake.text(help->wnd), "&Manual");
    EXPECT_EQ(fake.control_id(help->wnd), 708);
    EXPECT_TRUE(help->flags & WI_PARENT_COLORS);
    // With ids off a button takes the id given and no label.
    auto* given = new OButton(rc, 0, 42, 0);
    EXPECT_EQ(given->id, 42);
    EXPECT_EQ(fake.text(given->wnd), "");
    // The "&" of a mnemonic takes no room: 5 characters of 8, plus 10 x 14.
    SizeRequest req{500, 500, 0};
    // The request comes in at 500 x 500 and must be overwritten, not merely enlarged.
    close->GetPreferredSize(req);
    EXPECT_EQ(req.width, 5 * 8 + 10);
    EXPECT_EQ(req.height, 16 + 14);
}

TEST_F(Items, ResolvedRecordsOfFixedIdsOutliveTheirItems) {
    ApplyResourceDataEntry("Label.foreground=1 2 3");
    auto* rc = new ORowColumn(root.get(), 0);
    auto* fixed = new Leaf(rc, {1, 1});
    // The id has to be set before SetResourceClass, which files the resolved record under it.
    fixed->id = 797;
    fixed->SetResourceClass(rc, RC_LABEL);
    auto* dynamic = new Leaf(rc, {1, 1});
    dynamic->id = 900;
    dynamic->SetResourceClass(rc, RC_LABEL);
    ItemResourceTable& table = item_state().item_resources;
    ASSERT_NE(table.Get(797), nullptr);
    ASSERT_NE(table.Get(900), nullptr);
    // The colour went into the cache.
    EXPECT_EQ(item_state().colors.GetRGB(table.Get(797)->fg_index), RgbColor(1, 2, 3));
    delete fixed;
    delete dynamic;
    EXPECT_NE(table.Get(797), nullptr);
    EXPECT_EQ(table.Get(900), nullptr);
    // Deleting a child also takes it out of its parent's list.
    EXPECT_EQ(rc->GetChildCount(), 0);
    // The class record is still the profile's.
    EXPECT_NE(item_state().resource_data.Get(RC_LABEL), nullptr);
}

TEST_F(Items, FindResourcesWalksUpTheParents) {
    ApplyResourceDataEntry("main-aa.rows=3");
    auto* rc = new ORowColumn(root.get(), 0);
    rc->id = 13;
    rc->SetResourceClass(root.get(), 0);
    auto* leaf = new Leaf(rc, {1, 1});
    leaf->id = 19;   // no name, no record of its own
    ASSERT_NE(leaf->FindResources(), nullptr);
    EXPECT_EQ(leaf->FindResources()->rows, 3);
    // The search never goes down: the root has no record, and the one its child holds does not
    // count.
    EXPECT_EQ(root->FindResources(), nullptr);
}

}  // namespace
