/*
 * Hands out the engine's one set of hooks and wraps two of them, supplying a fallback when the
 * hook is empty: no value, or the variable user.
 */
#include "shell/var_hooks.h"

#include "general/engine_record.h"
#include "shell/vartab.h"

VarHooks& var_hooks() {
    return ov_state<VarHooks>();
}

std::optional<std::string> magic_var_value(std::string_view name) {
    const VarHooks& h = var_hooks();
    if (!h.magic_var) return std::nullopt;
    return h.magic_var(name);
}

std::string var_login_name() {
    const VarHooks& h = var_hooks();
    if (h.login_name) return h.login_name();
    const char* user = get_var(var_name("user"));
    return user ? user : "";
}
