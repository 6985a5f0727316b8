/*
 * Keeps command lines as a bounded, numbered list and lets them be looked up, searched and
 * printed. The state sits in one HistoryState reached through hist(), so the functions share the
 * same list, counter and size. add_history appends and then trims, and set_history_size trims too;
 * together they keep the numbers consecutive and the counter equal to the newest one, which
 * history_entry relies on to find an entry without searching. Until register_history_commands
 * applies the variable's value, the size is 1 unless set_history_size is called directly.
 */
#include "shell/history.h"

#include <cctype>
#include <cerrno>
#include <deque>
#include <memory>
#include <new>

#include "general/engine_record.h"
#include "general/regex.h"
#include "general/strfmt.h"
#include "shell/cmdtab.h"
#include "shell/cmd_options.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/pager.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"

namespace {

struct HistoryState {
    std::deque<HistoryEntry> entries;  // oldest first, numbers ascending
    // Number of the newest entry. Dropping old entries doesn't lower it, so numbers aren't reused.
    size_t counter = 0;
    size_t size = 1;
    bool print_only = false;
};

HistoryState& hist() {
    return ov_state<HistoryState>();
}

// Drops entries by number, not by the list's length: with counter 10 and size 3, entry 7 goes (10
// - 7 = 3) and 8, 9 and 10 stay. The counter must already include the newest entry.
void trim(HistoryState& h) {
    while (!h.entries.empty() && h.counter - h.entries.front().number >= h.size)
        h.entries.pop_front();
}

bool piped() {
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0;
}

}  // namespace

void add_history(const strvec& words) {
    HistoryState& h = hist();
    try {
        h.entries.push_back({h.counter + 1, words});
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        error_message(MSG_SYS_ERROR, CATMSG(26919));
        return;
    }
    // The counter moves only after the append succeeded, so running out of memory leaves no gap in
    // the numbers.
    ++h.counter;
    trim(h);
}

void set_history_size(int n) {
    HistoryState& h = hist();
    // At least 1, so trim can't drop the newest entry, whose distance from the counter is 0.
    h.size = n > 0 ? static_cast<size_t>(n) : 1;
    trim(h);
}

size_t history_counter() {
    return hist().counter;
}

size_t history_size() {
    return hist().size;
}

const HistoryEntry* history_entry(size_t number) {
    const HistoryState& h = hist();
    // The empty test comes first because front() needs an element. With entries 8 to 10 kept,
    // number 9 gives place 1.
    if (h.entries.empty() || number < h.entries.front().number || number > h.counter)
        return nullptr;
    // Numbers are consecutive, so the entry's place follows from its number.
    return &h.entries[number - h.entries.front().number];
}

HistorySearch history_search(std::string_view text, bool pattern) {
    const HistoryState& h = hist();
    const int debug = ov_engine().debug_level;
    // The text is only copied for the trace: a line of many references
    // each searching the rest of it must not copy the rest each time.
    const std::string wanted = debug ? std::string(text) : std::string();
    compiled_regex re;
    char fastmap[256];
    if (pattern) {
        // re is given a pointer to this local array, so the array must stay in scope for the
        // searches below.
        re.fastmap = fastmap;
        if (const char* err = regex_compile(text, re))
            return {HistorySearch::outcome::error, 0, err};
    }
    for (auto it = h.entries.rbegin(); it != h.entries.rend(); ++it) {
        const HistoryEntry& e = *it;
        bool found = false;
        if (pattern) {
            const std::string joined = vec_join(e.words, " ");
            if (debug)
                debug_print("Checking for (%s) in (#%zu: %s)\n", wanted.c_str(), e.number,
                            joined.c_str());
            const auto len = static_cast<std::ptrdiff_t>(joined.size());
            const std::ptrdiff_t at = regex_search(re, joined, 0, len, nullptr);
            // -2 is the matcher's error result, told apart from a plain miss; it ends the whole
            // search and older entries aren't tried.
            if (at == -2)
                return {HistorySearch::outcome::error, 0,
                        str_format(CATMSG(26947), std::string(text).c_str())};
            found = at >= 0;
        } else {
            const std::string& first = e.words.empty() ? std::string() : std::string(e.words[0]);
            if (debug)
                debug_print("Checking for (%s) in (#%zu: %s)\n", wanted.c_str(), e.number,
                            first.c_str());
            found = std::string_view(first).starts_with(text);
        }
        if (found) {
            if (debug) debug_print("Found it in history #%zu\n", e.number);
            return {HistorySearch::outcome::found, e.number, {}};
        }
    }
    return {};
}

void history_set_print_only() {
    hist().print_only = true;
}

void history_clear_print_only() {
    hist().print_only = false;
}

bool history_print_only() {
    return hist().print_only;
}

bool history_take_print_only() {
    HistoryState& h = hist();
    const bool was = h.print_only;
    h.print_only = false;
    return was;
}

int ov_history(int argc, strvec& argv, msg_group*) {
    const size_t n = std::min(static_cast<size_t>(std::max(argc, 0)), argv.size());
    bool numbers = true;
    bool newest_first = false;
    const std::string* count_word = nullptr;
    // Options may stand before and after the count.
    static constexpr CmdOption history_options[] = {{'h'}, {'r'}};
    // Each round takes a run of options and then one operand. For "history 5 -r" the first round
    // stops at "5" and the second reads "-r". Operands after the first are ignored.
    for (size_t i = 1; i < n;) {
        const CmdOptions options = parse_cmd_options(argv, history_options, {}, i);
        if (options.done) return *options.done;
        if (option_given(options, 'h')) numbers = false;
        if (option_given(options, 'r')) newest_first = true;
        i = options.operands;
        if (i >= n) break;
        if (!count_word) count_word = &argv[i];
        ++i;
    }
    const HistoryState& h = hist();
    if (h.entries.empty()) {
        error_message(MSG_WARNING, CATMSG(26945));
        return -1;
    }
    size_t count = h.size;
    if (count_word) {
        if (!std::isdigit(static_cast<unsigned char>((*count_word)[0]))) {
            error_message(MSG_WARNING, CATMSG(26946));
            return -1;
        }
        count = 0;
        for (char c : *count_word) {
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            // Stops growing once past the number of entries, so a long run of digits can't
            // overflow: with 20 entries "99999" stays at 99, and the limit below makes it at most
            // 20. "12ab" counts as 12.
            count = count > h.entries.size() ? count : count * 10 + static_cast<size_t>(c - '0');
        }
    }
    // Must not exceed the entry count, or the subtraction for skip would wrap around.
    count = std::min({count, h.size, h.counter, h.entries.size()});

    std::unique_ptr<Pager> pager = pager_start(PAGER_BINDINGS);
    auto show = [&](const HistoryEntry& e) {
        std::string line = numbers ? str_format("%4.zu  ", e.number) : std::string();
        line += vec_join(e.words, " ");
        line += '\n';
        pager_write(*pager, line);
        return !pager_stopped(*pager);
    };
    const size_t skip = h.entries.size() - count;
    if (newest_first) {
        // The test comes before the decrement, so i runs from the last index down to skip, and the
        // loop still ends when skip is 0 although i is unsigned.
        for (size_t i = h.entries.size(); i-- > skip;)
            if (!show(h.entries[i])) break;
    } else {
        if (ov_engine().debug_level)
            for (size_t i = 0; i < skip; ++i) debug_print("skipping %zu\n", h.entries[i].number);
        for (size_t i = skip; i < h.entries.size(); ++i)
            if (!show(h.entries[i])) break;
    }
    (void)pager_end(std::move(pager));
    return piped() ? -1 : 0;
}

namespace {

const CommandEntry history_rows[] = {
    {"history", ov_history, 0},
};

}  // namespace

void register_history_commands() {
    register_commands(history_rows);
    var_hooks().history_size = set_history_size;
    set_history_size(var_words().history_size);
}
