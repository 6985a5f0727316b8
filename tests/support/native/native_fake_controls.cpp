// The fake's lists line by line, virtual lists, menus, painting, the
// mouse and images.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/native/native_fake.h"

namespace {

// Keeps the low 24 bits and writes them as "#" and six lowercase hex digits, so 0x0000FF gives
// "#0000ff". The digits follow the number itself, whatever order the colour channels have in it.
// The mask also bounds the length at seven characters, which fits the buffer.
std::string colour(NativeColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

std::string rect_text(const NativeRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Records what is drawn; text is measured as the fake measures it.
class RecordingPainter : public NativePainter {
public:
    // The font given here is what text_extent measures with until set_font replaces it.
    RecordingPainter(NativeRect update, NativeFont font) : update_(update), font_(std::move(font)) {}
    [[nodiscard]] NativeRect update_rect() const override { return update_; }
    // Each drawing call becomes one string in call order, for example "fill 0,0,10,20 #ffffff", so
    // a whole paint can be compared as a list.
    void fill_rect(const NativeRect& r, NativeColor c) override { ops.push_back("fill " + rect_text(r) + " " + colour(c)); }
    void line(int x1, int y1, int x2, int y2, NativeColor c) override {
        ops.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                      std::to_string(y2) + " " + colour(c));
    }
    void text(const NativeRect& r, std::string_view t, unsigned flags, NativeColor c) override {
        ops.push_back("text " + rect_text(r) + " " + std::to_string(flags) + " " + colour(c) + " " + std::string(t));
    }
    void set_font(const NativeFont& font) override { font_ = font; }
    [[nodiscard]] NativeSize text_extent(std::string_view t) const override {
        // Width is a fixed amount per byte: the point size, plus one from weight 700 up, or 8 when
        // no point size is set. Three bytes at 10 points bold measure 33 by 20, and without a
        // point size 24 by 16. A multi-byte UTF-8 character counts once per byte.
        const int w = font_.points > 0 ? font_.points + (font_.weight >= 700 ? 1 : 0) : 8;
        const int h = font_.points > 0 ? 2 * font_.points : 16;
        return {static_cast<int>(t.size()) * w, h};
    }
    void image(NativeImage img, int x, int y) override {
        // Handle 0 means no image, as load_image returns it on failure, so drawing it leaves no
        // record.
        if (img != 0) ops.push_back("image " + std::to_string(img) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> ops;

private:
    NativeRect update_;
    NativeFont font_;
};

// The size a PNG file says it has; none for other files.
bool png_size(const std::string& path, NativeSize& out) {
    std::ifstream in(path, std::ios::binary);
    // These 24 bytes reach just past the two numbers needed: the 8-byte signature, the first
    // chunk's length and type, then the width at offset 16 and the height at offset 20.
    unsigned char h[24];
    // A shorter file fails here with out untouched, so load_image keeps the default size it has
    // already set.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    if (h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return false;
    // PNG numbers are big-endian: the bytes 00 00 01 2C give 300.
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    out = {be(16), be(20)};
    return true;
}

}  // namespace

// Lists line by line.

void NativeFake::list_insert(NativeWnd w, int index, std::string_view text) {
    Window& win = at(w);
    const int n = static_cast<int>(win.items.size());
    // An index outside the list appends, so -1 serves as "at the end".
    if (index < 0 || index > n) index = n;
    win.items.insert(win.items.begin() + index, std::string(text));
    std::set<int> moved;
    // The selection holds row numbers, not items, so rows from the insertion point on must shift
    // with their text. Inserting at 1 turns {0,1,3} into {0,2,4}. A second set is built because
    // the keys of a set cannot be changed in place.
    for (int i : win.selected) moved.insert(i >= index ? i + 1 : i);
    win.selected = std::move(moved);
    // The index is at least 0 by now, so a current row of -1, meaning none, stays as it is.
    if (win.current >= index) ++win.current;
}

void NativeFake::list_remove(NativeWnd w, int index) {
    Window& win = at(w);
    // A bad index is ignored here, while list_insert turns it into an append.
    if (index < 0 || index >= static_cast<int>(win.items.size())) return;
    win.items.erase(win.items.begin() + index);
    std::set<int> moved;
    // The removed row leaves the selection and later ones move up: removing row 1 turns {0,1,3}
    // into {0,2}.
    for (int i : win.selected)
        if (i != index) moved.insert(i > index ? i - 1 : i);
    win.selected = std::move(moved);
    // Removing the current row leaves none current; it does not pass to a neighbour.
    if (win.current == index) win.current = -1;
    else if (win.current > index) --win.current;
}

std::string NativeFake::list_text(NativeWnd w, int index) const {
    const Window& win = windows.at(w);
    if (index < 0 || index >= static_cast<int>(win.items.size())) return {};
    return win.items[static_cast<size_t>(index)];
}

void NativeFake::list_set_selected(NativeWnd w, int index, bool on) {
    Window& win = at(w);
    const int n = static_cast<int>(win.items.size());
    // Index -1 addresses the whole list. Clearing first serves both cases, and with on set the
    // rows are then added back.
    if (index == -1) {
        win.selected.clear();
        if (on)
            for (int i = 0; i < n; ++i) win.selected.insert(i);
        return;
    }
    if (index < 0 || index >= n) return;
    if (on) win.selected.insert(index);
    else win.selected.erase(index);
}

std::vector<int> NativeFake::list_selection(NativeWnd w) const {
    const Window& win = windows.at(w);
    // A single-selection list answers from its current row and ignores the selected set. A
    // multi-selection list answers from the set, in ascending order.
    if (!(win.params.style & NS_MULTI_SELECT)) {
        if (win.current >= 0) return {win.current};
        return {};
    }
    return {win.selected.begin(), win.selected.end()};
}

int NativeFake::list_top(NativeWnd w) const { return windows.at(w).top; }

void NativeFake::list_set_top(NativeWnd w, int index) {
    Window& win = at(w);
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a low
    // bound that is not above the high one. With five items, index 9 becomes 4.
    win.top = std::clamp(index, 0, std::max(0, static_cast<int>(win.items.size()) - 1));
}

int NativeFake::list_row_height(NativeWnd w) const { return line_height(w); }

// Virtual lists.

void NativeFake::vlist_set_source(NativeWnd w, NativeListSource* source, int rows) {
    Window& win = at(w);
    // Only the pointer is kept and vlist_row calls through it later, so the source must stay alive
    // as long as rows are read.
    win.source = source;
    win.rows = std::max(0, rows);
    // Selection, caret and top row are numbers into the former rows, so they are reset with the
    // source.
    win.selected.clear();
    win.current = -1;
    win.top = 0;
}

void NativeFake::vlist_insert(NativeWnd w, int row, int count) {
    Window& win = at(w);
    if (count <= 0) return;
    // A row past the end appends, and a negative one inserts at the start, unlike list_insert,
    // which appends for both.
    row = std::clamp(row, 0, win.rows);
    win.rows += count;
    std::set<int> moved;
    // The row at the insertion point moves down too: two rows inserted at 3 turn {2,3} into {2,5}.
    for (int i : win.selected) moved.insert(i >= row ? i + count : i);
    win.selected = std::move(moved);
    if (win.current >= row) win.current += count;
}

void NativeFake::vlist_remove(NativeWnd w, int row, int count) {
    Window& win = at(w);
    if (row < 0 || row >= win.rows || count <= 0) return;
    // The count is cut to the rows that exist: with 10 rows, removing 5 at row 8 removes 2.
    count = std::min(count, win.rows - row);
    win.rows -= count;
    std::set<int> moved;
    // Rows before the gap stay, rows inside it are dropped and later ones move up. Removing two
    // rows at 3 turns {1,4,6} into {1,4}.
    for (int i : win.selected) {
        if (i < row) moved.insert(i);
        else if (i >= row + count) moved.insert(i - count);
    }
    win.selected = std::move(moved);
    // The rows after the gap must be tested first, because they would also pass the second test
    // and lose the caret.
    if (win.current >= row + count) win.current -= count;
    else if (win.current >= row) win.current = -1;
    // The top row may now lie past the end, so it is pulled back to the last row, or to 0 when no
    // rows are left.
    win.top = std::clamp(win.top, 0, std::max(0, win.rows - 1));
}

// There is nothing to refresh, since vlist_row asks the source for its text at each call.
void NativeFake::vlist_changed(NativeWnd w, int first, int last) { (void)at(w), (void)first, (void)last; }

int NativeFake::vlist_count(NativeWnd w) const { return windows.at(w).rows; }

void NativeFake::vlist_set_redraw(NativeWnd w, bool on) { at(w).redraw = on; }

void NativeFake::vlist_select(NativeWnd w, int first, int last, bool on) {
    Window& win = at(w);
    // Both ends are inclusive and trimmed to existing rows. When nothing remains, first is greater
    // than last and the loop does not run.
    first = std::max(first, 0);
    last = std::min(last, win.rows - 1);
    for (int i = first; i <= last; ++i) {
        if (on) win.selected.insert(i);
        else win.selected.erase(i);
    }
}

std::vector<int> NativeFake::vlist_selection(NativeWnd w) const {
    const Window& win = windows.at(w);
    return {win.selected.begin(), win.selected.end()};
}

int NativeFake::vlist_caret(NativeWnd w) const { return windows.at(w).current; }

void NativeFake::vlist_set_caret(NativeWnd w, int row) {
    Window& win = at(w);
    // A row out of range clears the caret instead of moving it to the nearest row. The selection
    // is left alone.
    win.current = row >= 0 && row < win.rows ? row : -1;
}

int NativeFake::vlist_top(NativeWnd w) const { return windows.at(w).top; }

void NativeFake::vlist_set_top(NativeWnd w, int row) {
    Window& win = at(w);
    win.top = std::clamp(row, 0, std::max(0, win.rows - 1));
}

int NativeFake::vlist_row_height(NativeWnd w) const { return line_height(w); }

void NativeFake::list_set_tab_stops(NativeWnd w, const std::vector<int>& stops) { at(w).tab_stops = stops; }
void NativeFake::vlist_set_tab_stops(NativeWnd w, const std::vector<int>& stops) { at(w).tab_stops = stops; }

std::string NativeFake::vlist_row(NativeWnd w, int row) {
    Window& win = at(w);
    if (!win.source || row < 0 || row >= win.rows) return {};
    return win.source->row_text(row);
}

void NativeFake::user_select(NativeWnd w, const std::vector<int>& rows) {
    Window& win = at(w);
    win.selected = {rows.begin(), rows.end()};
    // The first row given becomes current, not the lowest: {4,2} makes 4 current, while the
    // selection reads back as 2, 4.
    win.current = rows.empty() ? -1 : rows.front();
    // The parent is told after the state has changed, so its handler already reads the new
    // selection. Without a parent or a handler the change is silent.
    if (win.parent != 0 && exists(win.parent))
        if (NativeEvents* ev = at(win.parent).events) ev->on_command(win.params.control_id, NC_SELCHANGE, w);
}

void NativeFake::user_double_click(NativeWnd w, int row) {
    user_select(w, {row});
    // The handler called by user_select may have destroyed the window, so it is looked up afresh
    // before use. The parent sees NC_SELCHANGE first and NC_DBLCLK second.
    if (!exists(w)) return;
    Window& win = at(w);
    if (win.parent != 0 && exists(win.parent))
        if (NativeEvents* ev = at(win.parent).events) ev->on_command(win.params.control_id, NC_DBLCLK, w);
}

void NativeFake::user_scroll(NativeWnd w, int code, int pos) {
    Window& win = at(w);
    // Thumb codes carry a position, which is stored within the range. Other codes ignore pos,
    // leave the stored position unchanged and report it to the handler.
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) win.scroll_pos = std::clamp(pos, 0, win.scroll_range);
    const int at_pos = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? pos : win.scroll_pos;
    if (win.parent != 0 && exists(win.parent))
        if (NativeEvents* ev = at(win.parent).events) ev->on_vscroll(win.params.control_id, code, at_pos, w);
}

// Menus.

NativeMenu NativeFake::menu_create(bool bar) {
    const NativeMenu m = next_menu_++;
    menus[m].bar = bar;
    return m;
}

void NativeFake::menu_destroy(NativeMenu m) {
    menus.erase(m);
    // Windows using this menu as their bar drop the handle, so choose_menu does not search a bar
    // that is gone.
    for (auto& [w, win] : windows)
        if (win.menu == m) win.menu = 0;
}

void NativeFake::menu_insert(NativeMenu m, int pos, unsigned flags, int id, std::string_view text, NativeMenu popup) {
    auto& items = menus.at(m).items;
    const int n = static_cast<int>(items.size());
    // As in list_insert, a position outside the menu appends.
    if (pos < 0 || pos > n) pos = n;
    items.insert(items.begin() + pos, MenuItem{flags, id, std::string(text), popup});
}

void NativeFake::menu_remove(NativeMenu m, int pos) {
    auto& items = menus.at(m).items;
    if (pos >= 0 && pos < static_cast<int>(items.size())) items.erase(items.begin() + pos);
}

void NativeFake::menu_enable(NativeMenu m, int pos, bool on) {
    auto& items = menus.at(m).items;
    if (pos < 0 || pos >= static_cast<int>(items.size())) return;
    // Items are picked by position, not by id. The grey flag is what makes choose_menu refuse the
    // item.
    if (on) items[static_cast<size_t>(pos)].flags &= ~MF_GRAYED;
    else items[static_cast<size_t>(pos)].flags |= MF_GRAYED;
}

void NativeFake::menu_check(NativeMenu m, int pos, bool on) {
    auto& items = menus.at(m).items;
    if (pos < 0 || pos >= static_cast<int>(items.size())) return;
    if (on) items[static_cast<size_t>(pos)].flags |= MF_CHECKED;
    else items[static_cast<size_t>(pos)].flags &= ~MF_CHECKED;
}

int NativeFake::menu_count(NativeMenu m) const {
    auto it = menus.find(m);
    return it == menus.end() ? 0 : static_cast<int>(it->second.items.size());
}

void NativeFake::set_menu(NativeWnd w, NativeMenu bar) { at(w).menu = bar; }

void NativeFake::track_popup(NativeMenu m, NativeWnd owner, NativePoint screen) {
    // The popup must be recorded before choose_menu runs, because that is where it finds the owner
    // of a menu not held by a window's bar.
    popups.push_back({m, owner, screen});
    // The owner may fill or grey the menu here, so the queued position below refers to the menu as
    // this call leaves it.
    if (exists(owner) && at(owner).events) at(owner).events->on_init_menu(m);
    // With no queued choice the popup closes without a command.
    if (popup_choices.empty()) return;
    const int pos = popup_choices.front();
    popup_choices.pop_front();
    choose_menu(m, pos);
}

bool NativeFake::choose_menu(NativeMenu m, int pos) {
    auto it = menus.find(m);
    if (it == menus.end() || pos < 0 || pos >= static_cast<int>(it->second.items.size())) return false;
    const MenuItem item = it->second.items[static_cast<size_t>(pos)];
    // Greyed items, separators and items that open a popup send no command.
    if (item.flags & (MF_GRAYED | MF_SEPARATOR | MF_POPUP)) return false;
    // Whose menu it is: a window's bar holding it through its popups, else
    // the owner of the last tracked popup holding it.
    auto holds = [this](NativeMenu root, NativeMenu target) {
        std::vector<NativeMenu> todo{root};
        std::set<NativeMenu> seen;
        while (!todo.empty()) {
            NativeMenu cur = todo.back();
            todo.pop_back();
            // The comparison comes before the lookup, so a menu also counts as holding itself.
            if (cur == target) return true;
            // Skipping menus already seen ends the walk even if popups refer back to each other.
            if (!seen.insert(cur).second) continue;
            auto f = menus.find(cur);
            if (f == menus.end()) continue;
            for (const MenuItem& i : f->second.items)
                if (i.popup) todo.push_back(i.popup);
        }
        return false;
    };
    NativeWnd owner = 0;
    // The loop does not stop at a match, so if several bars hold the menu, the last window in map
    // order is taken.
    for (const auto& [w, win] : windows)
        if (win.menu != 0 && holds(win.menu, m)) owner = w;
    if (owner == 0)
        for (auto p = popups.rbegin(); p != popups.rend() && owner == 0; ++p)
            if (holds(p->menu, m)) owner = p->owner;
    // True is returned only after a handler has been given the command.
    if (owner == 0 || !exists(owner) || !at(owner).events) return false;
    // Menu commands pass 0 as the window, where control notifications pass the control.
    at(owner).events->on_command(item.id, NC_MENU, 0);
    return true;
}

std::vector<std::string> NativeFake::menu_texts(NativeMenu m) const {
    std::vector<std::string> out;
    auto it = menus.find(m);
    if (it == menus.end()) return out;
    for (const MenuItem& i : it->second.items) {
        if (i.flags & MF_SEPARATOR) {
            out.emplace_back("-");
            continue;
        }
        // The marks are added from the inside out: a checked, greyed popup "File" reads
        // "(*File>)".
        std::string t = i.text;
        if (i.flags & MF_POPUP) t += ">";
        if (i.flags & MF_CHECKED) t = "*" + t;
        if (i.flags & MF_GRAYED) t = "(" + t + ")";
        out.push_back(std::move(t));
    }
    return out;
}

// Painting and the mouse.

void NativeFake::post_mouse(NativeWnd w, NativeMouse mouse) {
    // The event is only queued here; no handler runs yet.
    queue_.push_back({Event::mouse, w, {}, 0, mouse});
}

std::vector<std::string> NativeFake::paint(NativeWnd w) {
    Window& win = at(w);
    const NativeSize c = client_size(w);
    // The whole client area counts as needing paint. The painter lives only for this call, so a
    // handler must not keep a reference to it.
    RecordingPainter p({0, 0, c.cx, c.cy}, win.font);
    if (win.events) win.events->on_paint(p);
    return p.ops;
}

void NativeFake::set_window_cursor(NativeWnd w, NativeCursor c) { at(w).over = c; }
void NativeFake::capture_mouse(NativeWnd w) { captured = w; }
void NativeFake::release_mouse() { captured = 0; }
NativePoint NativeFake::cursor_pos() const { return mouse_pos; }

NativePoint NativeFake::to_screen(NativeWnd w, NativePoint client) const {
    // Positions are relative to the parent, so they add up along the chain. Point 3,4 in a child
    // at 10,20 of a window at 100,50 becomes 113,74.
    for (NativeWnd p = w; p != 0 && exists(p); p = windows.at(p).parent) {
        const NativeRect& r = windows.at(p).rect;
        client.x += r.left;
        client.y += r.top;
    }
    return client;
}

void NativeFake::set_feedback(NativeWnd w, const NativeRect& r) { at(w).feedback = r; }

void NativeFake::set_scroll_bar(NativeWnd w, bool shown, int pos, int range) {
    Window& win = at(w);
    win.scroll_shown = shown;
    // The range is set before the position, which is clamped to it: range 10 with position 15
    // stores 10.
    win.scroll_range = std::max(0, range);
    win.scroll_pos = std::clamp(pos, 0, win.scroll_range);
}

int NativeFake::add_key_observer(std::function<void(const NativeKey&)> observer) {
    // Key and press observers draw ids from one counter, so an id from here does not match a press
    // observer.
    const int id = next_observer_++;
    key_observers[id] = std::move(observer);
    return id;
}

void NativeFake::remove_key_observer(int id) { key_observers.erase(id); }

int NativeFake::add_press_observer(std::function<void(NativeWnd target)> observer) {
    const int id = next_observer_++;
    press_observers[id] = std::move(observer);
    return id;
}

void NativeFake::remove_press_observer(int id) { press_observers.erase(id); }

// Images: a file that exists loads; a PNG has the size it says, any other
// the size asked, else 32 x 32.

NativeImage NativeFake::load_image(std::string_view path, NativeSize size) {
    const std::string p(path);
    std::ifstream in(p, std::ios::binary);
    if (!in) return 0;
    // A size counts as asked only if both sides are positive, so 64 by 0 falls back to 32 by 32.
    NativeSize s = size.cx > 0 && size.cy > 0 ? size : NativeSize{32, 32};
    // An asked size wins even for a PNG, whose header is read only without one. For other files
    // png_size fails and the default stands.
    if (!(size.cx > 0 && size.cy > 0)) png_size(p, s);
    const NativeImage img = next_image_++;
    images[img] = {p, s};
    return img;
}

NativeImage NativeFake::theme_image(std::string_view name, std::string_view fallback, NativeSize size) {
    (void)name;
    // The theme name has no effect: the fallback path decides the image, and a missing file gives
    // 0.
    return load_image(fallback, size);
}

NativeSize NativeFake::image_size(NativeImage img) const {
    auto it = images.find(img);
    return it == images.end() ? NativeSize{} : it->second.size;
}

void NativeFake::free_image(NativeImage img) { images.erase(img); }

void NativeFake::set_image(NativeWnd w, NativeImage img) { at(w).image = img; }

void NativeFake::set_status_gauge(NativeWnd main, int percent) { at(main).gauge = percent; }

// The band's pane is placed across the top of the main window's client area.
void NativeFake::set_top_band(NativeWnd main, NativeWnd pane, int height) {
    Window& m = at(main);
    // No pane or no height takes the band away. The pane passed in is hidden, not destroyed, so it
    // can be shown again.
    if (pane == 0 || height <= 0) {
        if (pane != 0) at(pane).visible = false;
        m.band = 0;
        m.band_height = 0;
        return;
    }
    m.band = pane;
    m.band_height = height;
    at(pane).visible = true;
    // The width is the client width at the time of this call.
    set_geometry(pane, {0, 0, client_size(main).cx, height});
}
