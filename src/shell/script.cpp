#include "shell/script.h"

#include <cctype>
#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/ov_strings.h"
#include "shell/argv.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/script_if.h"
#include "shell/task.h"

namespace {


bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool blank_text(std::string_view s) {
    for (char c : s)
        if (!is_space(c)) return false;
    return true;
}

// A block of if/else/endif.  `outer_runs`: the lines around the block were
// being run.  The branch state: the if-branch is running; the test was false
// and no branch has run yet; or a branch has run (or none may) and the rest
// of the block is skipped.
enum class Branch { running, waiting, done };

struct Block {
    bool outer_runs;
    Branch branch;
};

// Reads logical lines: physical lines joined at a trailing backslash and
// across quotes left open, with their comments removed.
class LineReader {
public:
    LineReader(std::string_view name, input_stream& in, int& counter)
        : name_(name), in_(in), counter_(counter) {}

    // The next logical line, or nothing at the end of the stream.
    std::optional<std::string> next() {
        std::optional<std::string> text = physical();
        if (!text) return std::nullopt;
        join_continued(*text);
        size_t pos = 0;
        char quote = 0;
        bool reported = false;
        for (;;) {
            if (scan(*text, pos, quote)) return text;
            if (!reported) {
                print(CATMSG(26898), name_.c_str(), counter_, quote);
                reported = true;
            }
            std::optional<std::string> more = physical();
            if (!more) return text;
            join_continued(*more);
            pos = text->size();
            *text += '\n';
            *text += *more;
        }
    }

    int line() const { return counter_; }

private:
    // One physical line without its trailing white space.
    std::optional<std::string> physical() {
        std::optional<std::string> l = instream_gets(&in_);
        if (!l) return std::nullopt;
        ++counter_;
        while (!l->empty() && is_space(l->back())) l->pop_back();
        return l;
    }

    void join_continued(std::string& text) {
        while (!text.empty() && text.back() == '\\') {
            text.back() = ' ';
            std::optional<std::string> more = physical();
            if (!more) return;
            text += *more;
        }
    }

    // Scans `text` from `pos` with `quote` open (0: none).  Cuts a comment
    // off and returns true when the line is complete; returns false with the
    // scan's place and open quote when a quote is still open at the end.
    static bool scan(std::string& text, size_t& pos, char& quote) {
        for (size_t i = pos; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '\\') {
                ++i;
            } else if (c == '$') {
                if (i + 1 < text.size() && text[i + 1] != '"' && text[i + 1] != '\'') ++i;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '#') {
                text.resize(i);
                return true;
            }
        }
        pos = text.size();
        return quote == 0;
    }

    std::string name_;
    input_stream& in_;
    int& counter_;
};

bool word_is(const std::string& w, const char* keyword) {
    return ci_strcmp(w, keyword) == 0;
}

// The text begins with the word "if", as a line that could not be split
// into words may still show.
bool begins_with_if(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    text.remove_prefix(i);
    return text.starts_with("if") && (text.size() == 2 || is_space(text[2]));
}

// The words of the first command of a split line (up to its separator).
std::span<const Word> first_command(const SplitResult& part) {
    size_t n = 0;
    while (n < part.words.size() && !is_separator(part.words[n])) ++n;
    return std::span<const Word>(part.words).first(n);
}

// "else" of the innermost block.  `with_words`: the word had words after it.
void take_else(Block& b, bool with_words, const std::string& name, int line, int& status) {
    if (with_words) {
        if (b.outer_runs) {
            print(CATMSG(26901), name.c_str(), line);
            status = -1;
        }
        b.branch = Branch::done;
        return;
    }
    if (b.branch == Branch::running)
        b.branch = Branch::done;
    else if (b.branch == Branch::waiting)
        b.branch = Branch::running;
}

bool runs(const std::vector<Block>& blocks) {
    return blocks.empty() || (blocks.back().outer_runs && blocks.back().branch == Branch::running);
}

int number_word(const std::string& w) {
    return scan_int(w).value;
}

int read_lines(const std::string& name, LineReader& reader, msg_group* group) {
    EngineState& st = ov_engine();
    int& status = script_state().script_status;
    std::vector<Block> blocks;
    bool ended = false;

    while (!(st.engine_flags & EF_STOP)) {
        std::optional<std::string> text = reader.next();
        if (!text) break;
        if (blank_text(*text)) continue;
        const int line = reader.line();

        if (!runs(blocks)) {
            std::optional<SplitResult> split = mk_argv(*text, false);
            if (!split) continue;
            const std::string& w = split->words[0];
            if (w == "if")
                blocks.push_back({false, Branch::done});
            else if (w == "else")
                take_else(blocks.back(), split->words.size() > 1, name, line, status);
            else if (w == "endif")
                blocks.pop_back();
            continue;
        }

        int count = 0;
        std::optional<CommandList> list = build_command(*text, nullptr, count);
        if (!list || count < 0) {
            if (begins_with_if(*text)) blocks.push_back({true, Branch::waiting});
            if (list) {
                status = -1;
                st.last_status = -1;
            }
            continue;
        }
        std::span<const Word> words = first_command(list->first);
        const std::string w = words.empty() ? std::string() : std::string(words[0]);
        if (w == "if") {
            IfResult r = eval_if_test(words.subspan(1), name, line);
            if (r.malformed) status = -1;
            blocks.push_back({true, r.value ? Branch::running : Branch::waiting});
        } else if (w == "else") {
            if (blocks.empty()) {
                print(CATMSG(26900), name.c_str(), line);
                status = -1;
            } else {
                take_else(blocks.back(), words.size() > 1, name, line, status);
            }
        } else if (w == "endif") {
            if (blocks.empty()) {
                print(CATMSG(26899), name.c_str(), line);
                status = -1;
            } else {
                blocks.pop_back();
            }
        } else if (word_is(w, "exit") || word_is(w, "return")) {
            if (words.size() > 1) status = number_word(words[1]);
            ended = true;
            break;
        } else if (word_is(w, "thwart")) {
            script_state().thwart_flag = 1;
            status = words.size() > 1 ? number_word(words[1]) : -1;
            ended = true;
            break;
        } else {
            // Each line starts with no pipe of its own; the message set would
            // be emptied here once folders hold messages.
            st.engine_flags &= ~pipe_bits;
            status = exec_argv_list(std::move(*list), group);
        }
    }
    if (!blocks.empty() && !ended && !(st.engine_flags & EF_STOP)) {
        print(CATMSG(26908), name.c_str());
        status = -1;
    }
    return status;
}

}  // namespace

ScriptState& script_state() {
    return ov_state<ScriptState>();
}

int read_script(std::string_view name, input_stream& stream, int& line_counter, msg_group* group) {
    // The line that runs the script keeps its own pipe and list state.
    LineStateScope restore;
    const std::string n(name);
    LineReader reader(n, stream, line_counter);
    try {
        return read_lines(n, reader, group);
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "read_script");
    }
}

int run_script_lines(std::string_view name, const strvec& lines, msg_group* group) {
    instream_ptr in = instream_open(word_texts(lines));
    int line = 0;
    return read_script(name, *in, line, group);
}

int source_stream(std::string_view name, instream_ptr stream) {
    if (!stream) return -1;
    ScriptState& ss = script_state();
    EngineState& st = ov_engine();
    if (ss.source_depth >= source_max_depth) {
        print(CATMSG(26905), std::string(name).c_str(), source_max_depth);
        ss.script_status = -1;
        return -1;
    }
    constexpr uint32_t script_bits = EF_SCRIPT_INPUT | EF_SCRIPT;
    int line = 0;
    ScriptInput input{std::string(name), stream.get(), &line};
    struct Scope {
        ScriptState& ss;
        EngineState& st;
        const uint32_t bits;
        ScriptInput* const outer;
        ~Scope() {
            st.engine_flags = (st.engine_flags & ~script_bits) | bits;
            ss.input = outer;
            if (--ss.source_depth == 0 && ov_tasks().depth == 0) st.engine_flags &= ~EF_STOP;
        }
    } scope{ss, st, st.engine_flags & script_bits, ss.input};
    ++ss.source_depth;
    ss.input = &input;
    st.engine_flags |= script_bits;
    read_script(name, *stream, line, nullptr);
    return ss.script_status;
}
