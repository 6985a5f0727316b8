/*
 * The tests drive the boundary stack and the multipart writer through pipes made from strings.
 * Input comes from dputil_StrToDpipe, and output collects in a string through dputil_DpipeToBuf,
 * so each test calls dpipe_Flush before it looks at that string. The boundary tests push the
 * outermost level first and read results as a number of levels closed.
 */
#include "syncstore/mime_multipart.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "general/dpipe.h"
#include "general/dputil.h"

namespace {

TEST(MimeBoundary, DelimitersAndCloseDelimiters) {
    MimeBoundaryStack stack;
    // With nothing pushed, even a well-formed delimiter is no boundary.
    EXPECT_EQ(mime_IsBoundary("--B", stack), -1);
    mime_PushBoundary(stack, "outer", nullptr);
    mime_PushBoundary(stack, "B", nullptr);
    struct row {
        const char* line;
        int levels;
    };
    // The result counts the levels the line closes. "--B" only starts another part of the
    // innermost level, so 0; "--B--" ends that level, so 1; "--outer" ends B but goes on with
    // outer, so 1; "--outer--" ends both, so 2. Blanks may trail a delimiter, but other text makes
    // it an ordinary line.
    const std::vector<row> rows = {
        {"--B--  \t", 1}, {"--B", 0},       {"--B ", 0},     {"--Bx", -1},   {"--B--x", -1},
        {"-B", -1},       {"--outer", 1},   {"--outer--", 2}, {"--", -1},     {"B", -1},
    };
    for (const auto& r : rows) EXPECT_EQ(mime_IsBoundary(r.line, stack), r.levels) << r.line;
}

TEST(MimeBoundary, CopyStopsAtTheBoundaryAndPopsWhatItCloses) {
    std::vector<std::string> popped;
    MimeBoundaryStack stack;
    mime_PushBoundary(stack, "outer", [&] { popped.push_back("outer"); });
    mime_PushBoundary(stack, "inner", [&] { popped.push_back("inner"); });
    auto in = dputil_StrToDpipe("one\r\ntwo\n--outer\nafter\n");
    std::string out;
    auto o = dputil_DpipeToBuf(out);
    // "--outer" closes just the inner level, hence 1 and one callback. The boundary line itself is
    // consumed but not copied, so the next copy starts at "after". An empty last argument leaves
    // each line end as it came.
    EXPECT_EQ(mime_CopyToBoundary(*in, o.get(), &stack, ""), 1u);
    dpipe_Flush(*o);
    EXPECT_EQ(out, "one\r\ntwo\n");
    EXPECT_EQ(popped, std::vector<std::string>{"inner"});
    ASSERT_EQ(stack.size(), 1u);

    // At the end of the input every level counts as closed.
    out.clear();
    // A non-empty last argument replaces the line end, so "\n" comes out as "\r\n".
    EXPECT_EQ(mime_CopyToBoundary(*in, o.get(), &stack, "\r\n"), 1u);
    dpipe_Flush(*o);
    EXPECT_EQ(out, "after\r\n");
    EXPECT_EQ(popped, (std::vector<std::string>{"inner", "outer"}));
}

TEST(MimeWriter, ParameterValuesAreQuotedOnlyWhenNeeded) {
    struct row {
        const char* in;
        const char* out;
    };
    // An empty value is written as nothing at all, not as a pair of quotes. A period is enough to
    // force quoting, and inside quotes both the quote and the backslash gain a backslash.
    const std::vector<row> rows = {
        {"abc-XYZ_09{}|'`~!#$%^&*+", "abc-XYZ_09{}|'`~!#$%^&*+"},
        {"", ""},
        {"a b", "\"a b\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"1.2", "\"1.2\""},
    };
    for (const auto& r : rows) {
        std::string out;
        auto o = dputil_DpipeToBuf(out);
        mime_WriteParamValue(*o, r.in);
        dpipe_Flush(*o);
        EXPECT_EQ(out, r.out) << r.in;
    }
}

TEST(MimeWriter, MultipartBodies) {
    auto a = dputil_StrToDpipe("A: 1\r\n\r\nfirst");
    auto b = dputil_StrToDpipe("second\r\n");
    struct row {
        std::vector<dpipe*> parts;
        std::string body;
    };
    // Reading a pipe uses it up, so only one row may name a and b. The line end before each
    // delimiter is added even when a part already ends in one, as "second\r\n" does.
    const std::vector<row> rows = {
        {{}, "\r\n--B--\r\n"},
        {{a.get(), b.get()}, "\r\n--B\r\nA: 1\r\n\r\nfirst\r\n--B\r\nsecond\r\n\r\n--B--\r\n"},
    };
    for (const auto& r : rows) {
        std::string out;
        auto o = dputil_DpipeToBuf(out);
        mime_WriteMultipart(*o, "mixed", r.parts);
        dpipe_Flush(*o);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex("^Content-Type: multipart/mixed; "
                                                         "boundary=\"([0-9]+\\.[0-9]+\\.[0-9]{6})\"\r\n\r\n")))
            << out;
        std::string body = out.substr(static_cast<std::size_t>(m.length(0)));
        const std::string boundary = m[1];
        // The boundary differs from run to run, so it is replaced by "B" before comparing. The
        // loop ends because "B" cannot contain the digits and periods searched for.
        for (std::size_t at; (at = body.find(boundary)) != std::string::npos;)
            body.replace(at, boundary.size(), "B");
        EXPECT_EQ(body, r.body);
    }
    std::string b1, b2;
    mime_MakeBoundary(b1);
    mime_MakeBoundary(b2);
    EXPECT_NE(b1, b2);
}

}  // namespace
