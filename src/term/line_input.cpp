#include "term/line_input.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <new>
#include <vector>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "term/complete.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/history.h"
#include "shell/keybind.h"
#include "shell/msgout.h"
#include "shell/signals.h"
#include "shell/front_end.h"
#include "term/term_front_end.h"
#include "term/tty_input.h"

namespace {

struct LineInputState {
    EditKeys keys;
    LineTerminal* terminal = nullptr;  // a test's terminal in place of standard input
    // Keys typed ahead: read while matching a binding and put back.  They
    // outlive the read that took them, which a binding's text may end.
    std::deque<int> typed_ahead;
};

LineInputState& input_state() {
    return ov_state<LineInputState>();
}

constexpr int backspace = 8;
constexpr int del = 127;
constexpr size_t tab_width = 8;

bool is_blank(int c) {
    return c == ' ' || c == '\t';
}
bool is_control(int c) {
    return c < 32 || c == del;
}
// Letters and digits for word-erase; the bytes of non-ASCII characters count
// as letters.
bool is_word_char(int c) {
    return c >= 0x80 || std::isalnum(c);
}

int last_of(const std::string& s) {
    return static_cast<unsigned char>(s.back());
}

// A character of the line as it is echoed: a control character as "^" and
// its letter (a tab and a line end too: the line is shown on one row), any
// other as the display sink renders it.
std::string shown_char(std::string_view bytes) {
    const int c = static_cast<unsigned char>(bytes.front());
    if (bytes.size() == 1 && is_control(c)) return {'^', static_cast<char>(c ^ 0x40)};
    return display_render(bytes);
}

// The wrap column while composing: the variable `wrapcolumn` (empty: 78).
int wrap_column() {
    const char* v = msgout_var("wrapcolumn");
    if (!v) return 0;
    if (!*v) return 78;
    const int n = scan_int(v).value;
    return n > 0 ? n : 0;
}

enum class LineEnd { newline, end, stop, wrapped };

class Editor {
public:
    Editor(LineTerminal& terminal, std::string& line, std::string_view prompt)
        : term_(terminal),
          line_(line),
          prompt_(prompt),
          keys_(input_state().keys),
          ahead_(input_state().typed_ahead) {
        const uint32_t flags = ov_engine().engine_flags;
        raw_ = (flags & EF_TERM_MODES) != 0;
        composing_ = (flags & EF_COMPOSE_MODE) != 0;
        if (!macro_stack_set_aside()) {
            KeyBindingState& kb = key_bindings();
            bindings_ = composing_ ? &kb.compose_map : &kb.command_map;
            if (composing_) wrap_ = wrap_column();
        }
        editor_keys_ = &editor_bindings();
        complete_keys_ = completion_keys();
    }

    bool composing() const { return composing_; }

    // A line ending in a backslash goes on with the next: the backslash goes.
    void continue_line() {
        join_tail();
        line_.pop_back();
        units_.pop_back();
        --cells_;
    }

    // Reads keys up to the end of a line, adding to the line.
    LineEnd read() {
        EngineState& st = ov_engine();
        for (;;) {
            bool pending = false;
            const int c = next_key(pending);
            st.engine_flags &= ~EF_WAITING_INPUT;
            if (c == KEY_INTERRUPTED) {
                if (st.engine_flags & EF_STOP) return LineEnd::stop;
                term_.show("\r" + std::string(prompt_) + shown_line());
                continue;
            }
            if (c < 0) {
                join_tail();
                return LineEnd::end;
            }
            if (c == '\n' || c == '\r') {
                quote_ = Quote::none;
                join_tail();
                term_.show("\n");
                return LineEnd::newline;
            }
            if (pending || raw_) {
                quote_ = Quote::none;
                store(c);
            } else if (!edit(c)) {
                return LineEnd::end;
            }
            if (wrapped()) return LineEnd::wrapped;
        }
    }

private:
    // Handles a typed key; false when it ends the input.
    bool edit(int c) {
        if (quote_ != Quote::none) {
            const Quote q = quote_;
            quote_ = Quote::none;
            if (q == Quote::lnext || is_control(c) || is_edit_key(c) || begins_binding(c)) {
                erase_char();
                store(c);
                return true;
            }
        }
        if (c == keys_.eof && line_.empty() && tail_.empty()) return false;
        if (c == '\\') {
            store(c);
            quote_ = Quote::backslash;
        } else if (c == keys_.lnext) {
            line_ += '\\';
            units_.push_back({1, 1});
            ++cells_;
            term_.show("^");
            quote_ = Quote::lnext;
        } else if (c == complete_keys_.complete || c == complete_keys_.list) {
            complete(c);
        } else if (c == keys_.kill) {
            while (!line_.empty()) erase_char();
        } else if (c == keys_.reprint) {
            term_.show("\n" + shown_line() + shown_tail() + std::string(tail_cells_, '\b'));
        } else if (c == keys_.werase) {
            erase_word();
        } else if (c == keys_.erase || c == backspace || c == del) {
            if (!line_.empty()) erase_char();
        } else if (c == '\t') {
            for (size_t n = tab_width - columns() % tab_width; n > 0; --n) store(' ');
        } else if (!run_binding(c)) {
            store(c);
        }
        return true;
    }

    bool is_edit_key(int c) const {
        return c == keys_.eof || c == keys_.kill || c == keys_.erase || c == keys_.werase ||
               c == keys_.reprint || c == keys_.lnext || c == complete_keys_.complete ||
               c == complete_keys_.list;
    }

    // Pending input first, then keys typed and put back, then the terminal.
    int next_key(bool& pending) {
        pending = macro_pending();
        if (!pending && !ahead_.empty()) {
            const int k = ahead_.front();
            ahead_.pop_front();
            return k;
        }
        return macro_getc(term_);
    }

    int typed_key() {
        if (!ahead_.empty()) {
            const int k = ahead_.front();
            ahead_.pop_front();
            return k;
        }
        return term_.get_key();
    }

    bool begins_binding(int c) const {
        const KeyMatch m = match(std::string(1, static_cast<char>(c)));
        return m.exact || m.longer;
    }

    // The typed keys against the map in force, then the editor's motions.
    KeyMatch match(std::string_view typed) const {
        KeyMatch m;
        if (bindings_) m = match_keys(*bindings_, typed);
        const KeyMatch e = match_keys(*editor_keys_, typed);
        if (!m.exact) m.exact = e.exact;
        m.longer = m.longer || e.longer;
        return m;
    }

    // Reads keys while they can still become a binding's; a binding whose
    // keys were typed queues its text.  The keys after those of the binding
    // (all but the first when none matched) are put back as typed.  Returns
    // whether `c` was taken.
    bool run_binding(int c) {
        std::string typed(1, static_cast<char>(c));
        KeyMatch m = match(typed);
        const KeyBinding* fired = nullptr;
        size_t fired_length = 0;
        int stopped_by = 0;  // a negative read that ended the keys
        for (;;) {
            if (m.exact) {
                fired = m.exact;
                fired_length = typed.size();
            }
            if (!m.longer) break;
            const int k = typed_key();
            if (k < 0) {
                stopped_by = k;
                break;
            }
            typed += static_cast<char>(k);
            m = match(typed);
        }
        std::vector<int> back;
        for (size_t i = fired ? fired_length : 1; i < typed.size(); ++i)
            back.push_back(static_cast<unsigned char>(typed[i]));
        if (stopped_by) back.push_back(stopped_by);
        ahead_.insert(ahead_.begin(), back.begin(), back.end());
        if (!fired) return false;
        if (fired->code >= EDIT_HISTORY_BACK && fired->code <= EDIT_WORD_NEXT) {
            motion(static_cast<EditorMotion>(fired->code));
            return true;
        }
        ov_engine().engine_flags |= EF_KEYNAMES_B;
        push_macro(fired->text);
        return true;
    }

    void complete(int c) {
        const Completion r =
            complete_word(line_, c == complete_keys_.list, c == complete_keys_.complete);
        if (r.bell) complete_bell();
        if (!r.listing.empty()) {
            std::string text = "\n";
            for (const std::string& l : r.listing) text += display_render(l) + "\n";
            text += prompt_;
            text += shown_line();
            term_.show(text);
        }
        const size_t keep = line_.size() - std::min(r.erase, line_.size());
        while (line_.size() > keep) erase_char();
        push_macro(r.insert);
    }

    // Stores a byte.  The echo goes a character at a time: the bytes of one
    // written in UTF-8 wait until it is complete, so that the terminal never
    // sees part of a control or a broken character.
    void store(int c) {
        line_ += static_cast<char>(c);
        ++unshown_;
        const std::string_view line(line_);
        size_t pos = line.size() - unshown_;
        while (pos < line.size()) {
            const Utf8Char u = utf8_char_at(line, pos);
            if (u.truncated) break;
            const std::string text = shown_char(line.substr(pos, u.length));
            const size_t cells = display_width(text);
            units_.push_back({static_cast<uint8_t>(u.length), static_cast<uint8_t>(cells)});
            cells_ += cells;
            term_.show(text);
            pos += u.length;
        }
        unshown_ = line.size() - pos;
        if (!tail_.empty() && unshown_ == 0) term_.show(shown_tail() + std::string(tail_cells_, '\b'));
    }

    // Erases the last character as it was shown, taking all its cells.
    // Bytes still waiting for the rest of their character were never shown
    // and just go.
    void erase_char() {
        wrap_scanned_ = 0;
        if (unshown_ > 0) {
            line_.resize(line_.size() - unshown_);
            unshown_ = 0;
            return;
        }
        const Unit u = units_.back();
        units_.pop_back();
        line_.resize(line_.size() - u.bytes);
        cells_ -= u.cells;
        std::string out;
        if (tail_.empty()) {
            for (size_t i = 0; i < u.cells; ++i) out += "\b \b";
        } else {
            out = std::string(u.cells, '\b') + shown_tail() + std::string(u.cells, ' ') +
                  std::string(tail_cells_ + u.cells, '\b');
        }
        term_.show(out);
    }

    // The text right of the cursor as it is shown.
    std::string shown_tail() const {
        std::string out;
        size_t pos = 0;
        for (const Unit& u : tail_units_) {
            out += shown_char(std::string_view(tail_).substr(pos, u.bytes));
            pos += u.bytes;
        }
        return out;
    }

    // Puts the text right of the cursor back at the end of the line, the
    // cursor at the end of what is shown.
    void join_tail() {
        if (tail_.empty()) return;
        term_.show(shown_tail());
        line_ += tail_;
        units_.insert(units_.end(), tail_units_.begin(), tail_units_.end());
        cells_ += tail_cells_;
        tail_.clear();
        tail_units_.clear();
        tail_cells_ = 0;
    }

    // Moves the cursor one character left; false at the start of the line.
    bool char_back() {
        if (units_.empty()) return false;
        const Unit u = units_.back();
        units_.pop_back();
        tail_.insert(0, line_, line_.size() - u.bytes, u.bytes);
        line_.resize(line_.size() - u.bytes);
        tail_units_.insert(tail_units_.begin(), u);
        cells_ -= u.cells;
        tail_cells_ += u.cells;
        term_.show(std::string(u.cells, '\b'));
        return true;
    }

    // Moves the cursor one character right; false at the end of the line.
    bool char_next() {
        if (tail_units_.empty()) return false;
        const Unit u = tail_units_.front();
        tail_units_.erase(tail_units_.begin());
        term_.show(shown_char(std::string_view(tail_).substr(0, u.bytes)));
        line_.append(tail_, 0, u.bytes);
        tail_.erase(0, u.bytes);
        units_.push_back(u);
        cells_ += u.cells;
        tail_cells_ -= u.cells;
        return true;
    }

    // Drops the first `count` characters of the text right of
    // the cursor, redrawing what stays and blanking the cells it frees.
    void drop_tail(size_t count) {
        size_t bytes = 0;
        size_t cells = 0;
        for (size_t i = 0; i < count; ++i) {
            bytes += tail_units_[i].bytes;
            cells += tail_units_[i].cells;
        }
        tail_.erase(0, bytes);
        tail_units_.erase(tail_units_.begin(), tail_units_.begin() + static_cast<long>(count));
        tail_cells_ -= cells;
        term_.show(shown_tail() + std::string(cells, ' ') + std::string(tail_cells_ + cells, '\b'));
    }

    // Word motions as readline makes them: over what is not a word, then
    // over the word.
    void word_back() {
        while (!line_.empty() && !is_word_char(last_of(line_))) char_back();
        while (!line_.empty() && is_word_char(last_of(line_))) char_back();
    }
    void word_next() {
        auto at = [this] { return static_cast<unsigned char>(tail_.front()); };
        while (!tail_.empty() && !is_word_char(at())) char_next();
        while (!tail_.empty() && is_word_char(at())) char_next();
    }

    void motion(EditorMotion m) {
        if (unshown_ > 0) return;  // part of a character is still coming
        switch (m) {
            case EDIT_CHAR_BACK:
                char_back();
                return;
            case EDIT_CHAR_NEXT:
                char_next();
                return;
            case EDIT_LINE_START:
                while (char_back()) {
                }
                return;
            case EDIT_LINE_END:
                while (char_next()) {
                }
                return;
            case EDIT_DELETE_NEXT:
                if (!tail_units_.empty()) drop_tail(1);
                return;
            case EDIT_KILL_TO_END:
                if (!tail_units_.empty()) drop_tail(tail_units_.size());
                return;
            case EDIT_WORD_BACK:
                word_back();
                return;
            case EDIT_WORD_NEXT:
                word_next();
                return;
            case EDIT_HISTORY_BACK:
            case EDIT_HISTORY_NEXT:
                recall(m == EDIT_HISTORY_BACK);
                return;
        }
    }

    // Replaces the line with the one before or after in the history; past
    // the newest comes back the line that was being typed.
    void recall(bool back) {
        size_t number = 0;
        if (back) {
            number = history_at_ ? history_at_ - 1 : history_counter();
            if (number == 0 || !history_entry(number)) {
                complete_bell();
                return;
            }
        } else {
            if (history_at_ == 0) {
                complete_bell();
                return;
            }
            number = history_at_ + 1 > history_counter() ? 0 : history_at_ + 1;
        }
        join_tail();
        if (history_at_ == 0) typed_ = line_;
        history_at_ = number;
        const std::string text = number ? vec_join(history_entry(number)->words, " ") : typed_;
        while (!line_.empty()) erase_char();
        for (const char ch : text) store(static_cast<unsigned char>(ch));
    }

    // The line as its characters were echoed.
    std::string shown_line() const {
        std::string out;
        size_t pos = 0;
        for (const Unit& u : units_) {
            out += shown_char(std::string_view(line_).substr(pos, u.bytes));
            pos += u.bytes;
        }
        return out;
    }

    void erase_word() {
        while (!line_.empty() && is_blank(last_of(line_))) erase_char();
        if (line_.empty()) return;
        const bool word = is_word_char(last_of(line_));
        while (!line_.empty() && !is_blank(last_of(line_)) && is_word_char(last_of(line_)) == word)
            erase_char();
    }

    // The cells the line takes on the screen.
    size_t columns() const { return cells_; }

    // Cuts a composed line that grew past the wrap column at its last blank
    // within the column; the word after it is queued for the next line.
    bool wrapped() {
        if (!tail_.empty()) return false;
        if (wrap_ <= 0 || macro_pending() || columns() <= static_cast<size_t>(wrap_)) return false;
        // A line with no blank within the column gets none by growing.
        if (wrap_scanned_ && line_.size() > wrap_scanned_) return false;
        size_t blank = std::string::npos;
        size_t col = 0;
        size_t i = 0;
        for (const Unit& u : units_) {
            if (col > static_cast<size_t>(wrap_)) break;
            if (u.bytes == 1 && is_blank(static_cast<unsigned char>(line_[i]))) blank = i;
            col += u.cells;
            i += u.bytes;
        }
        if (blank == std::string::npos) {
            wrap_scanned_ = line_.size();
            return false;
        }
        const std::string word = line_.substr(blank + 1);
        size_t start = blank;
        while (start > 0 && is_blank(static_cast<unsigned char>(line_[start - 1]))) --start;
        while (line_.size() > start) erase_char();
        push_macro(word);
        term_.show("\n");
        return true;
    }

    enum class Quote { none, backslash, lnext };

    LineTerminal& term_;
    std::string& line_;
    std::string_view prompt_;
    const EditKeys& keys_;
    CompletionKeys complete_keys_;
    std::deque<int>& ahead_;
    const KeyBindingList* bindings_ = nullptr;
    const KeyBindingList* editor_keys_ = nullptr;
    int wrap_ = 0;
    bool raw_ = false;
    bool composing_ = false;
    Quote quote_ = Quote::none;
    // The characters of the line as echoed: their bytes and the cells they
    // took on the screen.
    struct Unit {
        uint8_t bytes;
        uint8_t cells;
    };
    std::vector<Unit> units_;
    size_t unshown_ = 0;  // bytes at the end of the line not echoed yet
    size_t cells_ = 0;
    size_t wrap_scanned_ = 0;  // the length at which no blank was found
    // The text right of the cursor, after Left: its bytes, characters and cells.
    std::string tail_;
    std::vector<Unit> tail_units_;
    size_t tail_cells_ = 0;
    size_t history_at_ = 0;  // the history entry shown; 0: the line being typed
    std::string typed_;      // the line being typed, while an entry is shown
};

// Standard input read as it comes, when it is not a terminal.
struct StdinSource final : KeySource {
    int get_key() override {
        for (;;) {
            const int c = std::getc(stdin);
            if (c != EOF) return c;
            if (!std::ferror(stdin) || errno != EINTR) return KEY_END;
            std::clearerr(stdin);
            poll_signals();
            if (ov_engine().engine_flags & EF_STOP) return KEY_INTERRUPTED;
        }
    }
};

long read_plain(std::string& line) {
    StdinSource in;
    bool any = false;
    try {
        for (;;) {
            const int c = macro_getc(in);
            if (c == KEY_INTERRUPTED) {
                clear_macros();
                return -1;
            }
            if (c < 0) return any ? static_cast<long>(line.size()) : -1;
            any = true;
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return static_cast<long>(line.size());
            }
            line += static_cast<char>(c);
        }
    } catch (const std::bad_alloc&) {
        std::string().swap(line);
        for (int c = 0; c >= 0 && c != '\n';) c = macro_getc(in);
        throw;
    }
}

}  // namespace

bool init_edit_keys() {
    termios modes;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0) return false;
    input_state().keys = edit_keys_of(modes);
    return true;
}

EditKeys& edit_keys() {
    return input_state().keys;
}

long line_edit(LineTerminal& terminal, std::string& line, std::string_view prompt) {
    line.clear();
    if (ov_engine().engine_flags & EF_STARTUP) return 0;
    term_progress_clear();
    const std::string shown_prompt = display_render(prompt);
    if (!shown_prompt.empty()) terminal.show(shown_prompt);
    Editor editor(terminal, line, shown_prompt);
    for (;;) {
        switch (editor.read()) {
            case LineEnd::stop:
                clear_macros();
                input_state().typed_ahead.clear();
                return -1;
            case LineEnd::end:
                return line.empty() ? -1 : static_cast<long>(line.size());
            case LineEnd::wrapped:
                return static_cast<long>(line.size());
            case LineEnd::newline:
                if (editor.composing() || line.empty() || line.back() != '\\')
                    return static_cast<long>(line.size());
                editor.continue_line();
                break;
        }
    }
}

long read_line(std::string_view prompt, std::string& line) {
    EngineState& st = ov_engine();
    line.clear();
    if (st.engine_flags & EF_STARTUP) return 0;
    if (gui_windows_up()) return -1;
    LineInputState& s = input_state();
    if (s.terminal) return line_edit(*s.terminal, line, prompt);
    if (!(st.engine_flags & EF_NOT_TTY) && isatty(STDIN_FILENO)) {
        TtyTerminal tty(STDIN_FILENO, (st.engine_flags & EF_TERM_MODES) != 0);
        s.keys = tty.keys();
        return line_edit(tty, line, prompt);
    }
    return read_plain(line);
}

namespace {

// A terminal that shows the prompt and line ends but none of the keys.
struct HiddenTerminal final : LineTerminal {
    LineTerminal& inner;
    std::string prompt;  // as line_edit shows it
    explicit HiddenTerminal(LineTerminal& t, std::string_view p)
        : inner(t), prompt(display_render(p)) {}
    int get_key() override { return inner.get_key(); }
    void show(std::string_view text) override {
        if (text == prompt || text == "\n") inner.show(text);
    }
};

}  // namespace

long read_line_hidden(std::string_view prompt, std::string& line) {
    EngineState& st = ov_engine();
    line.clear();
    if (st.engine_flags & EF_STARTUP) return 0;
    if (gui_windows_up()) return -1;
    LineInputState& s = input_state();
    if (s.terminal) {
        HiddenTerminal hidden(*s.terminal, prompt);
        return line_edit(hidden, line, prompt);
    }
    if (!(st.engine_flags & EF_NOT_TTY) && isatty(STDIN_FILENO)) {
        // Raw mode whatever the terminal-modes bit says: the terminal must
        // not echo the answer itself.
        TtyTerminal tty(STDIN_FILENO, false);
        s.keys = tty.keys();
        HiddenTerminal hidden(tty, prompt);
        return line_edit(hidden, line, prompt);
    }
    return read_plain(line);
}

int read_key(const std::function<void()>& prompt) {
    EngineState& st = ov_engine();
    if (gui_windows_up()) return KEY_END;
    LineInputState& s = input_state();
    if (s.terminal) {
        if (prompt) prompt();
        return macro_getc(*s.terminal);
    }
    if (!(st.engine_flags & EF_NOT_TTY) && isatty(STDIN_FILENO)) {
        TtyTerminal tty(STDIN_FILENO, (st.engine_flags & EF_TERM_MODES) != 0);
        if (prompt) prompt();
        return macro_getc(tty);
    }
    if (prompt) prompt();
    StdinSource in;
    return macro_getc(in);
}

bool line_input_interactive() {
    if (input_state().terminal) return true;
    return !(ov_engine().engine_flags & EF_NOT_TTY) && isatty(STDIN_FILENO) &&
           isatty(STDOUT_FILENO);
}

bool line_input_scripted() {
    return input_state().terminal != nullptr;
}

long read_line_dyn(dynstr* line, std::string_view prompt) {
    std::string text;
    const long n = read_line(prompt, text);
    dynstr_InitFrom(line, std::move(text));
    return n;
}

bool read_reply(const char* prompt, std::string& line) {
    return read_line(prompt ? prompt : "", line) >= 0;
}

LineTerminal* line_input_set_terminal(LineTerminal* terminal) {
    LineTerminal* old = input_state().terminal;
    input_state().terminal = terminal;
    return old;
}
