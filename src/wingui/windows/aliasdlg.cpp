#include "wingui/windows/aliasdlg.h"

void aliasdlg_install() {}
