#include "wingui/windows/funcfrm.h"

void funcfrm_install() {}
