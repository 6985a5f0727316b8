#pragma once
// The display form of a MIME message's body: the whole tree of its parts
// walked (msgs/mime_tree.h), the text that can be read shown decoded and in
// the display charset, every other part listed.
//
// What is shown:
// - text/plain, message/delivery-status and text/rfc822-headers parts,
//   patches (text/x-diff, text/x-patch) and every text part marked inline,
//   decoded (quoted-printable, base64, uuencode) and converted from their
//   charset (msgs/body_charset.h); the message's body itself when it is one
//   text part of any text type; of a mixed multipart its first text part
//   (but one marked as an attachment) whatever its subtype;
// - HTML through the viewer the attachment types name for text/html when
//   the user named one (msgs/coder_prog.h run_text_viewer: the decoded part
//   in a private file, on its standard input or as its "%s" word, its
//   output the text), else, or when it fails (said in a line), as readable
//   text (msgs/html_text.h); format=flowed text filled to
//   the width (RFC 3676: quoted lines keep their depth), every line ended
//   with LF alone;
// - of multipart/alternative the plain-text choice (else the first choice
//   holding plain text, else the first text part), the other choices listed;
// - of multipart/signed the signed content, the signature listed; of
//   multipart/related its root (the "start" part, else the first), the
//   other parts listed; of every other multipart each part in turn;
// - an embedded message with its headers (those the copy would show of a
//   message) and its body walked the same way.
// Every part not shown is listed on a line with its number, type, name and
// size once decoded.  A shown part whose decoder met errors, or whose
// characters could not all be read in its charset, is followed by a line
// saying so.  Text shown after the first gets a heading with its number.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/mime/mime_tree.h"

struct part_display_hooks {
    // Takes one line of the display form (ending in a line end); false to
    // stop the walk.
    std::function<bool(std::string_view line)> emit;
    // Whether a header of an embedded message is shown (its name, without
    // the colon).  Empty: every header is.
    std::function<bool(std::string_view name)> header_shown;
    // The columns flowed text is filled to.
    int width = 80;
};

struct part_display_result {
    bool stopped = false;      // emit asked to stop, or the source failed
    std::vector<int> visited;  // the leaf numbers shown or listed, in order
};

[[nodiscard]] part_display_result display_parts(const mime_tree& tree, const byte_reader& read,
                                                const part_display_hooks& hooks);
