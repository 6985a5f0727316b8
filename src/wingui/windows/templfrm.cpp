#include "wingui/windows/templfrm.h"

void templfrm_install() {}
