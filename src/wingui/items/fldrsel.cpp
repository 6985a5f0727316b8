/*
 * Keeps a pane's folder combo, and the main window toolbar's, in step with the list of open
 * folders, and turns a choice in either into a folder switch of the pane's frame. Update decides
 * from the bits which half to refresh. RefreshFolderList brings the list up to date and refills a
 * combo only when the list's version differs from the one it last showed. A pane keeps that
 * version for its own combo, while the toolbar's window and version sit in the links that all
 * selectors share, so one selector's fill serves the others.
 */
#include "wingui/items/fldrsel.h"

#include <string>
#include <vector>

#include "general/catalog.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "shell/option_list.h"
#include "uisupp/uifldr.h"
#include "wingui/items/combo.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"

namespace {

constexpr std::uint32_t kTitlesBit = 0x4;
constexpr std::uint32_t kFolderListBit = 0x400;

FolderSelectorLinks& links() { return item_state().folder_selectors; }

// Null when no list is registered; both callers test for that before using it.
FolderList* open_folders() { return links().folders ? links().folders() : nullptr; }

// A window handle can outlive its window, so a combo that no longer exists counts as none.
NativeWnd toolbar_combo() {
    const NativeWnd w = links().toolbar_combo ? links().toolbar_combo() : 0;
    return w != 0 && native().exists(w) ? w : 0;
}

void update_all_frames(std::uint32_t bits) {
    if (links().update_all_frames) links().update_all_frames(bits);
}

// The combo's lines: every entry's name, or the one line saying there is
// no open folder, disabled.
void fill_combo(NativeWnd w, const FolderList& list) {
    std::vector<std::string> names;
    for (const FolderListEntry& e : list.entries) names.push_back(e.list_text);
    // The placeholder line stands in the combo but not in list.entries, so SelectFolder's size
    // check turns down position 0 of an empty list.
    const bool any = !names.empty();
    if (!any) names.emplace_back(CATMSG(32501));
    native().list_set_items(w, names);
    native().enable(w, any);
}

}  // namespace

OFolderSelector::OFolderSelector(OManager* parent) {
    // The frame is joined first, so this pane already belongs to it when the constructor's last
    // line asks for a folder list update.
    if (parent) AttachToFrame(*parent);
    row_column = new ORowColumn(parent, RC_NO_WRAP);
    label = new OStatic(row_column, std::nullopt, SS_LEFT, 0, 0);
    combo = new OComboBox(row_column, CBS_DROPDOWNLIST, ID_FOLDER_SELECTOR, 0);
    combo->SetHeightAttach(ATTACH_CENTER);
    accept_wnd = combo->GetWnd();
    update_all_frames(kFolderListBit);
}

OFolderSelector::~OFolderSelector() {
    // The slot is cleared only while it still names this selector; a holder that has already
    // stored another one keeps it.
    if (owner_slot && *owner_slot == this) *owner_slot = nullptr;
}

void OFolderSelector::CreateLabel() {
    if (info_label) return;
    info_label = new OStatic(row_column, std::nullopt, SS_LEFT, 0, ADD_FILL_WIDTH);
    row_column->InvalidateLayout();
    update_all_frames(kTitlesBit);
}

void OFolderSelector::Update(std::uint32_t bits) {
    if (bits & kTitlesBit) RefreshInfoLabel();
    // A changed folder refreshes the combo even when the pass carries no folder list bit, since
    // the selected line has to follow the frame.
    if ((bits & kFolderListBit) || (frame && frame->IsFolderChanged())) RefreshFolderList();
}

void OFolderSelector::RefreshInfoLabel() {
    if (!info_label || !frame) return;
    msg_folder* f = frame->GetFolder();
    if (!f) return;
    const char* v = get_var("main_folder_title");
    // A variable that is set but empty counts as unset and gives the catalog's format.
    const std::string format = v && *v ? v : CATMSG(22165);
    const std::string text = format_folder_prompt(*f, format);
    if (text != info_label->Text()) info_label->SetText(text);
}

void OFolderSelector::RefreshFolderList() {
    FolderList* list = open_folders();
    if (!list || !combo || combo->GetWnd() == 0) return;
    msg_folder* f = frame ? frame->GetFolder() : nullptr;
    // The frame's folder is handed to the list before the refresh, so the version and the position
    // used below are both taken after it.
    if (f && !f->mf_name.empty()) uifldr_add(*list, *f);
    const int version = uifldr_refresh(*list);
    FolderSelectorLinks& l = links();
    const NativeWnd toolbar = toolbar_combo();
    // A toolbar made again has a new, empty combo.
    if (toolbar && (l.toolbar_filled != toolbar || l.toolbar_version != version)) {
        fill_combo(toolbar, *list);
        l.toolbar_filled = toolbar;
        l.toolbar_version = version;
    }
    if (version != list_version) {
        // The version is stored before the frames are asked to update: a refresh that comes back
        // here with the same version skips this block instead of filling and asking again.
        list_version = version;
        fill_combo(combo->GetWnd(), *list);
        combo->FitDropDown();
        combo->InvalidatePreferredSize();
        if (combo->GetParent()) combo->GetParent()->InvalidateLayout();
        update_all_frames(0);
    }
    int pos = f ? uifldr_position_of(*list, *f) : -1;
    if (pos < 0) pos = 0;
    native().list_set_current(combo->GetWnd(), pos);
    if (toolbar) native().list_set_current(toolbar, pos);
}

void OFolderSelector::SelectFolder(NativeWnd from) {
    FolderList* list = open_folders();
    if (from == 0 && combo) from = combo->GetWnd();
    // fill_combo copies the entries in order, so a position in the combo is also an index into
    // list->entries; -1 stands for no window to ask.
    const int pos = from != 0 && native().exists(from) ? native().list_current(from) : -1;
    bool switched = false;
    if (list && frame && pos >= 0 && static_cast<size_t>(pos) < list->entries.size()) {
        // The command may change the list: the entry is kept aside.
        const FolderListEntry entry = list->entries[static_cast<size_t>(pos)];
        if (uifldr_select(entry)) {
            // The frame takes whatever folder the command has made current, not one looked up from
            // the entry.
            frame->SetFolder(folder_state().current_folder);
            switched = true;
        }
    }
    if (switched) update_all_frames(0);
    else RefreshFolderList();   // the frame's own folder is selected again
}

bool OFolderSelector::OnCommand(int id, int code, NativeWnd from) {
    if (code != NC_SELCHANGE) return false;
    // Both the id and the window must match, because the selectors of other frames use the same
    // id.
    const bool mine = id == ID_FOLDER_SELECTOR && combo && from == combo->GetWnd();
    const NativeWnd toolbar = toolbar_combo();
    const bool toolbars = id == ID_TOOLBAR_FOLDER_COMBO && toolbar != 0 && from == toolbar;
    if (!mine && !toolbars) return false;
    SelectFolder(from);
    return true;
}
