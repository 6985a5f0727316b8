#pragma once
// The native window system, as the window interface sees it: windows and
// controls named by handles, control ids whose notifications go to the
// parent, texts set without notifying, timers by id, the modal loop, the
// input filter of the wait cursor, and a pump of pending events.
//
// The items, frames and windows are written against this seam only; the
// window application installs the Qt implementation (platform/qt/qt_native.h),
// the table tests a fake one (tests/support/native/native_fake.h).  This
// header names no toolkit type.
//
// Conventions the callers rely on:
//  - A handle is never reused while the program runs; 0 is "no window".
//  - Coordinates are pixels; a child's rectangle is in its parent's client
//    area, a top-level window's on the screen.  Rectangles are half-open:
//    right and bottom lie just outside.
//  - Changing a control from code (set_text, set_check, list and combo
//    calls) never notifies anyone: only what the user does is reported.
//  - Every event is delivered on the one thread, from the event loop, from
//    pump(), or from run_modal(); never from inside the call that caused it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using NativeWnd = std::uint32_t;

struct NativeRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    [[nodiscard]] int width() const { return right - left; }
    [[nodiscard]] int height() const { return bottom - top; }
    friend bool operator==(const NativeRect&, const NativeRect&) = default;
};

struct NativeSize {
    int cx = 0, cy = 0;
    friend bool operator==(const NativeSize&, const NativeSize&) = default;
};

// What a window is.  Containers and custom items are "item" windows: plain
// client areas whose children are placed by our own layout.
enum class NativeKind {
    item,        // container or custom item (no look of its own)
    label,       // static text
    group,       // etched frame with a title (group box)
    button,      // push button
    check,       // check box (toggle button)
    radio,       // radio button
    edit,        // single-line text field
    multiline,   // multi-line text field (read-only with NS_READONLY)
    list,        // list box
    combo,       // drop-down combo box
    top_level,   // a frame's own top-level window
    main_window, // the application's main window, holding the child area
    mdi_child,   // a frame window inside the main window's child area
    vlist,       // list whose rows come from a NativeListSource (many rows)
    scrollbar,   // vertical scroll bar control (on_vscroll to its parent)
};

// Style bits of NativeCreate::style.
inline constexpr std::uint32_t NS_READONLY = 0x1;    // edit and multiline: no typing
inline constexpr std::uint32_t NS_PASSWORD = 0x2;    // edit: characters hidden
inline constexpr std::uint32_t NS_DEFAULT = 0x4;     // button: the default button
inline constexpr std::uint32_t NS_MODAL = 0x8;       // top_level: a modal frame's window
inline constexpr std::uint32_t NS_POPUP = 0x10;      // top_level: no caption, no sizing border
inline constexpr std::uint32_t NS_TOPMOST = 0x20;    // top_level: stays above the others
inline constexpr std::uint32_t NS_NO_MINIMIZE = 0x40;  // top_level, mdi_child: no minimise box
inline constexpr std::uint32_t NS_NO_MAXIMIZE = 0x80;  // top_level, mdi_child: no maximise box
inline constexpr std::uint32_t NS_NO_SIZING = 0x100;   // top_level, mdi_child: fixed size
inline constexpr std::uint32_t NS_KEY_NOTIFY = 0x200;  // list: Delete and Return are reported
inline constexpr std::uint32_t NS_TOOL = 0x400;        // top_level: a tool window (never activated)
inline constexpr std::uint32_t NS_MULTI_SELECT = 0x800;  // list, vlist: extended selection
inline constexpr std::uint32_t NS_BORDER = 0x1000;     // item, label, list: a thin border
inline constexpr std::uint32_t NS_MOUSE = 0x2000;      // item: reports every mouse move (on_mouse)

struct NativeCreate {
    NativeKind kind = NativeKind::item;
    NativeWnd parent = 0;    // 0 for a top-level window; the main window for an mdi_child
    NativeWnd owner = 0;     // top_level: the window it stays above and is centred on
    int control_id = 0;      // reported with each notification; 0 none
    std::string text;        // label, button or field text; window title
    std::uint32_t style = 0;
    std::string name;        // accessible name, found by tests (objectName)
};

// Notification codes a control sends its parent (NativeEvents::on_command).
inline constexpr int NC_CLICKED = 0;       // button pressed, list clicked
inline constexpr int NC_SELCHANGE = 1;     // list or combo selection changed by the user
inline constexpr int NC_DBLCLK = 2;        // list double click, or Return in a list (NS_KEY_NOTIFY)
inline constexpr int NC_COMBO_SETFOCUS = 3;  // a combo box gained the focus
inline constexpr int NC_ACCEPT = 16;       // Return in a single-line field
inline constexpr int NC_SETFOCUS = 17;     // a field gained the focus
inline constexpr int NC_RETURN = 18;       // Return in a multi-line field
inline constexpr int NC_DELETE = 50;       // Delete in a list (NS_KEY_NOTIFY)
inline constexpr int NC_CHANGE = 0x300;    // the user changed a field's text
inline constexpr int NC_MENU = 0x1000;     // a menu item was chosen: the id is the item's

// Keys carry the classic virtual-key numbers (letters 0x41..0x5A,
// digits 0x30..0x39, and the names below).
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;     // the modifier keys themselves
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;      // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;  // VK_F1 + n - 1 is Fn, up to F24

inline constexpr unsigned KM_SHIFT = 0x1;
inline constexpr unsigned KM_CTRL = 0x2;
inline constexpr unsigned KM_ALT = 0x4;

struct NativeKey {
    int vk = 0;              // virtual key
    unsigned mods = 0;       // KM_ bits held
    bool down = true;        // press (true) or release
    std::u32string text;     // the characters the key types, if any
    // A key with no virtual key of its own (vk 0: punctuation and the
    // like): the character the layout says it stands for, upper-cased,
    // with Ctrl or Alt held too; 0 otherwise.
    char32_t ch = 0;
};

// What a control answers about its key wishes (the dialog codes).
inline constexpr unsigned DC_WANTARROWS = 0x1;
inline constexpr unsigned DC_WANTTAB = 0x2;
inline constexpr unsigned DC_WANTCHARS = 0x80;
inline constexpr unsigned DC_WANTALLKEYS = 0x4;
inline constexpr unsigned DC_HASSETSEL = 0x8;
inline constexpr unsigned DC_READONLY = 0x10;  // with DC_HASSETSEL: a read-only field
inline constexpr unsigned DC_BUTTON = 0x2000;
inline constexpr unsigned DC_STATIC = 0x100;

// Show commands.
inline constexpr int SHOW_HIDE = 0;
inline constexpr int SHOW_NORMAL = 1;
inline constexpr int SHOW_MINIMIZED = 2;
inline constexpr int SHOW_MAXIMIZED = 3;
inline constexpr int SHOW_NOACTIVATE = 4;   // shown, the active window stays active
inline constexpr int SHOW_SHOW = 5;

// Window states reported by on_size.
inline constexpr int SIZE_RESTORED = 0;
inline constexpr int SIZE_MINIMIZED = 1;
inline constexpr int SIZE_MAXIMIZED = 2;

// A font as the items describe one.  What the window system has not got is
// matched to the nearest font it has (a family it lacks by its own
// substitutes).  The default value is the application's own font.
struct NativeFont {
    std::string family;     // empty: the application font's family
    int points = 0;         // 0: the application font's size
    int weight = 400;       // 400 normal, 600 semi-bold, 700 bold
    bool italic = false;
    bool underline = false;
    friend bool operator==(const NativeFont&, const NativeFont&) = default;
};

// Colours are 0xRRGGBB.
using NativeColor = std::uint32_t;

struct NativePoint {
    int x = 0, y = 0;
    friend bool operator==(const NativePoint&, const NativePoint&) = default;
};

// An image loaded by NativeSystem::load_image (0: none).
using NativeImage = std::uint32_t;

// A menu bar or popup menu (0: none).
using NativeMenu = std::uint32_t;

// Text flags of NativePainter::text (the classic DrawText bits).
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// What a window's receiver draws with, inside on_paint only.  Coordinates
// are the window's client area; a rectangle's right and bottom lie outside.
class NativePainter {
public:
    // The part of the window that needs painting.
    [[nodiscard]] virtual NativeRect update_rect() const = 0;
    virtual void fill_rect(const NativeRect& r, NativeColor c) = 0;
    // A one-pixel line from (x1, y1) up to, not including, (x2, y2);
    // horizontal or vertical.
    virtual void line(int x1, int y1, int x2, int y2, NativeColor c) = 0;
    // Text in `r` with DT_ flags, transparent, in the current font.
    virtual void text(const NativeRect& r, std::string_view text, unsigned flags, NativeColor c) = 0;
    virtual void set_font(const NativeFont& font) = 0;
    [[nodiscard]] virtual NativeSize text_extent(std::string_view text) const = 0;
    // The image with its top left corner at (x, y); nothing for 0.
    virtual void image(NativeImage img, int x, int y) = 0;

protected:
    ~NativePainter() = default;
};

// A mouse event in the client coordinates of the window it is for.
struct NativeMouse {
    enum Kind { down, up, move, double_click } kind = move;
    int button = 0;          // 1 left, 2 right; 0 for a move
    int x = 0, y = 0;
    unsigned mods = 0;       // KM_ bits held
};

// Scroll codes of NativeEvents::on_hscroll.
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_ENDSCROLL = 8;
// And of NativeEvents::on_vscroll (a scroll bar control).
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;

// The receiver of one window's events.  An item, a manager or a frame
// window implements the calls it cares about; the others do nothing.  The
// receiver must outlive its window or be detached (set_events with null)
// before it goes.
class NativeEvents {
public:
    // A child control of this window notified `code` (NC_...) with its id.
    // True when handled.
    virtual bool on_command(int id, int code, NativeWnd from) {
        (void)id, (void)code, (void)from;
        return false;
    }
    // A key for a window inside this one (focus in `target`), offered
    // before the focused control sees it, innermost receiver first.  True
    // consumes it.
    virtual bool on_key(const NativeKey& key, NativeWnd target) {
        (void)key, (void)target;
        return false;
    }
    // The client area got this size; `state` is a SIZE_ value.
    virtual void on_size(int width, int height, int state) { (void)width, (void)height, (void)state; }
    // The user asked to close the window (its close box, Alt+F4).  The
    // window stays until the receiver destroys or hides it.
    virtual void on_close() {}
    // The window became the active one (true) or stopped being it.
    virtual void on_activate(bool active) { (void)active; }
    // A timer of this window set with set_timer came due.
    virtual void on_timer(int id) { (void)id; }
    // Files were dropped on the window.
    virtual void on_drop_files(const std::vector<std::string>& paths) { (void)paths; }
    // The window is being destroyed (by code or by the system).
    virtual void on_destroy() {}
    // The window needs painting (item windows only; the controls paint
    // themselves).  The painter lives for the call.
    virtual void on_paint(NativePainter& painter) { (void)painter; }
    // A mouse button or a move over the window (item windows; moves only
    // with NS_MOUSE or while the window has the capture).  True consumes it.
    virtual bool on_mouse(const NativeMouse& mouse) {
        (void)mouse;
        return false;
    }
    // The user moved the window's horizontal scroll bar (set_scroll_bar):
    // an SB_ code and, for SB_THUMBTRACK, the thumb's position.
    virtual void on_hscroll(int code, int pos) { (void)code, (void)pos; }
    // The user moved a scroll bar control (NativeKind::scrollbar) of this
    // window, `id` its control id: an SB_ code and the thumb's position
    // (for SB_THUMBTRACK where the user drags it; what the bar's owner
    // sets with set_scroll_bar during the call is where it stays).
    virtual void on_vscroll(int id, int code, int pos, NativeWnd from) {
        (void)id, (void)code, (void)pos, (void)from;
    }
    // A popup of the window's menu bar, or a popup shown by track_popup for
    // it, is about to open.
    virtual void on_init_menu(NativeMenu popup) { (void)popup; }

protected:
    ~NativeEvents() = default;
};

// Input classes, for the filter modes.
enum class InputMode {
    normal,      // everything is delivered
    drain,       // queued mouse, timer and activation input is thrown away;
                 // keys and painting are delivered (the wait cursor's end)
    no_input,    // user input (keys, mouse, activation) and timers stay
                 // queued; painting and the rest are delivered (the
                 // blocking hook inside a command)
    only_window, // input for windows outside `window` is thrown away, and a
                 // press there beeps and raises `window` (a modal loop)
    // Only the mouse inside `window` gets through: keys and close requests
    // are thrown away everywhere, input outside as with only_window;
    // painting and timers go on (the task meter, whose Stop and Cancel
    // are the only way in while a command runs).
    only_clicks,
};

enum class NativeCursor { arrow, wait, no_entry, split_v, split_h };

// Message box buttons and icons (the answer is the button: 1 OK, 2 Cancel,
// 6 Yes, 7 No).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr int ID_OK = 1;
inline constexpr int ID_CANCEL = 2;
inline constexpr int ID_YES = 6;
inline constexpr int ID_NO = 7;

// Menu item flags (menu_insert).
inline constexpr unsigned MF_GRAYED = 0x1;
inline constexpr unsigned MF_CHECKED = 0x8;
inline constexpr unsigned MF_POPUP = 0x10;      // the item opens `popup`
inline constexpr unsigned MF_SEPARATOR = 0x800;
inline constexpr unsigned MF_RIGHT = 0x4000;    // menu bar: this item and the rest at the right end

// Where the rows of a vlist come from: the list keeps only their number
// and asks for the text of a row when it shows it.  A row's text may hold
// tabs, which go to the list's tab stops.
class NativeListSource {
public:
    [[nodiscard]] virtual std::string row_text(int row) = 0;

protected:
    ~NativeListSource() = default;
};

// A field's selection: bytes from `start` to before `end` (start <= end);
// the caret stands at `end`.
struct NativeSel {
    int start = 0, end = 0;
    friend bool operator==(const NativeSel&, const NativeSel&) = default;
};

// Edits of a field that go through its own machinery (text_op).
enum class NativeTextOp {
    clear,   // deletes the selection
    copy,    // the selection to the clipboard
    cut,
    paste,   // the clipboard's text replaces the selection
    undo,
    redo,
};

// Caret moves by what the field shows (text_move): display lines, which a
// wrapping field breaks where it wraps.
enum class NativeCaretMove { line_up, line_down, line_start, line_end };

// One entry of the file dialog's filter: a name and its patterns ("*.txt").
struct NativeFileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// What the file dialog is asked (file_dialog).
struct NativeFileQuery {
    std::string title;
    std::string start;         // a file or directory to start from; may be empty
    bool save = false;         // asks for a name to write (an existing one may be chosen;
                               // whether to write over it is the caller's question)
    bool multiple = false;     // several existing files
    // What the dialog offers to show, the first chosen at start ("All files"
    // with "*" when none is given).
    std::vector<NativeFileFilter> filters;
    // A first filter "Executable files" that shows the files the user may
    // run (by their permission, not by their name).
    bool executables = false;
};

// A word the spell check questions, and what the user said (spell_ask).
struct NativeSpellQuery {
    std::string word;
    std::string context;                    // the line it stands in
    std::vector<std::string> suggestions;   // best first
};
struct NativeSpellAnswer {
    enum Kind { replace, ignore, ignore_all, stop } kind = stop;
    std::string text;   // replace: the word to put in its place
};

// A print job (print_begin; 0: none).
using NativePrintJob = std::uint32_t;
// The printer's page as a job sees it: pixels and pixels per inch, and the
// job's font measured (the width of one character and a line's height).
struct NativePrintPage {
    NativeSize page;
    int dpi_x = 0, dpi_y = 0;
    int char_width = 0, line_height = 0;
};

class NativeSystem {
public:
    virtual ~NativeSystem() = default;

    // Windows.
    virtual NativeWnd create(const NativeCreate& params) = 0;
    // Destroys the window and its children (each receiver's on_destroy
    // first, innermost last).  Nothing for 0 or a handle already gone.
    virtual void destroy(NativeWnd w) = 0;
    [[nodiscard]] virtual bool exists(NativeWnd w) const = 0;
    virtual void set_events(NativeWnd w, NativeEvents* receiver) = 0;
    [[nodiscard]] virtual NativeWnd parent(NativeWnd w) const = 0;
    [[nodiscard]] virtual std::vector<NativeWnd> children(NativeWnd w) const = 0;
    // Moves a child window under another parent (keeping its rectangle).
    virtual void set_parent(NativeWnd w, NativeWnd parent) = 0;
    [[nodiscard]] virtual int control_id(NativeWnd w) const = 0;
    [[nodiscard]] virtual NativeKind kind(NativeWnd w) const = 0;

    // Geometry: the window's rectangle in its parent's client area (the
    // screen for top-level windows), frame included; its client size.
    virtual void set_geometry(NativeWnd w, const NativeRect& r) = 0;
    [[nodiscard]] virtual NativeRect geometry(NativeWnd w) const = 0;
    // The rectangle a maximised or minimised top-level window goes back to
    // when shown normally (frame included); geometry() for the others.
    [[nodiscard]] virtual NativeRect normal_geometry(NativeWnd w) const { return geometry(w); }
    [[nodiscard]] virtual NativeSize client_size(NativeWnd w) const = 0;
    // The window size a top-level or child frame window needs for a client
    // area of `client` (caption, borders and menu bar added).
    [[nodiscard]] virtual NativeSize window_size_for(NativeWnd w, NativeSize client) const = 0;
    [[nodiscard]] virtual NativeSize screen_size() const = 0;
    // The main window's child area (where mdi_child windows live), in the
    // coordinates of those windows' rectangles: left and top are 0.
    [[nodiscard]] virtual NativeRect child_area(NativeWnd main) const = 0;
    // The sizes between which the user may size a top-level or child frame
    // window (window sizes, frame included); 0 in a direction: no limit
    // there.
    virtual void set_size_limits(NativeWnd w, NativeSize min, NativeSize max) = 0;

    // State.
    virtual void show(NativeWnd w, int show_command) = 0;
    [[nodiscard]] virtual bool is_visible(NativeWnd w) const = 0;   // shown itself
    [[nodiscard]] virtual bool is_minimized(NativeWnd w) const = 0;
    [[nodiscard]] virtual bool is_maximized(NativeWnd w) const = 0;
    virtual void enable(NativeWnd w, bool on) = 0;
    [[nodiscard]] virtual bool is_enabled(NativeWnd w) const = 0;
    virtual void raise(NativeWnd w) = 0;      // to the top, activated
    [[nodiscard]] virtual NativeWnd active_window() const = 0;   // top-level or mdi_child
    virtual void repaint(NativeWnd w) = 0;

    // Text: a control's text, a window's title.  Never notifies.
    virtual void set_text(NativeWnd w, std::string_view text) = 0;
    [[nodiscard]] virtual std::string text(NativeWnd w) const = 0;
    // A field's selection: bytes from `from` (the anchor) to before `to`
    // (the caret), as the text fields' positions below; -1 the end.
    virtual void select_text(NativeWnd w, int from, int to) = 0;

    // Focus and keys.
    virtual void set_focus(NativeWnd w) = 0;
    [[nodiscard]] virtual NativeWnd focus() const = 0;
    [[nodiscard]] virtual unsigned dialog_code(NativeWnd w) const = 0;
    // Presses a button as the user would (it notifies NC_CLICKED).
    virtual void click(NativeWnd w) = 0;

    // Buttons, lists and combo boxes.
    virtual void set_check(NativeWnd w, bool on) = 0;
    [[nodiscard]] virtual bool checked(NativeWnd w) const = 0;
    virtual void list_set_items(NativeWnd w, const std::vector<std::string>& items) = 0;
    virtual void list_set_current(NativeWnd w, int index) = 0;   // -1 none
    [[nodiscard]] virtual int list_current(NativeWnd w) const = 0;
    [[nodiscard]] virtual int list_count(NativeWnd w) const = 0;

    // Fonts: the window's font (its text and what text_extent measures);
    // the size of a text in the window's font, and its line height.
    virtual void set_font(NativeWnd w, const NativeFont& font) = 0;
    [[nodiscard]] virtual NativeSize text_extent(NativeWnd w, std::string_view text) const = 0;
    [[nodiscard]] virtual int line_height(NativeWnd w) const = 0;

    // Timers by id per window: set replaces a running one of the id.
    virtual void set_timer(NativeWnd w, int id, std::uint32_t ms) = 0;
    virtual void kill_timer(NativeWnd w, int id) = 0;

    // Events: delivers what is pending now through the current input
    // filter, and returns; true when anything was delivered.
    virtual bool pump() = 0;
    // Runs events until `keep_running` answers false (asked after each
    // event) or the application quits; the caller sets the input filter.
    virtual void run_loop(const std::function<bool()>& keep_running) = 0;
    // The input filter: a stack of modes, the top one in force.
    virtual void push_input_mode(InputMode mode, NativeWnd window = 0) = 0;
    virtual void pop_input_mode() = 0;

    virtual void set_cursor(NativeCursor c) = 0;
    virtual void beep() = 0;
    // A message box owned by `owner` (0: none), modal for the application.
    virtual int message_box(NativeWnd owner, std::string_view text, std::string_view caption,
                            unsigned flags) = 0;
    [[nodiscard]] virtual bool clipboard_has_text() const = 0;

    // The main window's status bar: two panes, 0 the wide one at the left
    // (the program's messages), 1 at the right.  Setting a text shows it at
    // once.
    virtual void set_status_text(NativeWnd main, int pane, std::string_view text) = 0;
    [[nodiscard]] virtual std::string status_text(NativeWnd main, int pane) const = 0;

    // Lists and combo boxes, line by line (the list_ calls above hold for
    // both).  Indexes past the end append; removing one past the end does
    // nothing.  A list with NS_MULTI_SELECT keeps a set of selected lines
    // beside its current (caret) line.
    virtual void list_insert(NativeWnd w, int index, std::string_view text) = 0;
    virtual void list_remove(NativeWnd w, int index) = 0;
    [[nodiscard]] virtual std::string list_text(NativeWnd w, int index) const = 0;
    virtual void list_set_selected(NativeWnd w, int index, bool on) = 0;   // -1: every line
    [[nodiscard]] virtual std::vector<int> list_selection(NativeWnd w) const = 0;  // rising
    [[nodiscard]] virtual int list_top(NativeWnd w) const = 0;       // the first line shown
    virtual void list_set_top(NativeWnd w, int index) = 0;
    [[nodiscard]] virtual int list_row_height(NativeWnd w) const = 0;

    // Tab stops of a list (NativeKind::list), as vlist_set_tab_stops below.
    virtual void list_set_tab_stops(NativeWnd w, const std::vector<int>& stops) = 0;

    // Virtual lists (NativeKind::vlist).  The list holds `rows` rows whose
    // texts `source` gives on demand (it must outlive the list or be
    // replaced); insert, remove and changed tell it what became of rows
    // since.  While redraw is off the list may gather these changes and
    // apply them when it is switched on again; what the calls below answer
    // is always up to date.  Selection calls never notify.
    virtual void vlist_set_source(NativeWnd w, NativeListSource* source, int rows) = 0;
    virtual void vlist_insert(NativeWnd w, int row, int count) = 0;
    virtual void vlist_remove(NativeWnd w, int row, int count) = 0;
    virtual void vlist_changed(NativeWnd w, int first, int last) = 0;   // inclusive
    [[nodiscard]] virtual int vlist_count(NativeWnd w) const = 0;
    virtual void vlist_set_redraw(NativeWnd w, bool on) = 0;
    virtual void vlist_select(NativeWnd w, int first, int last, bool on) = 0;  // inclusive
    [[nodiscard]] virtual std::vector<int> vlist_selection(NativeWnd w) const = 0;   // rising
    [[nodiscard]] virtual int vlist_caret(NativeWnd w) const = 0;   // -1 none
    virtual void vlist_set_caret(NativeWnd w, int row) = 0;
    [[nodiscard]] virtual int vlist_top(NativeWnd w) const = 0;
    virtual void vlist_set_top(NativeWnd w, int row) = 0;
    [[nodiscard]] virtual int vlist_row_height(NativeWnd w) const = 0;
    // Tab stops in pixels from the row's left edge, rising.
    virtual void vlist_set_tab_stops(NativeWnd w, const std::vector<int>& stops) = 0;

    // Menus.  Positions count from 0; a position past the end appends.
    // Choosing an item sends on_command(id, NC_MENU, 0) to the receiver of
    // the window whose menu bar holds it, or of track_popup's owner.
    // Destroying a menu leaves the popups it opens.
    [[nodiscard]] virtual NativeMenu menu_create(bool bar) = 0;
    virtual void menu_destroy(NativeMenu m) = 0;
    virtual void menu_insert(NativeMenu m, int pos, unsigned flags, int id, std::string_view text,
                             NativeMenu popup = 0) = 0;
    virtual void menu_remove(NativeMenu m, int pos) = 0;
    virtual void menu_enable(NativeMenu m, int pos, bool on) = 0;
    virtual void menu_check(NativeMenu m, int pos, bool on) = 0;
    [[nodiscard]] virtual int menu_count(NativeMenu m) const = 0;
    // The menu bar of a top-level, child or main window (0: none).  A
    // child's bar shows in the main window while the child is active.
    virtual void set_menu(NativeWnd w, NativeMenu bar) = 0;
    // Shows a popup at a screen point and returns when it closed (the
    // choice is sent as above).
    virtual void track_popup(NativeMenu m, NativeWnd owner, NativePoint screen) = 0;

    // Painting and the mouse, for item windows.
    virtual void set_window_cursor(NativeWnd w, NativeCursor c) = 0;   // over this window
    virtual void capture_mouse(NativeWnd w) = 0;   // every mouse event goes to w
    virtual void release_mouse() = 0;
    [[nodiscard]] virtual NativePoint cursor_pos() const = 0;   // on the screen
    [[nodiscard]] virtual NativePoint to_screen(NativeWnd w, NativePoint client) const = 0;
    // A drag feedback band over the window and its children, in its client
    // coordinates; an empty rectangle takes it away.
    virtual void set_feedback(NativeWnd w, const NativeRect& r) = 0;
    // The horizontal scroll bar of an item window: shown or not, its
    // position in 0..range.  For a scroll bar control, its position and
    // range (shown or hidden as show() does).
    virtual void set_scroll_bar(NativeWnd w, bool shown, int pos, int range) = 0;
    // Keys as they come, before anyone sees them; the observer never takes
    // one.  Answers an id for remove_key_observer.
    virtual int add_key_observer(std::function<void(const NativeKey&)> observer) = 0;
    virtual void remove_key_observer(int id) = 0;

    // Mouse presses as they come (a button down or a double click on any of
    // the program's windows, its frame included), with the window they are
    // for; like the key observers, the observer never takes one.
    virtual int add_press_observer(std::function<void(NativeWnd target)> observer) = 0;
    virtual void remove_press_observer(int id) = 0;

    // Images: PNG, SVG (drawn at `size`, else its own) and ICO files; 0
    // when the file cannot be read.  A BMP file is refused whatever its name:
    // the program reads those with its own checked reader (wingui/items/dib.h)
    // and hands over their pixels with image_from_argb.  A theme icon by its
    // name, else the file `fallback`.
    [[nodiscard]] virtual NativeImage load_image(std::string_view path, NativeSize size = {}) = 0;
    [[nodiscard]] virtual NativeImage theme_image(std::string_view name, std::string_view fallback,
                                                  NativeSize size) = 0;
    [[nodiscard]] virtual NativeSize image_size(NativeImage img) const = 0;
    virtual void free_image(NativeImage img) = 0;
    // The image a label or button shows instead of its text, or the icon
    // of a top-level, child or main window; 0 takes it away.  The window
    // does not own it.
    virtual void set_image(NativeWnd w, NativeImage img) = 0;
    // Pane 1 of the main window's status bar filled to `percent` (-1: its
    // text alone again).
    virtual void set_status_gauge(NativeWnd main, int percent) = 0;
    // A band across the top of the main window, above its child area, that
    // holds `pane` (an item window made as the main window's child):
    // `height` pixels high and as wide as the window; the child area
    // shrinks by it.  A height of 0 takes the band away and hides the pane.
    virtual void set_top_band(NativeWnd main, NativeWnd pane, int height) = 0;

    // A picture behind a top-level window's controls.
    // `img` is repeated from the top left corner of the client area, left
    // to right and row by row, until the area is covered; 0 takes it away
    // (the window's own colour again).  The window does not own it.
    virtual void set_tiled_background(NativeWnd w, NativeImage img) = 0;

    // Text fields (edit and multiline).  Positions count bytes of the
    // field's UTF-8 text (one inside a character counts as its start) and
    // -1 stands for the end; a multi-line field's line ends are LF.  What
    // code changes never notifies, but replace_selection and text_op are
    // edits as the user's are: undoable, and the field is marked modified.
    [[nodiscard]] virtual NativeSel text_selection(NativeWnd w) const = 0;
    [[nodiscard]] virtual int text_length(NativeWnd w) const = 0;
    // The caret goes after the new text.
    virtual void replace_selection(NativeWnd w, std::string_view text) = 0;
    // False when there was nothing to do (no selection to copy, nothing to
    // undo, no text on the clipboard).
    virtual bool text_op(NativeWnd w, NativeTextOp op) = 0;
    // Moves the caret (`extend`: the selection grows or shrinks with it).
    virtual void text_move(NativeWnd w, NativeCaretMove move, bool extend) = 0;
    // The first line shown, moved by `lines` (negative: up), and read.
    virtual void scroll_lines(NativeWnd w, int lines) = 0;
    [[nodiscard]] virtual int first_visible_line(NativeWnd w) const = 0;
    virtual void set_modified(NativeWnd w, bool on) = 0;
    [[nodiscard]] virtual bool is_modified(NativeWnd w) const = 0;
    virtual void set_read_only(NativeWnd w, bool on) = 0;
    // A single-line field that shows its characters as '*' (on) or plainly.
    virtual void set_password(NativeWnd w, bool on) = 0;
    [[nodiscard]] virtual bool is_password(NativeWnd w) const = 0;
    // Line wrapping of a multi-line field: 0 none (a horizontal scroll
    // bar), -1 at the field's width, n > 0 after n columns of its font.
    virtual void set_wrap(NativeWnd w, int columns) = 0;
    // Room between the field's border and its text, in pixels.
    virtual void set_text_margins(NativeWnd w, int left, int top, int right, int bottom) = 0;
    virtual void set_text_colors(NativeWnd w, NativeColor text, NativeColor background) = 0;
    // The text as shown: a LF wherever a wrapping field breaks a line.
    [[nodiscard]] virtual std::string shown_text(NativeWnd w) const = 0;
    // The field's own search dialog (and replace, when `replace`), modeless
    // over the field's window.
    virtual void text_find_dialog(NativeWnd w, bool replace) = 0;
    // Whether files may be dropped on the window (on_drop_files).
    virtual void accept_drops(NativeWnd w, bool on) = 0;

    // The clipboard's text ("" when it holds none), and setting it.
    [[nodiscard]] virtual std::string clipboard_text() const = 0;
    virtual void set_clipboard_text(std::string_view text) = 0;

    // The file dialog, modal over `owner`: the full paths chosen (one, or
    // several with `multiple`), none on Cancel.
    [[nodiscard]] virtual std::vector<std::string> file_dialog(NativeWnd owner,
                                                               const NativeFileQuery& query) = 0;
    // The font dialog, modal over `owner`, showing `initial` and offering
    // the fonts the screen can show: the font chosen, nothing on Cancel.
    [[nodiscard]] virtual std::optional<NativeFont> font_dialog(NativeWnd owner, const NativeFont& initial) = 0;

    // A picture of one bit a pixel, `width` x `height`, rows of
    // (width + 7) / 8 bytes, the highest bit first, 1 black: an image for
    // set_image and the painters (0 when it cannot be made).
    [[nodiscard]] virtual NativeImage image_from_bits(const std::uint8_t* bits, int width, int height) = 0;
    // A picture of `width` x `height` pixels 0xAARRGGBB, rows top first (0
    // when it cannot be made).
    [[nodiscard]] virtual NativeImage image_from_argb(const std::uint32_t* pixels, int width, int height) = 0;

    // The desktop's MIME database: the type a file name has by its name
    // alone ("application/octet-stream" when it tells nothing), the usual
    // suffix of a type (".pdf"; "" when it has none), and the theme's icon of
    // a type at `size` pixels (0 when the theme has none).
    [[nodiscard]] virtual std::string mime_type_for_name(std::string_view file_name) const = 0;
    [[nodiscard]] virtual std::string mime_suffix(std::string_view type) const = 0;
    [[nodiscard]] virtual NativeImage mime_icon(std::string_view type, int size) = 0;

    // The spell check's question about one word, modal over `owner`.
    [[nodiscard]] virtual NativeSpellAnswer spell_ask(NativeWnd owner, const NativeSpellQuery& query) = 0;

    // The help window: one window of its own, beside `owner`, showing the
    // HTML page at `page` (a file) scrolled to `anchor` (empty: its top).
    // Links between the help's own pages are followed in it; links out of
    // it are not.  Shown again and raised when it is open.  False when the
    // page cannot be read.
    virtual bool show_help_page(NativeWnd owner, std::string_view page, std::string_view anchor) = 0;

    // Printing.  print_begin asks for a printer (the print dialog, modal
    // over `owner`) unless a print file is set, opens the document named
    // `document` with its first page begun and `font` as its font: 0 when
    // none was chosen or the printer refused.  Positions are the page's
    // pixels.  Each call answers false when the printer failed.
    [[nodiscard]] virtual NativePrintJob print_begin(NativeWnd owner, std::string_view document,
                                                     const NativeFont& font) = 0;
    [[nodiscard]] virtual NativePrintPage print_page(NativePrintJob job) const = 0;
    virtual bool print_text(NativePrintJob job, int x, int y, std::string_view text) = 0;
    virtual bool print_new_page(NativePrintJob job) = 0;
    // Ends the document (and the job) and answers whether it was printed.
    virtual bool print_end(NativePrintJob job) = 0;
    // Later print jobs go to this PDF file without asking; empty: they ask
    // again.
    virtual void set_print_file(std::string_view path) = 0;

    // Accessibility.  The text a screen reader reads for a window that
    // paints itself (an item window): its accessible description.  A
    // window system without accessibility does nothing.
    virtual void set_accessible_text(NativeWnd w, std::string_view text) { (void)w, (void)text; }
};

// The installed window system; a program installs one before any window is
// made.  Calling native() with none installed is a bug.
NativeSystem& native();
// Installs `system` (null: none) and returns the one before; it must
// outlive its use.
NativeSystem* native_install(NativeSystem* system);
