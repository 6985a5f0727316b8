#include "wingui/windows/varsfrm.h"

void varsfrm_install() {}
