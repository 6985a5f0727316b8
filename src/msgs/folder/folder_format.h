#pragma once
// The folder file format: what separates messages, which lines are header
// lines, the UUCP forwarding lines after a separator, the priority words,
// the ">" escape of separator-like body lines, and the kind of folder a
// path holds.
//
// A standard folder (kinds 8 and 72) separates messages by lines that begin
// "From ", a sender and a date; a delimited folder (kind 24) encloses each
// message in two lines beginning with msg_separator.  Lines end with a
// newline; a carriage return before it is part of the line end (files are
// binary, and a CR LF line reads as the line without the CR).  Every test
// here judges one whole line however long it is; callers hand in lines
// that begin at true line starts.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgs/folder/folder_state.h"

// The line without its line end (a newline, and a carriage return before it).
[[nodiscard]] std::string_view line_body(std::string_view line);

// True when the line is empty: a line end alone (CR LF included).
[[nodiscard]] bool is_blank_line(std::string_view line);

// The lines of a text passed over up to the first that begins with byte
// `a` or `b`: `end` is that line's start in the `n` bytes at `p` (n when no
// line begins so), `lines` the line ends before it.  The first byte is
// looked at only with `line_start` (the byte before it ended a line).
// Readers of a folder pass body text this way: only such a line can be a
// separator or a part's delimiter, and the lines before it are not looked
// at one by one.
struct LineRun {
    size_t end = 0;
    int64_t lines = 0;
};
[[nodiscard]] LineRun pass_lines(const char* p, size_t n, char a, char b, bool line_start);

// The number of line ends among the `n` bytes at `p`.
[[nodiscard]] int64_t count_line_ends(const char* p, size_t n);

// Whether `line` separates messages in a folder of kind `kind`.  For a
// delimited folder (24): the line itself when it begins with the whole
// msg_separator.  For the other kinds: the packed date of a "From " line
// (exactly "From ", then after blanks and tabs a sender up to the next
// blank or tab and a date; when the rest does not read as a date, the
// sender is read as a mail address, which may hold blanks, and the text
// after it must read as a date).  Nothing for any other line.  Date
// warnings are not shown while a line is judged.
[[nodiscard]] std::optional<std::string> is_from_line(std::string_view line, uint32_t kind);

// A separator line of a standard folder: its packed date, and where the
// date text begins in the line (after the sender).
struct FromLine {
    std::string date;
    size_t date_pos = 0;
};
[[nodiscard]] std::optional<FromLine> parse_from_line(std::string_view line);

// Cheap test that `line` may be a separator of kind `kind`: its first bytes
// are "From " (or msg_separator for kind 24).  is_from_line decides.
[[nodiscard]] inline bool may_be_from_line(std::string_view line, uint32_t kind) {
    if (kind == 24) return line.starts_with(msg_separator.substr(0, 4));
    return line.starts_with("From ");
}

// True when the first blank, tab or colon of `line` is a colon that is not
// its first character; with `continuation` also for a line that begins
// with a blank or tab.
[[nodiscard]] bool is_header_line(std::string_view line, bool continuation);

// The kind of folder at `path`: 1 missing (the status record then holds
// mode 0100, size 0 and a time two seconds before now), 2 not a folder, 4
// an empty file, 8 a file whose first line that is not empty is a From line
// (but 2 when that line ends in CR LF), 24 a file beginning with the
// delimiter line, 72 a file beginning with a header line or with ">" and a
// From line, 34 a directory with entries, 38 an empty directory.  `st`,
// when given, receives the status record of the path.
[[nodiscard]] uint32_t test_folder(const std::string& path, struct stat* st = nullptr);

// The UUCP route of the ">From " lines at the start of `text` (the lines
// right after a separator): each line holding "remote from " adds its host
// and "!", and the sender of the last such line follows in bang form.
// `consumed` counts the bytes of the ">From " lines read (0 when the route
// is empty: the lines then stay as they are).
struct UucpRoute {
    std::string route;
    size_t consumed = 0;
};
[[nodiscard]] UucpRoute uucp_route(std::string_view text);

// The names of the priorities 1 to 31 (entry i names bit i; entry 0 is
// unused), set by the priority command; part of the engine record.
struct PriorityNames {
    std::array<std::string, 32> names;
};
PriorityNames& priority_names();

// The priority mask of a "Priority:" value: words split at blanks, commas,
// tabs and line ends; "+" sets bit 0, a single letter the bit of its place
// in the alphabet (A or a bit 1, to bit 26), a longer word the bit of the
// first priority name equal to it ignoring case, else bit 31; other single
// characters are ignored.
[[nodiscard]] uint32_t parse_priorities(std::string_view text);

// The state of escape_from_line over one message: `kind` is the kind new
// folder files get (folder_type); only standard folders (8) escape.
struct EscapeState {
    uint32_t kind = 8;
    bool first = true;  // the next line is the message's own first line
};

// The line callback of appending a message to a folder: appends `line` to
// `out`, with ">" in front when it is not the message's first line, the
// kind is standard and the line passes the separator test.  Returns the
// length of what was appended.
size_t escape_from_line(std::string_view line, std::string& out, EscapeState& state);
