#pragma once
// Small decisions about parts that many places need: whether a part is
// plain text that can be shown as it stands, whether it is text at all,
// whether a Content-Type value is one the system understands, which type
// and encoding names are offered for a new attachment, the label of an
// attachment, and the file name a part may be written under.

#include <string>
#include <string_view>

#include <vector>

struct attach_rec;

// Plain text shown as it stands: a type beginning "text" with no encoding
// (or "none"); else text/plain without transfer encoding (or 7bit, 8bit)
// in the default character set (textpart_charset): no charset code, the
// default's code, no charset parameter, the default's name, or "us-ascii"
// while the default is ASCII-based.  A null part is plain text.
[[nodiscard]] bool is_plain_text(const attach_rec* part);

// Text: a type "text" without encoding (or "none"), or text/plain without
// transfer encoding or in 7bit, 8bit or quoted-printable.  A null part is
// not.
[[nodiscard]] bool is_text_part(const attach_rec* part);

// A multipart container (msgs/mime_types.h part_is_multipart); a null part
// is not.
[[nodiscard]] bool is_multipart(const attach_rec* part);

// Whether the type of a Content-Type value (its text before ";", at most
// 256 characters) is a known MIME type or, after the alias mapping, names
// a TYPE entry of the attachment types.
[[nodiscard]] bool content_type_known(std::string_view value);

// The types offered for a new attachment: the TYPE entries; with
// sun_attachment set all of them sorted by name, otherwise only the MIME
// types among them (no "X-OV-Mime", no unknown or illegal name, no
// message/partial, message/external-body or multipart type) in MIME order.
[[nodiscard]] std::vector<std::string> offered_type_names();
// Every TYPE name in MIME order, then the catalogue's "other" (24325).
[[nodiscard]] std::vector<std::string> all_type_names();
// The encodings offered: the CODE entries whose encoder passes the coder
// check, without sun_attachment only MIME and extension names, sorted
// (MIME order without sun_attachment), then "None".
[[nodiscard]] std::vector<std::string> offered_encoding_names();
// Every CODE name in MIME order, "None", then the catalogue's "other".
[[nodiscard]] std::vector<std::string> all_encoding_names();

// The label of an attachment icon, chosen by the words of the variable
// comp_attach_label (a composition's attachment) or msg_attach_label (a
// message part): "description", "comment" (the type's description),
// "content", "filename" and "type", each taking over when its word is
// there (a variable set empty takes the last three), and each of the last
// four also when the label is still empty.  The catalogue's "unknown type"
// when nothing gives a label.
[[nodiscard]] std::string attachment_label(const attach_rec& part, bool for_composition);

// The name a part proposed by its sender may have as a file in a directory
// of received parts: the last component after "/" or "\\"; control bytes
// and the characters a shell reads specially become "_", and so does a
// leading "."; a name too long for the file system is cut (keeping its
// extension, and whole UTF-8 characters).  Empty when nothing usable is
// left ("", ".", "..").
[[nodiscard]] std::string part_file_name(std::string_view sent);
