/*
 * Checks how MIME names become numeric codes and how a part's fields are settled from them, for
 * received and for outgoing parts. The first tests are tables of a name and its expected code, run
 * through one lookup function each. The later ones fill an attach_rec, call parse_content_type or
 * settle_part_type on it and compare the fields left behind. Some of them replace entries of
 * mime_hooks(), and the charset test drives var_hooks(), both of which reach state outside the
 * test.
 */
#include "msgs/mime/mime_types.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "msgs/cmds/msgs_install.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/header_words.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

// A name and the code expected for it, shared by the tables below; code holds a type, class,
// subtype, encoding or charset code, depending on the function tested.
struct CodeCase {
    const char* name;
    int code;
};

TEST(MimeTypes, TypeCodes) {
    // An empty name counts as text/plain, and case is ignored. A name needs exactly one slash, so
    // "text" and "text/plain/x" are illegal, but an empty half as in "text/" is merely extended.
    // Nothing is trimmed: with a trailing blank, "text/plain " is no longer the known type.
    const CodeCase cases[] = {
        {"", MT_TEXT_PLAIN},
        {"TEXT/PLAIN", MT_TEXT_PLAIN},
        {"application/octet-stream", MT_APPLICATION_OCTET_STREAM},
        {"Message/RFC822", MT_MESSAGE_RFC822},
        {"video/mpeg", MT_VIDEO_MPEG},
        {"text/x-special", MIME_EXTENDED},
        {"image/plain", MIME_ILLEGAL},  // known primary and subtype, no known pair
        {"foo/bar", MIME_EXTENDED},     // an unknown primary counts as application
        {"x-foo/bar", MIME_EXTENDED},
        {"text", MIME_ILLEGAL},
        {"text/plain/x", MIME_ILLEGAL},
        {"text/", MIME_EXTENDED},
        {"/plain", MIME_EXTENDED},
        {"text/plain ", MIME_EXTENDED},  // names are compared whole
        {"text/html", MIME_EXTENDED},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(mime_type_code(c.name), c.code) << c.name;
}

TEST(MimeTypes, TypeClassesMatchWholePrimaryNames) {
    // The class is taken from the part before the slash, and an unknown one falls back to
    // application unless it begins with "x-". An empty name is application here, though
    // mime_type_code takes it for text/plain. "text/" is application too, in spite of its known
    // primary.
    const CodeCase cases[] = {
        {"", MP_APPLICATION},
        {"text/plain", MP_TEXT},
        {"MULTIPART/whatever", MP_MULTIPART},
        {"message/rfc822", MP_MESSAGE},
        {"m/x", MP_APPLICATION},  // not a message type: no prefix of "message" counts
        {"mess/x", MP_APPLICATION},
        {"multi/x", MP_APPLICATION},
        {"t/plain", MP_APPLICATION},
        {"app/x", MP_APPLICATION},
        {"messages/x", MP_APPLICATION},
        {"x-foo/bar", MIME_EXTENDED},
        {"X-Foo/bar", MIME_EXTENDED},
        {"plain", MIME_ILLEGAL},
        {"a/b/c", MIME_ILLEGAL},
        {"/x", MP_APPLICATION},
        {"text/", MP_APPLICATION},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(mime_type_class(c.name), c.code) << c.name;
}

TEST(MimeTypes, SubtypeEncodingAndCharsetCodes) {
    // The subtype is looked up without regard to the primary: "x/plain" gives 16 although x is no
    // known primary. An unknown subtype is MIME_UNKNOWN, and one that starts with "x-" is
    // MIME_EXTENDED.
    const CodeCase subtypes[] = {
        {"", MIME_UNKNOWN},      {"text", MIME_ILLEGAL},          {"a/b/c", MIME_ILLEGAL},
        {"text/", MIME_UNKNOWN}, {"/plain", MIME_UNKNOWN},        {"image/GIF", 6},
        {"x/plain", 16},         {"text/x-vcard", MIME_EXTENDED}, {"text/html", MIME_UNKNOWN},
    };
    for (const CodeCase& c : subtypes) EXPECT_EQ(mime_subtype_code(c.name), c.code) << c.name;

    // An unlisted encoding is legal only with the "x-" prefix, so "x-uuencode" is extended and
    // "uuencode" is illegal. An empty name means 7bit.
    const CodeCase encodings[] = {
        {"", ME_7BIT},
        {"7BIT", ME_7BIT},
        {"Base64", ME_BASE64},
        {"binary", ME_BINARY},
        {"quoted-printable", ME_QUOTED_PRINTABLE},
        {"x-uuencode", MIME_EXTENDED},
        {"uuencode", MIME_ILLEGAL},
        {"base64 ", MIME_ILLEGAL},
    };
    for (const CodeCase& c : encodings) EXPECT_EQ(mime_encoding_code(c.name), c.code) << c.name;

    // Common short forms are not aliases: "latin1" and "utf8" are illegal, and only the full names
    // are found.
    const CodeCase charsets[] = {
        {"", MC_US_ASCII},        {"ISO-8859-1", MC_ISO_8859_1},
        {"iso-8859-9", 12},       {"iso-2022-jp", MC_ISO_2022_JP},
        {"UTF-8", MC_UTF_8},      {"x-mac", MIME_EXTENDED},
        {"latin1", MIME_ILLEGAL}, {"utf8", MIME_ILLEGAL},
    };
    for (const CodeCase& c : charsets) EXPECT_EQ(mime_charset_code(c.name), c.code) << c.name;
}

TEST(MimeTypes, PrimaryOfEveryTypeCodeMatchesItsName) {
    // The codes are indexes into mime_type_names, so each name from 3 on must lead back to its own
    // index, both as a full type and by its subtype alone. A name added or moved without its
    // primary being adjusted fails here.
    for (int code = 3; code < mime_table_size(mime_type_names); ++code) {
        EXPECT_EQ(mime_type_primary(code), mime_type_class(mime_type_names[code]))
            << mime_type_names[code];
        EXPECT_EQ(mime_subtype_code(mime_type_names[code]), code) << mime_type_names[code];
        EXPECT_EQ(mime_type_code(mime_type_names[code]), code);
    }
    // The codes 0 to 2 are left out of the loop above because each is its own primary.
    for (int code : {0, 1, 2}) EXPECT_EQ(mime_type_primary(code), code);
    // Codes outside the table, on either side, are answered with MIME_UNKNOWN.
    EXPECT_EQ(mime_type_primary(18), MIME_UNKNOWN);
    EXPECT_EQ(mime_type_primary(-1), MIME_UNKNOWN);
}

TEST(MimeTypes, CharsetFamiliesAndDefaultEncodings) {
    // "x-macintosh" counts with or without a suffix, but the shorter "x-mac" does not. An empty
    // name is not ASCII based, although mime_charset_code gives it the code of us-ascii.
    for (const char* yes : {"us-ascii", "US-ASCII", "utf-8", "iso-8859-15", "macintosh",
                            "x-macintosh-roman", "X-MACINTOSH"})
        EXPECT_TRUE(charset_is_ascii_based(yes)) << yes;
    for (const char* no : {"", "iso-2022-jp", "ebcdic", "x-mac", "x-"})
        EXPECT_FALSE(charset_is_ascii_based(no)) << no;

    // Text gets quoted-printable, message and multipart get no encoding, and the rest gets base64.
    // A bare "text" without a slash falls in the last group, and so does the empty name.
    const struct {
        const char* type;
        const char* encoding;
    } defaults[] = {
        {"text/plain", "quoted-printable"},
        {"text/x-foo", "quoted-printable"},
        {"message/rfc822", ""},
        {"multipart/mixed", ""},
        {"image/gif", "base64"},
        {"foo/bar", "base64"},
        {"", "base64"},
        {"text", "base64"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(default_encoding_for_type(d.type), d.encoding) << d.type;
}

TEST(MimeTypes, AttachmentTypeFallbacks) {
    // This lookup is more lenient than mime_type_code: the multipart subtypes listed all become
    // multipart/mixed, and a bare "TEXT" or "multipart" is accepted. A bare "audio" stays illegal,
    // as does image/plain.
    const CodeCase cases[] = {
        {"multipart/alternative", MT_MULTIPART_MIXED},
        {"multipart/digest", MT_MULTIPART_MIXED},
        {"multipart/parallel", MT_MULTIPART_MIXED},
        {"multipart/enabled-mail", MT_MULTIPART_MIXED},
        {"multipart/mixed", MT_MULTIPART_MIXED},
        {"image/x-png", MT_APPLICATION_OCTET_STREAM},
        {"x-foo/bar", MIME_EXTENDED},
        {"TEXT", MT_TEXT_PLAIN},
        {"multipart", MT_MULTIPART_MIXED},
        {"audio", MIME_ILLEGAL},
        {"image/plain", MIME_ILLEGAL},
        {"text/plain", MT_TEXT_PLAIN},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(mime_type_for_attach_type(c.name), c.code) << c.name;
}

// Builds a part from raw header values and classifies it. The made-up flag is set beforehand so
// that a test can see whether parse_content_type found a real name and cleared it.
std::unique_ptr<attach_rec> received(const char* content_type, const char* transfer = "") {
    auto part = std::make_unique<attach_rec>();
    part->content_type = content_type;
    part->transfer_encoding = transfer;
    part->flags = AF_NAME_MADE_UP;
    parse_content_type(*part);
    return part;
}

TEST(MimeTypes, ClassifyingReceivedParts) {
    // The boundary holds a semicolon inside quotes, which must not end the parameter.
    auto alt = received("multipart/alternative; boundary=\"=_b;1\"");
    // The code is reduced to multipart/mixed while the type strings keep "alternative", so code
    // that needs the exact subtype has to read the string.
    EXPECT_EQ(alt->type_code, MT_MULTIPART_MIXED);
    EXPECT_EQ(alt->type, "multipart/alternative");
    EXPECT_EQ(alt->data_type, "multipart/alternative");
    // After parsing, content_type is left without its parameters; the whole header value moves to
    // content_type_full.
    EXPECT_EQ(alt->content_type, "multipart/alternative");
    EXPECT_EQ(alt->content_type_full, "multipart/alternative; boundary=\"=_b;1\"");
    ASSERT_NE(mime_param_get("boundary", alt->params), nullptr);
    EXPECT_EQ(*mime_param_get("boundary", alt->params), "=_b;1");
    EXPECT_EQ(alt->charset_code, 0);

    auto plain = received("Text/Plain");
    EXPECT_EQ(plain->type_code, MT_TEXT_PLAIN);
    EXPECT_EQ(plain->type, "text/plain");
    // The normalized name goes to type, whereas content_type keeps the sender's capitals.
    EXPECT_EQ(plain->content_type, "Text/Plain");
    EXPECT_EQ(plain->charset_code, MC_US_ASCII);
    // A text/plain part without a charset gets one added to its parameters, so the list has one
    // pair although the header had none.
    ASSERT_EQ(plain->params.pairs.size(), 1u);
    EXPECT_EQ(plain->params.pairs[0].name, "charset");
    EXPECT_EQ(plain->params.pairs[0].value, "us-ascii");

    auto empty = received("");
    EXPECT_EQ(empty->type_code, MT_TEXT_PLAIN);
    EXPECT_EQ(empty->content_type, "text/plain");

    auto latin = received("text/plain; charset=ISO-8859-1", "Quoted-Printable");
    EXPECT_EQ(latin->charset_code, MC_ISO_8859_1);
    EXPECT_EQ(*mime_param_get("charset", latin->params), "ISO-8859-1");
    EXPECT_EQ(latin->encoding_code, ME_QUOTED_PRINTABLE);
    EXPECT_EQ(latin->encoding, "quoted-printable");

    auto html = received("text/html; charset=utf-8", "8bit");
    EXPECT_EQ(html->type_code, MIME_EXTENDED);
    EXPECT_EQ(html->type, "text/html");
    EXPECT_EQ(html->data_type, "text/html");
    // The header names utf-8, yet the code stays 0 for this text/html part.
    EXPECT_EQ(html->charset_code, 0);
    EXPECT_EQ(html->encoding_code, ME_8BIT);
    // An 8bit body needs no decoding, so the encoding string is empty and just the code records
    // it.
    EXPECT_EQ(html->encoding, "");
    EXPECT_TRUE(html->flags & AF_NAME_MADE_UP);

    const struct {
        const char* transfer;
        int code;
        const char* encoding;
    } encodings[] = {
        {"", ME_7BIT, ""},
        {"BINARY", ME_BINARY, ""},
        {"BASE64", ME_BASE64, "base64"},
        {"x-uuencode", MIME_EXTENDED, "x-uuencode"},
        {"uuencode", MIME_ILLEGAL, "uuencode"},
    };
    for (const auto& e : encodings) {
        // In the header each backslash of the quoted name is doubled, so the value is
        // C:\tmp\a/b\pic.gif. Both kinds of slash separate components, which leaves pic.gif.
        auto part = received("image/gif; name=\"C:\\\\tmp\\\\a/b\\\\pic.gif\"", e.transfer);
        part->encoding = "left over";
        // The second call must replace the stale encoding, with an empty string too, and must not
        // lose the name found by the first.
        parse_content_type(*part);
        EXPECT_EQ(part->encoding_code, e.code) << e.transfer;
        EXPECT_EQ(part->encoding, e.encoding) << e.transfer;
        EXPECT_EQ(part->content_name, "pic.gif");
        EXPECT_FALSE(part->flags & AF_NAME_MADE_UP);
    }
}

// The part's name: the disposition's filename before the type's name, in
// the forms RFC 2231 gives them and as RFC 1522 words, each decoded into the
// display charset (UTF-8 here) and reduced to its last path component.
TEST(MimeTypes, PartNamesFromDispositionAndType) {
    GuiFake gui;
    // The hook returns a string while decode_header_text writes to an output argument, so this
    // lambda adapts one to the other.
    mime_hooks().decode_header_value = [](std::string_view value) {
        std::string out;
        decode_header_text(value, false, out);
        return out;
    };
    mime_hooks().decode_param_value = decode_param_text;
    set_header_display_charset("UTF-8");
    struct Case {
        const char* content_type;
        const char* disposition;
        const char* name;  // null: none, the made-up flag stays
    };
    // Percent escapes and charsets are decoded before the path is cut: "x%2Fy" becomes "x/y" and
    // then "y". Numbered sections are joined until the first gap, so with 0, 1 and 3 present
    // section 3 is dropped. In an unknown charset the byte FF turns into "?", and the ASCII after
    // it survives.
    const Case cases[] = {
        {"application/pdf; name=type.pdf", "attachment; filename=disp.pdf", "disp.pdf"},
        {"application/pdf", "attachment; filename=\"a b.pdf\"", "a b.pdf"},
        {"application/pdf; name=type.pdf", "inline", "type.pdf"},
        {"application/pdf", "attachment", nullptr},
        {"application/pdf", "attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf",
         "r\xc3\xa9sum\xc3\xa9.pdf"},
        {"application/pdf", "attachment; filename*=iso-8859-1'fr'caf%E9.txt", "caf\xc3\xa9.txt"},
        {"application/pdf",
         "attachment; filename*0*=utf-8''%E2%82%AC; filename*1=\" 10.txt\"; filename*3=lost",
         "\xe2\x82\xac 10.txt"},
        {"application/pdf", "attachment; filename*0=long; filename*1=name.txt", "longname.txt"},
        {"application/pdf; name*=us-ascii'en'x%2Fy", nullptr, "y"},
        {"application/pdf; name=\"=?utf-8?q?na=C3=AFve.txt?=\"", nullptr, "na\xc3\xafve.txt"},
        {"application/pdf", "attachment; filename=\"../../etc/passwd\"", "passwd"},
        {"application/pdf", "attachment; filename*=x-unknown''%FFab", "?ab"},
    };
    for (const Case& c : cases) {
        auto part = std::make_unique<attach_rec>();
        part->content_type = c.content_type;
        if (c.disposition) part->disposition = c.disposition;
        part->flags = AF_NAME_MADE_UP;
        parse_content_type(*part);
        const std::string what =
            std::string(c.content_type) + " / " + (c.disposition ? c.disposition : "");
        // Here disposition may be null, and adding a null pointer to a std::string is undefined;
        // the same goes for building one from a null name.
        EXPECT_EQ(part->content_name, c.name ? c.name : "") << what;
        EXPECT_EQ((part->flags & AF_NAME_MADE_UP) != 0, c.name == nullptr) << what;
    }
}

TEST(MimeTypes, SettlingOutgoingParts) {
    const struct {
        const char* data_type;
        const char* type;
        const char* encoding;
        int type_code;
        const char* settled_data_type;
        const char* settled_encoding;
        int encoding_code;
    } cases[] = {
        {"", "", "", MT_TEXT_PLAIN, "TEXT", "", ME_7BIT},
        {"image/gif", "", "base64", MT_IMAGE_GIF, "image/gif", "base64", ME_BASE64},
        {"application/mac-binhex40", "", "base64", MIME_EXTENDED, "application/mac-binhex40",
         "x-binhex", MIME_EXTENDED},
        {"message/rfc822", "", "base64", MT_MESSAGE_RFC822, "message/rfc822", "", ME_BASE64},
        {"multipart/x-foo", "", "quoted-printable", MIME_EXTENDED, "multipart/x-foo", "",
         ME_QUOTED_PRINTABLE},
        {"text/x-foo", "", "none", MIME_EXTENDED, "text/x-foo", "none", MIME_ILLEGAL},
    };
    for (const auto& c : cases) {
        attach_rec part;
        part.data_type = c.data_type;
        part.type = c.type;
        part.encoding = c.encoding;
        settle_part_type(part);
        EXPECT_EQ(part.type_code, c.type_code) << c.data_type;
        EXPECT_EQ(part.data_type, c.settled_data_type) << c.data_type;
        EXPECT_EQ(part.encoding, c.settled_encoding) << c.data_type;
        EXPECT_EQ(part.encoding_code, c.encoding_code) << c.data_type;
    }

    // The alias mapping decides the type; a code already set stays.
    mime_hooks().resolve_type_alias = [](std::string_view name) {
        return name == "binhex" ? std::string("application/mac-binhex40") : std::string(name);
    };
    attach_rec binhex;
    binhex.data_type = "binhex";
    binhex.type_code = MIME_EXTENDED;
    // Unlike the type code, an encoding code set in advance does not stay: the BinHex rule
    // overrides it.
    binhex.encoding_code = ME_BASE64;
    settle_part_type(binhex);
    EXPECT_EQ(binhex.encoding, "x-binhex");
    EXPECT_EQ(binhex.encoding_code, MIME_EXTENDED);

    attach_rec mapped;
    mapped.type = "PostScript file";
    // This hook ignores its argument, so the code and data_type checked below can only come from
    // the mapped name, not from "PostScript file".
    mime_hooks().resolve_type_alias = [](std::string_view) { return std::string("video/mpeg"); };
    settle_part_type(mapped);
    EXPECT_EQ(mapped.type_code, MT_VIDEO_MPEG);
    EXPECT_EQ(mapped.data_type, "video/mpeg");
}

TEST(MimeTypes, SortingPutsKnownNamesFirst) {
    std::vector<std::string> types = {"x-foo/bar",   "text/plain", "Image/GIF",
                                      "audio/basic", "zzz",        "application/octet-stream",
                                      "image/gif"};
    sort_type_names(types);
    EXPECT_EQ(types,
              (std::vector<std::string>{"Image/GIF", "application/octet-stream", "audio/basic",
                                        "image/gif", "text/plain", "x-foo/bar", "zzz"}));
    std::vector<std::string> encodings = {"x-uue", "base64", "7bit", "none", "Binary"};
    sort_encoding_names(encodings);
    EXPECT_EQ(encodings, (std::vector<std::string>{"7bit", "Binary", "base64", "none", "x-uue"}));
    std::vector<std::string> many;
    // The names are added in falling order, so the input is far from sorted. The result is in
    // string order, where "x-10" comes before "x-2".
    for (int i = 2000; i > 0; --i) many.push_back("x-" + std::to_string(i));
    sort_encoding_names(many);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

TEST(MimeTypes, OutgoingCharsetFollowsTheVariable) {
    msgs_install();
    // Between msgs_install and mime_init the charset has no name yet; mime_init supplies the
    // default.
    EXPECT_EQ(outgoing_charset().name, "");
    EXPECT_EQ(mime_init(), 0);
    EXPECT_EQ(outgoing_charset().name, "us-ascii");
    const struct {
        const char* value;
        int code;
        const char* name;
    } cases[] = {
        {"latin2", MIME_ILLEGAL, "x-latin2"}, {"x-mac", MIME_EXTENDED, "x-mac"},
        {"", MC_US_ASCII, "us-ascii"},        {"ISO-8859-1", MC_ISO_8859_1, "iso-8859-1"},
        {"UTF-8", MC_UTF_8, "utf-8"},         {nullptr, MC_US_ASCII, "us-ascii"},
    };
    for (const auto& c : cases) {
        var_hooks().textpart_charset(c.value);
        EXPECT_EQ(outgoing_charset().code, c.code) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(outgoing_charset().name, c.name);
    }
    // A name already set is kept by the start-up.
    var_hooks().textpart_charset("iso-8859-2");
    EXPECT_EQ(mime_init(), 0);
    EXPECT_EQ(outgoing_charset().name, "iso-8859-2");
    EXPECT_EQ(mime_text_flag(), 0);
}

TEST(MimeTypes, EmptyHooksMakeDo) {
    attach_rec part;
    // With no hook in place, aliases and encoded words come back unchanged.
    EXPECT_EQ(resolve_type_alias("Foo"), "Foo");
    EXPECT_EQ(decode_part_header("=?utf-8?q?x?="), "=?utf-8?q?x?=");
    part.type_code = MT_MULTIPART_DIGEST;
    EXPECT_TRUE(part_is_multipart(part));
    // A known type code decides alone: the string "multipart" does not turn a message/rfc822 part
    // into a multipart.
    part.type_code = MT_MESSAGE_RFC822;
    part.type = "multipart";
    EXPECT_FALSE(part_is_multipart(part));
    // The type string is consulted once the code is unknown. It may be bare or have one subtype,
    // but a second slash disqualifies it.
    part.type_code = MIME_UNKNOWN;
    for (const char* type : {"multipart", "X-OV-Multipart", "multipart/foo"}) {
        part.type = type;
        EXPECT_TRUE(part_is_multipart(part)) << type;
    }
    for (const char* type : {"", "text", "multipart/a/b", "multi/part"}) {
        part.type = type;
        EXPECT_FALSE(part_is_multipart(part)) << type;
    }
    // A hook overrides the built-in rule: the part still has the type "multi/part", which was
    // refused just before.
    mime_hooks().is_multipart = [](const attach_rec&) { return true; };
    EXPECT_TRUE(part_is_multipart(part));
}

}  // namespace
