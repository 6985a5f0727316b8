// Copying between files and streams, byte for byte.
#include "shell/delivery_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/engine_state.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Contents whose bytes a copy must not change.
struct Bytes {
    const char* what;
    std::string text;
    long lines;  // as copy_stream_file counts them
};

std::vector<Bytes> byte_cases() {
    // The explicit length of 6 keeps the bytes after the first NUL; built from the literal alone,
    // the string would end at "a". A last line without its line end still counts, so "one\ntwo" is
    // 2 lines, while empty text is 0.
    return {
        {"NUL bytes", std::string("a\0b\n\0\n", 6), 2},
        {"a long line", std::string(300000, 'x') + "\n" + std::string(70000, 'y') + "\n", 2},
        {"no last line end", "one\ntwo", 2},
        {"a lone line end", "\n", 1},
        {"CR LF stays", "a\r\nb\r\n", 2},
        {"nothing", "", 0},
    };
}

// The caller owns the stream and closes it. It is rewound after the write, so a reader starts at
// the first byte.
FILE* stream_of(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

std::string all_of(FILE* f) {
    // The flush and rewind let a stream that was just written be read back from its start.
    // Appending by the count from fread keeps NUL bytes, and the stream is left at its end, still
    // open.
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

// Builds the report expected after a copy: 1 gives "1 line", 0 gives "0 lines", and 2 with added
// set gives "added 2 lines", each with a line end.
std::string lines_text(long n, bool added) {
    return std::string(added ? "added " : "") + std::to_string(n) + " line" + (n == 1 ? "" : "s") +
           "\n";
}

TEST(DeliveryCopy, FilesAndStreamsCopyByteForByte) {
    for (const Bytes& c : byte_cases()) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        GuiFake gui;
        const std::string file = dir.write("in", c.text);

        FILE* into = std::tmpfile();
        // Mode "r" copies the named file into the stream; "w" and "a" below go the other way, from
        // the stream into the file.
        EXPECT_EQ(copy_stream_file(file, into, "r", false), 0);
        EXPECT_EQ(all_of(into), c.text);
        std::fclose(into);

        FILE* src = stream_of("ignored");
        std::fseek(src, 0, SEEK_END);  // the whole stream goes, from its start
        std::fclose(src);
        src = stream_of(c.text);
        std::fseek(src, 0, SEEK_END);
        EXPECT_EQ(copy_stream_file(dir.path() + "/out", src, "w", false), 0);
        EXPECT_EQ(ScratchDir::read(dir.path() + "/out"), c.text);
        // The same source is copied a second time without a rewind here, so the append also
        // depends on the copy starting from the beginning of the stream.
        EXPECT_EQ(copy_stream_file(dir.path() + "/out", src, "a", false), 0);
        EXPECT_EQ(ScratchDir::read(dir.path() + "/out"), c.text + c.text);
        std::fclose(src);
        // The three copies report in order: the read, the write, then the append, which alone has
        // the "added" form.
        EXPECT_EQ(gui.rec().printed, lines_text(c.lines, false) + lines_text(c.lines, false) +
                                         lines_text(c.lines, true));

        FILE* from = stream_of(c.text);
        FILE* to = std::tmpfile();
        EXPECT_EQ(copy_bytes_binary(from, 0, -1, to), static_cast<int64_t>(c.text.size()));
        EXPECT_EQ(all_of(to), c.text);
        std::fclose(to);

        to = std::tmpfile();
        // The same source stream was already read by the copy above; offset 0 takes it back to the
        // start, and a count of -1 runs to the end.
        EXPECT_EQ(copy_lines(from, 0, -1, to, nullptr), static_cast<int64_t>(c.text.size()));
        EXPECT_EQ(all_of(to), c.text);
        std::fclose(to);
        std::fclose(from);
    }
}

TEST(DeliveryCopy, AFinalNewlineIsAddedOnlyWhereItIsMissing) {
    struct Case {
        const char* text;
        const char* copied;
    };
    // Empty text stays empty: a line end completes an unfinished last line but does not create a
    // line.
    const Case cases[] = {{"a\nb", "a\nb\n"}, {"a\n", "a\n"}, {"", ""}};
    for (const Case& c : cases) {
        ScratchDir dir;
        GuiFake gui;
        FILE* into = std::tmpfile();
        EXPECT_EQ(copy_stream_file(dir.write("f", c.text), into, "r", true), 0);
        EXPECT_EQ(all_of(into), c.copied) << c.text;
        std::fclose(into);
    }
}

TEST(DeliveryCopy, CopyStreamFileRefusesWhatItCannotCopy) {
    ScratchDir dir;
    GuiFake gui;
    FILE* s = std::tmpfile();
    // An empty name is answered with printed text, not a box, so the three refusals after it
    // account for the three boxes counted below.
    EXPECT_EQ(copy_stream_file("", s, "r", false), -1);
    EXPECT_EQ(gui.rec().printed, win_catlookup(26824, __FILE__, __LINE__));
    EXPECT_EQ(copy_stream_file(dir.path(), s, "w", false), -1);
    EXPECT_EQ(copy_stream_file(dir.path() + "/missing", s, "r", false), -1);
    EXPECT_EQ(copy_stream_file(dir.path() + "/no/dir/f", s, "w", false), -1);
    ASSERT_EQ(gui.rec().boxes.size(), 3u);
    EXPECT_EQ(gui.rec().boxes[0].text,
              str_format(win_catlookup(26641, __FILE__, __LINE__), dir.path().c_str()));
    std::fclose(s);
}

TEST(DeliveryCopy, StandardStreamsStandInOnlyWhileSending) {
    ScratchDir dir;
    GuiFake gui;
    FILE* s = stream_of("x\n");
    // Not sending: "-" is a file of that name.
    char* old = get_current_dir_name();
    // The name "-" is relative, so the working directory is moved to the scratch folder for this
    // one copy and then put back.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(copy_stream_file("-", s, "w", false), 0);
    EXPECT_EQ(chdir(old), 0);
    std::free(old);
    EXPECT_EQ(ScratchDir::read(dir.path() + "/-"), "x\n");
    ov_engine().engine_flags |= EF_SEND_MODE;
    testing::internal::CaptureStdout();
    // With the send flag set, the same name and mode write to standard output instead of a file.
    EXPECT_EQ(copy_stream_file("-", s, "w", false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x\n");
    std::fclose(s);
}

TEST(DeliveryCopy, CopyBytesTakesARange) {
    FILE* from = stream_of("0123456789");
    struct Case {
        const char* what;
        int64_t offset, count;
        const char* copied;
    };
    // A negative offset means the current position and a negative count means up to the end; a
    // count of 0 copies nothing. Asking for 100 bytes from offset 8 of 10 yields 2, and the return
    // value is that real number.
    const Case cases[] = {
        {"a range", 2, 3, "234"},
        {"to the end", 7, -1, "789"},
        {"more than there is", 8, 100, "89"},
        {"from where the stream stands", -1, 2, "01"},
        {"nothing", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case with offset -1 needs this, since the stream would otherwise stand wherever the
        // case before left it.
        std::rewind(from);
        FILE* to = std::tmpfile();
        const int64_t n = copy_bytes(from, c.offset, c.count, to);
        EXPECT_EQ(n, static_cast<int64_t>(std::string(c.copied).size()));
        EXPECT_EQ(all_of(to), c.copied);
        std::fclose(to);
    }
    std::fclose(from);
}

TEST(DeliveryCopy, CopyLinesGoesThroughTheCallback) {
    const std::string text = "From a\nbody\nFrom b\nend";
    FILE* from = stream_of(text);
    std::vector<std::string> seen;
    // Declared outside the callback, so the text handed back in the action still exists after the
    // callback returns.
    std::string buffer;
    line_callback escape = [&](std::string_view line) {
        seen.emplace_back(line);
        buffer = line.substr(0, 5) == "From " ? ">" + std::string(line) : std::string(line);
        return LineAction{false, buffer};
    };
    FILE* to = std::tmpfile();
    // The result counts bytes taken from the source, not bytes written: 22 here, although the two
    // added ">" make the output 24.
    EXPECT_EQ(copy_lines(from, 0, -1, to, escape), static_cast<int64_t>(text.size()));
    EXPECT_EQ(all_of(to), ">From a\nbody\n>From b\nend");
    EXPECT_EQ(seen, (std::vector<std::string>{"From a\n", "body\n", "From b\n", "end"}));
    std::fclose(to);

    // A count cuts the last line; a stop ends the copy before its line is written.
    to = std::tmpfile();
    // From offset 2, "om a\n" uses 5 of the 7 bytes, which leaves 2 for "bo".
    EXPECT_EQ(copy_lines(from, 2, 7, to, nullptr), 7);
    EXPECT_EQ(all_of(to), "om a\nbo");
    std::fclose(to);
    to = std::tmpfile();
    line_callback stop_at_body = [](std::string_view line) {
        return LineAction{line == "body\n", line};
    };
    copy_lines(from, 0, -1, to, stop_at_body);
    EXPECT_EQ(all_of(to), "From a\n");
    std::fclose(to);

    int64_t lines = 0;
    // With no output stream the lines still pass through the callback and the bytes are still
    // counted; "end" without a line end is the fourth line.
    EXPECT_EQ(copy_lines(from, 0, -1, nullptr, count_lines_callback(lines)),
              static_cast<int64_t>(text.size()));
    EXPECT_EQ(lines, 4);
    std::fclose(from);
}

// A line split at a fixed width would reach the callback as two lines, and
// a "From " in its middle would be taken for a line of its own.
TEST(DeliveryCopy, ALongLineReachesTheCallbackWhole) {
    const std::string line = std::string(1000, 'x') + "From here\n";
    FILE* from = stream_of(line + "end\n");
    int64_t lines = 0;
    (void)copy_lines(from, 0, -1, nullptr, count_lines_callback(lines));
    // The 1010-byte first line counts once and "end" is the second; any split of the long line
    // would raise the count.
    EXPECT_EQ(lines, 2);
    std::fclose(from);
}

}  // namespace
