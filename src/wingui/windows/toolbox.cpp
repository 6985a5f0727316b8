#include "wingui/windows/toolbox.h"

void toolbox_install() {}
