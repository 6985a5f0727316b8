#pragma once
// The abstract message of the synchronisation store and its digests.
//
// Two MD5 digests identify a message across both sides of a
// synchronisation.  The key digest covers only the fixed key headers and
// the body, or is carried in an "X-Key-Digest" header, so a copy that
// changes the header layout keeps it; the header digest covers every header
// but that one, so it changes when the status changes.  Every line end
// counts as CR LF and empty lines at the end of the body do not count.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "syncstore/mime_read.h"
#include "syncstore/spoor.h"

struct dpipe;
struct mfldr_obj;

using msg_digest = std::array<unsigned char, 16>;

// What a back end's Stream hands out: the message as RFC 822 text and what
// must run when the reader is done (mmsg_CloseStream runs it).
struct mmsg_stream {
    std::unique_ptr<dpipe> pipe;
    std::function<void()> cleanup;
};

struct mmsg_obj : spoor_obj {
    std::int32_t msgnum = -1;        // index in the folder's message list
    mfldr_obj* folder = nullptr;     // the folder holding the message; borrowed
    msg_digest key_digest{};
    bool key_valid = false;
    msg_digest header_digest{};
    bool header_valid = false;
};

// Selectors of the message slots, set by mmsg_InitializeClass.  Arguments
// after the receiver and results:
//   KeyHash, HeaderHash (msg_digest* out)        implemented here
//   Date (std::tm* out), Size () -> uint32, Summary (std::string_view format,
//   std::string* out), Status () -> uint32, SetStatus (uint32 mask, uint32
//   value), Stream (mmsg_stream* out), FromLine (std::string* out)   abstract
extern SpoorSelector m_mmsg_KeyHash, m_mmsg_HeaderHash, m_mmsg_Date, m_mmsg_Size, m_mmsg_Summary,
    m_mmsg_Status, m_mmsg_SetStatus, m_mmsg_Stream, m_mmsg_FromLine;

// Status bits of the store's status word.
enum : std::uint32_t {
    mmsg_New = 0x1, mmsg_Saved = 0x2, mmsg_Replied = 0x4, mmsg_Forwarded = 0x8,
    mmsg_Printed = 0x10, mmsg_Deleted = 0x20, mmsg_Preserved = 0x40, mmsg_Unread = 0x80,
};

// Makes the class once (spoor_Initialize first) and answers it.
spClassObj* mmsg_InitializeClass();
spClassObj* mmsg_Class();

// Runs the stream's cleanup and drops its pipe.
void mmsg_CloseStream(mmsg_stream& stream);

struct message_digest_pair {
    msg_digest key{};
    msg_digest header{};
    bool key_from_header = false;  // the key digest was taken from an X-Key-Digest header
};

// Digests the RFC 822 message read from `pipe`.  With `trust_key_header`
// the key digest is taken from an "X-Key-Digest" header whose value is
// exactly a digest of 32 hexadecimal digits (blanks between them allowed)
// followed by " (N)" where N is the number of headers of the message; any
// other value is ignored and the digest computed.  Mail from outside (POP,
// SMTP) is digested with `trust_key_header` false, so that its sender
// cannot choose the digest.  The body is read only when the key digest is
// computed.  A malformed header line ends the header block.
message_digest_pair message_digests(dpipe& pipe, bool trust_key_header);

// The same digests of a message held in memory: its header block as
// mime_HeaderSpans reads it (the headers a stream of the message would
// carry), and the bytes after the block, the empty line that ends it
// included, handed out in pieces by `body` (each valid until the next call;
// an empty piece after the last).  `body` is called only when the key
// digest is computed.
message_digest_pair message_digests(std::span<const MimeSpan> headers,
                                    const std::function<std::string_view()>& body,
                                    bool trust_key_header);

// The 39-character text form: eight groups of four lower-case hexadecimal
// digits separated by blanks.
std::string digest_to_text(const msg_digest& d);
// Reads hexadecimal digits (either case) from the text, skipping every other
// character, until 32 were read; missing ones leave zero bytes.
msg_digest text_to_digest(std::string_view text);
