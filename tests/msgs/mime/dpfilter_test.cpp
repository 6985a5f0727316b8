/*
 * Runs the built-in base64, quoted-printable and uuencode filters, both on files and as bare
 * pipeline stages, and compares the results with outside tools, fixed strings and one another.
 * Opened with "w" a filter is pushed: bytes written pass through it into the file. Opened with "r"
 * it is pulled: reads draw the file's bytes through it. The helpers cover both directions with
 * chunk sizes from seeded generators, so a failing run can be repeated. The last output and the
 * error count are settled once the input has ended, so results are taken after that point.
 */
#include "msgs/mime/dpfilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "general/dputil.h"
#include "general/except.h"
#include "general/report.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

// Text with long and short lines, blanks at line ends, "From " and dots at
// line starts, "=" and 8-bit bytes: what the quoted-printable coder must
// treat with care.
std::string random_text(std::size_t n, unsigned seed) {
    // The last piece is added whole, so the text can run past n, by at most 89 bytes when that
    // piece is the run of 90 "z". Such a run is also longer than a coded line may be, which forces
    // soft line breaks.
    static const std::vector<std::string> pieces = {
        "word", " ", "\n", "From ", ".", "=", "\xe9t\xe9", "\t", std::string(90, 'z'), " \n"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += pieces[rng() % pieces.size()];
    return s;
}

// Writes `data` into an open "w" filtered file in chunks of random size.
void write_chunked(filtfunc_file& f, const std::string& data, unsigned seed) {
    std::mt19937 rng(seed);
    for (std::size_t at = 0; at < data.size();) {
        // Between 1 and 5000 bytes, cut to what is left. The 1 keeps a chunk from being empty, so
        // the loop moves on each time round.
        std::size_t n = std::min<std::size_t>(data.size() - at, 1 + rng() % 5000);
        dpipe_Write(*f.end, data.data() + at, n);
        at += n;
    }
}

// Reads an open "r" filtered file to its end in reads of random size.
std::string read_chunked(filtfunc_file& f, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    for (;;) {
        std::string buf(1 + rng() % 5000, '\0');
        std::size_t n = dpipe_Read(*f.end, buf.data(), buf.size());
        out.append(buf, 0, n);
        // A short read marks the end of the data. If the data ends exactly at the end of a buffer,
        // one more round reads 0 bytes, which is still short because a buffer holds at least 1.
        if (n < buf.size()) return out;
    }
}

struct Filtered {
    std::string out;
    int result = 0;
};

Filtered through_file_pushed(ScratchDir& dir, const char* command, const std::string& in,
                             unsigned seed) {
    std::string target = dir.path() + "/pushed";
    auto f = dpipeline_filtfunc_open(command, target.c_str(), "w");
    write_chunked(*f, in, seed);
    Filtered r;
    // The close must come before the file is read back: it pushes out what the filter still holds,
    // such as the "YQ==" of a lone "a".
    r.result = dpipeline_filtfunc_close(std::move(f));
    r.out = ScratchDir::read(target);
    return r;
}

Filtered through_file_pulled(ScratchDir& dir, const char* command, const std::string& in,
                             unsigned seed) {
    std::string source = dir.write("pulled", in);
    auto f = dpipeline_filtfunc_open(command, source.c_str(), "r");
    Filtered r;
    r.out = read_chunked(*f, seed);
    r.result = dpipeline_filtfunc_close(std::move(f));
    return r;
}

TEST(Dpfilter, Base64OfAMegabyteIsRestoredByCoreutilsAndLinesHold68) {
    const std::string tool = find_tool("base64");
    if (tool.empty()) GTEST_SKIP() << "base64 (coreutils) is not installed";
    ScratchDir dir;
    const std::string data = random_bytes(1 << 20, 1);
    Filtered pushed = through_file_pushed(dir, "mimencode -b", data, 2);
    EXPECT_EQ(pushed.result, 0);
    ToolRun run = run_tool({tool, "-d"}, pushed.out);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == data);
    auto lines = lines_of(pushed.out);
    ASSERT_GT(lines.size(), 1u);
    // A line of 68 characters is 17 groups of four and carries 51 bytes. 1048576 bytes fill 20560
    // lines and leave 16 bytes, which make a last line of 24 characters, so the last line is
    // checked apart.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 68u) << "line " << i;
    EXPECT_LE(lines.back().size(), 68u);
    EXPECT_NE(pushed.out.back(), '\n') << "no line end after the last line";

    EXPECT_TRUE(through_file_pulled(dir, "mimencode -b", data, 3).out == pushed.out);
}

TEST(Dpfilter, UuencodeIsRestoredBySharutilsAndNamesTheFile) {
    const std::string tool = find_tool("uudecode");
    if (tool.empty()) GTEST_SKIP() << "uudecode (sharutils) is not installed";
    ScratchDir dir;
    const std::string data = random_bytes(200000, 4);
    std::string source = dir.write("data.bin", data);
    for (const char* mode : {"r", "w"}) {
        std::string text;
        if (*mode == 'r') {
            auto f = dpipeline_filtfunc_open("uuenpipe", source.c_str(), "r");
            text = read_chunked(*f, 5);
            EXPECT_EQ(dpipeline_filtfunc_close(std::move(f)), 0);
        } else {
            // Written, the "begin" line names the file written.
            std::string target = dir.path() + "/data.uu";
            auto f = dpipeline_filtfunc_open("uuenpipe", target.c_str(), "w");
            write_chunked(*f, data, 6);
            EXPECT_EQ(dpipeline_filtfunc_close(std::move(f)), 0);
            text = ScratchDir::read(target);
        }
        std::string first = text.substr(0, text.find('\n'));
        // The name is the last part of the path without its directory. It differs by direction,
        // and "-o" below makes uudecode write to "restored" whatever the line says.
        EXPECT_EQ(first, *mode == 'r' ? "begin 644 data.bin" : "begin 644 data.uu");
        std::string restored = dir.path() + "/restored";
        ToolRun run = run_tool({tool, "-o", restored}, text);
        EXPECT_EQ(run.status, 0) << mode;
        EXPECT_TRUE(ScratchDir::read(restored) == data) << mode;
    }
}

TEST(Dpfilter, QuotedPrintableIsRestoredByQprint) {
    const std::string tool = find_tool("qprint");
    if (tool.empty()) GTEST_SKIP() << "qprint is not installed";
    ScratchDir dir;
    const std::string text = random_text(100000, 7);
    Filtered enc = through_file_pushed(dir, "mimencode -q", text, 8);
    for (const auto& line : lines_of(enc.out)) ASSERT_LE(line.size(), 76u);
    ToolRun run = run_tool({tool, "-d"}, enc.out);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == text);
}

TEST(Dpfilter, AStrayCharacterLosesNothingElseAndIsReportedAtClose) {
    ScratchDir dir;
    const std::string data = random_bytes(30000, 9);
    std::string coded = through_file_pushed(dir, "mimencode -b", data, 10).out;
    coded.insert(coded.size() / 2, "*");
    for (bool pushed : {true, false}) {
        // A new fake in each round starts with no boxes, so the count of exactly one belongs to
        // this direction alone.
        GuiFake gui;
        Filtered dec = pushed ? through_file_pushed(dir, "mimencode -b -u", coded, 11)
                              : through_file_pulled(dir, "mimencode -b -u", coded, 12);
        EXPECT_TRUE(dec.out == data) << "every other byte decoded";
        EXPECT_EQ(dec.result, 1);
        ASSERT_EQ(gui.rec().boxes.size(), 1u);
        EXPECT_EQ(gui.rec().boxes[0].level, MSG_WARNING);
        EXPECT_NE(gui.rec().boxes[0].text.find("mimencode -b -u: 1 errors"), std::string::npos)
            << gui.rec().boxes[0].text;
    }
}

TEST(Dpfilter, TextThatWasNeverUuencodedIsAnError) {
    ScratchDir dir;
    GuiFake gui;
    Filtered dec = through_file_pushed(dir, "uudepipe", "just some text\n", 13);
    EXPECT_EQ(dec.out, "");
    EXPECT_EQ(dec.result, 1);
    EXPECT_EQ(gui.rec().boxes.size(), 1u);
}

TEST(Dpfilter, TheFinishingOutputReachesTheFile) {
    struct Case {
        const char* command;
        std::string in;
        std::string out;
    };
    // The inputs are short enough that the output hangs on what the filter does at the end. A
    // single "a" (0x61) gives the six-bit values 24 and 16, "Y" and "Q", and then two pad
    // characters; the encoder cannot write them until it knows that no byte follows.
    const Case cases[] = {
        {"mimencode -b", "abc", "YWJj"},
        {"mimencode -b", "a", "YQ=="},
        {"uuenpipe", "", "begin 644 pushed\n`\nend\n"},
        {"mimencode -q", "trailing \n", "trailing=20\n"},
        {"mimencode -b -u", "YQ==", "a"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        Filtered r = through_file_pushed(dir, c.command, c.in, 14);
        EXPECT_EQ(r.out, c.out) << c.command << " of \"" << c.in << '"';
        EXPECT_EQ(r.result, 0);
    }
}

// Each filter, run as a pipeline stage with chunks of random size in either
// direction, gives what the whole input in one piece gives.
struct Feed {
    const std::string* data;
    std::size_t at = 0;
    std::mt19937 rng;
};

void feed_writer(dpipe& p, void* d) {
    auto& f = *static_cast<Feed*>(d);
    // Called when the pipe needs data, it delivers one chunk per call. The close at the end tells
    // the reader that no more will come; with empty data it happens on the first call.
    if (f.at == f.data->size()) {
        dpipe_Close(p);
        return;
    }
    std::size_t n = std::min<std::size_t>(f.data->size() - f.at, 1 + f.rng() % 3000);
    dpipe_Write(p, f.data->data() + f.at, n);
    f.at += n;
}

struct StageRun {
    std::string out;
    std::int64_t errors = 0;
    std::size_t most_buffered = 0;  // push: the most any pipe held after a write
};

StageRun run_pushed(const filter_entry& e, const std::string& in, unsigned seed) {
    StageRun r;
    // The same name is given in the pushed, pulled and direct runs, because uuenpipe puts a file
    // name into its "begin" line and the outputs are compared whole.
    filtstate* st = e.new_state(nullptr, "x.bin");
    dpipeline pl;
    dpipeline_Init(pl, dputil_DpipeToBufReader, &r.out, nullptr, nullptr);
    dpipeline_Append(pl, e.filter, st, e.free_state);
    std::mt19937 rng(seed);
    for (std::size_t at = 0; at < in.size();) {
        // The largest chunk is 4096 bytes, the limit against which most_buffered is checked later.
        // Raising one means raising the other.
        std::size_t n = std::min<std::size_t>(in.size() - at, 1 + rng() % 4096);
        dpipe_Write(dpipeline_WriteEnd(pl), in.data() + at, n);
        at += n;
        for (const auto& p : pl.pipes)
            if (p) r.most_buffered = std::max(r.most_buffered, p->available);
    }
    dpipe_Close(dpipeline_WriteEnd(pl));
    (void)dpipe_Drain(dpipeline_ReadEnd(pl));
    // The state was handed to the pipeline together with its free function, so the count is copied
    // while pl still exists.
    r.errors = st->errors;
    return r;
}

StageRun run_pulled(const filter_entry& e, const std::string& in, unsigned seed) {
    StageRun r;
    filtstate* st = e.new_state(nullptr, "x.bin");
    Feed feed{&in, 0, std::mt19937(seed)};
    dpipeline pl;
    // The pipeline has a writer and no reader here: a read at its end makes feed_writer supply
    // input on demand, the reverse of run_pushed.
    dpipeline_Init(pl, nullptr, nullptr, feed_writer, &feed);
    dpipeline_Prepend(pl, e.filter, st, e.free_state);
    // Another seed than the feed's, so that the sizes read do not simply repeat the sizes written.
    std::mt19937 rng(seed + 1);
    for (;;) {
        std::string buf(1 + rng() % 3000, '\0');
        std::size_t n = dpipe_Read(dpipeline_ReadEnd(pl), buf.data(), buf.size());
        r.out.append(buf, 0, n);
        if (n < buf.size()) break;
    }
    r.errors = st->errors;
    return r;
}

TEST(Dpfilter, ChunkSizesChangeNothingPushedOrPulled) {
    const std::string bin = random_bytes(60000, 15);
    const std::string text = random_text(60000, 16);
    auto encoded = [&](const char* command, const std::string& in) {
        return run_pulled(*filtfunc_Find(command), in, 0).out;
    };
    // Both marks land inside a group of four, where a decoder could lose its place. A coded line
    // takes 69 characters with its line end, so position 1000 is 34 characters into the fifteenth
    // line, two characters into a group.
    std::string damaged64 = encoded("mimencode -b", bin);
    damaged64.insert(1000, "*");
    damaged64.insert(30000, "\x80");
    const struct {
        const char* command;
        std::string in;
        std::int64_t errors;
    } cases[] = {
        {"mimencode -b", bin, 0},
        {"mimencode -b -u", encoded("mimencode -b", bin), 0},
        {"mimencode -b -u", damaged64, 2},
        {"mimencode -q", text, 0},
        {"mimencode -q -u", encoded("mimencode -q", text) + "=Z", 1},
        {"uuenpipe", bin, 0},
        {"uudepipe", "junk before\n" + encoded("uuenpipe", bin), 0},
    };
    for (const auto& c : cases) {
        const filter_entry& e = *filtfunc_Find(c.command);
        StageRun whole;
        {
            // The reference run calls the filter directly, without a pipeline. The input is
            // complete and closed beforehand, and the filter is called again until it closes its
            // output.
            filtstate* st = e.new_state(nullptr, "x.bin");
            dpipe in, out;
            dpipe_Write(in, c.in.data(), c.in.size());
            dpipe_Close(in);
            while (!out.closed) e.filter(in, out, st);
            for (dpipe_block b; !(b = dpipe_Get(out)).empty();) whole.out += b;
            whole.errors = st->errors;
            // No pipeline owns this state, so it is freed by hand, after its error count has been
            // copied.
            filtstate_Free(e.filter, st);
        }
        EXPECT_EQ(whole.errors, c.errors) << c.command;
        for (unsigned seed : {21u, 22u, 23u}) {
            StageRun pushed = run_pushed(e, c.in, seed);
            StageRun pulled = run_pulled(e, c.in, seed);
            EXPECT_TRUE(pushed.out == whole.out) << c.command << " pushed, seed " << seed;
            EXPECT_TRUE(pulled.out == whole.out) << c.command << " pulled, seed " << seed;
            EXPECT_EQ(pushed.errors, whole.errors) << c.command;
            EXPECT_EQ(pulled.errors, whole.errors) << c.command;
            // Pushed, each write runs straight through to the reader: no pipe
            // keeps more than one write's worth, whatever the input's length.
            EXPECT_LE(pushed.most_buffered, 4096u) << c.command;
        }
    }
}

TEST(Dpfilter, PushedMemoryStaysFlatAndBytesReachTheFileAsTheyCome) {
    ScratchDir dir;
    std::string target = dir.path() + "/flat";
    auto f = dpipeline_filtfunc_open("mimencode -b", target.c_str(), "w");
    const std::string data = random_bytes(1 << 20, 17);
    std::size_t most = 0, segs = 0;
    // The megabyte is 256 writes of exactly 4096 bytes, so no write runs past the data. After the
    // first one the file position must be at least 4096 / 3 * 4 * 0.99, which is 5405; the one
    // percent leaves room for bytes the encoder still holds back.
    for (std::size_t at = 0; at < data.size(); at += 4096) {
        dpipe_Write(*f->end, data.data() + at, 4096);
        for (const auto& p : f->pipeline.pipes) {
            most = std::max(most, p->available);
            segs = std::max(segs, p->segments.size());
        }
        // What was written so far is in the file (or its stdio buffer).
        ASSERT_GE(std::ftell(f->file), static_cast<long>((at + 4096) / 3 * 4 * 0.99));
    }
    EXPECT_LE(most, 4096u);
    EXPECT_LE(segs, 2u);
    EXPECT_EQ(dpipeline_filtfunc_close(std::move(f)), 0);
}

TEST(Dpfilter, TwoFilteredFilesOpenAtOnceDoNotMix) {
    ScratchDir dir;
    const std::string a = random_bytes(50000, 18), b = random_bytes(40000, 19);
    std::string pa = dir.path() + "/a.b64", pb = dir.path() + "/b.uu";
    auto fa = dpipeline_filtfunc_open("mimencode -b", pa.c_str(), "w");
    auto fb = dpipeline_filtfunc_open("uuenpipe", pb.c_str(), "w");
    // The writes alternate between the two files, so state shared between filters would spoil at
    // least one output. b is 10000 bytes shorter and stops after 40 rounds.
    for (std::size_t i = 0; i < 50; ++i) {
        dpipe_Write(*fa->end, a.data() + i * 1000, 1000);
        if (i < 40) dpipe_Write(*fb->end, b.data() + i * 1000, 1000);
    }
    // A third one, read, while both are still open.
    std::string bcopy = dir.write("b.bin", b);
    auto fr = dpipeline_filtfunc_open("uuenpipe", bcopy.c_str(), "r");
    std::string read_b = read_chunked(*fr, 20);
    EXPECT_EQ(dpipeline_filtfunc_close(std::move(fr)), 0);
    EXPECT_EQ(dpipeline_filtfunc_close(std::move(fb)), 0);
    EXPECT_EQ(dpipeline_filtfunc_close(std::move(fa)), 0);

    EXPECT_TRUE(ScratchDir::read(pa) == run_pulled(*filtfunc_Find("mimencode -b"), a, 1).out);
    std::string uu = ScratchDir::read(pb);
    EXPECT_EQ(uu.substr(0, uu.find('\n')), "begin 644 b.uu");
    // The "begin" lines name different files, b.uu and b.bin, so the comparison starts at the
    // first line end.
    EXPECT_TRUE(uu.substr(uu.find('\n')) == read_b.substr(read_b.find('\n')));
}

TEST(Dpfilter, CommandsAreFoundOnlyAsWrittenAndOpenFailuresRaise) {
    for (const char* found : {"mimencode -b", "mimencode -b -u", "mimencode -q", "mimencode -q -u",
                              "uuenpipe", "uudepipe"}) {
        const filter_entry* e = filtfunc_Find(found);
        ASSERT_NE(e, nullptr) << found;
        EXPECT_STREQ(e->command, found);
    }
    // Near misses: other case, a doubled or trailing blank, and a bare "mimencode" without its
    // option. The lookup compares the whole string.
    for (const char* not_found :
         {"MIMENCODE -b", "mimencode  -b", "mimencode -b ", "", "uuencode", "mimencode"})
        EXPECT_EQ(filtfunc_Find(not_found), nullptr) << '"' << not_found << '"';

    ScratchDir dir;
    std::string some = dir.write("some", "x");
    const struct {
        const char* command;
        std::string name;
        const char* mode;
        std::string raised;  // the name of a named exception
        int error_number;     // the number of a system error
    } cases[] = {
        {"Mimencode -b", some, "r", filtfunc_err_Unknown, 0},
        {"mimencode -b", some, "a", dputil_err_BadDirection, 0},
        {"mimencode -b", dir.path() + "/missing", "r", "", ENOENT},
    };
    for (const auto& c : cases) {
        const Raised r =
            raised_error([&] { (void)dpipeline_filtfunc_open(c.command, c.name.c_str(), c.mode); });
        // A system error is told by its number, so its name is left unchecked; a named exception
        // has the number 0.
        if (c.error_number == 0) {
            EXPECT_EQ(r.name, c.raised) << c.command << " " << c.mode;
        }
        EXPECT_EQ(r.error_number, c.error_number) << c.command << " " << c.mode;
        EXPECT_EQ(r.value, "dpipeline_filtfunc_open");
    }

    // A write that fails at the end is raised, not reported as success.
    const Raised full = raised_error([] {
        // On Linux /dev/full can be opened, but writing to it fails with ENOSPC. The four
        // characters "YWJj" can wait in the stdio buffer until the close flushes them, so the
        // close has to pass that failure on.
        auto f = dpipeline_filtfunc_open("mimencode -b", "/dev/full", "w");
        dpipe_Write(*f->end, "abc", 3);
        (void)dpipeline_filtfunc_close(std::move(f));
    });
    EXPECT_EQ(full.error_number, ENOSPC);
}

}  // namespace
