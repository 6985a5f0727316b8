/*
 * Turns the names found in MIME headers into numeric codes and settles the type, encoding and file
 * name of an attach_rec from them. The lookups ignore case and search tables whose rows count from
 * 3; codes up to MIME_EXTENDED mean that no row matched. parse_content_type builds on these
 * lookups and on the parameter functions, and TreeReader calls it once a node's raw header values
 * are stored. settle_part_type then fills in what a record still lacks. The outgoing charset and
 * the hooks are shared state; without a hook, the functions fall back to the plain text or the
 * codes.
 */
#include "msgs/mime/mime_types.h"

#include <algorithm>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_params.h"

namespace {

bool begins_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && ci_equal(text.substr(0, prefix.size()), prefix);
}

bool is_extended(std::string_view name) {
    return begins_with(name, "x-");
}

// The row from 3 on whose name equals `name`, or 0.
template <std::size_t N>
int find_row(const char* const (&table)[N], std::string_view name) {
    // The rows below 3 are never compared, so 0 can stand for no match without clashing with a
    // row.
    for (std::size_t i = 3; i < N; ++i)
        if (ci_equal(table[i], name)) return static_cast<int>(i);
    return 0;
}

// Where the "/" of a type/subtype name is, or npos when the name has none
// or has a second one.
std::size_t single_slash(std::string_view name) {
    std::size_t slash = name.find('/');
    if (slash == std::string_view::npos || name.find('/', slash + 1) != std::string_view::npos)
        return std::string_view::npos;
    return slash;
}

// The code of an encoding or charset name.
template <std::size_t N>
int plain_code(const char* const (&table)[N], std::string_view name) {
    // An empty name gets the first row that find_row could return.
    if (name.empty()) return 3;
    // The table goes first, so an "x-" name with a row of its own gets that row's code and not
    // MIME_EXTENDED.
    if (int row = find_row(table, name)) return row;
    return is_extended(name) ? MIME_EXTENDED : MIME_ILLEGAL;
}

}  // namespace

int mime_type_code(std::string_view name) {
    if (name.empty()) return MT_TEXT_PLAIN;
    if (int row = find_row(mime_type_names, name)) return row;
    // Without a row for the whole name, the two halves decide. A subtype that is unknown or begins
    // with "x-" makes the name extended, provided that it has exactly one slash.
    int primary = mime_type_class(name);
    if (primary == MIME_EXTENDED) return MIME_EXTENDED;
    if (primary == MIME_UNKNOWN || primary == MIME_ILLEGAL) return MIME_ILLEGAL;
    int sub = mime_subtype_code(name);
    if (sub == MIME_EXTENDED || sub == MIME_UNKNOWN) return MIME_EXTENDED;
    // The subtype has a row of its own, but no row pairs it with this primary type.
    return MIME_ILLEGAL;
}

int mime_type_class(std::string_view name) {
    // An empty name counts as application here, whereas mime_type_code takes it as text/plain.
    if (name.empty()) return MP_APPLICATION;
    std::size_t slash = single_slash(name);
    if (slash == std::string_view::npos) return MIME_ILLEGAL;
    if (slash == 0 || slash + 1 == name.size()) return MP_APPLICATION;
    std::string_view primary = name.substr(0, slash);
    if (int row = find_row(mime_primary_names, primary)) return row;
    // An unrecognised primary type is handled as application.
    return is_extended(primary) ? MIME_EXTENDED : MP_APPLICATION;
}

int mime_subtype_code(std::string_view name) {
    if (name.empty()) return MIME_UNKNOWN;
    std::size_t slash = single_slash(name);
    if (slash == std::string_view::npos) return MIME_ILLEGAL;
    if (slash == 0 || slash + 1 == name.size()) return MIME_UNKNOWN;
    std::string_view sub = name.substr(slash + 1);
    if (int row = find_row(mime_subtype_names, sub)) return row;
    return is_extended(sub) ? MIME_EXTENDED : MIME_UNKNOWN;
}

int mime_encoding_code(std::string_view name) {
    return plain_code(mime_encoding_names, name);
}

int mime_charset_code(std::string_view name) {
    return plain_code(mime_charset_names, name);
}

int mime_type_primary(int type_code) {
    static constexpr int primary[] = {
        MIME_UNKNOWN, MIME_ILLEGAL, MIME_EXTENDED, MP_APPLICATION, MP_APPLICATION, MP_AUDIO,
        MP_IMAGE,     MP_IMAGE,     MP_MESSAGE,    MP_MESSAGE,     MP_MESSAGE,     MP_MULTIPART,
        MP_MULTIPART, MP_MULTIPART, MP_MULTIPART,  MP_MULTIPART,   MP_TEXT,        MP_VIDEO,
    };
    // Compares only the lengths. The entries must also stand in the order of mime_type_names,
    // because a type code indexes both tables.
    static_assert(std::size(primary) == std::size(mime_type_names));
    if (type_code < 0 || type_code >= static_cast<int>(std::size(primary))) return MIME_UNKNOWN;
    return primary[type_code];
}

bool charset_is_ascii_based(std::string_view name) {
    if (ci_equal(name, "us-ascii") || ci_equal(name, "utf-8")) return true;
    if (begins_with(name, "iso-8859-")) return true;
    // The prefix is taken off only after the ISO test, so "x-macintosh" passes and "x-iso-8859-1"
    // does not.
    if (is_extended(name)) name.remove_prefix(2);
    return begins_with(name, "macintosh");
}

std::string default_encoding_for_type(std::string_view type_name) {
    if (type_name.empty()) return "base64";
    switch (mime_type_class(type_name)) {
        case MP_TEXT:
            return "quoted-printable";
        case MP_MESSAGE:
        case MP_MULTIPART:
            // RFC 2045 allows composite types no encoding beyond 7bit, 8bit and binary, so there
            // is nothing to apply.
            return "";
        default:
            return "base64";
    }
}

int mime_type_for_attach_type(std::string_view name) {
    int code = mime_type_code(name);
    switch (code) {
        case MT_MULTIPART_ALTERNATIVE:
        case MT_MULTIPART_DIGEST:
        case MT_MULTIPART_PARALLEL:
        case MT_MULTIPART_ENABLED_MAIL:
            return MT_MULTIPART_MIXED;
        case MIME_EXTENDED:
            // A known primary type with an extended subtype is handled as plain binary data; an
            // extended primary type such as "x-foo/bar" keeps MIME_EXTENDED.
            return mime_type_class(name) > MIME_EXTENDED ? MT_APPLICATION_OCTET_STREAM : code;
        case MIME_UNKNOWN:
        case MIME_ILLEGAL:
            // A bare word has no slash, so the class lookup calls it illegal; these two words are
            // still given a type.
            if (ci_equal(name, "text")) return MT_TEXT_PLAIN;
            if (ci_equal(name, "multipart")) return MT_MULTIPART_MIXED;
            return code;
        default:
            return code;
    }
}

// Expects the raw values in content_type, transfer_encoding and disposition, and derives the other
// type, encoding and name fields from them.
void parse_content_type(attach_rec& part) {
    part.content_type_full = part.content_type;
    std::string bare = part.content_type;
    // The parse works on a copy and cuts it down to the bare type, while content_type_full keeps
    // the value with its parameters.
    mime_params_parse(bare, part.params);
    mime_params_settle_extended(part.params);
    // An unchanged value keeps the buffer it shares with content_type_full.
    if (bare.size() != part.content_type.size()) part.content_type = bare;

    part.type_code = mime_type_code(part.content_type);
    if (part.type_code > MIME_EXTENDED) {
        // A known type takes the table's spelling, whatever case the header used; others stay as
        // written.
        part.type = mime_type_names[part.type_code];
        part.data_type = part.type;
        if (part.content_type.empty()) part.content_type = part.type;
    } else {
        part.type = part.content_type;
        part.data_type = part.content_type;
    }
    // The code is merged into multipart/mixed only after the type was stored. The type must keep
    // its subtype, because TreeReader looks for "multipart/digest" there to choose the default for
    // the parts.
    if (mime_type_primary(part.type_code) == MP_MULTIPART) part.type_code = MT_MULTIPART_MIXED;

    part.charset_code = 0;
    // Only text/plain gets a charset code; for other types it stays 0.
    if (part.type_code == MT_TEXT_PLAIN) {
        if (const std::string* charset = mime_param_get("charset", part.params)) {
            part.charset_code = mime_charset_code(*charset);
        } else {
            part.charset_code = MC_US_ASCII;
            // The default is also added to the parameters, so that code reading those finds the
            // same charset as in charset_code.
            mime_param_add(part.params, "charset", "us-ascii");
        }
    }

    // "base64 (encoded)" is base64: the value is a token with comments.
    if (part.transfer_encoding.view().find_first_of("( \t") != std::string_view::npos)
        part.transfer_encoding = header_token(part.transfer_encoding);
    part.encoding_code = mime_encoding_code(part.transfer_encoding);
    switch (part.encoding_code) {
        case ME_7BIT:
        case ME_8BIT:
        case ME_BINARY:
            // These encodings leave nothing to undo, which an empty encoding expresses.
            part.encoding.clear();
            break;
        case ME_BASE64:
        case ME_QUOTED_PRINTABLE:
            part.encoding = mime_encoding_names[part.encoding_code];
            break;
        default:
            // Other names are kept, so that part_coding can still recognise "x-uuencode" and its
            // like.
            part.encoding = part.transfer_encoding;
            break;
    }

    std::optional<param_value> name;
    if (!part.disposition.empty()) {
        std::string disposition = part.disposition;
        mime_params dp;
        mime_params_parse(disposition, dp);
        name = mime_param_value(dp, "filename");
    }
    // The disposition's file name takes precedence; the "name" parameter of the type is only the
    // fallback.
    if (!name) name = mime_param_value(part.params, "name");
    if (name) {
        // Decoded before the path is cut off, since a separator may show only after decoding.
        // "C:\dir\a.txt" becomes "a.txt", as does "dir/a.txt".
        const std::string decoded = decode_part_param(*name);
        std::size_t cut = decoded.find_last_of("\\/");
        part.content_name = cut == std::string::npos ? decoded : decoded.substr(cut + 1);
        part.flags &= ~AF_NAME_MADE_UP;
    }
}

void settle_part_type(attach_rec& part) {
    const std::string alias = resolve_type_alias(part.data_type);
    if (part.type_code == MIME_UNKNOWN) part.type_code = mime_type_code(alias);
    // The code was settled just above, so it can supply the missing name. Without an alias hook,
    // an empty data_type with an unknown code is looked up as an empty name, becomes text/plain
    // and gets "TEXT".
    if (part.data_type.empty()) {
        if (part.type_code == MT_TEXT_PLAIN)
            part.data_type = "TEXT";
        else if (part.type_code > MIME_EXTENDED)
            part.data_type = mime_type_names[part.type_code];
        else
            part.data_type = part.type;
    }

    // The alias is resolved again because data_type may have been filled in since the first time.
    if (part.type_code == MIME_EXTENDED &&
        ci_equal(resolve_type_alias(part.data_type), "application/mac-binhex40")) {
        part.encoding = "x-binhex";
        part.encoding_code = mime_encoding_code(part.encoding);
    } else if (part.encoding_code == MIME_UNKNOWN) {
        part.encoding_code = mime_encoding_code(part.encoding);
    }

    if (!part.encoding.empty()) {
        // A code up to MIME_EXTENDED does not tell the primary type, so it is taken from the name
        // instead.
        int primary = part.type_code <= MIME_EXTENDED ? mime_type_class(part.data_type)
                                                      : mime_type_primary(part.type_code);
        // A container's content is structure and not encoded data, so no encoding is kept for it.
        if (primary == MP_MESSAGE || primary == MP_MULTIPART) part.encoding.clear();
    }
}

namespace {

void sort_by_code(std::vector<std::string>& names, int (*code)(std::string_view)) {
    std::stable_sort(names.begin(), names.end(),
                     [code](const std::string& a, const std::string& b) {
                         // Names with a table row come before all others, and within both groups
                         // the order is by bytes, so capitals sort before small letters.
                         bool ka = code(a) > MIME_EXTENDED;
                         bool kb = code(b) > MIME_EXTENDED;
                         if (ka != kb) return ka;
                         return a < b;
                     });
}

}  // namespace

void sort_type_names(std::vector<std::string>& names) {
    sort_by_code(names, mime_type_code);
}

void sort_encoding_names(std::vector<std::string>& names) {
    sort_by_code(names, mime_encoding_code);
}

OutgoingCharset& outgoing_charset() {
    return ov_state<OutgoingCharset>();
}

int mime_init() {
    OutgoingCharset& out = outgoing_charset();
    // Fills the name only when it is empty, so a charset chosen earlier survives a later call.
    if (out.name.empty()) out.name = mime_charset_names[out.code];
    return 0;
}

void textpart_charset_changed(const char* value) {
    std::string_view name = value ? value : "";
    OutgoingCharset& out = outgoing_charset();
    // A null or empty value is looked up as an empty name and gets the first real row.
    out.code = mime_charset_code(name);
    // A known charset takes the table's spelling and an "x-" name stays as given. Any other name
    // gets the prefix, so "foo" without a row becomes "x-foo".
    if (out.code > MIME_EXTENDED)
        out.name = mime_charset_names[out.code];
    else if (out.code == MIME_EXTENDED)
        out.name = name;
    else
        out.name = "x-" + std::string(name);
}

MimeHooks& mime_hooks() {
    return ov_state<MimeHooks>();
}

std::string resolve_type_alias(std::string_view name) {
    const MimeHooks& h = mime_hooks();
    return h.resolve_type_alias ? h.resolve_type_alias(name) : std::string(name);
}

bool part_is_multipart(const attach_rec& part) {
    const MimeHooks& h = mime_hooks();
    // A hook that is set decides alone; the code and the name are not consulted.
    if (h.is_multipart) return h.is_multipart(part);
    if (part.type_code != MIME_UNKNOWN) return mime_type_primary(part.type_code) == MP_MULTIPART;
    // The bare words are tested on their own because mime_type_class finds no slash in them and
    // would call them illegal.
    return ci_equal(part.type, "multipart") || ci_equal(part.type, "x-ov-multipart") ||
           mime_type_class(part.type) == MP_MULTIPART;
}

std::string decode_part_header(std::string_view value) {
    const MimeHooks& h = mime_hooks();
    return h.decode_header_value ? h.decode_header_value(value) : std::string(value);
}

std::string decode_part_param(const param_value& value) {
    const MimeHooks& h = mime_hooks();
    if (h.decode_param_value) return h.decode_param_value(value);
    // The bytes of an extended value are returned as they stand; only a plain value goes through
    // header decoding.
    return value.extended ? value.bytes : decode_part_header(value.bytes);
}
