#pragma once
// The help files of the commands: reading one and finding a topic in it by
// keyword.  The terminal shows the topics itself (show_help_topic); the
// window help reads the same files with parse_help_text.
//
// A help file is plain text, one line at a time (a CR before the line end
// is dropped):
//   - "@topic" followed by keywords separated by commas begins a topic.  A
//     keyword is what the topic is found by: a command's name, one of its
//     synonyms, or a title such as "About This Program".  Blanks and tabs
//     around a keyword are not part of it.
//   - The lines after it, up to the next "@topic" line, are the topic's
//     text, shown as written.  Blank lines at the start and the end of a
//     text are not part of it.
//   - A text line that begins with "@" is written with one more "@" in
//     front ("@@"); one "@" is dropped when it is read.
//   - Any other line that begins with "@" is a note and not shown, and so
//     is every line before the first "@topic" line (the file's own notes).
// A keyword belongs to the first topic that names it.  Keywords compare
// byte for byte, as command words do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "general/strvec.h"

struct HelpTopic {
    strvec keywords;
    strvec lines;  // the text, without line ends
};

struct HelpText {
    std::vector<HelpTopic> topics;                       // in the order of the file
    std::unordered_map<std::string, size_t> by_keyword;  // index into topics
};

// Reads the text of a help file.  Every text is a help file: what is not a
// topic line is text or a note.  Time and memory are linear in the text.
[[nodiscard]] HelpText parse_help_text(std::string_view text);

// The topic that `keyword` finds, or null.  The topic is borrowed from
// `help`.
[[nodiscard]] const HelpTopic* find_help_topic(const HelpText& help, std::string_view keyword);

// Reads and parses the file at `path`.  Nothing, with errno set, when the
// file cannot be read.
[[nodiscard]] std::optional<HelpText> load_help_file(const std::string& path);

// The path of the command help: the variable cmd_help (or what its
// side effects made of it), else "command.hlp".  A name without a "/" is a
// file of the library directory; a name with one is expanded as a path.
[[nodiscard]] std::string command_help_path();

// The terminal's way of showing help (gui_show_help on the terminal), always
// from the command help: with HELP_NOTHING nothing is shown; with
// HELP_INDEX the first keyword of every topic is listed in columns; with
// any other flags the topic found by `topic` is printed, a line at a time.
// Returns 0, or -1 when there was nothing to show: no such topic, or the
// help file cannot be read (both reported).
int show_help_topic(const char* topic, uint32_t flags);
