// The input filter's modes on real Qt events: the wait cursor's drain, the
// blocking hook's hold, the modal loop's one window, inside Qt's own
// nested loops too; and the loop that runs until told to stop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

#include "qt_support.h"

namespace {

// A shown top-level window with a button (id 1) and a field (id 2).
struct Frame {
    Recorder rec;
    Owned w;
    Owned button, edit;
    explicit Frame(int x = 40)
        : w(window_params(NativeKind::top_level, 0, 0, "Frame")),
          button(window_params(NativeKind::button, w, 1, "Button")),
          edit(window_params(NativeKind::edit, w, 2)) {
        qt().set_events(w, &rec);
        qt().set_geometry(w, {x, 40, x + 300, 240});
        qt().set_geometry(button, {10, 10, 110, 40});
        qt().set_geometry(edit, {10, 50, 210, 80});
        qt().show(w, SHOW_NORMAL);
    }
    [[nodiscard]] std::vector<int> codes_of(int id) const {
        std::vector<int> v;
        for (const auto& c : rec.commands)
            if (c.id == id) v.push_back(c.code);
        return v;
    }
};

// Input as the window system queues it: posted, delivered only when
// someone pumps.
void post_click(NativeWnd w) {
    QWidget* target = qt().widget(w);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
}

void post_key(NativeWnd w, char c) {
    QWidget* target = qt().widget(w);
    const auto key = static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
    const QString text(QChar::fromLatin1(c));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// A piece of work that pumps nothing while it runs.
void busy_for(std::chrono::milliseconds t) {
    const auto end = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < end) {
    }
}

TEST(InputFilter, TheDrainThrowsAwayClicksAndTimersAndDeliversKeysInOrder) {
    Frame f;
    // Posted input is input: a click in the normal mode presses the button.
    post_click(f.button);
    pump_all();
    ASSERT_EQ(f.codes_of(1), std::vector<int>{NC_CLICKED});
    f.rec.commands.clear();

    // A command runs without pumping; the user clicks and types meanwhile
    // and a timer comes due.
    qt().set_timer(f.w, 5, 20);
    post_click(f.button);
    post_key(f.edit, 'x');
    post_click(f.edit);
    post_key(f.edit, 'y');
    post_key(f.edit, 'z');
    busy_for(std::chrono::milliseconds(60));
    qt().push_input_mode(InputMode::drain, 0);
    pump_all();
    qt().pop_input_mode();
    EXPECT_TRUE(f.codes_of(1).empty()) << "the click while busy is lost";
    EXPECT_EQ(qt().text(f.edit), "xyz");
    EXPECT_EQ(f.codes_of(2), (std::vector<int>{NC_CHANGE, NC_CHANGE, NC_CHANGE}));
    EXPECT_TRUE(f.rec.timers.empty()) << "the tick while busy is lost";
    // The timer itself runs on.
    EXPECT_SOON(!f.rec.timers.empty());
    qt().kill_timer(f.w, 5);
}

TEST(InputFilter, NoInputKeepsUserInputQueuedUntilTheModeEnds) {
    Frame f;
    qt().push_input_mode(InputMode::no_input, 0);
    qt().set_timer(f.w, 3, 1);
    post_key(f.edit, 'q');
    post_click(f.button);
    pump_all();
    QTest::keyClick(qt().widget(f.edit), Qt::Key_W);   // sent at once, not posted
    qt().widget(f.w)->close();
    busy_for(std::chrono::milliseconds(20));
    pump_all();
    // Qt's own nested loop (a dialog's, a menu's) holds it the same.
    QEventLoop nested;
    QTimer::singleShot(0, &nested, &QEventLoop::quit);
    nested.exec();
    EXPECT_EQ(qt().text(f.edit), "");
    EXPECT_TRUE(f.rec.commands.empty());
    EXPECT_TRUE(f.rec.keys.empty()) << "not even offered";
    EXPECT_TRUE(f.rec.timers.empty());
    EXPECT_EQ(f.rec.closes, 0);

    qt().pop_input_mode();
    pump_all();
    EXPECT_EQ(qt().text(f.edit), "qw") << "in the order it came";
    EXPECT_EQ(f.codes_of(1), std::vector<int>{NC_CLICKED});
    EXPECT_EQ(f.rec.closes, 1);
    EXPECT_SOON(!f.rec.timers.empty());
    qt().kill_timer(f.w, 3);
}

TEST(InputFilter, AModalLoopTakesInputForItsWindowOnly) {
    Frame outside(40), modal(400);
    qt().raise(modal.w);
    ASSERT_SOON(qt().active_window() == modal.w);
    qt().push_input_mode(InputMode::only_window, modal.w);
    qt().raise(outside.w);   // as a click on its caption would
    const int beeps = qt().beeps();
    post_click(outside.button);
    pump_all();
    EXPECT_TRUE(outside.rec.commands.empty());
    EXPECT_EQ(qt().beeps(), beeps + 1) << "a press outside beeps";
    EXPECT_SOON(qt().active_window() == modal.w) << "and brings the modal window back";

    QTest::keyClick(qt().widget(outside.edit), Qt::Key_X);
    QTest::keyClick(qt().widget(modal.edit), Qt::Key_Y);
    qt().widget(outside.w)->close();
    qt().widget(modal.w)->close();
    post_click(modal.button);
    pump_all();
    EXPECT_EQ(qt().text(outside.edit), "");
    EXPECT_EQ(qt().text(modal.edit), "y");
    EXPECT_EQ(outside.rec.closes, 0);
    EXPECT_EQ(modal.rec.closes, 1);
    EXPECT_EQ(modal.codes_of(1), std::vector<int>{NC_CLICKED});
    EXPECT_EQ(qt().beeps(), beeps + 1) << "presses inside never beep";
    qt().pop_input_mode();

    post_click(outside.button);
    pump_all();
    EXPECT_EQ(outside.codes_of(1), std::vector<int>{NC_CLICKED}) << "after the loop, input is everyone's";
}

// The task meter's filter: the mouse inside its window alone gets through;
// a key is lost even when it is aimed at the window's own button (Space
// would press it), and so is a request to close the window.
TEST(InputFilter, OnlyClicksLetsTheMouseInsideItsWindowThrough) {
    Frame outside(40), meter(400);
    qt().raise(meter.w);
    ASSERT_SOON(qt().active_window() == meter.w);
    qt().push_input_mode(InputMode::only_clicks, meter.w);
    const int beeps = qt().beeps();
    post_click(outside.button);
    pump_all();
    EXPECT_TRUE(outside.rec.commands.empty());
    EXPECT_EQ(qt().beeps(), beeps + 1) << "a press outside beeps";

    qt().widget(meter.button)->setFocus();
    QTest::keyClick(qt().widget(meter.button), Qt::Key_Space);
    QTest::keyClick(qt().widget(meter.edit), Qt::Key_Y);
    QTest::keyClick(qt().widget(outside.edit), Qt::Key_X);
    qt().widget(meter.w)->close();
    pump_all();
    EXPECT_TRUE(meter.rec.commands.empty()) << "Space did not press the button";
    EXPECT_EQ(qt().text(meter.edit), "");
    EXPECT_EQ(qt().text(outside.edit), "");
    EXPECT_EQ(meter.rec.closes, 0);

    post_click(meter.button);
    pump_all();
    EXPECT_EQ(meter.codes_of(1), std::vector<int>{NC_CLICKED});
    EXPECT_EQ(qt().beeps(), beeps + 1) << "presses inside never beep";
    qt().pop_input_mode();

    QTest::keyClick(qt().widget(outside.edit), Qt::Key_X);
    EXPECT_EQ(qt().text(outside.edit), "x") << "after the meter's poll, keys are everyone's";
}

struct StopOnClick : NativeEvents {
    bool done = false;
    bool on_command(int, int code, NativeWnd) override {
        done = code == NC_CLICKED;
        return true;
    }
};

TEST(InputFilter, RunLoopRunsUntilKeepRunningSaysNo) {
    Frame modal;
    StopOnClick stop;
    qt().set_events(modal.w, &stop);
    qt().push_input_mode(InputMode::only_window, modal.w);
    int asked = 0;
    QTimer::singleShot(0, [&] { post_click(modal.button); });
    qt().run_loop([&] {
        ++asked;
        return !stop.done;
    });
    qt().pop_input_mode();
    EXPECT_TRUE(stop.done);
    EXPECT_GE(asked, 2);

    asked = 0;
    qt().run_loop([&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1) << "a loop not to run returns at once";
}

// Answers the next message box as the user would, once it is up.
struct BoxAnswer {
    std::function<void(QMessageBox*)> act;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    QTimer timer;
    explicit BoxAnswer(std::function<void(QMessageBox*)> a) : act(std::move(a)) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer.stop();
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            format = box->textFormat();
            buttons = box->standardButtons();
            if (auto* d = box->defaultButton()) default_button = box->standardButton(d);
            act(box);
        });
        timer.start();
    }
};

void press_key(QMessageBox* box, Qt::Key k) { QTest::keyClick(box, k); }

TEST(InputFilter, MessageBoxesAnswerWithTheButtonChosenInsideAModalLoop) {
    struct Row {
        unsigned flags;
        std::function<void(QMessageBox*)> act;
        int answer;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button;
        QMessageBox::Icon icon;
    };
    const Row rows[] = {
        {MB_OK | MB_ICONINFORMATION, [](QMessageBox* b) { press_key(b, Qt::Key_Return); }, ID_OK,
         QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, [](QMessageBox* b) { press_key(b, Qt::Key_Escape); }, ID_CANCEL,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Warning},
        {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, [](QMessageBox* b) { press_key(b, Qt::Key_Return); },
         ID_NO, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, QMessageBox::Question},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONSTOP, [](QMessageBox* b) { press_key(b, Qt::Key_Return); },
         ID_CANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
         QMessageBox::Critical},
        {MB_YESNO,
         [](QMessageBox* b) { QTest::mouseClick(b->button(QMessageBox::No), Qt::LeftButton); }, ID_NO,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::NoIcon},
    };
    Frame modal;
    // The box has no owner: it is not inside the modal window, and still
    // takes the user's keys and clicks.
    qt().push_input_mode(InputMode::only_window, modal.w);
    for (const Row& r : rows) {
        BoxAnswer answer(r.act);
        const int got =
            qt().message_box(r.flags == MB_YESNO ? modal.w : 0, "Really <b>delete</b>?", "Orvex 4.0 - Message", r.flags);
        EXPECT_EQ(got, r.answer) << r.flags;
        EXPECT_EQ(answer.text, "Really <b>delete</b>?");
        EXPECT_EQ(answer.format, Qt::PlainText) << "a message's words are never markup";
        EXPECT_EQ(answer.title, "Orvex 4.0 - Message");
        EXPECT_EQ(answer.buttons, r.buttons) << r.flags;
        EXPECT_EQ(answer.default_button, r.default_button) << r.flags;
        EXPECT_EQ(answer.icon, r.icon) << r.flags;
    }
    qt().pop_input_mode();
}

TEST(InputFilter, TheModesNestAndTheTopOneHolds) {
    Frame f;
    qt().push_input_mode(InputMode::drain, 0);
    qt().push_input_mode(InputMode::no_input, 0);
    post_click(f.button);
    pump_all();
    qt().pop_input_mode();   // back to the drain: the held click comes back and is thrown away
    pump_all();
    EXPECT_TRUE(f.codes_of(1).empty());
    qt().pop_input_mode();
    qt().pop_input_mode();   // one too many: nothing
    post_click(f.button);
    pump_all();
    EXPECT_EQ(f.codes_of(1), std::vector<int>{NC_CLICKED});
}

}  // namespace
