#pragma once
// The window system of native.h on Qt 6 Widgets.
//
// Every NativeKind is one widget: a plain QWidget for items (no layout;
// our managers place the children), QLabel, QGroupBox, QPushButton,
// QCheckBox, QRadioButton, QLineEdit, QPlainTextEdit, QListWidget and
// QComboBox for the controls, a QWidget window for a top-level frame, a
// QMainWindow holding a QMdiArea and a QStatusBar for the main window, and
// a QMdiSubWindow around a plain client widget for a child frame.
//
// What the implementation adds to the seam's conventions:
//  - The main window's client area is its child area (the QMdiArea's
//    viewport): client_size, window_size_for and on_size speak of it, and
//    mdi_child rectangles are in its coordinates.
//  - Keys go through one application-wide event filter: every key press
//    and release is offered to the receivers from the focused window
//    outward before the widget sees it, and Qt's own shortcuts never fire
//    inside our windows (the frames' key tables own the keys).
//  - The input filter's modes hold for every window of the application,
//    Qt's own dialogs and menus included, in every event loop.  A Qt modal
//    dialog or popup (a message box, a combo box's list) gets its input
//    in only_window mode.  In drain mode, clicks that would activate or
//    focus a window are thrown away; an activation the window manager has
//    already made is still reported (on_activate), since the window is
//    active whatever the filter does.
//  - Size limits hold for sizes set by code too (Qt keeps every widget
//    within them); the frames set them to the size the window has.
//  - Dropped files go to the receiver of the innermost window around where
//    they land that accepts drops (accept_drops), else to the top-level or
//    main window they land in.
//  - A window destroyed while one of its own notifications runs is taken
//    out of the table at once and its widget deleted when control is back
//    in the event loop.
//
// One QtNative exists at a time, after the QApplication (see qt_install.h).

#include <cstdint>
#include <memory>

#include "platform/qt/native.h"

class QWidget;

class QtNative : public NativeSystem {
public:
    QtNative();
    ~QtNative() override;
    QtNative(const QtNative&) = delete;
    QtNative& operator=(const QtNative&) = delete;

    // For tests and the application's own glue: the widget of a window
    // (the QMdiSubWindow of a child frame, the QMainWindow of the main
    // window); null for 0 or a handle gone.
    [[nodiscard]] QWidget* widget(NativeWnd w) const;
    // The window whose widget is `widget`, or holds it; 0 none.
    [[nodiscard]] NativeWnd handle_of(const QWidget* widget) const;
    // The interval the event dispatcher holds for a timer of the window,
    // in milliseconds; -1 when none runs.
    [[nodiscard]] long long armed_interval(NativeWnd w, int id) const;
    // How often beep() was called (the modal loop's refusals included).
    [[nodiscard]] int beeps() const;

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
    [[nodiscard]] NativeRect normal_geometry(NativeWnd w) const override;
    [[nodiscard]] NativeSize client_size(NativeWnd w) const override;
    [[nodiscard]] NativeSize window_size_for(NativeWnd w, NativeSize client) const override;
    [[nodiscard]] NativeSize screen_size() const override;
    [[nodiscard]] NativeRect child_area(NativeWnd main) const override;
    void set_size_limits(NativeWnd w, NativeSize min, NativeSize max) override;
    void show(NativeWnd w, int show_command) override;
    [[nodiscard]] bool is_visible(NativeWnd w) const override;
    [[nodiscard]] bool is_minimized(NativeWnd w) const override;
    [[nodiscard]] bool is_maximized(NativeWnd w) const override;
    void enable(NativeWnd w, bool on) override;
    [[nodiscard]] bool is_enabled(NativeWnd w) const override;
    void raise(NativeWnd w) override;
    [[nodiscard]] NativeWnd active_window() const override;
    void repaint(NativeWnd w) override;
    void set_text(NativeWnd w, std::string_view text) override;
    [[nodiscard]] std::string text(NativeWnd w) const override;
    void select_text(NativeWnd w, int from, int to) override;
    void set_focus(NativeWnd w) override;
    [[nodiscard]] NativeWnd focus() const override;
    [[nodiscard]] unsigned dialog_code(NativeWnd w) const override;
    void click(NativeWnd w) override;
    void set_check(NativeWnd w, bool on) override;
    [[nodiscard]] bool checked(NativeWnd w) const override;
    void list_set_items(NativeWnd w, const std::vector<std::string>& items) override;
    void list_set_current(NativeWnd w, int index) override;
    [[nodiscard]] int list_current(NativeWnd w) const override;
    [[nodiscard]] int list_count(NativeWnd w) const override;
    void set_font(NativeWnd w, const NativeFont& font) override;
    [[nodiscard]] NativeSize text_extent(NativeWnd w, std::string_view text) const override;
    [[nodiscard]] int line_height(NativeWnd w) const override;
    void set_timer(NativeWnd w, int id, std::uint32_t ms) override;
    void kill_timer(NativeWnd w, int id) override;
    bool pump() override;
    void run_loop(const std::function<bool()>& keep_running) override;
    void push_input_mode(InputMode mode, NativeWnd window) override;
    void pop_input_mode() override;
    void set_cursor(NativeCursor c) override;
    void beep() override;
    int message_box(NativeWnd owner, std::string_view text, std::string_view caption,
                    unsigned flags) override;
    [[nodiscard]] bool clipboard_has_text() const override;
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
    int add_press_observer(std::function<void(NativeWnd target)> observer) override;
    void remove_press_observer(int id) override;
    [[nodiscard]] NativeImage load_image(std::string_view path, NativeSize size) override;
    [[nodiscard]] NativeImage theme_image(std::string_view name, std::string_view fallback, NativeSize size) override;
    [[nodiscard]] NativeSize image_size(NativeImage img) const override;
    void free_image(NativeImage img) override;
    void set_image(NativeWnd w, NativeImage img) override;
    void set_status_gauge(NativeWnd main, int percent) override;
    void set_top_band(NativeWnd main, NativeWnd pane, int height) override;
    // Text fields, clipboard, dialogs and printing (qt_text.cpp, qt_dialogs.cpp, qt_print.cpp).
    [[nodiscard]] NativeSel text_selection(NativeWnd w) const override;
    [[nodiscard]] int text_length(NativeWnd w) const override;
    void replace_selection(NativeWnd w, std::string_view text) override;
    bool text_op(NativeWnd w, NativeTextOp op) override;
    void text_move(NativeWnd w, NativeCaretMove move, bool extend) override;
    void scroll_lines(NativeWnd w, int lines) override;
    [[nodiscard]] int first_visible_line(NativeWnd w) const override;
    void set_modified(NativeWnd w, bool on) override;
    [[nodiscard]] bool is_modified(NativeWnd w) const override;
    void set_read_only(NativeWnd w, bool on) override;
    void set_password(NativeWnd w, bool on) override;
    [[nodiscard]] bool is_password(NativeWnd w) const override;
    void set_wrap(NativeWnd w, int columns) override;
    void set_text_margins(NativeWnd w, int left, int top, int right, int bottom) override;
    void set_text_colors(NativeWnd w, NativeColor text, NativeColor background) override;
    [[nodiscard]] std::string shown_text(NativeWnd w) const override;
    void text_find_dialog(NativeWnd w, bool replace) override;
    void accept_drops(NativeWnd w, bool on) override;
    // A picture behind a window.
    void set_tiled_background(NativeWnd w, NativeImage img) override;
    [[nodiscard]] std::string clipboard_text() const override;
    void set_clipboard_text(std::string_view text) override;
    [[nodiscard]] std::vector<std::string> file_dialog(NativeWnd owner, const NativeFileQuery& query) override;
    [[nodiscard]] std::optional<NativeFont> font_dialog(NativeWnd owner, const NativeFont& initial) override;
    [[nodiscard]] NativeImage image_from_bits(const std::uint8_t* bits, int width, int height) override;
    [[nodiscard]] NativeImage image_from_argb(const std::uint32_t* pixels, int width, int height) override;
    [[nodiscard]] std::string mime_type_for_name(std::string_view file_name) const override;
    [[nodiscard]] std::string mime_suffix(std::string_view type) const override;
    [[nodiscard]] NativeImage mime_icon(std::string_view type, int size) override;
    [[nodiscard]] NativeSpellAnswer spell_ask(NativeWnd owner, const NativeSpellQuery& query) override;
    bool show_help_page(NativeWnd owner, std::string_view page, std::string_view anchor) override;  // qt_help.cpp
    [[nodiscard]] NativePrintJob print_begin(NativeWnd owner, std::string_view document,
                                             const NativeFont& font) override;
    [[nodiscard]] NativePrintPage print_page(NativePrintJob job) const override;
    bool print_text(NativePrintJob job, int x, int y, std::string_view text) override;
    bool print_new_page(NativePrintJob job) override;
    bool print_end(NativePrintJob job) override;
    void set_print_file(std::string_view path) override;

    // Accessibility.
    void set_accessible_text(NativeWnd w, std::string_view text) override;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};
