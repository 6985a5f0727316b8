/*
 * Shows the mail templates in a popup frame and passes the chosen name to the uitempl functions,
 * which do the composing, editing and creating. FillList is the one way names reach the list box:
 * it runs when the panes are built, on each show, after a new template, and from the callback on
 * the variable "templates". Button clicks and the double click arrive in OnCmdMsg, which calls the
 * matching action.
 */
#include "wingui/windows/templfrm.h"

#include "general/callback.h"
#include "shell/front_end.h"
#include "uisupp/uitempl.h"
#include "wingui/frames/framedb.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"

namespace {

constexpr std::uint32_t kListStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
constexpr int kListRows = 10;
constexpr int kMinWidth = 300;

int templates_set(void* data, callback_event*) {
    static_cast<OTemplatesFrame*>(data)->FillList();
    return 0;
}

}  // namespace

OTemplatesFrame::OTemplatesFrame() : OFrame(FT_TEMPLATES, kResource) {
    flags |= FF_POPUP;
    caption = "Mail Templates";
}

OTemplatesFrame::~OTemplatesFrame() {
    // The callback holds a bare pointer to this frame, so it must not outlive it.
    if (templates_watch) remove_callback(templates_watch);
}

void OTemplatesFrame::BuildPanes() {
    flags |= FF_FIX_MIN_WIDTH | FF_FIX_MIN_HEIGHT;
    CreateWindowObject();
    CreatePaneManager();
    pane_parent->min_size = {kMinWidth, 0};

    WinItem::SetNextItemId(kResource + 1);
    (void)BuildStandardPanes(SP_LABEL | SP_STATUS_LINE, ADD_FILL_WIDTH);
    if (static_pane) static_pane->SetText("Choose a message template:");

    WinItem::SetNextItemId(kList);
    list = new OListBox(pane_parent, kListStyle, kList, ADD_FILL_WIDTH);
    // The default height applies only when the list was built without a row count of its own.
    if (list->rows == 0) list->rows = kListRows;
    focus_item = list;

    WinItem::SetNextItemId(kActions);
    // The five buttons are looked up by the ids from kOK to kHelp; an id with no button is
    // skipped.
    OActionArea* area = CreateActionArea(5, kOK);
    const std::pair<int, const char*> labels[] = {
        {kOK, "OK"}, {kCancel, "Cancel"}, {kNew, "&New"}, {kEdit, "&Edit"}, {kHelp, "&Help"}};
    for (const auto& [id, label] : labels)
        if (WinItem* b = area->FindChildById(id)) b->SetText(label);

    FillList();
    // The test keeps a second build from registering the callback twice, as the destructor removes
    // only one.
    if (!templates_watch) templates_watch = add_callback("templates", CB_VARIABLE, templates_set, this);
}

void OTemplatesFrame::OnShow() {
    FillList();
    OFrame::OnShow();
}

void OTemplatesFrame::FillList() {
    // The list exists only once BuildPanes has made it.
    if (!list) return;
    list->ResetContent();
    const strvec names = uitempl_names();
    for (const std::string& n : names) (void)list->AddString(n);
    if (!names.empty()) list->SelectIndex(0);
}

bool OTemplatesFrame::OnCompose() {
    std::string name;
    // With no template selected nothing is run, and the frame stays open.
    if (!list || !list->GetSelectedText(name)) return false;
    if (!uitempl_compose(name)) return false;
    // Composing runs a command that may close this frame itself, so the frame is checked before it
    // is touched again.
    if (!IsDeleted(this)) (void)Close();
    return true;
}

bool OTemplatesFrame::OnEdit() {
    std::string name;
    if (!list || !list->GetSelectedText(name)) return false;
    return uitempl_edit(name);
}

bool OTemplatesFrame::OnNew() {
    if (!uitempl_new("")) return false;
    // As in OnCompose, the frame may be gone by the time the call returns.
    if (!IsDeleted(this)) FillList();
    return true;
}

bool OTemplatesFrame::OnCmdMsg(int id, int code) {
    if (id == kList) {
        if (code == NC_DBLCLK) (void)OnCompose();
        // Every other notification of the list is answered as handled too.
        return true;
    }
    if (code != NC_CLICKED) return false;
    switch (id) {
    case kOK: (void)OnCompose(); return true;
    case kCancel: (void)Close(); return true;
    case kNew: (void)OnNew(); return true;
    case kEdit: (void)OnEdit(); return true;
    case kHelp: (void)gui_show_help("Templates", 2); return true;
    default: return false;
    }
}

void templfrm_install() {
    frame_db().RegisterMaker(FT_TEMPLATES, DialogMaker{[]() -> OFrame* { return new OTemplatesFrame; }, {}});
}
