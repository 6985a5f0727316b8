#pragma once
// The options of the mail command, read into a record without touching
// any composition, so that the mail command and the command line share
// one reading of them.
//
// Each option word (a word that begins with "-" and is not text taken from
// a message) is first run once through the long-option table: a word that
// begins with a row's long form has that prefix replaced by the row's short
// form, and the following rows are tried on the changed word ("-cc" and
// "-carbon" read "-c", "-sendx" reads "-Ux").  Then its letters are read in
// turn; a letter that takes a word consumes the next word of the vector.
// The options end at the first word that is not an option word; the words
// from there on are the recipients.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

// What the messages of -i, -I, -f, -q and -M are for.
enum class MailInclude { none, include, include_headers, forward };

struct MailOptions {
    // Composition flags to turn on and off (Composition::comp_flags and
    // comp_flags2), in the order the options gave them.
    uint32_t set_flags = 0, clear_flags = 0;
    uint32_t set_flags2 = 0, clear_flags2 = 0;
    std::vector<Word> to, cc, bcc;       // each word an address list
    std::optional<Word> subject;         // -s with its word
    bool ask_subject = false;            // -s without a word
    std::optional<std::string> comment;  // -C
    std::optional<std::string> mailer;   // -T
    std::optional<std::string> insert_file;  // -H
    std::optional<std::string> draft;        // -h, and -Q
    std::optional<std::string> template_name;  // -p
    bool draft_from_queue = false;              // -Q: the draft may be a stored message
    std::vector<std::string> attachments;       // -A words: "[type:]file"
    MailInclude include = MailInclude::none;
    bool attach_messages = false;  // -M
    bool from_queue = false;       // -q
    std::vector<Word> message_list;  // the words of the message list, when one was given
    bool list_given = false;
    std::optional<std::string> replied;  // -r (replies only)
    bool help = false;                   // -?
    size_t operands = 0;                 // the index of the first recipient word
    // A refusal: the catalogue number and the letter it names (0 when
    // none); the options read before it are in the record.
    int refused = 0;
    char refused_letter = 0;
};

// The number of words at the start of `words` that form a message list
// (0 when they form none), or -1 when the list is refused.
using MsgListLength = std::function<int(std::span<const Word> words)>;

// The long form of an option word mapped to its short form as described
// above.  A word that begins with no long form comes back unchanged.
[[nodiscard]] std::string map_long_option(std::string_view word);

// Reads the options of `words` (the command word not among them) for a
// reply when `reply` is set.  `list_length` measures message lists;
// `stdin_is_terminal` decides the Ctrl-D letter (a body from the input
// only when the input is no terminal).
[[nodiscard]] MailOptions parse_mail_options(std::span<const Word> words, bool reply,
                                             const MsgListLength& list_length,
                                             bool stdin_is_terminal);
