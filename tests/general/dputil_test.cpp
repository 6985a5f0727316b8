/*
 * Checks the helpers that connect byte pipes to strings, line readers, other pipes and stdio
 * files. Data is compared byte for byte with what was put in, and failures must surface as
 * exceptions carrying the system's error text, not pass for the end of the data. Tests that need
 * real files share a fixture that gives each test its own temporary directory and removes it
 * afterwards. The random data can be generated again for comparison, because the same size and
 * seed give the same bytes.
 */
#include "general/dputil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "general/except.h"
#include "support/test_util.h"

namespace {

class DputilFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place and creates the directory, so the
        // template has to be a writable string and holds the real name afterwards.
        std::string tmpl = ::testing::TempDir() + "dputil-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // Files go first, since rmdir removes only an empty directory. A name that was never
        // created, or was recorded twice, just makes remove fail, and that result is ignored.
        for (const auto& f : made_) std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    // Records the name for cleanup without creating the file, so a file made directly inside dir_
    // without this method would keep the directory from being removed.
    std::string path(const std::string& name) {
        made_.push_back(dir_ + "/" + name);
        return made_.back();
    }
    std::string make(const std::string& name, const std::string& content) {
        std::string p = path(name);
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Gives -1 for a path that cannot be examined, which tells a missing file from an empty one.
    static off_t size_of(const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? st.st_size : -1;
    }

    std::string dir_;
    std::vector<std::string> made_;
};

// The size counts a terminator as in C, so a call returns at most n - 1 bytes: with n = 512, 600
// letters and a newline split into 511 and 89 plus the newline. CR, LF and CR LF each end a line
// and come back as a single newline. A last line without an end is returned as it is, and a zero
// byte is ordinary data.
TEST(Dputil, FgetsSplitsLinesAtEveryLineEndAndAtTheBufferSize) {
    struct Case {
        std::string in;
        std::size_t n;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {std::string(600, 'x') + "\n", 512, {std::string(511, 'x'), std::string(89, 'x') + "\n"}},
        {"a\r\nb\n", 512, {"a\n", "b\n"}},
        {"a\rb", 512, {"a\n", "b"}},
        {"a\r", 512, {"a\n"}},
        {"", 512, {}},
        {"\n\n", 512, {"\n", "\n"}},
        {"abc", 2, {"a", "b", "c"}},
        {std::string("a\0b\n", 4), 512, {std::string("a\0b\n", 4)}},
    };
    for (const auto& c : cases) {
        auto p = dputil_StrToDpipe(c.in);
        std::vector<std::string> got;
        while (auto line = dputil_fgets(*p, c.n)) got.push_back(*line);
        EXPECT_EQ(got, c.lines) << '"' << c.in << '"';
    }
    auto p = dputil_StrToDpipe("abc");
    // With n = 1 there is no room for data, so the result is an empty string and the pipe keeps
    // its 3 bytes. In the loop above this would repeat forever, hence the separate check.
    EXPECT_EQ(dputil_fgets(*p, 1), std::string());
    EXPECT_EQ(p->available, 3u);
}

// An empty line yields an empty string, while the end of the data yields no value. That is why the
// second case ends with an empty entry and the empty input produces no lines at all.
TEST(Dputil, GetLineTakesLinesOfAnyLengthWithoutTheirEnd) {
    struct Case {
        std::string in;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {std::string(100000, 'y') + "\r\nz", {std::string(100000, 'y'), "z"}},
        {"a\rb\nc\r\n\r\n", {"a", "b", "c", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto p = dputil_StrToDpipe(c.in);
        std::vector<std::string> got;
        while (auto line = dputil_GetLine(*p)) got.push_back(*line);
        EXPECT_EQ(got, c.lines);
    }
}

// Gives its text once, then raises.
void give_then_raise(dpipe& p, void* text) {
    auto& t = *static_cast<std::string*>(text);
    if (t.empty()) except_Raise("disk on fire", "give_then_raise");
    dpipe_Write(p, t.data(), t.size());
    t.clear();
}

// A line reader that needs more input than the pipe can supply must leave every byte in place,
// including those the writer added during the call. The cases ending in CR are the delicate ones:
// the reader has to look at the next byte to see whether an LF belongs to the line end, and when
// that fails the CR must go back too.
TEST(Dputil, ALineReaderThatThePipeInterruptsPutsItsBytesBack) {
    using Reader = void (*)(dpipe&);
    const Reader get_line = [](dpipe& p) { (void)dputil_GetLine(p); };
    const Reader fgets = [](dpipe& p) { (void)dputil_fgets(p, 100); };
    struct Case {
        const char* name;
        Reader read;
        std::string in;           // in the pipe before the read
        std::string from_writer;  // given by the writer, which then raises; none when empty
        const char* raised;
        std::string left;
    };
    const Case cases[] = {
        {"GetLine without writer", get_line, "abc", "", dpipe_err_NoWriter, "abc"},
        {"GetLine without writer after a CR", get_line, "abc\r", "", dpipe_err_NoWriter, "abc\r"},
        {"GetLine when the writer raises", get_line, "ab", "cd", "disk on fire", "abcd"},
        {"fgets without writer", fgets, "abc", "", dpipe_err_NoWriter, "abc"},
        {"fgets without writer after a CR", fgets, "ab\r", "", dpipe_err_NoWriter, "ab\r"},
        {"fgets when the writer raises after a CR", fgets, "a", "b\r", "disk on fire", "ab\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dpipe p;
        std::string writer_text = c.from_writer;
        // The comma keeps both assignments under the if. With no text the pipe stays without a
        // writer, and the read raises for that reason instead.
        if (!c.from_writer.empty()) p.writer = give_then_raise, p.writer_data = &writer_text;
        dpipe_Write(p, c.in.data(), c.in.size());
        EXPECT_EQ(raised([&] { c.read(p); }).first, c.raised);
        EXPECT_EQ(p.available, c.left.size());
        // Only the close makes the final read independent of the writer, which would raise again
        // if asked for more.
        dpipe_Close(p);
        std::string left(p.available, '\0');
        left.resize(dpipe_Read(p, left.data(), left.size()));
        EXPECT_EQ(left, c.left);
    }
}

// Holds two string pipes at once and reads them in turn, which would mix up the texts if the pipes
// shared any storage.
TEST(Dputil, EachStringPipeIsItsOwn) {
    auto a = dputil_StrToDpipe("first");
    auto b = dputil_StrToDpipe("second");
    EXPECT_TRUE(a->closed);
    EXPECT_EQ(dputil_GetLine(*a), "first");
    EXPECT_EQ(dputil_GetLine(*b), "second");
}

TEST(Dputil, BufferSinkGrowsWithWhatIsFlushed) {
    std::string buf = "kept:";
    auto p = dputil_DpipeToBuf(buf);
    std::string data = random_bytes(100000, 1);
    for (std::size_t at = 0; at < data.size(); at += 777)
        dpipe_Write(*p, data.data() + at, std::min<std::size_t>(777, data.size() - at));
    // Hands over whatever is still in the pipe, so the comparison does not depend on which of the
    // 777-byte writes have already reached the buffer.
    dpipe_Flush(*p);
    EXPECT_EQ(buf, "kept:" + data);
}

// The 3000 bytes sit in segments of 2048 and 952. The first block must reach the second pipe with
// its buffer address unchanged, so it was moved and not copied. The target holds a plain pointer
// to the source, which therefore has to live at least as long.
TEST(Dputil, PipeToPipeMovesBlocksAndClosesAtTheSourcesEnd) {
    auto src = dputil_StrToDpipe(random_bytes(3000, 2));
    const char* first = src->segments.front().buf.data();
    auto dst = dputil_Create(nullptr, nullptr, dputil_DpipeToDpipe, src.get(), false);
    dpipe_block b = dpipe_Get(*dst);
    EXPECT_EQ(b.data(), first);
    EXPECT_EQ(b, random_bytes(3000, 2).substr(0, 2048));
    EXPECT_EQ(dpipe_Get(*dst), random_bytes(3000, 2).substr(2048));
    EXPECT_TRUE(dpipe_Eof(*dst));
    EXPECT_TRUE(dst->closed);
}

TEST_F(DputilFiles, AFileReadThroughItsPipeIsRestoredExactly) {
    std::string data = random_bytes(1 << 20, 3);
    std::string p = make("in", data);
    dputil_file in = dputil_fopen(p.c_str(), "r");
    std::string out;
    // dpipe_Get returns an empty block only at the end of the file, so that ends the loop without
    // a separate check.
    for (dpipe_block b; !(b = dpipe_Get(*in)).empty();) out += b;
    EXPECT_EQ(out, data);
    EXPECT_TRUE(dpipe_Eof(*in));
    dputil_fclose(std::move(in));
}

// With w the pipe passes full segments on during the write, while with w+ it holds everything
// until the file is closed. 5000 bytes become segments of 2048, 2048 and 904, all of them full, so
// in the first mode nothing is left waiting.
TEST_F(DputilFiles, WriteModesDecideWhenBytesReachTheFile) {
    std::string data = random_bytes(5000, 4);
    for (const char* mode : {"w", "w+"}) {
        std::string p = path(std::string("out") + mode);
        dputil_file out = dputil_fopen(p.c_str(), mode);
        dpipe_Write(*out, data.data(), data.size());
        // Empties the stdio buffer so that the file size shows what the pipe has handed over, not
        // what stdio has chosen to write.
        std::fflush(static_cast<FILE*>(out->reader_data));
        if (std::string(mode) == "w")
            EXPECT_EQ(size_of(p), 5000) << "every full segment goes out at once";
        else
            EXPECT_EQ(size_of(p), 0) << "held until the close";
        dputil_fclose(std::move(out));
        EXPECT_EQ(slurp(p), data) << mode;
    }
    std::string p = make("app", "head:");
    dputil_file app = dputil_fopen(p.c_str(), "a");
    dpipe_Write(*app, "tail", 4);
    dputil_fclose(std::move(app));
    EXPECT_EQ(slurp(p), "head:tail");
}

TEST_F(DputilFiles, OpenFailuresRaise) {
    auto [name, value] = raised([&] { (void)dputil_fopen(path("x").c_str(), "x"); });
    EXPECT_EQ(name, dputil_err_BadDirection);
    EXPECT_EQ(value, "dputil_fopen");
    // A bad mode must be rejected before the file system is touched.
    EXPECT_EQ(size_of(path("x")), -1) << "nothing was created";

    // Structured bindings cannot be declared a second time under the same names, so std::tie
    // assigns the new pair to the existing ones.
    std::tie(name, value) = raised([&] { (void)dputil_fopen(path("missing").c_str(), "r"); });
    EXPECT_EQ(name, std::strerror(ENOENT));
    EXPECT_EQ(value, "dputil_fopen");
}

TEST_F(DputilFiles, ReadAndWriteErrorsRaiseInsteadOfEndingTheData) {
    // A directory opens for reading but every read fails.
    dputil_file d = dputil_fopen(dir_.c_str(), "r");
    auto [name, value] = raised([&] { (void)dpipe_Getchar(*d); });
    EXPECT_EQ(name, std::strerror(EISDIR));
    EXPECT_EQ(value, "dputil_FILEtoDpipe");
    // The pipe must stay open after the failed read. A closed one would tell a later reader that
    // the data had ended normally.
    EXPECT_FALSE(d->closed);
    dputil_fclose(std::move(d));

    // A full device: the write fails when stdio hands the bytes on, at the
    // latest when the file is closed.
    std::tie(name, value) = raised([] {
        dputil_file full = dputil_fopen("/dev/full", "w");
        std::string data(100000, 'f');
        dpipe_Write(*full, data.data(), data.size());
        dputil_fclose(std::move(full));
    });
    EXPECT_EQ(name, std::strerror(ENOSPC));
    // Which call fails depends on when stdio passes its buffer to the device, so either name is
    // accepted.
    EXPECT_TRUE(value == "dputil_DpipeToFILE" || value == "dputil_fclose") << value;
}

// Writing to a stream opened for reading sets its error flag before the pipe is involved. The
// reader callback must notice the flag, report EIO and leave the 4 bytes in the pipe.
TEST_F(DputilFiles, AFileThatAlreadyFailedKeepsTheBytesAndRaises) {
    std::string p = make("ro", "x");
    FILE* f = std::fopen(p.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::fputc('y', f);  // sets the error flag
    ASSERT_TRUE(std::ferror(f));
    auto pipe = dputil_Create(dputil_DpipeToFILE, f, nullptr, nullptr, false);
    dpipe_Write(*pipe, "data", 4);
    auto [name, value] = raised([&] { dpipe_Flush(*pipe); });
    EXPECT_EQ(name, std::strerror(EIO));
    EXPECT_EQ(value, "dputil_DpipeToFILE");
    EXPECT_EQ(pipe->available, 4u);
    std::fclose(f);
}

// An offset of -1 copies from the current position and a length of -1 copies to the end. A range
// that runs past the end is cut short: 100 bytes from 2990 give the last 10 of 3000, and a start
// at 5000 gives none.
TEST_F(DputilFiles, RangeCopiesWhatWasAskedAndCountsIt) {
    std::string data = random_bytes(3000, 5);
    std::string p = make("range", data);
    struct Case {
        std::int64_t offset, length;
        std::int64_t skip_first;  // read before the call, for a negative offset
        std::string expect;
    };
    const Case cases[] = {
        {2, 5, 0, data.substr(2, 5)},        {100, -1, 0, data.substr(100)},
        {-1, 600, 10, data.substr(10, 600)}, {0, 0, 0, ""},
        {2990, 100, 0, data.substr(2990)},   {5000, 10, 0, ""},
    };
    for (const auto& c : cases) {
        FILE* f = std::fopen(p.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::string skipped(static_cast<std::size_t>(c.skip_first), '\0');
        ASSERT_EQ(std::fread(skipped.data(), 1, skipped.size(), f), skipped.size());
        std::string buf;
        auto pipe = dputil_DpipeToBuf(buf);
        // This byte is in the pipe before the copy, so it has to come out ahead of the copied data
        // but stay out of the returned count.
        dpipe_Write(*pipe, "<", 1);
        std::int64_t n = dputil_FILErangeToDpipe(f, c.offset, c.length, *pipe);
        EXPECT_EQ(n, static_cast<std::int64_t>(c.expect.size())) << c.offset << "," << c.length;
        EXPECT_EQ(buf, "<" + c.expect) << "flushed at the end";
        std::fclose(f);
    }
}

TEST_F(DputilFiles, RangeCopyRaisesOnSeekAndReadErrors) {
    std::string buf;
    auto pipe = dputil_DpipeToBuf(buf);
    int fds[2];
    // The leading colons are required, because the local variable pipe hides the system call of
    // the same name.
    ASSERT_EQ(::pipe(fds), 0);
    FILE* unseekable = fdopen(fds[0], "r");
    // An offset of 0 is still a request to seek, which the read end of a system pipe refuses with
    // ESPIPE.
    auto [name, value] = raised([&] { (void)dputil_FILErangeToDpipe(unseekable, 0, 10, *pipe); });
    EXPECT_EQ(name, std::strerror(ESPIPE));
    EXPECT_EQ(value, "dputil_FILErangeToDpipe");
    std::fclose(unseekable);
    // Closing the stream released only fds[0], so the write end needs its own close.
    close(fds[1]);

    FILE* d = std::fopen(dir_.c_str(), "r");
    ASSERT_NE(d, nullptr);
    // The negative offset skips the seek, so the call gets as far as reading, and reading a
    // directory fails with EISDIR.
    std::tie(name, value) = raised([&] { (void)dputil_FILErangeToDpipe(d, -1, -1, *pipe); });
    EXPECT_EQ(name, std::strerror(EISDIR));
    std::fclose(d);
}

}  // namespace
