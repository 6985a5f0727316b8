/*
 * Exercises a byte pipe that stores its data in segments, from how segments are sized to how
 * callbacks fill and empty it. Writes and puts add bytes at the tail, ungets add them at the head,
 * and the available, read_count and written_count fields have to agree with that traffic. A flush
 * runs the reader callback and a read that runs short runs the writer callback, so many tests pass
 * dpipe_Init a small callback whose state is a local reached through the data pointer. Pipes are
 * closed before read_all empties them, because reading an open, empty pipe without a writer raises
 * instead of returning -1.
 */
#include "general/dpipe.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "general/except.h"
#include "support/test_util.h"

namespace {

// Since 7 and 256 share no factor, the sequence passes through all 256 byte values, zero and 0xff
// included, before it repeats. Different seeds start it at different points: seed 0 gives 0, 7, 14
// and seed 1 gives 1, 8, 15.
std::string pattern(std::size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xff);
    return s;
}

// Reports the capacity of each segment's buffer, not the number of unread bytes in it: a single
// 100-byte write shows up as 512.
std::vector<std::size_t> seg_sizes(const dpipe& p) {
    std::vector<std::size_t> v;
    for (const auto& s : p.segments) v.push_back(s.buf.size());
    return v;
}

// Stops at -1, which dpipe_Getchar returns only for a closed and empty pipe, so the caller closes
// the pipe first. The int keeps a 0xff byte (255) distinct from that end value.
std::string read_all(dpipe& p) {
    std::string out;
    for (int c; (c = dpipe_Getchar(p)) != -1;) out.push_back(static_cast<char>(c));
    return out;
}

struct Recorder {
    std::string got;
    std::vector<std::size_t> available_at_call;
};

// Notes how much was waiting before taking anything, then takes one block. The list therefore
// shows both how often the reader ran and how full the pipe was each time.
void record_reader(dpipe& p, void* data) {
    auto& r = *static_cast<Recorder*>(data);
    r.available_at_call.push_back(p.available);
    r.got += dpipe_Get(p);
}

// New segments hold at least 512 and at most 2048 bytes, and otherwise just what is left to store.
// Writing 3000 gives 2048 and 952. Writing 300 twice puts 212 bytes of the second write into the
// free tail of the first 512-byte segment, and the last 88 open another one of 512.
TEST(Dpipe, WritesFillTheTailBeforeSizingNewSegmentsToTheData) {
    struct Case {
        std::vector<std::size_t> writes;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {{3000}, {2048, 952}}, {{100, 1}, {512}},           {{512, 1}, {512, 512}},
        {{700}, {700}},        {{5000}, {2048, 2048, 904}}, {{300, 300}, {512, 512}},
    };
    for (const auto& c : cases) {
        dpipe p;
        std::string all;
        for (std::size_t n : c.writes) {
            // Seeding with the bytes written so far makes the second write differ from the first,
            // so swapped writes would show in the final comparison.
            std::string s = pattern(n, static_cast<int>(all.size()));
            dpipe_Write(p, s.data(), s.size());
            all += s;
        }
        EXPECT_EQ(seg_sizes(p), c.sizes) << c.writes.size() << " writes, first " << c.writes[0];
        EXPECT_EQ(p.available, all.size());
        EXPECT_EQ(p.written_count, static_cast<std::int64_t>(all.size()));
        dpipe_Close(p);
        EXPECT_EQ(read_all(p), all);
    }
}

TEST(Dpipe, AutoflushRunsOnceTheWholeWriteIsStoredAndEmptiesThePipe) {
    Recorder r;
    dpipe p;
    dpipe_Init(p, record_reader, &r, nullptr, nullptr, true);
    std::string s = pattern(3000);
    dpipe_Write(p, s.data(), s.size());
    // The first call sees all 3000 bytes, which proves that no flush ran halfway through the
    // write. It takes the 2048-byte segment, and the flush goes on with the 952 that remain.
    EXPECT_EQ(r.available_at_call, (std::vector<std::size_t>{3000, 952}));
    EXPECT_EQ(r.got, s);
    EXPECT_EQ(p.available, 0u);

    // A small write into a segment that is not full waits.
    Recorder q;
    // Initialising the same pipe again swaps in a fresh recorder, so the calls counted below
    // belong to this part alone.
    dpipe_Init(p, record_reader, &q, nullptr, nullptr, true);
    dpipe_Write(p, s.data(), 100);
    dpipe_Putchar(p, 'x');
    EXPECT_TRUE(q.available_at_call.empty());
    // 100 + 1 + 411 = 512, exactly the smallest segment size, so this is the write that triggers
    // the flush.
    dpipe_Write(p, s.data(), 411);  // fills the segment
    EXPECT_EQ(q.available_at_call, (std::vector<std::size_t>{512}));
}

// A byte of 0xff stored in a signed char would read back as -1, the value that marks the end. The
// pipe has to return it as 255 from both peek and get, and give -1 only once it is closed and
// empty.
TEST(Dpipe, ByteFFIsAValueNotTheEnd) {
    dpipe p;
    dpipe_Putchar(p, 0xff);
    EXPECT_EQ(dpipe_Peekchar(p), 255);
    EXPECT_FALSE(dpipe_Eof(p));
    EXPECT_EQ(dpipe_Getchar(p), 255);
    dpipe_Close(p);
    EXPECT_EQ(dpipe_Getchar(p), -1);
    EXPECT_TRUE(dpipe_Eof(p));
}

TEST(Dpipe, GetAfterPartialReadStartsAtTheFirstUnreadByteEvenWhenWrapped) {
    // One 512-byte segment: read 300, then refill it to full so its bytes
    // wrap round the end of the buffer.
    dpipe p;
    std::string a = pattern(512, 1), b = pattern(300, 2);
    dpipe_Write(p, a.data(), a.size());
    char buf[300];
    ASSERT_EQ(dpipe_Read(p, buf, sizeof buf), sizeof buf);
    dpipe_Write(p, b.data(), b.size());
    // The 300 new bytes went into the space freed by the read: 212 unread plus 300 new is exactly
    // 512, so no second segment is needed.
    ASSERT_EQ(p.segments.size(), 1u);
    dpipe_block got = dpipe_Get(p);
    EXPECT_EQ(got, a.substr(300) + b);
    EXPECT_EQ(p.available, 0u);
    // Both ways of taking bytes count: 300 through dpipe_Read and 512 through dpipe_Get.
    EXPECT_EQ(p.read_count, 812);

    // Wrapped but not full.
    dpipe_Write(p, a.data(), 400);
    ASSERT_EQ(dpipe_Read(p, buf, 250), 250u);
    dpipe_Write(p, b.data(), 200);
    EXPECT_EQ(dpipe_Get(p), a.substr(250, 150) + b.substr(0, 200));
}

// Writes its bytes on the first call and raises on the next.
void give_once_then_raise(dpipe& p, void* given) {
    // The flag lives in the caller, so it has to be reset to false for each pipe that uses this
    // callback.
    if (*static_cast<bool*>(given)) except_Raise("disk on fire", "give_once_then_raise");
    *static_cast<bool*>(given) = true;
    dpipe_Write(p, "tail", 4);
}

// A read that cannot be completed must leave the pipe as if it had not started. The pipe holds 10
// bytes and 20 are asked for. With the raising writer, the first call adds 4, the read still lacks
// 6, and the second call raises; all 14 must then be back in order, with read_count at 0.
TEST(Dpipe, ReadPutsCopiedBytesBackBeforeRaising) {
    struct Case {
        const char* name;
        dpipe_callback writer;
        const char* raised;
        const char* value;
        std::string left_after_head;
    } cases[] = {
        {"no writer", nullptr, dpipe_err_NoWriter, "dpipe_Read", ""},
        {"the writer raises", give_once_then_raise, "disk on fire", "give_once_then_raise", "tail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dpipe p;
        bool given = false;
        dpipe_Init(p, nullptr, nullptr, c.writer, &given, false);
        std::string s = pattern(10);
        dpipe_Write(p, s.data(), s.size());
        char buf[20];
        auto [name, value] = raised([&] { (void)dpipe_Read(p, buf, sizeof buf); });
        EXPECT_EQ(name, c.raised);
        EXPECT_EQ(value, c.value);
        std::string expect = s + c.left_after_head;
        EXPECT_EQ(p.available, expect.size());
        EXPECT_EQ(p.read_count, 0);
        // Closing first lets read_all reach the end without asking the writer again, which would
        // raise once more.
        dpipe_Close(p);
        EXPECT_EQ(read_all(p), expect);
    }
}

// An open pipe that is empty is not at its end, since more bytes could still be written. Asking
// for one without a writer is therefore an error, and its value names the operation that needed
// the byte.
TEST(Dpipe, EmptyOpenPipeWithoutWriter) {
    dpipe p;
    EXPECT_FALSE(dpipe_Eof(p));
    const struct {
        const char* op;
        std::function<void()> call;
    } cases[] = {
        {"dpipe_Peekchar", [&] { (void)dpipe_EofWait(p); }},
        {"dpipe_Getchar", [&] { (void)dpipe_Getchar(p); }},
        {"dpipe_Get", [&] { (void)dpipe_Get(p); }},
    };
    for (const auto& c : cases) {
        auto [name, value] = raised(c.call);
        EXPECT_EQ(name, dpipe_err_NoWriter);
        EXPECT_EQ(value, c.op);
    }
}

// Compares buffer addresses, which survive a move but not a copy. The block has 700 bytes because
// a very short std::string may keep its characters inside the object, where a move would change
// the address.
TEST(Dpipe, BlocksMoveInAndOutWithoutCopying) {
    dpipe p;
    dpipe_Write(p, "abc", 3);
    char buf[3];
    ASSERT_EQ(dpipe_Read(p, buf, 3), 3u);  // leaves one empty segment
    ASSERT_EQ(p.segments.size(), 1u);

    dpipe_block block = pattern(700);
    const char* where = block.data();
    dpipe_Put(p, std::move(block));
    // The drained segment left by the read is replaced, not kept in front of the new block.
    ASSERT_EQ(p.segments.size(), 1u);
    EXPECT_EQ(p.segments.front().buf.data(), where);
    dpipe_block out = dpipe_Get(p);
    EXPECT_EQ(out.data(), where);
    EXPECT_EQ(out, pattern(700));

    dpipe_Write(p, "z", 1);
    dpipe_Unget(p, std::move(out));
    EXPECT_EQ(p.segments.front().buf.data(), where);
    // 3 bytes read, 700 taken by dpipe_Get and 700 returned by dpipe_Unget leave the count at 3.
    EXPECT_EQ(p.read_count, 3);
    dpipe_Close(p);
    EXPECT_EQ(read_all(p), pattern(700) + "z");
}

// Every way in and out, applied at random, against a plain byte queue.
TEST(Dpipe, RandomOperationsKeepTheBytesInOrder) {
    // The fixed seed makes every run perform the same operations, so a failing step number can be
    // reproduced.
    std::mt19937 rng(7);
    dpipe p;
    std::deque<char> model;
    std::int64_t taken = 0;
    auto size = [&](int max) { return std::uniform_int_distribution<int>(1, max)(rng); };
    for (int step = 0; step < 20000; ++step) {
        int op = std::uniform_int_distribution<int>(0, 8)(rng);
        // Operations 4 to 8 are kept for a pipe that holds bytes, since taking from an empty one
        // without a writer would raise. With an empty model they become one of the adding
        // operations 0 to 3, for example 6 turns into 2.
        if (model.empty() && op >= 4) op %= 4;
        switch (op) {
            case 0: {
                // Every fiftieth step may write up to 5000 bytes, enough to spread one write over
                // several segments.
                std::string s = pattern(size(step % 50 == 0 ? 5000 : 700), step);
                dpipe_Write(p, s.data(), s.size());
                model.insert(model.end(), s.begin(), s.end());
                break;
            }
            case 1:
                dpipe_Putchar(p, step & 0xff);
                model.push_back(static_cast<char>(step & 0xff));
                break;
            case 2: {
                std::string s = pattern(size(3000), step);
                dpipe_Unread(p, s.data(), s.size());
                model.insert(model.begin(), s.begin(), s.end());
                // Putting bytes back lowers read_count even if they were never read, so taken can
                // fall below zero; this is why it is signed.
                taken -= static_cast<std::int64_t>(s.size());
                break;
            }
            case 3: {
                dpipe_block b = pattern(size(900), step);
                // Odd steps put the block at the head and even steps at the tail. The model takes
                // its copy first, because the block's contents are gone after the move.
                if (step % 2) {
                    model.insert(model.begin(), b.begin(), b.end());
                    taken -= static_cast<std::int64_t>(b.size());
                    dpipe_Unget(p, std::move(b));
                } else {
                    model.insert(model.end(), b.begin(), b.end());
                    dpipe_Put(p, std::move(b));
                }
                break;
            }
            case 4:
                dpipe_Ungetchar(p, 'u');
                model.push_front('u');
                --taken;
                break;
            case 5: {
                ASSERT_EQ(dpipe_Peekchar(p), static_cast<unsigned char>(model.front()));
                ASSERT_EQ(dpipe_Getchar(p), static_cast<unsigned char>(model.front()));
                model.pop_front();
                ++taken;
                break;
            }
            case 6:
            case 7: {
                // Capping the request at what is stored keeps the read from needing a writer.
                // Anything larger would raise here.
                std::size_t n = std::min<std::size_t>(model.size(), size(2500));
                std::string buf(n, '\0');
                ASSERT_EQ(dpipe_Read(p, buf.data(), n), n);
                ASSERT_EQ(buf, std::string(model.begin(), model.begin() + n));
                model.erase(model.begin(), model.begin() + n);
                taken += static_cast<std::int64_t>(n);
                break;
            }
            case 8: {
                dpipe_block b = dpipe_Get(p);
                // The size of the block is up to the pipe. It only has to be non-empty and match
                // the front of the model.
                ASSERT_FALSE(b.empty());
                ASSERT_EQ(b, std::string(model.begin(), model.begin() + b.size()));
                model.erase(model.begin(), model.begin() + b.size());
                taken += static_cast<std::int64_t>(b.size());
                break;
            }
        }
        ASSERT_EQ(p.available, model.size()) << "step " << step;
        ASSERT_EQ(p.read_count, taken);
    }
}

struct SelfFeeder {
    dpipe* pipe;
    int calls = 0;
    std::string chunk;
};

// A writer that writes into its own autoflushing pipe, more than a segment.
void self_feeding_writer(dpipe& p, void* data) {
    // The first call writes the chunk and any later one closes the pipe, so a read that wants more
    // than the chunk still comes to an end.
    auto& f = *static_cast<SelfFeeder*>(data);
    if (f.calls++ > 0) {
        dpipe_Close(p);
        return;
    }
    dpipe_Write(p, f.chunk.data(), f.chunk.size());
}

// dpipe_Getchar on the empty pipe starts the writer, whose 3000 bytes would normally set off an
// autoflush. A reader called at that point would take the bytes the pending read is waiting for.
// The explicit flush afterwards, with the writer finished, delivers everything except the one byte
// already taken.
TEST(Dpipe, AFlushInsideTheWriterCallsNoReader) {
    Recorder r;
    SelfFeeder f{nullptr, 0, pattern(3000)};
    dpipe p;
    dpipe_Init(p, record_reader, &r, self_feeding_writer, &f, true);
    int c = dpipe_Getchar(p);
    EXPECT_EQ(c, static_cast<unsigned char>(f.chunk[0]));
    EXPECT_TRUE(r.available_at_call.empty());
    EXPECT_EQ(p.writer_depth, 0);
    dpipe_Flush(p);
    EXPECT_EQ(r.got, f.chunk.substr(1));
}

void raising_writer(dpipe&, void*) {
    except_Raise("disk on fire", "raising_writer");
}

// writer_depth tells the pipe that it is inside its writer. If an exception left it raised, later
// flushes would go on treating the pipe as busy, so it must be back at 0 after each of the three
// ways to start the writer.
TEST(Dpipe, AWritersExceptionPassesThroughWithTheDepthRestored) {
    dpipe p;
    dpipe_Init(p, nullptr, nullptr, raising_writer, nullptr, false);
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three lambdas have different types and the list could not be deduced.
    for (auto call :
         {+[](dpipe& q) { (void)dpipe_Getchar(q); }, +[](dpipe& q) { (void)dpipe_Get(q); },
          +[](dpipe& q) {
              char b[4];
              (void)dpipe_Read(q, b, 4);
          }}) {
        auto [name, value] = raised([&] { call(p); });
        EXPECT_EQ(name, "disk on fire");
        EXPECT_EQ(value, "raising_writer");
        EXPECT_EQ(p.writer_depth, 0);
    }
}

// Returns without taking a byte, so a flush that simply repeated until the pipe was empty would
// never finish.
void lazy_reader(dpipe&, void* calls) {
    ++*static_cast<int*>(calls);
}

// Takes a block and puts it straight back, so it touches the pipe but leaves available and
// read_count as they were.
void bouncing_reader(dpipe& p, void* calls) {
    ++*static_cast<int*>(calls);
    dpipe_Unget(p, dpipe_Get(p));
}

void draining_writer(dpipe& p, void*) {
    dpipe_Write(p, "abc", 3);
    (void)dpipe_Drain(p);
}

// Each case gets a new pipe and must raise the given name and value. The limit of one reader call
// shows that a stalled reader is noticed after its first fruitless run and not tried again.
TEST(Dpipe, MisuseAndStalledProgressRaise) {
    struct Case {
        const char* what;
        std::function<void(dpipe&)> call;
        const char* name;
        const char* value;
    };
    int calls = 0;
    const Case cases[] = {
        {"write closed",
         [](dpipe& p) {
             dpipe_Close(p);
             dpipe_Write(p, "a", 1);
         },
         dpipe_err_Closed, "dpipe_Write"},
        {"putchar closed",
         [](dpipe& p) {
             dpipe_Close(p);
             dpipe_Putchar(p, 'a');
         },
         dpipe_err_Closed, "dpipe_Putchar"},
        {"flush without reader",
         [](dpipe& p) {
             dpipe_Write(p, "a", 1);
             dpipe_Flush(p);
         },
         dpipe_err_NoReader, "dpipe_Flush"},
        {"reader takes nothing",
         [&](dpipe& p) {
             dpipe_Init(p, lazy_reader, &calls, nullptr, nullptr, true);
             // One byte does not fill its 512-byte segment, so autoflush stays quiet and the error
             // comes from the explicit flush below.
             dpipe_Write(p, "a", 1);
             dpipe_Flush(p);
         },
         dpipe_err_Pipeline, "dpipe_Flush"},
        {"reader puts everything back",
         [&](dpipe& p) {
             dpipe_Init(p, bouncing_reader, &calls, nullptr, nullptr, false);
             dpipe_Write(p, "a", 1);
             dpipe_Close(p);
             (void)dpipe_Drain(p);
         },
         dpipe_err_Pipeline, "dpipe_Flush"},
        {"drain inside its own writer",
         [&](dpipe& p) {
             // The read starts draining_writer, which calls dpipe_Drain on the pipe whose writer
             // is still running.
             dpipe_Init(p, bouncing_reader, &calls, draining_writer, nullptr, false);
             (void)dpipe_Getchar(p);
         },
         dpipe_err_Pipeline, "dpipe_Drain"},
    };
    for (const auto& c : cases) {
        dpipe p;
        calls = 0;
        auto [name, value] = raised([&] { c.call(p); });
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_LE(calls, 1) << c.what;
    }
}

// Hands over at most 1000 bytes per call and closes on the call after the last of them. For 10000
// bytes that makes ten writes and an eleventh call that closes.
void string_writer(dpipe& p, void* data) {
    auto& rest = *static_cast<std::string*>(data);
    if (rest.empty()) {
        dpipe_Close(p);
        return;
    }
    std::size_t n = std::min<std::size_t>(rest.size(), 1000);
    dpipe_Write(p, rest.data(), n);
    rest.erase(0, n);
}

TEST(Dpipe, DrainRunsWriterAndReaderToTheEnd) {
    std::string src = pattern(10000);
    std::string rest = src;
    Recorder r;
    dpipe p;
    dpipe_Init(p, record_reader, &r, string_writer, &rest, false);
    EXPECT_TRUE(dpipe_Drain(p));
    EXPECT_EQ(r.got, src);
    EXPECT_TRUE(p.closed);
}

}  // namespace
