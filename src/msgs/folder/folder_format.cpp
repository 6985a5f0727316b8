/*
 * Tells what a line or a folder file is, and holds the line scanning that folder reading rests on.
 * test_folder classifies a path by its first deciding line, using the same separator and header
 * tests that are offered for single lines; a "From " line counts as a separator when parse_date
 * accepts the date behind its sender. Other functions turn ">From " lines into a bang route,
 * priority words into a bit mask, and put '>' before body lines that would read as separators. The
 * two buffer scans run in up to three stages, 64 bytes at a time with the widest registers the
 * processor has, then byte by byte, sharing one position so that each stage goes on where the last
 * stopped.
 */
#include "msgs/folder/folder_format.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "general/engine_record.h"
#include "msgs/addr/addrs.h"
#include "msgs/folder/dates.h"
#include "shell/engine_state.h"

namespace {

// Counts set bits without a population count instruction: sums of pairs, then of fours, then of
// bytes; the multiplication adds all eight bytes into the top one. For 0xff the steps give 0xaa,
// 0x44 and 8. The largest sum, 64, fits the byte.
int ones_in(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

#if defined(__SSE2__)
// Bit i set where byte i of the 64 at `p` is `c` (or `d`).
uint64_t bytes_of(const char* p, __m128i c, __m128i d) {
    // All 64 bytes at `p` must be readable, but they need no alignment. Each load gives 16 bits,
    // placed so that bit order is byte order.
    uint64_t mask = 0;
    for (size_t k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i eq = _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d));
        mask |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq))) << (16 * k);
    }
    return mask;
}
#endif

bool is_blank_or_tab(char c) {
    return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_blank_or_tab(s[i])) ++i;
    return s.substr(i);
}

// ASCII only and independent of the C locale, so names compare the same under every locale
// setting.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The date of a separator's text after "From ": the sender is a word, or
// when that gives no date, a mail address.
std::optional<FromLine> separator_date(std::string_view line) {
    const std::string_view body = line_body(line);
    // Skips "From ", which parse_from_line has already checked. In "From joe Mon Aug 21 14:05:09
    // 1995" start is 5 and end is 8, the blank before the date; parse_date skips that blank.
    size_t start = 5;
    while (start < body.size() && is_blank_or_tab(body[start])) ++start;
    size_t end = start;
    while (end < body.size() && !is_blank_or_tab(body[end])) ++end;
    if (end == start || end == body.size()) return std::nullopt;
    // A date holds digits; a line of ordinary words is answered at once.
    if (body.find_first_of("0123456789", end) == std::string_view::npos) return std::nullopt;
    if (std::optional<std::string> date = parse_date(body.substr(end)))
        return FromLine{std::move(*date), end};
    // A sender with blanks inside, such as a quoted name, makes the first try begin in the middle
    // of the address. Here the address parser finds the end instead; its offset counts from
    // `start`, hence the sum and the bounds check before substr.
    std::optional<EnvelopeAddress> sender = envelope_address(body.substr(start));
    if (!sender || sender->end == 0 || start + sender->end > body.size()) return std::nullopt;
    const size_t after = start + sender->end;
    if (std::optional<std::string> date = parse_date(body.substr(after)))
        return FromLine{std::move(*date), after};
    return std::nullopt;
}

}  // namespace

// Takes off at most one "\n" and then one "\r", so "a\r\n", "a\n" and "a\r" all give "a". The
// order matters: the "\r" is last only once the "\n" is gone.
std::string_view line_body(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool is_blank_line(std::string_view line) {
    return line == "\n" || line == "\r\n";
}

// The text returned depends on `kind`: for 24 it is the separator itself, otherwise the packed
// date of the "From " line. Callers that want a yes or no test just whether there is a value.
std::optional<std::string> is_from_line(std::string_view line, uint32_t kind) {
    if (kind == 24) {
        if (line.starts_with(msg_separator)) return std::string(msg_separator);
        return std::nullopt;
    }
    std::optional<FromLine> from = parse_from_line(line);
    if (!from) return std::nullopt;
    return std::move(from->date);
}

std::optional<FromLine> parse_from_line(std::string_view line) {
    if (!line.starts_with("From ")) return std::nullopt;
    return separator_date(line);
}

bool is_header_line(std::string_view line, bool continuation) {
    if (line.empty()) return false;
    if (continuation && is_blank_or_tab(line[0])) return true;
    // The name must be non-empty and run straight up to the colon: "Subject: x" is a header, while
    // "Subject : x" and ": x" are not. A "From joe ..." separator fails too, as its blank comes
    // first.
    const size_t stop = line.find_first_of(" \t:");
    return stop != std::string_view::npos && stop > 0 && line[stop] == ':';
}

// The result is 1 when the path cannot be examined or opened, 34 for a directory with entries and
// 38 for one without, 4 for an empty file, and 2 for other file types or unrecognised text. The
// first line that is not blank gives 24, 8 or 72.
uint32_t test_folder(const std::string& path, struct stat* out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // `out` still gets usable values for a path that stat refuses: a mode without file type
        // bits, so neither S_ISDIR nor S_ISREG holds, and a modification time two seconds in the
        // past.
        st = {};
        st.st_mode = 0100;
        st.st_mtime = time(nullptr) - 2;
        if (out) *out = st;
        return 1;
    }
    if (out) *out = st;
    if (S_ISDIR(st.st_mode)) {
        // On traditional Unix file systems the ".." of each subdirectory adds a link to the
        // parent, so more than two links mean there are entries and the directory need not be
        // read.
        if (st.st_nlink > 2) return 34;
        DIR* dir = opendir(path.c_str());
        if (!dir) return 1;
        uint32_t kind = 38;
        while (dirent* e = readdir(dir)) {
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
                kind = 34;
                break;
            }
        }
        closedir(dir);
        return kind;
    }
    if (!S_ISREG(st.st_mode)) return 2;
    if (st.st_size == 0) return 4;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    // The first line that decides, however long it is.
    std::string pending;
    char block[8192];
    bool read_any = false;
    uint32_t kind = 2;
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        // An interrupted read is tried again; any other error counts as the end of the file, and
        // what was read so far decides.
        if (n < 0 && errno == EINTR) continue;
        const bool at_end = n <= 0;
        if (!at_end) {
            read_any = true;
            pending.append(block, static_cast<size_t>(n));
        }
        bool decided = false;
        size_t start = 0;
        for (;;) {
            size_t nl = pending.find('\n', start);
            // A line without its "\n" waits for the next block, since a date cut in two could be
            // misjudged; at the end of the file the remainder counts as a line.
            if (nl == std::string::npos && !at_end) break;
            if (nl == std::string::npos && start >= pending.size()) break;
            const size_t end = nl == std::string::npos ? pending.size() : nl + 1;
            std::string_view line(pending.data() + start, end - start);
            start = end;
            if (line.starts_with(msg_separator)) {
                kind = 24;
            } else if (is_from_line(line, 8)) {
                // A "From " line ending in "\r\n" does not make the file kind 8; it falls back to
                // 2.
                kind = line.ends_with("\r\n") ? 2 : 8;
            } else if (is_blank_line(line)) {
                continue;
            } else if (is_header_line(line, false) ||
                       (line.starts_with('>') && is_from_line(line.substr(1), 8))) {
                kind = 72;
            } else {
                kind = 2;
            }
            decided = true;
            break;
        }
        if (decided) break;
        // Drops the blank lines already passed and keeps the unfinished line, to which the next
        // block is appended.
        pending.erase(0, start);
        if (at_end) {
            // The size was not 0 at stat, yet nothing could be read, so the file counts as empty.
            // A file of blank lines alone keeps 2.
            if (!read_any) kind = 4;
            break;
        }
    }
    close(fd);
    return kind;
}

// Hosts join in the order of the lines and the sender comes from the last line that names a host:
// "b" from ">From a!joe ... remote from b", then "a" and "joe" from ">From joe ... remote from a",
// give "b!a!" followed by bang_address("joe").
UucpRoute uucp_route(std::string_view text) {
    UucpRoute result;
    std::string hosts;
    std::string sender;
    size_t pos = 0;
    while (text.substr(pos).starts_with(">From ")) {
        size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = line_body(text.substr(pos, end - pos));
        pos = end;
        std::string_view rest = skip_blanks(line.substr(6));
        size_t word = 0;
        while (word < rest.size() && !is_blank_or_tab(rest[word])) ++word;
        const size_t remote = line.find("remote from ");
        if (remote == std::string_view::npos) continue;
        std::string_view host = line.substr(remote + 12);
        size_t host_end = 0;
        while (host_end < host.size() && !is_blank_or_tab(host[host_end])) ++host_end;
        if (host_end == 0) continue;
        hosts.append(host.substr(0, host_end)).push_back('!');
        sender.assign(rest.substr(0, word));
        // Set only after a line that names a host, so ">From " lines without one at the end of the
        // run stay unconsumed, while those between two that do are covered.
        result.consumed = pos;
    }
    if (!hosts.empty())
        result.route = hosts + bang_address(sender);
    else
        result.consumed = 0;
    return result;
}

PriorityNames& priority_names() {
    return ov_state<PriorityNames>();
}

// '+' sets bit 0 and a single letter, in either case, bits 1 to 26, so "+ a c" gives 1 + 2 + 8 =
// 11. Other single characters add nothing.
uint32_t parse_priorities(std::string_view text) {
    uint32_t mask = 0;
    const PriorityNames& table = priority_names();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(" ,\t\n\r", pos);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(" ,\t\n\r", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        pos = end;
        if (word.size() == 1) {
            const char c = lower(word[0]);
            if (word[0] == '+')
                mask |= 1u;
            else if (c >= 'a' && c <= 'z')
                mask |= 1u << (c - 'a' + 1);
            continue;
        }
        // Longer words take the bit of the first table name that matches, ignoring case; bit 31
        // stands in for a word the table lacks, so an unknown name still leaves the mask non-zero.
        uint32_t bit = 31;
        for (uint32_t i = 1; i < 32; ++i) {
            if (!table.names[i].empty() && equal_nocase(table.names[i], word)) {
                bit = i;
                break;
            }
        }
        mask |= 1u << bit;
    }
    return mask;
}

// Lines must come in message order with one `state` per message: the first is copied unchanged
// even when it is a separator, as it is the message's own. The result is the number of bytes
// appended to `out`, one more than the line when '>' was added.
size_t escape_from_line(std::string_view line, std::string& out, EscapeState& state) {
    const bool first = state.first;
    state.first = false;
    if (!first && state.kind == 8 && may_be_from_line(line, 8) && is_from_line(line, 8)) {
        out.push_back('>');
        out.append(line);
        return line.size() + 1;
    }
    out.append(line);
    return line.size();
}

#if defined(__x86_64__)
namespace {

// The step through uint32_t matters: the intrinsic returns an int, negative when byte 31 matches,
// and widening that directly would set the upper 32 bits as well.
__attribute__((target("avx2"))) inline uint64_t mask(__m256i v) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(v)));
}

// The 64 bytes at a time of pass_lines on a processor with the wide
// registers and a population count: from `i` on while 64 bytes are left.
// True with `run` complete when a marked line start was found; otherwise
// `i`, `after` and the lines counted are where the narrower pass goes on.
__attribute__((target("avx2,popcnt"))) bool pass_lines_wide(const char* p, size_t n, char a,
                                                            char b, size_t& i, uint64_t& after,
                                                            LineRun& run) {
    const __m256i nl = _mm256_set1_epi8('\n'), va = _mm256_set1_epi8(a), vb = _mm256_set1_epi8(b);
    for (; i + 64 <= n; i += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const uint64_t ends = mask(_mm256_cmpeq_epi8(lo, nl)) | mask(_mm256_cmpeq_epi8(hi, nl)) << 32;
        const uint64_t marked =
            mask(_mm256_or_si256(_mm256_cmpeq_epi8(lo, va), _mm256_cmpeq_epi8(lo, vb))) |
            mask(_mm256_or_si256(_mm256_cmpeq_epi8(hi, va), _mm256_cmpeq_epi8(hi, vb))) << 32;
        // Shifting the line ends up by one marks the bytes that follow them, and `after` supplies
        // bit 0 from the block before. With "x\nF" and F marked, ends is 010 and shifted 100, so j
        // is 2; the mask below j keeps one line end, and lines grows by 1.
        if (const uint64_t starts = ((ends << 1) | after) & marked) {
            const int j = __builtin_ctzll(starts);
            run.end = i + static_cast<size_t>(j);
            run.lines += __builtin_popcountll(ends & ((uint64_t{1} << j) - 1));
            return true;
        }
        run.lines += __builtin_popcountll(ends);
        // A line end in byte 63 is shifted out above; it is carried here so that byte 0 of the
        // next block counts as a line start.
        after = ends >> 63;
    }
    return false;
}

// Leaves `i` at the first byte not counted, with fewer than 64 left. As with the other functions
// built for avx2, has_wide_registers must have said yes before the call, or the processor may meet
// an instruction it lacks.
__attribute__((target("avx2,popcnt"))) int64_t count_line_ends_wide(const char* p, size_t n,
                                                                     size_t& i) {
    const __m256i nl = _mm256_set1_epi8('\n');
    int64_t lines = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        lines += __builtin_popcountll(mask(_mm256_cmpeq_epi8(lo, nl)) |
                                      mask(_mm256_cmpeq_epi8(hi, nl)) << 32);
    }
    return lines;
}

bool has_wide_registers() {
    // The processor is asked once, at the first call, and the answer kept. Both features are
    // needed, as the wide loops use the population count too.
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
}

}  // namespace
#endif

// For 150 bytes the wide loop or the SSE2 loop takes 128, whichever runs first, and the byte loop
// the last 22. Any later stage finds `i` advanced, so no byte is counted twice.
int64_t count_line_ends(const char* p, size_t n) {
    int64_t lines = 0;
    size_t i = 0;
#if defined(__x86_64__)
    if (has_wide_registers()) lines += count_line_ends_wide(p, n, i);
#endif
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (; i + 64 <= n; i += 64) lines += ones_in(bytes_of(p + i, nl, nl));
#endif
    for (; i < n; ++i) lines += p[i] == '\n';
    return lines;
}

// Finds the first line start whose byte is `a` or `b`; run.end is its offset, or `n` when there is
// none, and the lines counted are the line ends before it. `line_start` tells whether p[0] begins
// a line, so a text can be passed in pieces. Starting again at a hit with it true finds the same
// byte again.
LineRun pass_lines(const char* p, size_t n, char a, char b, bool line_start) {
    LineRun run;
    size_t i = 0;
    uint64_t after = line_start ? 1 : 0;  // bit 0: the byte before p[i] ends a line
#if defined(__x86_64__)
    if (has_wide_registers() && pass_lines_wide(p, n, a, b, i, after, run)) return run;
#endif
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n'), va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    for (; i + 64 <= n; i += 64) {
        const uint64_t ends = bytes_of(p + i, nl, nl);
        const uint64_t marked = bytes_of(p + i, va, vb);
        if (const uint64_t starts = ((ends << 1) | after) & marked) {
            const int j = __builtin_ctzll(starts);
            run.end = i + static_cast<size_t>(j);
            run.lines += ones_in(ends & ((uint64_t{1} << j) - 1));
            return run;
        }
        run.lines += ones_in(ends);
        after = ends >> 63;
    }
#endif
    // `after` still describes the byte before p[i], whichever loop ran last, so a line start on
    // the boundary between blocks and tail is found. With n at 0 the run simply ends at 0.
    for (; i < n; ++i) {
        if (after && (p[i] == a || p[i] == b)) {
            run.end = i;
            return run;
        }
        after = p[i] == '\n';
        run.lines += static_cast<int64_t>(after);
    }
    run.end = n;
    return run;
}
