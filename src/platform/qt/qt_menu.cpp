// Menus: menu bars and popups of actions, by position, whose choices
// reach the owning window's receiver as NC_MENU commands.
//
// Every menu, bar or popup, is a QMenu that holds its actions in order
// (a bar's is never shown itself).  A window that has a bar shows the bar's
// actions in a QMenuBar of its own: a top-level window above its client
// area, the main window in its menu bar, where the bar of the active child
// window stands while it has one.  A popup item is an action of its own
// that opens the popup's QMenu, so one popup may stand in several menus
// under different texts.  The texts keep their "&" mnemonics and their
// "\t" key texts, which Qt shows as they are; no action has a shortcut:
// the keys are the frames' key tables' business.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QKeySequence>
#include <QResizeEvent>

#include <map>
#include <set>

#include "platform/qt/qt_native_p.h"

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

const char* const kId = "ov_id";
const char* const kFlags = "ov_flags";

// Keeps a top-level window's menu bar above its client widget.
class BarPlacer : public QObject {
public:
    BarPlacer(QWidget* outer, QMenuBar* bar, QWidget* client) : QObject(outer), bar_(bar), client_(client) {
        outer->installEventFilter(this);
    }
    void Place() {
        auto* outer = static_cast<QWidget*>(parent());
        const int h = bar_ && !bar_->isHidden() ? bar_->sizeHint().height() : 0;
        if (bar_) bar_->setGeometry(0, 0, outer->width(), h);
        if (client_) client_->setGeometry(0, h, outer->width(), std::max(0, outer->height() - h));
    }
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj == parent() && e->type() == QEvent::Resize) Place();
        return false;
    }

private:
    QPointer<QMenuBar> bar_;
    QPointer<QWidget> client_;
};

}  // namespace

struct QtMenus {
    struct Menu {
        bool bar = false;
        QMenu* actions = nullptr;        // owned; holds the items in order
        std::vector<QAction*> items;     // by position, children of `actions`
        std::vector<NativeMenu> popups;  // what each item opens (0 none)
    };
    // A QMenuBar that shows a bar for a window, with its right-hand part.
    struct Host {
        QPointer<QMenuBar> left, right;
        NativeWnd owner = 0;     // whose receiver hears the choices
        NativeMenu shown = 0;
        QPointer<QObject> placer;   // a top-level window's BarPlacer
    };

    QtNative::Impl& d;
    std::map<NativeMenu, Menu> menus;
    std::map<NativeWnd, NativeMenu> bar_of;   // set_menu
    std::map<NativeWnd, Host> hosts;          // by the window the QMenuBar is in
    std::set<NativeWnd> areas_watched;        // main windows whose activation is followed
    NativeMenu next = 1;
    NativeWnd tracking = 0;                   // track_popup's owner while it runs

    // Menus and items whose deletion waited for a receiver's call to end
    // (a choice whose script redefines the very menu it came from).
    std::vector<QPointer<QObject>> doomed;

    explicit QtMenus(QtNative::Impl& impl) : d(impl) {}
    ~QtMenus() {
        for (auto& [h, m] : menus) delete m.actions;
        for (auto& o : doomed) delete o.data();
    }

    // Deletes `o` now, or once the receivers' calls are over: Qt may be
    // inside one of its signals.
    void dispose(QObject* o) {
        if (d.calls == 0) {
            delete o;
            return;
        }
        std::erase_if(doomed, [](const QPointer<QObject>& p) { return p.isNull(); });
        doomed.emplace_back(o);
        o->deleteLater();
    }

    Menu* find(NativeMenu m) {
        auto it = menus.find(m);
        return it == menus.end() ? nullptr : &it->second;
    }

    // The choice of `act`, for the receiver of `owner`.
    void deliver(NativeWnd owner, QAction* act) {
        if (!act || owner == 0) return;
        bool ok = false;
        const int id = act->property(kId).toInt(&ok);
        if (!ok) return;
        // The check mark is the program's to set, not the click's.
        if (act->isCheckable()) act->setChecked((act->property(kFlags).toUInt() & MF_CHECKED) != 0);
        d.call(owner, [id](NativeEvents& ev) { ev.on_command(id, NC_MENU, 0); });
    }

    // Whether `root` opens `target`, through its popups.
    bool holds(NativeMenu root, NativeMenu target, int depth = 0) {
        if (root == target) return true;
        Menu* m = find(root);
        if (!m || depth > 64) return false;
        for (NativeMenu p : m->popups)
            if (p && holds(p, target, depth + 1)) return true;
        return false;
    }

    // Who hears of a popup about to open: the window of the running
    // track_popup, else the window showing a bar that opens it (the active
    // one first).
    NativeWnd owner_of_popup(NativeMenu p) {
        if (tracking) return tracking;
        NativeWnd any = 0;
        for (auto& [w, host] : hosts) {
            if (!host.left || host.shown == 0 || !holds(host.shown, p)) continue;
            if (host.left->window() == QApplication::activeWindow()) return host.owner;
            if (!any) any = host.owner;
        }
        return any;
    }

    QMenu* make_qmenu(NativeMenu handle) {
        auto* q = new QMenu;
        q->setObjectName(QStringLiteral("menu%1").arg(handle));
        QObject::connect(q, &QMenu::aboutToShow, d.hub.get(), [this, handle] {
            const NativeWnd owner = owner_of_popup(handle);
            if (owner) d.call(owner, [handle](NativeEvents& ev) { ev.on_init_menu(handle); });
        });
        return q;
    }

    QMenuBar* make_bar(QWidget* parent, NativeWnd host_wnd) {
        auto* b = new QMenuBar(parent);
        b->setNativeMenuBar(false);
        QObject::connect(b, &QMenuBar::triggered, d.hub.get(), [this, host_wnd](QAction* act) {
            auto it = hosts.find(host_wnd);
            if (it != hosts.end()) deliver(it->second.owner, act);
        });
        return b;
    }

    // The QMenuBar of a top-level window (its client moves below it) or
    // of the main window.
    Host& host_for(NativeWnd w) {
        Host& h = hosts[w];
        if (h.left) return h;
        QtWin& win = d.at(w);
        if (win.kind == NativeKind::main_window) {
            auto* mw = static_cast<QMainWindow*>(win.outer.data());
            h.left = make_bar(mw, w);
            mw->setMenuBar(h.left);
        } else {
            QWidget* outer = win.outer;
            if (win.client == win.outer) {
                // The children move into a client widget below the bar.
                auto* client = new QWidget(outer);
                client->setGeometry(0, 0, outer->width(), outer->height());
                for (NativeWnd k : win.kids)
                    if (QtWin* kw = d.find(k); kw && kw->outer) {
                        const QRect r = kw->outer->geometry();
                        const bool shown = !kw->outer->isHidden();
                        kw->outer->setParent(client);
                        kw->outer->setGeometry(r);
                        if (shown) kw->outer->show();
                    }
                client->show();
                d.sized.remove(outer);
                d.sized.insert(client, w);
                d.by_widget.insert(client, w);
                win.client = client;
            }
            h.left = make_bar(outer, w);
            h.placer = new BarPlacer(outer, h.left, win.client);
        }
        h.right = make_bar(nullptr, w);
        h.left->setCornerWidget(h.right, Qt::TopRightCorner);
        return h;
    }

    // Shows `bar` (0: none) in the host window's QMenuBar for `owner`.
    void show_in(NativeWnd host_wnd, NativeMenu bar, NativeWnd owner) {
        if (bar == 0 && hosts.find(host_wnd) == hosts.end()) return;
        Host& h = host_for(host_wnd);
        h.owner = owner;
        h.shown = bar;
        h.left->clear();
        h.right->clear();
        bool right = false;
        if (Menu* m = find(bar))
            for (QAction* a : m->items) {
                if (a->property(kFlags).toUInt() & MF_RIGHT) right = true;
                (right ? h.right : h.left)->addAction(a);
            }
        h.right->setVisible(!h.right->actions().isEmpty());
        h.left->setVisible(bar != 0);
        if (h.placer) static_cast<BarPlacer*>(h.placer.data())->Place();
    }

    // The main window shows the bar of its active child, else its own.
    void refresh_main(NativeWnd main) {
        QtWin* m = d.find(main);
        if (!m || !m->area) return;
        NativeWnd owner = main;
        NativeMenu bar = 0;
        if (QMdiSubWindow* sub = m->area->activeSubWindow())
            if (const NativeWnd child = d.by_widget.value(sub, 0)) {
                auto it = bar_of.find(child);
                if (it != bar_of.end() && it->second != 0) {
                    owner = child;
                    bar = it->second;
                }
            }
        if (bar == 0) {
            auto it = bar_of.find(main);
            if (it != bar_of.end()) bar = it->second;
        }
        show_in(main, bar, owner);
    }

    void watch_area(NativeWnd main) {
        if (!areas_watched.insert(main).second) return;
        QtWin& m = d.at(main);
        QObject::connect(m.area, &QMdiArea::subWindowActivated, d.hub.get(), [this, main] { refresh_main(main); });
    }

    // Every window showing `bar` shows it again (its items changed).
    void refresh_bar(NativeMenu bar) {
        std::vector<NativeWnd> mains, tops;
        for (auto& [w, h] : hosts)
            if (h.shown == bar && d.find(w)) (d.at(w).kind == NativeKind::main_window ? mains : tops).push_back(w);
        for (NativeWnd w : mains) refresh_main(w);
        for (NativeWnd w : tops) {
            auto it = bar_of.find(w);
            show_in(w, it == bar_of.end() ? 0 : it->second, w);
        }
    }

    void refresh_menu(NativeMenu m) {
        Menu* rec = find(m);
        if (rec && rec->bar) refresh_bar(m);
    }
};

namespace {

QtMenus& menus_of(QtNative::Impl& d) {
    if (!d.menus) d.menus = std::make_shared<QtMenus>(d);
    return *d.menus;
}

}  // namespace

NativeMenu QtNative::menu_create(bool bar) {
    QtMenus& s = menus_of(*d_);
    const NativeMenu h = s.next++;
    QtMenus::Menu m;
    m.bar = bar;
    m.actions = s.make_qmenu(h);
    s.menus.emplace(h, std::move(m));
    return h;
}

void QtNative::menu_destroy(NativeMenu m) {
    QtMenus& s = menus_of(*d_);
    QtMenus::Menu* rec = s.find(m);
    if (!rec) return;
    QMenu* q = rec->actions;
    const bool bar = rec->bar;
    // Items elsewhere that open it lose their popup.
    for (auto& [h, other] : s.menus)
        for (size_t i = 0; i < other.popups.size(); ++i)
            if (other.popups[i] == m) {
                other.popups[i] = 0;
                other.items[i]->setMenu(static_cast<QMenu*>(nullptr));
            }
    s.menus.erase(m);
    for (auto it = s.bar_of.begin(); it != s.bar_of.end();) it = it->second == m ? s.bar_of.erase(it) : std::next(it);
    if (bar) s.refresh_bar(m);
    if (q->isVisible()) q->hide();
    s.dispose(q);
}

void QtNative::menu_insert(NativeMenu m, int pos, unsigned flags, int id, std::string_view text, NativeMenu popup) {
    QtMenus& s = menus_of(*d_);
    QtMenus::Menu* rec = s.find(m);
    if (!rec) return;
    const int n = static_cast<int>(rec->items.size());
    if (pos < 0 || pos > n) pos = n;
    auto* act = new QAction(rec->actions);
    act->setProperty(kFlags, flags);
    if (flags & MF_SEPARATOR) {
        act->setSeparator(true);
        popup = 0;
    } else {
        act->setText(qs(text));
        act->setEnabled(!(flags & MF_GRAYED));
        QtMenus::Menu* sub = (flags & MF_POPUP) ? s.find(popup) : nullptr;
        if (sub) {
            act->setMenu(sub->actions);
        } else {
            popup = 0;
            act->setProperty(kId, id);
            if (flags & MF_CHECKED) {
                act->setCheckable(true);
                act->setChecked(true);
            }
        }
    }
    QAction* before = pos < n ? rec->items[static_cast<size_t>(pos)] : nullptr;
    rec->actions->insertAction(before, act);
    rec->items.insert(rec->items.begin() + pos, act);
    rec->popups.insert(rec->popups.begin() + pos, popup);
    s.refresh_menu(m);
}

void QtNative::menu_remove(NativeMenu m, int pos) {
    QtMenus& s = menus_of(*d_);
    QtMenus::Menu* rec = s.find(m);
    if (!rec || pos < 0 || pos >= static_cast<int>(rec->items.size())) return;
    QAction* act = rec->items[static_cast<size_t>(pos)];
    rec->items.erase(rec->items.begin() + pos);
    rec->popups.erase(rec->popups.begin() + pos);
    // The popup it opened stays: only the item goes, from every menu and
    // bar at once.
    act->setMenu(static_cast<QMenu*>(nullptr));
    for (QObject* o : act->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o)) w->removeAction(act);
    s.dispose(act);
    s.refresh_menu(m);
}

void QtNative::menu_enable(NativeMenu m, int pos, bool on) {
    QtMenus::Menu* rec = menus_of(*d_).find(m);
    if (!rec || pos < 0 || pos >= static_cast<int>(rec->items.size())) return;
    QAction* act = rec->items[static_cast<size_t>(pos)];
    const unsigned flags = act->property(kFlags).toUInt();
    act->setProperty(kFlags, on ? flags & ~MF_GRAYED : flags | MF_GRAYED);
    if (!act->isSeparator()) act->setEnabled(on);
}

void QtNative::menu_check(NativeMenu m, int pos, bool on) {
    QtMenus::Menu* rec = menus_of(*d_).find(m);
    if (!rec || pos < 0 || pos >= static_cast<int>(rec->items.size())) return;
    QAction* act = rec->items[static_cast<size_t>(pos)];
    if (act->isSeparator() || act->menu()) return;
    const unsigned flags = act->property(kFlags).toUInt();
    act->setProperty(kFlags, on ? flags | MF_CHECKED : flags & ~MF_CHECKED);
    act->setCheckable(on || act->isCheckable());
    act->setChecked(on);
}

int QtNative::menu_count(NativeMenu m) const {
    const QtMenus::Menu* rec = menus_of(*d_).find(m);
    return rec ? static_cast<int>(rec->items.size()) : 0;
}

void QtNative::set_menu(NativeWnd w, NativeMenu bar) {
    QtMenus& s = menus_of(*d_);
    QtWin& win = d_->at(w);
    if (bar != 0 && !s.find(bar)) bar = 0;
    if (bar) s.bar_of[w] = bar;
    else s.bar_of.erase(w);
    switch (win.kind) {
    case NativeKind::main_window:
        s.watch_area(w);
        s.refresh_main(w);
        break;
    case NativeKind::mdi_child:
        s.watch_area(win.parent);
        s.refresh_main(win.parent);
        break;
    case NativeKind::top_level: s.show_in(w, bar, w); break;
    default: break;
    }
}

bool qt_menu_mnemonic(QtNative::Impl& d, NativeWnd target, int vk) {
    if (!d.menus || !((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
    QtMenus& s = *d.menus;
    // The window whose bar shows: the top-level window, or the main window
    // of a child.
    NativeWnd top = target;
    while (const QtWin* w = d.find(top)) {
        if (w->kind == NativeKind::top_level || w->kind == NativeKind::main_window) break;
        top = w->parent;
    }
    auto it = s.hosts.find(top);
    if (it == s.hosts.end() || !it->second.left || it->second.shown == 0) return false;
    QtMenus::Host& h = it->second;
    const QKeySequence wanted(static_cast<int>(Qt::ALT) | vk);
    for (QMenuBar* bar : {h.left.data(), h.right.data()}) {
        if (!bar || !bar->isVisible()) continue;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || !a->isEnabled() || QKeySequence::mnemonic(a->text()) != wanted) continue;
            if (a->menu()) bar->setActiveAction(a);
            else s.deliver(h.owner, a);
            return true;
        }
    }
    return false;
}

void QtNative::track_popup(NativeMenu m, NativeWnd owner, NativePoint screen) {
    QtMenus& s = menus_of(*d_);
    QtMenus::Menu* rec = s.find(m);
    if (!rec || !d_->find(owner)) return;
    QPointer<QMenu> q = rec->actions;
    const NativeWnd outer = s.tracking;
    s.tracking = owner;
    QAction* chosen = q->exec(QPoint(screen.x, screen.y));
    s.tracking = outer;
    if (q && chosen && d_->find(owner)) s.deliver(owner, chosen);
}
