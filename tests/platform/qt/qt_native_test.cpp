// The Qt window system through the seam: what the user does notifies the
// parent with the control's id, what code does never does; keys are
// offered innermost first; geometry is exactly what was set; timers by id.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QComboBox>
#include <QDropEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <functional>

#include "qt_support.h"

namespace {

// A shown top-level window with a receiver.
struct Top {
    Recorder rec{"top"};
    Owned w{window_params(NativeKind::top_level, 0, 0, "Test")};
    Top() {
        // The receiver goes in before the window is placed and shown, so the sizes and activations
        // these steps cause are recorded; later tests read them from rec.
        qt().set_events(w, &rec);
        // Rectangles hold left, top, right and bottom, so this window is 400 wide and 300 high.
        qt().set_geometry(w, {40, 40, 440, 340});
        qt().show(w, SHOW_NORMAL);
    }
};

// One row of the parameterised test below. The test runs user first and by_code after it on the
// same control, so by_code starts from the state the user left behind.
struct NotifyCase {
    const char* name;
    NativeKind kind;
    std::uint32_t style;
    std::function<void(NativeWnd)> user;       // what the user does to the control
    std::vector<int> heard;                    // the codes its parent hears
    std::function<void(NativeWnd)> by_code;    // the like done by code: nothing heard
};

// A press on the box of a check or radio button (its indicator is at the left).
void click_box(NativeWnd w) {
    // Without a point, mouseClick hits the widget's centre. The test makes its controls 200 wide,
    // and a short text need not reach the middle, where a check box does not answer.
    QWidget* b = qt().widget(w);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Rows 1 and 2 must exist, as the cases below click one and select the other.
void fill(NativeWnd w) { qt().list_set_items(w, {"one", "two", "three"}); }

// The point is in the viewport's coordinates, so the click has to be sent to viewport() and not to
// the list itself.
QPoint row_centre(NativeWnd w, int row) {
    auto* l = widget_as<QListWidget>(w);
    return l->visualItemRect(l->item(row)).center();
}

// The heard lists are compared whole, so the order of the codes counts as much as their number.
const NotifyCase notify_cases[] = {
    {"button", NativeKind::button, 0, [](NativeWnd w) { QTest::mouseClick(qt().widget(w), Qt::LeftButton); },
     {NC_CLICKED}, [](NativeWnd w) { qt().set_text(w, "Other"); }},
    {"check", NativeKind::check, 0, [](NativeWnd w) { click_box(w); },
     {NC_CLICKED},
     [](NativeWnd w) {
         // The user's click has left the box checked, so the first call changes nothing and the
         // second clears it. Neither may be heard.
         qt().set_check(w, true);
         qt().set_check(w, false);
     }},
    {"radio", NativeKind::radio, 0, [](NativeWnd w) { click_box(w); },
     {NC_CLICKED}, [](NativeWnd w) { qt().set_check(w, true); }},
    {"edit", NativeKind::edit, 0,
     [](NativeWnd w) {
         // Two letters give two NC_CHANGE; Return alters no text in a one-line field and gives
         // NC_ACCEPT alone.
         QTest::keyClicks(qt().widget(w), "ab");
         QTest::keyClick(qt().widget(w), Qt::Key_Return);
     },
     {NC_CHANGE, NC_CHANGE, NC_ACCEPT},
     [](NativeWnd w) {
         qt().set_text(w, "by code");
         qt().select_text(w, 0, -1);
     }},
    {"multiline", NativeKind::multiline, 0,
     [](NativeWnd w) {
         // The letter gives the first NC_CHANGE. Return is reported before the line break it puts
         // in, hence NC_RETURN and then the second NC_CHANGE.
         QTest::keyClicks(qt().widget(w), "a");
         QTest::keyClick(qt().widget(w), Qt::Key_Return);
     },
     {NC_CHANGE, NC_RETURN, NC_CHANGE}, [](NativeWnd w) { qt().set_text(w, "one\ntwo"); }},
    {"list", NativeKind::list, 0,
     [](NativeWnd w) {
         QTest::mouseClick(widget_as<QListWidget>(w)->viewport(), Qt::LeftButton, {}, row_centre(w, 1));
     },
     {NC_SELCHANGE, NC_CLICKED},
     [](NativeWnd w) {
         // The click left row 1 current, so going to row 2 is a real change, and filling the list
         // again replaces rows while one is current. Both must stay silent.
         qt().list_set_current(w, 2);
         fill(w);
     }},
    {"list keys", NativeKind::list, NS_KEY_NOTIFY,
     [](NativeWnd w) {
         // With NS_KEY_NOTIFY the list turns these keys into notices. Return is heard as
         // NC_DBLCLK, not as NC_RETURN; the next row shows that Delete is silent without the
         // style.
         QTest::keyClick(qt().widget(w), Qt::Key_Delete);
         QTest::keyClick(qt().widget(w), Qt::Key_Return);
     },
     {NC_DELETE, NC_DBLCLK}, [](NativeWnd w) { qt().list_set_current(w, 0); }},
    {"list without key notices", NativeKind::list, 0,
     [](NativeWnd w) { QTest::keyClick(qt().widget(w), Qt::Key_Delete); }, {},
     [](NativeWnd w) { qt().list_set_current(w, 0); }},
    {"combo", NativeKind::combo, 0, [](NativeWnd w) { QTest::keyClick(qt().widget(w), Qt::Key_Down); },
     {NC_SELCHANGE}, [](NativeWnd w) { qt().list_set_current(w, 2); }},
};

// Adds no state; it ties the parameter type to the test.
class Notifications : public ::testing::TestWithParam<NotifyCase> {};

// Runs each row twice over: the user's action must give exactly the listed codes, then the like
// done by code must give none.
TEST_P(Notifications, UserActionsNotifyTheParentAndCodeNever) {
    const NotifyCase& c = GetParam();
    Top top;
    // An item stands between the window and the control so that the parent and the top-level
    // window are different receivers. With the control directly in the window, a notice passed
    // further up could not be told from a proper one.
    Owned item(window_params(NativeKind::item, top.w));
    Recorder parent("item");
    qt().set_events(item, &parent);
    qt().set_geometry(item, {0, 0, 400, 300});
    Owned control(window_params(c.kind, item, 77, "Text", c.style));
    qt().set_geometry(control, {10, 10, 210, 110});
    if (c.kind == NativeKind::list || c.kind == NativeKind::combo) fill(control);
    // The window's activation gives the control the focus (a field says so
    // with NC_SETFOCUS); that is over before the user acts.
    qt().raise(top.w);
    // Activation and focus arrive by way of the event loop, so both are waited for. Without them
    // the notices counted below could include those of a late focus change, so the test stops here
    // on failure.
    ASSERT_SOON(qt().active_window() == top.w);
    ASSERT_SOON(qt().focus() == control.w);
    // Pump first, clear second: a notice still queued by the focus change is delivered and then
    // dropped. The other way round it would turn up among the user's codes.
    pump_all();
    parent.commands.clear();

    c.user(control);
    pump_all();
    std::vector<int> codes;
    for (const auto& cmd : parent.commands) {
        EXPECT_EQ(cmd.id, 77);
        EXPECT_EQ(cmd.from, control.w);
        codes.push_back(cmd.code);
    }
    EXPECT_EQ(codes, c.heard);
    EXPECT_TRUE(top.rec.commands.empty()) << "only the parent hears its child";

    // Emptied again, so anything found after by_code can only come from it.
    parent.commands.clear();
    c.by_code(control);
    pump_all();
    EXPECT_TRUE(parent.commands.empty());
}

// GoogleTest takes only letters, digits and underscores in the name of a parameterised test, and
// each name must be unique. So "list without key notices" becomes "list_without_key_notices", and
// two rows must not share a name.
INSTANTIATE_TEST_SUITE_P(Kinds, Notifications, ::testing::ValuesIn(notify_cases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(QtNative, ControlStateFollowsTheUserAndTheCode) {
    Top top;
    Owned check(window_params(NativeKind::check, top.w, 1, "Check"));
    qt().set_geometry(check, {0, 0, 100, 20});
    click_box(check);
    EXPECT_TRUE(qt().checked(check));
    // The click has just turned the box on, so this is a real change and not a call that finds the
    // box clear already.
    qt().set_check(check, false);
    EXPECT_FALSE(qt().checked(check));

    Owned radio(window_params(NativeKind::radio, top.w, 2, "Radio"));
    qt().set_geometry(radio, {0, 30, 100, 50});
    qt().set_check(radio, true);
    qt().set_check(radio, false);   // code may turn a radio button off
    EXPECT_FALSE(qt().checked(radio));
    click_box(radio);
    click_box(radio);
    EXPECT_TRUE(qt().checked(radio)) << "pressing a radio button twice leaves it on";

    Owned list(window_params(NativeKind::list, top.w, 3));
    fill(list);
    EXPECT_EQ(qt().list_count(list), 3);
    // Filling a list selects nothing: until the user or the code picks a row, the current one is
    // -1.
    EXPECT_EQ(qt().list_current(list), -1);
    qt().list_set_current(list, 1);
    EXPECT_EQ(qt().list_current(list), 1);

    Owned edit(window_params(NativeKind::edit, top.w, 4, "h\xc3\xa9llo"));
    EXPECT_EQ(qt().text(edit), "h\xc3\xa9llo");
    // The text is six bytes for five characters: h is byte 0, é bytes 1 and 2, the first l byte 3.
    // The range from 1 up to 4 therefore covers "él", two characters; read as character positions
    // it would give three.
    qt().select_text(edit, 1, 4);   // bytes: é is two
    EXPECT_EQ(widget_as<QLineEdit>(edit)->selectedText(), QString::fromUtf8("\xc3\xa9l"));
    EXPECT_EQ(qt().dialog_code(edit) & DC_READONLY, 0u);
    // The same flag is clear for the editable field above. Being read-only does not take away the
    // multi-line field's claim on all keys, which is tested apart.
    Owned ro(window_params(NativeKind::multiline, top.w, 5, "", NS_READONLY));
    EXPECT_NE(qt().dialog_code(ro) & DC_READONLY, 0u);
    EXPECT_NE(qt().dialog_code(ro) & DC_WANTALLKEYS, 0u);
}

TEST(QtNative, ClickPressesAButtonAsTheUserWouldUnlessDisabled) {
    Top top;
    Recorder parent;
    // Takes the place of top.rec as the window's receiver, so the commands land in this recorder.
    qt().set_events(top.w, &parent);
    Owned b(window_params(NativeKind::button, top.w, 9, "Go"));
    qt().click(b);
    qt().enable(b, false);
    EXPECT_FALSE(qt().is_enabled(b));
    // Pressed while disabled. The single command counted below is from the first click, so this
    // one was not heard.
    qt().click(b);
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], (Recorder::Command{9, NC_CLICKED, b.w}));
}

TEST(QtNative, KeysAreOfferedInnermostFirstAndCanBeConsumed) {
    std::vector<std::string> log;
    Top top;
    // The three recorders write to one log, which is what makes the order between receivers
    // visible; separate lists would show only what each one heard.
    top.rec.log = &log;
    top.rec.name = "top";
    Owned item(window_params(NativeKind::item, top.w));
    Recorder item_rec("item", &log);
    qt().set_events(item, &item_rec);
    Owned edit(window_params(NativeKind::edit, item, 5));
    Recorder edit_rec("edit", &log);
    qt().set_events(edit, &edit_rec);

    QTest::keyClick(qt().widget(edit), Qt::Key_A);
    // The press goes out through all three levels before the field acts on it. Then the field
    // changes its text and its parent, the item, hears the one command; the release follows by the
    // same path. The window gets no command, as it is not the field's parent.
    EXPECT_EQ(log, (std::vector<std::string>{"edit:key65", "item:key65", "top:key65", "item:cmd768",
                                             "edit:key65up", "item:key65up", "top:key65up"}));
    EXPECT_EQ(qt().text(edit), "a");
    EXPECT_EQ(edit_rec.key_targets.front(), edit.w);
    EXPECT_EQ(top.rec.key_targets.front(), edit.w) << "the target is the focused control";
    ASSERT_FALSE(edit_rec.keys.empty());
    // The virtual key names the key, 65 for A with or without Shift, while the text carries the
    // character typed, here a small a.
    EXPECT_EQ(edit_rec.keys.front().text, U"a");

    log.clear();
    // The item now answers that it has used the key. The field is still asked first, being further
    // in, but the window is no longer asked, and no command appears because the text did not
    // change. The release is offered by the same rule.
    item_rec.consume_keys = true;
    QTest::keyClick(qt().widget(edit), Qt::Key_B);
    EXPECT_EQ(log, (std::vector<std::string>{"edit:key66", "item:key66", "edit:key66up", "item:key66up"}));
    EXPECT_EQ(qt().text(edit), "a") << "a consumed key never reaches the control";
}

TEST(QtNative, QtKeysBecomeVirtualKeysOfferedOnceEach) {
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int vk;
        unsigned km;
    };
    // Letters and digits carry their ASCII codes (0x41 for A, 0x37 for 7), and the function keys
    // run on from VK_F1, so F24 is VK_F1 + 23. Some Qt keys fold together: Backtab is Qt's name
    // for Shift+Tab and becomes VK_TAB with KM_SHIFT, and the keypad's Enter becomes VK_RETURN.
    const Row rows[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41, 0},          {Qt::Key_Z, Qt::ControlModifier, 0x5A, KM_CTRL},
        {Qt::Key_7, Qt::AltModifier, 0x37, KM_ALT},    {Qt::Key_F1, Qt::NoModifier, VK_F1, 0},
        {Qt::Key_F24, Qt::NoModifier, VK_F1 + 23, 0},  {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR, 0},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, 0}, {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, KM_SHIFT},
        {Qt::Key_Enter, Qt::NoModifier, VK_RETURN, 0}, {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, 0},
        {Qt::Key_Delete, Qt::ShiftModifier, VK_DELETE, KM_SHIFT}, {Qt::Key_Home, Qt::NoModifier, VK_HOME, 0},
        {Qt::Key_Backspace, Qt::NoModifier, VK_BACK, 0}, {Qt::Key_Insert, Qt::NoModifier, VK_INSERT, 0},
    };
    Top top;
    // A plain item uses no key: Qt hands each on to the parents, where it
    // must not be offered again.
    Owned item(window_params(NativeKind::item, top.w));
    // Two plain items deep, so an unused key passes three widgets on its way up. If it were
    // offered afresh at each, the window would hear three presses and three releases instead of
    // the one pair expected.
    Owned inner(window_params(NativeKind::item, item));
    for (const Row& r : rows) {
        top.rec.keys.clear();
        top.rec.key_targets.clear();
        QTest::keyClick(qt().widget(inner), r.key, r.mods);
        const std::vector<NativeKey> keys = top.rec.plain_keys();
        ASSERT_EQ(keys.size(), 2u) << "press and release, once each";
        EXPECT_EQ(keys[0].vk, r.vk);
        EXPECT_EQ(keys[0].mods, r.km);
        EXPECT_TRUE(keys[0].down);
        EXPECT_FALSE(keys[1].down);
        EXPECT_EQ(top.rec.key_targets[0], inner.w);
    }
}

TEST(QtNative, QtShortcutsNeverTakeAKeyOfOurWindows) {
    Top top;
    Recorder parent;
    qt().set_events(top.w, &parent);
    Owned button(window_params(NativeKind::button, top.w, 3, "&Save"));
    qt().set_geometry(button, {0, 0, 80, 24});
    qt().raise(top.w);
    ASSERT_SOON(qt().active_window() == top.w);
    // The focus sits on the very button whose mnemonic is tried, so the key is offered from the
    // button outwards and its parent records it.
    qt().set_focus(button);
    ASSERT_SOON(qt().focus() == button.w);
    // Through the window, as the window system delivers keys.
    QTest::keyClick(qt().widget(top.w)->windowHandle(), Qt::Key_S, Qt::AltModifier);
    // A mnemonic Qt acted on would have pressed the button (it is let go
    // a moment later, with the click).
    EXPECT_FALSE(widget_as<QPushButton>(button)->isDown()) << "the mnemonic is the frames' key table's to act on";
    // A click that Qt had started would arrive only with the event loop, so the empty command list
    // means something only after this.
    pump_all();
    EXPECT_TRUE(parent.commands.empty());
    ASSERT_FALSE(parent.plain_keys().empty());
    EXPECT_EQ(parent.plain_keys().front().vk, 0x53);
    EXPECT_EQ(parent.plain_keys().front().mods, KM_ALT);
}

TEST(QtNative, GeometryIsExactlyWhatWasSet) {
    Top top;
    const NativeRect frame{100, 120, 500, 420};
    // 500 - 100 by 420 - 120 makes a frame of 400 by 300.
    qt().set_geometry(top.w, frame);
    EXPECT_EQ(qt().geometry(top.w), frame);
    const NativeSize client = qt().client_size(top.w);
    // A round trip: the client size and whatever the frame adds must give back 400 by 300, so the
    // test holds for any caption height or border width.
    EXPECT_EQ(qt().window_size_for(top.w, client), (NativeSize{400, 300}));
    // The size report carries the client's size, not the frame's. It may come later than
    // set_geometry, hence the wait.
    ASSERT_SOON(!top.rec.sizes.empty());
    EXPECT_EQ(top.rec.sizes.back(), std::make_tuple(client.cx, client.cy, SIZE_RESTORED));

    const NativeKind kinds[] = {NativeKind::item, NativeKind::label, NativeKind::group, NativeKind::button,
                                NativeKind::check, NativeKind::radio, NativeKind::edit, NativeKind::multiline,
                                NativeKind::list, NativeKind::combo};
    Owned group(window_params(NativeKind::group, top.w, 0, "Group"));
    qt().set_geometry(group, {5, 6, 305, 206});
    int n = 0;
    for (NativeKind k : kinds) {
        // n serves as the control's id and also sets its rectangle. The first control gets {1, 2,
        // 9, 7}, 8 by 5, and the tenth {10, 20, 27, 25}, 17 by 5; no two are alike, so a rectangle
        // left from another control would show.
        Owned c(window_params(k, group, ++n, "x"));
        // Sizes below what a control would like stay as set: no layout.
        const NativeRect r{n, 2 * n, n + 7 + n, 2 * n + 5};
        qt().set_geometry(c, r);
        // Gives any posted layout request its chance to move or resize the control before the
        // rectangle is read.
        pump_all();
        EXPECT_EQ(qt().geometry(c), r) << n;
        EXPECT_EQ(qt().client_size(c), (NativeSize{r.width(), r.height()})) << n;
        EXPECT_EQ(qt().widget(c)->parentWidget(), qt().widget(group));
        EXPECT_EQ(qt().parent(c), group.w);
    }
    EXPECT_EQ(qt().geometry(group), (NativeRect{5, 6, 305, 206}));
    EXPECT_EQ(qt().widget(group)->layout(), nullptr);
}

TEST(QtNative, ChildFramesLiveInsideTheMainWindowsChildArea) {
    Recorder main_rec("main");
    Owned main(window_params(NativeKind::main_window, 0, 0, "Orvex"));
    qt().set_events(main, &main_rec);
    qt().set_geometry(main, {0, 0, 800, 600});
    qt().show(main, SHOW_NORMAL);
    Recorder child_rec("child");
    Owned child(window_params(NativeKind::mdi_child, main, 0, "Child"));
    qt().set_events(child, &child_rec);
    // Must be read before the show() below.
    EXPECT_FALSE(qt().is_visible(child)) << "a frame window waits for show()";
    const NativeRect r{10, 20, 310, 220};
    // Set before show() on purpose: QMdiArea may place a new child by itself when it appears, and
    // the rectangle has to survive that.
    qt().set_geometry(child, r);
    qt().show(child, SHOW_NORMAL);
    EXPECT_EQ(qt().geometry(child), r);

    auto* area = widget_as<QMainWindow>(main)->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    // The viewport is the child's parent, so the child's rectangle is counted from the viewport's
    // corner, and the child area is measured against the viewport too.
    EXPECT_EQ(qt().widget(child)->parentWidget(), area->viewport());
    const NativeRect ca = qt().child_area(main);
    EXPECT_EQ(ca.width(), area->viewport()->width());
    EXPECT_EQ(ca.height(), area->viewport()->height());
    EXPECT_EQ(qt().client_size(main), (NativeSize{ca.width(), ca.height()}));
    EXPECT_LT(ca.height(), 600) << "the status bar is outside the child area";

    const NativeSize client = qt().client_size(child);
    // 310 - 10 by 220 - 20 gives the 300 by 200 that client and frame together must make.
    EXPECT_EQ(qt().window_size_for(child, client), (NativeSize{300, 200}));
    EXPECT_LT(client.cy, 200) << "the caption is outside the client";
    const NativeSize main_client = qt().client_size(main);
    // The same round trip for the main window, whose client is the child area alone: the status
    // bar has to be added back as well as the frame.
    const NativeSize outer = qt().window_size_for(main, main_client);
    EXPECT_EQ(outer, (NativeSize{qt().geometry(main).width(), qt().geometry(main).height()}));

    Owned field(window_params(NativeKind::edit, child, 4));
    qt().set_geometry(field, {0, 0, 50, 20});
    // The field's own {0, 0} is the corner of the child's client. Carried over to the viewport, it
    // must fall inside the child's rectangle there, which shows that the field really sits in the
    // child.
    const QPoint at = qt().widget(field)->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_TRUE(QRect(r.left, r.top, r.width(), r.height()).contains(at));
    EXPECT_EQ(qt().geometry(field), (NativeRect{0, 0, 50, 20}));

    // Maximised, the child fills the child area and says so.
    qt().show(child, SHOW_MAXIMIZED);
    EXPECT_TRUE(qt().is_maximized(child));
    // The third element of a size report is the state. Emptiness is tested first in the same
    // condition, as back() on an empty vector is undefined.
    ASSERT_SOON(!child_rec.sizes.empty() && std::get<2>(child_rec.sizes.back()) == SIZE_MAXIMIZED);
    const NativeSize full = qt().client_size(child);
    EXPECT_EQ(std::get<0>(child_rec.sizes.back()), full.cx);
    EXPECT_EQ(std::get<1>(child_rec.sizes.back()), full.cy);
    EXPECT_EQ(qt().geometry(child).width(), ca.width());
    qt().show(child, SHOW_NORMAL);
    EXPECT_FALSE(qt().is_maximized(child));
    // Going back to normal brings the rectangle from before maximising, not one reckoned from the
    // full size.
    EXPECT_EQ(qt().geometry(child), r);
}

TEST(QtNative, ActivationIsReportedForTopLevelAndChildFrames) {
    Top a, b;
    qt().raise(a.w);
    ASSERT_SOON(qt().active_window() == a.w);
    ASSERT_SOON(!a.rec.activations.empty() && a.rec.activations.back());
    qt().raise(b.w);
    ASSERT_SOON(qt().active_window() == b.w);
    // The window that loses the activation hears of it too, with false. The last entry is what
    // counts, as earlier changes may have added others.
    ASSERT_SOON(!a.rec.activations.empty() && !a.rec.activations.back());
    ASSERT_SOON(!b.rec.activations.empty() && b.rec.activations.back());

    Owned main(window_params(NativeKind::main_window, 0, 0, "Orvex"));
    qt().set_geometry(main, {0, 0, 800, 600});
    qt().show(main, SHOW_NORMAL);
    Recorder r1, r2;
    Owned c1(window_params(NativeKind::mdi_child, main)), c2(window_params(NativeKind::mdi_child, main));
    qt().set_events(c1, &r1);
    qt().set_events(c2, &r2);
    qt().show(c1, SHOW_NORMAL);
    qt().show(c2, SHOW_NORMAL);
    qt().raise(c1);
    // For child frames the active window is the child, not the main window that holds it.
    ASSERT_SOON(qt().active_window() == c1.w);
    ASSERT_SOON(!r1.activations.empty() && r1.activations.back());
    qt().raise(c2);
    ASSERT_SOON(qt().active_window() == c2.w);
    ASSERT_SOON(!r1.activations.empty() && !r1.activations.back());
    EXPECT_TRUE(!r2.activations.empty() && r2.activations.back());
}

TEST(QtNative, CloseAsksTheReceiverAndTheWindowStays) {
    Top top;
    qt().widget(top.w)->close();
    // Exactly one request, and no pumping is needed: close() calls the receiver before it returns.
    // The window is still visible after it, so the close itself was refused.
    EXPECT_EQ(top.rec.closes, 1);
    EXPECT_TRUE(qt().is_visible(top.w));

    Owned main(window_params(NativeKind::main_window, 0, 0, "Orvex"));
    Recorder main_rec, child_rec;
    qt().set_events(main, &main_rec);
    Owned child(window_params(NativeKind::mdi_child, main));
    qt().set_events(child, &child_rec);
    qt().show(main, SHOW_NORMAL);
    qt().show(child, SHOW_NORMAL);
    qt().widget(child)->close();
    // The child's count is read after this call, so a 1 there also shows that closing the main
    // window does not ask the child a second time.
    qt().widget(main)->close();
    EXPECT_EQ(child_rec.closes, 1);
    EXPECT_EQ(main_rec.closes, 1);
    EXPECT_TRUE(qt().exists(child));
    EXPECT_TRUE(qt().is_visible(child));
}

// Destroys a window from inside a command, while the control that sent it is still in its own
// click.
struct Destroyer : NativeEvents {
    NativeWnd victim = 0;
    bool on_command(int, int, NativeWnd) override {
        qt().destroy(victim);
        return true;
    }
};

// Returns false, so the key is not used up and its handling goes on after the window is gone; that
// is the hard case. A true would end the round early.
struct DestroyOnKey : NativeEvents {
    NativeWnd victim = 0;
    bool on_key(const NativeKey&, NativeWnd) override {
        qt().destroy(victim);
        return false;
    }
};

TEST(QtNative, AKeyMayDestroyItsOwnWindow) {
    DestroyOnKey d;
    NativeWnd win = qt().create(window_params(NativeKind::top_level));
    NativeWnd item = qt().create(window_params(NativeKind::item, win));
    NativeWnd edit = qt().create(window_params(NativeKind::edit, item, 1));
    // The receiver sits in the middle: the field inside it has been passed already and the window
    // outside it is still to be asked when everything is destroyed.
    qt().set_events(item, &d);
    d.victim = win;
    // QPointer turns null when its widget is deleted, so the widget's end can be watched without
    // touching it. The handles below are dead at once, while the widget itself may last until the
    // event loop runs again.
    QPointer<QWidget> w = qt().widget(win);
    QTest::keyClick(qt().widget(edit), Qt::Key_Escape);
    EXPECT_FALSE(qt().exists(win));
    EXPECT_FALSE(qt().exists(edit));
    ASSERT_SOON(w.isNull());
}

TEST(QtNative, DestroyTellsEveryReceiverOuterFirstAndMayRunInsideANotification) {
    std::vector<std::string> log;
    NativeWnd top = qt().create(window_params(NativeKind::top_level));
    Recorder top_rec("top", &log), item_rec("item", &log), edit_rec("edit", &log);
    qt().set_events(top, &top_rec);
    NativeWnd item = qt().create(window_params(NativeKind::item, top));
    qt().set_events(item, &item_rec);
    NativeWnd edit = qt().create(window_params(NativeKind::edit, item));
    qt().set_events(edit, &edit_rec);
    // A second is too long for the timer to tick in this test. It is there to show that destroying
    // the window disarms it: the interval reads -1 below.
    qt().set_timer(top, 1, 1000);
    qt().destroy(top);
    EXPECT_EQ(log, (std::vector<std::string>{"top:destroy", "item:destroy", "edit:destroy"}));
    EXPECT_FALSE(qt().exists(top));
    EXPECT_FALSE(qt().exists(edit));
    EXPECT_EQ(qt().armed_interval(top, 1), -1);
    qt().destroy(top);   // gone already: nothing

    // The button's own click destroys its window.
    Destroyer d;
    NativeWnd win = qt().create(window_params(NativeKind::top_level));
    qt().set_events(win, &d);
    d.victim = win;
    NativeWnd button = qt().create(window_params(NativeKind::button, win, 1, "Close"));
    qt().set_geometry(button, {0, 0, 80, 24});
    qt().show(win, SHOW_NORMAL);
    QPointer<QWidget> w = qt().widget(win);
    // The button is destroyed while Qt is still delivering its release, so its handle must go at
    // once but its widget must last until that delivery is over.
    QTest::mouseClick(qt().widget(button), Qt::LeftButton);
    EXPECT_FALSE(qt().exists(win));
    EXPECT_FALSE(qt().exists(button));
    ASSERT_SOON(w.isNull());
    // Must be larger than the button's handle, the last one given out, although that window is
    // gone. An old handle kept somewhere can thus never come to mean a new window.
    const NativeWnd again = qt().create(window_params(NativeKind::item));
    EXPECT_GT(again, button) << "handles are never reused";
    qt().destroy(again);
}

TEST(QtNative, TimersByWindowAndId) {
    Top a, b;
    qt().set_timer(a.w, 7, 300000);
    // Kept in 16 bits, 300000 would become 37856, a tick after some 38 seconds.
    EXPECT_EQ(qt().armed_interval(a.w, 7), 300000) << "five minutes, not a 16-bit remainder";
    qt().set_timer(a.w, 7, 4000000000u);
    // Qt's timers count milliseconds in an int, at most 2147483647, or about 24.8 days. The
    // 4000000000 asked for is about 46 days and would turn negative in an int, so it has to be cut
    // to the longest possible.
    EXPECT_GE(qt().armed_interval(a.w, 7), 2147000000LL) << "longer than 24 days is as long as can be";
    qt().set_timer(a.w, 7, 1);   // replaces the running one
    EXPECT_EQ(qt().armed_interval(a.w, 7), 1);
    qt().set_timer(b.w, 7, 1);   // the same id in another window is another timer
    ASSERT_SOON(!a.rec.timers.empty());
    ASSERT_SOON(!b.rec.timers.empty());
    EXPECT_EQ(a.rec.timers.front(), 7);
    qt().kill_timer(a.w, 7);
    EXPECT_EQ(qt().armed_interval(a.w, 7), -1);
    EXPECT_EQ(qt().armed_interval(b.w, 7), 1);
    const std::size_t before = a.rec.timers.size();
    const std::size_t b_before = b.rec.timers.size();
    // The other window's timer is the clock here: in the time it ticks three more times, a timer
    // of the same interval that was still alive would have ticked too.
    ASSERT_SOON(b.rec.timers.size() >= b_before + 3);
    EXPECT_EQ(a.rec.timers.size(), before) << "a killed timer stays quiet";
    qt().kill_timer(b.w, 7);
    qt().kill_timer(b.w, 99);   // none of that id: nothing
}

TEST(QtNative, DroppedFilesGoToTheTopLevelWindow) {
    Top top;
    Owned item(window_params(NativeKind::item, top.w));
    Owned edit(window_params(NativeKind::edit, item, 3));
    qt().set_geometry(item, {0, 0, 200, 100});
    qt().set_geometry(edit, {0, 0, 100, 20});
    QMimeData data;
    // The space and the shell characters are there to show that names arrive as plain local paths,
    // neither percent-encoded nor split.
    data.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/c;$(x)")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events go to the innermost control, the field, yet the window around it has to receive
    // the files.
    QCoreApplication::sendEvent(qt().widget(edit), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qt().widget(edit), &drop);
    // One drop of two files is one report with both names in their order, not two reports.
    ASSERT_EQ(top.rec.drops.size(), 1u);
    EXPECT_EQ(top.rec.drops[0], (std::vector<std::string>{"/tmp/a b.txt", "/tmp/c;$(x)"}));
    EXPECT_EQ(qt().text(edit), "") << "the field does not take the names as text";
}

TEST(QtNative, ReparentingKeepsTheRectangleAndTheLook) {
    Top top;
    Owned a(window_params(NativeKind::item, top.w)), b(window_params(NativeKind::item, top.w));
    Owned label(window_params(NativeKind::label, a, 0, "&Name"));
    qt().set_geometry(label, {3, 4, 53, 24});
    // QWidget::setParent hides a widget and moves it to its new parent's corner, so the rectangle
    // and the visibility checked below both have to be put back.
    qt().set_parent(label, b);
    EXPECT_EQ(qt().parent(label), b.w);
    EXPECT_EQ(qt().children(b), std::vector<NativeWnd>{label.w});
    EXPECT_TRUE(qt().children(a).empty());
    EXPECT_EQ(qt().geometry(label), (NativeRect{3, 4, 53, 24}));
    EXPECT_TRUE(qt().is_visible(label));
    EXPECT_EQ(qt().text(label), "&Name") << "the text keeps its mnemonic mark";
}

TEST(QtNative, SizeLimitsAreWindowSizesAndZeroIsNoLimit) {
    Top top;
    qt().set_size_limits(top.w, {300, 200}, {500, 0});
    // Asks for 100 by 50, below the least of 300 by 200. The corner stays and the far edges move:
    // 40 + 300 = 340 and 40 + 200 = 240.
    qt().set_geometry(top.w, {40, 40, 140, 90});
    EXPECT_EQ(qt().geometry(top.w), (NativeRect{40, 40, 340, 240}));
    // Asks for 900 by 1000. The width is cut to 500, giving a right edge of 540; the height limit
    // is 0, so the 1000 stands.
    qt().set_geometry(top.w, {40, 40, 940, 1040});
    EXPECT_EQ(qt().geometry(top.w), (NativeRect{40, 40, 540, 1040}));
    qt().set_size_limits(top.w, {0, 0}, {0, 0});
    // The size refused at first is now taken as given, so zeros lift limits set earlier.
    qt().set_geometry(top.w, {40, 40, 140, 90});
    EXPECT_EQ(qt().geometry(top.w), (NativeRect{40, 40, 140, 90}));

    Owned main(window_params(NativeKind::main_window, 0, 0, "Orvex"));
    qt().set_geometry(main, {0, 0, 800, 600});
    Owned child(window_params(NativeKind::mdi_child, main));
    qt().set_size_limits(child, {200, 100}, {250, 150});
    // Child frames keep the same rule, counted from the child area's corner: 10 by 10 grows to 200
    // by 100, and the 600 by 500 below is cut to 250 by 150.
    qt().set_geometry(child, {5, 5, 15, 15});
    EXPECT_EQ(qt().geometry(child), (NativeRect{5, 5, 205, 105}));
    qt().set_geometry(child, {5, 5, 605, 505});
    EXPECT_EQ(qt().geometry(child), (NativeRect{5, 5, 255, 155}));
}

TEST(QtNative, TheMainWindowsStatusBarHasTwoPanesLeftFirst) {
    Owned main(window_params(NativeKind::main_window, 0, 0, "Orvex"));
    qt().set_geometry(main, {0, 0, 800, 600});
    qt().show(main, SHOW_NORMAL);
    qt().set_status_text(main, 0, "Ready");
    qt().set_status_text(main, 1, "3 msgs");
    // There are panes 0 and 1 only. Text for another number is dropped, and reading it back gives
    // an empty string.
    qt().set_status_text(main, 2, "nowhere");
    EXPECT_EQ(qt().status_text(main, 0), "Ready");
    EXPECT_EQ(qt().status_text(main, 1), "3 msgs");
    EXPECT_EQ(qt().status_text(main, 2), "");
    // The labels are found by object name, so renaming them in the window system breaks this test.
    auto* left = qt().widget(main)->findChild<QLabel*>("status0");
    auto* right = qt().widget(main)->findChild<QLabel*>("status1");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->text(), "Ready");
    EXPECT_SOON(left->width() > 0 && right->width() > 0);
    EXPECT_LT(left->geometry().right(), right->geometry().left());
}

// A status text longer than the window is cut, never a reason for the
// main window to grow.
TEST(QtNative, ALongStatusTextLeavesTheMainWindowItsSize) {
    Owned main(window_params(NativeKind::main_window, 0, 0, "Orvex"));
    qt().set_geometry(main, {0, 0, 400, 300});
    qt().show(main, SHOW_NORMAL);
    EXPECT_SOON(qt().widget(main)->isVisible());
    // Taken once the window is up, so that settling on its first size is not mistaken for growth.
    const NativeRect before = qt().geometry(main);
    qt().set_status_text(main, 0, std::string(300, 'x'));
    qt().set_status_text(main, 1, std::string(300, 'y'));
    // A label's new text asks for layout through a posted event, so growth would show only after
    // events run. The second round handles what the first one posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(qt().geometry(main), before);
}

TEST(QtNative, ClipboardAndCursors) {
    QGuiApplication::clipboard()->setText("some text");
    EXPECT_TRUE(qt().clipboard_has_text());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(qt().clipboard_has_text());

    const std::pair<NativeCursor, Qt::CursorShape> shapes[] = {
        {NativeCursor::wait, Qt::WaitCursor},
        {NativeCursor::no_entry, Qt::ForbiddenCursor},
        {NativeCursor::split_v, Qt::SplitVCursor},
        {NativeCursor::split_h, Qt::SplitHCursor},
    };
    for (const auto& [c, shape] : shapes) {
        // Qt keeps override cursors on a stack, so each call has to replace the former one. If the
        // four shapes piled up, taking one off with the arrow would leave three, and the null
        // check below would fail.
        qt().set_cursor(c);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), shape);
    }
    qt().set_cursor(NativeCursor::arrow);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "one cursor of ours at a time, and it goes";
    // Asked for again with no override left, the arrow has nothing to take off and must do no
    // harm.
    qt().set_cursor(NativeCursor::arrow);
}

}  // namespace
