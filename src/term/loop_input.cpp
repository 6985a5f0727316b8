#include "term/loop_input.h"

#include <cctype>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/report.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/quit.h"
#include "shell/var_effects.h"

namespace {

constexpr int eof_passes = 100;

// The loop's part of the engine record.
struct LoopState {
    int eof_count = eof_passes;
};

LoopState& loop_state() {
    return ov_state<LoopState>();
}

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool date_letter(char c) {
    return std::string_view("DMNTWYy").find(c) != std::string_view::npos;
}

// The value of the variable named at f[i] ("name" or "{name}"); i moves past
// the name.
std::string variable_at(std::string_view f, size_t& i) {
    std::string name;
    if (i < f.size() && f[i] == '{') {
        const size_t close = f.find('}', i + 1);
        if (close == std::string_view::npos) return {};
        name = f.substr(i + 1, close - i - 1);
        i = close + 1;
    } else {
        while (i < f.size() && name_char(f[i])) name += f[i++];
    }
    const char* value = name.empty() ? nullptr : msgout_var(name.c_str());
    return value ? value : "";
}

// The prompt format expanded for an empty folder.
std::string expand_without_folder(std::string_view f) {
    std::string out;
    size_t column = 0;  // since the last line end
    auto put = [&](std::string_view text) {
        for (char c : text) {
            out += c;
            column = c == '\n' ? 0 : column + 1;
        }
    };
    for (size_t i = 0; i < f.size();) {
        const char c = f[i++];
        if (c == '\n' || c == '\r') {
            put("\n");
        } else if (c == '\t') {
            put(std::string(8 - column % 8, ' '));
        } else if (c == '\\' && i < f.size()) {
            put(f.substr(i++, 1));
        } else if (c != '%' || i >= f.size()) {
            put(std::string_view(&c, 1));
        } else {
            const char item = f[i++];
            if (std::string_view("mtnud").find(item) != std::string_view::npos) {
                put("0");
            } else if (item == 'F' || item == 'f') {
                put(CATMSG(24212));
            } else if (item == '$') {
                put(variable_at(f, i));
            } else if (date_letter(item)) {
                // The dates expand these once they are there.
                size_t end = i;
                while (end < f.size() &&
                       std::string_view("DdMmNnsTtWYy").find(f[end]) != std::string_view::npos)
                    ++end;
                put(f.substr(i - 2, end - i + 2));
                i = end;
            } else {
                put(std::string_view(&item, 1));
            }
        }
    }
    return out;
}

// An error raised outside any command stops what the loop was doing, as it
// stops a line.
void report_stop(const except_error& e) {
    error_message(MSG_ERROR, CATMSG(26598), e.name().c_str(), e.value() ? e.value() : "");
    ov_engine().last_status = -1;
}

}  // namespace


void loop_start() {
    loop_state().eof_count = eof_passes;
}

void loop_refresh() {
    if (ov_engine().engine_flags & EF_NO_REFRESH) return;
    const LoopHooks& h = loop_hooks();
    if (!h.refresh_all) return;
    try {
        h.refresh_all();
    } catch (const except_error& e) {
        report_stop(e);
    }
}

std::string loop_prompt() {
    const std::string& format = var_words().prompt;
    const LoopHooks& h = loop_hooks();
    return h.format_prompt ? h.format_prompt(format) : expand_without_folder(format);
}

EndOfInputStep loop_end_of_input(bool terminal) {
    LoopState& ls = loop_state();
    if (terminal) {
        if (const char* value = msgout_var("ignoreeof")) {
            if (ls.eof_count > 0) --ls.eof_count;
            if (ls.eof_count > 0) {
                if (*value) return {EndOfInput::run, value};
                print("\n");
                return {EndOfInput::read_again, {}};
            }
        }
        print("\n");
    }
    return {EndOfInput::quit, {}};
}

void loop_line_read() {
    loop_state().eof_count = eof_passes;
}

std::optional<std::string> loop_empty_line() {
    const char* value = msgout_var("newline");
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

bool loop_quit(bool terminal) {
    if (terminal) {
        strvec none;
        (void)ov_quit(0, none, nullptr);
        return true;
    }
    strvec forced = {"quit", "-f"};
    (void)ov_quit(2, forced, nullptr);
    return false;
}
