#include "wingui/windows/hdrdlgs.h"

void hdrdlgs_install() {}
