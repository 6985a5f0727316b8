// The input side of QtNative: the application-wide event filter with the
// mode stack, keys offered to the receivers, the seam's timers, the pump
// and the loops, and the message box.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <climits>

#include "platform/qt/qt_native_p.h"

namespace {

enum class Verdict { deliver, drop, hold };
enum class Input { key, press, pointer, close };

bool framed(NativeKind k) {
    return k == NativeKind::top_level || k == NativeKind::main_window || k == NativeKind::mdi_child;
}

// The widget an event is for: the widget itself, or the widget of a Qt
// window (the window system's events reach the window first).
QWidget* widget_of(QObject* obj) {
    if (auto* w = qobject_cast<QWidget*>(obj)) return w;
    if (!obj || !obj->isWindowType()) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (static_cast<QObject*>(top->windowHandle()) == obj) return top;
    return nullptr;
}

// Whether `w` is `ancestor` or lies inside it, across windows too (a
// window owned by another counts as inside it).
bool within(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

bool ancestor_of(const QObject* a, const QObject* b) {
    for (const QObject* p = b ? b->parent() : nullptr; p; p = p->parent())
        if (p == a) return true;
    return false;
}

// Inside the window of the modal loop, or in a Qt dialog or popup that
// runs its own loop above it.
bool inside_mode_window(const QtNative::Impl& d, QObject* obj) {
    QWidget* only = d.widget(d.mode_window());
    if (!only) return true;
    QWidget* w = widget_of(obj);
    if (!w) return true;
    if (within(w, only)) return true;
    if (QWidget* m = QApplication::activeModalWidget(); m && within(w, m)) return true;
    if (QWidget* p = QApplication::activePopupWidget(); p && within(w, p)) return true;
    return false;
}

Verdict judge(const QtNative::Impl& d, QObject* obj, Input in) {
    switch (d.mode()) {
    case InputMode::normal: return Verdict::deliver;
    case InputMode::drain:
        return in == Input::press || in == Input::pointer ? Verdict::drop : Verdict::deliver;
    case InputMode::no_input: return Verdict::hold;
    case InputMode::only_window: return inside_mode_window(d, obj) ? Verdict::deliver : Verdict::drop;
    case InputMode::only_clicks:
        if (in == Input::key || in == Input::close) return Verdict::drop;
        return inside_mode_window(d, obj) ? Verdict::deliver : Verdict::drop;
    }
    return Verdict::deliver;
}

void hold(QtNative::Impl& d, QObject* obj, QEvent* e) {
    d.held.push_back({obj, std::unique_ptr<QEvent>(e->clone()), {}});
}

// The press of a refused window: a beep, and the modal window comes back
// to the top once the press is over.
void refuse(QtNative::Impl& d) {
    d.self->beep();
    const NativeWnd only = d.mode_window();
    QMetaObject::invokeMethod(d.hub.get(), [&d, only] {
        if (d.find(only)) d.self->raise(only);
    }, Qt::QueuedConnection);
}

bool pointer_event(QtNative::Impl& d, QObject* obj, QEvent* e, Input in) {
    switch (judge(d, obj, in)) {
    case Verdict::deliver:
        if (in == Input::press) d.observe_press(obj, e);
        return false;
    case Verdict::hold: hold(d, obj, e); return true;
    case Verdict::drop:
        if (in == Input::press && (d.mode() == InputMode::only_window || d.mode() == InputMode::only_clicks))
            refuse(d);
        return true;
    }
    return false;
}

bool key_event(QtNative::Impl& d, QObject* obj, QKeyEvent* k) {
    switch (judge(d, obj, Input::key)) {
    case Verdict::deliver: break;
    case Verdict::hold: hold(d, obj, k); return true;
    case Verdict::drop: return true;
    }
    // A Qt window hands the key to its focus widget, where it is offered.
    if (!obj->isWidgetType()) return false;
    const NativeWnd target = d.owner_of(obj);
    if (target == 0) return false;
    // Qt passes a key the widget did not use on to its parents, as the
    // same event: it was offered already.
    if (k == d.key_event && k->type() == d.key_type && d.key_obj && ancestor_of(obj, d.key_obj)) {
        d.key_obj = obj;
        return false;
    }
    d.key_event = k;
    d.key_type = k->type();
    d.key_obj = obj;

    NativeKey key;
    key.vk = qt_vk(k->key());
    // Below the special keys, Qt's key number is the character the layout
    // gives the key (upper-cased), whatever Ctrl or Alt make it type.
    if (key.vk == 0 && k->key() > Qt::Key_Space && k->key() < Qt::Key_Escape) key.ch = static_cast<char32_t>(k->key());
    key.mods = qt_mods(k->modifiers()) | (k->key() == Qt::Key_Backtab ? KM_SHIFT : 0);
    key.down = k->type() == QEvent::KeyPress;
    for (char32_t c : k->text().toUcs4()) key.text.push_back(c);
    d.observe_key(key);
    if (!d.find(target)) return true;
    for (NativeWnd p = target; p != 0 && d.find(p);) {
        bool used = false;
        d.call(p, [&](NativeEvents& ev) { used = ev.on_key(key, target); });
        if (used || !d.find(p)) return true;
        p = d.at(p).parent;
    }
    if (!d.find(target)) return true;
    if (!key.down) return false;
    // As Qt's own mnemonic shortcuts never fire, the menu bar's come last.
    if (key.mods == KM_ALT && qt_menu_mnemonic(d, target, key.vk)) return true;
    const QtWin& win = d.at(target);
    if (win.kind == NativeKind::list && (win.style & NS_KEY_NOTIFY) &&
        (key.vk == VK_DELETE || key.vk == VK_RETURN)) {
        d.notify(target, key.vk == VK_DELETE ? NC_DELETE : NC_DBLCLK);
        return true;
    }
    if (win.kind == NativeKind::multiline && key.vk == VK_RETURN && key.mods == 0) d.notify(target, NC_RETURN);
    return false;
}

// The window's own close box or the window manager's close: the receiver
// decides; the window stays.
bool close_event(QtNative::Impl& d, QObject* obj, QEvent* e) {
    const NativeWnd h = d.by_widget.value(obj, 0);
    const QtWin* win = d.find(h);
    if (!win || !framed(win->kind) || win->outer != obj) return false;
    switch (judge(d, obj, Input::close)) {
    case Verdict::hold: hold(d, obj, e); break;
    case Verdict::drop: break;
    case Verdict::deliver: d.call(h, [](NativeEvents& ev) { ev.on_close(); }); break;
    }
    e->ignore();
    return true;
}

int size_state(const QtWin& win) {
    if (!framed(win.kind)) return SIZE_RESTORED;
    if (win.outer->isMinimized()) return SIZE_MINIMIZED;
    if (win.outer->isMaximized()) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

void report_size(QtNative::Impl& d, NativeWnd h) {
    const QtWin* win = d.find(h);
    if (!win || !win->events) return;
    const NativeSize s = d.self->client_size(h);
    const int state = size_state(*win);
    d.call(h, [&](NativeEvents& ev) { ev.on_size(s.cx, s.cy, state); });
}

bool drop_event(QtNative::Impl& d, QObject* obj, QDropEvent* e) {
    const QMimeData* m = e->mimeData();
    if (!m || !m->hasUrls()) return false;
    // Each name whole, as the file system spells it.
    std::vector<std::string> paths;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) paths.push_back(QFile::encodeName(u.toLocalFile()).toStdString());
    if (paths.empty()) return false;
    // The innermost window that takes drops, else the top-level or main
    // window it lands in.
    NativeWnd h = d.owner_of(obj);
    while (d.find(h) && !d.at(h).drops) h = d.at(h).parent;
    if (!d.find(h)) return false;
    if (judge(d, obj, Input::pointer) != Verdict::deliver) {
        e->ignore();
        return true;
    }
    e->acceptProposedAction();
    if (e->type() == QEvent::Drop) d.call(h, [&](NativeEvents& ev) { ev.on_drop_files(paths); });
    return true;
}

}  // namespace

int qt_vk(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;   // 0x41..0x5A, as the virtual keys
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;   // 0x30..0x39
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

unsigned qt_mods(Qt::KeyboardModifiers m) {
    unsigned r = 0;
    if (m & Qt::ShiftModifier) r |= KM_SHIFT;
    if (m & Qt::ControlModifier) r |= KM_CTRL;
    if (m & Qt::AltModifier) r |= KM_ALT;
    return r;
}

bool QtHub::eventFilter(QObject* obj, QEvent* e) {
    QtNative::Impl& d = d_;
    ++d.filtered;
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return key_event(d, obj, static_cast<QKeyEvent*>(e));
    case QEvent::ShortcutOverride:
        // Keys in our windows are the frames' key tables' business, never
        // a Qt shortcut's: the key goes on as a key press.
        if (obj->isWidgetType() && d.owner_of(obj) != 0) {
            e->accept();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::TouchBegin: return pointer_event(d, obj, e, Input::press);
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return pointer_event(d, obj, e, Input::pointer);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return drop_event(d, obj, static_cast<QDropEvent*>(e));
    case QEvent::Close: return close_event(d, obj, e);
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        const NativeWnd h = d.by_widget.value(obj, 0);
        const QtWin* win = d.find(h);
        if (win && win->outer == obj &&
            (win->kind == NativeKind::top_level || win->kind == NativeKind::main_window))
            d.report_activate(h, e->type() == QEvent::WindowActivate);
        return false;
    }
    case QEvent::Resize:
        if (const NativeWnd h = d.sized.value(obj, 0)) report_size(d, h);
        return false;
    case QEvent::WindowStateChange:
        if (const NativeWnd h = d.by_widget.value(obj, 0); h && d.find(h) && d.at(h).outer == obj && framed(d.at(h).kind))
            report_size(d, h);
        return false;
    case QEvent::FocusIn:
        if (const NativeWnd h = d.by_widget.value(obj, 0)) {
            // The receiver may destroy the window it is told of (a page
            // of a dialog switched): what is needed is read first.
            const QtWin& win = d.at(h);
            const bool outer = win.outer == obj;
            const NativeKind kind = win.kind;
            if (outer && (kind == NativeKind::edit || kind == NativeKind::multiline)) d.notify(h, NC_SETFOCUS);
            else if (outer && kind == NativeKind::combo) d.notify(h, NC_COMBO_SETFOCUS);
            else if (outer && kind == NativeKind::list) {
                // A list that gets the focus with no current row makes its
                // first row current: the user chose nothing.
                const QSignalBlocker quiet(obj);
                obj->event(e);
                return true;
            }
        }
        return false;
    default: return false;
    }
}

void QtHub::timerEvent(QTimerEvent* e) {
    auto it = d_.timer_of.find(e->timerId());
    if (it == d_.timer_of.end()) {
        QObject::timerEvent(e);
        return;
    }
    const auto [w, id] = it->second;
    d_.tick(w, id);
}

void QtNative::Impl::tick(NativeWnd w, int id) {
    if (!timers.contains({w, id})) return;
    switch (mode()) {
    case InputMode::drain: return;   // thrown away with the clicks
    case InputMode::no_input:
        if (std::find(held_ticks.begin(), held_ticks.end(), std::pair{w, id}) == held_ticks.end())
            held_ticks.emplace_back(w, id);
        return;
    default: call(w, [id](NativeEvents& ev) { ev.on_timer(id); }); return;
    }
}

void QtNative::Impl::report_activate(NativeWnd w, bool active) {
    if (!find(w)) return;
    switch (mode()) {
    case InputMode::no_input:
        held.push_back({nullptr, nullptr, [this, w, active] { report_activate(w, active); }});
        return;
    case InputMode::only_window:
    case InputMode::only_clicks:
        if (active && !inside_mode_window(*this, widget(w))) {
            const NativeWnd only = mode_window();
            QMetaObject::invokeMethod(hub.get(), [this, only] {
                if (find(only)) self->raise(only);
            }, Qt::QueuedConnection);
            return;
        }
        break;
    default: break;
    }
    call(w, [active](NativeEvents& ev) { ev.on_activate(active); });
}

// What no_input held goes back into the queue, in its order; the filter
// judges it again when it comes.
void QtNative::Impl::release_held() {
    std::vector<Held> now;
    now.swap(held);
    for (Held& h : now) {
        if (h.event) {
            if (h.target) QCoreApplication::postEvent(h.target, h.event.release());
        } else {
            QMetaObject::invokeMethod(hub.get(), std::move(h.report), Qt::QueuedConnection);
        }
    }
    std::vector<std::pair<NativeWnd, int>> ticks;
    ticks.swap(held_ticks);
    for (const auto& [w, id] : ticks)
        QMetaObject::invokeMethod(hub.get(), [this, w = w, id = id] { tick(w, id); }, Qt::QueuedConnection);
}

void QtNative::Impl::kill_timers_of(NativeWnd w) {
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.first == w) {
            hub->killTimer(it->second);
            timer_of.erase(it->second);
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(held_ticks, [w](const auto& t) { return t.first == w; });
}

void QtNative::set_timer(NativeWnd w, int id, std::uint32_t ms) {
    (void)d_->at(w);
    kill_timer(w, id);
    // Qt counts in int milliseconds, and keeps long timers in whole
    // seconds: the longest wait it holds without overflow is about 24 days.
    constexpr std::uint32_t longest = 2147483000u;
    const int interval = static_cast<int>(std::min(ms, longest));
    const int t = d_->hub->startTimer(interval);
    if (t == 0) return;
    d_->timers[{w, id}] = t;
    d_->timer_of[t] = {w, id};
}

void QtNative::kill_timer(NativeWnd w, int id) {
    auto it = d_->timers.find({w, id});
    if (it == d_->timers.end()) return;
    d_->hub->killTimer(it->second);
    d_->timer_of.erase(it->second);
    d_->timers.erase(it);
    std::erase(d_->held_ticks, std::pair{w, id});
}

bool QtNative::pump() {
    const auto flags = d_->mode() == InputMode::no_input ? QEventLoop::ExcludeUserInputEvents
                                                         : QEventLoop::AllEvents;
    // Inside the delivery of a posted event (a key the blocking hook held
    // and put back, a queued call), the dispatcher does not send the events
    // posted before it until control is back in the loop: the drain would
    // leave them to be delivered afterwards, past the filter's mode.
    const unsigned long seen = d_->filtered;
    QCoreApplication::sendPostedEvents();
    const bool dispatched = QAbstractEventDispatcher::instance()->processEvents(flags);
    return dispatched || d_->filtered != seen;
}

void QtNative::run_loop(const std::function<bool()>& keep_running) {
    if (!keep_running()) return;
    QEventLoop loop;
    // The dispatcher is about to wait after each batch of events: the
    // moment to ask.  Quitting the application ends this loop too.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&] {
                         if (!keep_running()) loop.exit();
                     });
    loop.exec();
}

void QtNative::push_input_mode(InputMode mode, NativeWnd window) { d_->modes.push_back({mode, window}); }

void QtNative::pop_input_mode() {
    if (d_->modes.empty()) return;
    const bool holding = d_->mode() == InputMode::no_input;
    d_->modes.pop_back();
    if (holding && d_->mode() != InputMode::no_input) d_->release_held();
}

int QtNative::message_box(NativeWnd owner, std::string_view text, std::string_view caption, unsigned flags) {
    QWidget* parent = d_->widget(owner);
    if (parent) parent = parent->window();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("message_box"));
    // The text may hold a message's words: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // The buttons in their order on the box, as the default-button flags count them.
    std::vector<std::pair<QMessageBox::StandardButton, int>> order;
    switch (flags & 0xF) {
    case MB_OKCANCEL: order = {{QMessageBox::Ok, ID_OK}, {QMessageBox::Cancel, ID_CANCEL}}; break;
    case MB_YESNOCANCEL:
        order = {{QMessageBox::Yes, ID_YES}, {QMessageBox::No, ID_NO}, {QMessageBox::Cancel, ID_CANCEL}};
        break;
    case MB_YESNO: order = {{QMessageBox::Yes, ID_YES}, {QMessageBox::No, ID_NO}}; break;
    default: order = {{QMessageBox::Ok, ID_OK}}; break;
    }
    std::vector<QPushButton*> buttons;
    buttons.reserve(order.size());
    for (const auto& [b, id] : order) buttons.push_back(box.addButton(b));
    const std::size_t def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    box.setDefaultButton(buttons[std::min(def, buttons.size() - 1)]);
    // Escape answers Cancel where there is one, else the last button (OK
    // alone, or No).
    QPushButton* escape = buttons.back();
    box.setEscapeButton(escape);
    // The box runs its own loop: its input is the user's whatever mode
    // the caller is in.
    push_input_mode(InputMode::normal, 0);
    box.exec();
    pop_input_mode();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (clicked == buttons[i]) return order[i].second;
    return order.back().second;
}
