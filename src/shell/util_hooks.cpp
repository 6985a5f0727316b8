#include "shell/util_hooks.h"

#include <optional>
#include <string>

#include "compat/tempfile.h"
#include "general/ovmem.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/vartab.h"

namespace {

// Every call of the tracked heap is traced above debug level 4, into the
// debug file; its dump goes to the screen.
bool heap_tracing() { return ov_engine().debug_level > 4; }
void heap_trace(const std::string& text) { (void)debug_print("%s", text.c_str()); }
void heap_show(const std::string& text) { print("%s", text.c_str()); }

std::optional<std::string> tmpdir_value() {
    const Option* o = find_option(OptionListId::set_options, var_name("tmpdir"));
    if (!o || o->value.empty()) return std::nullopt;
    ExpandedPath e = expand_path(o->value, IfMissing::accept);
    if (e.kind == PathKind::error) return std::nullopt;
    return std::move(e.text);
}

}  // namespace

void util_hooks_install() {
    ovmem_set_output({heap_tracing, heap_trace, heap_show});
    tmp_set_dir_variable(tmpdir_value);
}
