#pragma once
// The folder selector pane: a label and a combo box of the open folders;
// choosing one switches the frame to it.  Every selector also fills the
// main window toolbar's folder combo, when there is one, and a choice
// there (which reaches the main frame's panes) switches the frame the same
// way.  The selectors find the windows' list of open folders, the frames'
// update pass and the toolbar's combo through FolderSelectorLinks
// (item_state.h), which the window layer registers.

#include <cstdint>

#include "wingui/items/frameitem.h"

class OComboBox;
class OManager;
class OStatic;
class ORowColumn;

// The fixed id of the selector's combo box, and of the toolbar's.
inline constexpr int ID_FOLDER_SELECTOR = 2512;
inline constexpr int ID_TOOLBAR_FOLDER_COMBO = 11001;

class OFolderSelector : public OFrameItem {
public:
    // Joins the frame of `parent`; a row (no wrapping) in it with the label
    // and the combo box; then every frame is asked to refresh its folder
    // lists.
    explicit OFolderSelector(OManager* parent);
    // Tells `owner_slot` (the pointer its holder keeps) that it is gone.
    ~OFolderSelector() override;

    // An info label after the combo, as wide as the row, showing the
    // frame's folder in the format of main_folder_title.
    void CreateLabel();
    // Titles (0x4) refresh the info label; the folder list (0x400), or a
    // frame whose folder changed, the combo.
    void Update(std::uint32_t bits) override;
    void RefreshInfoLabel();
    // Fills the combo (and the toolbar's) anew when the list of open
    // folders changed since it was last shown, and selects the frame's
    // folder in both.
    void RefreshFolderList();
    // The user chose an entry in `from` (the selector's combo or the
    // toolbar's): the frame switches to that folder when "folder #n"
    // succeeded; otherwise the frame's own folder is selected again.
    void SelectFolder(NativeWnd from = 0);
    // The selection changes of its combo and of the toolbar's.
    bool OnCommand(int id, int code, NativeWnd from) override;

    OStatic* label = nullptr;           // parts, owned by the row
    OStatic* info_label = nullptr;
    OComboBox* combo = nullptr;
    ORowColumn* row_column = nullptr;   // owned by the parent
    int list_version = -1;
    OFolderSelector** owner_slot = nullptr;
};
