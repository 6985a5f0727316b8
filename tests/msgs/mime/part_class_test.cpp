/*
 * Table-driven tests of how attachment parts are classed, named and labelled. Rows of literal
 * values are turned into attach_rec objects by fill(), put to the predicates and compared under a
 * label that names the row. The Offered tests first write an attachment-types file to a scratch
 * directory, point init_state() at it and reload, so the offered names and labels come from known
 * entries. The text part charset, the shell variables and init_state() are read by the code under
 * test, so each is set before the question and the order of rows can matter.
 */
#include "msgs/mime/part_class.h"

#include <gtest/gtest.h>

#include <string>

#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/init.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// The codes are given apart from the strings, so a row may leave them at 0 for a named type, as
// "text/html" does, or give an extended charset code without a charset parameter.
struct PartSpec {
    const char* type;
    const char* encoding;  // the coder name
    int type_code;
    int encoding_code;
    int charset_code;
    const char* charset;  // the parameter; null: none
};

// A null charset adds no parameter at all, which differs from adding an empty one.
void fill(attach_rec& part, const PartSpec& s) {
    part.type = s.type;
    part.encoding = s.encoding;
    part.type_code = s.type_code;
    part.encoding_code = s.encoding_code;
    part.charset_code = s.charset_code;
    if (s.charset) mime_param_add(part.params, "charset", s.charset);
}

TEST(PartClass, PlainAndText) {
    struct Case {
        PartSpec part;
        const char* textpart_charset;  // null: unset (us-ascii)
        bool plain;
        bool text;
    };
    // One part can change class with the charset in force: the utf-8 part with coder "8bit" is not
    // plain while the charset is unset, but plain once it is "utf-8", and it is a text part both
    // times. Neither answer implies the other: "text/html" without a coder is plain yet no text
    // part, and quoted-printable text is a text part yet not plain.
    const Case cases[] = {
        {{"text/html", "", 0, 0, 0, nullptr}, nullptr, true, false},
        {{"text/html", "quoted-printable", 0, 7, 0, nullptr}, nullptr, false, false},
        {{"text", "none", 0, 0, 0, nullptr}, nullptr, true, true},
        {{"text/plain", "", MT_TEXT_PLAIN, ME_7BIT, MC_US_ASCII, "us-ascii"}, nullptr, true, true},
        // A text type without a coder is plain whatever its charset; with
        // one named (an outgoing part's "8bit") the charset decides.
        {{"text/plain", "", MT_TEXT_PLAIN, ME_8BIT, MC_UTF_8, "utf-8"}, nullptr, true, true},
        {{"text/plain", "8bit", MT_TEXT_PLAIN, ME_8BIT, MC_US_ASCII, "us-ascii"},
         "iso-8859-1",
         true,
         true},
        {{"text/plain", "8bit", MT_TEXT_PLAIN, ME_8BIT, MC_UTF_8, "utf-8"}, nullptr, false, true},
        {{"text/plain", "8bit", MT_TEXT_PLAIN, ME_8BIT, MC_UTF_8, "utf-8"}, "utf-8", true, true},
        {{"text/plain", "7bit", MT_TEXT_PLAIN, ME_7BIT, MIME_EXTENDED, "x-mine"},
         "x-mine",
         true,
         true},
        {{"text/plain", "7bit", MT_TEXT_PLAIN, ME_7BIT, MIME_EXTENDED, nullptr},
         "utf-8",
         true,
         true},
        {{"text/plain", "7bit", MT_TEXT_PLAIN, ME_7BIT, MC_US_ASCII, "us-ascii"},
         "iso-2022-jp",
         false,
         true},
        {{"text/plain", "quoted-printable", MT_TEXT_PLAIN, ME_QUOTED_PRINTABLE, MC_US_ASCII,
          "us-ascii"},
         nullptr,
         false,
         true},
        {{"text/plain", "base64", MT_TEXT_PLAIN, ME_BASE64, MC_US_ASCII, "us-ascii"},
         nullptr,
         false,
         false},
        {{"image/gif", "base64", MT_IMAGE_GIF, ME_BASE64, 0, nullptr}, nullptr, false, false},
    };
    for (const Case& c : cases) {
        GuiFake gui;
        // Called for null too, because the setting outlasts a row: the quoted-printable row would
        // otherwise still run under "iso-2022-jp".
        textpart_charset_changed(c.textpart_charset);
        attach_rec part;
        fill(part, c.part);
        const std::string what = std::string(c.part.type) + " " + c.part.encoding + " " +
                                 (c.part.charset ? c.part.charset : "-") + " in " +
                                 (c.textpart_charset ? c.textpart_charset : "us-ascii");
        EXPECT_EQ(is_plain_text(&part), c.plain) << what;
        EXPECT_EQ(is_text_part(&part), c.text) << what;
    }
    // A missing part counts as plain text, though it is neither a text part nor a multipart.
    EXPECT_TRUE(is_plain_text(nullptr));
    EXPECT_FALSE(is_text_part(nullptr));
    EXPECT_FALSE(is_multipart(nullptr));
}

class Offered : public ::testing::Test {
protected:
    // Both paths must stand in init_state() before the reload at the end, which reads the file. In
    // the table x-broken differs from the other coders in that its command has no closing bar, and
    // compress has an encoder but no decoder.
    void SetUp() override {
        init_state().library_dir = dir_.path();
        init_state().attach_types_path = dir_.write(
            "attach.typ",
            "TYPE image/gif None None\nTYPE message/partial None None\n"
            "TYPE multipart/mixed None None\nTYPE X-OV-Mime None None\nTYPE zzz None None\n"
            "TYPE application/x-mine None None\nTYPE audio/basic None None \"Sound\"\n"
            "CODE base64 \"|mimencode -b|\" \"|mimencode -b -u|\"\n"
            "CODE x-uuencode \"|uuenpipe|\" \"|uudepipe|\"\n"
            "CODE compress \"|compress|\" None\nCODE x-broken \"|broken\" None\n");
        reload_attach_types();
    }
    GuiFake gui_;
    // init_state() holds paths into this directory, so it has to last as long as the test.
    ScratchDir dir_;
};

TEST_F(Offered, TypeAndEncodingNames) {
    // The order is neither that of the file nor alphabetical: application/x-mine comes last. Of
    // the seven types in the file, message/partial, multipart/mixed, X-OV-Mime and zzz are held
    // back.
    EXPECT_EQ(offered_type_names(), (std::vector<std::string>{"audio/basic", "image/gif", "application/x-mine"}));
    EXPECT_EQ(offered_encoding_names(), (std::vector<std::string>{"base64", "x-uuencode", "None"}));
    const std::vector<std::string> all = all_type_names();
    EXPECT_EQ(all.front(), "audio/basic");
    EXPECT_EQ(all.back(), "other");
    EXPECT_EQ(all_encoding_names(),
              (std::vector<std::string>{"base64", "compress", "x-broken", "x-uuencode", "None", "other"}));

    // The variable alone changes the answers, without a reload: message/partial and compress join,
    // and the types are now in plain sorted order.
    ASSERT_EQ(set_var("sun_attachment"), 0);
    const std::vector<std::string> sun = offered_type_names();
    EXPECT_NE(std::find(sun.begin(), sun.end(), "message/partial"), sun.end());
    EXPECT_TRUE(std::is_sorted(sun.begin(), sun.end()));
    EXPECT_EQ(offered_encoding_names(), (std::vector<std::string>{"base64", "compress", "x-uuencode", "None"}))
        << "an encoder that fails the coder check is never offered";
}

TEST_F(Offered, Labels) {
    struct Case {
        const char* variable;  // msg_attach_label; null: unset
        const char* label;
    };
    // The unset row has to come first, since a null variable is skipped, not unset, and would
    // later run under the value of the row before. "Sound" comes from the audio/basic entry in the
    // types file, not from the part. With "description, filename" both values exist and the file
    // name wins.
    const Case cases[] = {
        {nullptr, "audio/basic"}, {"description", "a bird"},
        {"comment", "Sound"},     {"content", "bird.au"},
        {"filename", "bird.au"},  {"type", "audio/basic"},
        {"", "audio/basic"},      {"description, filename", "bird.au"},
    };
    attach_rec part;
    part.type = "audio/basic";
    part.data_type = "audio/basic";
    part.description = "a bird";
    part.content_name = "bird.au";
    for (const Case& c : cases) {
        if (c.variable) {
            ASSERT_EQ(set_var("msg_attach_label", "=", c.variable), 0);
        }
        EXPECT_EQ(attachment_label(part, false), c.label) << (c.variable ? c.variable : "(unset)");
    }
    attach_rec nameless;
    // The variable still holds "description, filename" from the last row; this part has neither,
    // nor a type to fall back on.
    EXPECT_EQ(attachment_label(nameless, true), "unknown type");
    attach_set_name(nameless, "/home/u/report.pdf");
    EXPECT_EQ(attachment_label(nameless, true), "report.pdf") << "the file's own name";
}

TEST(PartFileName, HostileNames) {
    struct Case {
        std::string sent;
        std::string safe;
    };
    // The last component after "/" or "\" is kept, then a leading dot and special characters each
    // become "_": "$(rm -rf ~)" loses "$", "(" and ")" but keeps its spaces and "~". Names with
    // nothing left, such as ".." or "dir/", give an empty string. The long name is cut to 251 + 4
    // = 255 bytes, so its extension survives.
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../x", "x"},
        {"/etc/passwd-copy", "passwd-copy"},
        {".profile", "_profile"},
        {"a/../../b", "b"},
        {"|cmd", "_cmd"},
        {"C:\\Users\\ann\\notes.txt", "notes.txt"},
        {"two\nlines", "two_lines"},
        {"esc\x1b[31m", "esc__31m"},
        {"$(rm -rf ~)", "__rm -rf ~_"},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"", ""},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
        {std::string(5000, 'a') + ".txt", std::string(251, 'a') + ".txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(part_file_name(c.sent), c.safe) << c.sent.substr(0, 40);

    // A long name of two-byte characters is never cut inside one.
    std::string wide;
    // This makes 400 bytes. The limit of 255 is odd, so a cut exactly there would split a
    // character; the longest right answer is 254.
    for (int i = 0; i < 200; ++i) wide += "\xc3\xa9";
    const std::string cut = part_file_name(wide);
    EXPECT_LE(cut.size(), 255u);
    EXPECT_EQ(cut.size() % 2, 0u) << "whole characters only";
}

}  // namespace
