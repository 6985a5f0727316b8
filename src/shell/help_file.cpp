/*
 * Turns a plain-text help file into topics indexed by keyword, and prints one topic or a list of
 * them on the terminal. show_help_topic drives the work: command_help_path picks the file,
 * load_help_file reads it whole and hands the text to parse_help_text, and find_help_topic looks
 * the keyword up. The parser keeps one topic open, the last in the vector; begin closes it and
 * opens the next, and finish must run once more at the end of the text. No parsed help is kept
 * between calls, so an edited file shows at the next request.
 */
#include "shell/help_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/columns.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/pager.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"

namespace {

constexpr std::string_view topic_mark = "@topic";

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// "@topic" alone or followed by a blank or tab: "@topics" is a note.
bool topic_line(std::string_view line) {
    if (line.substr(0, topic_mark.size()) != topic_mark) return false;
    return line.size() == topic_mark.size() || line[topic_mark.size()] == ' ' ||
           line[topic_mark.size()] == '\t';
}

// Drops the blank lines at the end of the newest topic. They can't be left out while reading,
// because a blank line may still turn out to stand between two paragraphs. Does nothing before the
// first topic.
void finish(HelpText& help) {
    if (help.topics.empty()) return;
    HelpTopic& t = help.topics.back();
    while (!t.lines.empty() && blank(t.lines.back())) t.lines.pop_back();
}

void begin(HelpText& help, std::string_view keywords) {
    finish(help);
    HelpTopic& t = help.topics.emplace_back();
    // An index is stored, not a pointer, because the topics vector moves its elements as it grows.
    const size_t index = help.topics.size() - 1;
    size_t start = 0;
    for (;;) {
        const size_t comma = keywords.find(',', start);
        const std::string_view word = trimmed(
            keywords.substr(start, comma == std::string_view::npos ? comma : comma - start));
        // Empty keywords are passed over: "@topic a,,b" yields "a" and "b". An "@topic" line
        // without keywords still opens a topic, but the lookup can't reach it.
        if (!word.empty()) {
            t.keywords.emplace_back(word);
            help.by_keyword.emplace(std::string(word), index);  // the first topic keeps it
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

std::string library_file(const std::string& name) {
    const std::string& dir = var_hooks().library_dir;
    return dir.empty() ? name : dir + "/" + name;
}

}  // namespace

HelpText parse_help_text(std::string_view text) {
    HelpText help;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (topic_line(line)) {
            begin(help, line.substr(topic_mark.size()));
        } else if (!line.empty() && line[0] == '@') {
            // "@@topic" arrives here, since topic_line wants the mark at the first byte, and is
            // stored as the text "@topic".
            if (line.size() > 1 && line[1] == '@' && !help.topics.empty())
                help.topics.back().lines.emplace_back(line.substr(1));
        } else if (!help.topics.empty()) {
            HelpTopic& t = help.topics.back();
            if (!t.lines.empty() || !blank(line)) t.lines.emplace_back(line);
        }
    }
    finish(help);
    return help;
}

const HelpTopic* find_help_topic(const HelpText& help, std::string_view keyword) {
    auto it = help.by_keyword.find(std::string(keyword));
    return it == help.by_keyword.end() ? nullptr : &help.topics[it->second];
}

std::optional<HelpText> load_help_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno, and show_help_topic reports the read's failure after this
            // returns.
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return parse_help_text(text);
}

std::string command_help_path() {
    const char* value = msgout_var("cmd_help");
    std::string name = value && *value ? value : var_words().cmd_help_file;
    if (name.empty()) name = command_help_file();
    if (name.find('/') == std::string::npos) return library_file(name);
    const VarHooks& h = var_hooks();
    if (!h.expand_path) return name;
    std::string error;
    std::optional<std::string> path = h.expand_path(name, error);
    // A failed expansion isn't reported here: the error text is dropped and the name is used
    // unexpanded, so trouble shows only when the file is opened.
    return path ? *path : name;
}

int show_help_topic(const char* topic, uint32_t flags) {
    // Tested first, so it wins over HELP_INDEX and the file isn't even opened.
    if (flags & HELP_NOTHING) return 0;
    const std::string path = command_help_path();
    const std::optional<HelpText> help = load_help_file(path);
    if (!help) {
        error_message(MSG_SYS_ERROR, CATMSG(27027), path.c_str());
        return -1;
    }
    if (flags & HELP_INDEX) {
        strvec names;
        for (const HelpTopic& t : help->topics)
            if (!t.keywords.empty()) names.push_back(t.keywords.front());
        print_columns(names, 0, nullptr);
        return 0;
    }
    // A null topic becomes the empty word, which is never entered as a keyword and so ends in the
    // warning below.
    const std::string wanted = topic ? topic : "";
    const HelpTopic* found = find_help_topic(*help, wanted);
    if (!found) {
        error_message(MSG_WARNING, CATMSG(27026), show_escapes(wanted, 0).c_str());
        return -1;
    }
    std::unique_ptr<Pager> pager = pager_start(PAGER_HELP);
    for (const std::string& line : found->lines) {
        pager_write(*pager, line + "\n");
        if (pager_stopped(*pager)) break;
    }
    (void)pager_end(std::move(pager));
    return 0;
}
