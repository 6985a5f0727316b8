/*
 * Checks the decoding and encoding of RFC 2047 words in mail headers, with Python's email package
 * as the second opinion. Test values travel to a Python script as hex lines and come back the same
 * way; where Python is missing, those comparisons are skipped. Two settings outlive a single call
 * and steer the results: the display charset, into which decoded text is converted, and the
 * variable textpart_charset, which reaches the encoder through a hook. A test that depends on
 * either one sets it before the call.
 */
#include "msgs/mime/header_words.h"
#include "shell/var_hooks.h"
#include "msgs/mime/mime_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/encode/mimehead.h"
#include "shell/var_assign.h"
#include "support/outside_tool.h"

namespace {

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    // The bytes are taken as unsigned char, since a negative char would give an index outside the
    // digits.
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

std::string unhex(std::string_view text) {
    std::string s;
    // Takes two digits at a time, so "c3a9" gives the two bytes of an e with acute accent. A
    // single digit left at the end is dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        s += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return s;
}

// What Python's email package makes of each value: the text of
// make_header(decode_header(value)), in UTF-8; nothing where it refuses.
// `charset` names the charset of the values' bytes.
std::optional<std::vector<std::optional<std::string>>> python_decode(
    const std::vector<std::string>& values, const char* charset = "latin-1") {
    const std::string python = find_tool("python3");
    if (python.empty()) return std::nullopt;
    std::string input;
    // Hex keeps one value to a line even when the value itself holds line breaks, as the folded
    // headers do, and carries 8-bit bytes through the pipe unchanged.
    for (const std::string& v : values) input += hex(v) + "\n";
    // This is a format string whose one "%s" takes the charset, so another percent sign in the
    // script would have to be doubled. The "[:-1]" drops the empty piece behind the last line end.
    // A refusal prints "!", which cannot be mistaken for hex digits.
    const std::string script = str_format(
        "import sys\n"
        "from email.header import decode_header, make_header\n"
        "for line in sys.stdin.read().split('\\n')[:-1]:\n"
        "    h = bytes.fromhex(line).decode('%s')\n"
        "    try:\n"
        "        print(str(make_header(decode_header(h))).encode('utf-8').hex())\n"
        "    except Exception:\n"
        "        print('!')\n",
        charset);
    const ToolRun run = run_tool({python, "-c", script}, input);
    EXPECT_EQ(run.status, 0);
    std::vector<std::optional<std::string>> out;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        out.push_back(line == "!" ? std::nullopt : std::optional<std::string>(unhex(line)));
    EXPECT_EQ(out.size(), values.size());
    return out;
}

// Received values.  Where `ours` is empty the decoded text must be what
// Python gives; elsewhere it is ours, and `why` says how and why Python
// differs.
struct DecodeCase {
    const char* value;
    const char* ours;
    const char* why;
};

const DecodeCase decode_cases[] = {
    {"=?iso-8859-1?q?caf=E9?=", nullptr, nullptr},
    {"=?ISO-8859-1?B?Y2Fm6Q==?=", nullptr, nullptr},
    {"=?utf-8?b?Y2Fmw6k=?=", nullptr, nullptr},
    {"=?UTF-8?Q?caf=C3=A9?=", nullptr, nullptr},
    {"=?utf-8?q?=E2=82=AC_5?=", nullptr, nullptr},
    {"=?iso-8859-15?q?=A4?=", nullptr, nullptr},
    {"=?us-ascii?q?plain?=", nullptr, nullptr},
    {"Re: =?utf-8?q?caf=C3=A9?= au lait", nullptr, nullptr},
    {"plain text only", nullptr, nullptr},
    {"=?utf-8?q?x?= plain", nullptr, nullptr},
    {"plain =?utf-8?q?x?=", nullptr, nullptr},
    {"=?utf-8?q?a_b?=", nullptr, nullptr},
    {"=?utf-8?q?\?=", nullptr, nullptr},
    // Adjacent words join without the white space between them.
    {"=?utf-8?q?a?= =?utf-8?q?b?=", nullptr, nullptr},
    {"=?utf-8?q?a?=   \t =?UTF-8?q?b?=", nullptr, nullptr},
    {"=?iso-8859-1?q?caf=E9?= =?utf-8?q?_=E2=82=AC?=", nullptr, nullptr},
    {"=?iso-8859-1?q?a?= =?utf-8?q?b?= =?iso-8859-1?q?c?=", nullptr, nullptr},
    {"=?utf-8?q?a?= and =?utf-8?q?b?=", nullptr, nullptr},
    // A character cut across two words comes out whole.
    {"=?utf-8?b?Y2Fmww==?= =?utf-8?b?qQ==?=", nullptr, nullptr},
    // Words split across folded lines.
    {"=?utf-8?q?caf?=\r\n =?utf-8?q?=C3=A9?=", nullptr, nullptr},
    {"=?utf-8?q?caf?=\n\t=?utf-8?q?=C3=A9?=", nullptr, nullptr},
    {"=?utf-8?q?caf=C3=A9?=\n world", nullptr, nullptr},
    {"a long\n subject =?utf-8?q?caf=C3=A9?=", nullptr, nullptr},
    {"(=?iso-8859-1?q?Andr=E9?=) andre@example.org", nullptr, nullptr},
    {"=?iso-8859-1?q?Andr=E9?= <andre@example.org>", nullptr, nullptr},
    // Malformed words stay as written, and decoding errors keep the bytes.
    {"=?utf-8?q?unterminated", nullptr, nullptr},
    {"=?utf-8??x?=", nullptr, nullptr},
    {"=?utf-8?q?bad=ZZ?=", nullptr, nullptr},
    {"=?utf-8?q?a?b?=", nullptr, nullptr},
    {"=?utf-8?b?Y2Fmw6k?=", nullptr, nullptr},
    {"=?utf-8?q?x?=)", nullptr, nullptr},
    // Where we differ.
    {"abc=?utf-8?q?x?=", "abc=?utf-8?q?x?=",
     "an encoded word must stand apart from the text before it (RFC 2047 5.1)"},
    {"=?utf-8?q?a?==?utf-8?q?b?=", "=?utf-8?q?a?==?utf-8?q?b?=",
     "encoded words glued together are no words"},
    {"=?utf-8?q?a=0D=0AX-Evil:_1?=", "a  X-Evil: 1",
     "a decoded CR or LF would split the header: each becomes a space"},
    {"=?utf-8?q?nul=00byte?=", "nul byte", "a decoded NUL becomes a space"},
    {"=?utf-8?x?abc?=", "[a word in the unknown encoding \"x\"]",
     "Python leaves a word of an unknown encoding as it is"},
    {"=?utf-8?q?=FF?=", "\xef\xbf\xbd", "Python refuses bytes that are not UTF-8"},
    {"=?x-unknown?q?abc?=", "abc", "Python refuses an unknown charset"},
    {"=?x-unknown?q?caf=E9?=", "caf\xe9", "an unknown charset's bytes are kept as they are"},
};

TEST(HeaderWordsDecode, AsPythonDecodesThem) {
    // Python's answers arrive as UTF-8, so our text must be in that charset to be compared byte
    // for byte.
    set_header_display_charset("UTF-8");
    std::vector<std::string> values;
    for (const DecodeCase& c : decode_cases) values.push_back(c.value);
    const auto python = python_decode(values);
    if (!python) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(python->size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const DecodeCase& c = decode_cases[i];
        const std::string ours = decode_header_value("Subject", c.value);
        const std::optional<std::string>& theirs = (*python)[i];
        if (!c.ours) {
            ASSERT_TRUE(theirs.has_value()) << c.value;
            EXPECT_EQ(ours, *theirs) << c.value;
        } else {
            EXPECT_EQ(ours, c.ours) << c.value;
            // Python must really differ here. Should it come to agree with us, this fails and the
            // row belongs with the plain comparisons; a refusal by Python counts as a difference.
            EXPECT_NE(theirs, std::optional<std::string>(ours)) << c.value << ": " << c.why;
        }
    }
}

TEST(HeaderWordsDecode, AddressHeadersNameCharsetsTheyCannotShow) {
    set_header_display_charset("UTF-8");
    // In an address header a word whose charset is unknown gives way to a message naming that
    // charset, and two such words side by side give one message. The Subject row shows the
    // contrast: there the raw bytes stay. "cc" in small letters counts as an address header too,
    // and an empty word leaves nothing but the text behind it.
    const struct {
        const char* name;
        const char* value;
        std::string decoded;
    } cases[] = {
        {"From", "=?x-unknown?q?caf=E9?= <a@b>", str_format(CATMSG(35501), "x-unknown") + " <a@b>"},
        {"From", "=?x-unknown?q?A?= =?x-unknown?q?B?= <a@b>",
         str_format(CATMSG(35501), "x-unknown") + " <a@b>"},
        {"Subject", "=?x-unknown?q?caf=E9?=", "caf\xe9"},
        // Plain US-ASCII text in an ASCII-based charset shows as it is.
        {"To", "=?x-macintosh?q?Andre?= <a@b>", "Andre <a@b>"},
        {"To", "=?x-unknown?q?\?= <a@b>", " <a@b>"},
        {"cc", "=?utf-8*en?q?x?= <a@b>", str_format(CATMSG(35501), "utf-8*en") + " <a@b>"},
        {"To", "=?iso-8859-1?q?Andr=E9?= <a@b>", "Andr\xc3\xa9 <a@b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_header_value(c.name, c.value), c.decoded) << c.value;
}

// The text goes into the display charset: what it cannot hold is
// transliterated or becomes "?".
TEST(HeaderWordsDecode, ConvertsToTheDisplayCharset) {
    // The euro sign shows the conversion: E2 82 AC in UTF-8 becomes the single byte A4 in
    // ISO-8859-15. ANSI_X3.4-1968 is a name for US-ASCII; there the three bytes E4 BD A0 are one
    // character and so give one "?", not three.
    const struct {
        const char* display;
        const char* value;
        const char* shown;
    } cases[] = {
        {"ISO-8859-1", "=?utf-8?q?caf=C3=A9?=", "caf\xe9"},
        {"ISO-8859-1", "=?iso-8859-1?q?caf=E9?=", "caf\xe9"},
        {"ISO-8859-15", "=?utf-8?q?=E2=82=AC?=", "\xa4"},
        {"ANSI_X3.4-1968", "=?utf-8?q?=E4=BD=A0_x?=", "? x"},
        {"ANSI_X3.4-1968", "=?utf-8?q?=FF?=", "?"},
        {"UTF-8", "=?iso-2022-jp?b?GyRCJUYlOSVIGyhC?=", "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88"},
    };
    for (const auto& c : cases) {
        set_header_display_charset(c.display);
        EXPECT_EQ(decode_header_value("Subject", c.value), c.shown) << c.display << " " << c.value;
    }
}

TEST(HeaderWordsDecode, DisplayCharsetFollowsTheLocale) {
    const char* old = std::getenv("LC_ALL");
    // The value is copied because the pointer from getenv may no longer hold once setenv has
    // changed the variable. old itself is used later just to tell a variable that was unset from
    // one that was empty.
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    const std::string utf8 = header_display_charset();
    set_header_display_charset("ISO-8859-1");
    EXPECT_EQ(header_display_charset(), "ISO-8859-1");
    if (old) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    EXPECT_EQ(utf8, "UTF-8");
}

// Our encoder's output, decoded by Python, gives the original back.
TEST(HeaderWordsEncode, PythonDecodesOurWords) {
    // The literal is split before the last "e" of the German word, since "\x9fe" would be read as
    // one longer hex escape.
    const struct {
        const char* charset;
        const char* name;
        const char* value;
    } cases[] = {
        {"iso-8859-1", "Subject", "caf\xe9"},
        {"iso-8859-1", "Subject", "Re: Le caf\xe9 de la gare, =?not a word?= _under_score_"},
        {"utf-8", "Subject",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 and a long tail of words that "
         "goes past the end of the first line and the second line too, "
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"utf-8", "X-Note", " leading and trailing blanks  "},
        {"utf-8", "From", "Andr\xc3\xa9 Dupont <andre@example.org>"},
        {"utf-8", "To",
         "J\xc3\xbcrgen <j@example.org>, b@example.org (B\xc3\xa9la), \"Doe, Jane\" "
         "<jane@example.org>, "
         "\xc3\x89lodie Fontaine-Beaumarchais de la Tour <elodie@example.org>"},
        {"iso-8859-1", "Cc", "Ren\xe9 <r@example.org>, plain@example.org"},
        // UTF-8 text goes as UTF-8 words whatever the outgoing charset.
        {"us-ascii", "Subject", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"us-ascii", "To", "J\xc3\xbcrgen <j@example.org>"},
    };
    std::vector<std::string> encoded;
    // The hook carries a change of the variable to the encoder, so it must be in place before the
    // first set_var. Encoding happens inside this loop because each row has its own charset.
    var_hooks().textpart_charset = textpart_charset_changed;
    for (const auto& c : cases) {
        ASSERT_EQ(set_var("textpart_charset", "=", c.charset), 0);
        encoded.push_back(encode_header_value(c.name, c.value));
        EXPECT_EQ(count_8bit(encoded.back()), 0u) << encoded.back();
    }
    const auto theirs = python_decode(encoded);
    if (!theirs) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(theirs->size(), encoded.size());
    set_header_display_charset("UTF-8");
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const auto& c = cases[i];
        std::string original = c.value;
        if (std::string_view(c.charset) == "iso-8859-1") {
            original.clear();
            for (unsigned char ch : std::string_view(c.value)) {
                if (ch < 0x80) {
                    original += static_cast<char>(ch);
                } else {
                    // A Latin-1 byte from 0x80 up becomes two UTF-8 bytes. For E9, the top two
                    // bits give C0 | 3 = C3, and the low six give 80 | 29 = A9. Rows with other
                    // charsets are written in UTF-8 already.
                    original += static_cast<char>(0xc0 | (ch >> 6));
                    original += static_cast<char>(0x80 | (ch & 0x3f));
                }
            }
        }
        ASSERT_TRUE((*theirs)[i].has_value()) << encoded[i];
        EXPECT_EQ(*(*theirs)[i], original) << encoded[i];
        // And we read our own words back the same way.
        EXPECT_EQ(decode_header_value(c.name, encoded[i]), original) << encoded[i];
    }
}

// 8-bit text is never named us-ascii: UTF-8 is named so, other 8-bit text
// takes an 8-bit outgoing charset, else is unknown-8bit.
TEST(HeaderWordsEncode, WordsTakeTheCharsetOfTheirText) {
    var_hooks().textpart_charset = textpart_charset_changed;
    // The first three rows show that the text decides before the variable does: valid UTF-8 is
    // named utf-8 even under iso-8859-1. The bytes FC DF are no UTF-8, so neither us-ascii nor
    // utf-8 can name them. Of the broken sequences, C0 AF would be a two-byte form of "/", and ED
    // A0 80 would be the surrogate D800.
    const struct {
        const char* outgoing;
        const char* value;
        const char* encoded;
    } cases[] = {
        {"us-ascii", "Gr\xc3\xbc\xc3\x9f" "e", "=?utf-8?Q?Gr=C3=BC=C3=9Fe?="},
        {"iso-8859-1", "Gr\xc3\xbc\xc3\x9f" "e", "=?utf-8?Q?Gr=C3=BC=C3=9Fe?="},
        {"iso-8859-1", "Gr\xfc\xdf" "e", "=?iso-8859-1?Q?Gr=FC=DFe?="},
        {"us-ascii", "Gr\xfc\xdf" "e", "=?unknown-8bit?Q?Gr=FC=DFe?="},
        {"utf-8", "Gr\xfc\xdf" "e", "=?unknown-8bit?Q?Gr=FC=DFe?="},
        // Overlong, surrogate and cut sequences are no UTF-8.
        {"us-ascii", "\xc0\xaf", "=?unknown-8bit?Q?=C0=AF?="},
        {"us-ascii", "\xed\xa0\x80", "=?unknown-8bit?Q?=ED=A0=80?="},
        {"us-ascii", "caf\xc3", "=?unknown-8bit?Q?caf=C3?="},
        {"us-ascii", "plain", "plain"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(set_var("textpart_charset", "=", c.outgoing), 0);
        EXPECT_EQ(encode_header_value("Subject", c.value), c.encoded) << c.outgoing << " " << c.value;
    }
}

TEST(HeaderWordsEncode, OutgoingCharsetIsTheTextPartCharset) {
    var_hooks().textpart_charset = textpart_charset_changed;
    // Expects the variable to be at us-ascii still. The encoding tests above end their tables with
    // a us-ascii row; a last row with another charset would carry over into this check.
    EXPECT_EQ(outgoing_charset_name(), "us-ascii");
    EXPECT_EQ(encode_header_value("Subject", "plain"), "plain");
    ASSERT_EQ(set_var("textpart_charset", "=", "iso-8859-1"), 0);
    EXPECT_EQ(encode_header_value("Subject", "caf\xe9"), "=?iso-8859-1?Q?caf=E9?=");
    ASSERT_EQ(set_var("textpart_charset", "=", "iso-2022-jp"), 0);
    // iso-2022-jp is not based on ASCII: its 7-bit bytes can stand for other characters, so even
    // plain text is put into a word that names the charset. References is left as it is under the
    // same setting.
    EXPECT_EQ(encode_header_value("Subject", "plain"), "=?iso-2022-jp?Q?plain?=");
    EXPECT_EQ(encode_header_value("References", "plain"), "plain");
    // Names are matched whole and in either case: "x-macintosh" is known while its beginning
    // "x-mac" is not. The alias "latin1" and the empty name count as not ASCII-based.
    const struct {
        const char* name;
        bool ascii;
    } charsets[] = {{"US-ASCII", true},     {"utf-8", true},   {"ISO-8859-15", true},
                    {"macintosh", true},    {"x-mac", false},  {"x-macintosh", true},
                    {"iso-2022-jp", false}, {"latin1", false}, {"", false}};
    for (const auto& c : charsets) EXPECT_EQ(charset_is_ascii_based(c.name), c.ascii) << c.name;
}

}  // namespace
