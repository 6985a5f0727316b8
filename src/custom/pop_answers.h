#pragma once
// Reading what a POP3 or O-POP server answers the client: the status text
// of STAT, the lines of LIST and UIDL, the OWHO name and the GPRF answer.
//
// Everything here is outside input, and every count, number and entry the
// server sends is held to a bound before the caller allocates for it: no
// count past pop_count_max, no listing longer or numbering higher than the
// session's STAT counted.  The readers take one answer line at a time
// (without its line end, a stuffed dot removed, as PopReader gives it), so
// the connection code hands them each line as it arrives and nothing is
// gathered first; pop_answer_lines runs one over a text of such lines.
// Nothing here touches a connection or reports.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// No maildrop holds more messages than this; a server that counts more, or
// lists more than it counted, breaks the protocol.
inline constexpr int pop_count_max = 1 << 24;

// How an answer read.
enum class PopAnswer {
    ok,
    malformed,   // not what the command answers
    past_bound,  // well formed, but a count or number beyond what may be
};

// The digits of a number at the start of `s`, which is left at what
// follows.  Nothing (`s` unchanged) when there is no digit or the number
// does not fit 63 bits.
[[nodiscard]] std::optional<int64_t> pop_leading_number(std::string_view& s);

struct PopStat {
    int count = 0;
    int64_t size = 0;
};

struct PopStatAnswer {
    PopAnswer result = PopAnswer::malformed;
    PopStat stat;         // set when ok
    int64_t claimed = 0;  // the count the server sent, when past_bound
};
// The text of STAT's "+OK" ("count size ..."): past_bound when the count
// is above pop_count_max.
[[nodiscard]] PopStatAnswer pop_parse_stat(std::string_view text);

struct PopListEntry {
    int number = 0;
    int64_t size = 0;
};
// "number size" of a LIST line or of the answer to LIST for one message;
// the size may be followed by more words.  Nothing when malformed (a
// number below 1 or past 32 bits included).
[[nodiscard]] std::optional<PopListEntry> pop_parse_list_entry(std::string_view line);

struct PopUid {
    int number = 0;
    std::string uid;  // 1 to 70 printable characters, no blank
};

// The lines of LIST for every message, at most `counted` of them, each
// numbered 1 to `counted`.
class PopListLines {
public:
    explicit PopListLines(int counted) : counted_(counted) {}
    // Takes the next line; false when it is malformed or past the bound.
    [[nodiscard]] bool line(std::string_view text);
    std::vector<PopListEntry> entries;

private:
    int counted_;
};

// The lines of UIDL, bounded as PopListLines.
class PopUidlLines {
public:
    explicit PopUidlLines(int counted) : counted_(counted) {}
    [[nodiscard]] bool line(std::string_view text);
    std::vector<PopUid> uids;

private:
    int counted_;
};

// OWHO: the server sends lines up to one beginning "+OK" (the name follows
// it) or "-ERR".  Each line read is given with `end` set for a lone ".".
class OwhoAnswer {
public:
    enum class Step { more, name, refused };
    [[nodiscard]] Step line(std::string_view text, bool end);
    // After Step::name: the name after "+OK" and one blank; after
    // Step::refused: the whole "-ERR" line.
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Whether a name the server keeps for the user may become $realname: it
// holds no character the display sink would show visibly (a control, an
// ESC sequence, a bidirectional override), since the name goes into every
// From header and onto the screen.
[[nodiscard]] bool opop_plain_realname(std::string_view name);

// Whether the text of GPRF's "+OK" announces preferences ("Pref..."); the
// lines that follow are then a script.
[[nodiscard]] bool opop_prefs_answer(std::string_view text);

// Hands each line of `text` (LF-ended; a last line without LF counts, a
// CR before the LF stays) to `each` until it refuses one.  False when one
// was refused.
[[nodiscard]] bool pop_answer_lines(std::string_view text,
                                    const std::function<bool(std::string_view)>& each);
