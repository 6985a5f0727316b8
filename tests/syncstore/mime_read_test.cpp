/*
 * These tests read header text from string pipes and check both the fields taken and the bytes
 * left behind, since a caller goes on reading the body from the same pipe. The lower layers come
 * first: lines, header blocks, single headers, unfolding and tokens. Content types and the scan
 * over a field list follow. The last test holds the in-memory reader mime_HeaderSpans to the
 * answers of the pipe reader mime_ReadHeaders.
 */
#include "syncstore/mime_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/dpipe.h"
#include "general/dputil.h"
#include "general/except.h"

namespace {

// Drains the pipe until dpipe_Getchar answers below zero, which shows exactly where an earlier
// reader stopped.
std::string rest_of(dpipe& p) {
    std::string s;
    int c;
    while ((c = dpipe_Getchar(p)) >= 0) s.push_back(static_cast<char>(c));
    return s;
}

// Gives the name of the except_error that f raises, or an empty string when it returns normally.
// Exceptions of other types are not caught here.
std::string raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const except_error& e) {
        return e.name();
    }
    return "";
}

TEST(MimeReadLine, AnswersEachLineEnd) {
    auto p = dputil_StrToDpipe("a\nb\r\nc\rd");
    std::vector<std::string> got;
    for (;;) {
        std::string t;
        // The answer is the line end itself, and an empty one means the input ran out. The last
        // line "d" still arrives in t with that empty answer, so it must be stored before the loop
        // breaks.
        std::string_view end = mime_ReadLine(*p, &t);
        got.push_back(t + "|" + std::string(end == "\r\n" ? "crlf" : end == "\r" ? "cr" : end == "\n" ? "lf" : "eof"));
        if (end.empty()) break;
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a|lf", "b|crlf", "c|cr", "d|eof"}));
}

TEST(MimeReadHeaders, LineEndConventionsGiveTheSameFields) {
    struct row {
        const char* name;
        std::string text;
        std::string nl;
    };
    const std::vector<row> rows = {{"lf", "", "\n"}, {"crlf", "", "\r\n"}, {"cr", "", "\r"}};
    for (const auto& r : rows) {
        std::string text = "From: a@b" + r.nl + "Subject: one" + r.nl + "\ttwo" + r.nl + r.nl + "body";
        auto p = dputil_StrToDpipe(text);
        MimeFieldList h;
        // The line that begins with a tab continues Subject, so three lines make two fields.
        // Values keep the blank after the colon and all their line ends.
        ASSERT_EQ(mime_ReadHeaders(*p, h, ""), 2u) << r.name;
        EXPECT_EQ(h[0].name, "From");
        EXPECT_EQ(h[0].value, " a@b" + r.nl) << r.name;
        EXPECT_EQ(h[1].value, " one" + r.nl + "\ttwo" + r.nl) << r.name;
        // The empty line that ends the block stays in the pipe, so a caller must step over it to
        // reach the body.
        EXPECT_EQ(rest_of(*p), r.nl + "body") << r.name;

        // The first pipe is drained by now, so the same text needs a fresh one. With "\n" as last
        // argument every line end in a value is rewritten, the one inside the folded value
        // included.
        auto q = dputil_StrToDpipe(text);
        MimeFieldList g;
        (void)mime_ReadHeaders(*q, g, "\n");
        EXPECT_EQ(g[1].value, " one\n\ttwo\n") << r.name;
    }
}

TEST(MimeReadHeaders, TheBlockEndsAtAMalformedOrSpecialLine) {
    struct row {
        std::string text;
        std::size_t count;
        std::string left;
    };
    // A line that is not a field must stay in the pipe whole, with none of its bytes lost while
    // the name is examined. "From me Tue 10:00" has a colon, but the blank before it rules it out
    // as a field. A last field without a line end still counts.
    const std::vector<row> rows = {
        {"[x]: y\nA: b\n", 0, "[x]: y\nA: b\n"},
        {"A: b\nFrom me Tue 10:00\nC: d\n", 1, "From me Tue 10:00\nC: d\n"},
        {"A: b\nno colon here\n", 1, "no colon here\n"},
        {"A: b\nX\x01Y: c\n", 1, "X\x01Y: c\n"},
        {"A: b", 1, ""},
        {"", 0, ""},
    };
    for (const auto& r : rows) {
        auto p = dputil_StrToDpipe(r.text);
        MimeFieldList h;
        EXPECT_EQ(mime_ReadHeaders(*p, h, ""), r.count) << r.text;
        EXPECT_EQ(rest_of(*p), r.left) << r.text;
    }
}

TEST(MimeHeader, ABadNameRaises) {
    // mime_Header has to find a field, so text that merely ends the block in mime_ReadHeaders is
    // an error here. "No end" has no colon at all.
    for (std::string text : {"From me\n", "No end", "Tab\there: x\n"}) {
        auto p = dputil_StrToDpipe(text);
        std::string name, value;
        EXPECT_EQ(raised([&] { mime_Header(*p, &name, value, ""); }), "mime_err_Header") << text;
    }
}

TEST(MimeUnfold, FoldsOrStripsLineEnds) {
    struct row {
        std::string in;
        bool fold;
        std::string out;
    };
    // Folding turns a line end and the blanks after it into one space, so "\r\n \t b" becomes "
    // b", and the final line end or a run of three also leaves one space. Without folding just the
    // line ends go and the blanks stay.
    const std::vector<row> rows = {
        {" a\r\n \t b\n", true, " a b "},
        {" a\r\n \t b\n", false, " a \t b"},
        {" a", true, " a"},
        {" a\n\n\n", true, " a "},
    };
    for (const auto& r : rows) {
        std::string v = r.in;
        mime_Unfold(v, r.fold);
        EXPECT_EQ(v, r.out) << r.in;
    }
}

TEST(MimeNextToken, ContentTypeWithQuotedValueAndComment) {
    // Blanks and the nested comment yield no token, so the loop ends once only the comment
    // remains. The quoted string comes back as one token without its quotes and with the escape
    // resolved.
    std::string text = " text/plain; charset=\"us \\\"ascii\" (a (nested) comment)";
    std::vector<std::string> got;
    std::size_t pos = 0;
    while (auto t = mime_NextToken(text, pos, true)) {
        got.push_back(t->text + (t->special ? "!" : ""));
        pos = t->rest;
    }
    EXPECT_EQ(got, (std::vector<std::string>{"text", "/!", "plain", ";!", "charset", "=!",
                                             "us \"ascii"}));
    // Without tspecials the slash and the equals sign belong to atoms.
    auto t = mime_NextToken("text/plain", 0, false);
    EXPECT_EQ(t->text, "text/plain");
}

TEST(MimeNextToken, UnclosedStringsAndCommentsRaise) {
    struct row {
        const char* text;
        const char* name;
    };
    // A bare CR breaks off a string or a comment, and a final backslash has nothing left to
    // escape. In "((one)" the single closing parenthesis ends the inner comment only.
    const std::vector<row> rows = {
        {"\"open", "mime_err_String"},
        {"\"a\rb\"", "mime_err_String"},
        {"\"ends in \\", "mime_err_String"},
        {"(open", "mime_err_Comment"},
        {"(a\rb)", "mime_err_Comment"},
        {"((one)", "mime_err_Comment"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(raised([&] { (void)mime_NextToken(r.text, 0, true); }), r.name) << r.text;
}

TEST(MimeParse, ContentTypesValuesAndParameters) {
    struct row {
        const char* text;
        std::string type, subtype, params;
    };
    // A type without a subtype yields nothing, not half an answer. Empty items between semicolons
    // are skipped, and a parameter needs both a name and a value: of "=", "a", "b=" and "c=d" only
    // the last is kept. Letter case is preserved.
    const std::vector<row> rows = {
        {"Multipart/Mixed; Boundary=\"a b\"; x=1", "Multipart", "Mixed", "Boundary=a b;x=1;"},
        {"text", "", "", ""},
        {"text/", "", "", ""},
        {"; ; text/plain;=;a;b=;c=d", "text", "plain", "c=d;"},
    };
    for (const auto& r : rows) {
        std::string sub;
        MimeFieldList params;
        EXPECT_EQ(mime_ParseContentType(r.text, &sub, &params), r.type) << r.text;
        EXPECT_EQ(sub, r.subtype) << r.text;
        std::string ps;
        for (const auto& p : params) ps += p.name + "=" + p.value + ";";
        EXPECT_EQ(ps, r.params) << r.text;
    }
    MimeFieldList params;
    EXPECT_EQ(mime_ParseValue("; attachment; filename=\"a.txt\"", &params), "attachment");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].value, "a.txt");
}

TEST(MimeScanHeaders, TakesTheFirstCompleteTypeAndEncoding) {
    // " broken" has no subtype, so the second field supplies the type and the third is ignored.
    // Field and parameter names match in any letter case, and the comment after Base64 is dropped.
    MimeFieldList h = {
        {"Content-Type", " broken\n"},
        {"CONTENT-TYPE", " multipart/mixed; BOUNDARY=xyz\n"},
        {"Content-Type", " text/plain\n"},
        {"Content-Transfer-Encoding", " Base64 (comment)\n"},
    };
    MimeScan s = mime_ScanHeaders(h);
    EXPECT_EQ(s.type, "multipart");
    EXPECT_EQ(s.subtype, "mixed");
    EXPECT_EQ(s.boundary, "xyz");
    EXPECT_EQ(s.encoding, "Base64");
}

}  // namespace

namespace {

// A control byte where a token begins is a token of its own, so a loop over
// the tokens of a value always moves forward.
TEST(MimeNextToken, AControlByteStillMovesOn) {
    // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part
    // of the \x escape.
    std::string text = "\x08" "a\x01";
    std::vector<std::string> got;
    std::size_t pos = 0;
    while (auto t = mime_NextToken(text, pos, true)) {
        // This must be an ASSERT: if rest did not pass pos, the loop would never end.
        ASSERT_GT(t->rest, pos);
        got.push_back(t->text);
        pos = t->rest;
    }
    EXPECT_EQ(got, (std::vector<std::string>{"\x08", "a", "\x01"}));
}

}  // namespace

// The block read from memory is the block the pipe reader reads from the
// same bytes; read from the first bytes only, it is either that same block
// or nothing (the bytes do not yet tell where it ends), never another.
TEST(MimeHeaderSpans, ReadTheBlockThePipeReaderReads) {
    // The last text is built with an explicit length because it holds a NUL byte, which would
    // otherwise cut it short.
    const std::vector<std::string> texts = {
        "From: a@b\nSubject: one\n\ttwo\n\nbody\n",
        "From: a@b\r\nSubject: one\r\n two\r\n\r\nbody\r\n",
        "From: a@b\rSubject: one\r\ttwo\r\rbody",
        "A: 1\r\rB: 2\n",
        "A: b\nFrom me Tue 10:00\nC: d\n",
        "A: b\nno colon here\n",
        "A: b\nX\x01Y: c\n",
        "[x]: y\nA: b\n",
        "A: b",
        "A: b\n continued",
        "A: b\r",
        "A:\n\n",
        "A: b\n \n\t\nC: d\n\n",
        " leading blank\n",
        "",
        std::string("A: b\0c\nD: \xff\n\n", 14),
    };
    for (const std::string& text : texts) {
        auto p = dputil_StrToDpipe(text);
        MimeFieldList fields;
        (void)mime_ReadHeaders(*p, fields, "");
        const std::string left = rest_of(*p);
        std::vector<MimeSpan> spans;
        // The true says that no more bytes will follow, so an end must be found even when the last
        // line is unfinished. That end is an offset into text, and the bytes from there on must
        // equal what the pipe reader left.
        const std::optional<std::size_t> end = mime_HeaderSpans(text, true, spans);
        ASSERT_TRUE(end.has_value()) << text;
        EXPECT_EQ(text.substr(*end), left) << text;
        ASSERT_EQ(spans.size(), fields.size()) << text;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].name, fields[i].name) << text;
            EXPECT_EQ(spans[i].value, fields[i].value) << text;
        }
        // Every prefix is tried, from no bytes up to the whole text. Even the whole text is passed
        // with false here, so having no answer is still allowed for it.
        for (std::size_t n = 0; n <= text.size(); ++n) {
            std::vector<MimeSpan> part;
            const std::optional<std::size_t> got = mime_HeaderSpans(std::string_view(text).substr(0, n), false, part);
            if (!got) continue;
            EXPECT_EQ(*got, *end) << text << " from " << n << " bytes";
            ASSERT_EQ(part.size(), spans.size()) << text << " from " << n << " bytes";
            for (std::size_t i = 0; i < part.size(); ++i) EXPECT_EQ(part[i].value, spans[i].value) << text;
        }
    }
}
