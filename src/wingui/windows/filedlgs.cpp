#include "wingui/windows/filedlgs.h"

void filedlgs_install() {}
