/*
 * Merges the plain filters and the new mail filters into one sorted sequence and edits them by
 * position in it. The sequence is rebuilt on each call, so a position taken from uifilter_names
 * holds only until the filters change. Loading splits a definition into action and criteria;
 * saving joins them into a filter command line and runs it. A record without a name goes through
 * uifilter_need_name before it is saved.
 */
#include "uisupp/uifilter.h"

#include <algorithm>
#include <cctype>

#include "general/catalog.h"
#include "shell/ask.h"
#include "shell/filters.h"
#include "uisupp/ui_cmd.h"

namespace {

struct Named {
    // Borrowed from the list that filter_records gives, so it must not be kept across a command
    // that changes the filters.
    const FilterRecord* record;
    bool new_mail;
};

std::vector<Named> all_filters() {
    std::vector<Named> out;
    for (const FilterRecord& r : filter_records(FilterListId::filters)) out.push_back({&r, false});
    for (const FilterRecord& r : filter_records(FilterListId::new_mail_filters)) {
        // When both lists hold a name, the entry already in `out` stands for it and the new mail
        // filter is left out.
        const bool dup = std::any_of(out.begin(), out.end(), [&](const Named& n) { return n.record->name == r.name; });
        if (!dup) out.push_back({&r, true});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Named& a, const Named& b) { return a.record->name < b.record->name; });
    return out;
}

}  // namespace

strvec uifilter_names() {
    strvec names;
    for (const Named& n : all_filters()) names.emplace_back(n.record->name);
    return names;
}

bool uifilter_remove(size_t n) {
    const std::vector<Named> all = all_filters();
    if (n >= all.size()) return false;
    return gui_cmd_line("unfilter " + ui_word(all[n].record->name)) == 0;
}

std::optional<FilterEdit> uifilter_load(size_t n) {
    const std::vector<Named> all = all_filters();
    if (n >= all.size()) return std::nullopt;
    const FilterRecord& f = *all[n].record;
    FilterEdit r;
    r.name = f.name;
    if (all[n].new_mail) r.flags |= FILTER_NEW_MAIL;
    // The first word of a definition holds the whole action command; the words after it are pick
    // options.
    r.action = uiact_parse_command(f.action.front());
    (void)uipick_parse(r.criteria, strvec(f.action.begin() + 1, f.action.end()));
    return r;
}

std::string uifilter_default_name(const FilterEdit& r) {
    std::string text = uiact_name(r.action);
    // The argument wins over the criteria; without one, the first criterion that has a pattern
    // supplies the text.
    if (uiact_arg_type(r.action.action) != 0 && r.action.argument) {
        text += "-" + *r.action.argument;
    } else {
        for (const auto& c : r.criteria.items) {
            if (c->pattern) {
                text += "-" + *c->pattern;
                break;
            }
        }
    }
    std::string out;
    bool run = false;
    for (const char ch : text) {
        // Digits count as other characters too, and a trailing "-" stays: "Save-+inbox 2" becomes
        // "save-inbox-".
        if (std::isalpha(static_cast<unsigned char>(ch))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            run = false;
        } else if (!run) {
            out += '-';
            run = true;
        }
    }
    return out;
}

bool uifilter_need_name(FilterEdit& r) {
    if (!r.name.empty()) return true;
    std::string answer;
    const std::string proposed = uifilter_default_name(r);
    if (choose_one(answer, CATMSG(22836), proposed.c_str(), {}, 0, 0) < 0 || answer.empty()) return false;
    r.name = answer;
    return true;
}

std::optional<std::string> uifilter_command(const FilterEdit& r) {
    const std::optional<std::string> action = uiact_build_command(r.action);
    if (!action) return std::nullopt;
    std::string line = "filter ";
    if (r.flags & FILTER_NEW_MAIL) line += " -n ";
    // The options end before the name: a name beginning with "-" is a
    // name, not an option of filter.
    line += "-- " + ui_word(r.name) + " " + ui_word(*action) + " ";
    // The list begins with "pick", which filter does not take, so the first word is dropped. The
    // others are already quoted where needed and are joined as they are.
    const strvec words = uipick_words(r.criteria);
    line += vec_join(strvec(words.begin() + 1, words.end()), " ");
    return line;
}

bool uifilter_save(const FilterEdit& r) {
    const std::optional<std::string> line = uifilter_command(r);
    return line && gui_cmd_line(*line) == 0;
}
