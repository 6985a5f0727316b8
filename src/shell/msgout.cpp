#include "shell/msgout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "general/strfmt.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/glob.h"
#include "shell/gui_api.h"

namespace {

std::string static_buffer;

FILE* debug_file = nullptr;
std::string debug_name;

const char* env_lookup(const char* name) { return std::getenv(name); }
var_lookup_fn var_lookup = env_lookup;

bool stdin_reader(const char* prompt, std::string& line) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    return static_cast<bool>(std::getline(std::cin, line));
}
line_reader_fn line_reader = stdin_reader;

int engine_sink(int level, const std::string& text) {
    int r = gui_message_box(level, text.c_str(), nullptr);
    if (level == MSG_SYS_FATAL || level == MSG_FATAL_QUIET) cleanup_and_exit(-1);
    if (level == MSG_FATAL) cleanup_and_exit(ov_engine().debug_level - 1);
    return r;
}

}  // namespace

void msgout_init() { report_install(engine_sink); }

void print(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    gui_print("%s", text.c_str());
}

void print_status_text(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    gui_print_status(text.c_str());
}

void print_empty() { gui_print("%s", ""); }

const char* static_format(const char* format, ...) {
    if (!format) return static_buffer.c_str();
    va_list ap;
    va_start(ap, format);
    static_buffer = str_vformat(format, ap);
    va_end(ap);
    return static_buffer.c_str();
}

void msgout_set_var_lookup(var_lookup_fn fn) { var_lookup = fn ? fn : env_lookup; }

const char* msgout_var(const char* name) { return var_lookup(name); }

line_reader_fn msgout_set_line_reader(line_reader_fn fn) {
    line_reader_fn old = line_reader;
    line_reader = fn ? fn : stdin_reader;
    return old;
}

int debug_print(const char* format, ...) {
    std::string text;
    if (format) {
        va_list ap;
        va_start(ap, format);
        text = str_vformat(format, ap);
        va_end(ap);
    }
    const char* name = var_lookup("DBFILE");
    if (!name || !*name) {
        if (debug_file) {
            std::fclose(debug_file);
            debug_file = nullptr;
        }
        return 1;
    }
    if (debug_file && debug_name != name) {
        std::fclose(debug_file);
        debug_file = nullptr;
    }
    if (!debug_file) {
        debug_name = name;
        debug_file = std::fopen(name, "a");
        if (!debug_file) return 0;
    }
    std::fputs(text.c_str(), debug_file);
    std::fflush(debug_file);
    fsync(fileno(debug_file));
    return 1;
}

int ask_confirm(int type, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string question = str_vformat(format, ap);
    va_end(ap);
    EngineState& st = ov_engine();
    st.engine_flags &= ~EF_QUESTION;
    if (st.gui_mode != 0) return gui_confirm(type, question.c_str());

    const char* prompt = type == 3 || type == 5 || type == 6 ? CATMSG(27107)
                         : type == 7 || type == 8            ? CATMSG(27108)
                         : type >= 1 && type <= 4            ? CATMSG(27106)
                                                             : CATMSG(27109);
    int mapped = type;
    if (type == 3 || type == 5 || type == 7) mapped = 1;
    else if (type == 6) mapped = 2;
    else if (type == 8) mapped = 4;
    const char* label = mapped == 1 ? CATMSG(27110) : mapped == 2 ? CATMSG(27111) : CATMSG(27112);
    std::string full = str_format(prompt, question.c_str(), label);

    std::string reply;
    if (!line_reader(full.c_str(), reply)) return 4;
    if (reply.size() > 16) reply.resize(16);
    if (reply.empty()) return mapped;
    if (glob_match(reply.c_str(), CATMSG(27323))) return 1;
    if (glob_match(reply.c_str(), CATMSG(27324))) return 2;
    if (glob_match(reply.c_str(), CATMSG(27325))) return 4;
    return mapped;
}

const char* product_version_text() { return "Orvex 4.0"; }

const char* product_code() {
    static std::string code = [] {
        std::string s = "OV-Win";
        return s.substr(0, s.find_first_of(" \t"));
    }();
    return code.c_str();
}

const char* version_text(bool long_form) { return long_form ? "4.0.0" : "4.0"; }

const char* build_date() { return __DATE__; }

const char* version_notice() { return "Orvex 4.0, a mail client on its own command language."; }
