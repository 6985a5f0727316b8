/*
 * Refills quoted paragraphs, runs text through a shell command and reads lines of any length.
 * fill_paragraph finds the quoting prefix with quote_prefix_len, strips it with join_unprefixed,
 * wraps the rest and puts the prefix back with prefix_lines. pipe_text_through_command writes the
 * text to a temporary file, which the command reads as its input, and collects the output through
 * read_whole_line, the reader behind fgets_dynstr too. No state is kept between calls.
 */
#include "msgs/compose/text_format.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "compat/popen.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/glob_expand.h"

namespace {

// Takes an unsigned char because isspace is undefined for negative values, which a plain char
// above 127 can be.
bool is_blank_char(unsigned char c) {
    return std::isspace(c) != 0;
}

// Punctuation that marks quoting: any but "-,;()", which begin ordinary
// text as often.
bool quotes(unsigned char c) {
    return std::ispunct(c) &&
           std::string_view("-,;()").find(static_cast<char>(c)) == std::string_view::npos;
}

// The text as one word of the shell: in single quotes.
std::string shell_word(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        // A single quote cannot stand inside single quotes, so the word is closed, an escaped
        // quote added and the word opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// One line of any length, without its line end; an interrupted read is
// taken up again.  False at the end with nothing read.
bool read_whole_line(FILE* stream, std::string& line) {
    line.clear();
    char* buf = nullptr;
    size_t cap = 0;
    ssize_t n;
    while (true) {
        // Cleared before each try, so that an EINTR left by an earlier call is not taken for an
        // interruption of this one.
        errno = 0;
        n = getline(&buf, &cap, stream);
        if (n >= 0 || errno != EINTR || std::feof(stream)) break;
        // An interrupted read leaves the stream's error flag set, so it is cleared before the next
        // try.
        std::clearerr(stream);
    }
    if (n < 0) {
        // Saved before free, which may change errno. Running out of memory is thrown and not
        // reported as the end of input.
        const int e = errno;
        std::free(buf);
        if (e == ENOMEM) throw std::bad_alloc();
        return false;
    }
    // The buffer belongs to getline's malloc, so it must be freed by hand when the copy throws.
    // The copy goes by length and keeps zero bytes within the line.
    try {
        line.assign(buf, static_cast<size_t>(n));
    } catch (...) {
        std::free(buf);
        throw;
    }
    std::free(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return true;
}

}  // namespace

size_t quote_prefix_len(const strvec& lines, bool blank) {
    const size_t n = common_prefix_len(lines, 0);
    if (n == 0) return 0;
    const std::string& first = lines.front();
    // The prefix runs through quoting characters and the blanks among and
    // after them, and stops at the text: words the lines happen to share
    // stay text.
    size_t i = 0;
    bool quoting = false;
    // For "> one" and "> only" the common start is "> on"; the scan passes ">" and the blank and
    // stops at "o", giving 2. With a common start of "  fo" no quoting character is met, so the
    // result is 0, or 2 when blank is set.
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(first[i]);
        if (quotes(c))
            quoting = true;
        else if (!is_blank_char(c))
            break;
        ++i;
    }
    if (quoting) return i;
    if (!blank) return 0;
    size_t b = 0;
    while (b < n && is_blank_char(static_cast<unsigned char>(first[b]))) ++b;
    return b;
}

std::string join_unprefixed(const strvec& lines, size_t n) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        // A line no longer than the prefix becomes an empty line, so the number of lines stays the
        // same. The test also keeps append from throwing on a start beyond the line's end.
        if (lines[i].size() > n) out.append(lines[i], n, std::string::npos);
    }
    return out;
}

std::string prefix_lines(const strvec& lines, std::string_view prefix) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out.append(prefix).append(lines[i]);
    }
    return out;
}

std::string fill_paragraph(const strvec& lines, int width) {
    const size_t p = quote_prefix_len(lines, false);
    const std::string prefix = p ? lines.front().substr(0, p) : std::string();
    // The prefix uses up part of each line: at width 72 with "> " the text is wrapped to 70.
    const int fill_width = width - static_cast<int>(p);
    std::string filled = wrap_lines(join_unprefixed(lines, p), fill_width, 8, true);
    while (!filled.empty() && filled.back() == '\n') filled.pop_back();
    if (!p) return filled;
    // A paragraph that was nothing but prefix has no text left, and the result is empty, without
    // the prefix.
    if (filled.empty()) return {};
    return prefix_lines(vec_split(filled + "\n", "\n", false), prefix);
}

std::optional<std::string> pipe_text_through_command(std::string_view text,
                                                     std::string_view command) {
    std::optional<TmpFile> tmp = open_tmp_file("ov.pipe");
    if (!tmp) {
        error_message(MSG_SYS_ERROR, CATMSG(23651));
        return std::nullopt;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), tmp->file.get()) == text.size();
    // Buffered data may fail to reach the file only at the close, so both results count. It must
    // be closed before the command starts, or the command could read an incomplete text.
    const bool closed = std::fclose(tmp->file.release()) == 0;
    if (!written || !closed) {
        error_message(MSG_SYS_ERROR, CATMSG(23651));
        (void)remove_tmp_file(tmp->name);
        return std::nullopt;
    }
    // The parentheses make the redirection apply to the whole command line: with "a; b" both
    // commands read from the file, not just the last. Only the file name is quoted; the command is
    // left for the shell to interpret.
    const std::string line = "( " + std::string(command) + " ) < " + shell_word(tmp->name);
    FILE* out = ov_popen(line, "r");
    if (!out) {
        error_message(MSG_SYS_ERROR, CATMSG(23806), std::string(command).c_str());
        (void)remove_tmp_file(tmp->name);
        return std::nullopt;
    }
    std::optional<std::string> result;
    bool out_of_memory = false;
    try {
        std::string one;
        std::string joined;
        // Tells no output from empty output: a lone line end gives an empty string as the result,
        // while no line at all gives nothing and the message below.
        bool any = false;
        while (read_whole_line(out, one)) {
            if (any) joined += '\n';
            joined += one;
            any = true;
        }
        if (any) result = std::move(joined);
    } catch (const std::bad_alloc&) {
        // Half an output is no output: nothing is handed back.
        error_message(MSG_ERROR, CATMSG(24036));
        result.reset();
        out_of_memory = true;
    }
    (void)ov_pclose(out);
    (void)remove_tmp_file(tmp->name);
    // The memory error has had its own message already and is not reported a second time as
    // missing output.
    if (!result && !out_of_memory) error_message(MSG_ERROR, CATMSG(24037));
    return result;
}

bool fgets_dynstr(dynstr* line, FILE* stream) {
    return read_whole_line(stream, line->text);
}
