/*
 * Gathers facts about a file's bytes in one pass and answers questions from them: text or binary,
 * which charset name, fit for 8-bit transport. All state lives in ContentScan, so a file can come
 * in blocks cut anywhere. scan_finish must follow the last scan_block before the findings are
 * read, as it settles what was still open.
 */
#include "msgs/mime/content_scan.h"

#include <cstdio>

#include "compat/runtime.h"
#include "general/ov_strings.h"
#include "msgs/mime/mime_types.h"

namespace {

// RFC 5322: a line holds at most 998 octets before its CR LF.
constexpr int64_t max_line = 998;

// Follows one sequence byte by byte. E2 82 AC sets utf8_need to 2, then 1, then 0. after_lead
// marks the second byte, the only one whose range depends on the lead: ED A0 would begin a
// surrogate, F4 90 would be U+110000.
void utf8_byte(ContentScan& s, unsigned char c) {
    if (s.utf8_need > 0) {
        bool ok = (c & 0xC0) == 0x80;
        if (ok && s.after_lead) {
            // Overlong forms, surrogates and code points above U+10FFFF.
            if (s.utf8_lead == 0xE0) ok = c >= 0xA0;
            if (s.utf8_lead == 0xED) ok = c < 0xA0;
            if (s.utf8_lead == 0xF0) ok = c >= 0x90;
            if (s.utf8_lead == 0xF4) ok = c < 0x90;
        }
        s.after_lead = false;
        if (ok) {
            --s.utf8_need;
            return;
        }
        s.utf8 = false;
        // The byte that broke a sequence is judged again below, since it may itself start a new
        // character.
        s.utf8_need = 0;
    }
    if (c < 0x80) return;
    // C0 and C1 could only begin overlong forms, and F5 and up would pass U+10FFFF, so neither
    // counts as a lead.
    if (c >= 0xC2 && c <= 0xDF) {
        s.utf8_need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        s.utf8_need = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
        s.utf8_need = 3;
    } else {
        s.utf8 = false;
        return;
    }
    s.utf8_lead = c;
    s.after_lead = true;
}

}  // namespace

namespace {

// Once every finding is made, only the lengths of lines are left to learn.
bool all_found(const ContentScan& s) {
    return s.eight_bit && s.low_control && s.nul && s.binary_control && s.lone_cr && !s.utf8;
}

void line_lengths(ContentScan& s, std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t nl = bytes.find('\n', at);
        const size_t end = nl == std::string_view::npos ? bytes.size() : nl;
        // CR is not counted, the same as in scan_block, so "ab\r\n" is a line of 2.
        for (size_t i = at; i < end; ++i) s.line += bytes[i] != '\r';
        if (nl == std::string_view::npos) break;
        if (s.line > s.longest_line) s.longest_line = s.line;
        s.line = 0;
        at = nl + 1;
    }
    s.cr_pending = !bytes.empty() && bytes.back() == '\r';
}

}  // namespace

void scan_block(ContentScan& s, std::string_view bytes) {
    s.size += static_cast<int64_t>(bytes.size());
    if (all_found(s)) {
        line_lengths(s, bytes);
        return;
    }
    for (size_t k = 0; k < bytes.size(); ++k) {
        const auto c = static_cast<unsigned char>(bytes[k]);
        // The pending CR survives the block's end: "a\r" followed by a block "\nb" is an ordinary
        // line end.
        if (s.cr_pending && c != '\n') s.lone_cr = true;
        s.cr_pending = c == '\r';
        if (c == '\n') {
            if (s.line > s.longest_line) s.longest_line = s.line;
            s.line = 0;
            if (all_found(s)) {
                line_lengths(s, bytes.substr(k + 1));
                return;
            }
        } else if (c != '\r') {
            ++s.line;
        }
        if (c > 126) s.eight_bit = true;
        if (c < 8) s.low_control = true;
        if (c == 0) s.nul = true;
        if (c < 32 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1b)
            s.binary_control = true;
        // Inside a sequence ASCII bytes must go through too, or E2 41 would not be noticed as
        // broken.
        if (c >= 0x80 || s.utf8_need > 0) utf8_byte(s, c);
    }
}

void scan_finish(ContentScan& s) {
    if (s.cr_pending) s.lone_cr = true;
    s.cr_pending = false;
    if (s.utf8_need > 0) s.utf8 = false;
    s.utf8_need = 0;
    // Counts a last line that has no newline.
    if (s.line > s.longest_line) s.longest_line = s.line;
    s.line = 0;
}

ContentScan scan_file(const std::string& path) {
    ContentScan scan;
    unique_file f(std::fopen(path.c_str(), "rb"));
    if (!f) return scan;
    std::string buf(1 << 16, '\0');
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0)
        scan_block(scan, std::string_view(buf.data(), n));
    scan_finish(scan);
    // fread gives 0 at the end and on an error alike; only ferror tells them apart.
    scan.readable = !std::ferror(f.get());
    return scan;
}

bool is_binary_file(const std::string& path) {
    const ContentScan scan = scan_file(path);
    // A file that could not be read is not called binary.
    return scan.readable && (scan.eight_bit || scan.low_control);
}

bool is_text_content(const ContentScan& scan) {
    return scan.readable && !scan.nul && !scan.binary_control;
}

std::string text_charset(const ContentScan& scan) {
    if (!scan.eight_bit) return "us-ascii";
    if (scan.utf8) return "utf-8";
    const std::string& outgoing = outgoing_charset().name;
    // Neither name fits here: the bytes are not valid UTF-8, and they go beyond ASCII.
    if (!outgoing.empty() && !ci_equal(outgoing, "utf-8") && !ci_equal(outgoing, "us-ascii"))
        return outgoing;
    return "unknown-8bit";
}

bool fits_8bit_transport(const ContentScan& scan) {
    return scan.longest_line < max_line && !scan.lone_cr;
}
