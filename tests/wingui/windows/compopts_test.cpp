// The Compose Options frame and the priority selector against a compose
// frame bound to a real composition.
#include "wingui/windows/compopts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "compose_companion.h"
#include "general/callback.h"
#include "msgs/compose/header_list.h"
#include "uidefs/buttons.h"
#include "shell/cmdline.h"
#include "uidefs/buttons.h"
#include "wingui/items/btnpanel.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/button.h"
#include "wingui/items/combo.h"
#include "wingui/items/item_state.h"
#include "wingui/items/togglegrp.h"

namespace {

// Callback that counts calls: the data pointer given at registration is the int to increment, and
// the event itself is not looked at.
int count_event(void* data, callback_event*) {
    ++*static_cast<int*>(data);
    return 0;
}

// SetUp leaves a compose frame current with a new composition in comp. Tests open the options
// frame through Options() and watch "compose_state" through StateEvents().
class CompOptions : public ComposeCompanionTest {
protected:
    // The options frame opened from the compose frame as "dialog" opens it.
    OCompOptionsFrame& Options() {
        EXPECT_EQ(frame_db().OpenDialog(35), 0);
        // The lookup goes by parent, so it finds the frame belonging to this compose frame; the
        // compose frame must be current when the dialog is opened.
        auto* f = dynamic_cast<OCompOptionsFrame*>(frame_db().FindByParent(FT_COMP_OPTIONS, compose));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    int StateEvents() {
        // The callback is registered on the first call and kept for later ones. Events raised
        // before that call are not counted, so tests compare two readings instead of relying on a
        // total.
        if (!watch_) watch_ = add_callback("compose_state", CB_VARIABLE, count_event, &events_);
        return events_;
    }
    void SetUp() override {
        ComposeCompanionTest::SetUp();
        compose = &Compose();
    }

    TestComposeFrame* compose = nullptr;
    int events_ = 0;
    callback_record* watch_ = nullptr;
};

TEST_F(CompOptions, EachOptionSetsAndClearsItsFlagsAndRaisesComposeState) {
    OCompOptionsFrame& f = Options();
    // The index serves both the table and the button group, so the buttons must stand in the order
    // of kCompOptions.
    for (size_t i = 0; i < kCompOptions.size(); ++i) {
        const CompOption& o = kCompOptions[i];
        SCOPED_TRACE(o.label);
        // The bits outside this option's masks, kept for the comparison after both clicks. If an
        // option has no bits in one of the words, its mask there is 0 and the saved value covers
        // that whole word.
        const std::uint32_t other1 = comp->comp_flags & ~o.flags, other2 = comp->comp_flags2 & ~o.flags2;
        OButton* b = f.options->GetButton(static_cast<int>(i));
        // A hidden option still has a button with a window. Sending the command straight to the
        // frame lets the loop drive hidden and visible options alike.
        EXPECT_EQ(fake.at(b->GetWnd()).visible, !o.hidden);
        // Must be read before the click: the first call also registers the counter.
        const int before = StateEvents();
        // What a click on the button tells the frame.
        ASSERT_TRUE(f.OnCommand(b->id, NC_CLICKED, b->GetWnd()));
        EXPECT_EQ(comp->comp_flags & o.flags, o.flags);
        EXPECT_EQ(comp->comp_flags2 & o.flags2, o.flags2);
        // One click raises one event, whichever of the two flag words it changes.
        EXPECT_EQ(StateEvents(), before + 1);
        EXPECT_TRUE(fake.at(b->GetWnd()).checked);
        // The same command again turns the option off, so the button works as a toggle.
        ASSERT_TRUE(f.OnCommand(b->id, NC_CLICKED, b->GetWnd()));
        EXPECT_EQ(comp->comp_flags & o.flags, 0u);
        EXPECT_EQ(comp->comp_flags2 & o.flags2, 0u);
        // Nothing else moved.
        EXPECT_EQ(comp->comp_flags & ~o.flags, other1);
        EXPECT_EQ(comp->comp_flags2 & ~o.flags2, other2);
        EXPECT_EQ(StateEvents(), before + 2);
    }
}

TEST_F(CompOptions, AVisibleButtonClickedByTheUserSetsReturnReceiptAtOnce) {
    OCompOptionsFrame& f = Options();
    OButton* receipt = f.options->GetButton(8);
    // Checks that index 8 is still the expected button, so a reordered table stops the test here
    // and not at the flag.
    ASSERT_EQ(receipt->id, 703);
    // Click pumps messages until none are left, so the flag must be set on return without a call
    // to Sync.
    Click(receipt->GetWnd());
    EXPECT_TRUE(comp->comp_flags2 & CF2_RETURN_RECEIPT);
}

TEST_F(CompOptions, TheFileTogglesSwitchRecordAndLog) {
    OCompOptionsFrame& f = Options();
    struct Row {
        OToggleButton* toggle;
        std::uint32_t bit;
    } rows[] = {{f.record_toggle, CF2_RECORD_MSG}, {f.log_toggle, CF2_LOG_MSG}};
    for (const Row& r : rows) {
        Click(r.toggle->GetWnd());
        EXPECT_TRUE(comp->comp_flags2 & r.bit);
        Click(r.toggle->GetWnd());
        EXPECT_FALSE(comp->comp_flags2 & r.bit);
    }
}

TEST_F(CompOptions, ButtonsShowFlagsTheEngineSet) {
    OCompOptionsFrame& f = Options();
    // Setting the flags directly does not go through the buttons; the "compose_state" event raised
    // below makes them catch up.
    comp->comp_flags |= CF_CONFIRM_SEND;
    comp->comp_flags2 |= CF2_AUTOSIGN | CF2_LOG_MSG;
    (void)call_callbacks("compose_state", CB_VARIABLE, 1, nullptr);
    EXPECT_TRUE(fake.at(f.options->GetButton(0)->GetWnd()).checked);
    EXPECT_TRUE(fake.at(f.options->GetButton(10)->GetWnd()).checked);
    // A button whose flag was not set stays unchecked, which rules out a refresh that checks them
    // all.
    EXPECT_FALSE(fake.at(f.options->GetButton(9)->GetWnd()).checked);
    EXPECT_TRUE(fake.at(f.log_toggle->GetWnd()).checked);
    EXPECT_FALSE(fake.at(f.record_toggle->GetWnd()).checked);
}

TEST_F(CompOptions, SyncCarriesFileNamesBothWays) {
    OCompOptionsFrame& f = Options();
    struct Row {
        OWinEdit* field;
        // A pointer to member lets the same steps run on both file names.
        std::string Composition::*name;
    } rows[] = {{f.log_field, &Composition::log_file}, {f.record_field, &Composition::record_file}};
    for (const Row& r : rows) {
        // Typed by the user: the composition takes it at the next Sync,
        // which the compose window runs before sending.
        fake.user_type(r.field->GetWnd(), "typed.txt");
        SyncCompOptionsOf(*compose);
        EXPECT_EQ(comp->*r.name, "typed.txt");
        // Changed by the engine (a compose escape): the field shows it.
        comp->*r.name = "engine.txt";
        (void)call_callbacks("compose_state", CB_VARIABLE, 1, nullptr);
        EXPECT_EQ(r.field->GetText(), "engine.txt");
        // The user edits it again: the new text wins over the name last seen.
        fake.select_text(r.field->GetWnd(), 0, -1);
        fake.user_type(r.field->GetWnd(), "again.txt");
        f.Sync();
        EXPECT_EQ(comp->*r.name, "again.txt");
    }
}

TEST_F(CompOptions, OpensOnlyFromAComposeFrameAndOnce) {
    OCompOptionsFrame& f = Options();
    EXPECT_EQ(f.parent_frame, compose);
    EXPECT_EQ(frame_db().OpenDialog(35), 0);
    // The second opening also returned 0 but made no new frame: the one already open serves again.
    EXPECT_EQ(frame_db().Frames(FT_COMP_OPTIONS).size(), 1u);
    // Whether the dialog may open depends on the current frame. With the main frame current it is
    // refused, even though an options frame is already open.
    Main().MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(35), -1);
    ASSERT_FALSE(fake.boxes.empty());
    EXPECT_NE(fake.boxes.back().find("only available from a Compose Window"), std::string::npos);
}

TEST_F(CompOptions, PanesNeedAComposeParent) {
    Main().MakeCurrent();
    OCompOptionsFrame orphan;
    EXPECT_THROW(orphan.BuildPanes(), std::logic_error);
}

// --- the priority selector ----------------------------------------------------

class Priority : public ComposeCompanionTest {
protected:
    void SetUp() override {
        ComposeCompanionTest::SetUp();
        compose = &Compose();
        // Created after Compose(), because it needs the frame's button row as its parent.
        selector = new OPrioritySelector(*compose->buttons, 0);
    }
    [[nodiscard]] std::string Shown() const {
        std::string s;
        return selector->combo->GetSelectedText(s) ? s : "<none>";
    }
    TestComposeFrame* compose = nullptr;
    OPrioritySelector* selector = nullptr;   // a pane of the compose frame
};

TEST_F(Priority, TheUsersChoiceSetsTheHeaders) {
    struct Row {
        int entry;
        const char* priority;
        // Null means the header must be absent. That row comes last, after "Low" has set the
        // header, so it shows that the header is removed.
        const char* x_priority_header;
    } rows[] = {{2, "High", "High"}, {0, "Low", "Low"}, {3, "", nullptr}};
    EXPECT_EQ(Shown(), "Normal");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        fake.user_select(selector->combo->GetWnd(), {r.entry});
        EXPECT_EQ(get_priority(comp), r.priority);
        const HeaderNode* h = find_header(comp->headers, "X-Ov-Priority");
        EXPECT_EQ(h != nullptr, r.x_priority_header != nullptr);
        if (h) {
            EXPECT_EQ(h->value, r.x_priority_header);
        }
        // The choice is stored under X-Ov-Priority; a plain Priority header must not appear.
        EXPECT_EQ(find_header(comp->headers, "Priority"), nullptr);
    }
}

TEST_F(Priority, FollowsTheEngineAndAddsTextsItLacks) {
    struct Row {
        const char* set;
        const char* shown;
        // The expected length of the list after the row. "Medium" is already among the 4 entries,
        // "Urgent" makes 5 and "1" makes 6. The empty priority selects "Normal" and adds nothing,
        // and the added texts stay, so the count remains 6.
        int entries;
    } rows[] = {{"Medium", "Medium", 4}, {"Urgent", "Urgent", 5}, {"1", "1", 6}, {"", "Normal", 6}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        // No event is raised by hand here: set_priority alone must bring the selector up to date.
        set_priority(comp, std::string_view(r.set));
        EXPECT_EQ(Shown(), r.shown);
        EXPECT_EQ(selector->combo->GetCount(), r.entries);
    }
}

TEST_F(Priority, AScriptButtonOfTypeSevenIsASelector) {
    ButtonItem button;
    button.type = BTN_TYPE_PRIORITY_POPUP;
    std::unique_ptr<OButtonItem> item = MakeButtonItem(button);
    auto* popup = dynamic_cast<OPriorityPopupItem*>(item.get());
    ASSERT_NE(popup, nullptr);
    WinItem* widget = popup->CreateWidget(button, *compose->buttons, popup->AllocateCommandId(button));
    // The widget handed back is the combo box inside the selector, not the selector itself.
    ASSERT_EQ(widget, popup->selector->combo);
    set_priority(comp, std::string_view("High"));
    std::string s;
    ASSERT_TRUE(popup->selector->combo->GetSelectedText(s));
    EXPECT_EQ(s, "High");
    // The widget goes first; the button item lives until the end of the test.
    delete widget;
}

// Kept apart from Priority, whose SetUp already opens a compose frame: here the button commands
// and hooks must be installed before any frame exists.
class PriorityPopup : public ComposeCompanionTest {};

// A script's priority-popup button in a compose frame's button panel is a
// selector there: it follows the composition and sets it.
TEST_F(PriorityPopup, AScriptButtonInAPanelIsASelector) {
    register_button_commands();
    InstallButtonHooks();
    // The engine tells panels of new buttons once the windows are up.
    MakeMain();
    TestComposeFrame& compose = Compose();
    (new OButtonPanel)->Attach(*compose.buttons, 12);
    ASSERT_EQ(cmd_line("button -b ComposeAddressOptions -t priority-popup Prio", nullptr), 0);
    // An ordinary button beside the popup, so the search below has to tell the two kinds apart.
    ASSERT_EQ(cmd_line("button -b ComposeAddressOptions Second echo", nullptr), 0);
    OComboBox* combo = nullptr;
    // The cast gives null for children of other types, and the loop stops at the first combo box.
    for (int i = 0; i < compose.buttons->GetChildCount() && !combo; ++i)
        combo = dynamic_cast<OComboBox*>(compose.buttons->GetChild(i));
    ASSERT_NE(combo, nullptr);
    set_priority(comp, std::string_view("Medium"));
    std::string shown;
    ASSERT_TRUE(combo->GetSelectedText(shown));
    EXPECT_EQ(shown, "Medium");
    // Another selector in the same frame does not take this one's choice.
    auto* other = new OPrioritySelector(*compose.buttons, 0);
    fake.user_select(combo->GetWnd(), {2});
    EXPECT_EQ(get_priority(comp), "High");
    // The second selector shows "High" because it follows the composition, which the first
    // selector's choice has just changed.
    ASSERT_TRUE(other->combo->GetSelectedText(shown));
    EXPECT_EQ(shown, "High");
}

}  // namespace
