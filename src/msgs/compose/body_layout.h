#pragma once
// The layout of an outgoing body, as its header block announces it: one
// text part with single-part MIME headers, a MIME multipart body whose
// first part is the text, or a Sun attachment message.  The parts behind
// the text were written by write_attachments (msgs/compose/outgoing_parts.h),
// whose record at the head of the attachment list says where they stand.
//
// The texts here are written by write_envelope_headers through
// compose_hooks().body_headers, which install_body_layout_hooks fills.

#include <cstdio>
#include <string>

#include "msgs/compose/composition.h"

// The charset the text is named by: the one write_attachments judged from
// the text's bytes, else the judgement of the edit file's text now
// (msgs/mime/content_scan.h text_charset: us-ascii for 7-bit text, utf-8
// for valid UTF-8, else the outgoing charset).
[[nodiscard]] std::string body_charset(Composition& comp);

// The body headers that end the header block: Mime-Version, then for one
// text part its Content-Type and (quoted-printable body, or "8bit" on an
// 8-bit transport) Content-Transfer-Encoding, none of them for a forward
// or a message from the queue; for a MIME multipart body the
// multipart/mixed Content-Type with the boundary; for the Sun layout its
// Content-Type and the Content-Length of the body.
[[nodiscard]] std::string body_top_headers(Composition& comp);

// The header text of the first part, written after the header block's
// empty line: empty unless the body has parts and its text comes first.
[[nodiscard]] std::string first_part_header(Composition& comp);

// Fills compose_hooks().body_headers with the two texts above.
void install_body_layout_hooks();
