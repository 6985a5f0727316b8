/*
 * Builds the table of functions through which the engine prints, asks and waits on a terminal,
 * starting from the plain table and replacing the entries a terminal serves differently. Output
 * entries clear the progress line and pass on to the plain table; questions are read through the
 * line editor. Whether the progress line stands is kept in the engine record, set by show_line and
 * cleared by erase_line. The table comes into use through term_front_end_install, which also puts
 * in the pager's rows and the display's terminal test.
 */
#include "term/term_front_end.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "compat/term_size.h"
#include "general/catalog.h"
#include "general/dynstr.h"
#include "general/engine_record.h"
#include "general/strfmt.h"
#include "shell/ask.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/task_meter.h"
#include "syncstore/sync_scenario.h"
#include "term/line_input.h"
#include "term/term_pager.h"
#include "term/term_timer.h"

namespace {

// The wrappers below go to the plain table directly; through the installed one they would call
// themselves again.
const FrontEnd& plain() { return front_end_plain(); }

// The progress line's part of the engine record: whether it stands on the
// screen now.
struct ProgressLine {
    bool up = false;
};

void write_err(const std::string& out) {
    // A progress line is the engine's own control of the terminal.
    (void)!write(STDERR_FILENO, out.data(), out.size());
}

// Does nothing unless show_line has put a line up, so callers may erase freely without sending
// control bytes for a line that was never shown.
void erase_line() {
    bool& up = ov_state<ProgressLine>().up;
    if (!up) return;
    up = false;
    write_err("\r\033[K");
}

// One line on standard error while it is a terminal that the user reads.
void show_line(std::string_view text) {
    if (!line_input_interactive() || !isatty(STDERR_FILENO)) return;
    // The carriage return starts over at the first column, and ESC[K wipes what a longer earlier
    // text left: "Sending" over "Connecting" leaves no "ing" behind.
    write_err("\r" + display_render(text) + "\033[K");
    ov_state<ProgressLine>().up = true;
}

// Whatever the program says first erases the progress line, so that it
// never runs into it.
void term_print(std::string_view text) {
    erase_line();
    plain().print(text);
}
void term_send_controls(std::string_view controls) {
    erase_line();
    plain().send_controls(controls);
}
void term_print_status(const char* text) {
    erase_line();
    plain().print_status(text);
}
int term_message_box(int level, const char* text, void* owner) {
    erase_line();
    return plain().message_box(level, text, owner);
}
void term_bell() {
    erase_line();
    plain().bell();
}
int term_show_help(const char* topic, uint32_t flags) {
    erase_line();
    return plain().show_help(topic, flags);
}
void term_exit(int status) {
    erase_line();
    plain().exit(status);
}

// EF_NOT_TTY, once set, keeps the answer false whatever isatty says now.
bool term_interactive() {
    return !(ov_engine().engine_flags & EF_NOT_TTY) && isatty(STDIN_FILENO);
}
bool term_attended() { return line_input_interactive(); }
// Stricter than term_attended: scripted input may count as attended, but never as owning the
// terminal.
bool term_owns_terminal() { return !line_input_scripted() && line_input_interactive(); }

// The terminal's yes-or-no question is message output's (ask_confirm); it
// asks the windows' table only under the windows' kinds, where no one types
// at the terminal.
int term_confirm(int type, const char* text) {
    erase_line();
    if (!gui_on_terminal()) return plain().confirm(type, text);
    return confirm_on_line(type, text, read_reply);
}

// A negative result from either reader means no answer, and each caller then gives up the
// question.
long read_answer(std::string_view prompt, std::string& line, bool hidden) {
    return hidden ? read_line_hidden(prompt, line) : read_line(prompt, line);
}

// The number an answer of digits names (digits, then nothing or white
// space), or nothing.
std::optional<long> number_answer(const std::string& text) {
    // The digits must come first: "12 " gives 12, while " 12", "-1" and "12a" give nothing and are
    // treated as text.
    size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == 0) return std::nullopt;
    for (size_t j = i; j < text.size(); ++j)
        if (!std::isspace(static_cast<unsigned char>(text[j]))) return std::nullopt;
    // Far too many digits still name no choice; keep them from overflowing.
    if (i > 9) return 999999999L;
    return std::strtol(text.c_str(), nullptr, 10);
}

// The numbered list: a number picks its entry, 0 asks for a free answer.
int term_choose_one(std::string& answer, std::string_view prompt, const char* deflt,
                    const strvec& choices, uint32_t flags) {
    EngineState& st = ov_engine();
    const size_t count = choices.size();
    // A hidden question's default is not typed ahead; an empty answer takes it instead.
    if (flags & CHOOSE_HIDDEN) flags |= CHOOSE_EMPTY_DEFAULT;
    // A default can stand pre-typed only where someone types; elsewhere it
    // is what an empty answer means.
    if (deflt && !line_input_interactive()) flags |= CHOOSE_EMPTY_DEFAULT;
    const bool must_pick = (flags & CHOOSE_MUST_PICK) != 0;
    const bool hidden = (flags & CHOOSE_HIDDEN) != 0;
    // A lone choice equal to the default is not listed. Without a list a number is no position:
    // "1" is then handled as the text "1".
    const bool list_shown = count > 1 || (count == 1 && deflt && choices[0] != deflt);

    if (deflt && *deflt && !(flags & CHOOSE_EMPTY_DEFAULT) && !(st.engine_flags & EF_TERM_MODES)) {
        st.engine_flags |= EF_PENDING_INPUT;
        if (push_macro(deflt) < 0) return -1;
    }
    if (list_shown) {
        for (size_t i = 0; i < count; ++i)
            print("%2d) %s\n", static_cast<int>(i + 1), choices[i].c_str());
    }
    const std::string shown_prompt = std::string(prompt) + " ";
    std::string line;
    // Stays unset until an answer is accepted, so that an empty answer can be told from none.
    std::optional<std::string> taken;
    while (!taken) {
        const long n = read_answer(shown_prompt, line, hidden);
        if (n < 0) return -1;
        // With a list shown, digits are a position before they are text: from the choices "2" and
        // "3", typing "2" picks the second entry, "3".
        const std::optional<long> number = list_shown ? number_answer(line) : std::nullopt;
        if (number) {
            // With three choices "2" takes choices[1], and "7" prints its own message and asks
            // again. "0" asks for free text, or under must_pick stays untaken and gets the message
            // at the end of the loop.
            if (*number >= 1 && static_cast<size_t>(*number) <= count) {
                taken = choices[static_cast<size_t>(*number) - 1];
            } else if (*number == 0 && !must_pick) {
                if (read_answer(CATMSG(26727), line, hidden) < 0) return -1;
                // Taken as typed: digits here are the answer itself, not another position, and an
                // empty line is accepted.
                taken = line;
            } else if (*number > 0) {
                print(CATMSG(26729), static_cast<int>(*number));
                continue;
            }
        } else if (line.empty() && deflt && (flags & CHOOSE_EMPTY_DEFAULT)) {
            // Tested before must_pick, so an empty line yields the default even when that is not
            // among the choices.
            taken = deflt;
        } else if (must_pick) {
            // Only the exact text of a choice passes; anything else leaves `taken` unset and the
            // question is asked again.
            for (size_t i = 0; i < count && !taken; ++i)
                if (choices[i] == line) taken = line;
        } else {
            taken = line;
        }
        if (!taken && must_pick) print(CATMSG(26728));
    }
    answer = std::move(*taken);

    if ((flags & CHOOSE_CONFIRM) && !answer.empty()) {
        if (deflt)
            print("%s: expands to: %s\n", deflt, answer.c_str());
        else
            print("Selection was: %s\n", answer.c_str());
        // Here 1 accepts the answer, 2 makes the caller see 1, and any other reply gives -1.
        // `answer` is already set by now, so the caller must go by the return value.
        const int r = ask_confirm(1, "%s", CATMSG(26730));
        if (r == 2) return 1;
        if (r != 1) return -1;
    }
    return 0;
}

// An empty optional means that no line could be read or the default could not be pushed; an empty
// string is a real answer. A hidden prompt ignores its default.
std::optional<std::string> term_prompt(std::string_view prompt, std::string_view deflt,
                                       uint32_t flags) {
    const bool hidden = (flags & PROMPT_HIDDEN) != 0;
    if ((flags & PROMPT_DEFAULT) && !deflt.empty() && !hidden) {
        ov_engine().engine_flags |= EF_PENDING_INPUT;
        if (push_macro(std::string(deflt)) < 0) return std::nullopt;
    }
    std::string line;
    if (read_answer(prompt, line, hidden) < 0) return std::nullopt;
    return line;
}

// Standard input to its end.
bool term_read_input(std::string& out) {
    char block[4096];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) out.append(block, n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart, so empty input
    // succeeds. Blocks read before an error stay in `out`.
    return std::ferror(stdin) == 0;
}

// True only after a read has run into the end; term_read_key clears the mark again.
bool term_input_ended() { return std::feof(stdin) != 0; }

// A terminal's end of input does not last: it can be read on.
int term_read_key(const std::function<void()>& prompt) {
    const int key = read_key(prompt);
    if (key < 0) std::clearerr(stdin);
    return key;
}

// The size is asked for at each call, so a resized window counts from the next one on.
int term_pager_rows() {
    const std::optional<TermSize> size = terminal_size(STDOUT_FILENO);
    return size ? size->rows : plain().pager_rows();
}
int term_pager_columns() {
    const std::optional<TermSize> size = terminal_size(STDOUT_FILENO);
    return size ? size->columns : plain().pager_columns();
}

// A text of the record's own replaces the message and is shown without a percentage. Otherwise
// message "Sending" with value 40 and METER_PERCENT shows "Sending 40%"; a value outside 0 to 100
// adds nothing.
void term_task_meter(const TaskMeterRecord& r) {
    if (r.message.empty() || !(r.flags & METER_ACTIVE)) {
        erase_line();
        return;
    }
    std::string text = r.text ? r.text : r.message;
    if (!r.text && (r.flags & METER_PERCENT) && r.value >= 0 && r.value <= 100)
        text += str_format(" %d%%", r.value);
    show_line(text);
}

void term_set_timer(unsigned ms, void (*fn)()) { term_timer_arm(ms, fn); }

// The sync store's questions on the console.
int term_sync_select(const ScenarioList& list) {
    if (list.empty()) return -1;
    strvec names;
    for (const SyncScenario& s : list) names.emplace_back(s.Name);
    std::string answer;
    if (choose_one(answer, "Synchronization scenario: ", nullptr, names, names.size(),
                   CHOOSE_MUST_PICK) != 0)
        return -1;
    // choose_one hands back the text of the choice, while the caller needs its index in the list.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Name == answer) return static_cast<int>(i);
    return -1;
}

// Returns 0 to preview first, 1 to synchronize at once, and -1 when the question got no answer.
int term_sync_confirm(const SyncScenario& s) {
    strvec choices;
    choices.emplace_back("Preview");
    choices.emplace_back("Synchronize");
    std::string answer;
    std::string prompt = "Scenario \"" + s.Name + "\": preview the changes first? ";
    if (choose_one(answer, prompt, nullptr, choices, 2, CHOOSE_MUST_PICK) != 0) return -1;
    if (answer == "Preview") return 0;
    if (answer == "Synchronize") return 1;
    return -1;
}

// Indexed by the low three bits of a row's kind, so the table must keep eight entries in this
// order.
const char* const row_texts[] = {
    "deleted from folder 1",      "deleted from folder 2",  "status copied to folder 2",
    "copied to folder 2",         "copied to folder 2 (unread)", "status copied to folder 1",
    "copied to folder 1",         "copied to folder 1 (unread)",
};

bool term_sync_preview(std::vector<SyncPreviewRow>& rows) {
    for (const SyncPreviewRow& r : rows)
        gui_print("%6d  folder %d  %-28s %10u bytes\n", r.msg + 1, r.folder,
                  row_texts[r.kind & 7], static_cast<unsigned>(r.size));
    // Only 1 counts as consent; any other result returns false.
    return confirm_if_answerable(2, 0, "Synchronize as shown? ") == 1;
}

const FrontEnd term_table = [] {
    // The copy comes first: entries not assigned below keep the plain table's functions, and the
    // plain table itself is left unchanged.
    FrontEnd t = front_end_plain();
    t.print = term_print;
    t.send_controls = term_send_controls;
    t.print_status = term_print_status;
    t.message_box = term_message_box;
    t.progress_line = show_line;
    t.bell = term_bell;
    t.interactive = term_interactive;
    t.attended = term_attended;
    t.owns_terminal = term_owns_terminal;
    t.confirm = term_confirm;
    t.choose_one = term_choose_one;
    t.prompt = term_prompt;
    t.read_input = term_read_input;
    t.input_ended = term_input_ended;
    t.read_key = term_read_key;
    t.pager_rows = term_pager_rows;
    t.pager_columns = term_pager_columns;
    t.task_meter = term_task_meter;
    t.set_timer = term_set_timer;
    t.sync_select = term_sync_select;
    t.sync_confirm = term_sync_confirm;
    t.sync_preview = term_sync_preview;
    t.show_help = term_show_help;
    t.exit = term_exit;
    return t;
}();

}  // namespace

const FrontEnd& term_front_end() { return term_table; }

const FrontEnd* term_front_end_install() {
    (void)term_pager_install();
    // Each stream is tested by itself, so output sent to a file does not change how messages on a
    // terminal's standard error are judged.
    display_set_terminal_test([](DisplayStream stream) {
        return isatty(stream == DisplayStream::err ? STDERR_FILENO : STDOUT_FILENO) != 0;
    });
    return front_end_install(&term_table);
}

void term_progress_clear() { erase_line(); }
