#include "shell/cmd_options.h"

#include <string>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/help_file.h"
#include "shell/msgout.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

const CmdOption* find_letter(std::span<const CmdOption> table, char letter) {
    for (const CmdOption& o : table)
        if (o.letter == letter) return &o;
    return nullptr;
}

bool names_long(const CmdOption& o, std::string_view word) {
    return !o.long_word.empty() && o.long_word == word;
}

bool has_digit_letter(std::span<const CmdOption> table) {
    for (const CmdOption& o : table)
        if (is_digit(o.letter)) return true;
    return false;
}

bool piped() {
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0;
}

class Parser {
public:
    Parser(const strvec& argv, std::span<const CmdOption> table, CmdOptionRules rules)
        : argv_(argv), table_(table), rules_(rules) {
        topic_ = rules.topic.empty() ? std::string_view(argv[0]) : rules.topic;
    }

    CmdOptions run(size_t from) {
        size_t i = from;
        while (i < argv_.size() && !out_.done) {
            const Word& w = argv_[i];
            if (is_data(w) || w.size() < 2 || w[0] != '-') break;
            if (w == "--") {
                ++i;
                break;
            }
            if (is_digit(w[1]) && !has_digit_letter(table_)) break;
            if (long_word(i)) {
                ++i;
                continue;
            }
            if (rules_.unknown_is_operand && w[1] != '?' && !find_letter(table_, w[1])) break;
            i = letters(i);
        }
        out_.operands = i;
        return std::move(out_);
    }

private:
    // The long word at `i`: every row that it names is given, in table
    // order (only the last may take a value).  False when it names none.
    bool long_word(size_t& i) {
        const std::string_view w = argv_[i];
        bool found = false;
        size_t next = i + 1;
        for (const CmdOption& o : table_) {
            if (!names_long(o, w) || out_.done) continue;
            found = true;
            next = given(o, i, {});
        }
        if (found) i = next - 1;
        return found;
    }

    // The letters of the option word at `i`; the index of the next word.
    size_t letters(size_t i) {
        const Word& w = argv_[i];
        for (size_t k = 1; k < w.size(); ++k) {
            const char c = w[k];
            if (c == '?') return help(i);
            const CmdOption* o = find_letter(table_, c);
            if (!o) {
                if (rules_.unknown_is_operand) continue;
                out_.done = refuse_option(argv_[0], w, topic_);
                return i + 1;
            }
            if (o->takes_value) {
                if (k + 1 < w.size()) {
                    out_.given.push_back({c, Word(w.substr(k + 1))});
                    return i + 1;
                }
                return given(*o, i, w);
            }
            out_.given.push_back({c, std::nullopt});
        }
        return i + 1;
    }

    size_t help(size_t i) {
        out_.done = print_help(0, std::string(topic_), command_help_file()) - (piped() ? 1 : 0);
        return i + 1;
    }

    // The option `o` of the word at `i` (`typed` its word, for a report),
    // with the next word as its value when it takes one.
    size_t given(const CmdOption& o, size_t i, std::string_view typed) {
        if (o.letter == '?') return help(i);
        if (!o.takes_value) {
            out_.given.push_back({o.letter, std::nullopt});
            return i + 1;
        }
        if (i + 1 >= argv_.size()) {
            const std::string word(typed.empty() ? std::string_view(argv_[i]) : typed);
            print(CATMSG(27362), argv_[0].c_str(), show_escapes(word, 0).c_str());
            print_usage(topic_);
            out_.done = -1;
            return i + 1;
        }
        out_.given.push_back({o.letter, argv_[i + 1]});
        return i + 2;
    }

    const strvec& argv_;
    std::span<const CmdOption> table_;
    CmdOptionRules rules_;
    std::string_view topic_;
    CmdOptions out_;
};

}  // namespace

CmdOptions parse_cmd_options(const strvec& argv, std::span<const CmdOption> table,
                             CmdOptionRules rules, size_t from) {
    if (argv.empty()) return {};
    return Parser(argv, table, rules).run(from);
}

bool option_given(const CmdOptions& options, char letter) {
    for (const GivenOption& g : options.given)
        if (g.letter == letter) return true;
    return false;
}

const Word* option_value(const CmdOptions& options, char letter) {
    for (auto it = options.given.rbegin(); it != options.given.rend(); ++it)
        if (it->letter == letter && it->value) return &*it->value;
    return nullptr;
}

int refuse_option(std::string_view command, std::string_view word, std::string_view topic) {
    print(CATMSG(27360), std::string(command).c_str(), show_escapes(word, 0).c_str());
    print_usage(topic.empty() ? command : topic);
    return -1;
}

void print_usage(std::string_view topic) {
    const std::optional<HelpText> help = load_help_file(command_help_path());
    if (!help) return;
    const HelpTopic* found = find_help_topic(*help, topic);
    if (!found) return;
    for (const std::string& line : found->lines) {
        if (line.empty()) break;
        print("%s\n", line.c_str());
    }
}
