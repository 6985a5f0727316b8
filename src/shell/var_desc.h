#pragma once
// Variable descriptions: the library file "variable", which describes every
// variable the engine knows (kind, interfaces, default, choices and help),
// its reader, the defaults it sets, and the help of "set ?name".
//
// The file is read top to bottom in logical lines: a physical line that
// begins with "#" is skipped, trailing white space is removed, and a line
// ending in a backslash goes on in the next one (the backslash becomes a
// blank).  Version lines ("version 4.0") come first; a line "--" opens an
// entry:
//
//   --
//   name
//   attribute words (VAR_ bits of shell/vartab.h; "gui_max=N")
//   default line                       (not for readonly variables)
//   number of choices N                (multivalue and singlevalue only)
//   N times: choice value, help lines, %%
//   label of the variable ("NULL" for none), help lines, %%
//
// Other lines outside an entry are ignored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

inline constexpr const char var_file_name[] = "variable";

struct VarHelp {
    std::optional<std::string> label;  // a choice's value, or the variable's label; none for "NULL"
    strvec lines;                      // the help text, a line each
};

struct VariableInfo {
    std::string name;
    uint32_t flags = 0;                        // VAR_ bits
    std::optional<std::string> default_value;  // the stored default
    std::vector<VarHelp> choices;
    VarHelp help;
    int gui_max = 100;
};

// A defect of the file: the catalogue number that reports it, the line
// (counted in physical lines), and the offending word where there is one.
struct VarFileError {
    int msg;
    int line;
    std::string word;
};

// One entry as read: the description, and the default line as written with
// its line number (none for readonly variables).
struct VarFileEntry {
    VariableInfo info;
    std::optional<std::string> default_line;
    int default_line_no = 0;
};

struct VarFileParse {
    std::vector<VarFileEntry> entries;  // every entry read before a defect
    bool version_matched = false;
    strvec seen_versions;               // version texts that did not match
    std::optional<VarFileError> error;  // the first defect; reading stopped there
};

// Reads the text of a variable file.  `version` is the program's long
// version text ("4.0.0"), `short_version` its short one ("4.0"): a version
// line matches when its text equals the version over the shorter of the two
// lengths, but at least the short version's length.  Cost is linear in the
// text.
[[nodiscard]] VarFileParse parse_var_file(std::string_view text, std::string_view version,
                                          std::string_view short_version);

// Reads the descriptions from `path` (the file "variable" of the library
// directory), replaces those loaded before and applies each entry's default
// to set_options in file order.  Returns 0 when the file was read and a
// version line matched; -1 when no version matched (reported at MSG_ERROR;
// the entries are still used), or the file could not be read; -2 when the
// path is a directory; -3 for an empty path.  A directory or a file that
// cannot be opened is reported (and ends the program) only while standard
// input is a terminal.  Every defect of the file ends the program with a
// report naming the file and the line.
int load_var_descriptions(const std::string& path);

// The default line of one entry, applied: sets the variable in set_options
// through option_assign, or leaves it, as the line says, and stores the
// default text in `info`.  `file` and `line` name the line in a report.
// False after a bad boolean (reported; fatal in the running engine).
bool apply_var_default(VariableInfo& info, std::string_view default_line, std::string_view file,
                       int line);

// The default line with its items resolved: an item may be a computed
// variable ("is_gui"), optionally followed by "?" the text when true and ":"
// the text when false.  See the file's own notes in lib/variable.
[[nodiscard]] std::string expand_var_default(std::string_view line, uint32_t flags);

// The description of `name` (exact), or null.  The record stays valid until
// the descriptions are loaded again or the engine record is dropped.
[[nodiscard]] VariableInfo* find_var_info(std::string_view name);

// The loaded descriptions, in file order.
[[nodiscard]] const std::vector<VariableInfo>& var_descriptions();

// The help of one variable, as "set ?name" shows it: a heading, the help
// text, and for multivalue and singlevalue variables the choices.  Help
// links are cleaned (mark_help_links) and their places kept for the
// windows (var_help_links).  By index: nothing past the last description.
// By name: a name without a description gives a text saying so.
[[nodiscard]] std::optional<std::string> print_var_help(size_t index);
[[nodiscard]] std::string print_var_help(std::string_view name);

// Help links: "~#", the link text, optionally "~" and a category, "#~".
// The marks and the category are removed; each link keeps its place in the
// cleaned text and its category: 1 "var", 2 "ui", 3 "cmd", 0 none or other.
// At most 25 links are kept; a link left open ends with the text.
struct HelpLink {
    size_t start;
    size_t end;
    int category;
};
struct MarkedHelp {
    std::string text;
    std::vector<HelpLink> links;
};
inline constexpr size_t help_link_max = 25;
[[nodiscard]] MarkedHelp mark_help_links(std::string_view text);

// Splits a link text at its first "~": the category's number (as above)
// and the length of the text before the "~" (the whole length without one).
struct HelpCategory {
    int category;
    size_t cut;
};
[[nodiscard]] HelpCategory help_category(std::string_view link_text);

// The links of the help text print_var_help made last.
[[nodiscard]] const std::vector<HelpLink>& var_help_links();
