#include "shell/msgout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "general/engine_record.h"
#include "general/glob.h"
#include "general/strfmt.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/util_hooks.h"

namespace {

const char* env_lookup(const char* name) { return std::getenv(name); }

// Until the terminal registers its line editor, no one types the answers.
bool no_reader(const char*, std::string&) { return false; }

struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Message output's part of the engine record.
struct MsgoutState {
    std::string static_buffer;
    std::unique_ptr<FILE, CloseFile> debug_file;
    std::string debug_name;  // the name debug_file was opened under
    var_lookup_fn var_lookup = env_lookup;
    line_reader_fn line_reader = no_reader;
};

MsgoutState& state() { return ov_state<MsgoutState>(); }

// A fatal error ends the program with a failure, whatever the debug level,
// and from the top of the stack: the request travels up to the command loop
// or main, which run the exit sequence.
int engine_sink(int level, const std::string& text) {
    int r = gui_message_box(level, text.c_str(), nullptr);
    if (msg_level_is_fatal(level)) throw ov_exit_request{-1};
    return r;
}

}  // namespace

void msgout_init() {
    report_install(engine_sink);
    util_hooks_install();
}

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
    std::string& buffer = state().static_buffer;
    if (!format) return buffer.c_str();
    va_list ap;
    va_start(ap, format);
    buffer = str_vformat(format, ap);
    va_end(ap);
    return buffer.c_str();
}

void msgout_set_var_lookup(var_lookup_fn fn) { state().var_lookup = fn ? fn : env_lookup; }

const char* msgout_var(const char* name) { return state().var_lookup(name); }

line_reader_fn msgout_set_line_reader(line_reader_fn fn) {
    MsgoutState& st = state();
    line_reader_fn old = st.line_reader;
    st.line_reader = fn ? fn : no_reader;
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
    MsgoutState& st = state();
    const char* name = st.var_lookup("DBFILE");
    if (!name || !*name) {
        st.debug_file.reset();
        return 1;
    }
    if (st.debug_file && st.debug_name != name) st.debug_file.reset();
    if (!st.debug_file) {
        st.debug_name = name;
        st.debug_file.reset(std::fopen(name, "a"));
        if (!st.debug_file) return 0;
    }
    FILE* f = st.debug_file.get();
    std::fputs(text.c_str(), f);
    std::fflush(f);
    fsync(fileno(f));
    return 1;
}

int ask_confirm(int type, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string question = str_vformat(format, ap);
    va_end(ap);
    EngineState& st = ov_engine();
    st.engine_flags &= ~EF_QUESTION;
    if (!gui_on_terminal()) return gui_confirm(type, question.c_str());
    return confirm_on_line(type, question.c_str(), state().line_reader);
}

int confirm_on_line(int type, const char* question, line_reader_fn read) {
    // Each branch names another catalogue text; the checker sees only the
    // expanded lookup, the same call in each.
    const char* prompt;
    // NOLINTBEGIN(bugprone-branch-clone)
    if (type == 3 || type == 5 || type == 6) prompt = CATMSG(27107);
    else if (type == 7 || type == 8) prompt = CATMSG(27108);
    else if (type >= 1 && type <= 4) prompt = CATMSG(27106);
    else prompt = CATMSG(27109);
    // NOLINTEND(bugprone-branch-clone)
    int mapped = type;
    if (type == 3 || type == 5 || type == 7) mapped = 1;
    else if (type == 6) mapped = 2;
    else if (type == 8) mapped = 4;
    const char* label = mapped == 1 ? CATMSG(27110) : mapped == 2 ? CATMSG(27111) : CATMSG(27112);
    std::string full = str_format(prompt, question, label);

    std::string reply;
    if (!read(full.c_str(), reply)) return 4;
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

void print_vec(const strvec& v) {
    if (ov_engine().debug_level != 0) {
        for (const std::string& e : v) debug_print("(%s) ", e.c_str());
        debug_print("\n");
        return;
    }
    for (const std::string& e : v) gui_print("%s ", e.c_str());
    gui_print("\n");
}
