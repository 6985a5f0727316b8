/*
 * Turns the words of the trap command into one command text and a run of signal numbers, and hands
 * each pair to set_signal_trap. With no arguments it asks signal_trap for every named signal
 * instead and lists those that have a command. The position of a name in signal_names is its
 * number, so the order of that table must not change.
 */
#include "shell/trap_cmd.h"

#include <array>
#include <charconv>
#include <memory>
#include <string>

#include "general/catalog.h"
#include "general/quote.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/pager.h"

namespace {

// The signals by number; the numbers are the command language's, not the
// system's.  An empty name has none.
constexpr std::array<const char*, 23> signal_names = {
    "EXIT", "USR3", "INT",  "QUIT", "ILL",  "ALLOC", "FREE", "READ", "FPE",  "KILL", "BUS",   "SEGV",
    "WRITE", "PIPE", "ALRM", "TERM", "USR1", "USR2", "CLD",  "HUP",  "TSTP", "BREAK", "ABRT",
};
// Numbers 0 to 23 go on to set_signal_trap, while the names cover 0 to 22.
constexpr int trap_limit = 24;

int list_traps() {
    std::unique_ptr<Pager> pager;
    for (int sig = 0; sig < static_cast<int>(signal_names.size()); ++sig) {
        const std::string command = signal_trap(sig);
        if (command.empty()) continue;
        // The pager is opened at the first trap found, so an empty table gives just the message
        // below and no empty listing.
        if (!pager) {
            pager = pager_start(PAGER_LISTING);
            pager->title = CATMSG(26731);
            if (gui_on_terminal()) pager_write(*pager, CATMSG(26732));
        }
        const std::string quoted = quote_word(command, '"').value_or(command);
        pager_write(*pager, "trap \"" + quoted + "\" " + signal_names[static_cast<size_t>(sig)] + "\n");
    }
    if (!pager) {
        error_message(MSG_PLAIN, "%s", CATMSG(26733));
        return 0;
    }
    (void)pager_end(std::move(pager));
    return 0;
}

}  // namespace

std::optional<int> trap_signal_number(std::string_view word, bool whole) {
    for (size_t i = 0; i < signal_names.size(); ++i)
        if (word == signal_names[i]) return static_cast<int>(i);
    int number = 0;
    // from_chars stops at the first character that is not a digit: "15x" gives 15, and is refused
    // only with whole.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (ec != std::errc() || end == word.data() || number < 0) {
        // A number too large for an int still names no signal we keep.
        if (ec == std::errc::result_out_of_range && !word.empty() && word[0] != '-') return trap_limit;
        return std::nullopt;
    }
    if (whole && end != word.data() + word.size()) return std::nullopt;
    return number;
}

int ov_trap(int argc, strvec& argv, msg_group*) {
    EngineState& st = ov_engine();
    const int result = (st.engine_flags & (EF_INPUT_PIPED | EF_OUTPUT_PIPED)) ? -1 : 0;
    if (argc < 2) {
        (void)list_traps();
        return result;
    }
    std::string command = argv[1];
    size_t first = 2;
    // A first word that is itself a signal means that no command was given: "trap INT TERM" starts
    // at word 1 and clears both. A data word is taken as the command even when it reads like a
    // signal.
    if (!is_data(argv[1]) && trap_signal_number(argv[1], true)) {
        command.clear();
        first = 1;
    }
    for (size_t i = first; i < argv.size(); ++i) {
        const std::optional<int> sig = trap_signal_number(argv[i], false);
        if (!sig) break;
        if (*sig >= trap_limit || set_signal_trap(*sig, command) != 0)
            error_message(MSG_WARNING, CATMSG(26734), argv[i].c_str());
    }
    return result;
}

namespace {

constexpr CommandEntry trap_rows[] = {{"trap", ov_trap, 0xd8}};

}  // namespace

void register_trap_commands() {
    register_commands(trap_rows);
}
