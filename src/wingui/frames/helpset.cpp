/*
 * Looks up a help topic in a tab-separated index and hands the page found to the native help
 * window. show_program_help reads and parses the index anew on each call, so a changed index
 * counts from the next request on. Parse filters the page paths, which lets the caller join them
 * to the index's directory as they stand. Keywords are stored as written and folded only when
 * compared.
 */
#include "wingui/frames/helpset.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "general/catalog.h"
#include "general/report.h"
#include "platform/qt/native.h"
#include "shell/help.h"
#include "shell/init.h"

namespace {

// The keyword as it is compared: lower case, one blank between words.
std::string folded(std::string_view s) {
    std::string out;
    // A blank is remembered and written only before the next word, so leading and trailing ones
    // vanish: "  Mail \t Box " becomes "mail box".
    bool blank = false;
    for (const char c : s) {
        if (c == ' ' || c == '\t') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Tabs are kept on purpose, because they separate the fields. Dropping "\r" lets an index with
// CRLF line ends be read as well.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Whether a page's path stays under the index's directory.
bool stays_inside(std::string_view page) {
    if (page.empty() || page.front() == '/') return false;
    // Whole components are compared, so "a..b.html" passes and "a/../b.html" does not. After the
    // last component `start` lies beyond the size, which ends the loop.
    size_t start = 0;
    while (start <= page.size()) {
        const size_t end = std::min(page.find('/', start), page.size());
        if (page.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    // For a file directly under the root this gives an empty string; the "/" the caller appends
    // makes the path right again.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

HelpSet HelpSet::Parse(std::string_view text) {
    HelpSet set;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            ++set.refused_;
            continue;
        }
        const std::string_view keyword = trimmed(line.substr(0, tab));
        std::string_view where = trimmed(line.substr(tab + 1));
        while (!where.empty() && where.front() == '\t') where.remove_prefix(1);
        HelpTarget target;
        // The first "#" splits the target: "mail.html#send" gives the page "mail.html" and the
        // anchor "send". With "#send" alone the page is empty and the line is refused.
        const size_t hash = where.find('#');
        target.page = std::string(where.substr(0, hash));
        if (hash != std::string_view::npos) target.anchor = std::string(where.substr(hash + 1));
        if (folded(keyword).empty() || !stays_inside(target.page)) {
            ++set.refused_;
            continue;
        }
        set.entries_.push_back({std::string(keyword), std::move(target)});
    }
    return set;
}

// A linear search in file order, so the first of two equal keywords wins.
std::optional<HelpTarget> HelpSet::Find(std::string_view keyword) const {
    const std::string key = folded(keyword);
    for (const HelpEntry& e : entries_)
        if (folded(e.keyword) == key) return e.target;
    return std::nullopt;
}

std::string help_index_path() {
    return init_state().library_dir + "/ovui.hlp";
}

int show_program_help(std::string_view topic, std::uint32_t flags, std::uint32_t owner) {
    const std::string index = help_index_path();
    std::ifstream in(index, std::ios::binary);
    if (!in) {
        error_message(MSG_WARNING, CATMSG(42100), index.c_str());
        return -1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const HelpSet set = HelpSet::Parse(text.str());
    std::optional<HelpTarget> target;
    // HELP_INDEX skips the topic and goes straight to the contents entry with its own anchor. An
    // index without a "Contents" line thus still answers known topics, but warns and returns -1
    // for the others.
    if (!(flags & HELP_INDEX)) target = set.Find(topic);
    if (!target) {
        target = set.Find("Contents");
        // A keyword the help does not know opens the list of those it does.
        if (target && !(flags & HELP_INDEX)) target->anchor = "keywords";
    }
    if (!target) {
        error_message(MSG_WARNING, CATMSG(42101), index.c_str());
        return -1;
    }
    const std::string page = directory_of(index) + "/" + target->page;
    if (!native().show_help_page(owner, page, target->anchor)) {
        error_message(MSG_WARNING, CATMSG(42102), page.c_str());
        return -1;
    }
    return 0;
}
