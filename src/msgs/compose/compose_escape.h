#pragma once
// Compose escapes: the lines of compose mode.
//
// In compose mode each line the user types goes to compose_escape.  A line
// that does not begin with the escape character (the first character of
// the variable escape, "~" when unset) is body text, appended to the edit
// file.  A line that begins with it is a one-letter command on the current
// composition: headers (s t c b h H), options (S F R l L C D O T), text
// (i I f m M r w a d E u $ p e v |), attachments (A P), leaving compose mode
// (. q x z) and running a command (:).  "~~" stores a text line that begins
// with one escape character; "~?" shows the list of escapes.
//
// Text taken from a message is never an escape: a line given as data (an
// included or forwarded body, a value of a message) is stored as text
// whatever it begins with.  Where an escape's argument holds text from a
// message, that text may fill a header (it is then an address from a
// message, never a file or a program), but it never names a file, a
// program or a command: such an escape is refused.
//
// What the parts that attach, save and deliver mail do for the escapes
// goes through escape_hooks(); an empty hook makes its escapes say that
// they are not available here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "msgs/compose/composition.h"

// What compose_escape did.
enum : int {
    ESCAPE_SEND = 0,        // send now (~. or "." alone with the variable dot set)
    ESCAPE_DONE = 1,        // stored as text, or carried out; compose mode goes on
    ESCAPE_REFUSED = 2,     // not carried out (reported); compose mode goes on
    ESCAPE_ENDED = -1,      // the composition has ended (~q, ~x, or a step it cannot survive)
    ESCAPE_SUSPENDED = -2,  // suspended (~z)
};

struct EscapeHooks {
    // Adds a file as an attachment (an empty file lists the attachments):
    // nothing when done, else the failure text.
    std::function<std::optional<std::string>(Composition& comp, const std::string& file,
                                             const std::string& type, const std::string& encoding,
                                             const std::string& description)>
        add_attachment;
    // Removes the attachment given by number or name; 0, or -1 (reported).
    std::function<int(Composition& comp, const std::string& which)> remove_attachment;
    // Attaches the attachment parts of message n (0-based) of the current
    // folder to the composition, as a forward does.
    std::function<void(Composition& comp, int n)> attach_messages;
    // Saves the composition as a dead letter; 0, or -1 (reported).
    std::function<int(Composition& comp)> save_dead_letter;
    // Stores the composition as a message in the file or folder `path`;
    // 0, or -1 (reported).
    std::function<int(Composition& comp, const std::string& path)> write_message_file;
    // Puts part information of the composition into the variable: the item
    // "parts-list" or the description of the part named by `part`.  0, or
    // -1 (reported).
    std::function<int(Composition& comp, const std::string& item, const std::string& variable,
                      const std::string& part)>
        part_info;
};
[[nodiscard]] EscapeHooks& escape_hooks();

// An escape line taken apart: the letter after the escape character ("\0"
// for the escape character alone), whether a "!" turned the escape off
// (right after the letters that take one, or as the first word of their
// argument), and the argument, with the blanks and tabs before it skipped.
// `is_escape` is false for a line that does not begin with `escape`.
struct EscapeLine {
    bool is_escape = false;
    char letter = 0;
    bool off = false;
    std::string arg;
};
[[nodiscard]] EscapeLine parse_escape_line(std::string_view line, char escape);

// The escape character: the first character of the variable escape, "~"
// when it is unset or empty.
[[nodiscard]] char escape_char();

// Where an escape line comes from.
enum class EscapeSource {
    user,              // typed or written by the user
    message_text,      // text taken from a message: stored as body text
    message_argument,  // the user's escape, with text from a message as its argument
};

// Handles one line of compose mode on the current composition (there must
// be one).  `line` is the line without its line end.  With `expand`, "$"
// references in the argument of an escape are expanded first (not for ~$,
// and not for the escapes that run a command or a program, whose text the
// command reader or the shell reads itself).  `source` tells whether the
// line, or its argument, is text taken from a message.  Returns one of the
// ESCAPE_ results.
[[nodiscard]] int compose_escape(std::string_view line, bool expand,
                                 EscapeSource source = EscapeSource::user);

// The 49 lines of the escape help, each %c made the escape character.
[[nodiscard]] std::string escape_help_text(char escape);

// Ends the current composition through the composition hooks' ending with
// `signal` (-2 keeps a dead letter as those parts decide, 0 none) and
// frees what the ending left.
void end_composition(int signal);
