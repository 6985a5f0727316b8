// Reads arbitrary text as the library file "variable": the entries, their
// defaults resolved and their help links cleaned.  Links stay inside the
// cleaned text, and the reading does not change when every line gets
// trailing blanks and tabs (white space at the end of a line is removed)
// or when comment lines are put before every line (only the line numbers
// of a defect move with them).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/var_desc.h"

namespace {

// The text with `before` in front of every line and `after` at the end of
// every line (before its line end).
std::string respaced(std::string_view text, std::string_view before, std::string_view after) {
    std::string out;
    for (size_t pos = 0; pos <= text.size();) {
        const size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string_view::npos ? text.size() : nl;
        if (nl == std::string_view::npos && pos == text.size()) break;  // no last line
        out.append(before);
        out.append(text.substr(pos, end - pos));
        out.append(after);
        if (nl == std::string_view::npos) break;
        out += '\n';
        pos = nl + 1;
    }
    return out;
}

bool same_help(const VarHelp& a, const VarHelp& b) { return a.label == b.label && a.lines == b.lines; }

bool same(const VarFileParse& a, const VarFileParse& b, int line_factor) {
    if (a.entries.size() != b.entries.size() || a.version_matched != b.version_matched ||
        a.seen_versions != b.seen_versions || a.error.has_value() != b.error.has_value())
        return false;
    if (a.error && (a.error->msg != b.error->msg || a.error->word != b.error->word ||
                    a.error->line * line_factor != b.error->line))
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const VarFileEntry& x = a.entries[i];
        const VarFileEntry& y = b.entries[i];
        if (x.info.name != y.info.name || x.info.flags != y.info.flags ||
            x.info.default_value != y.info.default_value || x.info.gui_max != y.info.gui_max ||
            x.default_line != y.default_line || !same_help(x.info.help, y.info.help) ||
            x.info.choices.size() != y.info.choices.size() ||
            x.default_line_no * line_factor != y.default_line_no)
            return false;
        for (size_t c = 0; c < x.info.choices.size(); ++c)
            if (!same_help(x.info.choices[c], y.info.choices[c])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    VarFileParse r = parse_var_file(text, "4.0.0", "4.0");
    for (const VarFileEntry& e : r.entries) {
        if (e.default_line) (void)expand_var_default(*e.default_line, e.info.flags);
        for (const std::string& line : e.info.help.lines) {
            MarkedHelp m = mark_help_links(line);
            if (m.links.size() > help_link_max || m.text.size() > line.size()) __builtin_trap();
            for (const HelpLink& l : m.links)
                if (l.start > l.end || l.end > m.text.size()) __builtin_trap();
        }
    }
    // Carriage returns and form feeds may count as white space at a line's
    // end; the variations keep to blanks and tabs.
    if (text.find_first_of("\r\f\v") != std::string::npos) return 0;
    if (!same(r, parse_var_file(respaced(text, "", " \t "), "4.0.0", "4.0"), 1)) __builtin_trap();
    // A comment line before every line: line n becomes line 2n (a line
    // that goes on in the next one is left out of this).
    if (text.find('\\') == std::string::npos &&
        !same(r, parse_var_file(respaced(text, "# note\n", ""), "4.0.0", "4.0"), 2)) __builtin_trap();
    return 0;
}
