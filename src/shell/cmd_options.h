#pragma once
// The options of built-in commands: one parser over a table of each
// command's option letters, so that every command reads its options the
// same way and answers an unknown one the same way.
//
// The words after the command word, from the first one on:
//   -abc        the options a, b and c (letters may be given together)
//   -p value    an option that takes a value: the rest of its word when
//   -pvalue     letters follow it there, else the next word, whatever that
//               holds (a data word included)
//   -long       a long word of the table, standing for its letter
//   -?          the command's help is shown, and the command does nothing
//   --          ends the options; it is passed over
// The options end at the first word that is none of these: a word that
// does not begin with "-", "-" alone, a "-" followed by a digit when no
// letter of the table is a digit (a negative number), and every data word
// (text from a message is an operand, never an option, whatever it holds).
// That word and all after it are the command's operands.
//
// An unknown letter is reported as "command: unknown option -x", the usage
// lines of the command's help follow, and the command fails (status -1); so
// is an option that needs a value and has none.  A command whose table asks
// for it (unknown_is_operand) takes a word whose first letter is unknown as
// its first operand instead, and passes over unknown letters after a known
// one: echo prints "-5" and "-zed".

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "general/strvec.h"

// One option of a command.
struct CmdOption {
    char letter;
    bool takes_value = false;
    // A word that stands for the letter, such as "-nonewline" for "n"
    // (compared whole, with case); empty for none.  A word that several
    // rows name stands for all of their letters.
    std::string_view long_word = {};
};

// What a command says about its options beyond their letters.
struct CmdOptionRules {
    // The help topic of the command: its usage lines follow a report, and
    // "-?" shows it.  Empty: the command word.
    std::string_view topic = {};
    // An unknown first letter begins the operands (see above).
    bool unknown_is_operand = false;
};

// An option given, in the order of the command line.
struct GivenOption {
    char letter;
    // The value of an option that takes one: the next word of the vector, or
    // a word made of the rest of the option's word.
    std::optional<Word> value;
};

struct CmdOptions {
    std::vector<GivenOption> given;
    // The index in the vector of the first operand (its size when there is
    // none).
    size_t operands = 0;
    // Set when the command is to return at once with this status: its help
    // was shown ("-?"), or an option was refused (reported, -1).
    std::optional<int> done;
};

// Parses the options of `argv` (argv[0] the command word) from word `from`
// on, by `table`.
[[nodiscard]] CmdOptions parse_cmd_options(const strvec& argv, std::span<const CmdOption> table,
                                           CmdOptionRules rules = {}, size_t from = 1);

// Whether the letter was given (at least once).
[[nodiscard]] bool option_given(const CmdOptions& options, char letter);

// The value of the last time the letter was given with one, or null.  The
// word belongs to `options`.
[[nodiscard]] const Word* option_value(const CmdOptions& options, char letter);

// Reports that `word` is no option of the command (catalogue 27360) and
// shows the usage lines of `topic`.  Returns -1.  For a command that reads
// an option word in a way of its own.
int refuse_option(std::string_view command, std::string_view word, std::string_view topic = {});

// Shows the usage lines of the help topic `topic` (the lines of its text up
// to the first blank line); nothing when the help has no such topic.
void print_usage(std::string_view topic);
