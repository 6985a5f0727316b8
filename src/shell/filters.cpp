/*
 * Keeps two lists of named filters and runs the commands that define, list, test and remove them.
 * Each definition is also entered in the option list filter_list under its name, with the first
 * action word as value, and removal starts from that entry, so the two stores have to change
 * together. Redefining a name removes the old record first, whichever list holds it. The saveopts
 * category turns the records back into command lines with filter_definition_line, which also
 * supplies the old definition kept at a removal.
 */
#include "shell/filters.h"

#include <algorithm>
#include <memory>
#include <new>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/glob.h"
#include "general/quote.h"
#include "general/report.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/saveopts.h"
#include "shell/var_assign.h"

namespace {

// Index 0 holds the plain filters and 1 the new-mail ones, each sorted by name. A name stands in
// at most one of the two, because define_filter removes it from either before inserting.
struct FilterState {
    std::vector<FilterRecord> lists[2];
};

std::vector<FilterRecord>& records(FilterListId list) {
    return ov_state<FilterState>().lists[list == FilterListId::filters ? 0 : 1];
}

constexpr FilterListId both_lists[] = {FilterListId::filters, FilterListId::new_mail_filters};

bool piped() {
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0;
}

// The status of a command that succeeded: -1 while either pipe flag is set, else 0.
int done() {
    return piped() ? -1 : 0;
}

void filters_changed() {
    (void)call_callbacks("", CB_FILTER, 0, nullptr);
}

// "*" can't be part of a name, which keeps it free for "unfilter *" and for the listing's
// patterns.
bool valid_filter_name(std::string_view name) {
    return !name.empty() && name.find_first_of(" \t|;*^$") == std::string_view::npos;
}

// The quote an action word is saved in (0: none).
char word_quote(std::string_view word) {
    // A word with "!" gets no quote, so filter_definition_line passes it to command_word for
    // escaping. Otherwise the first quote character in the word picks the opposite kind: it's goes
    // into double quotes, while a word with a blank and no quote goes into single ones.
    if (word.find('!') != std::string_view::npos) return 0;
    const size_t q = word.find_first_of("'\"");
    if (q != std::string_view::npos) return word[q] == '\'' ? '"' : '\'';
    if (word.find_first_of(" \t;|$#~") != std::string_view::npos) return '\'';
    return 0;
}

// Takes the filter of `name` out of its list (and of filter_list); the old
// definition is kept for saveopts.  False when there was none.
bool remove_filter(const std::string& name, bool notify) {
    // The filter_list entry decides whether the filter exists; without one the record lists aren't
    // searched.
    if (!option_remove(OptionListId::filter_list, name)) return false;
    for (FilterListId id : both_lists) {
        std::vector<FilterRecord>& list = records(id);
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const FilterRecord& r) { return r.name == name; });
        if (it == list.end()) continue;
        // This must come before the erase, since the line is built from the record that is about
        // to go.
        keep_old_definition("filter", name, filter_definition_line(*it, id));
        list.erase(it);
        if (notify) filters_changed();
        return true;
    }
    // The name had an entry in filter_list but no record. The entry is gone by now, so the result
    // is still true.
    error_message(MSG_ERROR, "%s", CATMSG(26844));
    return true;
}

// argv[first] is the name and the words after it the action. The caller must ensure at least one
// action word, because front() is taken below.
int define_filter(FilterListId id, const strvec& argv, size_t first) {
    const std::string& name = argv[first];
    if (!valid_filter_name(name)) {
        error_message(MSG_WARNING, "%s", CATMSG(26846));
        return -1;
    }
    try {
        // The words are copied before the old filter is removed, so running out of memory in this
        // copy leaves the existing definition in place.
        FilterRecord record{
            name, strvec(argv.begin() + static_cast<std::ptrdiff_t>(first) + 1, argv.end())};
        (void)remove_filter(name, false);
        std::vector<FilterRecord>& list = records(id);
        // The place is looked up only after the removal, which may have shifted the records of
        // this same list.
        auto at = std::lower_bound(
            list.begin(), list.end(), name,
            [](const FilterRecord& r, const std::string& n) { return r.name < n; });
        // Copied now because the next statement moves the record away.
        const std::string action = record.action.front();
        list.insert(at, std::move(record));
        // Only the first action word goes into the entry: "filter f grep x" stores grep under f.
        if (option_assign(OptionListId::filter_list, {name, "=", action}) < 0) return -1;
    } catch (const std::bad_alloc&) {
        error_message(MSG_SYS_ERROR, "%s", CATMSG(26848));
        return -1;
    }
    filters_changed();
    return done();
}

// With `test` nothing is printed and the result is 0 when some name matches the pattern, else 1,
// also for an empty list. Otherwise the matching filters go through the pager, a line being the
// name, ":", a tab and the action words, each followed by a blank.
int list_filters(FilterListId id, const std::string& pattern, bool test) {
    const std::vector<FilterRecord>& list = records(id);
    if (list.empty()) return test ? 1 : done();
    if (test) {
        for (const FilterRecord& r : list)
            if (glob_match(r.name.c_str(), pattern.c_str())) return 0;
        return 1;
    }
    std::unique_ptr<Pager> pager = pager_start(PAGER_PROGRAM);
    for (const FilterRecord& r : list) {
        if (!glob_match(r.name.c_str(), pattern.c_str())) continue;
        std::string line = r.name + ":\t";
        for (const std::string& w : r.action) line += w + " ";
        line += '\n';
        pager_write(*pager, line);
        // Leaves the loop instead of returning, so that pager_end still runs.
        if (pager_stopped(*pager)) break;
    }
    (void)pager_end(std::move(pager));
    return done();
}

int ov_unfilter(strvec& argv) {
    if (argv.size() < 2) {
        error_message(MSG_WARNING, CATMSG(26845), argv[0].c_str());
        return -1;
    }
    for (size_t i = 1; i < argv.size(); ++i) {
        // "*" means every filter of both lists only as the first argument; further on it is an
        // ordinary name. The names are copied first because each removal changes the list being
        // walked.
        if (i == 1 && argv[i] == "*") {
            strvec names;
            for (const Option* o : option_list_entries(OptionListId::filter_list))
                names.push_back(o->name);
            for (const std::string& name : names) (void)remove_filter(name, true);
            continue;
        }
        (void)remove_filter(argv[i], true);
    }
    return done();
}

strvec filter_names() {
    strvec names;
    for (FilterListId id : both_lists)
        for (const FilterRecord& r : records(id)) names.push_back(r.name);
    return names;
}

void write_filters(SaveoptsContext& c) {
    std::string lines;
    // Goes first, so the lines for removed definitions precede those of the current filters.
    write_removed_definitions("filter", "filter", filter_names(), lines);
    for (FilterListId id : both_lists) {
        for (const FilterRecord& r : records(id)) {
            // Names beginning with "__" are never written, even when save_all is set.
            if (r.name.starts_with("__")) continue;
            std::string line = filter_definition_line(r, id);
            if (!definition_to_write("filter", r.name, line, c.save_all)) continue;
            lines += line;
            lines += '\n';
        }
    }
    // Without any line the heading is left out too.
    if (lines.empty()) return;
    c.out += "#\n# Filters\n#\n";
    c.out += lines;
}

}  // namespace

const std::vector<FilterRecord>& filter_records(FilterListId list) {
    return records(list);
}

// For a new-mail filter whose name begins with "-", the line starts with "filter -n -- ".
std::string filter_definition_line(const FilterRecord& record, FilterListId list) {
    std::string out = "filter";
    if (list == FilterListId::new_mail_filters) out += " -n";
    out += ' ';
    // A name beginning with "-" reads back as a name, not as an option.
    if (record.name.starts_with('-')) out += "-- ";
    // A "!" outside quotes is escaped, so that the line reads back the same
    // where history references are expanded (a line typed at the prompt).
    out += command_word(record.name);
    for (const std::string& w : record.action) {
        out += ' ';
        // word_quote gives no quote for an empty word, so it is handled here and comes out as ''.
        const char q = w.empty() ? '\'' : word_quote(w);
        if (q) {
            out += q;
            out += quote_word(w, q).value_or("");
            out += q;
        } else {
            out += command_word(w);
        }
    }
    return out;
}

int ov_filter(int argc, strvec& argv, msg_group*) {
    (void)argc;
    EngineState& st = ov_engine();
    // unfilter branches off before the options are parsed, so "-n" after it is taken as a filter
    // name.
    if (argv[0] == "unfilter") return ov_unfilter(argv);
    if (st.engine_flags & EF_NO_REFRESH) return -1;
    static constexpr CmdOption filter_options[] = {{'n'}, {'q'}};
    const CmdOptions options = parse_cmd_options(argv, filter_options);
    if (options.done) return *options.done;
    const FilterListId id =
        option_given(options, 'n') ? FilterListId::new_mail_filters : FilterListId::filters;
    const bool test = option_given(options, 'q');
    const size_t i = options.operands;
    // Cleared before done() is reached, so from here on only EF_INPUT_PIPED can turn a success
    // into -1.
    st.engine_flags &= ~EF_OUTPUT_PIPED;
    // Two or more operands define a filter, a single one is a pattern to list, and none lists all.
    // With -q only the first operand counts: "filter -q a b" tests a.
    if (argv.size() - i >= 2 && !test) return define_filter(id, argv, i);
    return list_filters(id, i < argv.size() ? argv[i] : std::string("*"), test);
}

namespace {

constexpr CommandEntry filter_rows[] = {
    {"filter", ov_filter, 0},
    {"unfilter", ov_filter, 0},
};

}  // namespace

// The category pairs the writer with a function that takes a snapshot of the definitions under the
// names present when it is called.
void register_filter_commands() {
    register_commands(filter_rows);
    (void)saveopts_add_category(
        "filter", {write_filters, [] { snapshot_definitions("filter", filter_names()); }});
}
