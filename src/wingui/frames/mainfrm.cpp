#include "wingui/frames/mainfrm.h"

#include "msgs/folder/folder_rec.h"
#include "shell/paths.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/items/cmdline.h"
#include "wingui/items/outpane.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/winedit.h"

namespace {

// Item ids of the panes (the pane-name table of the main frame).
constexpr int ID_OUTPUT = 14;
constexpr int ID_COMMAND_PANE = 15;   // the command line's row (its field is ID_COMMAND_LINE)

constexpr PaneName kMainPanes[] = {
    {"output", ID_OUTPUT},
    {"command", ID_COMMAND_PANE},
    {nullptr, 0},
};

}  // namespace

OMainFrame::OMainFrame() : OFrame(FT_MAIN, 1) {
    flags |= FF_MDI_CHILD;
    pane_names = kMainPanes;
}

OMainFrame::~OMainFrame() = default;

void OMainFrame::BuildPanes() {
    CreateWindowObject();
    auto* root = new OFrameManager(this, 0, resource_id, window);
    SetRootPane(root);
    // One column: the output pane takes the height, the command line one
    // line below it; both as wide as the window.
    auto* column = new ORowColumn(root, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    pane_parent = column;
    WinItem::SetNextItemId(ID_OUTPUT);
    output = new OOutputPane(*column, ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    WinItem::SetNextItemId(ID_COMMAND_PANE);
    command_line = new OCommandLine(column, ADD_FILL_WIDTH);
    focus_item = command_line->Field();
    SetTitleFromFolder();
    AddPendingUpdate(FU_RELAYOUT);
}

void OMainFrame::UpdateDisplay(std::uint32_t bits) {
    OFrame::UpdateDisplay(bits);
    if ((bits & 0x4) || IsFolderChanged()) SetTitleFromFolder();
}

int OMainFrame::Close() {
    // The main frame is never destroyed by closing.
    if (OMdiFrameWnd* mw = gui_state().main_window) native().show(mw->wnd, SHOW_MINIMIZED);
    return 0;
}

bool OMainFrame::OnCmdMsg(int id, int code) {
    // The command line is a pane: its lines reach it before the frame.
    return OFrame::OnCmdMsg(id, code);
}

void OMainFrame::SetTitleFromFolder() {
    if (!window) return;
    msg_folder* f = GetFolder();
    window->SetTitle(f ? abbrev_path(f->mf_name) : std::string());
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
        return f;
    });
    guiapi_set_output_pane([](std::string_view text) {
        if (OOutputPane* p = MainOutputPane()) p->AppendText(text);
    });
}
