#pragma once
// The text of a body part made ready for the display: its bytes converted
// from the part's charset into the display charset (msgs/header_words.h
// header_display_charset), block by block, as a part is read.
//
// A byte sequence that is not valid in the part's charset becomes U+FFFD
// (in a display charset that cannot hold it, what transliteration gives,
// else "?"); so does every 8-bit byte of a charset the system cannot
// convert.  Nothing reaches the display as raw bytes of another charset.
// A character cut by the end of a block waits for the next block.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class body_charset_converter {
public:
    // `charset` is the part's charset name; empty: us-ascii.
    explicit body_charset_converter(std::string_view charset);
    ~body_charset_converter();
    body_charset_converter(const body_charset_converter&) = delete;
    body_charset_converter& operator=(const body_charset_converter&) = delete;

    // Converts `in`, appending to `out`.
    void feed(std::string_view in, std::string& out);
    // Ends the text: bytes still waiting are judged (an incomplete
    // character is replaced).
    void finish(std::string& out);

    // Characters or bytes replaced so far.
    [[nodiscard]] int64_t replaced() const { return replaced_; }
    // The charset cannot be converted (unknown to the system, or a name no
    // conversion may be asked by).
    [[nodiscard]] bool unknown() const { return unknown_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int64_t replaced_ = 0;
    bool unknown_ = false;
};
