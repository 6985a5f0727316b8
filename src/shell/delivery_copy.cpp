/*
 * Moves bytes between stdio streams, in blocks of 64 KiB or line by line, and counts what passes.
 * copy_stream_file turns a name into a stream, picks the direction from the mode, runs
 * copy_counting and then finishes in a fixed order: added line end, flush, close, line count. It
 * is also the one function here that reports errors to the user. The others work on streams the
 * caller has opened, leave them open and tell of a failure only through their result.
 */
#include "shell/delivery_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compat/runtime.h"
#include "shell/delivery.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/paths.h"

namespace {

constexpr size_t block_size = 65536;

// What one copy from a stream to a stream came to.
struct Copied {
    int64_t bytes = 0;
    int64_t lines = 0;  // line ends, and a last line without one
    // Starts true so that an empty input counts as no line and gets no line end added.
    bool ends_in_newline = true;
    bool read_failed = false;
    bool write_failed = false;
};

// Counts line ends while copying, then adds one for an unfinished last line: "a\nb" holds one line
// end and comes to 2 lines. fread gives 0 both at the end and on an error, so ferror has to tell
// the two apart.
Copied copy_counting(FILE* from, FILE* to) {
    Copied c;
    std::vector<char> buf(block_size);
    for (;;) {
        const size_t got = std::fread(buf.data(), 1, buf.size(), from);
        if (got == 0) {
            c.read_failed = std::ferror(from) != 0;
            break;
        }
        for (size_t i = 0; i < got; ++i)
            if (buf[i] == '\n') ++c.lines;
        // got is at least 1 here, so the index is valid. Each block overwrites the flag, which
        // leaves the answer for the last byte of the whole input.
        c.ends_in_newline = buf[got - 1] == '\n';
        c.bytes += static_cast<int64_t>(got);
        if (std::fwrite(buf.data(), 1, got, to) != got) {
            c.write_failed = true;
            break;
        }
    }
    if (!c.ends_in_newline) ++c.lines;
    return c;
}

// With send mode off or compose mode on, "-" is treated as an ordinary file name and goes through
// path expansion.
bool standard_stream_name(std::string_view name) {
    const uint32_t flags = ov_engine().engine_flags;
    return name == "-" && (flags & EF_SEND_MODE) && !(flags & EF_COMPOSE_MODE);
}

}  // namespace

int copy_stream_file(std::string_view name, FILE* stream, std::string_view mode,
                     bool final_newline) {
    if (name.empty()) {
        print("%s", CATMSG(26824));
        return -1;
    }
    const bool reading = !mode.empty() && mode.front() == 'r';
    const bool appending = !mode.empty() && mode.front() == 'a';
    const std::string shown(name);
    std::string path;
    FILE* file = nullptr;
    // Holds only a file opened here. It stays empty for standard input and output, which keeps the
    // close further down away from them.
    unique_file owned;
    if (standard_stream_name(name)) {
        file = reading ? stdin : stdout;
        path = shown;
    } else {
        const ExpandedPath e = expand_path(name, reading ? IfMissing::error : IfMissing::accept);
        if (e.kind == PathKind::directory) {
            error_message(MSG_WARNING, CATMSG(26641), e.text.c_str());
            return -1;
        }
        if (e.kind == PathKind::error) {
            error_message(MSG_WARNING, "%s: %s", shown.c_str(), e.text.c_str());
            return -1;
        }
        path = e.text;
        owned.reset(reading ? fopen_shared(path, "rb")
                            : open_update(path, appending ? "ab" : "wb"));
        if (!owned) {
            error_message(MSG_SYS_ERROR, CATMSG(26897), path.c_str());
            return -1;
        }
        file = owned.get();
    }

    FILE* from = reading ? file : stream;
    FILE* to = reading ? stream : file;
    // Writing takes the whole stream, so it is rewound first; reading leaves the stream's position
    // alone, because the file is to be inserted there.
    if (!reading && std::fseek(stream, 0, SEEK_SET) != 0) {
        error_message(MSG_SYS_ERROR, "%s", shown.c_str());
        return -1;
    }
    Copied c = copy_counting(from, to);
    bool ok = !c.read_failed && !c.write_failed;
    if (c.read_failed)
        error_message(MSG_SYS_ERROR, "%s", reading ? shown.c_str() : "copy_stream_file");
    if (ok && final_newline && !c.ends_in_newline) ok = std::fputc('\n', to) != EOF;
    // Buffered bytes may be refused only now, so a copy counts as done only after the flush.
    if (ok && std::fflush(to) != 0) ok = false;
    // A read failure was reported above; this keeps it from being reported a second time.
    if (!ok && !c.read_failed) {
        if (reading)
            error_message(MSG_SYS_ERROR, "%s", c.write_failed ? CATMSG(26828) : CATMSG(26829));
        else
            error_message(MSG_SYS_ERROR, CATMSG(26826), path.c_str());
    }
    // The close comes before the test of ok, so the file is closed after a failed copy too, but a
    // failing close is reported only when nothing else went wrong. release() gives up ownership,
    // which prevents a second close.
    if (owned && std::fclose(owned.release()) != 0 && ok) {
        ok = false;
        error_message(MSG_SYS_ERROR, CATMSG(26826), path.c_str());
    }
    if (ok && gui_on_terminal())
        print("%s%lld line%s\n", appending ? "added " : "", static_cast<long long>(c.lines),
              c.lines == 1 ? "" : "s");
    return ok ? 0 : -1;
}

int64_t copy_bytes(FILE* from, int64_t offset, int64_t count, FILE* to) {
    if (offset >= 0 && fseeko(from, offset, SEEK_SET) != 0) return -1;
    std::vector<char> buf(block_size);
    int64_t written = 0;
    while (count < 0 || written < count) {
        // The last block is cut to what is left: a count of 100000 asks for 65536 bytes and then
        // for 34464.
        size_t want = buf.size();
        if (count >= 0)
            want =
                static_cast<size_t>(std::min<int64_t>(count - written, static_cast<int64_t>(want)));
        const size_t got = std::fread(buf.data(), 1, want, from);
        if (got == 0) {
            if (std::ferror(from)) return -1;
            break;
        }
        const size_t put = std::fwrite(buf.data(), 1, got, to);
        // Adds what fwrite accepted, not what was read, so a short write shows in the result.
        written += static_cast<int64_t>(put);
        if (put != got) break;
    }
    return written;
}

int64_t copy_bytes_binary(FILE* from, int64_t offset, int64_t count, FILE* to) {
    std::fflush(from);
    std::fflush(to);
    const int64_t n = copy_bytes(from, offset, count, to);
    // A failed flush replaces the count, since bytes counted as written may not have arrived.
    if (std::fflush(to) != 0) return -1;
    return n;
}

int64_t copy_lines(FILE* from, int64_t offset, int64_t count, FILE* to,
                   const line_callback& callback) {
    if (offset >= 0 && fseeko(from, offset, SEEK_SET) != 0) return -1;
    char* raw = nullptr;
    size_t capacity = 0;
    // Keeps the address of raw, not its value: getdelim may move the buffer when it grows, and the
    // current one must be freed on every way out.
    std::unique_ptr<char*, void (*)(char**)> hold(&raw, [](char** p) { std::free(*p); });
    int64_t read = 0;
    while (count < 0 || read < count) {
        const ssize_t got = getdelim(&raw, &capacity, '\n', from);
        if (got < 0) {
            if (std::ferror(from)) return -1;
            break;
        }
        std::string_view line(raw, static_cast<size_t>(got));
        // With a count of 5 and the line "abcdefgh\n", the callback gets "abcde" and the loop ends
        // with read at 5. The stream itself already stands after the whole line.
        if (count >= 0 && static_cast<int64_t>(line.size()) > count - read) {
            line = line.substr(0, static_cast<size_t>(count - read));
        }
        // Counts input before the callback runs, so the result includes a line that the callback
        // stops at and does not depend on what it returns.
        read += static_cast<int64_t>(line.size());
        std::string_view text = line;
        if (callback) {
            const LineAction action = callback(line);
            if (action.stop) break;
            text = action.text;
        }
        if (to && !text.empty() && std::fwrite(text.data(), 1, text.size(), to) != text.size())
            return -1;
    }
    return read;
}

// The counter is captured by reference and has to outlive the returned callback.
line_callback count_lines_callback(int64_t& counter) {
    return [&counter](std::string_view) {
        ++counter;
        return LineAction{};
    };
}
