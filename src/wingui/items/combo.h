#pragma once
// The combo box item: a drop-down list with the item mix-in.  Its closed
// size comes from the widest entry (or the resources' columns) and the
// text height; the height of its open list from the number of entries, at
// most the resources' rows.  Nothing done from code notifies: only the
// user's choice reaches the frame (NC_SELCHANGE through the parent).

#include <cstdint>
#include <string>
#include <string_view>

#include "wingui/items/winitem.h"

class OManager;

// Combo box styles, as callers give them.
inline constexpr std::uint32_t CBS_SIMPLE = 0x1;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x2;
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3;

class OComboBox : public WinItem, public NativeEvents {
public:
    // Takes the next item id (a control id of 0 becomes the item id),
    // resolves class List, takes rows and columns from the resources, joins
    // `parent` with `add_flags` and creates the window.
    OComboBox(OManager* parent, std::uint32_t style, int control_id, std::uint32_t add_flags);

    // The closed size; it also works out the open list's height
    // (DropDownHeight).
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;

    // Works the sizes out again for the present entries.
    void FitDropDown();
    // The height of the open combo: its own and that of its list of
    // min(entries, rows) lines (one less for a drop-down with an entry
    // selected, which shows that entry in its field), at least one line.
    [[nodiscard]] int DropDownHeight() const { return drop_height; }

    [[nodiscard]] int GetCount() const;
    [[nodiscard]] int GetCurSel() const;
    void SetCurSel(int index);   // -1 none
    // The selected entry; false when none.
    bool GetSelectedText(std::string& out) const;
    int AddString(std::string_view text);
    // Adds until `strings` ends (a null entry); the last index, -1 for none.
    int AddStrings(const char* const* strings);
    void ResetContent();
    [[nodiscard]] std::string GetText(int index) const;

    void on_destroy() override { wnd = 0; }

    std::uint32_t style = 0;
    int drop_height = 0;
    int rows = 50;
    int columns = 0;
};
