#include "wingui/windows/windows.h"

#include "wingui/frames/gui_state.h"
#include "wingui/windows/attdlg.h"
#include "wingui/windows/compalias.h"
#include "wingui/windows/compopts.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/msgfield.h"
#include "wingui/windows/msgwin.h"
#include "wingui/windows/pagerdlg.h"
#include "wingui/windows/scenedit.h"
#include "wingui/windows/setupdlg.h"
#include "wingui/windows/srchrepl.h"
#include "wingui/windows/summaries.h"
#include "wingui/windows/syncdlg.h"

void windows_install() {
    RegisterMessagePanes();
    summaries_install_pane();
    pager_dialog_install();
    msgwin_install();
    compose_install();
    compopts_install();
    srchrepl_install();
    compalias_install();
    attdlg_install();
    scenedit_install();
    gui_state().dialogs.setup = [](std::uint32_t owner) { return RunSetupDialog(owner); };
    syncdlg_install();
}
