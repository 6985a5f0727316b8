#include "wingui/windows/windows.h"

void windows_install() {}
