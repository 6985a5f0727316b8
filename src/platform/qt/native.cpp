/*
 * Keeps one unowned pointer to the window system, swapped by native_install and asserted non-null
 * by native.
 */
#include "platform/qt/native.h"

#include <cassert>

namespace {
NativeSystem* installed = nullptr;
}

NativeSystem& native() {
    assert(installed && "no window system installed");
    return *installed;
}

NativeSystem* native_install(NativeSystem* system) {
    NativeSystem* before = installed;
    installed = system;
    return before;
}
