#pragma once
// The parameters of a Content-Type header (boundary, charset, name, ...),
// kept per part as a list of name/value pairs, and the small text utilities
// the MIME code shares: trimming, unquoting, making text safe to put on a
// command line, expanding the command templates of viewers and coders, the
// size of an outgoing message, and the marks on parts that are too large or
// that the reader removed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct attach_rec;

struct mime_param {
    std::string name;   // lower case
    std::string value;  // unquoted
};

// The pairs of a part's parameters: reads like a const
// std::vector<mime_param>; copies share one list (a part record holds 8
// bytes for it, and parts with equal parameters can hold one list), and a
// change through edit() first gives this holder a list of its own.  A list
// shared more than 4 billion times is never released.
class mime_pair_list {
public:
    mime_pair_list() noexcept = default;
    mime_pair_list(const mime_pair_list& other) noexcept : block_(share(other.block_)) {}
    mime_pair_list(mime_pair_list&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)) {}
    ~mime_pair_list() { release(block_); }
    mime_pair_list& operator=(const mime_pair_list& other) noexcept {
        Block* b = share(other.block_);
        release(block_);
        block_ = b;
        return *this;
    }
    mime_pair_list& operator=(mime_pair_list&& other) noexcept {
        if (this != &other) {
            release(block_);
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }

    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] std::size_t size() const noexcept { return block_ ? block_->pairs.size() : 0; }
    [[nodiscard]] const mime_param* begin() const noexcept {
        return block_ ? block_->pairs.data() : nullptr;
    }
    [[nodiscard]] const mime_param* end() const noexcept { return begin() + size(); }
    [[nodiscard]] const mime_param& operator[](std::size_t i) const noexcept { return begin()[i]; }
    [[nodiscard]] const mime_param& front() const noexcept { return begin()[0]; }
    [[nodiscard]] const mime_param& back() const noexcept { return begin()[size() - 1]; }
    void clear() noexcept {
        release(block_);
        block_ = nullptr;
    }
    // The list to change, this holder's own.
    [[nodiscard]] std::vector<mime_param>& edit();

    [[nodiscard]] bool shares(const mime_pair_list& other) const noexcept {
        return block_ == other.block_;
    }
    friend bool operator==(const mime_pair_list& a, const mime_pair_list& b) noexcept;

private:
    struct Block {
        uint32_t refs;
        std::vector<mime_param> pairs;
    };
    static Block* share(Block* b) noexcept;
    static void release(Block* b) noexcept;

    Block* block_ = nullptr;
};

// The pairs in the order they were added; duplicates are kept, and lookup
// finds the first.
struct mime_params {
    mime_pair_list pairs;
};

// Empties the list and fills it from the parameters of a Content-Type
// value.  The text is cut at its first ";" and the type left keeps no
// trailing white space; a text without ";" is left as it was and gives no parameters.
// Each parameter ends at the next ";" outside double quotes.  One without
// "=" is skipped.  Names are trimmed, unquoted and lower-cased; values are
// trimmed and, when quoted, unquoted (a backslash makes the next character
// ordinary; what follows the closing quote, a comment, is dropped).  An
// unquoted value keeps a comment as part of its text.
void mime_params_parse(std::string& text, mime_params& params);

// Parses a parameter text (what follows the type's ";") into the list,
// after the pairs it holds; what mime_params_parse does after the cut.
void mime_params_parse_list(std::string_view text, mime_params& params);

// Appends a copy of the pair.
void mime_param_add(mime_params& params, std::string_view name, std::string_view value);

// The value of the first pair named `name` (compared as it stands: names
// are stored lower case), or null.  The value is borrowed from the list.
[[nodiscard]] const std::string* mime_param_get(std::string_view name, const mime_params& params);

// A parameter's value with the forms of RFC 2231 read.  "name*" holds
// charset'language'text, the text with %XX escapes; "name*0", "name*1", ...
// are pieces of one value joined in number order up to the first number
// missing, a piece written "name*N*" being escaped (only piece 0 names the
// charset).  The extended forms go before a plain "name".  Nothing when the
// parameter is absent.  The bytes are those of `charset` (empty when the
// value names none: a plain value, as written).
struct param_value {
    std::string bytes;
    std::string charset;
    bool extended = false;  // read from an RFC 2231 form
};
[[nodiscard]] std::optional<param_value> mime_param_value(const mime_params& params,
                                                          std::string_view name);

// Gives every parameter written only in an RFC 2231 form ("name*",
// "name*0", ...) a plain pair of its joined, unescaped bytes, after the
// pairs the list holds, so that a lookup by the plain name finds it.
// Names with a plain pair of their own are left alone.
void mime_params_settle_extended(mime_params& params);

// The token of a structured header value such as Content-Transfer-Encoding
// (RFC 2045 section 6.1): comments in parentheses (nested, a backslash
// making the next character ordinary) are dropped, and the token is the
// first word that remains, in lower case.
[[nodiscard]] std::string header_token(std::string_view value);

// Makes `destination` a copy of `source`.
void mime_params_copy(mime_params& destination, const mime_params& source);

// Appends " ; name=value" for every pair to `out`, each value made
// shell-safe (shell_safe without the glob set); a value that had characters
// replaced is reported as a warning naming the parameter.
void mime_params_format(std::string& out, const mime_params& params);

// Empties the list and releases its storage.
void mime_params_free(mime_params& params);

// The text without its trailing or leading white space (blank, tab, CR, LF).
[[nodiscard]] std::string_view trim_trailing_space(std::string_view text);
[[nodiscard]] std::string_view trim_leading_space(std::string_view text);

// A parameter name trimmed at both ends, unquoted and in lower case (ASCII
// capitals only).
[[nodiscard]] std::string normalize_param_name(std::string_view text);

// The text itself when it does not begin with a double quote; else the
// characters up to the closing quote, a backslash making the next one
// ordinary (a backslash at the very end ends the value).
[[nodiscard]] std::string unquote_param(std::string_view text);

// Appends `text` to `out` with each of " ' ` ; | ^ & $ < > ( ) replaced by
// "_", and with also_glob * ? [ ] too, and with the control characters
// dropped: C0 controls, DEL, and C1 controls whether written in UTF-8 or as
// a byte of their own.  True when anything was replaced or dropped.
bool shell_safe(std::string& out, std::string_view text, bool also_glob);

// The position of the first ";" outside double quotes (a backslash inside
// quotes makes the next character ordinary), or npos.
[[nodiscard]] std::size_t find_param_end(std::string_view text);

// Appends the command template with the part's codes replaced: "%%" is
// "%", "%t" the part's data type after the attachment-type alias mapping,
// "%{name}" the value of the parameter (shell-safe, with a warning when it
// was changed; "\"\"" when the part has none).  A value taken from the part
// is quoted for the quoting context it stands in (unquoted, in double or in
// single quotes), so that it reads back as one word of its own text.  An
// unterminated "%{" gives nothing (the first is reported); "%" with any other
// character stays.  Without a part the template is copied unchanged.
void expand_part_command(std::string& out, std::string_view tmpl, const attach_rec* part);

// a / b rounded up; b must not be 0.
[[nodiscard]] constexpr uint64_t ceil_div(uint64_t a, uint64_t b) {
    return a / b + (a % b != 0);
}

// The size of the file in bytes; 0 when it cannot be examined.
[[nodiscard]] uint64_t path_file_size(const char* path);

// The size of an outgoing message in kilobytes (1,024 bytes): the edit file
// and each file of the attachment list, each rounded up to whole
// kilobytes, a base64-encoded attachment counted as 4/3 of its kilobytes.
// The list may be empty (null); edit_file may be null.
[[nodiscard]] uint64_t composition_size_kb(const char* edit_file, const attach_rec* attachments);

// Part flags used here (attach_rec::flags).
enum : uint32_t {
    AF_REMOVED = 0x20,    // deleted when the message is written back
    AF_OVERSIZED = 0x40,  // marked by mark_oversized_parts
};

// Walks the ring of parts from `part` (from the part after it when `part`
// is a multipart container) back to `part`: true when a part is already
// marked removed or, with a limit above 0, when a part is longer than the
// limit (which gets AF_OVERSIZED).  A null part gives false.
bool mark_oversized_parts(attach_rec* part, uint64_t limit);
// Clears AF_OVERSIZED on every part of the ring.
void clear_oversized_marks(attach_rec* part);

// Marks a part to be removed (AF_REMOVED) when its message is written back:
// sets the message's to-be-rewritten bit (0x400) and the folder's
// needs-update flag (0x400), and runs the callbacks of event class 8 on the
// empty name with event 1 and the part.  Refused (-1, nothing changed) when
// the folder flags or message flags are absent, the folder is read-only
// (0x4), or the part is absent or a removed-by-recipient stub.
// restore_part takes the mark off (event 2) under the same refusals.
[[nodiscard]] int remove_part(uint32_t* folder_flags, uint32_t* msg_flags, attach_rec* part);
[[nodiscard]] int restore_part(uint32_t* folder_flags, uint32_t* msg_flags, attach_rec* part);

// Whether the part is the stub a recipient left in place of a removed part:
// message/external-body with access-type "x-removed-by-recipient".
[[nodiscard]] bool part_removed_by_recipient(const attach_rec& part);
