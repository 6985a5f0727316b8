#pragma once
// The MIME vocabulary: content types, primary types, subtypes, transfer
// encodings and character sets are small integer codes that index fixed
// name tables.
//
// In every table codes 0, 1 and 2 are the pseudo names unknown, illegal and
// extended (an extended name is one that begins "x-").  Names compare
// without regard to ASCII case.  The lookups never fail: every name falls
// back to one of the three pseudo codes.
//
// Also here: the classification of a received part from its Content-Type
// and Content-Transfer-Encoding (parse_content_type), the completion of an
// outgoing part (settle_part_type), the charset of outgoing text, and the
// hooks through which this code reaches the attachment types configuration
// and the header-word decoder.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct attach_rec;
struct param_value;

// The pseudo codes of every table.
inline constexpr int MIME_UNKNOWN = 0;
inline constexpr int MIME_ILLEGAL = 1;
inline constexpr int MIME_EXTENDED = 2;

// Content type codes: rows of mime_type_names.
inline constexpr int MT_APPLICATION_OCTET_STREAM = 3;
inline constexpr int MT_APPLICATION_POSTSCRIPT = 4;
inline constexpr int MT_AUDIO_BASIC = 5;
inline constexpr int MT_IMAGE_GIF = 6;
inline constexpr int MT_IMAGE_JPEG = 7;
inline constexpr int MT_MESSAGE_EXTERNAL_BODY = 8;
inline constexpr int MT_MESSAGE_PARTIAL = 9;
inline constexpr int MT_MESSAGE_RFC822 = 10;
inline constexpr int MT_MULTIPART_ALTERNATIVE = 11;
inline constexpr int MT_MULTIPART_DIGEST = 12;
inline constexpr int MT_MULTIPART_MIXED = 13;
inline constexpr int MT_MULTIPART_PARALLEL = 14;
inline constexpr int MT_MULTIPART_ENABLED_MAIL = 15;
inline constexpr int MT_TEXT_PLAIN = 16;
inline constexpr int MT_VIDEO_MPEG = 17;

// Primary type codes: rows of mime_primary_names.
inline constexpr int MP_APPLICATION = 3;
inline constexpr int MP_AUDIO = 4;
inline constexpr int MP_IMAGE = 5;
inline constexpr int MP_MESSAGE = 6;
inline constexpr int MP_MULTIPART = 7;
inline constexpr int MP_TEXT = 8;
inline constexpr int MP_VIDEO = 9;

// Transfer encoding codes: rows of mime_encoding_names.
inline constexpr int ME_7BIT = 3;
inline constexpr int ME_8BIT = 4;
inline constexpr int ME_BASE64 = 5;
inline constexpr int ME_BINARY = 6;
inline constexpr int ME_QUOTED_PRINTABLE = 7;

// Character set codes: rows of mime_charset_names.
inline constexpr int MC_US_ASCII = 3;
inline constexpr int MC_ISO_8859_1 = 4;
inline constexpr int MC_ISO_2022_JP = 13;
inline constexpr int MC_UTF_8 = 14;

// The name tables, indexed by code.  Subtype code n belongs to type code n.
inline constexpr const char* mime_type_names[] = {
    "unknown-mime-type",
    "illegal-mime-type",
    "extended-mime-type",
    "application/octet-stream",
    "application/postscript",
    "audio/basic",
    "image/gif",
    "image/jpeg",
    "message/external-body",
    "message/partial",
    "message/rfc822",
    "multipart/alternative",
    "multipart/digest",
    "multipart/mixed",
    "multipart/parallel",
    "multipart/enabled-mail",
    "text/plain",
    "video/mpeg",
};
inline constexpr const char* mime_primary_names[] = {
    "unknown-mime-primary-type",
    "illegal-mime-primar-type",
    "extended-mime-primary-type",
    "application",
    "audio",
    "image",
    "message",
    "multipart",
    "text",
    "video",
};
inline constexpr const char* mime_subtype_names[] = {
    "unknown-mime-sub-type",
    "illegal-mime-sub-type",
    "extended-mime-sub-type",
    "octet-stream",
    "postscript",
    "basic",
    "gif",
    "jpeg",
    "external-body",
    "partial",
    "rfc822",
    "alternative",
    "digest",
    "mixed",
    "parallel",
    "enabled-mail",
    "plain",
    "mpeg",
};
inline constexpr const char* mime_encoding_names[] = {
    "unknown-encoding", "illegal-encoding", "extended-encoding", "7bit", "8bit",
    "base64",           "binary",           "quoted-printable",
};
inline constexpr const char* mime_charset_names[] = {
    "unknown-character-set",
    "illegal-character-set",
    "extended-character-set",
    "us-ascii",
    "iso-8859-1",
    "iso-8859-2",
    "iso-8859-3",
    "iso-8859-4",
    "iso-8859-5",
    "iso-8859-6",
    "iso-8859-7",
    "iso-8859-8",
    "iso-8859-9",
    "iso-2022-jp",
    "utf-8",
};

// The number of rows of a name table.
template <std::size_t N>
constexpr int mime_table_size(const char* const (&)[N]) {
    return static_cast<int>(N);
}

// The type code of a type/subtype name.  An empty name is text/plain; a
// name of the table is its row.  Otherwise: an extended primary type gives
// 2; an illegal or unknown primary type gives 1; an extended or unknown
// subtype gives 2; anything else (a known primary and subtype that are no
// known pair, or an illegal subtype) gives 1.
[[nodiscard]] int mime_type_code(std::string_view name);

// The primary code of a type/subtype name.  An empty name is application;
// a name without "/" or with a second "/" is illegal (1); a name that
// begins with "/" or ends right after it is application.  Otherwise the
// primary part is compared, as a whole, with the known primary names; one
// that begins "x-" is extended (2), and any other counts as application.
[[nodiscard]] int mime_type_class(std::string_view name);

// The subtype code of a type/subtype name: 0 for an empty name or an empty
// subtype, 1 without "/" or with a second one, the row of a known subtype,
// 2 for one that begins "x-", else 0.
[[nodiscard]] int mime_subtype_code(std::string_view name);

// The code of a transfer encoding or a charset name: an empty name is 7bit
// or us-ascii; a name of the table is its row; one that begins "x-" is 2;
// any other name is 1.
[[nodiscard]] int mime_encoding_code(std::string_view name);
[[nodiscard]] int mime_charset_code(std::string_view name);

// The primary code of a type code (0 for a code outside the table).
[[nodiscard]] int mime_type_primary(int type_code);

// Whether text in the charset reads as ASCII where it holds ASCII bytes:
// "us-ascii", "utf-8", every "iso-8859-*" and "macintosh*" (after an
// optional "x-").  False for an empty name.
[[nodiscard]] bool charset_is_ascii_based(std::string_view name);

// The transfer encoding a part of the type is sent in: "quoted-printable"
// for text, empty (none) for message and multipart, "base64" for every
// other type and for an empty name.
[[nodiscard]] std::string default_encoding_for_type(std::string_view type_name);

// The type code that an attachment-types entry name falls back to: its
// type code, with every multipart subtype as multipart/mixed, an extended
// subtype of a known primary type as application/octet-stream, and the
// bare words "text" and "multipart" as text/plain and multipart/mixed.
[[nodiscard]] int mime_type_for_attach_type(std::string_view name);

// Classifies a received part whose content_type (the raw Content-Type
// value) and transfer_encoding were stored by the header parser:
// content_type_full keeps the whole value, params receives the parameters
// and content_type the bare type; type_code, type and data_type follow from
// the type (every multipart is stored as multipart/mixed); a text/plain part
// gets charset_code from its charset parameter, and one without it gains
// charset=us-ascii; encoding_code and encoding (the coder name, empty when
// the part needs no decoding) follow from the transfer encoding.  The
// part's name is the "filename" parameter of its disposition, else the
// type's "name" parameter, either in its RFC 2231 forms, decoded
// (decode_part_param); when there is one, content_name becomes its last
// path component and the made-up-name flag is cleared.
void parse_content_type(attach_rec& part);

// Completes the codes of an outgoing part from its data_type (after the
// attachment-type alias mapping), type and encoding; a message or
// multipart part loses its encoding.
void settle_part_type(attach_rec& part);

// Sorts names in MIME order: names with a known code (above 2) first, each
// group in plain byte order.  The first sorts type names, the second
// encoding names.
void sort_type_names(std::vector<std::string>& names);
void sort_encoding_names(std::vector<std::string>& names);

// A switch the writer of outgoing parts consults for text parts; always off.
[[nodiscard]] constexpr int mime_text_flag() {
    return 0;
}

// The charset named in outgoing text parts and header words.
struct OutgoingCharset {
    int code = MC_US_ASCII;
    std::string name;  // empty until mime_init or a change of textpart_charset
};
OutgoingCharset& outgoing_charset();

// Gives the outgoing charset its name from its code when it has none yet.
// Returns 0.
int mime_init();

// The variable textpart_charset changed to `value` (null when unset): the
// outgoing charset becomes its code; a known charset takes the table's
// name, an extended one is kept as written, any other name gets "x-" in
// front.  An empty or null value is us-ascii.
void textpart_charset_changed(const char* value);

// What the MIME code needs of the attachment types configuration, the part
// classification and the header-word decoder, which install these hooks when
// they start.  A hook left empty makes do as its comment says.
struct MimeHooks {
    // The type name an attachment-types alias maps `name` to.  Empty: the
    // name stands as written.
    std::function<std::string(std::string_view name)> resolve_type_alias;
    // Whether the part is a multipart container.  Empty: it is when its
    // type code is of the multipart primary type, or, without a type code,
    // when its type is "multipart", "x-ov-multipart" or a multipart type.
    std::function<bool(const attach_rec& part)> is_multipart;
    // A header value with its RFC 1522 encoded words decoded.  Empty: the
    // value is kept as it stands.
    std::function<std::string(std::string_view value)> decode_header_value;
    // A parameter value (a file name) in the display charset: an RFC 2231
    // value converted from its charset, a plain one with its RFC 1522
    // words decoded.  Empty: the bytes of an extended value as they are,
    // a plain value through decode_header_value.
    std::function<std::string(const param_value& value)> decode_param_value;
};
MimeHooks& mime_hooks();

// The hooks' answers, with the fallbacks of empty hooks.
[[nodiscard]] std::string resolve_type_alias(std::string_view name);
[[nodiscard]] bool part_is_multipart(const attach_rec& part);
[[nodiscard]] std::string decode_part_header(std::string_view value);
[[nodiscard]] std::string decode_part_param(const param_value& value);
