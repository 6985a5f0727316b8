#pragma once
// The programs that show attachments: the user's mailcap entries, then the
// desktop's default application of the type.
//
// A viewer is kept as an argument vector whose words may hold "%s", where
// the file goes, and "%%" for a "%".  The file always goes in as one
// argument of that vector: no shell ever reads a name a sender chose.  A
// mailcap command is taken only when it is plain words (quotes allowed);
// one that needs a shell's syntax (pipes, redirections, variables) is
// passed over rather than handed to a shell with a file name in it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ViewerCommand {
    std::vector<std::string> words;  // words[0] is the program
};

struct MailcapEntry {
    std::string type;    // "image/png", "image/*" or "image"
    ViewerCommand view;
    std::string test;    // the entry's test command; "" for none
};

// One logical line of a mailcap file read into an entry.  Nothing for a
// comment or blank line, and for an entry that cannot start a viewer here:
// its command has no "%s" (it reads standard input), needs a shell's syntax
// or a code other than "%s" and "%%", or the entry is for a terminal
// (needsterminal) or a pager (copiousoutput).
[[nodiscard]] std::optional<MailcapEntry> parse_mailcap_entry(std::string_view line);

// Whether an entry's type takes `type`: equal ignoring case, or a pattern
// "major/*" or a bare "major" of its major type.
[[nodiscard]] bool mailcap_type_matches(std::string_view pattern, std::string_view type);

// The mailcap files in the order they are read: the colon-separated list
// of $MAILCAPS when set, else ~/.mailcap, /etc/mailcap, /usr/etc/mailcap
// and /usr/local/etc/mailcap.
[[nodiscard]] std::vector<std::string> mailcap_files();

// The viewer of the first entry for `type` in the mailcap files whose test
// passes.  A test is the user's own command line and runs through "sh -c"
// with no input or output; a test that holds "%" would need the file or
// the type put into a shell line, so its entry is passed over.
[[nodiscard]] std::optional<ViewerCommand> mailcap_viewer(std::string_view type);

// The viewer a desktop entry (the text of a ".desktop" file) starts: the
// words of its Exec key in the group "Desktop Entry", unquoted, the first
// file or URL code (%f %F %u %U) standing for the file and every other
// field code dropped; the file is added at the end when Exec names none.
// Nothing when the entry is hidden, has no Exec or an Exec that does not
// read as words.
[[nodiscard]] std::optional<ViewerCommand> desktop_entry_viewer(std::string_view text);

// The desktop's default application for `type`: "xdg-mime query default"
// names a desktop file, which is looked for in the applications folders of
// $XDG_DATA_HOME (~/.local/share) and $XDG_DATA_DIRS (/usr/local/share and
// /usr/share).  Nothing when the tool is missing or names nothing usable.
[[nodiscard]] std::optional<ViewerCommand> desktop_default_viewer(std::string_view type);

// Whether `type` is a MIME type fit to hand to another program as a word:
// a type and a subtype of letters, digits and "!#$&-^_.+", each beginning
// with a letter or digit.  A sender's type that could read as an option
// or hold anything else is not asked about.
[[nodiscard]] bool is_plain_mime_type(std::string_view type);

// The viewer of `type`: mailcap first, then the desktop's default.
[[nodiscard]] std::optional<ViewerCommand> find_viewer_for_type(std::string_view type);

// A viewer for a program the user chose: {program, the file}.
[[nodiscard]] ViewerCommand viewer_for_program(std::string_view program);

// The argument vector that starts `viewer` on `path`: every "%s" becomes
// the path and every "%%" a "%".  A path beginning with "-" goes in as
// "./" and the path, so that no program takes it for an option.
[[nodiscard]] std::vector<std::string> viewer_argv(const ViewerCommand& viewer, std::string_view path);
