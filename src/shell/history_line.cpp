/*
 * Runs a command line through history expansion, then a split into words, then alias expansion,
 * each step working on the result of the one before.
 */
#include "shell/history_line.h"

#include "shell/alias.h"
#include "shell/argv.h"
#include "shell/history.h"
#include "shell/history_pass.h"
#include "shell/msgout.h"

std::optional<MarkedLine> expand_history_and_aliases(const MarkedLine& line, strvec* history_slot) {
    const bool mark = history_print_only();
    if (history_slot) history_clear_print_only();
    // A line run by cmd_line leaves the loop's mark as it found it.
    struct KeepMark {
        bool restore;
        bool mark;
        ~KeepMark() {
            if (!restore) return;
            if (mark)
                history_set_print_only();
            else
                history_clear_print_only();
        }
    } keep{history_slot == nullptr, mark};

    // Borrowed from the slot, so the slot may be overwritten only after history_pass has returned.
    const strvec* previous = history_slot && !history_slot->empty() ? history_slot : nullptr;
    std::optional<HistoryPassResult> pass = history_pass(line.text, previous, &line.data);
    if (!pass) return std::nullopt;
    if (pass->changed) print("%s\n", pass->text.c_str());
    std::optional<SplitResult> plain = mk_argv_marked(pass->text, pass->data, false);
    if (!plain) return std::nullopt;
    std::optional<MarkedLine> text = alias_expand(plain->words);
    // Moved only now, since alias_expand reads these words first; the slot is updated even when
    // alias expansion yields nothing.
    if (history_slot) *history_slot = std::move(plain->words);
    return text;
}
