// Input streams over files and texts, with text pushed in front.
#include "general/input_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A temporary file holding `content`, removed with the fixture.
class TempFile {
public:
    // mkstemp writes the chosen name over the X characters, so it needs a writable array and the
    // path is copied afterwards. The checks are EXPECT ones because gtest's ASSERT macros return
    // from the function, which a constructor does not allow.
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/instream_testXXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        path_ = name;
        EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
    }
    ~TempFile() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Reads to the end and keeps the -1 that stopped the loop, then reads extra_reads times more. The
// results so show whether the end stays the end: "ab" as a text gives 97, 98, 10, -1, -1.
std::vector<int> all_chars(input_stream* s, int extra_reads = 1) {
    std::vector<int> out;
    int c;
    while ((c = instream_getc_top(s)) != -1) out.push_back(c);
    out.push_back(c);
    for (int i = 0; i < extra_reads; ++i) out.push_back(instream_getc_top(s));
    return out;
}

// Stops when instream_gets returns no value; an empty string still counts as a line. With n at 1
// the loop would never finish, because that limit gives an empty string even on an exhausted text.
std::vector<std::string> all_lines(input_stream* s, size_t n = SIZE_MAX) {
    std::vector<std::string> out;
    while (auto line = instream_gets(s, n)) out.push_back(*line);
    return out;
}

TEST(InputStream, TextStreamEndsWithOneNewlineThenEndForEver) {
    auto s = instream_open(INSTREAM_TEXT, "ab");
    EXPECT_EQ(all_chars(s.get()), (std::vector<int>{97, 98, 10, -1, -1}));
    auto empty = instream_open(INSTREAM_TEXT, "");
    EXPECT_EQ(all_chars(empty.get()), (std::vector<int>{10, -1, -1}));
    // The byte must come back as 255. Read as a signed char it would be -1 and look like the end.
    auto high = instream_open(INSTREAM_TEXT, "\xff");
    EXPECT_EQ(instream_getc_top(high.get()), 255);
    // The strings are joined by newlines and the stream's own final newline ends the last one, so
    // no empty line follows "two".
    auto lines = instream_open(std::vector<std::string>{"one", "two"});
    EXPECT_EQ(all_lines(lines.get()), (std::vector<std::string>{"one\n", "two\n"}));
}

TEST(InputStream, PushedTextIsReadFirstAndEndsWithoutNewline) {
    auto s = instream_open(INSTREAM_TEXT, "ab");
    ASSERT_EQ(instream_push(instream_open(INSTREAM_PUSHED, "xy"), s.get()), 0);
    EXPECT_EQ(all_chars(s.get()), (std::vector<int>{'x', 'y', 'a', 'b', '\n', -1, -1}));
    // A pushed stream that has run out is taken off the stack, and next is null again once nothing
    // lies in front.
    EXPECT_EQ(s->next, nullptr);

    TempFile file("line1\nline2\n");
    auto f = instream_open_file(INSTREAM_FILE, file.path());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(instream_push(instream_open(INSTREAM_PUSHED, "From me\n"), f.get()), 0);
    // The pushed text gets no newline of its own; the one after "From me" is part of the text. The
    // file adds none at its end either.
    EXPECT_EQ(all_lines(f.get()), (std::vector<std::string>{"From me\n", "line1\n", "line2\n"}));
    EXPECT_EQ(instream_close(std::move(f)), 0);
}

// Each reading path (a file alone, a text alone, and a stack) ends a line at
// "\n" only; a "\r" on its own is a byte of the line.
TEST(InputStream, LinesEndAtNewlineOnEveryPath) {
    const std::string data = "a\rb\r\nc\n";
    const std::vector<std::string> want = {"a\rb\r\n", "c\n"};
    TempFile file(data);
    struct Case {
        const char* name;
        // Each case builds its stream when it runs, since reading uses a stream up. The lambdas
        // refer to file and data, which outlive the loop.
        std::function<instream_ptr()> make;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"file", [&] { return instream_open_file(INSTREAM_FILE, file.path()); }, want},
        {"text", [&] { return instream_open(INSTREAM_TEXT, data); }, {"a\rb\r\n", "c\n", "\n"}},
        {"pushed on a file",
         [&] {
             // The base is empty, so what is read comes from the pushed stream alone and the
             // expected lines match those of the plain file. A text as base would add a final "\n"
             // line, as in the second case.
             auto f = instream_open_file(INSTREAM_FILE, "/dev/null");
             EXPECT_EQ(instream_push(instream_open(INSTREAM_PUSHED, data), f.get()), 0);
             return f;
         },
         want},
        {"file pushed on a file",
         [&] {
             auto f = instream_open_file(INSTREAM_FILE, "/dev/null");
             EXPECT_EQ(instream_push(instream_open_file(INSTREAM_FILE, file.path()), f.get()), 0);
             return f;
         },
         want},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = c.make();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(all_lines(s.get()), c.want);
    }
}

TEST(InputStream, LineLengthLimitKeepsTheRestForTheNextRead) {
    const std::string long_line = "0123456789abcdefghij\n";
    auto stacked = instream_open(INSTREAM_TEXT, "");
    ASSERT_EQ(instream_push(instream_open(INSTREAM_PUSHED, long_line), stacked.get()), 0);
    // The limit counts a terminator as fgets does, so 10 allows 9 characters. The 21 characters
    // come out as 9, 9 and 3, and the last "\n" is the one the empty base text ends with.
    EXPECT_EQ(all_lines(stacked.get(), 10),
              (std::vector<std::string>{"012345678", "9abcdefgh", "ij\n", "\n"}));
    auto text = instream_open(INSTREAM_TEXT, long_line);
    // Here 10 characters fit, so the line's own newline is left over as a read of its own,
    // followed by the newline the text stream adds.
    EXPECT_EQ(all_lines(text.get(), 11),
              (std::vector<std::string>{"0123456789", "abcdefghij", "\n", "\n"}));
    // A limit of 1 leaves no room for a character. The result is an empty string and not the
    // missing value that marks the end, although the text is exhausted.
    EXPECT_EQ(instream_gets(text.get(), 1), std::optional<std::string>(""));
}

TEST(InputStream, PutBack) {
    auto s = instream_open(INSTREAM_TEXT, "ab");
    EXPECT_EQ(instream_getc_top(s.get()), 'a');
    EXPECT_EQ(instream_ungetc('q', s.get()), 'q');
    // The character put back need not be the one read: q takes the place of a, and reading goes on
    // from there.
    EXPECT_EQ(s->text, "qb");  // the stream's own copy takes the character
    EXPECT_EQ(all_chars(s.get()), (std::vector<int>{'q', 'b', '\n', -1, -1}));

    // At the start of a text the character goes on a stream of its own.
    auto start = instream_open(INSTREAM_TEXT, "ab");
    EXPECT_EQ(instream_ungetc('z', start.get()), 'z');
    ASSERT_NE(start->next, nullptr);
    EXPECT_EQ(all_chars(start.get()), (std::vector<int>{'z', 'a', 'b', '\n', -1, -1}));

    auto pushed = instream_open(INSTREAM_PUSHED, "ab");
    // At its start a pushed text has no earlier byte to overwrite, and it cannot carry a stream in
    // front of itself, so the call has to fail.
    EXPECT_EQ(instream_ungetc('z', pushed.get()), -1);

    // Putting back the final newline of an exhausted text gives it once more,
    // not twice, and the text's own bytes stay as they were.
    auto done = instream_open(INSTREAM_TEXT, "ab");
    EXPECT_EQ(all_chars(done.get(), 0), (std::vector<int>{'a', 'b', '\n', -1}));
    EXPECT_EQ(instream_ungetc('\n', done.get()), '\n');
    EXPECT_EQ(all_chars(done.get()), (std::vector<int>{'\n', -1, -1}));
    // The final newline is not a byte of the text. Storing it over the last byte would have turned
    // "ab" into "a\n".
    EXPECT_EQ(done->text, "ab");

    TempFile file("xy");
    auto f = instream_open_file(INSTREAM_FILE, file.path());
    EXPECT_EQ(instream_getc_top(f.get()), 'x');
    // A file accepts a different character too: w replaces x for the next read, while the file on
    // disk is not written.
    EXPECT_EQ(instream_ungetc('w', f.get()), 'w');
    EXPECT_EQ(all_chars(f.get()), (std::vector<int>{'w', 'y', -1, -1}));
}

TEST(InputStream, PuttingBackTheEndOfDataPutsNothingBack) {
    TempFile file("xy");
    struct Case {
        const char* name;
        std::function<instream_ptr()> open;
        // The exhausted cases read up to and including the first -1: a, b, newline and -1 are 4
        // reads for a text, but pushed texts and files have no added newline and need 3.
        int reads;  // characters read first, the last of them perhaps the end
        std::vector<int> rest;
    };
    const Case cases[] = {
        {"exhausted text", [] { return instream_open(INSTREAM_TEXT, "ab"); }, 4, {-1}},
        {"exhausted pushed text", [] { return instream_open(INSTREAM_PUSHED, "ab"); }, 3, {-1}},
        {"text in the middle",
         [] { return instream_open(INSTREAM_TEXT, "ab"); },
         1,
         {'b', '\n', -1}},
        {"exhausted file", [&] { return instream_open_file(INSTREAM_FILE, file.path()); }, 3, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instream_ptr s = c.open();
        for (int i = 0; i < c.reads; ++i) (void)instream_getc_top(s.get());
        // Code that puts back whatever it read last may pass -1. Stored as a byte it would come
        // back as 255 and bring an exhausted stream to life again.
        EXPECT_EQ(instream_ungetc(-1, s.get()), -1);
        EXPECT_EQ(all_chars(s.get(), 0), c.rest);
    }
}

TEST(InputStream, DeepStackOfPutBackCharacters) {
    auto s = instream_open(INSTREAM_TEXT, "");
    const int depth = 100000;
    // Nothing has been read from the empty text, so there is no byte to overwrite and the
    // characters pile up in front of it.
    for (int i = 0; i < depth; ++i) ASSERT_EQ(instream_ungetc('a' + i % 26, s.get()), 'a' + i % 26);
    // The last one put back comes out first: 99999 % 26 is 3, so this is 'd'.
    EXPECT_EQ(instream_getc_top(s.get()), 'a' + (depth - 1) % 26);
    // Closing the rest of the stack must not recurse once per stream.
    EXPECT_EQ(instream_close(std::move(s)), 0);
}

TEST(InputStream, StackOrderAndRefusals) {
    auto s = instream_open(INSTREAM_TEXT, "S");
    ASSERT_EQ(instream_push(instream_open(INSTREAM_PUSHED, "A"), s.get()), 0);
    // Append takes the target first and push takes it last. The new stream goes behind everything
    // already stacked but before the base, so B is read after A and before S.
    ASSERT_EQ(instream_append(s.get(), instream_open(INSTREAM_TEXT, "B")), 0);
    ASSERT_EQ(instream_push(instream_open(INSTREAM_PUSHED, "T"), s.get()), 0);
    // The appended text stream ends with its newline before S is reached.
    EXPECT_EQ(all_chars(s.get()), (std::vector<int>{'T', 'A', 'B', '\n', 'S', '\n', -1, -1}));

    auto pushed = instream_open(INSTREAM_PUSHED, "p");
    // A pushed text cannot be the base of a stack.
    EXPECT_EQ(instream_push(instream_open(INSTREAM_PUSHED, "x"), pushed.get()), -1);
    auto with_stack = instream_open(INSTREAM_TEXT, "w");
    ASSERT_EQ(instream_push(instream_open(INSTREAM_PUSHED, "x"), with_stack.get()), 0);
    auto target = instream_open(INSTREAM_TEXT, "t");
    // A stream that already has streams in front of it cannot be pushed as a whole.
    EXPECT_EQ(instream_push(std::move(with_stack), target.get()), -1);
    // Pushing nothing counts as success and leaves the target unchanged.
    EXPECT_EQ(instream_push(nullptr, target.get()), 0);
    EXPECT_EQ(instream_append(target.get(), instream_open(INSTREAM_PUSHED, "x")), -1);
    // None of the refused calls may leave anything behind on the target.
    EXPECT_EQ(target->next, nullptr);

    // Popping an empty stack exhausts a pushed-back text.
    EXPECT_EQ(instream_pop(pushed.get()), 0);
    // With no stream in front of it, pop acts on the pushed text itself, so its unread "p" is
    // gone.
    EXPECT_EQ(instream_getc_top(pushed.get()), -1);

    // Null is accepted here and reads as the end, whereas closing null reports failure.
    EXPECT_EQ(instream_getc_top(nullptr), -1);
    EXPECT_EQ(instream_close(nullptr), -1);
    EXPECT_EQ(instream_open_file(INSTREAM_FILE, "/nonexistent/file"), nullptr);
    EXPECT_EQ(instream_open(7, "x"), nullptr);
}

TEST(InputStream, BlockReads) {
    char buf[16];
    auto text = instream_open(INSTREAM_TEXT, "abc");
    EXPECT_EQ(instream_read(text.get(), buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "ab");
    // Only c and the final newline are left, so the read returns 2 of the 16 bytes asked for; a
    // short count is not an error.
    EXPECT_EQ(instream_read(text.get(), buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "c\n");
    EXPECT_EQ(instream_read(text.get(), buf, sizeof buf), 0u);

    auto stacked = instream_open(INSTREAM_TEXT, "abc");
    ASSERT_EQ(instream_push(instream_open(INSTREAM_PUSHED, "12"), stacked.get()), 0);
    // One read runs across the stack: 2 pushed bytes, 3 of the text and its newline make 6.
    EXPECT_EQ(instream_read(stacked.get(), buf, sizeof buf), 6u);
    EXPECT_EQ(std::string(buf, 6), "12abc\n");

    // The length is given because a string built from the bare literal would stop at the zero
    // byte. The zero must come through the block read as data.
    TempFile file(std::string("x\0y", 3));
    auto f = instream_open_file(INSTREAM_FILE, file.path());
    EXPECT_EQ(instream_read(f.get(), buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 3), std::string("x\0y", 3));
}

// As a signed char, FF equals the -1 that marks the end, so a path that narrows too early would
// cut the data short there.
TEST(InputStream, ByteFFIsDataOnEveryReadPath) {
    using Read = std::string (*)(input_stream*);
    // The buffer is larger than the texts used, so one read takes everything, and resize trims it
    // to the bytes delivered.
    const Read block = [](input_stream* s) {
        std::string buf(64, '\0');
        buf.resize(instream_read(s, buf.data(), buf.size()));
        return buf;
    };
    const Read lines = [](input_stream* s) {
        std::string out;
        for (const auto& l : all_lines(s)) out += l;
        return out;
    };
    const Read chars = [](input_stream* s) {
        std::string out;
        // The comparison is made on the int, before the cast to char. Cast first, 255 could no
        // longer be told from -1.
        for (int c; (c = instream_getc_top(s)) != -1;) out += static_cast<char>(c);
        return out;
    };
    struct Case {
        const char* name;
        Read read;
        std::string text;
        std::string expect;
    } cases[] = {
        {"block read of a text ending in FF", block, "ab\xff", "ab\xff\n"},
        {"block read of FF alone", block, "\xff", "\xff\n"},
        {"block read of FF FF", block, "\xff\xff", "\xff\xff\n"},
        {"lines ending in FF", lines, "x\xff\ny\xff", "x\xff\ny\xff\n"},
        {"characters ending in FF", chars, "ab\xff", "ab\xff\n"},
    };
    for (const Case& c : cases) {
        auto s = instream_open(INSTREAM_TEXT, c.text);
        EXPECT_EQ(c.read(s.get()), c.expect) << c.name;
    }
}

TEST(InputStream, SeekAndTell) {
    auto s = instream_open(INSTREAM_TEXT, "0123456789");
    struct Case {
        int64_t offset;
        int whence;
        int64_t tell;
        int next;  // the character read after the seek
    };
    const Case cases[] = {
        {1000, SEEK_SET, 10, -1},  // clamped to the end: exhausted, no final newline
        {-5, SEEK_SET, 0, '0'},   {3, SEEK_SET, 3, '3'}, {2, SEEK_CUR, 6, '6'},
        {-100, SEEK_CUR, 0, '0'}, {0, SEEK_END, 10, -1}, {4, SEEK_END, 6, '6'},
    };
    // The rows share one stream, so each SEEK_CUR starts where the row before stopped: after
    // seeking to 3 and reading one character the position is 4, and 4 + 2 gives 6. SEEK_END counts
    // backwards, unlike fseek: 10 - 4 is 6. Offsets outside the text are clamped, and seeking back
    // makes an exhausted text readable again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.whence);
        ASSERT_EQ(instream_seek(s.get(), c.offset, c.whence), 0);
        EXPECT_EQ(instream_tell(s.get()), c.tell);
        EXPECT_EQ(instream_getc_top(s.get()), c.next);
    }
    // An unknown whence is refused.
    EXPECT_EQ(instream_seek(s.get(), 0, 42), -1);

    TempFile file("abcdef");
    auto f = instream_open_file(INSTREAM_FILE, file.path());
    ASSERT_EQ(instream_seek(f.get(), 4, SEEK_SET), 0);
    EXPECT_EQ(instream_tell(f.get()), 4);
    EXPECT_EQ(instream_getc_top(f.get()), 'e');
}

TEST(InputStream, CopyRangeToFile) {
    TempFile source("0123456789");
    struct Case {
        bool from_file;
        int64_t offset, length;
        std::string want;
        int64_t tell_after;
    };
    const Case cases[] = {
        {true, 2, 3, "234", 5},  {true, 7, -1, "789", 10},  {true, 8, 100, "89", 10},
        {false, 2, 3, "234", 5}, {false, 7, -1, "789", 10}, {false, 8, 100, "89", 10},
    };
    // A length of -1 copies up to the end, and one that is too long copies what there is: from
    // offset 8, a length of 100 gives "89" and returns 2. The stream is left just behind the
    // copied range. The newline a text adds when read is not part of a copy.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_file << " " << c.offset << " " << c.length);
        auto s = c.from_file ? instream_open_file(INSTREAM_FILE, source.path())
                             : instream_open(INSTREAM_TEXT, "0123456789");
        TempFile target("");
        // Opened for reading as well, so the result can be read back through the same FILE after
        // the rewind, which also writes out buffered data.
        FILE* out = std::fopen(target.path().c_str(), "w+");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(instream_copy_to_file(s.get(), c.offset, c.length, out),
                  static_cast<int64_t>(c.want.size()));
        EXPECT_EQ(instream_tell(s.get()), c.tell_after);
        std::rewind(out);
        char buf[32];
        size_t got = std::fread(buf, 1, sizeof buf, out);
        EXPECT_EQ(std::string(buf, got), c.want);
        std::fclose(out);
    }
    auto s = instream_open(INSTREAM_TEXT, "abc");
    // Every write to this Linux device fails for lack of space. Three bytes fit in the stdio
    // buffer, so the failure shows only when the data is flushed, and the copy must notice it
    // before it returns.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(instream_copy_to_file(s.get(), 0, -1, full), -1);
    std::fclose(full);
}

}  // namespace
