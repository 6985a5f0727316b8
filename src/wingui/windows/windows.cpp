#include "wingui/windows/windows.h"

#include "wingui/windows/compalias.h"
#include "wingui/windows/compopts.h"
#include "wingui/windows/msgfield.h"
#include "wingui/windows/srchrepl.h"
#include "wingui/windows/summaries.h"

void windows_install() {
    RegisterMessagePanes();
    summaries_install_pane();
    compopts_install();
    srchrepl_install();
    compalias_install();
}
