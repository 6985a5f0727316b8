/*
 * Supplies the function and interposer sections of a saved script, finding changed functions by
 * comparing text and new interposers by a flag on each record.
 */
#include "shell/saveopts_defs.h"

#include <string>

#include "general/strvec.h"
#include "shell/functions.h"
#include "shell/interpose.h"
#include "shell/saveopts.h"

namespace {

strvec function_names() {
    strvec names;
    for (const auto& f : function_list()) names.push_back(f->name);
    return names;
}

// The joined source serves both as the output and as the text compared with the kept old body, so
// keep_old_definition must be given the same form: lines joined by "\n", with none at the end.
void write_functions(SaveoptsContext& c) {
    for (const auto& f : function_list()) {
        std::string body = vec_join(function_source(*f), "\n");
        if (!definition_to_write("function", f->name, body, c.save_all)) continue;
        c.out += body;
        c.out += '\n';
    }
    write_removed_definitions("function", "function", function_names(), c.out);
}

void interposer_line(std::string& out, const char* command, const InterposerRecord& r) {
    out += command;
    for (const std::string* w : {&r.kind, &r.target, &r.function}) {
        out += ' ';
        out += *w;
    }
    out += '\n';
}

// Records flagged IP_SNAPSHOT were there at start-up and are skipped unless everything is saved.
void write_interposers(SaveoptsContext& c) {
    for (const InterposerRecord& r : interposer_records())
        if (c.save_all || !(r.flags & IP_SNAPSHOT)) interposer_line(c.out, "interpose", r);
    for (const InterposerRecord& r : removed_snapshot_interposers()) interposer_line(c.out, "uninterpose", r);
}

}  // namespace

void register_definition_writers() {
    (void)saveopts_add_category(
        "function", {write_functions, [] { snapshot_definitions("function", function_names()); }});
    (void)saveopts_add_category("interpose", {write_interposers, mark_snapshot_interposers});
}
