#include "shell/print_cmd.h"

#include "general/catalog.h"
#include "shell/ask.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"

namespace {

bool plain_word(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("_.@%+=:,/-").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

// The name as one word of a shell command line.
std::string shell_word(std::string_view s) {
    if (plain_word(s)) return std::string(s);
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Replaces "%<letter>" by its text; returns whether any was replaced.
bool substitute(std::string& out, std::string_view tmpl, char letter, const std::string& text,
                char other = 0, const std::string& other_text = {}) {
    bool any = false;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == '%' && i + 1 < tmpl.size() && (tmpl[i + 1] == letter || (other && tmpl[i + 1] == other))) {
            out += tmpl[i + 1] == letter ? text : other_text;
            ++i;
            any = true;
        } else {
            out += tmpl[i];
        }
    }
    return any;
}

}  // namespace

std::optional<std::string> choose_printer(const std::optional<std::string>& name) {
    std::string value;
    if (name) value = *name;
    else if (const char* v = get_var("printer")) value = v;
    else value = "lp";
    strvec names;
    size_t i = 0;
    while (i < value.size()) {
        const size_t start = value.find_first_not_of(", \t", i);
        if (start == std::string::npos) break;
        const size_t end = std::min(value.find_first_of(", \t", start), value.size());
        names.emplace_back(value.substr(start, end - start));
        i = end;
    }
    if (names.empty()) return std::string();
    if (names.size() == 1) return std::string(names.front());
    std::string answer;
    if (choose_one(answer, CATMSG(26621), names.front().c_str(), names, names.size(), 0) < 0)
        return std::nullopt;
    return answer;
}

std::string print_command_line(const PrintRequest& request, const std::string& printer) {
    const std::string name = shell_word(printer);
    std::string option;
    if (!printer.empty() && printer.front() != '-') {
        const char* opt = get_var("printer_opt");
        const std::string tmpl = opt ? opt : "-P";
        if (!substitute(option, tmpl, 'P', name)) option += name;
    } else {
        option = name;
    }
    std::string tmpl = "lpr";
    bool is_default = true;
    if (request.command) {
        tmpl = *request.command;
        is_default = false;
    } else if (const char* v = get_var("print_cmd"); v && *v) {
        tmpl = v;
        is_default = false;
    }
    std::string out;
    if (!substitute(out, tmpl, 'O', option, 'P', name) && is_default) out += " " + option;
    if (ov_engine().debug_level != 0) (void)debug_print("print command: %s\n", out.c_str());
    return out;
}

std::unique_ptr<Pager> print_command(const PrintRequest& request) {
    const std::optional<std::string> printer = choose_printer(request.printer);
    if (!printer) return nullptr;
    std::unique_ptr<Pager> job = pager_start(PAGER_PRINT);
    job->program = print_command_line(request, *printer);
    job->printer = *printer;
    return job;
}
