/*
 * Finds a MIME type for a file that has none, first by matching its name against the system's glob
 * databases and then by scanning its bytes. Each guesser returns nothing to pass the question on,
 * and uichoose_attach_type also passes over a guess that the attachment types do not know. The
 * glob matching works on text already read, apart from the file access around it. The prompt
 * functions are independent of the guessing and share only the caller's PromptRecord.
 */
#include "msgs/mime/type_guess.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "general/dynstr.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/content_scan.h"
#include "shell/ask.h"

namespace {

// The order matters: the content guesser has an answer for every readable file that is not empty,
// but only two types to choose from, so asked first it would hide the finer answers of the name.
constexpr std::array<type_guesser, 2> guessers = {guess_type_by_name, guess_type_by_content};

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because std::tolower is undefined for the negative
    // values a plain char may hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The fields of a line split at ":"; the glob is the third, and may itself
// hold no ":" (the database writes none).
std::vector<std::string_view> fields_of(std::string_view line) {
    // The views point into the caller's line. There is at least one field, and a trailing ":" adds
    // an empty one.
    std::vector<std::string_view> out;
    for (;;) {
        const size_t colon = line.find(':');
        out.push_back(line.substr(0, colon));
        if (colon == std::string_view::npos) return out;
        line.remove_prefix(colon + 1);
    }
}

// A missing file and an empty one both give an empty string, so a directory without a database
// simply contributes no rules.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The MIME database directories in the order they are asked.
std::vector<std::string> mime_dirs() {
    std::vector<std::string> out;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored in favour of HOME, and relative entries of XDG_DATA_DIRS
    // are skipped below, so no database is looked up relative to the current directory.
    if (data_home && *data_home == '/')
        out.emplace_back(data_home);
    else if (home && *home == '/')
        out.push_back(std::string(home) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view rest = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
    while (!rest.empty()) {
        const size_t colon = std::min(rest.find(':'), rest.size());
        if (rest.substr(0, colon).starts_with('/')) out.emplace_back(rest.substr(0, colon));
        // The last entry has no ":" after it, so the step is clamped; removing more than the view
        // holds would be undefined.
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    return out;
}

}  // namespace

std::optional<std::string> mime_glob_type(std::string_view globs2, std::string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string exact(name);
    const std::string folded = lower(name);
    std::optional<std::string> best;
    // Starting below zero lets a rule of weight 0 win when nothing else matches.
    long best_weight = -1;
    size_t best_length = 0;
    while (!globs2.empty()) {
        const size_t end = std::min(globs2.find('\n'), globs2.size());
        const std::string_view line = globs2.substr(0, end);
        globs2.remove_prefix(std::min(end + 1, globs2.size()));
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> f = fields_of(line);
        // At most three digits of weight are accepted, so the conversion below yields 0 to 999 and
        // cannot overflow.
        if (f.size() < 3 || f[0].empty() || f[0].size() > 3 ||
            f[1].find('/') == std::string_view::npos || f[2].empty() ||
            std::count(f[2].begin(), f[2].end(), '*') > 2)
            continue;
        if (!std::all_of(f[0].begin(), f[0].end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        const long weight = std::strtol(std::string(f[0]).c_str(), nullptr, 10);
        bool case_sensitive = false;
        // Fields after the glob hold flags separated by commas; those other than "cs" have no
        // effect.
        for (size_t i = 3; i < f.size(); ++i) {
            std::string_view flags = f[i];
            while (!flags.empty()) {
                const size_t comma = std::min(flags.find(','), flags.size());
                if (flags.substr(0, comma) == "cs") case_sensitive = true;
                flags.remove_prefix(std::min(comma + 1, flags.size()));
            }
        }
        // Rules that could not win are dropped before the costlier fnmatch. For "a.tar.gz" at
        // equal weight, "*.tar.gz" (8 characters) beats "*.gz" (4) in either order, and of two
        // matches equal in weight and length the earlier stays.
        if (weight < best_weight || (weight == best_weight && f[2].size() <= best_length)) continue;
        const bool hit = case_sensitive ? fnmatch(std::string(f[2]).c_str(), exact.c_str(), 0) == 0
                                        : fnmatch(lower(f[2]).c_str(), folded.c_str(), 0) == 0;
        if (!hit) continue;
        best = std::string(f[1]);
        best_weight = weight;
        best_length = f[2].size();
    }
    return best;
}

std::optional<std::string> guess_type_by_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const std::string& dir : mime_dirs()) {
        // The databases are read again at each call. A match in an earlier directory ends the
        // search even if a later one holds a heavier rule.
        const std::string globs = read_file(dir + "/mime/globs2");
        if (std::optional<std::string> type = mime_glob_type(globs, name)) return type;
    }
    return std::nullopt;
}

void uichoose_init(PromptRecord& prompt) {
    prompt = PromptRecord{};
}

void uichoose_free(PromptRecord& prompt) {
    // Swapping with a temporary releases the buffer, which clear() need not do. The question and
    // the proposal are left as they are.
    std::string().swap(prompt.answer);
}

int uichoose_ask(PromptRecord& prompt) {
    prompt.answer.clear();
    dynstr answer;
    // A view need not end in a null byte, so the proposal is copied into a string that lives
    // through the call. Passing null keeps "no proposal" distinct from an empty one.
    const std::string proposal(prompt.proposal.value_or(std::string_view()));
    const int r = choose_one_dyn(&answer, prompt.question,
                                 prompt.proposal ? proposal.c_str() : nullptr, strvec(), 0, 0);
    if (r != 0) return 0;
    prompt.answer = dynstr_Take(&answer);
    return 1;
}

const type_guesser* type_guessers(size_t& count) {
    // The pointer refers to the static array, so it stays valid and the caller must not free it.
    count = guessers.size();
    return guessers.data();
}

std::optional<std::string> guess_type_by_content(const std::string& path) {
    const ContentScan scan = scan_file(path);
    if (!scan.readable || scan.size == 0) return std::nullopt;
    return is_text_content(scan) ? "text/plain" : "application/octet-stream";
}

// If the name gives "text/markdown" but no attachment type has that name, the content guess is
// tried and "text/plain" is taken if it is known. The final default is returned without such a
// check.
std::string uichoose_attach_type(const std::string& path) {
    (void)lookup_attach_type(ATTACH_TYPE, nullptr, "text/plain");
    // A type the attachment types do not know would only be refused when
    // proposed: the next guesser is asked instead.
    for (const type_guesser g : guessers)
        if (std::optional<std::string> type = g(path);
            type && lookup_attach_type(ATTACH_TYPE, nullptr, *type))
            return *type;
    return "application/octet-stream";
}
