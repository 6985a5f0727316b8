#include "wingui/items/edit.h"

#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"

OEdit::~OEdit() = default;

void OEdit::Construct(OManager* parent, std::uint32_t edit_style, int id_of_control, std::uint32_t add_flags) {
    style = edit_style;
    parent_manager = parent;
    AssignItemId();
    control_id = id_of_control != 0 ? id_of_control : id;
    const int cls = (style & ES_READONLY) ? RC_TEXT : (style & ES_MULTILINE) ? RC_EDIT_TEXT : RC_INPUTFIELD;
    SetResourceClass(parent, cls);
    if (style & ES_READONLY) flags |= WI_NO_TABSTOP;
    else if (!(style & ES_MULTILINE)) style |= ES_AUTOHSCROLL;
    if (const ItemResources* r = item_state().item_resources.Get(id)) {
        if (r->rows > 0) visible_lines = r->rows;
        if (r->columns > 0) fill_width = r->columns;
    }
    surround = {3, 3};
    if (parent) parent->AddChild(this, add_flags);
    CreateEditWindow(ItemDefaultLabel(id));
}

NativeKind OEdit::EditKind() const {
    return (style & ES_MULTILINE) ? NativeKind::multiline : NativeKind::edit;
}

void OEdit::CreateEditWindow(std::string_view text) {
    NativeCreate params;
    params.kind = EditKind();
    params.control_id = control_id > 0 ? control_id : 0;
    if (style & ES_READONLY) params.style |= NS_READONLY;
    if (style & ES_PASSWORD) params.style |= NS_PASSWORD;
    params.text = std::string(text);
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

int OEdit::NextWordStart(int pos) const { return pos; }
int OEdit::PreviousWordStart(int pos) const { return pos; }
int OEdit::GetSelectionRequest(TextActionRequest&) { return -1; }
int OEdit::GetSelectionPositionRequest(TextActionRequest&) { return -1; }
int OEdit::SetSelectionPositionRequest(TextActionRequest&) { return -1; }
int OEdit::FormatSelection(TextActionRequest&) { return -1; }
int OEdit::GetVisibleLines() const { return visible_lines; }
void OEdit::SetPassword(bool) {}
void OEdit::SetWordWrap(bool) {}
void OEdit::SpellCheck() {}
std::string OEdit::GetSelectedText() const { return {}; }
std::string OEdit::GetText() const { return wnd != 0 ? native().text(wnd) : std::string(); }
void OEdit::SetText(std::string_view text) {
    if (wnd != 0) native().set_text(wnd, text);
}
int OEdit::GetTextLength() const { return wnd != 0 ? native().text_length(wnd) : 0; }
void OEdit::SelectAll() {
    if (wnd != 0) native().select_text(wnd, 0, -1);
}
int OEdit::InsertFile(const std::string&, bool) { return EDIT_FILE_UNREADABLE; }
bool OEdit::SaveToFile(const std::string&) { return false; }
int OEdit::PerformAction(int, TextActionRequest*) { return -1; }

void OEdit::SetFocus() {
    if (frame) frame->MakeCurrent();
    if (wnd == 0) return;
    native().set_focus(wnd);
    if (!(style & ES_MULTILINE)) native().select_text(wnd, 0, -1);
}

void OEdit::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

bool OEdit::on_key(const NativeKey&, NativeWnd) { return false; }

NativeSel OEdit::Selection() const { return wnd != 0 ? native().text_selection(wnd) : NativeSel{}; }
void OEdit::SetSelectionRange(int start, int end) {
    if (wnd != 0) native().select_text(wnd, start, end);
}
void OEdit::SetModified(bool on) {
    if (wnd != 0) native().set_modified(wnd, on);
}
bool OEdit::IsModified() const { return wnd != 0 && native().is_modified(wnd); }
