/*
 * Turns the table of variable descriptions into the list a dialog shows, reads a variable's value
 * into an editable record, writes changes back through the shell's set and unset calls, and
 * searches the help texts. Rows are positions in a VariableList; uivars_nth maps a row back to its
 * description, for the dialog and the search alike. The search keeps its place in a VariableSearch
 * between calls, so repeated calls to uivsrch_next step from match to match until uivsrch_reset
 * clears the record.
 */
#include "uisupp/uivars.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "general/catalog.h"
#include "general/report.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_desc.h"
#include "shell/vartab.h"

namespace {

// VAR_MSWINDOWS is left out on purpose: uivars_filter tests it apart, against its own `windows`
// switch.
constexpr uint32_t other_interfaces = VAR_FULLSCREEN | VAR_GUI | VAR_VESK | VAR_MAC;

std::vector<std::string> words_of(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t start = s.find_first_not_of(" \t,", i);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(s.find_first_of(" \t,", start), s.size());
        out.emplace_back(s.substr(start, end - start));
        i = end;
    }
    return out;
}

bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Returns -1 for an empty needle or a start past the end. A start equal to the size is allowed and
// finds nothing.
long find_nocase(std::string_view hay, std::string_view needle, size_t from) {
    if (needle.empty() || from > hay.size()) return -1;
    for (size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (same_word(hay.substr(i, needle.size()), needle)) return static_cast<long>(i);
    return -1;
}

}  // namespace

VariableList uivars_filter(uint32_t ui_mask, bool windows) {
    VariableList l;
    const std::vector<VariableInfo>& all = var_descriptions();
    l.position_of.assign(all.size(), -1);
    const uint32_t win_mask = windows ? uint32_t{VAR_MSWINDOWS} : 0U;
    for (size_t i = 0; i < all.size(); ++i) {
        const uint32_t f = all[i].flags;
        // With ui_mask VAR_GUI, an entry without interface flags fits and one marked only
        // VAR_FULLSCREEN is dropped. One marked VAR_FULLSCREEN | VAR_GUI does not fit, but is
        // listed because it shares the VAR_GUI bit.
        const bool fits = (f & other_interfaces & ~ui_mask) == 0 && (f & VAR_MSWINDOWS & ~win_mask) == 0;
        const bool shares = (f & ui_mask & other_interfaces) != 0 || (f & win_mask) != 0;
        if (fits || shares) {
            l.position_of[i] = static_cast<int>(l.positions.size());
            l.positions.push_back(i);
        }
    }
    return l;
}

const VariableInfo* uivars_nth(const VariableList& list, size_t n) {
    if (n >= list.positions.size()) return nullptr;
    return &var_descriptions()[list.positions[n]];
}

// The record keeps a pointer to `info`, so the description must outlive it. `choices` stays empty
// unless the variable is multi-value or single-value; otherwise it runs parallel to info.choices,
// and a choice without a label stays false.
VariableEdit uivars_edit_init(const VariableInfo& info) {
    VariableEdit e;
    e.info = &info;
    if (const char* v = get_var(info.name)) e.value = v;
    if (!(info.flags & (VAR_MULTIVALUE | VAR_SINGLEVALUE))) return e;
    e.choices.assign(info.choices.size(), false);
    if (!e.value) return e;
    const std::vector<std::string> words = words_of(*e.value);
    for (size_t i = 0; i < info.choices.size(); ++i) {
        const std::optional<std::string>& label = info.choices[i].label;
        if (!label) continue;
        const bool hit = std::any_of(words.begin(), words.end(), [&](const std::string& w) { return same_word(w, *label); });
        if (!hit) continue;
        e.choices[i] = true;
        if (info.flags & VAR_SINGLEVALUE) break;
    }
    return e;
}

long uivars_number_value(const VariableEdit& e) {
    if (!e.value) return 0;
    const std::string& v = *e.value;
    const size_t at = v.find_first_of("-0123456789");
    // Text before the number is skipped: "every 15 min" gives 15.
    return at == std::string::npos ? 0 : std::strtol(v.c_str() + at, nullptr, 10);
}

bool uivars_set_text(const VariableInfo& info, std::string_view text) {
    return set_var(info.name, "=", text) == 0;
}

bool uivars_set_number(const VariableInfo& info, long n) {
    return set_var(info.name, "=", std::to_string(n)) == 0;
}

bool uivars_set_flag(std::string_view name, bool on) {
    if (on) return set_var(name) == 0;
    // Unlike set_var, where 0 is success, only a result of 1 from unset_var counts here.
    return unset_var(OptionListId::set_options, name) == 1;
}

bool uivars_set_choice(const VariableInfo& info, size_t choice, bool on) {
    if (choice >= info.choices.size() || !info.choices[choice].label) return false;
    // Adds or removes just this choice's label, leaving the other words of the value to set_var's
    // "+=" and "-=".
    return set_var(info.name, on ? "+=" : "-=", *info.choices[choice].label) >= 0;
}

std::string uivars_help_text(const VariableInfo& info) {
    std::string out;
    if (info.help.label) out += *info.help.label + "\n";
    for (const std::string& l : info.help.lines) out += l + "\n";
    // The marks of help links are for the help window: the description
    // shows and searches the words alone.
    return mark_help_links(out).text;
}

void uivsrch_reset(VariableSearch& s) {
    s.text.reset();
    s.row = s.start_row - 1;
    s.offset = -1;
}

bool uivsrch_next(VariableSearch& s, std::string_view text, long offset, long start_row) {
    if (s.text && *s.text != text) uivsrch_reset(s);
    if (!s.text) {
        s.start_row = start_row;
        // Row -1 stands for the start row, searched from `offset` on. Rows 0 upward follow, and
        // the start row is skipped when its own number comes up: with start_row 2 of 4 rows the
        // order is 2, 0, 1, 3.
        s.row = -1;
        s.offset = offset - 1;  // the search starts one after it
        s.text = std::string(text);
    }
    const long count = s.list ? static_cast<long>(s.list->positions.size()) : 0;
    while (s.row < count) {
        if (s.row != s.start_row) {
            const long r = s.row == -1 ? s.start_row : s.row;
            if (r >= 0 && r < count) {
                const std::string desc = uivars_help_text(*uivars_nth(*s.list, static_cast<size_t>(r)));
                // Starting one past the last match's beginning, not its end, also finds
                // overlapping matches: "aa" in "aaa" at 0 and then at 1.
                const long at = find_nocase(desc, *s.text, static_cast<size_t>(s.offset + 1));
                if (at >= 0) {
                    s.offset = at;
                    s.end = at + static_cast<long>(s.text->size());
                    s.found_row = r;
                    return true;
                }
            }
            s.offset = -1;
        }
        ++s.row;
    }
    // The row now equals the count, so the same text keeps failing until the record is reset.
    return false;
}

long uivsrch_edit_offset(const VariableSearch& s, long n) {
    if (!s.list || s.found_row < 0 || n <= 0) return n;
    const VariableInfo* info = uivars_nth(*s.list, static_cast<size_t>(s.found_row));
    if (!info) return n;
    const std::string desc = uivars_help_text(*info);
    // For "a\nb\nc" and n = 4, two line ends come before, so the result is 6. Clamping to the
    // text's size keeps the count inside it when n is larger.
    const size_t upto = std::min(desc.size(), static_cast<size_t>(n));
    return n + static_cast<long>(std::count(desc.begin(), desc.begin() + static_cast<std::ptrdiff_t>(upto), '\n'));
}

void uivsrch_not_found(VariableSearch& s) {
    // The message must come before the reset, which drops the text it quotes.
    error_message(MSG_WARNING, CATMSG(32504), s.text ? s.text->c_str() : "");
    uivsrch_reset(s);
}
