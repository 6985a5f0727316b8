#include "wingui/windows/windows.h"

#include "wingui/windows/compose.h"
#include "wingui/windows/msgfield.h"
#include "wingui/windows/summaries.h"

void windows_install() {
    RegisterMessagePanes();
    summaries_install_pane();
    compose_install();
}
