#pragma once
// The inside of QtNative, shared by its window part (qt_native.cpp) and
// its input part (qt_input.cpp).

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/qt/qt_native.h"

struct QtMenus;      // the menus' part (qt_menu.cpp)
struct QtPrintJob;   // a print job (qt_print.cpp)
class QPlainTextEdit;

struct QtWin {
    NativeKind kind = NativeKind::item;
    NativeWnd parent = 0;
    int id = 0;
    std::uint32_t style = 0;
    NativeEvents* events = nullptr;
    QPointer<QWidget> outer;    // the window: the QMdiSubWindow, the QMainWindow
    QPointer<QWidget> client;   // where its children live and what client_size measures
    QPointer<QMdiArea> area;    // main_window: its child area
    QPointer<QMdiSubWindow> active_sub;   // main_window: the child last reported active
    QPointer<QWidget> status[2];          // main_window: the status bar's panes (QLabel)
    bool drops = false;                   // files dropped inside go to this window (accept_drops)
    std::vector<NativeWnd> kids;
};

// The one QObject of the implementation: the application-wide event
// filter and the owner of the seam's timers.
class QtHub : public QObject {
public:
    explicit QtHub(QtNative::Impl& d) : d_(d) {}
    bool eventFilter(QObject* obj, QEvent* e) override;

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    QtNative::Impl& d_;
};

struct QtNative::Impl {
    QtNative* self = nullptr;
    std::map<NativeWnd, QtWin> wins;
    QHash<const QObject*, NativeWnd> by_widget;   // outer and client widgets
    QHash<const QObject*, NativeWnd> sized;       // the widget whose size is the client size
    NativeWnd next = 1;
    std::unique_ptr<QtHub> hub;

    struct Mode {
        InputMode mode;
        NativeWnd window;
    };
    std::vector<Mode> modes;
    // What no_input holds back, in order of arrival: input events (copies,
    // re-posted to their receiver) and reports (run as queued calls).
    struct Held {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
        std::function<void()> report;
    };
    std::vector<Held> held;

    std::map<std::pair<NativeWnd, int>, int> timers;    // (window, id) -> Qt timer id
    std::map<int, std::pair<NativeWnd, int>> timer_of;  // Qt timer id -> (window, id)
    std::vector<std::pair<NativeWnd, int>> held_ticks;  // timers due while input was held

    int calls = 0;          // receivers running now (destroy defers the delete)
    int beeps = 0;
    unsigned long filtered = 0;   // events the filter has seen (pump's "anything delivered")
    bool cursor_set = false;
    NativeWnd last_focus = 0;

    // Menu bars and popups (qt_menu.cpp); made on first use.
    std::shared_ptr<QtMenus> menus;

    // The key event last offered, so that Qt's propagation of an unused
    // key to the parent widgets does not offer it again.
    const QEvent* key_event = nullptr;
    QEvent::Type key_type = QEvent::None;
    QPointer<QObject> key_obj;

    // Item windows (qt_paint.cpp): the window that has the mouse capture,
    // the key observers, the loaded images.
    NativeWnd captured = 0;
    std::map<int, std::function<void(const NativeKey&)>> key_observers;
    int next_observer = 1;
    std::map<NativeImage, QPixmap> images;
    NativeImage next_image = 1;
    // Print jobs (qt_print.cpp) and the PDF file they go to, if set.
    std::map<NativePrintJob, std::shared_ptr<QtPrintJob>> print_jobs;
    NativePrintJob next_job = 1;
    QString print_file;
    // The help window (qt_help.cpp), made when help is first shown.
    QPointer<QWidget> help;
    // Shows a key to every observer (they never take it).
    void observe_key(const NativeKey& key);

    // The mouse press observers, and the press last shown to them (Qt hands
    // an unused press on to the parent widgets as the same event).
    std::map<int, std::function<void(NativeWnd)>> press_observers;
    const QEvent* press_event = nullptr;
    QPointer<QObject> press_obj;
    void observe_press(QObject* obj, const QEvent* e);

    [[nodiscard]] const QtWin* find(NativeWnd w) const {
        auto it = wins.find(w);
        return it == wins.end() ? nullptr : &it->second;
    }
    [[nodiscard]] QtWin* find(NativeWnd w) {
        auto it = wins.find(w);
        return it == wins.end() ? nullptr : &it->second;
    }
    [[nodiscard]] QtWin& at(NativeWnd w);
    [[nodiscard]] QWidget* widget(NativeWnd w) const;
    // The innermost window of ours that holds `o` (a widget, or a Qt
    // window whose widget is ours); 0 none.
    [[nodiscard]] NativeWnd owner_of(const QObject* o) const;
    [[nodiscard]] InputMode mode() const { return modes.empty() ? InputMode::normal : modes.back().mode; }
    [[nodiscard]] NativeWnd mode_window() const { return modes.empty() ? 0 : modes.back().window; }

    // Runs `f` on the window's receiver, when it has one.
    template <typename F>
    void call(NativeWnd w, F f) {
        QtWin* win = find(w);
        if (!win || !win->events) return;
        NativeEvents* ev = win->events;
        ++calls;
        f(*ev);
        --calls;
    }
    // Sends `code` from control `from` to its parent's receiver.
    void notify(NativeWnd from, int code);
    void report_activate(NativeWnd w, bool active);
    void forget(NativeWnd w);              // the widget went (Qt deleted it)
    void release_held();
    // A timer came due: delivered, held or thrown away by the mode.
    void tick(NativeWnd w, int id);
    void kill_timers_of(NativeWnd w);
    // Wires a new control's user signals to notifications.
    void connect_control(NativeWnd h, QWidget* w, NativeKind kind);
    void connect_area(NativeWnd main, QMdiArea* area);
    // The widgets of an item window (its painting and mouse go to the
    // receiver: qt_paint.cpp) and of a virtual list (qt_vlist.cpp); the
    // window is registered by create() afterwards.
    QWidget* make_item(QWidget* parent, const NativeCreate& params);
    QWidget* make_vlist(QWidget* parent, const NativeCreate& params);
};

// Alt and a letter that no receiver took: the menu bar of the key's window
// opens the item whose mnemonic it is (qt_menu.cpp); false when none has.
bool qt_menu_mnemonic(QtNative::Impl& d, NativeWnd target, int vk);

// A multi-line field (qt_text.cpp), and its text with LF line ends.
QPlainTextEdit* qt_make_multiline(QWidget* parent, const QString& text, bool read_only);
QString qt_multiline_text(const QPlainTextEdit* e);

// Qt key codes and modifiers as the seam's virtual keys and KM_ bits.
int qt_vk(int qt_key);
// The Qt font of a font description (set_font, the painters).
QFont qt_font(const NativeFont& font);
unsigned qt_mods(Qt::KeyboardModifiers m);
