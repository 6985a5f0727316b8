/*
 * Answers questions about a part from its type, its encoding and the codes stored with them, and
 * builds the type and encoding lists, labels and file names a user sees. The tests on a part only
 * read it, so its codes must have been settled beforehand, by parse_content_type for a received
 * part or settle_part_type for an outgoing one. The lists are built afresh from the attachment
 * types at every call. The variable sun_attachment decides whether the offered lists are filtered
 * by MIME rules or follow the configuration alone.
 */
#include "msgs/mime/part_class.h"

#include <algorithm>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/option_list.h"

namespace {

// The comparison ignores case because the encoding lists below offer the word as "None".
bool no_encoding(const attach_rec& part) {
    return part.encoding.empty() || ci_equal(part.encoding, "none");
}

// Only the presence of the variable counts, so one set to an empty value also turns this on.
bool sun_layout() {
    return get_var("sun_attachment") != nullptr;
}

// The last component of a path, after "/" or "\".
std::string_view last_component(std::string_view path) {
    // A path that ends in a separator gives an empty component, which part_file_name reports as no
    // name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool is_plain_text(const attach_rec* part) {
    if (!part) return true;
    if (ci_starts_with(part->type, "text") && no_encoding(*part)) return true;
    const int e = part->encoding_code;
    // Quoted-printable is refused here though is_text_part takes it: such text must be decoded
    // before it can be shown.
    if (part->type_code != MT_TEXT_PLAIN || !(e == MIME_UNKNOWN || e == ME_7BIT || e == ME_8BIT))
        return false;
    const OutgoingCharset& def = outgoing_charset();
    if (part->charset_code == 0 || part->charset_code == def.code) return true;
    const std::string* charset = mime_param_get("charset", part->params);
    if (!charset) return true;
    // The outgoing charset has no name before mime_init, so the table row of its code stands in,
    // "us-ascii" for the initial code 3.
    const std::string def_name = def.name.empty() ? mime_charset_names[def.code] : def.name;
    if (ci_equal(*charset, def_name)) return true;
    if (!ci_equal(*charset, "us-ascii")) return false;
    // A us-ascii part reads the same in a default such as utf-8 or iso-8859-1, but not in
    // iso-2022-jp, which is not ASCII-based.
    return charset_is_ascii_based(def_name);
}

// Neither this test nor is_plain_text contains the other. A "text/html" part without encoding is
// plain text there but not text here, since only the bare word "text" or the text/plain code
// counts; quoted-printable text/plain is the reverse.
bool is_text_part(const attach_rec* part) {
    if (!part) return false;
    if (ci_equal(part->type, "text") && no_encoding(*part)) return true;
    const int e = part->encoding_code;
    return part->type_code == MT_TEXT_PLAIN &&
           (e == MIME_UNKNOWN || e == ME_7BIT || e == ME_8BIT || e == ME_QUOTED_PRINTABLE);
}

bool is_multipart(const attach_rec* part) {
    return part && part_is_multipart(*part);
}

bool content_type_known(std::string_view value) {
    value = value.substr(0, std::min(value.find(';'), value.size()));
    // The cut to 256 comes before the trimming, so leading blanks use up part of that length.
    value = trim_trailing_space(trim_leading_space(value.substr(0, 256)));
    if (mime_type_code(value) > MIME_EXTENDED) return true;
    if (value.empty() || value == "?") return false;
    return lookup_attach_type(ATTACH_TYPE, nullptr, type_alias_target(value)) != nullptr;
}

std::vector<std::string> offered_type_names() {
    std::vector<std::string> names;
    for (const attach_type_entry& e : attach_types().types) names.push_back(e.name);
    if (sun_layout()) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // Extended names (code 2) stay. The multipart test goes by primary type because a subtype
    // outside the table, as in "multipart/x-foo", has code 2 and would pass the other tests.
    std::erase_if(names, [](const std::string& n) {
        const int code = mime_type_code(n);
        return ci_equal(n, "X-OV-Mime") || code <= MIME_ILLEGAL || code == MT_MESSAGE_PARTIAL ||
               code == MT_MESSAGE_EXTERNAL_BODY || mime_type_class(n) == MP_MULTIPART;
    });
    sort_type_names(names);
    return names;
}

std::vector<std::string> all_type_names() {
    std::vector<std::string> names;
    for (const attach_type_entry& e : attach_types().types) names.push_back(e.name);
    sort_type_names(names);
    // Added after the sort so that the catalogue text stays last whatever its spelling in the
    // user's language.
    names.emplace_back(CATMSG(24325));
    return names;
}

std::vector<std::string> offered_encoding_names() {
    std::vector<std::string> names;
    for (attach_type_entry& e : attach_types().codes) {
        // Codes 0 and 1 are dropped and 2 is kept: "x-foo" stays, while "foo" is illegal and goes.
        if (!sun_layout() && mime_encoding_code(e.name) < MIME_EXTENDED) continue;
        // An entry without a program is passed over, and so is one for which check_program_spec
        // returns nonzero.
        if (!e.read_program || check_program_spec(e.read_program, true)) continue;
        names.push_back(e.name);
    }
    if (sun_layout())
        std::sort(names.begin(), names.end());
    else
        sort_encoding_names(names);
    names.emplace_back("None");
    return names;
}

std::vector<std::string> all_encoding_names() {
    std::vector<std::string> names;
    for (const attach_type_entry& e : attach_types().codes) names.push_back(e.name);
    sort_encoding_names(names);
    names.emplace_back("None");
    names.emplace_back(CATMSG(24325));
    return names;
}

// The steps run in a fixed order and later ones overwrite earlier ones, whatever the order of the
// words in the variable. With "filename description", a description "Report" is replaced by the
// file name "a.txt". With "description" alone and a part that has none, the empty label falls
// through to the type's description, then the content name, the file name and the type. An unset
// variable starts and ends with the type label, if there is one.
std::string attachment_label(const attach_rec& part, bool for_composition) {
    const char* value = get_var(for_composition ? "comp_attach_label" : "msg_attach_label");
    const bool set_empty = value && !*value;
    auto has = [&](std::string_view word) { return value && word_in_list(word, value, " \t,"); };
    const std::string type_label =
        type_alias_target(part.data_type.empty() ? part.type.view() : part.data_type.view());
    std::string label = type_label;
    if (has("description")) label = part.description;
    if (label.empty() || has("comment")) {
        if (const attach_type_entry* e = lookup_attach_type(ATTACH_TYPE, nullptr, type_label))
            if (!e->description.empty()) label = e->description;
    }
    if (label.empty() || (!part.content_name.empty() && (set_empty || has("content"))))
        label = part.content_name;
    if (label.empty() || set_empty || has("filename")) {
        const std::string_view from =
            !part.content_name.empty() ? part.content_name.view() : part.path.view();
        if (!from.empty()) label = last_component(from);
    }
    if (label.empty() || set_empty || has("type")) label = type_label;
    if (label.empty()) label = CATMSG(24326);
    return label;
}

std::string part_file_name(std::string_view sent) {
    std::string_view base = last_component(sent);
    std::string out;
    out.reserve(base.size());
    for (char c : base) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '_' : c;
    }
    std::string safe;
    (void)shell_safe(safe, out, true);
    // Tested before the leading dot is replaced, or "." would turn into the acceptable name "_".
    // Callers must be ready for an empty result.
    if (safe.empty() || safe == "." || safe == "..") return {};
    if (safe.front() == '.') safe.front() = '_';
    // Longer names than a directory entry holds keep their extension.
    constexpr size_t limit = 255;
    // Sizes are in bytes. A 300-byte name ending in ".txt" keeps 251 bytes plus the 4 of its
    // extension, 255 in all. An ending of more than 16 bytes, dot included, is not treated as an
    // extension and is cut like the rest.
    if (safe.size() > limit) {
        const size_t dot = safe.rfind('.');
        std::string ext =
            dot != std::string::npos && safe.size() - dot <= 16 ? safe.substr(dot) : "";
        size_t keep = limit - ext.size();
        // Never cut inside a UTF-8 character.
        while (keep > 0 && (static_cast<unsigned char>(safe[keep]) & 0xc0) == 0x80) --keep;
        safe = safe.substr(0, keep) + ext;
    }
    return safe;
}
