/*
 * Decides whether the words after a script's "if" hold. eval_if_test takes off a leading "!" and
 * then sends the test one of three ways: to file_test, to single_word or to compare. A malformed
 * test is reported at the spot where it is found, so the caller gets the malformed mark with the
 * message already printed. The one piece of state is the folder test, kept in the engine record;
 * set_folder_test has to install it before -F can be true.
 */
#include "shell/script_if.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/glob.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/var_effects.h"

namespace {

// The full-screen mode's bit of engine_flags.
constexpr uint32_t ef_fullscreen = 0x800;

struct IfState {
    folder_kind_fn folder_kind;
};

IfState& if_state() {
    return ov_state<IfState>();
}

struct Keyword {
    const char* word;
    bool (*test)();
};

bool flag(uint32_t bit) {
    return (ov_engine().engine_flags & bit) != 0;
}

constexpr Keyword keywords[] = {
    {"redirect", [] { return flag(EF_NOT_TTY); }},
    {"is_shell", [] { return flag(EF_INTERACTIVE); }},
    {"is_sending", [] { return flag(EF_SEND_MODE); }},
    {"hdrs_only", [] { return init_state().hdrs_only_arg.has_value(); }},
    {"is_vesk", [] { return false; }},
    {"is_gui", [] { return !gui_on_terminal(); }},
    {"istool", [] { return !gui_on_terminal(); }},
    {"is_fullscreen", [] { return flag(ef_fullscreen); }},
    {"iscurses", [] { return flag(ef_fullscreen); }},
};

bool begins_with_digit(const std::string& w) {
    return !w.empty() && std::isdigit(static_cast<unsigned char>(w[0]));
}

bool is_numeric(const std::string& w) {
    // A value other than 0 lets in signed numbers such as "-5"; the digit test is there for "0",
    // whose value alone looks like that of a plain word.
    return value_number(w) != 0 || begins_with_digit(w);
}

IfResult malformed() {
    return {false, true};
}

IfResult single_word(const std::string& word, bool negated) {
    if (begins_with_digit(word)) return {(value_number(word) != 0) != negated, false};
    for (const Keyword& k : keywords)
        if (word == k.word) return {k.test() != negated, false};
    // An unknown word ignores `negated`: "!foo" is false just as "foo" is, while "!0" is true
    // through the digit branch above.
    return {false, false};
}

bool file_test(const std::string& test, const std::string& file) {
    if (test == "-F") {
        const IfState& s = if_state();
        return s.folder_kind && (s.folder_kind(file) & 8) != 0;
    }
    struct stat sb {};
    // Another failure, such as EACCES, does not prove that the file is missing, so -e still holds;
    // -z needs the size and is false.
    if (stat(file.c_str(), &sb) != 0) return test == "-e" && errno != ENOENT && errno != ENOTDIR;
    return test == "-e" || sb.st_size == 0;
}

IfResult compare(const std::string& left, const std::string& op, const std::string& right,
                 std::string_view file, int line) {
    const std::string f(file);
    if ((op.size() >= 2 && op[1] == '~') || op.back() == '~') {
        const bool matched = glob_match(left.c_str(), right.c_str()) != 0;
        return {matched != (op[0] == '!'), false};
    }
    const bool equality = op == "==" || op == "!=";
    if (!equality && op[0] != '<' && op[0] != '>') {
        print(CATMSG(26907), f.c_str(), line, op.c_str());
        return malformed();
    }
    int order = 0;
    // Numbers are tried before texts, since "10" < "9" is false as numbers but would be true as
    // texts.
    if (is_numeric(left) && is_numeric(right)) {
        const int64_t a = value_number(left), b = value_number(right);
        order = a < b ? -1 : a > b ? 1 : 0;
    } else if (equality) {
        order = left == right ? 0 : 1;
    } else if (begins_with_digit(left) || begins_with_digit(right)) {
        // A number has no order against a plain word, so "5" < "abc" and "5" > "abc" are both
        // false.
        return {false, false};
    } else {
        order = left.compare(right);
    }
    if (op == "==") return {order == 0, false};
    if (op == "!=") return {order != 0, false};
    const bool or_equal = op.size() > 1 && op[1] == '=';
    if (op[0] == '<') return {order < 0 || (or_equal && order == 0), false};
    return {order > 0 || (or_equal && order == 0), false};
}

}  // namespace

void set_folder_test(folder_kind_fn fn) {
    if_state().folder_kind = std::move(fn);
}

IfResult eval_if_test(std::span<const Word> words, std::string_view file, int line) {
    const std::string f(file);
    if (words.empty()) {
        print(CATMSG(26902), f.c_str(), line);
        return malformed();
    }
    const bool bang_word = words[0] == "!";
    bool negated = bang_word;
    std::string test;
    if (bang_word) {
        if (words.size() < 2) {
            print(CATMSG(26903), f.c_str(), line);
            return malformed();
        }
        test = words[1];
    } else if (words[0][0] == '!') {
        negated = true;
        test = words[0].substr(1);
    } else {
        test = words[0];
    }
    if (test.empty()) {
        print(CATMSG(26902), f.c_str(), line);
        return malformed();
    }

    if (test == "-e" || test == "-z" || test == "-F") {
        // Counted with the word "if": at most three words, four with a "!"
        // of its own.
        const size_t limit = bang_word ? 4 : 3;
        if (words.size() + 1 > limit) {
            print(CATMSG(26904), f.c_str(), line, test.c_str());
            return malformed();
        }
        return {file_test(test, words.back()) != negated, false};
    }
    // A negated test never gets to compare: "! 5 == 5" looks at the first 5 alone and gives false.
    if (negated || words.size() == 1) return single_word(test, negated);
    if (words.size() != 3) {
        // The reported count includes the word "if" itself, so "if a ==" is reported as 3.
        print(CATMSG(26906), f.c_str(), line, static_cast<int>(words.size() + 1));
        return malformed();
    }
    return compare(words[0], words[1], words[2], file, line);
}
