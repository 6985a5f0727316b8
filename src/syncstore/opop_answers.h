#pragma once
// Reading the answers of an O-POP server to the store's requests: the
// maildrop count of RSET, the digests of OPSH, OMHK and OMHQ, the bucket
// lines of OHB2, the status lines of OST2, the members of OHBM, the numbers
// of ODAT, OSIZ and OSTS, and the sets of numbers ("1-3,5,7-8") that
// travel both ways.
//
// Every count, number and line count the server sends is held to a bound
// the caller knows (what the session's STAT counted, the messages of the
// folder, the lines asked for) before anything is allocated for it.  The
// line readers take one answer line at a time, as the connection reads it
// (custom/pop_answers.h pop_answer_lines runs one over a text).  Nothing
// here touches a connection or raises.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custom/pop_answers.h"
#include "syncstore/mfldr.h"
#include "syncstore/mmsg.h"

// RSET's "+OK" text, "Maildrop has <n> ...": past_bound when n is above
// `counted` (the messages the session's STAT counted).
struct OpopCount {
    PopAnswer result = PopAnswer::malformed;
    int count = 0;  // set unless malformed
};
[[nodiscard]] OpopCount opop_parse_maildrop(std::string_view text, int counted);

// A digest as the server writes it: 32 hexadecimal digits, blanks between
// them passed over.  Nothing for anything else.
[[nodiscard]] std::optional<msg_digest> opop_parse_digest(std::string_view text);

// The number a one-number answer (ODAT, OSIZ, OSTS) begins with, after any
// blanks.  Nothing when there is none or it does not fit 32 bits.
[[nodiscard]] std::optional<std::uint32_t> opop_parse_number(std::string_view text);

// OPSH: one digest a line, `want` of them appended to `out`.  line() is
// false for a malformed line or one past `want`; complete() says whether
// all came.
class OpopDigestLines {
public:
    OpopDigestLines(std::size_t want, std::vector<msg_digest>& out) : want_(want), out_(out) {}
    [[nodiscard]] bool line(std::string_view text);
    [[nodiscard]] bool complete() const { return got_ == want_; }

private:
    std::size_t want_;
    std::size_t got_ = 0;
    std::vector<msg_digest>& out_;
};

// OMHK, OMHQ: exactly one digest line.  line() is false at a second line;
// a malformed first line is read to the end of the answer and makes
// digest() empty.
class OpopDigestReply {
public:
    [[nodiscard]] bool line(std::string_view text);
    [[nodiscard]] std::optional<msg_digest> digest() const;

private:
    int lines_ = 0;
    std::optional<msg_digest> digest_;
};

// OHB2: "number:key digest:header digest" lines, each message of a folder
// of `count` at most once (numbered 1 to `count`, appended to `out` as
// 0-based), the header digest read only when the listing is not key-only.
// line() is false past `count` lines; a malformed line is read to the end of the
// answer and sets malformed().
class OpopBucketLines {
public:
    OpopBucketLines(std::size_t count, bool key_only, std::vector<BucketEntry>& out)
        : count_(count), key_only_(key_only), out_(out) {}
    [[nodiscard]] bool line(std::string_view text);
    [[nodiscard]] bool malformed() const { return malformed_; }

private:
    std::size_t count_;
    bool key_only_;
    std::vector<BucketEntry>& out_;
    std::size_t lines_ = 0;
    bool malformed_ = false;
};

// OST2: "number status" lines, at most `most` (the messages asked about).
struct OpopStatus {
    int number = 0;  // the server's number, from 1
    std::uint32_t status = 0;
};
class OpopStatusLines {
public:
    explicit OpopStatusLines(std::size_t most) : most_(most) {}
    // The line read; nothing when it is malformed or past `most`.
    [[nodiscard]] std::optional<OpopStatus> line(std::string_view text);

private:
    std::size_t most_;
    std::size_t lines_ = 0;
};

// OHBM's "+OK" text: "0" for none, else the ranges of server numbers; the
// members (0-based) inside a folder of `count` messages.  Nothing when the
// text is not ranges.
[[nodiscard]] std::optional<std::vector<int>> opop_parse_bucket_members(std::string_view text,
                                                                        int count);

// Appends the ranges text of `set` (ascending, distinct) with `offset`
// added to each member; members below -offset are passed over.
void ranges_from_set(const std::vector<int>& set, std::string& out, int offset);

// Adds every number and range of `text` minus `offset` to `set`, which is
// left sorted and distinct; members outside [lowest, highest] are passed
// over.  False when the text is not ranges.  The cost follows the members
// added, however the ranges overlap.
[[nodiscard]] bool set_from_ranges(std::string_view text, std::vector<int>& set, int offset,
                                   int lowest = -(1 << 24), int highest = 1 << 24);
