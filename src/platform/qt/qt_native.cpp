/*
 * Turns handles and plain commands into Qt widgets, and what the user does to those widgets back
 * into calls on receivers. create builds the widget for a kind, enters it in the tables of Impl
 * and connects its signals; later methods look the record up by handle, and forget takes it out
 * again. Signals run with the hub as their context and go through notify to the receiver of the
 * parent window, so dropping the hub cuts them off together. Changes made by code run with the
 * widget's signals blocked where they would otherwise be reported as the user's. Methods that use
 * `at` need a live handle, those that use `find` answer for a dead one too.
 */
#include "platform/qt/qt_native.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>
#include <cassert>
#include <climits>
#include <limits>

#include "platform/qt/qt_native_p.h"

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string u8(const QString& s) { return s.toUtf8().toStdString(); }

// The kinds that have a title bar and frame of their own. Limits, window states and raising treat
// them apart from the controls inside.
bool framed(NativeKind k) {
    return k == NativeKind::top_level || k == NativeKind::main_window || k == NativeKind::mdi_child;
}

QRect qrect(const NativeRect& r) { return {r.left, r.top, r.width(), r.height()}; }
// NativeRect's right and bottom lie one past the last pixel, while QRect::right() is the last
// pixel itself. So they are computed from the width and height: a QRect at (10, 20) of 100 by 50
// gives 10, 20, 110, 70.
NativeRect nrect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The frame a window system puts around a top-level window; known once the
// window exists on its side, so it is made first.
QMargins frame_margins(QWidget* w) {
    (void)w->winId();
    // frameGeometry includes the frame and geometry does not. A frame at (100, 100) of 816 by 639
    // around an inside at (108, 131) of 800 by 600 gives margins of 8 left, 31 top, 8 right and 8
    // bottom.
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The height the menu bar takes from a window, 0 without a shown one. It is the size hint, since
// the bar may not have been laid out yet.
int menu_height(QWidget* w) {
    QWidget* menu = nullptr;
    // menuWidget() only looks, whereas menuBar() would create an empty bar in a main window that
    // has none.
    if (auto* mw = qobject_cast<QMainWindow*>(w)) menu = mw->menuWidget();
    else menu = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    return menu && !menu->isHidden() ? menu->sizeHint().height() : 0;
}

// A child frame is a subwindow whatever its style says; NS_MODAL only chooses between a dialog and
// a plain window for the others.
Qt::WindowFlags frame_flags(NativeKind kind, std::uint32_t style) {
    Qt::WindowFlags f = kind == NativeKind::mdi_child ? Qt::SubWindow
                        : (style & NS_MODAL)          ? Qt::Dialog
                                                      : Qt::Window;
    if (style & NS_POPUP) f |= Qt::FramelessWindowHint;
    if (style & NS_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    if (style & (NS_NO_MINIMIZE | NS_NO_MAXIMIZE)) {
        // CustomizeWindowHint switches off the default decorations, so the title, system menu and
        // close button have to be named again. With NS_NO_MAXIMIZE alone the minimize button is
        // then added back and the maximize button stays away.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (!(style & NS_NO_MINIMIZE)) f |= Qt::WindowMinimizeButtonHint;
        if (!(style & NS_NO_MAXIMIZE)) f |= Qt::WindowMaximizeButtonHint;
    }
    return f;
}

}  // namespace

// For handles that must be alive. Code that may run after a window has gone, such as a late
// signal, uses find and tests for null.
QtWin& QtNative::Impl::at(NativeWnd w) {
    QtWin* win = find(w);
    assert(win && "no such window");
    return *win;
}

QWidget* QtNative::Impl::widget(NativeWnd w) const {
    const QtWin* win = find(w);
    return win ? win->outer.data() : nullptr;
}

// Finds which of our windows an object belongs to by climbing from the widget through its parents
// to the first one in by_widget. Inner widgets, such as a list's viewport, therefore count as the
// control around them. 0 means none of ours.
NativeWnd QtNative::Impl::owner_of(const QObject* o) const {
    const QWidget* w = qobject_cast<const QWidget*>(o);
    if (!w) {
        if (!o || !o->isWindowType()) return 0;
        // Events may be addressed to the QWindow behind a top-level widget, which is no widget
        // itself, so the widget owning that handle is looked up first.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (static_cast<const QObject*>(top->windowHandle()) == o) {
                w = top;
                break;
            }
    }
    // Not past a window of someone else's (a message box owned by one of
    // ours is not ours).
    for (; w; w = w->parentWidget()) {
        // The table is asked before the isWindow test, so that our own top-level windows are found
        // and only foreign ones end the climb.
        auto it = by_widget.constFind(w);
        if (it != by_widget.constEnd()) return it.value();
        if (w->isWindow()) return 0;
    }
    return 0;
}

// Reports a control's event to its parent's receiver as a command. A window without a record or
// without a parent has nobody to tell, and the call is dropped.
void QtNative::Impl::notify(NativeWnd from, int code) {
    const QtWin* win = find(from);
    if (!win || win->parent == 0) return;
    // The id is copied because the receiver may destroy the control during the call, which would
    // leave `win` dangling.
    const int id = win->id;
    call(win->parent, [&](NativeEvents& ev) { ev.on_command(id, code, from); });
}

// Takes a window and its descendants out of the tables without deleting widgets. The window hears
// on_destroy before its children do, while their records still exist. A second call for the same
// handle finds no record and does nothing, so destroy and the widget's destroyed signal may both
// lead here.
void QtNative::Impl::forget(NativeWnd w) {
    QtWin* win = find(w);
    if (!win) return;
    // A copy, because each child's forget erases that child from this window's own list.
    std::vector<NativeWnd> kids = win->kids;
    call(w, [](NativeEvents& ev) { ev.on_destroy(); });
    for (NativeWnd c : kids) forget(c);
    // The receiver may have destroyed this very window in on_destroy, so the old pointer cannot be
    // used any more.
    win = find(w);
    if (!win) return;
    kill_timers_of(w);
    if (QtWin* p = find(win->parent)) std::erase(p->kids, w);
    by_widget.remove(win->outer.data());
    by_widget.remove(win->client.data());
    // Entries are found by their value: the key is the widget whose size is followed, which for a
    // main window is its area's viewport and neither `outer` nor `client`.
    for (auto it = sized.begin(); it != sized.end();) it = it.value() == w ? sized.erase(it) : std::next(it);
    if (last_focus == w) last_focus = 0;
    wins.erase(w);
}

// Wires the signals of a control to its parent's receiver. The lambdas keep the handle, not the
// record, so a signal that comes after forget finds nothing and is dropped. Kinds not listed get
// no connection here.
void QtNative::Impl::connect_control(NativeWnd h, QWidget* w, NativeKind kind) {
    QtHub* ctx = hub.get();
    switch (kind) {
    case NativeKind::button:
    case NativeKind::check:
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, ctx,
                         [this, h] { notify(h, NC_CLICKED); });
        break;
    case NativeKind::radio: {
        auto* b = static_cast<QAbstractButton*>(w);
        // A radio button the user presses is on; its group is the items' to keep.
        QObject::connect(b, &QAbstractButton::clicked, ctx, [this, h, b] {
            // With auto-exclusion off, a click on a radio button that is on has just switched it
            // off. It is put back before the parent hears of the click, so the receiver reads it
            // as on.
            if (!b->isChecked()) {
                const QSignalBlocker quiet(b);
                b->setChecked(true);
            }
            notify(h, NC_CLICKED);
        });
        break;
    }
    case NativeKind::edit: {
        auto* e = static_cast<QLineEdit*>(w);
        // textEdited comes from typing and not from setText, so changes made by code are not
        // reported.
        QObject::connect(e, &QLineEdit::textEdited, ctx, [this, h] { notify(h, NC_CHANGE); });
        QObject::connect(e, &QLineEdit::returnPressed, ctx, [this, h] { notify(h, NC_ACCEPT); });
        break;
    }
    case NativeKind::multiline:
        // Code changes the text with the widget's signals blocked.
        QObject::connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, ctx,
                         [this, h] { notify(h, NC_CHANGE); });
        break;
    case NativeKind::list: {
        auto* l = static_cast<QListWidget*>(w);
        // A multiple-selection list changes its selection without moving
        // its current line (Ctrl+click on the current line).
        if (l->selectionMode() == QAbstractItemView::ExtendedSelection)
            QObject::connect(l, &QListWidget::itemSelectionChanged, ctx, [this, h] { notify(h, NC_SELCHANGE); });
        else
            QObject::connect(l, &QListWidget::currentRowChanged, ctx, [this, h] { notify(h, NC_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemClicked, ctx, [this, h] { notify(h, NC_CLICKED); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, ctx, [this, h] { notify(h, NC_DBLCLK); });
        break;
    }
    case NativeKind::combo:
        // activated comes for the user's choice and not for setCurrentIndex, also when the same
        // line is picked again.
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, ctx,
                         [this, h] { notify(h, NC_SELCHANGE); });
        break;
    case NativeKind::scrollbar: {
        auto* bar = static_cast<QScrollBar*>(w);
        // The user's moves only: what set_scroll_bar sets is no move.  When
        // the signal comes the slider has moved and its value not yet, so
        // a position the receiver sets is the one that stays.
        auto tell = [this, h](int code, int pos) {
            const QtWin* win = find(h);
            if (!win || win->parent == 0) return;
            const int id = win->id;
            call(win->parent, [&](NativeEvents& ev) { ev.on_vscroll(id, code, pos, h); });
        };
        // One press on the lower arrow gives SB_LINEDOWN and then SB_ENDSCROLL. A drag gives
        // SB_THUMBTRACK for its moves, and SB_THUMBPOSITION and SB_ENDSCROLL once the thumb is
        // released.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, ctx, [tell, bar](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            // sliderPosition is already the new place, whereas value() would still give the old
            // one.
            tell(code, bar->sliderPosition());
            // A step ends with the press that made it; a drag ends when
            // the thumb is let go.
            if (code != SB_THUMBTRACK) tell(SB_ENDSCROLL, bar->sliderPosition());
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, ctx, [tell, bar] {
            tell(SB_THUMBPOSITION, bar->sliderPosition());
            tell(SB_ENDSCROLL, bar->sliderPosition());
        });
        break;
    }
    default: break;
    }
}

// Turns the area's activation signal, which names only the new child, into a pair of reports: the
// old child goes inactive first, then the new one becomes active. The previous child is kept in
// `active_sub`; one deleted meanwhile reads as null there and is not reported.
void QtNative::Impl::connect_area(NativeWnd main, QMdiArea* area) {
    QObject::connect(area, &QMdiArea::subWindowActivated, hub.get(), [this, main](QMdiSubWindow* sub) {
        QtWin* m = find(main);
        if (!m) return;
        QMdiSubWindow* before = m->active_sub.data();
        // The signal may repeat for the same child, which is no change.
        if (before == sub) return;
        // Stored before the reports, since a receiver may activate another child from within them
        // and that nested call must compare with the new state.
        m->active_sub = sub;
        if (NativeWnd old = before ? by_widget.value(before, 0) : 0) report_activate(old, false);
        if (NativeWnd now = sub ? by_widget.value(sub, 0) : 0) report_activate(now, true);
    });
}

QtNative::QtNative() : d_(std::make_unique<Impl>()) {
    assert(qApp && "the QApplication comes first");
    d_->self = this;
    d_->hub = std::make_unique<QtHub>(*d_);
    // A filter on the application object sees the events of every widget, so the hub must exist
    // before it is installed and stay until it is removed.
    qApp->installEventFilter(d_->hub.get());
}

QtNative::~QtNative() {
    qApp->removeEventFilter(d_->hub.get());
    // The receivers are not told: they may be gone already.  Without the
    // hub no signal of a widget reaches the table any more.
    d_->hub.reset();
    // Only windows without a parent are deleted by hand, as Qt deletes the children with them.
    // Deleting one may also delete a window it owns; the QPointer is null by then and the delete
    // does nothing.
    std::vector<QPointer<QWidget>> tops;
    for (auto& [w, win] : d_->wins)
        if (win.parent == 0 && win.outer) tops.push_back(win.outer);
    // The tables are emptied before the widgets go, so nothing can look up a half-destroyed
    // window.
    d_->wins.clear();
    d_->by_widget.clear();
    for (auto& t : tops) delete t.data();
    delete d_->help.data();
    if (d_->cursor_set) QApplication::restoreOverrideCursor();
}

QWidget* QtNative::widget(NativeWnd w) const { return d_->widget(w); }
NativeWnd QtNative::handle_of(const QWidget* widget) const { return d_->owner_of(widget); }
int QtNative::beeps() const { return d_->beeps; }

// Looks up the Qt timer behind a window's timer id and asks the event dispatcher for its interval
// in milliseconds. -1 means there is no such timer, or that the dispatcher does not have it
// running.
long long QtNative::armed_interval(NativeWnd w, int id) const {
    auto it = d_->timers.find({w, id});
    if (it == d_->timers.end()) return -1;
    for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(d_->hub.get()))
        if (t.timerId == it->second) return t.interval;
    return -1;
}

// Works in three steps: build the widget inside the parent's client, enter its widgets in the
// lookup tables, then connect the signals and store the record. A given parent must exist. Parent
// 0 leaves the client null, which makes a control a window of its own in Qt.
NativeWnd QtNative::create(const NativeCreate& params) {
    Impl& d = *d_;
    QtWin win;
    win.kind = params.kind;
    win.parent = params.parent;
    win.id = params.control_id;
    win.style = params.style;
    QWidget* parent_client = nullptr;
    if (params.parent != 0) {
        QtWin& p = d.at(params.parent);
        parent_client = p.client;
    }
    const QString text = qs(params.text);
    QWidget* w = nullptr;
    switch (params.kind) {
    case NativeKind::item: w = d.make_item(parent_client, params); break;
    case NativeKind::vlist: w = d.make_vlist(parent_client, params); break;
    case NativeKind::label: {
        auto* l = new QLabel(text, parent_client);
        // Plain text, whatever it holds; "&" marks a mnemonic as on a
        // button, which a label shows only with a buddy (the mnemonic's
        // key itself is the frames' to act on).
        l->setTextFormat(Qt::PlainText);
        l->setBuddy(l);
        w = l;
        break;
    }
    case NativeKind::group: w = new QGroupBox(text, parent_client); break;
    case NativeKind::button: {
        auto* b = new QPushButton(text, parent_client);
        // An auto-default button takes over the default role in a QDialog when it gets the focus.
        // With that off, the role follows NS_DEFAULT alone.
        b->setAutoDefault(false);
        b->setDefault((params.style & NS_DEFAULT) != 0);
        w = b;
        break;
    }
    case NativeKind::check: w = new QCheckBox(text, parent_client); break;
    case NativeKind::radio: {
        auto* r = new QRadioButton(text, parent_client);
        // Qt would otherwise switch off the other radio buttons under the same parent, whichever
        // group they are meant for. The clicked handler in connect_control relies on this being
        // off.
        r->setAutoExclusive(false);
        w = r;
        break;
    }
    case NativeKind::edit: {
        auto* e = new QLineEdit(text, parent_client);
        // A field holds what it is given: Qt's own limit is 32767.
        e->setMaxLength(std::numeric_limits<int>::max());
        e->setReadOnly((params.style & NS_READONLY) != 0);
        if (params.style & NS_PASSWORD) e->setEchoMode(QLineEdit::Password);
        w = e;
        break;
    }
    case NativeKind::multiline: {
        w = qt_make_multiline(parent_client, text, (params.style & NS_READONLY) != 0);
        break;
    }
    case NativeKind::list: {
        auto* l = new QListWidget(parent_client);
        if (params.style & NS_MULTI_SELECT) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        w = l;
        break;
    }
    case NativeKind::combo: w = new QComboBox(parent_client); break;
    case NativeKind::scrollbar: {
        auto* bar = new QScrollBar(Qt::Vertical, parent_client);
        // A QScrollBar takes no focus by default; with this it can be reached by Tab and by a
        // click.
        bar->setFocusPolicy(Qt::StrongFocus);
        w = bar;
        break;
    }
    case NativeKind::top_level: {
        QWidget* owner = params.owner != 0 ? d.widget(params.owner) : nullptr;
        // The owner may be given as a control or a child frame; Qt needs the top-level window
        // around it.
        if (owner) owner = owner->window();
        w = new QWidget(owner, frame_flags(params.kind, params.style));
        w->setWindowTitle(text);
        w->setAcceptDrops(true);
        break;
    }
    case NativeKind::main_window: {
        auto* mw = new QMainWindow;
        auto* area = new QMdiArea(mw);
        mw->setCentralWidget(area);
        auto* bar = new QStatusBar(mw);
        mw->setStatusBar(bar);
        // Two panes of half the width each, the left one first.
        for (int i = 0; i < 2; ++i) {
            auto* pane = new QLabel(bar);
            pane->setObjectName(QStringLiteral("status%1").arg(i));
            pane->setTextFormat(Qt::PlainText);
            // The text's width is no size the window must take: a long
            // text is cut at the pane's edge.
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            pane->setMinimumWidth(0);
            bar->addWidget(pane, 1);
            win.status[i] = pane;
        }
        mw->setWindowTitle(text);
        mw->setAcceptDrops(true);
        win.area = area;
        w = mw;
        break;
    }
    case NativeKind::mdi_child: {
        QtWin& p = d.at(params.parent);
        assert(p.kind == NativeKind::main_window && "a child frame lives in the main window");
        auto* sub = new QMdiSubWindow(nullptr, frame_flags(params.kind, params.style));
        // Closing only hides the child frame, so its handle stays valid until destroy.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* client = new QWidget;
        sub->setWidget(client);
        sub->setWindowTitle(text);
        p.area->addSubWindow(sub);
        sub->hide();
        win.client = client;
        w = sub;
        break;
    }
    }
    // The handle is a running number and not an address, so a stale one does not turn into another
    // window when Qt reuses the memory.
    const NativeWnd h = d.next++;
    w->setObjectName(qs(params.name));
    win.outer = w;
    // Most kinds hold their children directly. A child frame has set its inner widget above, so
    // that children are placed inside its borders and below its title.
    if (!win.client) win.client = w;
    // Files dropped anywhere in a frame reach it unless a window inside takes them.
    win.drops = params.kind == NativeKind::top_level || params.kind == NativeKind::main_window;
    d.by_widget.insert(w, h);
    if (win.client != w) d.by_widget.insert(win.client.data(), h);
    // The widget whose size counts as the client size is followed, not the outer one: for a main
    // window the viewport, which also changes when a bar around it appears.
    d.sized.insert(win.kind == NativeKind::main_window ? win.area->viewport() : win.client.data(), h);
    if (params.parent != 0) d.at(params.parent).kids.push_back(h);
    // Children show with their parent; frame windows wait for show().
    if (params.parent != 0 && params.kind != NativeKind::mdi_child) w->show();
    // Qt may delete a widget without destroy being called, for instance along with its parent; its
    // record must go then too. The hub as context ends the connection before the tables are gone.
    QObject::connect(w, &QObject::destroyed, d.hub.get(), [&d, h] { d.forget(h); });
    d.connect_control(h, w, params.kind);
    if (win.area) d.connect_area(h, win.area);
    // Stored last, because the move empties `win`, whose area and client are still read above.
    d.wins.emplace(h, std::move(win));
    return h;
}

// Drops the records of the window and its descendants, then the widget itself, whose Qt children
// go with it. Unknown handles are ignored.
void QtNative::destroy(NativeWnd w) {
    Impl& d = *d_;
    QtWin* win = d.find(w);
    if (!win) return;
    // forget erases the record, so the widget is remembered here. The QPointer also notices if the
    // receiver's on_destroy has led to its deletion.
    QPointer<QWidget> outer = win->outer;
    d.forget(w);
    if (!outer) return;
    // From here neither hiding the widget nor its destruction can call back into the tables.
    QObject::disconnect(outer, nullptr, d.hub.get(), nullptr);
    if (d.calls > 0) {
        // Our own notification may still be on the widget's stack.
        outer->hide();
        outer->deleteLater();
    } else {
        delete outer.data();
    }
}

bool QtNative::exists(NativeWnd w) const { return d_->find(w) != nullptr; }
void QtNative::set_events(NativeWnd w, NativeEvents* receiver) { d_->at(w).events = receiver; }

NativeWnd QtNative::parent(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    return win ? win->parent : 0;
}

// The list is a copy in the order of adding, so a caller may destroy the children while walking
// through it.
std::vector<NativeWnd> QtNative::children(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    return win ? win->kids : std::vector<NativeWnd>{};
}

// Moves a window to another parent, or makes it a top-level window when `p` is 0. The lists of
// kids and the widget tree must change together, since forget follows the first and Qt's deletion
// the second. The window becomes the last child of its new parent.
void QtNative::set_parent(NativeWnd w, NativeWnd p) {
    Impl& d = *d_;
    QtWin& win = d.at(w);
    assert(win.kind != NativeKind::mdi_child && win.kind != NativeKind::main_window);
    if (QtWin* old = d.find(win.parent)) std::erase(old->kids, w);
    win.parent = p;
    QWidget* target = nullptr;
    if (p != 0) {
        QtWin& np = d.at(p);
        np.kids.push_back(w);
        target = np.client;
    }
    // isHidden is the window's own state. isVisible would also be false for a shown control whose
    // parent is hidden, and that control would be lost in the move.
    const bool shown = !win.outer->isHidden();
    const QRect r = win.outer->geometry();
    // Changing the parent hides the widget and may move it, hence the saved rectangle and the show
    // afterwards.
    win.outer->setParent(target, p == 0 ? frame_flags(NativeKind::top_level, win.style) : Qt::Widget);
    win.outer->setGeometry(r);
    if (shown) win.outer->show();
}

int QtNative::control_id(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    return win ? win->id : 0;
}

NativeKind QtNative::kind(NativeWnd w) const { return d_->at(w).kind; }

// For top-level and main windows the rectangle includes the frame, which Qt sizes separately. With
// margins of 8, 31, 8 and 8, a rectangle of 400 by 300 leaves an inside of 384 by 261. A child
// frame draws its border within its own widget and takes the rectangle as it is, like a control.
void QtNative::set_geometry(NativeWnd w, const NativeRect& r) {
    QtWin& win = d_->at(w);
    QWidget* o = win.outer;
    if (win.kind == NativeKind::top_level || win.kind == NativeKind::main_window) {
        const QMargins m = frame_margins(o);
        const QSize inner(std::max(0, r.width() - m.left() - m.right()),
                          std::max(0, r.height() - m.top() - m.bottom()));
        // A fixed size bounds resize as well, so the new one has to be set before the resize
        // below.
        if (win.style & NS_NO_SIZING) o->setFixedSize(inner);
        // move places the frame's corner, where setGeometry would place the inside and push the
        // title bar above the wanted position.
        o->move(r.left, r.top);
        o->resize(inner);
        return;
    }
    if (win.kind == NativeKind::mdi_child && (win.style & NS_NO_SIZING)) o->setFixedSize(r.width(), r.height());
    o->setGeometry(qrect(r));
    // Without this the client widget would keep its old size until the event loop runs, and a
    // caller asking right away would get stale numbers.
    if (win.kind == NativeKind::mdi_child && o->layout()) o->layout()->activate();
}

NativeRect QtNative::geometry(NativeWnd w) const {
    const QtWin& win = d_->at(w);
    if (win.kind == NativeKind::top_level || win.kind == NativeKind::main_window)
        return nrect(win.outer->frameGeometry());
    return nrect(win.outer->geometry());
}

// The rectangle a maximized, minimized or full-screen window returns to. In the normal state, or
// when Qt has none recorded, it is the present one.
NativeRect QtNative::normal_geometry(NativeWnd w) const {
    const QtWin& win = d_->at(w);
    QWidget* o = win.outer;
    const bool top = win.kind == NativeKind::top_level || win.kind == NativeKind::main_window;
    if (!top || !(o->isMaximized() || o->isMinimized() || o->isFullScreen()) || o->normalGeometry().isEmpty())
        return geometry(w);
    // Qt keeps the normal rectangle without the frame.
    const QMargins m = frame_margins(o);
    // An inside at (108, 131) of 800 by 600 with margins of 8, 31, 8 and 8 becomes 100, 100, 916,
    // 739.
    return nrect(o->normalGeometry().marginsAdded(m));
}

// The room for children: a main window's is the viewport of its child area, without menu and
// status bar, and a child frame's is what its border and title leave.
NativeSize QtNative::client_size(NativeWnd w) const {
    const QtWin& win = d_->at(w);
    if (win.kind == NativeKind::main_window) {
        const QSize s = win.area->viewport()->size();
        return {s.width(), s.height()};
    }
    if (win.kind == NativeKind::mdi_child) {
        const QSize s = win.outer->contentsRect().size();
        return {s.width(), s.height()};
    }
    // A top-level window with a menu bar has its client below the bar.
    return {win.client->width(), win.client->height()};
}

// The reverse of client_size: the outer size that gives a wanted client size, fit for
// set_geometry. A 400 by 300 client with margins of 8, 31, 8 and 8 and a menu bar of 22 needs 416
// by 361. A control has no frame here and gets its size back unchanged.
NativeSize QtNative::window_size_for(NativeWnd w, NativeSize client) const {
    const QtWin& win = d_->at(w);
    QWidget* o = win.outer;
    switch (win.kind) {
    case NativeKind::top_level: {
        const QMargins m = frame_margins(o);
        return {client.cx + m.left() + m.right(), client.cy + m.top() + m.bottom() + menu_height(o)};
    }
    case NativeKind::main_window: {
        const QMargins m = frame_margins(o);
        // Around the child area: the menu bar, the status bar and whatever
        // else the main window holds, as it stands now.
        o->layout()->activate();
        const QSize area = win.area->viewport()->size();
        // What surrounds the area is measured as a difference. If the window is 800 by 600 inside
        // and the viewport 796 by 550, then 4 and 50 are added to the client size on top of the
        // frame.
        return {client.cx + m.left() + m.right() + o->width() - area.width(),
                client.cy + m.top() + m.bottom() + o->height() - area.height()};
    }
    case NativeKind::mdi_child: {
        const QSize c = o->contentsRect().size();
        return {client.cx + o->width() - c.width(), client.cy + o->height() - c.height()};
    }
    default: return client;
    }
}

NativeSize QtNative::screen_size() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0};
    // This is the whole primary screen, including any part a task bar or panel covers.
    return {s->geometry().width(), s->geometry().height()};
}

// Starts at 0, 0 because child frames are placed in the viewport's own coordinates.
NativeRect QtNative::child_area(NativeWnd main) const {
    const QtWin& win = d_->at(main);
    assert(win.kind == NativeKind::main_window);
    const QSize s = win.area->viewport()->size();
    return {0, 0, s.width(), s.height()};
}

// Limits are given for the window with its frame, and a maximum of 0 means none in that direction.
// With margins of 8, 31, 8 and 8 a minimum of 200 by 150 becomes 184 by 111 for the widget. A
// child frame's border is part of its widget, so nothing is taken off.
void QtNative::set_size_limits(NativeWnd w, NativeSize min, NativeSize max) {
    QtWin& win = d_->at(w);
    if (!framed(win.kind)) return;
    QWidget* o = win.outer;
    // Qt limits the widget inside the frame a window system adds.
    QMargins m;
    if (win.kind != NativeKind::mdi_child) m = frame_margins(o);
    const int fw = m.left() + m.right(), fh = m.top() + m.bottom();
    o->setMinimumSize(std::max(0, min.cx - fw), std::max(0, min.cy - fh));
    o->setMaximumSize(max.cx > 0 ? std::max(0, max.cx - fw) : QWIDGETSIZE_MAX,
                      max.cy > 0 ? std::max(0, max.cy - fh) : QWIDGETSIZE_MAX);
}

// A control knows only shown and hidden, so any command but SHOW_HIDE shows it. For a frame the
// default branch shows it in the state it has, while SHOW_NORMAL also ends a minimized or
// maximized state.
void QtNative::show(NativeWnd w, int cmd) {
    QtWin& win = d_->at(w);
    QWidget* o = win.outer;
    if (!framed(win.kind)) {
        o->setVisible(cmd != SHOW_HIDE);
        return;
    }
    switch (cmd) {
    case SHOW_HIDE: o->hide(); break;
    case SHOW_MINIMIZED: o->showMinimized(); break;
    case SHOW_MAXIMIZED: o->showMaximized(); break;
    case SHOW_NORMAL: o->showNormal(); break;
    default: o->show(); break;
    }
}

// Tells whether the window itself is set to show. It stays true for a control in a hidden parent,
// which is not on the screen.
bool QtNative::is_visible(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    return win && win->outer && !win->outer->isHidden();
}

bool QtNative::is_minimized(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    return win && framed(win->kind) && win->outer->isMinimized();
}

bool QtNative::is_maximized(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    return win && framed(win->kind) && win->outer->isMaximized();
}

void QtNative::enable(NativeWnd w, bool on) { d_->at(w).outer->setEnabled(on); }

bool QtNative::is_enabled(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    // Qt sets this attribute on a widget disabled by its own setEnabled(false). isEnabled would
    // also report false for a control that is off merely because its parent is.
    return win && !win->outer->testAttribute(Qt::WA_ForceDisabled);
}

// For a control the frame around it is raised. A child frame needs both steps: its main window
// comes to the front and the child becomes active within it.
void QtNative::raise(NativeWnd w) {
    Impl& d = *d_;
    NativeWnd t = w;
    while (d.find(t) && d.at(t).parent != 0 && !framed(d.at(t).kind)) t = d.at(t).parent;
    QtWin& win = d.at(t);
    if (win.kind == NativeKind::mdi_child) {
        QtWin& main = d.at(win.parent);
        main.outer->raise();
        main.outer->activateWindow();
        main.area->setActiveSubWindow(static_cast<QMdiSubWindow*>(win.outer.data()));
        return;
    }
    win.outer->raise();
    win.outer->activateWindow();
}

// When a main window is active, its active child is the answer, and the main window itself only if
// it has none. A foreign window, such as a message box, gives 0.
NativeWnd QtNative::active_window() const {
    QWidget* a = QApplication::activeWindow();
    if (!a) return 0;
    const NativeWnd h = d_->owner_of(a);
    const QtWin* win = d_->find(h);
    if (win && win->kind == NativeKind::main_window)
        if (QMdiSubWindow* sub = win->area->activeSubWindow()) return d_->by_widget.value(sub, h);
    return h;
}

// The paint is queued, so several calls in a row may end in one painting.
void QtNative::repaint(NativeWnd w) { d_->at(w).outer->update(); }

// What the text means depends on the kind: a caption, a title, the content, or for a combo box the
// line to choose. Kinds that have no text ignore the call.
void QtNative::set_text(NativeWnd w, std::string_view text) {
    QtWin& win = d_->at(w);
    QWidget* o = win.outer;
    const QString t = qs(text);
    // setPlainText emits textChanged, which connect_control would pass on as a change by the user.
    const QSignalBlocker quiet(o);
    switch (win.kind) {
    case NativeKind::label: static_cast<QLabel*>(o)->setText(t); break;
    case NativeKind::group: static_cast<QGroupBox*>(o)->setTitle(t); break;
    case NativeKind::button:
    case NativeKind::check:
    case NativeKind::radio: static_cast<QAbstractButton*>(o)->setText(t); break;
    case NativeKind::edit: static_cast<QLineEdit*>(o)->setText(t); break;
    case NativeKind::multiline: static_cast<QPlainTextEdit*>(o)->setPlainText(t); break;
    case NativeKind::combo: {
        auto* c = static_cast<QComboBox*>(o);
        // findText gives -1 for a text that is not among the lines, and the combo box is then left
        // without a choice.
        c->setCurrentIndex(c->findText(t));
        break;
    }
    case NativeKind::list:
    case NativeKind::vlist:
    case NativeKind::scrollbar:
    case NativeKind::item: break;
    case NativeKind::top_level:
    case NativeKind::main_window:
    case NativeKind::mdi_child: o->setWindowTitle(t); break;
    }
}

void QtNative::set_accessible_text(NativeWnd w, std::string_view text) {
    if (QtWin* win = d_->find(w)) win->outer->setAccessibleDescription(qs(text));
}

// The counterpart of set_text by kind. A dead handle and the kinds without a text both give an
// empty string.
std::string QtNative::text(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    if (!win) return {};
    QWidget* o = win->outer;
    switch (win->kind) {
    case NativeKind::label: return u8(static_cast<QLabel*>(o)->text());
    case NativeKind::group: return u8(static_cast<QGroupBox*>(o)->title());
    case NativeKind::button:
    case NativeKind::check:
    case NativeKind::radio: return u8(static_cast<QAbstractButton*>(o)->text());
    case NativeKind::edit: return u8(static_cast<QLineEdit*>(o)->text());
    case NativeKind::multiline: return u8(qt_multiline_text(static_cast<QPlainTextEdit*>(o)));
    case NativeKind::combo: return u8(static_cast<QComboBox*>(o)->currentText());
    case NativeKind::list:
    case NativeKind::vlist:
    case NativeKind::scrollbar:
    case NativeKind::item: return {};
    case NativeKind::top_level:
    case NativeKind::main_window:
    case NativeKind::mdi_child: return u8(o->windowTitle());
    }
    return {};
}

// Handle 0 takes the focus away from whatever widget has it. Any other handle must be alive.
void QtNative::set_focus(NativeWnd w) {
    if (w == 0) {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        d_->last_focus = 0;
        return;
    }
    QtWin& win = d_->at(w);
    QWidget* target = win.kind == NativeKind::mdi_child ? win.client.data() : win.outer.data();
    target->setFocus(Qt::OtherFocusReason);
    // Qt gives the focus to a widget in an inactive window only once that window is activated.
    // Until then focus() answers from this value.
    d_->last_focus = w;
}

NativeWnd QtNative::focus() const {
    if (QWidget* f = QApplication::focusWidget()) return d_->owner_of(f);
    // A window that is not active keeps the focus it will give when it is.
    const QtWin* last = d_->find(d_->last_focus);
    // The remembered handle counts only while its window would still give that widget the focus.
    // If another widget there has been chosen since, the answer is 0.
    if (last && last->outer && last->outer->window()->focusWidget() &&
        d_->owner_of(last->outer->window()->focusWidget()) == d_->last_focus)
        return d_->last_focus;
    return 0;
}

// Tells the keyboard handling which keys a control wants for itself. The read-only bit is taken
// from the widget at the time of the call, not from the style it was created with. Frames, and
// kinds not named here, give 0.
unsigned QtNative::dialog_code(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    if (!win) return 0;
    switch (win->kind) {
    case NativeKind::edit:
        return DC_WANTCHARS | DC_WANTARROWS | DC_HASSETSEL |
               (static_cast<QLineEdit*>(win->outer.data())->isReadOnly() ? DC_READONLY : 0);
    case NativeKind::multiline:
        return DC_WANTCHARS | DC_WANTARROWS | DC_WANTALLKEYS | DC_HASSETSEL |
               (static_cast<QPlainTextEdit*>(win->outer.data())->isReadOnly() ? DC_READONLY : 0);
    case NativeKind::list:
    case NativeKind::combo: return DC_WANTARROWS | DC_WANTCHARS;
    case NativeKind::scrollbar: return DC_WANTARROWS;
    case NativeKind::button:
    case NativeKind::check:
    case NativeKind::radio: return DC_BUTTON;
    case NativeKind::label:
    case NativeKind::group: return DC_STATIC;
    default: return 0;
    }
}

void QtNative::click(NativeWnd w) {
    QtWin& win = d_->at(w);
    // isEnabled also takes the parents into account, so a control in a disabled window cannot be
    // clicked this way.
    if (!win.outer->isEnabled()) return;
    switch (win.kind) {
    case NativeKind::button:
    case NativeKind::check:
    // Qt's own click toggles check boxes and emits clicked, so the parent is told through
    // connect_control; a notify here would tell it twice.
    case NativeKind::radio: static_cast<QAbstractButton*>(win.outer.data())->click(); break;
    default: d_->notify(w, NC_CLICKED); break;
    }
}

// Works for any kind built on QAbstractButton and ignores the rest.
void QtNative::set_check(NativeWnd w, bool on) {
    QtWin& win = d_->at(w);
    if (auto* b = qobject_cast<QAbstractButton*>(win.outer.data())) {
        const QSignalBlocker quiet(b);
        // A push button is not checkable by default, and setChecked would do nothing on it.
        b->setCheckable(true);
        b->setChecked(on);
    }
}

bool QtNative::checked(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    auto* b = win ? qobject_cast<QAbstractButton*>(win->outer.data()) : nullptr;
    return b && b->isChecked();
}

// Replaces the lines and leaves none current. Clearing and filling run with signals blocked, so
// the parent does not hear of the selection that vanishes.
void QtNative::list_set_items(NativeWnd w, const std::vector<std::string>& items) {
    QtWin& win = d_->at(w);
    QStringList l;
    for (const auto& s : items) l << qs(s);
    const QSignalBlocker quiet(win.outer.data());
    if (win.kind == NativeKind::list) {
        auto* lw = static_cast<QListWidget*>(win.outer.data());
        lw->clear();
        lw->addItems(l);
        lw->setCurrentRow(-1);
    } else if (win.kind == NativeKind::combo) {
        auto* c = static_cast<QComboBox*>(win.outer.data());
        c->clear();
        c->addItems(l);
        // Qt makes the first line current when lines are added to an empty combo box, so that
        // choice is undone here.
        c->setCurrentIndex(-1);
    }
}

// An index of -1 leaves no current line. In a single-selection list the current line is also the
// selected one, so both move together.
void QtNative::list_set_current(NativeWnd w, int index) {
    QtWin& win = d_->at(w);
    const QSignalBlocker quiet(win.outer.data());
    if (win.kind == NativeKind::list) {
        auto* l = static_cast<QListWidget*>(win.outer.data());
        // A multiple-selection list keeps its selected lines beside its
        // current one.
        if (l->selectionMode() == QAbstractItemView::ExtendedSelection) {
            const QSignalBlocker quiet_model(l->selectionModel());
            l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
        } else {
            l->setCurrentRow(index);
        }
    } else if (win.kind == NativeKind::combo) static_cast<QComboBox*>(win.outer.data())->setCurrentIndex(index);
}

int QtNative::list_current(NativeWnd w) const {
    const QtWin& win = d_->at(w);
    if (win.kind == NativeKind::list) return static_cast<QListWidget*>(win.outer.data())->currentRow();
    if (win.kind == NativeKind::combo) return static_cast<QComboBox*>(win.outer.data())->currentIndex();
    return -1;
}

int QtNative::list_count(NativeWnd w) const {
    const QtWin& win = d_->at(w);
    if (win.kind == NativeKind::list) return static_cast<QListWidget*>(win.outer.data())->count();
    if (win.kind == NativeKind::combo) return static_cast<QComboBox*>(win.outer.data())->count();
    return 0;
}

void QtNative::set_font(NativeWnd w, const NativeFont& font) {
    d_->at(w).outer->setFont(qt_font(font));
}

QFont qt_font(const NativeFont& font) {
    // Built on the application font, so that what the description leaves
    // out is the application's, whatever the parent window has.
    QFont f = QApplication::font();
    if (!font.family.empty()) {
        // The application font's hint would make a face the machine lacks
        // fall back to its kind (sans serif); without one the system's own
        // substitutes decide, and "Courier New" stays fixed-pitch.
        f.setFamily(qs(font.family));
        f.setStyleHint(QFont::AnyStyle);
    }
    // A size of 0 or less keeps the application font's size.
    if (font.points > 0) f.setPointSize(font.points);
    // Qt's weights run from 1 to 1000, with 400 normal and 700 bold; values outside are pulled to
    // the nearest end, so 0 becomes 1.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

// Measures with the window's own font, so set_font must come first if the font is to change. The
// height is that of one line, whatever the text holds.
NativeSize QtNative::text_extent(NativeWnd w, std::string_view text) const {
    const QFontMetrics fm(d_->at(w).outer->font());
    return {fm.horizontalAdvance(qs(text)), fm.height()};
}

int QtNative::line_height(NativeWnd w) const { return QFontMetrics(d_->at(w).outer->font()).height(); }

// Override cursors form a stack in Qt, and `cursor_set` tells whether our one entry is on it. The
// sequence wait, split_v, arrow sets an entry, changes it and removes it, which brings the
// widgets' own cursors back.
void QtNative::set_cursor(NativeCursor c) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (c) {
    case NativeCursor::arrow:
        if (d_->cursor_set) QApplication::restoreOverrideCursor();
        d_->cursor_set = false;
        return;
    case NativeCursor::wait: shape = Qt::WaitCursor; break;
    case NativeCursor::no_entry: shape = Qt::ForbiddenCursor; break;
    case NativeCursor::split_v: shape = Qt::SplitVCursor; break;
    case NativeCursor::split_h: shape = Qt::SplitHCursor; break;
    }
    // A second setOverrideCursor would add another entry, and the single restore for the arrow
    // would then uncover the older shape.
    if (d_->cursor_set) QApplication::changeOverrideCursor(QCursor(shape));
    else QApplication::setOverrideCursor(QCursor(shape));
    d_->cursor_set = true;
}

void QtNative::beep() {
    // Counted so that beeps() can tell of a sound that leaves no other trace.
    ++d_->beeps;
    QApplication::beep();
}

// Panes are 0 on the left and 1 on the right; other numbers are ignored.
void QtNative::set_status_text(NativeWnd main, int pane, std::string_view text) {
    QtWin& win = d_->at(main);
    if (pane < 0 || pane > 1 || !win.status[pane]) return;
    auto* label = static_cast<QLabel*>(win.status[pane].data());
    label->setText(qs(text));
    // Painted at once and not queued, so that a message set during long work shows before the
    // event loop runs again.
    label->repaint();
}

std::string QtNative::status_text(NativeWnd main, int pane) const {
    const QtWin* win = d_->find(main);
    if (!win || pane < 0 || pane > 1 || !win->status[pane]) return {};
    return u8(static_cast<QLabel*>(win->status[pane].data())->text());
}

bool QtNative::clipboard_has_text() const {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    // The clipboard may offer a text format with nothing in it, which counts as no text.
    return m && m->hasText() && !m->text().isEmpty();
}
