#pragma once
// The terminal's ways of asking and of reading the program's input, over
// whatever table a test has installed.
//
// While alive, the table in use when it was made stands installed with the
// terminal's question and input entries (term/term_front_end.h) in place of
// its own: a recording table keeps what was shown, and the questions go to
// the terminal as orvex-term asks them (a test's scripted terminal, or
// standard input).

#include "shell/front_end.h"
#include "term/term_front_end.h"

class TermQuestions {
public:
    TermQuestions() : table_(front_end()) {
        const FrontEnd& term = term_front_end();
        table_.interactive = term.interactive;
        table_.attended = term.attended;
        table_.owns_terminal = term.owns_terminal;
        table_.choose_one = term.choose_one;
        table_.prompt = term.prompt;
        table_.read_input = term.read_input;
        table_.input_ended = term.input_ended;
        table_.read_key = term.read_key;
        before_ = front_end_install(&table_);
    }
    ~TermQuestions() { (void)front_end_install(before_); }
    TermQuestions(const TermQuestions&) = delete;
    TermQuestions& operator=(const TermQuestions&) = delete;

private:
    FrontEnd table_;
    const FrontEnd* before_ = nullptr;
};
