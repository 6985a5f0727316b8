/*
 * Runs the window layer's installers in one fixed sequence, leaving panes, dialogs and hooks
 * registered where the frames and the engine look them up. The work itself lies in the installers
 * called; the setup dialog is the one hook written out in place. Nothing is returned, so a caller
 * learns of no failure here.
 */
#include "wingui/windows/windows.h"

#include "wingui/frames/dialup.h"
#include "wingui/frames/gui_state.h"
#include "wingui/windows/aboutbox.h"
#include "wingui/windows/aliasdlg.h"
#include "wingui/windows/attdlg.h"
#include "wingui/windows/browser.h"
#include "wingui/windows/compalias.h"
#include "wingui/windows/compopts.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/datesrch.h"
#include "wingui/windows/filedlgs.h"
#include "wingui/windows/filters.h"
#include "wingui/windows/funcfrm.h"
#include "wingui/windows/hdrdlgs.h"
#include "wingui/windows/mapicmd.h"
#include "wingui/windows/msgfield.h"
#include "wingui/windows/msgwin.h"
#include "wingui/windows/pagerdlg.h"
#include "wingui/windows/patsrch.h"
#include "wingui/windows/scenedit.h"
#include "wingui/windows/setupdlg.h"
#include "wingui/windows/sortdlg.h"
#include "wingui/windows/srchrepl.h"
#include "wingui/windows/summaries.h"
#include "wingui/windows/syncdlg.h"
#include "wingui/windows/templfrm.h"
#include "wingui/windows/toolbox.h"
#include "wingui/windows/varsfrm.h"

// Call this after the engine's own install: dialup_install() replaces hooks set there, and in the
// other order the terminal's would win.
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
    // The lambda passes the owner's handle on and returns the dialog's result, so callers need
    // gui_state() and not the dialog's header.
    gui_state().dialogs.setup = [](std::uint32_t owner) { return RunSetupDialog(owner); };
    syncdlg_install();
    datesrch_install();
    patsrch_install();
    sortdlg_install();
    aboutbox_install();
    aliasdlg_install();
    browser_install();
    filters_install();
    hdrdlgs_install();
    templfrm_install();
    funcfrm_install();
    toolbox_install();
    varsfrm_install();
    filedlgs_install();
    mapicmd_install();
    // The dial-up link's questions and its terminal window, in place of
    // those the engine's install set for the terminal.
    dialup_install();
}
