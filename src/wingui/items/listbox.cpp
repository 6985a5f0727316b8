/*
 * Puts two kinds of native list behind one interface: a plain list that holds its own strings, and
 * a virtual one whose rows come from a source. The control id given to the constructor picks the
 * kind, and the methods branch on virtual_rows to reach the matching native calls. String calls
 * work on plain lists only, while source and row calls work on virtual ones only. Without a
 * window, changes do nothing and queries return a fixed or remembered value.
 */
#include "wingui/items/listbox.h"

#include <algorithm>

#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"
#include "wingui/items/rowcol.h"

namespace {

// The width of a list's scroll bar and the height of a horizontal one.
constexpr int kScrollBarSize = 16;

// At least 1, because VisibleColumnCount divides by it.
int average_char_width(NativeWnd w) { return std::max(1, native().text_extent(w, "0").cx); }

}  // namespace

OListBox::OListBox(OManager* parent_manager, std::uint32_t list_style, int control_id, std::uint32_t add_flags)
    : style(list_style), virtual_rows(control_id == ID_SUMMARIES_LIST) {
    // The id comes first: it replaces a control id of 0 and is the key under which the list's
    // resources are looked up below. The kind of list was already settled from the control id as
    // passed.
    AssignItemId();
    if (control_id == 0) control_id = id;
    SetResourceClass(parent_manager, RC_LIST);
    // What the resources leave unset is 0: the list fills its cell that way.
    const ItemResources* r = item_state().item_resources.Get(id);
    rows = r ? r->rows : 0;
    columns = r ? r->columns : 0;
    surround = {3, 3};
    if (rows == 0) add_flags |= ADD_FILL_HEIGHT;
    if (columns == 0) add_flags |= ADD_FILL_WIDTH;
    if (parent_manager) parent_manager->AddChild(this, add_flags);

    NativeCreate params;
    params.kind = virtual_rows ? NativeKind::vlist : NativeKind::list;
    // The name screen readers (and the window tests) find the summaries by.
    if (virtual_rows) params.name = "summaries";
    // A negative id is passed on as 0.
    params.control_id = control_id > 0 ? control_id : 0;
    // Return and Delete always reach the frame (notifications 2 and 50).
    params.style = NS_KEY_NOTIFY | NS_BORDER;
    if (IsMultiSelect()) params.style |= NS_MULTI_SELECT;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

bool OListBox::IsMultiSelect() const { return (style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }

// With 20 columns of 8 pixels and a vertical scroll bar the width is 160 + 16 plus the padding.
// Rows or columns of 0 leave only padding and scroll bar, and the fill flags set by the
// constructor supply the rest.
NativeSize OListBox::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    NativeSize s{average_char_width(wnd) * columns + padding.cx, native().line_height(wnd) * rows + padding.cy};
    if (style & WS_VSCROLL) s.cx += kScrollBarSize;
    if (style & WS_HSCROLL) s.cy += kScrollBarSize;
    return s;
}

void OListBox::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

// A window narrower than one character gives 0, and the last count that was not 0 is returned
// instead.
int OListBox::VisibleColumnCount() {
    if (wnd == 0) return last_visible_columns;
    const int n = native().client_size(wnd).cx / average_char_width(wnd);
    if (n != 0) last_visible_columns = n;
    return last_visible_columns;
}

// Kept at 1 or more because VisibleLineCount divides by it.
int OListBox::GetItemHeight() const {
    if (wnd == 0) return 1;
    return std::max(1, virtual_rows ? native().vlist_row_height(wnd) : native().list_row_height(wnd));
}

// Counts whole lines: 105 pixels with rows of 20 give 5. A window lower than one row still counts
// as 1.
int OListBox::VisibleLineCount() const {
    if (wnd == 0) return 1;
    return std::max(1, native().client_size(wnd).cy / GetItemHeight());
}

int OListBox::GetCount() const {
    if (wnd == 0) return 0;
    return virtual_rows ? native().vlist_count(wnd) : native().list_count(wnd);
}

std::vector<int> OListBox::GetSelectedIndexes() const {
    if (wnd == 0) return {};
    return virtual_rows ? native().vlist_selection(wnd) : native().list_selection(wnd);
}

// Where several lines can be selected, the current line need not be a selected one, so the first
// of the selection is taken instead. -1 means nothing is selected.
int OListBox::GetSelectedIndex() const {
    if (wnd == 0) return -1;
    if (IsMultiSelect() || virtual_rows) {
        const std::vector<int> sel = GetSelectedIndexes();
        return sel.empty() ? -1 : sel.front();
    }
    return native().list_current(wnd);
}

// On false `out` is left as it was. A virtual list has no strings of its own to give.
bool OListBox::GetSelectedText(std::string& out) const {
    const int i = GetSelectedIndex();
    if (i < 0 || virtual_rows) return false;
    out = native().list_text(wnd, i);
    return true;
}

// Leaves line `i` as the only selected one and moves the caret to it. An index out of range just
// clears the selection; in a virtual list the caret then stays where it was.
void OListBox::SelectIndex(int i) {
    if (wnd == 0) return;
    if (virtual_rows) {
        ClearSelection();
        if (i < 0 || i >= GetCount()) return;
        native().vlist_select(wnd, i, i, true);
        native().vlist_set_caret(wnd, i);
        return;
    }
    if (IsMultiSelect()) {
        // A multiple-selection list keeps other lines selected otherwise.
        native().list_set_selected(wnd, -1, false);
        if (i >= 0 && i < GetCount()) native().list_set_selected(wnd, i, true);
    }
    native().list_set_current(wnd, i >= 0 && i < GetCount() ? i : -1);
}

// Scrolls no further than needed. With top 10 and 5 lines visible, a `last` of 17 makes the top
// 13, so 13 to 17 show. If `first` lies above the top it wins, even when the range is longer than
// the window.
void OListBox::EnsureVisible(int first, int last) {
    if (wnd == 0) return;
    const int visible = VisibleLineCount();
    const int top = GetTopIndex();
    if (first < top) SetTopIndex(first);
    else if (last >= top + visible) SetTopIndex(std::max(0, last - visible + 1));
}

void OListBox::ClearSelection() {
    if (wnd == 0) return;
    if (virtual_rows) {
        const int n = GetCount();
        if (n > 0) native().vlist_select(wnd, 0, n - 1, false);
        return;
    }
    native().list_set_current(wnd, -1);
    // A multiple selection can outlast the loss of the current line, so what remains is cleared
    // separately.
    if (!native().list_selection(wnd).empty()) native().list_set_selected(wnd, -1, false);
}

// Index -1 stands for all lines where several can be selected. A single-selection list has only
// its current line, so turning any index off clears it.
void OListBox::SetSel(int index, bool on) {
    if (wnd == 0) return;
    if (virtual_rows) {
        if (index == -1) SetSelRange(0, GetCount() - 1, on);
        else SetSelRange(index, index, on);
        return;
    }
    if (IsMultiSelect()) native().list_set_selected(wnd, index, on);
    else native().list_set_current(wnd, on ? index : -1);
}

// An empty range does nothing, which also covers SetSel's "all" on a virtual list without rows (0
// to -1).
void OListBox::SetSelRange(int first, int last, bool on) {
    if (wnd == 0 || last < first) return;
    if (virtual_rows) {
        native().vlist_select(wnd, first, last, on);
        return;
    }
    // SetSel comes back here only for virtual lists, which have returned above, so the two cannot
    // call each other endlessly. In a single-selection list each step replaces the one before, and
    // `last` stays selected.
    for (int i = first; i <= last; ++i) SetSel(i, on);
}

int OListBox::GetCaretIndex() const {
    if (wnd == 0) return -1;
    return virtual_rows ? native().vlist_caret(wnd) : native().list_current(wnd);
}

// In a plain list the caret is the current line, so moving it in a single-selection list also
// moves the selection.
void OListBox::SetCaretIndex(int index) {
    if (wnd == 0) return;
    if (virtual_rows) native().vlist_set_caret(wnd, index);
    else native().list_set_current(wnd, index);
}

int OListBox::GetTopIndex() const {
    if (wnd == 0) return 0;
    return virtual_rows ? native().vlist_top(wnd) : native().list_top(wnd);
}

void OListBox::SetTopIndex(int index) {
    if (wnd == 0) return;
    if (virtual_rows) native().vlist_set_top(wnd, index);
    else native().list_set_top(wnd, index);
}

// -1 asks InsertString to append; a returned -1 means that nothing was added.
int OListBox::AddString(std::string_view text) { return InsertString(-1, text); }

// An index outside the list appends: with 3 lines, 9 becomes 3, and the place really used is
// returned.
int OListBox::InsertString(int index, std::string_view text) {
    if (wnd == 0 || virtual_rows) return -1;
    const int n = native().list_count(wnd);
    if (index < 0 || index > n) index = n;
    native().list_insert(wnd, index, text);
    return index;
}

void OListBox::DeleteString(int index) {
    if (wnd != 0 && !virtual_rows) native().list_remove(wnd, index);
}

// A virtual list is emptied by detaching its source, so SetSource must be called again before it
// can show rows.
void OListBox::ResetContent() {
    if (wnd == 0) return;
    if (virtual_rows) native().vlist_set_source(wnd, nullptr, 0);
    else native().list_set_items(wnd, {});
}

std::string OListBox::GetText(int index) const {
    if (wnd == 0 || virtual_rows) return {};
    return native().list_text(wnd, index);
}

// The array ends with a null pointer. The answer is the index of the last string added, or -1 for
// a null or empty array and when an insertion fails.
int OListBox::AddStrings(const char* const* strings) {
    if (!strings) return -1;
    int last = -1;
    for (; *strings; ++strings) {
        last = AddString(*strings);
        if (last < 0) break;
    }
    return last;
}

void OListBox::SetSource(NativeListSource* source, int row_count) {
    if (wnd != 0 && virtual_rows) native().vlist_set_source(wnd, source, row_count);
}

// Passes on only where rows were added and how many; their text is the source's affair.
void OListBox::InsertRows(int row, int count) {
    if (wnd != 0 && virtual_rows) native().vlist_insert(wnd, row, count);
}

void OListBox::RemoveRows(int row, int count) {
    if (wnd != 0 && virtual_rows) native().vlist_remove(wnd, row, count);
}

// Takes a first and a last row, unlike InsertRows and RemoveRows, which take a row and a count.
void OListBox::RowsChanged(int first, int last) {
    if (wnd != 0 && virtual_rows) native().vlist_changed(wnd, first, last);
}

void OListBox::SetRedraw(bool on) {
    if (wnd != 0 && virtual_rows) native().vlist_set_redraw(wnd, on);
}

void OListBox::SetTabStops(const std::vector<int>& stops) {
    if (wnd != 0 && virtual_rows) native().vlist_set_tab_stops(wnd, stops);
}
