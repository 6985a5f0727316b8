#include "uisupp/uifunc.h"

#include <algorithm>
#include <optional>

#include "general/catalog.h"
#include "general/report.h"
#include "shell/engine_state.h"
#include "shell/functions.h"
#include "shell/help.h"
#include "uisupp/ui_cmd.h"

namespace {

// Holds the warnings bit set for its lifetime.
class Warnings {
public:
    Warnings() : had_(ov_engine().engine_flags & EF_WARNING) { ov_engine().engine_flags |= EF_WARNING; }
    ~Warnings() {
        if (!had_) ov_engine().engine_flags &= ~EF_WARNING;
    }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

private:
    uint32_t had_;
};

}  // namespace

strvec uifunc_names(bool sorted) {
    strvec names;
    for (const auto& f : function_list()) names.emplace_back(f->name);
    if (sorted) std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> uifunc_body(std::string_view name, std::string_view separator) {
    const std::shared_ptr<const UserFunction> f = find_function(name);
    if (!f) return std::nullopt;
    std::string out;
    for (const std::string& line : f->body) {
        out += line;
        out += separator;
    }
    return out;
}

bool uifunc_define(std::string_view name, std::string_view body) {
    if (name.empty()) {
        error_message(MSG_WARNING, CATMSG(22507));
        return false;
    }
    if (name.find_first_of(" \t") != std::string_view::npos) {
        error_message(MSG_WARNING, CATMSG(22508));
        return false;
    }
    if (body.empty()) {
        error_message(MSG_INFO, CATMSG(22510));
        return false;
    }
    // The function command ends a body at a line that begins with "}",
    // and so does reading back what saveopts writes: such a line would
    // cut the saved function short and run the rest as commands.
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        const size_t first = body.find_first_not_of(" \t", start);
        if (first < end && body[first] == '}') {
            error_message(MSG_WARNING, CATMSG(41990));
            return false;
        }
        start = end + 1;
    }
    const Warnings warnings;
    size_t at = 0;
    auto next = [&]() -> std::optional<std::string> {
        if (at >= body.size()) return std::nullopt;
        size_t end = body.find('\n', at);
        if (end == std::string_view::npos) end = body.size();
        std::string line(body.substr(at, end - at));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        return line;
    };
    int lines = 0;
    // No line of a body typed in the dialog ends it early.
    return load_functions(name, std::string_view("\x01\x02\x03"), CATMSG(22866), next, lines) == 0;
}

bool uifunc_delete(std::string_view name) {
    if (name.empty()) {
        error_message(MSG_WARNING, CATMSG(22507));
        return false;
    }
    // The function command takes "*" for every function; no function has
    // a name it refuses, so none is asked for.
    if (!valid_function_name(name)) {
        error_message(MSG_WARNING, CATMSG(26849));
        return false;
    }
    const Warnings warnings;
    return gui_cmd_line("\\function -d " + ui_word(name)) == 0;
}

void uifunc_help(std::string_view name) {
    const std::string first(name.substr(0, name.find(' ')));
    if (const std::shared_ptr<const UserFunction> f = find_function(first)) {
        (void)print_help(0, f->help);
        return;
    }
    (void)print_help(0, first, command_help_file());
}
