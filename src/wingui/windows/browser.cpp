#include "wingui/windows/browser.h"

void browser_install() {}
