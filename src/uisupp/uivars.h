#pragma once
// The variables dialog: the variables it lists, their values and choices
// as it edits them, and the search of their descriptions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VariableInfo;

struct VariableList {
    std::vector<size_t> positions;  // for each listed variable, its description's index
    std::vector<int> position_of;   // by description index: its position, or -1
};

// Lists the variables of the descriptions that suit the interfaces: those
// bound to none of the other interfaces (full screen, windows, the small
// terminal, Macintosh) beyond `ui_mask`, or sharing a bit with it; with
// `windows` the variables marked for this interface too.
[[nodiscard]] VariableList uivars_filter(uint32_t ui_mask, bool windows);
[[nodiscard]] const VariableInfo* uivars_nth(const VariableList& list, size_t n);

struct VariableEdit {
    const VariableInfo* info = nullptr;
    std::optional<std::string> value;  // absent while unset
    std::vector<bool> choices;         // one a choice: it occurs in the value
};

// The variable's value and the choices it holds (a single-value variable:
// the first that does).  A variable may have any number of choices.
[[nodiscard]] VariableEdit uivars_edit_init(const VariableInfo& info);
// The first number of the value (0 when it has none).
[[nodiscard]] long uivars_number_value(const VariableEdit& e);

bool uivars_set_text(const VariableInfo& info, std::string_view text);
bool uivars_set_number(const VariableInfo& info, long n);
bool uivars_set_flag(std::string_view name, bool on);
bool uivars_set_choice(const VariableInfo& info, size_t choice, bool on);

// A search of the descriptions of a list.
struct VariableSearch {
    std::optional<std::string> text;
    long offset = -1;  // of the last match in the current description
    long row = -1;     // the current row; -1 before the first
    long start_row = 0;
    long end = 0;      // the end of the last match
    long found_row = -1;  // the row of the last match
    const VariableList* list = nullptr;
};

void uivsrch_reset(VariableSearch& s);
// Finds the next place of `text` (ignoring case): first in `start_row` from
// `offset`, then in every other row from the first on; the same text again
// goes on after the last match.  True when one was found (row, offset and
// end in the record).
bool uivsrch_next(VariableSearch& s, std::string_view text, long offset, long start_row);
// The offset in an edit control that shows each line end of the current
// description as two characters: n plus the line ends before n.
[[nodiscard]] long uivsrch_edit_offset(const VariableSearch& s, long n);
// Reports that the text was not found, and starts the search afresh.
void uivsrch_not_found(VariableSearch& s);
// The description text of a listed variable, as the search reads it: its
// label and help lines, the marks of help links taken out.
[[nodiscard]] std::string uivars_help_text(const VariableInfo& info);
