#include "wingui/frames/mainfrm.h"

#include "general/callback.h"
#include "general/catalog.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/frames/pager.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/btnpanel.h"
#include "wingui/items/cmdline.h"
#include "wingui/items/images.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/menupanel.h"
#include "wingui/items/outpane.h"
#include "wingui/items/paned.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"
#include "wingui/items/toolbar.h"
#include "wingui/items/winedit.h"

namespace {

constexpr PaneName kMainPanes[] = {
    {"toolbar", MAIN_ID_TOOLBAR},   {"status", MAIN_ID_FOLDER_LIST}, {"folder", MAIN_ID_FOLDER_PANE},
    {"messages", MAIN_ID_SUMMARIES}, {"buttons", MAIN_ID_BUTTONS},   {"output", MAIN_ID_OUTPUT},
    {"command", MAIN_ID_COMMAND},   {"status_bar", MAIN_ID_STATUS_BAR}, {nullptr, 0},
};

// Placement requests of the panes in the paned window: the summaries take
// the free height, the open folders and the output pane when the summaries
// are hidden.
constexpr std::uint32_t PANE_LIST = PANE_SASH_DRAGGABLE | PANE_SEPARATOR | PANE_STRETCH_LAST;
constexpr std::uint32_t PANE_FOLDER_ROW = PANE_SEPARATOR | PANE_STRETCH_LAST;
constexpr std::uint32_t PANE_SUMMARIES = PANE_SEPARATOR | PANE_STRETCH;
constexpr std::uint32_t PANE_BUTTONS = PANE_SEPARATOR | PANE_FOLLOW_WIDTH;
constexpr std::uint32_t PANE_OUTPUT = PANE_SASH_DRAGGABLE | PANE_SEPARATOR | PANE_STRETCH_LAST;
constexpr std::uint32_t PANE_COMMAND = PANE_SEPARATOR;
// The output pane's first height, in lines: the summaries are the view's
// main content (the user drags the sash for more).
constexpr int OUTPUT_FIRST_LINES = 6;
// The open folders' list shows a few slots at first (a list asks for no
// height of its own, and would never show while the summaries do).
constexpr int FOLDER_LIST_FIRST_LINES = 3;

// Context slots of the script lists the main frame shows.
constexpr int SLOT_MAIN_ACTIONS = 0;
constexpr int SLOT_MAIN_MENU = 4;
constexpr int SLOT_MAIN_CHILD_TOOLBAR = 17;

// The pane starts `lines` lines of its text high in the paned window, a
// kept height the first layout uses instead of the pane's own request.
void KeepFirstHeight(WinItem* pane, int lines) {
    auto* paned = pane ? dynamic_cast<OPanedWindow*>(pane->GetParent()) : nullptr;
    if (!paned || !pane->GetWnd()) return;
    PaneConstraints& c = paned->Pane(paned->IndexOfChild(pane));
    c.kept_height = native().line_height(pane->GetWnd()) * lines + 2 * (pane->padding.cy + pane->margin.cy);
    c.has_kept = true;
}

// main_panes changed: the panes follow at once.
int main_panes_changed(void* data, callback_event* event) {
    auto* f = static_cast<OMainFrame*>(data);
    if (event->event == 1 && !OFrame::IsDeleted(f)) {
        const char* value = get_var("main_panes");
        f->ApplyPaneOrder(value ? value : "");
    }
    return 0;
}

}  // namespace

OMainFrame::OMainFrame() : OFrame(FT_MAIN, 1) {
    flags |= FF_MDI_CHILD;
    pane_names = kMainPanes;
}

OMainFrame::~OMainFrame() {
    if (panes_watch_) remove_callback(panes_watch_);
    if (new_mail_icon) native().free_image(new_mail_icon);
    if (no_mail_icon) native().free_image(no_mail_icon);
}

void OMainFrame::BuildPanes() {
    CreateWindowObject();
    CreatePaneManager();
    const PaneMakers& makers = gui_state().pane_makers;

    // The toolbar pane (MainChildToolbar) takes its id itself.
    (void)new OShittyToolBar(*pane_parent, SLOT_MAIN_CHILD_TOOLBAR, 0);

    WinItem::SetNextItemId(MAIN_ID_FOLDER_LIST);
    if (makers.folder_list) folder_list = makers.folder_list(*pane_parent, PANE_LIST);
    // The ids of the pane-name table hold whatever the panes before took.
    WinItem::SetNextItemId(MAIN_ID_FOLDER_PANE);
    ORowColumn* folder_pane = BuildStandardPanes(SP_FOLDER_SELECTOR | SP_MESSAGE_FIELD, PANE_FOLDER_ROW);
    // The status line at the row's end.
    auto* end_column = new ORowColumn(folder_pane, RC_VERTICAL);
    end_column->SetWidthAttach(ATTACH_END);
    status_line = new OStatic(end_column, std::string_view(), SS_RIGHT, 0, 0);
    status_line->SetWidthAttach(ATTACH_END);

    WinItem::SetNextItemId(MAIN_ID_SUMMARIES);
    if (makers.summaries) summaries = makers.summaries(*pane_parent, PANE_SUMMARIES);

    // The script-defined buttons (MainActions) in a row of their own, and
    // the menu bar (MainMenu).
    WinItem::SetNextItemId(MAIN_ID_BUTTONS);
    auto* buttons = new ORowColumn(pane_parent, PANE_BUTTONS);
    buttons->AssignItemId();
    buttons->SetResourceClass(pane_parent, RC_BUTTONPANEL);
    (new OButtonPanel)->Attach(*buttons, SLOT_MAIN_ACTIONS);
    (new OMenuBarPanel)->BuildMenuBar(*this, SLOT_MAIN_MENU);

    WinItem::SetNextItemId(MAIN_ID_OUTPUT);
    output = new OOutputPane(*pane_parent, PANE_OUTPUT);
    WinItem::SetNextItemId(MAIN_ID_COMMAND);
    command_line = new OCommandLine(pane_parent, PANE_COMMAND);

    WinItem::SetNextItemId(MAIN_ID_STATUS_BAR);
    CreateStatusBar("main");

    if (const char* shown = get_var("main_panes")) ApplyPaneOrder(shown);
    if (const char* order = get_var("main_pane_order")) OrderPanes(order);
    if (!panes_watch_) panes_watch_ = add_callback("main_panes", CB_VARIABLE, main_panes_changed, this);

    if (!new_mail_icon) new_mail_icon = LoadNamedImage("newmail2");
    if (!no_mail_icon) no_mail_icon = LoadNamedImage("nomail2");

    // The first heights.  The panes built before may have been laid out
    // already (a new folder selector asks every frame to update), before
    // the panes below them were there: no height kept from then counts.
    if (auto* paned = dynamic_cast<OPanedWindow*>(pane_parent))
        for (int i = 0; i < paned->GetChildCount(); ++i) {
            paned->Pane(i).has_kept = false;
            paned->Pane(i).kept_height = 0;
        }
    KeepFirstHeight(FindPane(MAIN_ID_FOLDER_LIST), FOLDER_LIST_FIRST_LINES);
    KeepFirstHeight(output, OUTPUT_FIRST_LINES);

    // The summaries take the keys; without them the command line does.
    // (The summaries' list may sit inside a container with its header.)
    focus_item = FindPane(MAIN_ID_SUMMARIES);
    while (focus_item && focus_item->IsContainer()) {
        auto* box = static_cast<OManager*>(focus_item);
        focus_item = box->GetChildCount() > 0 ? box->GetChild(box->GetChildCount() - 1) : nullptr;
    }
    if (!focus_item) focus_item = command_line->Field();
    SetTitleFromFolder();
    AddPendingUpdate(FU_RELAYOUT);
}

void OMainFrame::RestorePlacement() {
    // Without a kept placement the main view takes the whole main window.
    if (window && window->wnd && !RestoreWindowPlacement(window->wnd, "MainFramePos"))
        native().show(window->wnd, SHOW_MAXIMIZED);
}

void OMainFrame::UpdateDisplay(std::uint32_t bits) {
    OFrame::UpdateDisplay(bits);
    if (!(bits & 0x4) && !IsFolderChanged()) return;
    SetTitleFromFolder();
    UpdateNewMailIcon();
    msg_folder* f = GetFolder();
    if (!f) return;
    const char* format = get_var("main_folder_title");
    SetStatusText(format_folder_prompt(*f, format && *format ? format : CATMSG(22165)), 1);
}

int OMainFrame::Close() {
    // The main frame is never destroyed by closing.
    OMdiFrameWnd* mw = gui_state().main_window;
    if (IsMdiChild() && mw && mw->wnd) native().show(mw->wnd, SHOW_MINIMIZED);
    else Iconify();
    return 0;
}

void OMainFrame::SetTitleFromFolder() {
    if (!window) return;
    msg_folder* f = GetFolder();
    window->SetTitle(f ? abbrev_path(f->mf_name) : std::string());
}

bool OMainFrame::NewMailPresent() {
    for (const msg_folder* f : folder_state().open_folders)
        if (f && (f->mf_flags & MF_IN_USE) && (f->mf_flags & MF_NEW_MAIL)) return true;
    const MailCheckState& mc = mail_check_state();
    return mc.last_spool_size != -1 && mc.spool_seen_size != -1 && mc.spool_seen_size != mc.last_spool_size;
}

void OMainFrame::UpdateNewMailIcon() {
    const int present = NewMailPresent() ? 1 : 0;
    if (present == new_mail_shown_ || !window || !window->wnd) return;
    new_mail_shown_ = present;
    native().set_image(window->wnd, present ? new_mail_icon : no_mail_icon);
}

void OMainFrame::AppendOutput(std::string_view text) {
    if (output) output->AppendText(text);
}

OOutputPane* MainOutputPane() {
    auto* main = dynamic_cast<OMainFrame*>(gui_state().main_frame);
    return main ? main->output : nullptr;
}

void MainFrameInstall() {
    guiapi_set_main_frame_maker([]() -> OFrame* {
        if (!CreateMainMdiWindow()) return nullptr;
        auto* f = new OMainFrame;
        gui_state().main_frame = f;
        f->Show();
        if (!f->window) {
            gui_state().main_frame = nullptr;
            delete f;
            return nullptr;
        }
        // After the window showed: showing it puts it in its normal state.
        f->RestorePlacement();
        return f;
    });
    guiapi_set_output_pane([](std::string_view text) {
        if (OOutputPane* p = MainOutputPane()) p->AppendText(text);
    });
    // Long texts go to the windows (text windows, the output pane, the
    // printer) once the windows are up.
    pager_install_window_rows();
}
