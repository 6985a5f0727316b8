#pragma once
// The final header block of a delivery, written to each of its outputs: the
// transport, the folder and file copies, and the log.

#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "msgs/compose/composition.h"

// Where output 0 of a delivery takes the message.  A message that leaves
// by SMTP (directly, or later from the queue) always carries its own From
// and Date; only a local transport program, which adds them itself, may be
// given the block without them.
enum class EnvelopeTransport {
    smtp,           // an SMTP submission, or the queue that later leaves by one
    local_program,  // a mail program on this machine (the UUCP hand-off)
};

// Writes the final header block of the current composition to `outputs`
// (null entries are passed over): output 0 is the transport, the others
// are copies, and the output at `log_index` (-1: none) gets the headers
// only.  Fcc and any earlier Message-Id are removed (a resend keeps the
// Message-Id it has) and a new Message-Id is made (Resent-Message-Id for a
// resend), placed after From.  The copies get every header, Bcc included,
// and a Status line; the transport never gets Bcc, and for a local
// transport program with picky_mta's omit_from (or a user named for the
// run) neither From nor Date.  The body headers follow (compose_hooks()
// body_headers), then the block's end, except for a forward, whose
// forwarded text continues the block.  Each output is flushed.
//
// 0 when every output took its block; -1 when one refused a write (the
// others are still written).  Nothing without a current composition (0).
[[nodiscard]] int write_envelope_headers(std::span<FILE* const> outputs, int log_index,
                                         EnvelopeTransport transport);

// Removes every X-Ov-Envelope-To header of `comp`.  For a message sent from
// the queue their joined value, the list of its recipients; else nothing.
[[nodiscard]] std::optional<std::string> take_envelope_recipients(Composition& comp);
