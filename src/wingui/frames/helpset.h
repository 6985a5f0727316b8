#pragma once
// The program's help: a set of HTML pages in the library directory, found
// by keyword.  The set's index is the library file "ovui.hlp", one line a
// keyword: the keyword, a tab, and the page that explains it (a file name
// under the index's directory, with "#anchor" where a page explains
// several).  Empty lines and lines beginning with "#" are ignored.  The
// keyword "Contents" names the contents page, whose anchor "keywords" is
// the list of every keyword.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HelpTarget {
    std::string page;     // a path under the index's directory
    std::string anchor;   // empty: the page's top
};

struct HelpEntry {
    std::string keyword;
    HelpTarget target;
};

class HelpSet {
public:
    // Reads an index.  A line without a tab, with an empty keyword or
    // page, or whose page leaves the index's directory (an absolute path,
    // a ".." component) is left out and counted in `refused`.
    [[nodiscard]] static HelpSet Parse(std::string_view text);

    // The keyword's page: keywords compare case-blind, with runs of blanks
    // as one blank and no blanks at either end.
    [[nodiscard]] std::optional<HelpTarget> Find(std::string_view keyword) const;
    [[nodiscard]] const std::vector<HelpEntry>& Entries() const { return entries_; }
    [[nodiscard]] int Refused() const { return refused_; }

private:
    std::vector<HelpEntry> entries_;
    int refused_ = 0;
};

// The library's index, "ovui.hlp" in the library directory.
[[nodiscard]] std::string help_index_path();

// What the window front end's show_help does with the program's help
// (HELP_PROGRAM: the topic's page, the contents' keyword list for an
// unknown topic; HELP_INDEX: the contents), shown in the help window
// beside `owner`.  0, or -1 after a warning when the help set or its page
// cannot be read.
int show_program_help(std::string_view topic, std::uint32_t flags, std::uint32_t owner);
