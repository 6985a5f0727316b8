/*
 * Puts a frame's message selection and the list of open folders on the screen and carries the
 * user's input back. Update moves data from the frame to the controls, guided by the bits it is
 * given. OnCmdMsg goes the other way: an accepted selection is stored in the frame, and a double
 * click on a folder runs a command there. RegisterMessagePanes supplies the functions that create
 * these panes, so it has to run before one is made through them.
 */
#include "wingui/windows/msgfield.h"

#include <string_view>

#include "general/strfmt.h"
#include "msgs/cmds/folder_title.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/guiapi_state.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/item_state.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"
#include "wingui/items/toolbar.h"
#include "wingui/items/winedit.h"

namespace {

// The message field and the label refresh on the first bit, the folder list on the second.
constexpr std::uint32_t kSelectionBit = 0x1;
constexpr std::uint32_t kTitlesBit = 0x4;

}  // namespace

OMessageField::OMessageField(OManager* container, std::uint32_t add_flags) {
    if (container) AttachToFrame(*container);
    row_column = new ORowColumn(container, add_flags);
    label = new OStatic(row_column, std::nullopt, SS_LEFT, 0, 0);
    field = new OWinEdit(row_column, WS_BORDER, ID_MESSAGE_FIELD, 0);
    // A field without a width of its own in columns fills the space instead.
    if (field->GetColumns() == 0) field->SetWidthAttach(ATTACH_FILL);
    accept_wnd = field->GetWnd();
    // The frame reads its selection back from the field.
    if (auto* f = dynamic_cast<OFrame*>(frame)) f->message_field = field;
}

OMessageField::~OMessageField() {
    // The pointer is cleared only while it still names this field; another message field of the
    // same frame may have taken its place since.
    if (auto* f = dynamic_cast<OFrame*>(frame); f && f->message_field == field) f->message_field = nullptr;
}

std::string OMessageField::GetSelectionText() const { return field ? field->GetText() : std::string(); }

void OMessageField::OnAccept() {
    if (!frame) return;
    // The selection is stored before the frames are updated, so that whatever reads it during the
    // update gets the new one.
    frame->SetSelection(GetSelectionText());
    frame_db().UpdateAll(0);
}

bool OMessageField::OnCmdMsg(int id, int code) {
    if (id != ID_MESSAGE_FIELD || code != NC_ACCEPT) return false;
    OnAccept();
    return true;
}

void OMessageField::Update(std::uint32_t bits) {
    // Without the selection bit the text is left alone, so an update for another reason does not
    // wipe out what the user is typing.
    if ((bits & kSelectionBit) && frame && field) field->SetText(frame->GetSelection());
}

OMessageLabel::OMessageLabel(OManager* container, std::uint32_t add_flags) {
    if (container) AttachToFrame(*container);
    label = new OStatic(container, std::nullopt, SS_LEFT, 0, add_flags);
}

void OMessageLabel::Update(std::uint32_t bits) {
    if (!(bits & kSelectionBit) || !frame || !label) return;
    const std::string text = "Messages: " + frame->GetSelection();
    // An unchanged text is not set again, which spares the control needless work.
    if (text != label->Text()) label->SetText(text);
}

OFolderList::OFolderList(OManager* container, std::uint32_t add_flags) {
    if (container) AttachToFrame(*container);
    list = new OListBox(container, WS_VSCROLL | LBS_NOTIFY, ID_FOLDER_LIST, add_flags);
    accept_wnd = list->GetWnd();
}

void OFolderList::OnOpen() {
    if (!frame || !list) return;
    // Update keeps the title of slot i on line i, so the caret's line is the folder number: the
    // third line runs "folder #2". A negative index means there is no line to open.
    const int n = list->GetCaretIndex();
    if (n < 0) return;
    // A line end would be part of the last word: the line goes without one.
    (void)frame->ExecCommand(str_format("folder #%d", n), 0);
}

bool OFolderList::OnCmdMsg(int id, int code) {
    if (id != ID_FOLDER_LIST || code != NC_DBLCLK) return false;
    OnOpen();
    return true;
}

void OFolderList::Update(std::uint32_t bits) {
    if (!list || list->GetWnd() == 0) return;
    // The list is rebuilt when titles changed or when the frame has moved to another folder.
    if (!(bits & kTitlesBit) && !(frame && frame->IsFolderChanged())) return;
    const int slots = open_folder_slots();
    for (int i = 0; i < slots; ++i) {
        if (i < lines) list->DeleteString(i);
        (void)list->InsertString(i, format_folder_title(i, nullptr));
    }
    // Lines of slots that are no longer there go too.
    for (int i = lines - 1; i >= slots; --i) list->DeleteString(i);
    // This must equal the number of lines in the list, as the next Update decides from it which
    // lines to delete.
    lines = slots;
    msg_folder* f = frame ? frame->GetFolder() : nullptr;
    // A folder without a slot in the list leaves the selection as it is, and a line already
    // selected is not selected again.
    if (f && f->mf_slot >= 0 && f->mf_slot < slots && list->GetSelectedIndex() != f->mf_slot)
        list->SelectIndex(f->mf_slot);
}

void RegisterMessagePanes() {
    PaneMakers& m = gui_state().pane_makers;
    m.folder_list = [](OManager& parent, std::uint32_t add_flags) -> OFrameItem* {
        return new OFolderList(&parent, add_flags);
    };
    m.message_field = [](OManager& parent, std::uint32_t add_flags) -> OFrameItem* {
        return new OMessageField(&parent, add_flags);
    };
    m.message_label = [](OManager& parent, std::uint32_t add_flags) -> OFrameItem* {
        return new OMessageLabel(&parent, add_flags);
    };
    FolderSelectorLinks& links = item_state().folder_selectors;
    // Returns the address of the folder list held in the GUI state, so callers see later changes
    // to it.
    links.folders = [] { return &gui_state().api.folders; };
    links.update_all_frames = [](std::uint32_t bits) { frame_db().UpdateAll(bits); };
    // Looked up at each call, with 0 as the answer while there is no main window or it has no
    // toolbar.
    links.toolbar_combo = []() -> NativeWnd {
        const OMdiFrameWnd* main = gui_state().main_window;
        return main && main->toolbar ? main->toolbar->folder_combo : 0;
    };
}
