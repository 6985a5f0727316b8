#pragma once
// What the bytes of a file are: text or binary, 7-bit or 8-bit, valid
// UTF-8 or not, how long its lines grow and whether a carriage return
// stands alone.  Outgoing mail decides its charset and transfer encoding
// from this, and the type of an attached file is guessed from it.
//
// The scan reads the whole file (or every block it is given), never a
// sample: one 8-bit byte at the end of a large file counts as much as one
// at its start.

#include <cstdint>
#include <string>
#include <string_view>

struct ContentScan {
    bool readable = false;     // the file could be read to its end
    int64_t size = 0;          // bytes seen
    bool eight_bit = false;    // a byte above 126 (DEL included)
    bool low_control = false;  // a byte below 8 (NUL included)
    bool nul = false;
    // A control byte no text holds: below 32 but for tab, line feed,
    // vertical tab, form feed, carriage return and escape, or a NUL.
    bool binary_control = false;
    bool lone_cr = false;      // a carriage return not followed by a line feed
    int64_t longest_line = 0;  // bytes of the longest line, its line end not counted
    bool utf8 = true;          // every 8-bit sequence is valid UTF-8

    // Scan state carried between blocks.
    int64_t line = 0;
    int utf8_need = 0;           // continuation bytes still wanted
    unsigned char utf8_lead = 0;  // the lead byte of the sequence under way
    bool after_lead = false;     // the next byte is the first continuation
    bool cr_pending = false;     // the last byte was a carriage return
};

// Adds the bytes of the next block to the scan.
void scan_block(ContentScan& scan, std::string_view bytes);
// Ends the scan: a sequence or a line left open is judged.
void scan_finish(ContentScan& scan);

// The scan of the whole file at `path`; readable false when it could not
// be opened or read.
[[nodiscard]] ContentScan scan_file(const std::string& path);

// The file holds a byte below 8 or above 126 anywhere: it cannot go in a
// 7-bit message as it is.  False for an empty or unreadable file.
[[nodiscard]] bool is_binary_file(const std::string& path);

// The bytes read as text: no NUL and no control byte a text holds not;
// 8-bit bytes are allowed (text in some charset).
[[nodiscard]] bool is_text_content(const ContentScan& scan);

// The charset a text of this content is named by: "us-ascii" without an
// 8-bit byte, "utf-8" for valid UTF-8, else the outgoing charset
// (textpart_charset) when it is an 8-bit one other than UTF-8, else
// "unknown-8bit".
[[nodiscard]] std::string text_charset(const ContentScan& scan);

// Whether the text may go without a transfer encoding over a transport
// that takes 8-bit: every line under 998 octets and no lone carriage
// return.
[[nodiscard]] bool fits_8bit_transport(const ContentScan& scan);
