/*
 * Draws a bar of column headers above a child list and lets the user resize, retype, split, remove
 * and sort the columns. The columns live in an ExtsummList held by pointer; headers has one more
 * entry, "Flags", in front, so header i describes column i - 1. Column widths are weights, shares
 * of the list's total, while headers are placed in pixels that Layout works out from character
 * counts. An edit changes the list first, then ApplyColumns writes it out and updates the frames,
 * which may rebuild the headers on the way. Pointers to columns or headers must therefore not be
 * used after that call.
 */
#include "wingui/windows/colbar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "shell/front_end.h"
#include "wingui/frames/framedb.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemdraw.h"
#include "wingui/items/resdata.h"

// A row's number is its type. It also serves as the offset of its menu command from HM_TYPE_FIRST
// and as the index into kTypeOrder, so a change in the order of rows must be made there too. A
// format is recognised by exact text, and an empty sort option turns Sort off for that type.
const std::array<HeaderColumnType, HEADER_TYPE_COUNT> g_headerColumnTypes = {{
    {"Author", "%a", "Author", "-a"},
    {"Byte Count", "%c", "Bytes", "-l"},
    {"From", "%f", "From", "-a"},
    {"Line Count", "%l", "Lines", "-l"},
    {"(Line Count)", "(%l)", "Lines", "-l"},
    {"Name", "%n", "Name", "-a"},
    {"Subject", "%s", "Subject", "-s"},
    {"To", "%t", "To", ""},
    {"Time", "%T", "Time", ""},
    {"Date", "%M %-2N", "Date", "-d"},
}};

namespace {

// Where each type row stands in the menu, and the other entries after them.
constexpr std::array<int, HEADER_TYPE_COUNT> kTypeOrder = {1, 7, 2, 8, 9, 0, 4, 3, 6, 5};
// These are positions in the menu, not command ids. The ten types take 0 to 9 and the separator
// 10, so Split is at 11, Remove at 12 and Sort at 13.
constexpr int kSplitPos = HEADER_TYPE_COUNT + 1;
constexpr int kRemovePos = HEADER_TYPE_COUNT + 2;
constexpr int kSortPos = HEADER_TYPE_COUNT + 3;

// The "Flags" column is this many characters wide.
constexpr int kFlagsChars = 9;
// AdjustWeight raises a small total to at least this before adding a move.
constexpr int32_t kFineTotal = 100000;


// -1 means a format outside the table; such a column is captioned "?", has no tick in the menu and
// cannot be sorted from it.
int type_of_format(const std::string& text) {
    for (int t = 0; t < HEADER_TYPE_COUNT; ++t)
        if (g_headerColumnTypes[static_cast<size_t>(t)].format == text) return t;
    return -1;
}

// Summed in 64 bits so that callers can compare the result with INT32_MAX before narrowing it.
int64_t weight_sum(const ExtsummList& list) {
    int64_t s = 0;
    for (const ExtsummColumn& c : list.columns) s += c.width;
    return s;
}

}  // namespace

// The order matters: the id is assigned before MakeWindow because it is passed as the control id,
// and the line height can be asked for once the window exists.
OHeaderManager::OHeaderManager(OManager* parent_manager, std::uint32_t add_flags, std::uint32_t second) {
    (void)second;
    AssignItemId();
    SetResourceClass(parent_manager, 0);
    if (parent_manager) parent_manager->AddChild(this, add_flags | 2);
    NativeCreate params;
    params.kind = NativeKind::item;
    params.style = NS_MOUSE;
    params.control_id = id;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
    header_height = native().line_height(wnd) + 2;
    LoadMenu();
}

OHeaderManager::~OHeaderManager() {
    // This forgets the list and drops the headers; the columns themselves are not freed.
    SetColumns(nullptr);
    // Going away in the middle of a drag would otherwise leave the mouse captured for this window.
    if (dragging) native().release_mouse();
    if (menu != 0) native().menu_destroy(menu);
}

void OHeaderManager::LoadMenu() {
    NativeSystem& ns = native();
    menu = ns.menu_create(false);
    for (int pos = 0; pos < HEADER_TYPE_COUNT; ++pos) {
        // Inverts kTypeOrder, to insert entries in rising position: position 0 is found at index
        // 5, so Name comes first, and position 1 at index 0, Author. Each position must occur once
        // in the table, or the search runs off its end and `t` is no valid type.
        const auto t = static_cast<size_t>(std::find(kTypeOrder.begin(), kTypeOrder.end(), pos) - kTypeOrder.begin());
        ns.menu_insert(menu, pos, 0, HM_TYPE_FIRST + static_cast<int>(t), g_headerColumnTypes[t].menu_text);
    }
    ns.menu_insert(menu, HEADER_TYPE_COUNT, MF_SEPARATOR, 0, "");
    ns.menu_insert(menu, kSplitPos, 0, HM_SPLIT_COLUMN, "Split Column");
    ns.menu_insert(menu, kRemovePos, 0, HM_REMOVE_COLUMN, "Remove Column");
    ns.menu_insert(menu, kSortPos, 0, HM_SORT_COLUMN, "Sort");
}

void OHeaderManager::AddChild(WinItem* child, std::uint32_t add_flags) { OManager::AddChild(child, add_flags); }

// The character width is measured in the list's window, so a new list calls for a new measurement
// and layout.
void OHeaderManager::SetListBox(WinItem* list) {
    list_box = list;
    MeasureCharWidth();
    InvalidateLayout();
}

// Null for header 0 (Flags), for -1 and past the end, so the callers' one null test covers a
// `current` that names no column. The pointer leads into the vector and does not outlast a split
// or a removal.
ExtsummColumn* OHeaderManager::ColumnOf(int header) const {
    if (!columns || header < 1 || header > static_cast<int>(columns->columns.size())) return nullptr;
    return &columns->columns[static_cast<size_t>(header - 1)];
}

// Rebuilds the headers from `list`, which must stay alive while it is set here; null leaves the
// bar empty.
void OHeaderManager::SetColumns(ExtsummList* list) {
    headers.clear();
    columns = list;
    if (!list) return;
    headers.push_back({"Flags", 0, -1, 0, 0, HC_FIXED});
    for (const ExtsummColumn& c : list->columns) {
        HeaderColumn h;
        h.type = type_of_format(c.text);
        h.caption = h.type < 0 ? "?" : std::string(g_headerColumnTypes[static_cast<size_t>(h.type)].caption);
        if (c.flags & EXTSUMM_RIGHT) h.flags |= HC_RIGHT;
        headers.push_back(std::move(h));
    }
    MeasureColumns();
    InvalidateLayout();
    InvalidatePreferredSize();
    if (wnd != 0) {
        native().repaint(wnd);
        // The weights just given are taken to suit the present width. Recording it keeps the next
        // Layout from scaling them as if the window had been resized.
        const int width = native().client_size(wnd).cx;
        // A window with no room for columns has no width to fit them to.
        if (width > kFlagsChars * char_width) last_width = width;
    }
}

void OHeaderManager::MeasureCharWidth() {
    // The list counts its width in characters as wide as its "0" (which is
    // what the summary format is laid out for): the headers must too.
    const NativeWnd from = list_box && list_box->GetWnd() != 0 ? list_box->GetWnd() : wnd;
    if (from == 0) return;
    // At least 1, because Layout and ClampDrag divide by it.
    char_width = std::max(1, native().text_extent(from, "0").cx);
}

void OHeaderManager::MeasureColumns() {
    if (wnd == 0) return;
    NativeSystem& ns = native();
    header_height = ns.line_height(wnd) + 2;
    for (size_t i = 0; i < headers.size(); ++i) {
        HeaderColumn& h = headers[i];
        const int text = ns.text_extent(wnd, h.caption).cx;
        // Room for the caption with a margin, but not less than two characters. With 8-pixel
        // characters a 30-pixel caption gives 38, and a 5-pixel one gives 16 rather than 13.
        h.min_width = std::max(text + (i == 0 ? 16 : 8), 2 * char_width);
    }
}

NativeSize OHeaderManager::ComputePreferredSize(const SizeRequest& req) {
    NativeSize out{1, 1};
    if (!children.empty()) {
        SizeRequest c = req;
        children.front()->GetPreferredSize(c);
        out = {c.width, c.height};
    }
    MeasureCharWidth();
    MeasureColumns();
    // The extra pixel is the line on_paint draws under the bar; Layout starts the child below it.
    out.cy += header_height + 1;
    return out;
}

void OHeaderManager::Layout() {
    OManager::Layout();
    if (children.empty() || wnd == 0) return;
    NativeSystem& ns = native();
    MeasureCharWidth();
    MeasureColumns();
    const NativeSize client = ns.client_size(wnd);
    const int width = client.cx;
    const int cw = char_width;
    // Rounded down to whole characters: 403 pixels at 8 each give 400.
    usable_width = width / cw * cw;
    const int avail = width - kFlagsChars * cw;
    if (!headers.empty()) {
        headers[0].x = 0;
        headers[0].width = kFlagsChars * cw;
        std::vector<int> stops;
        int x = headers[0].width;
        for (size_t i = 1; i < headers.size(); ++i) {
            const ExtsummColumn* c = ColumnOf(static_cast<int>(i));
            headers[i].x = x;
            headers[i].width = c ? c->characters * cw : 0;
            // Stops are collected for the columns after Flags, each at the left edge of its
            // header.
            stops.push_back(x);
            x += headers[i].width;
        }
        HeaderColumn& last = headers.back();
        // The last header runs to the window's edge, so its width need not be a whole number of
        // characters; in a window too narrow to reach it, it is 0.
        if (headers.size() > 1) last.width = std::max(0, width - last.x);
        // The rows' tab stops are where the headers begin.
        WinItem* list = children.front();
        if (list->GetWnd() != 0 && ns.kind(list->GetWnd()) == NativeKind::vlist)
            ns.vlist_set_tab_stops(list->GetWnd(), stops);
    }
    const int top = headers.empty() ? 0 : header_height + 1;
    // A window shorter than the bar gives the child no height instead of a bottom above its top.
    children.front()->SetGeometry({0, top, client.cx, std::max(top, client.cy)});
    // Compared with the recorded width, so a layout run for another reason leaves the weights
    // alone.
    if (width != last_width) FitColumnsToWidth(avail, width);
}

void OHeaderManager::FitColumnsToWidth(int avail, int new_width) {
    // A minimised window, or one narrower than the Flags column, shows no
    // columns: nothing to fit, and its width is not one to come back from.
    if (avail <= 0) return;
    const int old_avail = last_width - kFlagsChars * char_width;
    // The first width seen, or one that follows a width without room, gives no ratio to scale by,
    // so it is just recorded.
    if (last_width == 0 || old_avail <= 0 || !columns || columns->columns.empty()) {
        last_width = new_width;
        return;
    }
    last_width = new_width;
    ExtsummList& list = *columns;
    const int32_t old_total = list.total;
    // The total grows with the room, so an unchanged weight keeps its pixels and the last column
    // takes up the difference. From 400 to 500 pixels, a total of 100 becomes 125: a weight of 40
    // stays at 160 pixels, and a last weight of 20 becomes 45.
    const double scaled = static_cast<double>(old_total) * avail / old_avail;
    if (scaled < 1 || scaled > INT32_MAX / 2) return;
    const auto new_total = static_cast<int32_t>(scaled);
    ExtsummColumn& tail = list.columns.back();
    // The last column keeps at least the share of its header's minimum
    // width: narrowing squeezes every column then, and none is dropped.
    const int min_px = headers.size() > 1 ? headers.back().min_width : 2 * char_width;
    const auto floor_weight =
        std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(min_px) * new_total / avail)));
    // May be negative when narrowing. From 400 to 200 pixels a total of 100 becomes 50, and a last
    // weight of 20 would be -30; with a 40-pixel minimum the floor is 10. The other weights, 80
    // together, stay as they are, so the total is stored as 90 and each column gets a smaller
    // share.
    const int64_t wanted = static_cast<int64_t>(tail.width) + (new_total - old_total);
    const int64_t rest = weight_sum(list) - tail.width;
    const int64_t weight = std::max(wanted, floor_weight);
    if (rest + weight > INT32_MAX) return;
    tail.width = static_cast<int32_t>(weight);
    list.total = static_cast<int32_t>(rest + weight);
}

// Finds a boundary within 4 pixels of `x` and gives the header on its left, the one a drag widens
// or narrows. The boundary after Flags is refused because that header is fixed, so a hit is 1 or
// more.
int OHeaderManager::HitTestSeparator(int x) const {
    for (size_t i = 1; i < headers.size(); ++i) {
        if (x < headers[i].x - 4 || x > headers[i].x + 4) continue;
        if ((headers[i].flags | headers[i - 1].flags) & HC_FIXED) return -1;
        return static_cast<int>(i) - 1;
    }
    return -1;
}

// Limits a drag so that both neighbours keep their minimum widths, then rounds it to whole
// characters. 0 means no move.
int OHeaderManager::ClampDrag(int i, int delta) const {
    if (i < 1 || i + 1 >= static_cast<int>(headers.size())) return 0;
    const HeaderColumn& left = headers[static_cast<size_t>(i)];
    const HeaderColumn& right = headers[static_cast<size_t>(i) + 1];
    const int lo = left.min_width - left.width;
    const int hi = right.width - right.min_width;
    // The pair is too narrow to satisfy both minimums, whichever way the separator goes.
    if (lo > hi) return 0;
    int d = std::clamp(delta, lo, hi);
    const int cw = char_width;
    const int half = d < 0 ? -(cw / 2) : cw / 2;
    // Half a character is added away from zero, so the division rounds to the nearest. With
    // 8-pixel characters, a left header of 80 and a minimum of 36, a drag of -50 is clamped to -44
    // and rounded to -48, then raised to -40 below.
    d = (d + half) / cw * cw;
    // Rounding to whole characters must not undo the minimum widths.
    while (d < lo) d += cw;
    while (d > hi) d -= cw;
    // If no whole-character step lies between the limits, the separator stays put.
    return d < lo ? 0 : d;
}

// drag_current has been through ClampDrag, so the line shows where the separator will land. The
// headers do not change until the button is released.
void OHeaderManager::DrawDragLine() {
    if (wnd == 0 || current < 0 || current >= static_cast<int>(headers.size())) return;
    const HeaderColumn& left = headers[static_cast<size_t>(current)];
    const int x = left.x + left.width + (drag_current.x - drag_start.x);
    native().set_feedback(wnd, {x, 0, x + 1, native().client_size(wnd).cy});
}

// Moves `delta` pixels from the right neighbour to the left one, or back when negative, first in
// the headers and then as weights in the list. The last header has no right neighbour, so it is
// refused.
void OHeaderManager::MoveSeparator(int i, int delta) {
    if (i < 1 || i + 1 >= static_cast<int>(headers.size())) return;
    headers[static_cast<size_t>(i)].width += delta;
    headers[static_cast<size_t>(i) + 1].x += delta;
    headers[static_cast<size_t>(i) + 1].width -= delta;
    const int avail = usable_width - kFlagsChars * char_width;
    AdjustWeight(i, delta, avail);
    AdjustWeight(i + 1, -delta, avail);
    // Both moves are made against one total; a weight held at 1 may leave
    // the sum off it.
    if (columns) columns->total = static_cast<int32_t>(std::min<int64_t>(weight_sum(*columns), INT32_MAX));
    ApplyColumns();
}

void OHeaderManager::AdjustWeight(int i, int delta, int avail) {
    ExtsummColumn* col = ColumnOf(i);
    if (!col || avail <= 0) return;
    ExtsummList& list = *columns;
    // A one-character move must not vanish in small integer weights; a
    // factor of 1 would never get there.
    const int32_t factor = std::max(2, char_width);
    int32_t total = list.total;
    // With 8-pixel characters over 400 pixels and a total of 10, a one-character move is worth 0.2
    // and would be cut to nothing. Scaled by 8 until it passes the limit, the total is 327680 and
    // the move is worth 6553. A total of 0 would not grow, hence the first test.
    while (total > 0 && total < kFineTotal) {
        total *= factor;
        extsumm_scale(list, total);
    }
    const double added = static_cast<double>(delta) * total / avail;
    const auto weight = static_cast<int64_t>(col->width) + static_cast<int64_t>(added);
    // A weight of at least 1 keeps the column in existence however far it is narrowed.
    col->width = static_cast<int32_t>(std::clamp<int64_t>(weight, 1, INT32_MAX / 2));
}

void OHeaderManager::ApplyColumns() {
    if (!columns) return;
    {
        GuiWaitCursor wait;
        (void)extsumm_write_spec(*columns);
        // The update can come back into SetColumns and replace both `columns` and `headers`, which
        // is why `columns` is tested again afterwards.
        frame_db().UpdateAll(0);
    }
    // The summaries pane rebuilds the headers from the variable; without
    // one the bar still shows what it wrote.
    if (columns && headers.size() != columns->columns.size() + 1) SetColumns(columns);
}

// Works on `current`, the header under the right click that opened the menu, as the other menu
// commands do.
void OHeaderManager::SetColumnType(int type) {
    ExtsummColumn* col = ColumnOf(current);
    if (!col || type < 0 || type >= HEADER_TYPE_COUNT) return;
    headers[static_cast<size_t>(current)].type = type;
    col->text = std::string(g_headerColumnTypes[static_cast<size_t>(type)].format);
    ApplyColumns();
}

void OHeaderManager::OnSplitColumn() {
    if (!ColumnOf(current)) return;
    (void)extsumm_split(*columns, static_cast<size_t>(current - 1));
    // The number of columns may have changed, so the headers are rebuilt here unless the update
    // has already done it.
    ApplyColumns();
}

void OHeaderManager::OnRemoveColumn() {
    if (!ColumnOf(current)) return;
    (void)extsumm_remove(*columns, static_cast<size_t>(current - 1));
    ApplyColumns();
}

void OHeaderManager::OnSortColumn() {
    if (!ColumnOf(current) || !frame) return;
    const int type = headers[static_cast<size_t>(current)].type;
    if (type < 0) return;
    const std::string_view option = g_headerColumnTypes[static_cast<size_t>(type)].sort_option;
    // Formats outside the table and types without an option, such as To and Time, do nothing.
    // Author runs "sort -i -a".
    if (option.empty()) return;
    (void)frame->ExecCommand("sort -i " + std::string(option), 0);
}

void OHeaderManager::OnToggleRightAlign() {
    ExtsummColumn* col = ColumnOf(current);
    if (!col) return;
    col->flags ^= EXTSUMM_RIGHT;
    ApplyColumns();
}

bool OHeaderManager::on_command(int cmd_id, int code, NativeWnd from) {
    if (code == NC_MENU) {
        // The reverse of LoadMenu, which gave each type the id HM_TYPE_FIRST plus its number.
        if (cmd_id >= HM_TYPE_FIRST && cmd_id < HM_TYPE_FIRST + HEADER_TYPE_COUNT) {
            SetColumnType(cmd_id - HM_TYPE_FIRST);
            return true;
        }
        switch (cmd_id) {
            case HM_SPLIT_COLUMN: OnSplitColumn(); return true;
            case HM_REMOVE_COLUMN: OnRemoveColumn(); return true;
            case HM_SORT_COLUMN: OnSortColumn(); return true;
            case HM_RIGHT_ALIGN: OnToggleRightAlign(); return true;
            default: break;
        }
    }
    return OManager::on_command(cmd_id, code, from);
}

bool OHeaderManager::on_mouse(const NativeMouse& m) {
    NativeSystem& ns = native();
    switch (m.kind) {
        case NativeMouse::down:
            if (m.button == 1) {
                const int hit = HitTestSeparator(m.x);
                if (hit < 0) return false;
                // With the mouse captured, moves and the release still arrive when the pointer
                // leaves the bar.
                ns.capture_mouse(wnd);
                dragging = true;
                // Both points start equal, so a click without a move gives a delta of 0 and
                // changes no column.
                drag_start = drag_current = {m.x, m.y};
                current = hit;
                DrawDragLine();
                return true;
            }
            if (m.button == 2) {
                current = -1;
                for (size_t i = 0; i < headers.size(); ++i)
                    if (headers[i].x <= m.x && m.x < headers[i].x + headers[i].width) current = static_cast<int>(i);
                // Flags and the space beyond the headers have no menu, but the click still counts
                // as handled.
                if (current < 1) return true;
                const HeaderColumn& h = headers[static_cast<size_t>(current)];
                // A copy, because a command from the popup may rebuild `headers` and leave `h`
                // dangling; the tick is cleared afterwards by this saved value.
                const int type = h.type;
                const bool sorts = type >= 0 && !g_headerColumnTypes[static_cast<size_t>(type)].sort_option.empty();
                if (type >= 0) ns.menu_check(menu, kTypeOrder[static_cast<size_t>(type)], true);
                ns.menu_enable(menu, kSortPos, sorts);
                // Each half must be wider than the minimum: with a minimum of 38, a width of 80
                // can be split and 76 cannot.
                ns.menu_enable(menu, kSplitPos, h.width / 2 > h.min_width);
                // The count includes Flags, so the last remaining column cannot be removed.
                ns.menu_enable(menu, kRemovePos, headers.size() > 2);
                const NativeMenu shown = menu;
                ns.track_popup(shown, wnd, ns.to_screen(wnd, {m.x, m.y}));
                // A choice may have rebuilt the headers; the menu is ours still.
                if (type >= 0) ns.menu_check(shown, kTypeOrder[static_cast<size_t>(type)], false);
                return true;
            }
            return false;
        case NativeMouse::move:
            if (dragging) {
                ns.set_window_cursor(wnd, NativeCursor::split_h);
                drag_current = {drag_start.x + ClampDrag(current, m.x - drag_start.x), m.y};
                DrawDragLine();
            } else {
                ns.set_window_cursor(wnd, HitTestSeparator(m.x) >= 0 ? NativeCursor::split_h : NativeCursor::arrow);
            }
            return true;
        case NativeMouse::up:
            if (!dragging || m.button != 1) return false;
            ns.release_mouse();
            // The drag is ended and its line erased before MoveSeparator, which may rebuild the
            // headers.
            dragging = false;
            ns.set_feedback(wnd, {});
            if (const int delta = drag_current.x - drag_start.x; delta != 0) MoveSeparator(current, delta);
            return true;
        case NativeMouse::double_click: return false;
    }
    return false;
}

void OHeaderManager::on_paint(NativePainter& p) {
    if (wnd == 0) return;
    const ItemResources* r = FindResources();
    const ItemPaintColors colors = PaintColorsOf(*this);
    p.fill_rect(p.update_rect(), CacheColor(BackgroundColor()));
    if (r && r->HasFont()) p.set_font(item_state().fonts.GetFont(r->font_index));
    constexpr NativeColor black = 0x000000;
    const int hh = header_height;
    for (const HeaderColumn& h : headers) {
        p.line(h.x, hh - 1, h.x, 0, colors.top_shadow);
        p.line(h.x, 0, h.x + h.width - 1, 0, colors.top_shadow);
        // The dark line lies one pixel left of the header, closing the right edge of the one
        // before it; for Flags it falls outside the window.
        p.line(h.x - 1, hh - 1, h.x - 1, 0, black);
        p.text({h.x, 1, h.x + h.width - 1, hh - 1}, h.caption, DT_CENTER | DT_NOCLIP, colors.foreground);
    }
    if (headers.empty()) return;
    const NativeSize client = native().client_size(wnd);
    p.line(0, hh, client.cx, hh, black);
    // The last header has no successor to draw its right edge, so it is drawn here.
    p.line(client.cx - 1, 0, client.cx - 1, hh, black);
}
