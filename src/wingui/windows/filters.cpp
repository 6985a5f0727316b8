#include "wingui/windows/filters.h"

void filters_install() {}
