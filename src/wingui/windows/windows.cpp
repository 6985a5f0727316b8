#include "wingui/windows/windows.h"

#include "wingui/windows/summaries.h"

void windows_install() { summaries_install_pane(); }
