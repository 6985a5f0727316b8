#include "shell/gui_api.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/display_sink.h"
#include "shell/help_file.h"

namespace {

// The terminal's part of the engine record: whether the printed text left
// its last line open ("Updating box" waits for the count that ends it).
struct TermLine {
    bool open = false;
};

void term_print(std::string_view text) {
    display_text(DisplayStream::out, text);
    if (!text.empty()) ov_state<TermLine>().open = text.back() != '\n';
}

void term_send_controls(std::string_view controls) {
    display_controls(DisplayStream::out, controls);
}

void term_print_status(const char*) {}

// Errors and warnings go to standard error, ordinary messages to standard
// output, each as one line: a line the printed text left open is ended
// first, so that neither runs into the other.
int term_message_box(int level, const char* text, void*) {
    if (bool& open = ov_state<TermLine>().open; open) {
        display_text(DisplayStream::out, "\n");
        open = false;
    }
    std::string line(text);
    if (line.empty() || line.back() != '\n') line += '\n';
    display_text(level <= MSG_WARNING ? DisplayStream::err : DisplayStream::out, line);
    return 1;
}

// The terminal asks its questions itself (ask_confirm reads the reply); a
// question reaching the table here has no one to answer it.
int term_confirm(int, const char*) { return 4; }

// The terminal prints the topics of the command help itself.
int term_show_help(const char* topic, uint32_t flags) { return show_help_topic(topic, flags); }

void term_bell() { display_controls(DisplayStream::err, "\a"); }

void term_wait_cursor(bool) {}

void term_exit(int status) {
    std::fflush(stdout);
    std::exit(status);
}

const GuiApi terminal_table = {
    term_print, term_send_controls, term_print_status, term_message_box,
    term_confirm, term_show_help, term_bell, term_wait_cursor,
    term_exit,
};

// The GUI's part of the engine record: the table in use.
struct GuiState {
    const GuiApi* table = &terminal_table;
};

const GuiApi& current() { return *ov_state<GuiState>().table; }

}  // namespace

const GuiApi& gui_api() { return current(); }

const GuiApi* gui_api_install(const GuiApi* api) {
    GuiState& st = ov_state<GuiState>();
    const GuiApi* old = st.table;
    st.table = api ? api : &terminal_table;
    return old;
}

const GuiApi& gui_terminal_api() { return terminal_table; }

void gui_print(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    current().print(text);
}

void gui_print_text(std::string_view text) { current().print(text); }
void gui_send_controls(std::string_view controls) { current().send_controls(controls); }

void gui_print_status(const char* text) { current().print_status(text); }
int gui_message_box(int level, const char* text, void* owner) {
    return current().message_box(level, text, owner);
}
int gui_confirm(int type, const char* text) { return current().confirm(type, text); }
int gui_show_help(const char* topic, uint32_t flags) { return current().show_help(topic, flags); }
void gui_bell() { current().bell(); }
void gui_wait_cursor(bool on) { current().wait_cursor(on); }

void gui_exit(int status) {
    current().exit(status);
    std::exit(status);  // a table's exit that returns still ends the program
}
