#pragma once
// A window system in memory, for the table tests of items, frames and
// windows: windows are records, nothing is drawn, and the input a test
// posts is delivered by pump() through the input filter as the real one
// would deliver it.  Fonts are fixed: every character is 8 pixels wide and
// a line 16 high in the default font, and in a font of p points set with
// set_font p pixels wide (p + 1 when bold) and 2p high; a frame window adds
// 8 x 30 pixels of borders and caption.

#include <deque>
#include <functional>
#include <map>
#include <set>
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
        std::set<int> selected;                        // list, vlist: selected lines
        int top = 0;                                   // list, vlist: first line shown
        NativeListSource* source = nullptr;            // vlist
        int rows = 0;                                  // vlist: its row count
        bool redraw = true;                            // vlist
        std::vector<int> tab_stops;                    // list, vlist
        NativeImage image = 0;                         // set_image
        NativeImage background = 0;                    // set_tiled_background
        bool scroll_shown = false;                     // set_scroll_bar
        int scroll_pos = 0, scroll_range = 0;
        NativeCursor over = NativeCursor::arrow;       // set_window_cursor
        NativeRect feedback;                           // set_feedback
        NativeMenu menu = 0;                           // set_menu
        int gauge = -1;                                // set_status_gauge
        NativeWnd band = 0;                            // set_top_band: the pane
        int band_height = 0;                           //   and its height
        bool modified = false;                         // text fields
        bool read_only = false;
        bool password = false;                         // set_password (NS_PASSWORD at first)
        int wrap = 0;                                  // set_wrap
        int margins[4] = {0, 0, 0, 0};                 // set_text_margins
        NativeColor fg = 0x000000, bg = 0xFFFFFF;      // set_text_colors
        int first_line = 0;                            // scroll_lines
        bool drops = false;                            // accept_drops
        std::vector<std::string> undo, redo;           // texts before each edit
        int find_dialogs = 0;                          // text_find_dialog: 1 search,
        int replace_dialogs = 0;                       //   replace
    };
    struct MenuItem {
        unsigned flags = 0;
        int id = 0;
        std::string text;
        NativeMenu popup = 0;
    };
    struct Menu {
        bool bar = false;
        std::vector<MenuItem> items;
    };
    struct Image {
        std::string path;
        NativeSize size;
    };
    struct Popup {
        NativeMenu menu = 0;
        NativeWnd owner = 0;
        NativePoint at;
    };

    // Installs itself; the destructor puts back the system before it.
    NativeFake();
    ~NativeFake() override;

    // Input a test posts; pump() delivers it.
    void post_key(NativeWnd target, NativeKey key);
    void post_click(NativeWnd w);            // a button press, a click on any window
    void post_timer(NativeWnd w, int id);    // a timer of the window came due
    void post_activate(NativeWnd w);
    // A mouse event for an item window (delivered to the window that has
    // the capture, when one has).
    void post_mouse(NativeWnd w, NativeMouse mouse);
    // Chooses item `pos` of a menu as the user would: its command goes to
    // the window whose menu bar holds the menu (through its popups), else
    // to the owner of the popup last tracked.  False for a grey item, a
    // separator, a popup or a position out of range.
    bool choose_menu(NativeMenu m, int pos);
    // The user selects exactly `rows` of a list or vlist (the caret on the
    // first) and the parent is told NC_SELCHANGE; a double click on a row
    // also tells NC_DBLCLK.
    void user_select(NativeWnd w, const std::vector<int>& rows);
    void user_double_click(NativeWnd w, int row);
    // The user moves a scroll bar control: the parent is told on_vscroll
    // with the code and, for SB_THUMBTRACK and SB_THUMBPOSITION, `pos`
    // (else the bar's position).
    void user_scroll(NativeWnd w, int code, int pos = 0);
    // Paints the window through its receiver's on_paint and answers what
    // was drawn, one line per call: "fill l,t,r,b #rrggbb", "line
    // x1,y1,x2,y2 #rrggbb", "text l,t,r,b flags #rrggbb <text>", "image n x,y".
    std::vector<std::string> paint(NativeWnd w);
    // The text a vlist shows in a row (from its source).
    [[nodiscard]] std::string vlist_row(NativeWnd w, int row);
    // The items of a menu as "text" (grey "(text)", checked "*text",
    // separator "-", popup "text>").
    [[nodiscard]] std::vector<std::string> menu_texts(NativeMenu m) const;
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
    std::string clipboard;                  // clipboard_text
    // Answers of the file dialog, spell_ask and print_begin, in order;
    // none left: Cancel, stop, no printer.
    std::deque<std::vector<std::string>> file_answers;
    std::vector<NativeFileQuery> file_queries;
    std::deque<NativeSpellAnswer> spell_answers;
    // The pages the help window was asked to show: "page#anchor".
    std::vector<std::string> help_pages;
    // Answers of the font dialog, in order (nothing: Cancel; none left:
    // Cancel), and the fonts it was opened with.
    std::deque<std::optional<NativeFont>> font_answers;
    std::vector<NativeFont> font_queries;
    std::vector<NativeSpellQuery> spell_queries;
    // A print job: its pages, each the lines printed as "x,y text".
    struct PrintJob {
        std::string document;
        NativeFont font;
        std::vector<std::vector<std::string>> pages;
        bool ended = false;
        bool fail = false;                  // set by a test: every later call fails
    };
    std::map<NativePrintJob, PrintJob> print_jobs;
    bool printer_available = true;          // false: print_begin answers 0
    std::string print_file;
    std::map<NativeMenu, Menu> menus;
    std::vector<Popup> popups;              // every track_popup, in order
    std::deque<int> popup_choices;          // positions track_popup chooses (none: it closes)
    std::map<NativeImage, Image> images;
    NativeWnd captured = 0;
    NativePoint mouse_pos;                  // cursor_pos answers it
    std::map<int, std::function<void(const NativeKey&)>> key_observers;
    std::map<int, std::function<void(NativeWnd)>> press_observers;   // told of post_click and mouse downs

    // What the user does when a loop begins (a modal frame is up): each loop
    // that starts takes the first step left and runs it before it pumps.
    std::deque<std::function<void()>> loop_steps;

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
    [[nodiscard]] bool clipboard_has_text() const override { return !clipboard.empty(); }
    void set_size_limits(NativeWnd w, NativeSize min, NativeSize max) override;
    void set_status_text(NativeWnd main, int pane, std::string_view text) override;
    [[nodiscard]] std::string status_text(NativeWnd main, int pane) const override;
    void list_insert(NativeWnd w, int index, std::string_view text) override;
    void list_remove(NativeWnd w, int index) override;
    [[nodiscard]] std::string list_text(NativeWnd w, int index) const override;
    void list_set_selected(NativeWnd w, int index, bool on) override;
    [[nodiscard]] std::vector<int> list_selection(NativeWnd w) const override;
    [[nodiscard]] int list_top(NativeWnd w) const override;
    void list_set_top(NativeWnd w, int index) override;
    [[nodiscard]] int list_row_height(NativeWnd w) const override;
    void vlist_set_source(NativeWnd w, NativeListSource* source, int rows) override;
    void vlist_insert(NativeWnd w, int row, int count) override;
    void vlist_remove(NativeWnd w, int row, int count) override;
    void vlist_changed(NativeWnd w, int first, int last) override;
    [[nodiscard]] int vlist_count(NativeWnd w) const override;
    void vlist_set_redraw(NativeWnd w, bool on) override;
    void vlist_select(NativeWnd w, int first, int last, bool on) override;
    [[nodiscard]] std::vector<int> vlist_selection(NativeWnd w) const override;
    [[nodiscard]] int vlist_caret(NativeWnd w) const override;
    void vlist_set_caret(NativeWnd w, int row) override;
    [[nodiscard]] int vlist_top(NativeWnd w) const override;
    void vlist_set_top(NativeWnd w, int row) override;
    [[nodiscard]] int vlist_row_height(NativeWnd w) const override;
    void list_set_tab_stops(NativeWnd w, const std::vector<int>& stops) override;
    void vlist_set_tab_stops(NativeWnd w, const std::vector<int>& stops) override;
    [[nodiscard]] NativeMenu menu_create(bool bar) override;
    void menu_destroy(NativeMenu m) override;
    void menu_insert(NativeMenu m, int pos, unsigned flags, int id, std::string_view text, NativeMenu popup) override;
    void menu_remove(NativeMenu m, int pos) override;
    void menu_enable(NativeMenu m, int pos, bool on) override;
    void menu_check(NativeMenu m, int pos, bool on) override;
    [[nodiscard]] int menu_count(NativeMenu m) const override;
    void set_menu(NativeWnd w, NativeMenu bar) override;
    void track_popup(NativeMenu m, NativeWnd owner, NativePoint screen) override;
    void set_window_cursor(NativeWnd w, NativeCursor c) override;
    void capture_mouse(NativeWnd w) override;
    void release_mouse() override;
    [[nodiscard]] NativePoint cursor_pos() const override;
    [[nodiscard]] NativePoint to_screen(NativeWnd w, NativePoint client) const override;
    void set_feedback(NativeWnd w, const NativeRect& r) override;
    void set_scroll_bar(NativeWnd w, bool shown, int pos, int range) override;
    int add_key_observer(std::function<void(const NativeKey&)> observer) override;
    void remove_key_observer(int id) override;
    // Mouse presses: each posted click and mouse press, as it is delivered.
    int add_press_observer(std::function<void(NativeWnd target)> observer) override;
    void remove_press_observer(int id) override;
    [[nodiscard]] NativeImage load_image(std::string_view path, NativeSize size) override;
    [[nodiscard]] NativeImage theme_image(std::string_view name, std::string_view fallback, NativeSize size) override;
    [[nodiscard]] NativeSize image_size(NativeImage img) const override;
    void free_image(NativeImage img) override;
    void set_image(NativeWnd w, NativeImage img) override;
    void set_status_gauge(NativeWnd main, int percent) override;
    void set_top_band(NativeWnd main, NativeWnd pane, int height) override;
    // Text fields: lines are LF-separated, a display line is a text line
    // (the fake never wraps), and every edit keeps the text before it for
    // undo.
    [[nodiscard]] NativeSel text_selection(NativeWnd w) const override;
    [[nodiscard]] int text_length(NativeWnd w) const override;
    void replace_selection(NativeWnd w, std::string_view text) override;
    bool text_op(NativeWnd w, NativeTextOp op) override;
    void text_move(NativeWnd w, NativeCaretMove move, bool extend) override;
    void scroll_lines(NativeWnd w, int lines) override;
    [[nodiscard]] int first_visible_line(NativeWnd w) const override;
    void set_modified(NativeWnd w, bool on) override { at(w).modified = on; }
    [[nodiscard]] bool is_modified(NativeWnd w) const override;
    void set_read_only(NativeWnd w, bool on) override { at(w).read_only = on; }
    void set_password(NativeWnd w, bool on) override { at(w).password = on; }
    [[nodiscard]] bool is_password(NativeWnd w) const override { return windows.at(w).password; }
    void set_wrap(NativeWnd w, int columns) override { at(w).wrap = columns; }
    void set_text_margins(NativeWnd w, int left, int top, int right, int bottom) override;
    void set_text_colors(NativeWnd w, NativeColor text, NativeColor background) override;
    // With a wrap of n > 0 columns, lines are broken at n characters.
    [[nodiscard]] std::string shown_text(NativeWnd w) const override;
    void text_find_dialog(NativeWnd w, bool replace) override;
    void accept_drops(NativeWnd w, bool on) override { at(w).drops = on; }
    // A picture behind a window.
    void set_tiled_background(NativeWnd w, NativeImage img) override { at(w).background = img; }
    [[nodiscard]] std::string clipboard_text() const override { return clipboard; }
    void set_clipboard_text(std::string_view text) override { clipboard = std::string(text); }
    [[nodiscard]] std::vector<std::string> file_dialog(NativeWnd owner, const NativeFileQuery& query) override;
    [[nodiscard]] std::optional<NativeFont> font_dialog(NativeWnd owner, const NativeFont& initial) override;
    // The bits are kept as the image's path: "bits WxH <hex>".
    [[nodiscard]] NativeImage image_from_bits(const std::uint8_t* bits, int width, int height) override;
    // Kept as "argb WxH" with the pixels in `argb_pixels`.
    [[nodiscard]] NativeImage image_from_argb(const std::uint32_t* pixels, int width, int height) override;
    // The MIME database is the table `mime_types` (suffix with its dot ->
    // type, case ignored); an icon is an image whose path is "mime:" + type,
    // made only for the types in `mime_icon_types`.
    [[nodiscard]] std::string mime_type_for_name(std::string_view file_name) const override;
    [[nodiscard]] std::string mime_suffix(std::string_view type) const override;
    [[nodiscard]] NativeImage mime_icon(std::string_view type, int size) override;
    [[nodiscard]] NativeSpellAnswer spell_ask(NativeWnd owner, const NativeSpellQuery& query) override;
    // Records the page and anchor; false when the page is no readable file.
    bool show_help_page(NativeWnd owner, std::string_view page, std::string_view anchor) override;
    // Pages of 600 x 800 pixels at 60 dpi; every character 6 wide, a line 10 high.
    [[nodiscard]] NativePrintJob print_begin(NativeWnd owner, std::string_view document,
                                             const NativeFont& font) override;
    [[nodiscard]] NativePrintPage print_page(NativePrintJob job) const override;
    bool print_text(NativePrintJob job, int x, int y, std::string_view text) override;
    bool print_new_page(NativePrintJob job) override;
    bool print_end(NativePrintJob job) override;
    void set_print_file(std::string_view path) override { print_file = std::string(path); }

    std::map<std::string, std::string> mime_types = {
        {".txt", "text/plain"}, {".html", "text/html"}, {".htm", "text/html"}, {".pdf", "application/pdf"},
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".zip", "application/zip"}};
    std::set<std::string> mime_icon_types = {"text/plain", "application/pdf", "image/png"};
    std::map<NativeImage, std::vector<std::uint32_t>> argb_pixels;

    // The user types `text` into a field: it replaces the selection, the
    // field is modified, and the parent is told NC_CHANGE.
    void user_type(NativeWnd w, std::string_view text);
    // Files dropped on a window (only when it accepts drops).
    bool user_drop(NativeWnd w, const std::vector<std::string>& paths);

private:
    struct Event {
        enum Kind { key, click, timer, activate, mouse } kind;
        NativeWnd w = 0;
        NativeKey k;
        int id = 0;
        NativeMouse m;
    };
    bool deliver(const Event& e);
    void observe_press(NativeWnd target);
    [[nodiscard]] bool inside(NativeWnd w, NativeWnd ancestor) const;
    [[nodiscard]] NativeWnd top_of(NativeWnd w) const;
    [[nodiscard]] NativeFont font_of(NativeWnd w) const;

    std::deque<Event> queue_;
    NativeSystem* before_ = nullptr;
    NativeWnd next_ = 1;
    NativeMenu next_menu_ = 1;
    NativeImage next_image_ = 1;
    NativePrintJob next_job_ = 1;
    int next_observer_ = 1;
    NativeWnd focused = 0;
    NativeWnd active = 0;
};
