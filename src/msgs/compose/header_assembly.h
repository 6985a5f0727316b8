#pragma once
// Outgoing header assembly: the first headers of a new composition, the
// standard headers and their order, and the header block read back from an
// edit file or a draft.
//
// A new composition leaves with its headers in this order: From, Date,
// Return-Receipt-To (when wanted), In-Reply-To, References, the my_hdr
// headers in their order, X-Remarks, X-Mailer, To, Subject, Cc, Bcc, Fcc.
// A resend's own headers are Resent- headers (Resent-From, Resent-Date,
// Resent-To, ...).  Headers read back from an edited file keep the places
// the merge gives them.

#include <cstdint>
#include <cstdio>

#include "msgs/compose/composition.h"

// Builds the first headers of `comp` while its fields are apart and it is
// not sent from the queue: the my_hdr headers (unless no_hdrs is set;
// their To, Cc, Bcc and Fcc values go to the fields, a From only when it
// names nothing but the user's own addresses, never a Date), for a reply a
// reference to each answered message and its In-Reply-To (when in_reply_to
// is set; its value, or a my_hdr In-Reply-To, is the format, "%i" the
// message's Message-Id) and References (the answered messages' References
// and Message-Ids, without repeats), and X-Remarks from `remarks`.
void add_initial_headers(Composition& comp);

// Puts the headers of `comp` in their outgoing order and fills the standard
// ones: From (built from the login name, the local host name and realname
// when the list has none naming the user), Date (the time of this call,
// unless sent from the queue), Return-Receipt-To (as the receipt flags
// say), X-Mailer, To, Subject, Cc, Bcc and Fcc (from the fields while they
// are apart).  Afterwards the fields are the values of their headers.
// Called at the start, after every edit and when sending.
void assemble_headers(Composition& comp);

// Builds the initial headers (while the fields are apart), reads the header
// block at the start of `stream` (may be null) and merges it with the
// composition's: `mode` below 0 the composition's headers win over the
// file's of the same name, above 0 the file's win, 0 keeps both and joins
// their values.  The stream is left at its end; the headers are assembled.
// The length of the header block in the stream (stored as header_len), or
// -1 when memory ran out (the composition's headers are then empty).
[[nodiscard]] int64_t load_composition_headers(Composition& comp, FILE* stream, int mode);
