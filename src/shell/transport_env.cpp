/*
 * Both switches are read afresh from the process environment at each call, and an empty value
 * counts as on, since it matches no off word.
 */
#include "shell/transport_env.h"

#include <cstdlib>

#include "general/ov_strings.h"

namespace {

bool switch_off(const char* v) {
    for (const char* off : {"NO", "FALSE", "OFF", "0"})
        if (ci_equal(v, off)) return true;
    return false;
}

}  // namespace

bool using_uucp() {
    const char* v = std::getenv("USE_UUCP");
    return v && !switch_off(v);
}

bool using_pop() {
    const char* v = std::getenv("USE_POP");
    return !v || !switch_off(v);
}
