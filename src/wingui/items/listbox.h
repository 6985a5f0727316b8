#pragma once
// The list item: every list of the windows, a native list with the item
// mix-in.  Its size comes from the resources' rows and columns (a list with
// neither fills its cell both ways).  The message summaries list (control
// id ID_SUMMARIES_LIST) holds far more rows than a list of strings should:
// its rows live outside the control, in a NativeListSource, and the window
// is a virtual list that asks the source for the rows it shows.  Every
// other list holds its lines itself.
//
// The line calls (AddString, InsertString, DeleteString, GetText) are for
// lists of strings; the row calls (SetSource, InsertRows, RemoveRows,
// RowsChanged, SetRedraw, SetTabStops) for the virtual list; the rest hold
// for both.  Nothing done from code notifies: only what the user does
// reaches the frame (NC_SELCHANGE, NC_DBLCLK, NC_DELETE through the parent
// manager).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/winitem.h"

class OManager;

// The fixed id of the message summaries list.
inline constexpr int ID_SUMMARIES_LIST = 2514;

// Window style words of lists and combo boxes, as callers give them.
inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_MULTIPLESEL = 0x0008;
inline constexpr std::uint32_t LBS_USETABSTOPS = 0x0080;
inline constexpr std::uint32_t LBS_EXTENDEDSEL = 0x0800;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;

class OListBox : public WinItem, public NativeEvents {
public:
    // Takes the next item id (a control id of 0 becomes the item id),
    // resolves class List, takes rows and columns from the resources, joins
    // `parent` with `add_flags` (plus fill height without rows, fill width
    // without columns) and creates the window.  `style` is LBS_ and WS_
    // words: LBS_EXTENDEDSEL or LBS_MULTIPLESEL make a multi-selection list.
    OListBox(OManager* parent, std::uint32_t style, int control_id, std::uint32_t add_flags);

    [[nodiscard]] bool IsVirtual() const { return virtual_rows; }
    [[nodiscard]] bool IsMultiSelect() const;

    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;

    // Average-width characters across the list; the last non-zero answer
    // while the list has no width.
    int VisibleColumnCount();
    // Whole lines the list shows at once (at least 1).
    [[nodiscard]] int VisibleLineCount() const;

    [[nodiscard]] int GetCount() const;
    // The first selected line of a multi-selection list, else the current
    // line; -1 none.
    [[nodiscard]] int GetSelectedIndex() const;
    // The selected line's text; false when none (or a virtual list, whose
    // texts are its source's).
    bool GetSelectedText(std::string& out) const;
    // Line `i` becomes the current line and the only selected one.
    void SelectIndex(int i);
    // Scrolls the least so that lines first..last are shown, first before
    // last when they do not fit.
    void EnsureVisible(int first, int last);
    void ClearSelection();
    // Every selected line, rising.
    [[nodiscard]] std::vector<int> GetSelectedIndexes() const;
    // Selects or deselects line `index` (-1: every line) of a multi-selection
    // list, or lines first..last inclusive.
    void SetSel(int index, bool on);
    void SetSelRange(int first, int last, bool on);
    [[nodiscard]] int GetCaretIndex() const;
    void SetCaretIndex(int index);
    [[nodiscard]] int GetTopIndex() const;
    void SetTopIndex(int index);
    [[nodiscard]] int GetItemHeight() const;

    // Lists of strings.  AddStrings adds until `strings` ends (a null
    // entry) and answers the last index added, -1 for no array.
    int AddString(std::string_view text);
    int InsertString(int index, std::string_view text);   // -1 or past the end: appends
    void DeleteString(int index);
    void ResetContent();
    [[nodiscard]] std::string GetText(int index) const;
    int AddStrings(const char* const* strings);

    // The virtual list: `source` gives the text of each of `rows` rows and
    // must outlive the list or be replaced; the others say what became of
    // rows since.  With redraw off the window may gather changes until it
    // is switched on again.
    void SetSource(NativeListSource* source, int rows);
    void InsertRows(int row, int count);
    void RemoveRows(int row, int count);
    void RowsChanged(int first, int last);   // inclusive
    void SetRedraw(bool on);
    void SetTabStops(const std::vector<int>& stops);

    void on_destroy() override { wnd = 0; }

    std::uint32_t style = 0;
    int rows = 1;
    int columns = 0;
    int last_visible_columns = 0;

private:
    bool virtual_rows = false;
};
