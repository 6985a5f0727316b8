#pragma once
// Writing a composition's attachments into its edit file behind the text,
// as MIME body parts or in the Sun attachment layout, and appending the
// signature and the fortune.
//
// Before the parts are written the text itself is judged, every byte of
// it: a text that could not travel as it stands (8-bit bytes where the
// message has parts or the transport takes 7 bits only, control bytes, a
// line of 998 octets or more, a carriage return alone) is replaced by its
// quoted-printable form, and the charset of its original bytes is kept
// for its label (Composition::body_charset).  Each attached file is judged
// the same way: a text file keeps its charset and goes quoted-printable
// when its bytes need it, anything else that is not 7-bit text goes
// base64.
//
// After write_attachments the composition's attachment list holds a single
// record of type "multipart" whose offset and length (counted from
// header_len) say where the parts stand in the edit file; the body layout
// (msgs/compose/body_layout.h) reads it.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "msgs/compose/composition.h"

struct attach_rec;

// Writes the parts of the current composition `comp` (Sun layout when
// sun_attachment is set) and encodes the text when it must be.  Parts
// behind a body read from the input, a forward or a message from the
// queue are written all the same, with a warning.  0, or -1
// after reporting, the edit file then cut back to what it held before the
// parts (the text may already have been encoded).
[[nodiscard]] int write_attachments(Composition& comp);

// Writes the boundary line and the MIME headers of `part`, ended by the
// empty line.  Names and descriptions outside US-ASCII go as RFC 2047
// words, parameters as RFC 2231 values.  0, or -1 when a write failed.
[[nodiscard]] int write_mime_part_header(attach_rec& part, std::string_view boundary, FILE* out);

// Writes the part's data, through the encoder of its encoding when it has
// one (the built-in coders run in the engine, any other program from an
// argument vector with the file as one word), else byte for byte; `length`
// becomes the bytes written.  0, or 1 after reporting.
[[nodiscard]] int write_part_body(attach_rec& part, FILE* out);

// Flags of add_signature (the bits of comp_flags2 it reads).
enum : uint32_t {
    SIGN_SIGNATURE = CF2_AUTOSIGN,
    SIGN_FORTUNE = CF2_FORTUNE,
};

// Appends the signature (SIGN_SIGNATURE) and a fortune (SIGN_FORTUNE) to
// the end of `stream` for a message to `to_list`, as autosign, autosign2,
// fortune and fortunates say.  A signature or fortune program is started
// from an argument vector; the recipients are its last arguments, one
// each, never read by a shell.  Problems are reported and the message goes
// on without that text.
void add_signature(FILE* stream, std::string_view to_list, uint32_t flags);
