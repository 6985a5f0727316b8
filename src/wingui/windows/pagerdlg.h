#pragma once
// The Text Pager: a window that shows a text in a large-text editor and
// lets the user open, insert, save, print, search and edit it.  The pager's
// text windows (help, listings, text attachments) are Text Pagers, the
// dialog factory opens one for its frame type, and the signature editor is
// one too.  Whether the text may be edited and which file it belongs to are
// set when the page opens (Setup) and can change later.
//
// Its menu bar (PAGERMENU):
//   File: Open, Insert (editable only), Save (with a file name only),
//         Save As, Print, Close;
//   Edit: Cut and Paste (editable only), Copy, Select All, Clear,
//         Search/Replace (the editor's own), Editable (checked when it is);
//   Help: the topics "Text Pager", "Creating a Signature", "Displaying
//         Text Attachments", and the help's contents.
// File names are asked through the engine's choice question with a file
// dialog (choose_one_dyn, flags 66 to open or save, 98 to insert); Save
// writes a new file beside the target and renames it over the target, so a
// failed save leaves the old file as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/qt/native.h"
#include "wingui/frames/pager.h"

class OBigEdit;
struct Pager;

// Command ids of the menu bar.
inline constexpr int PAGER_CMD_OPEN = 2600;
inline constexpr int PAGER_CMD_INSERT = 2601;
inline constexpr int PAGER_CMD_SAVE = 2602;
inline constexpr int PAGER_CMD_SAVE_AS = 2603;
inline constexpr int PAGER_CMD_PRINT = 2604;
inline constexpr int PAGER_CMD_CLOSE = 2605;
inline constexpr int PAGER_CMD_CUT = 2606;
inline constexpr int PAGER_CMD_COPY = 2607;
inline constexpr int PAGER_CMD_PASTE = 2608;
inline constexpr int PAGER_CMD_SELECT_ALL = 2609;
inline constexpr int PAGER_CMD_CLEAR = 2610;
inline constexpr int PAGER_CMD_SEARCH = 2611;
inline constexpr int PAGER_CMD_EDITABLE = 2613;
inline constexpr int PAGER_CMD_HELP_PAGER = 2615;
inline constexpr int PAGER_CMD_HELP_SIGNATURE = 2616;
inline constexpr int PAGER_CMD_HELP_ATTACHMENTS = 2617;
inline constexpr int PAGER_CMD_HELP_CONTENTS = 2618;

class OPagerDialog : public OPagerFrame {
public:
    // Frame type FT_PAGER (the pager rows, the dialog factory) or the
    // signature editor's, with resource PAGER_RESOURCE.
    OPagerDialog(int frame_type, int resource_id);
    ~OPagerDialog() override;

    // Window, the folder pane with the status line, the text pane (read-only
    // until SetEditable, margins of 5 pixels, the focus item, unmodified),
    // the menu bar and the status bar.
    void BuildPanes() override;
    // Asks "Save changes before closing?" when the text is modified: Cancel
    // keeps the window, Yes saves (and a failed save keeps the window).
    int Close() override;
    bool OnCmdMsg(int id, int code) override;

    // From the pager: editable (PAGER_EDITABLE) and its file name.
    void Setup(const Pager& pager);
    void SetEditable(bool on);
    // Save is offered only with a name; the title is the name abbreviated.
    void SetFileName(std::string_view name);

    // The menu's operations; each answers whether it did its work.
    bool Open();
    bool Insert();
    bool Save();
    bool SaveAs();
    bool PrintText();

    [[nodiscard]] OBigEdit* TextPane() const;
    [[nodiscard]] NativeMenu MenuBar() const { return menu_bar_; }
    // The popup and position of a command's menu item; false for none.
    bool FindMenuItem(int command_id, NativeMenu& popup, int& position) const;

    bool editable = false;
    std::string file_name;

private:
    void BuildMenuBar();
    // The file's text in place of the text or at the caret; false, and the
    // text as it was, when the file cannot be read (reported).
    bool LoadFile(const std::string& path, bool at_caret);
    void EnableItem(int command_id, bool on);
    void CheckItem(int command_id, bool on);
    [[nodiscard]] bool Modified() const;

    NativeMenu menu_bar_ = 0;
    NativeMenu popups_[3] = {0, 0, 0};
};

// Registers the Text Pager as the pager rows' text window and as the
// dialog factory's frame of type FT_PAGER (windows_install).
void pager_dialog_install();
