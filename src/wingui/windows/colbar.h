#pragma once
// The column header bar over the summaries list.  It turns the shared
// column list (windows_state.h, parsed from ext_summary_fmt) into drawn
// headers: a fixed "Flags" header, then one header per column.  The user
// drags the separators between headers to resize columns and opens a
// context menu on a header to change what it shows, split it, remove it or
// sort the folder by it.  Every edit changes the shared list and writes it
// back to ext_summary_fmt (extsumm_write_spec); the summaries pane's
// variable callback then lays the columns out again (summary_fmt) and gives
// the bar its new headers (SetColumns).
//
// The bar is a manager whose only child is the summaries list box; the
// headers are records painted by the bar, not windows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/folder/summary_layout.h"
#include "wingui/items/manager.h"
#include "wingui/windows/windows_state.h"

// Commands of the bar's context menu.
inline constexpr int HM_SPLIT_COLUMN = 2600;
inline constexpr int HM_REMOVE_COLUMN = 2601;
inline constexpr int HM_SORT_COLUMN = 2602;
inline constexpr int HM_RIGHT_ALIGN = 2603;   // handled; the menu has no entry for it
inline constexpr int HM_TYPE_FIRST = 2610;    // 2610 + t chooses row t of the types

// What a header can show: the menu text of its row, the summary format a
// column of the row gets, the header's caption and the option of "sort -i"
// that sorts by it (empty: the column cannot sort).
struct HeaderColumnType {
    std::string_view menu_text;
    std::string_view format;
    std::string_view caption;
    std::string_view sort_option;
};
inline constexpr int HEADER_TYPE_COUNT = 10;
extern const std::array<HeaderColumnType, HEADER_TYPE_COUNT> g_headerColumnTypes;

// Header flags.
inline constexpr std::uint32_t HC_FIXED = 0x1;   // never dragged, no menu ("Flags")
inline constexpr std::uint32_t HC_RIGHT = 0x2;   // the column is right-aligned

struct HeaderColumn {
    std::string caption;
    int x = 0;            // left edge, in the bar's client coordinates
    int type = -1;        // row of g_headerColumnTypes; -1 when the format matches none
    int width = 0;
    int min_width = 0;
    std::uint32_t flags = 0;
};

class OHeaderManager : public OManager {
public:
    // Takes the next item id, resolves its resources from `parent`, joins
    // it with `add_flags` | 2 and makes its window; builds the context menu.
    // `second` is the builders' second placement word (unused by the bar).
    OHeaderManager(OManager* parent, std::uint32_t add_flags, std::uint32_t second);
    ~OHeaderManager() override;

    // Rebuilds the headers from `list` (null: no headers), which the bar
    // borrows from then on (the summaries pane owns it).
    void SetColumns(ExtsummList* list);
    // The list box the bar heads (its child 0); the summaries pane tells.
    void SetListBox(WinItem* list);
    // Writes the column list back to ext_summary_fmt and runs the update
    // pass, under the wait cursor.
    void ApplyColumns();

    // The menu's commands, on the current column (the last one right
    // clicked); nothing when there is none.
    void SetColumnType(int type);
    void OnSplitColumn();
    void OnRemoveColumn();
    void OnSortColumn();
    void OnToggleRightAlign();

    void Layout() override;
    void AddChild(WinItem* child, std::uint32_t add_flags) override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;

    // After the bar's width changed: the last column takes the change, the
    // others keep their width.  No column ever leaves the list here, and a
    // width that leaves no room for columns (a minimised window) changes
    // nothing; the list's variable is not written.
    void FitColumnsToWidth(int avail, int new_width);
    // The separator at client x that may be dragged: the index of the
    // header left of it, else -1.
    [[nodiscard]] int HitTestSeparator(int x) const;
    // The move `delta` of the separator right of header `i` brought within
    // the two headers' minimum widths and to whole characters.
    [[nodiscard]] int ClampDrag(int i, int delta) const;
    // Moves the separator right of header `i` by `delta` pixels and writes
    // the new weights back.
    void MoveSeparator(int i, int delta);
    // Adds `delta` pixels out of `avail` to the weight of header i's column.
    void AdjustWeight(int i, int delta, int avail);

    bool on_command(int id, int code, NativeWnd from) override;
    bool on_mouse(const NativeMouse& mouse) override;
    void on_paint(NativePainter& painter) override;

    [[nodiscard]] const std::vector<HeaderColumn>& Headers() const { return headers; }
    [[nodiscard]] NativeMenu ContextMenu() const { return menu; }
    [[nodiscard]] int CharWidth() const { return char_width; }
    [[nodiscard]] int HeaderHeight() const { return header_height; }
    [[nodiscard]] bool IsDragging() const { return dragging; }

    ExtsummList* columns = nullptr;   // borrowed: the shared column list, or none
    bool dragging = false;
    NativePoint drag_start;
    NativePoint drag_current;         // its x stays within ClampDrag
    int char_width = 8;               // the list box font's average character width
    int usable_width = 0;             // the client width in whole characters
    int last_width = 0;               // the client width the columns were fitted to; 0 none
    std::vector<HeaderColumn> headers;
    NativeMenu menu = 0;
    int current = -1;                 // the header the menu or the drag is about
    int header_height = 0;
    WinItem* list_box = nullptr;      // child 0, or none yet

private:
    void LoadMenu();
    void MeasureColumns();
    void MeasureCharWidth();
    void DrawDragLine();
    [[nodiscard]] ExtsummColumn* ColumnOf(int header) const;
};
