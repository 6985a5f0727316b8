#pragma once
// A window system in memory, for the table tests of items, frames and
// windows: windows are records, nothing is drawn, and the input a test
// posts is delivered by pump() through the input filter as the real one
// would deliver it.  Fonts are fixed: every character is 8 pixels wide and
// a line 16 high in the default font, and in a font of p points set with
// set_font p pixels wide (p + 1 when bold) and 2p high; a frame window adds
// 8 x 30 pixels of borders and caption.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/native.h"

class NativeFake : public NativeSystem {
public:
    struct Window {
        NativeCreate params;
        NativeWnd parent = 0;
        NativeRect rect;
        bool visible = false;
        bool enabled = true;
        bool minimized = false;
        bool maximized = false;
        std::string text;
        NativeEvents* events = nullptr;
        bool checked = false;
        std::vector<std::string> items;
        int current = -1;
        int sel_from = 0, sel_to = 0;
        std::map<int, std::uint32_t> timers;   // id -> elapse in ms
        std::vector<NativeWnd> children;
        int repaints = 0;
        NativeSize min_track{0, 0}, max_track{0, 0};   // set_size_limits
        std::string status[2];                         // a main window's status panes
        NativeFont font;                               // set_font
    };

    // Installs itself; the destructor puts back the system before it.
    NativeFake();
    ~NativeFake() override;

    // Input a test posts; pump() delivers it.
    void post_key(NativeWnd target, NativeKey key);
    void post_click(NativeWnd w);            // a button press, a click on any window
    void post_timer(NativeWnd w, int id);    // a timer of the window came due
    void post_activate(NativeWnd w);
    // Fires every running timer once (as if their time had passed), in
    // order of window and id; returns how many fired.
    int fire_timers();

    // What the fake recorded.
    std::map<NativeWnd, Window> windows;
    std::vector<std::string> boxes;         // caption + "|" + text of each message box
    std::deque<int> box_answers;            // answers for message boxes (default ID_OK)
    int beeps = 0;
    NativeCursor cursor = NativeCursor::arrow;
    std::vector<InputMode> modes;           // the filter stack, bottom first
    std::vector<NativeWnd> mode_windows;
    int dropped = 0;                        // events thrown away by the filter
    bool clipboard_text = false;

    [[nodiscard]] Window& at(NativeWnd w);
    // The first window with this accessible name or control id; 0 none.
    [[nodiscard]] NativeWnd find_name(std::string_view name) const;
    [[nodiscard]] NativeWnd find_id(NativeWnd under, int control_id) const;

    NativeWnd create(const NativeCreate& params) override;
    void destroy(NativeWnd w) override;
    [[nodiscard]] bool exists(NativeWnd w) const override;
    void set_events(NativeWnd w, NativeEvents* receiver) override;
    [[nodiscard]] NativeWnd parent(NativeWnd w) const override;
    [[nodiscard]] std::vector<NativeWnd> children(NativeWnd w) const override;
    void set_parent(NativeWnd w, NativeWnd parent) override;
    [[nodiscard]] int control_id(NativeWnd w) const override;
    [[nodiscard]] NativeKind kind(NativeWnd w) const override;
    void set_geometry(NativeWnd w, const NativeRect& r) override;
    [[nodiscard]] NativeRect geometry(NativeWnd w) const override;
    [[nodiscard]] NativeSize client_size(NativeWnd w) const override;
    [[nodiscard]] NativeSize window_size_for(NativeWnd w, NativeSize client) const override;
    [[nodiscard]] NativeSize screen_size() const override { return {1024, 768}; }
    [[nodiscard]] NativeRect child_area(NativeWnd main) const override;
    void show(NativeWnd w, int show_command) override;
    [[nodiscard]] bool is_visible(NativeWnd w) const override;
    [[nodiscard]] bool is_minimized(NativeWnd w) const override;
    [[nodiscard]] bool is_maximized(NativeWnd w) const override;
    void enable(NativeWnd w, bool on) override;
    [[nodiscard]] bool is_enabled(NativeWnd w) const override;
    void raise(NativeWnd w) override;
    [[nodiscard]] NativeWnd active_window() const override { return active; }
    void repaint(NativeWnd w) override;
    void set_text(NativeWnd w, std::string_view text) override;
    [[nodiscard]] std::string text(NativeWnd w) const override;
    void select_text(NativeWnd w, int from, int to) override;
    void set_focus(NativeWnd w) override;
    [[nodiscard]] NativeWnd focus() const override { return focused; }
    [[nodiscard]] unsigned dialog_code(NativeWnd w) const override;
    void click(NativeWnd w) override;
    void set_check(NativeWnd w, bool on) override;
    [[nodiscard]] bool checked(NativeWnd w) const override;
    void list_set_items(NativeWnd w, const std::vector<std::string>& items) override;
    void list_set_current(NativeWnd w, int index) override;
    [[nodiscard]] int list_current(NativeWnd w) const override;
    [[nodiscard]] int list_count(NativeWnd w) const override;
    void set_font(NativeWnd w, const NativeFont& font) override { at(w).font = font; }
    [[nodiscard]] NativeSize text_extent(NativeWnd w, std::string_view text) const override;
    [[nodiscard]] int line_height(NativeWnd w) const override;
    void set_timer(NativeWnd w, int id, std::uint32_t ms) override;
    void kill_timer(NativeWnd w, int id) override;
    bool pump() override;
    void run_loop(const std::function<bool()>& keep_running) override;
    void push_input_mode(InputMode mode, NativeWnd window) override;
    void pop_input_mode() override;
    void set_cursor(NativeCursor c) override { cursor = c; }
    void beep() override { ++beeps; }
    int message_box(NativeWnd owner, std::string_view text, std::string_view caption,
                    unsigned flags) override;
    [[nodiscard]] bool clipboard_has_text() const override { return clipboard_text; }
    void set_size_limits(NativeWnd w, NativeSize min, NativeSize max) override;
    void set_status_text(NativeWnd main, int pane, std::string_view text) override;
    [[nodiscard]] std::string status_text(NativeWnd main, int pane) const override;

private:
    struct Event {
        enum Kind { key, click, timer, activate } kind;
        NativeWnd w = 0;
        NativeKey k;
        int id = 0;
    };
    bool deliver(const Event& e);
    [[nodiscard]] bool inside(NativeWnd w, NativeWnd ancestor) const;
    [[nodiscard]] NativeWnd top_of(NativeWnd w) const;
    [[nodiscard]] NativeFont font_of(NativeWnd w) const;

    std::deque<Event> queue_;
    NativeSystem* before_ = nullptr;
    NativeWnd next_ = 1;
    NativeWnd focused = 0;
    NativeWnd active = 0;
};
