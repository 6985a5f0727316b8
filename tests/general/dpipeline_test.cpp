/*
 * Checks chains of filter stages joined by byte pipes, driven either by pushing into the write end
 * or by pulling from the read end. Each stage has a filter function and a state pointer; the
 * states here are locals that must outlive the pipeline using them. The shifting filter adds a
 * mark when its input ends, so the output shows the order of the stages as well as their effect.
 * Other tests attach pipes owned by the caller, look at the errors for misuse, and make sure a
 * stage that does nothing cannot hang the chain.
 */
#include "general/dpipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "general/except.h"
#include "support/test_util.h"

namespace {

// A filter that shifts every byte by its state's step and, at the end of its
// input, writes its mark, so the order of stages shows in the output.
struct Shift {
    int step;
    char mark;
    // Counts how often the stage's free function ran; null for tests that do not care.
    int* freed = nullptr;
};

// Handles one block per call and relies on being called again for the rest. An empty block alone
// does not prove the end, so dpipe_Eof decides. The mark must go out before the close, because
// writing to a closed pipe raises.
void shift_filter(dpipe& in, dpipe& out, void* state) {
    auto& s = *static_cast<Shift*>(state);
    dpipe_block b = dpipe_Get(in);
    if (!b.empty()) {
        for (char& c : b) c = static_cast<char>(c + s.step);
        dpipe_Put(out, std::move(b));
    } else if (dpipe_Eof(in)) {
        dpipe_Putchar(out, s.mark);
        dpipe_Close(out);
    }
}

void count_free(dpipeline_filter, void* state) {
    auto& s = *static_cast<Shift*>(state);
    if (s.freed) ++*s.freed;
}

// Neither reads, writes nor closes, which is the plainest case of a stage without progress.
void idle_filter(dpipe&, dpipe&, void*) {}

struct Source {
    std::string rest;
    std::mt19937 rng{3};
};

// Feeds the write end in chunks of random size.
void source_writer(dpipe& p, void* data) {
    auto& s = *static_cast<Source*>(data);
    if (s.rest.empty()) {
        dpipe_Close(p);
        return;
    }
    std::size_t n = std::uniform_int_distribution<std::size_t>(1, 3000)(s.rng);
    n = std::min(n, s.rest.size());
    dpipe_Write(p, s.rest.data(), n);
    s.rest.erase(0, n);
}

void sink_reader(dpipe& p, void* data) {
    *static_cast<std::string*>(data) += dpipe_Get(p);
}

// Uses only the letters a to t. Shifted by 3 they reach at most w, so data stays lower case and
// cannot be confused with the upper-case marks.
std::string input(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 20);
    return s;
}

std::string shifted(std::string s, int by) {
    for (char& c : s) c = static_cast<char>(c + by);
    return s;
}

// Both stages add to the bytes, 1 + 2 = 3, so the shift alone would not reveal their order; the
// marks do. The stage that runs first has its mark shifted by the second, which gives C followed
// by A.
TEST(Dpipeline, PushedBytesRunThroughTheStagesInOrderAndTheEndReachesTheReader) {
    std::string out;
    int freed = 0;
    Shift a{1, 'A', &freed}, b{2, 'B', &freed};
    {
        dpipeline pl;
        dpipeline_Init(pl, sink_reader, &out, nullptr, nullptr);
        dpipeline_Prepend(pl, shift_filter, &a, count_free);
        dpipeline_Prepend(pl, shift_filter, &b, count_free);  // b now runs first
        std::string s = input(10000);
        dpipe& w = dpipeline_WriteEnd(pl);
        for (std::size_t at = 0; at < s.size(); at += 1500)
            dpipe_Write(w, s.data() + at, std::min<std::size_t>(1500, s.size() - at));
        EXPECT_GT(out.size(), 0u) << "pushed bytes should arrive before the end";
        dpipe_Close(w);
        // Closing the write end only announces the end. Draining the read end carries it through
        // both stages and delivers what is still held in between.
        EXPECT_TRUE(dpipe_Drain(dpipeline_ReadEnd(pl)));
        // b's mark passes through a and is shifted by it.
        EXPECT_EQ(out, shifted(s, 3) + static_cast<char>('B' + 1) + 'A');
        dpipeline_Destroy(pl);
        // One call per stage. The count is checked again after the scope, where the pipeline's own
        // destructor runs and must not free the stages a second time.
        EXPECT_EQ(freed, 2);
    }
    EXPECT_EQ(freed, 2) << "destroyed once";
}

// The source hands out chunks of up to 3000 bytes and the reader asks for up to 2500, with sizes
// drawn from separate generators, so block borders fall differently for each seed. The result must
// not depend on them. Here a runs first, so its mark comes out as A + 2 = C, followed by an
// unshifted B.
TEST(Dpipeline, PulledBytesComeOutTheSameWhateverTheChunking) {
    std::string s = input(20000);
    std::string expect = shifted(s, 3) + static_cast<char>('A' + 2) + 'B';
    for (unsigned seed : {1u, 2u, 3u}) {
        Source src{s, std::mt19937(seed)};
        Shift a{1, 'A'}, b{2, 'B'};
        dpipeline pl;
        dpipeline_Init(pl, nullptr, nullptr, source_writer, &src);
        dpipeline_Append(pl, shift_filter, &a, nullptr);
        dpipeline_Append(pl, shift_filter, &b, nullptr);  // b runs last
        dpipe& r = dpipeline_ReadEnd(pl);
        std::mt19937 rng(seed * 11);
        std::string out;
        for (;;) {
            std::string buf(std::uniform_int_distribution<std::size_t>(1, 2500)(rng), '\0');
            std::size_t n = dpipe_Read(r, buf.data(), buf.size());
            out.append(buf, 0, n);
            // A short read means the end was reached. If the data happens to end exactly at a full
            // buffer, the next read returns 0 and stops the loop.
            if (n < buf.size()) break;
        }
        EXPECT_EQ(out, expect) << "seed " << seed;
        EXPECT_TRUE(dpipe_Eof(r));
    }
}

// While attached, a caller's pipe has one callback replaced by the pipeline's own: the reader at
// the write end, the writer at the read end. Both detaching and destroying the pipeline must
// restore the old callback and its data. The pipes are declared before the pipeline so that they
// still exist when it hands them back.
TEST(Dpipeline, ACallersPipeAtEitherEndGetsItsCallbacksBack) {
    std::string out;
    dpipe mine_in, mine_out;
    dpipe_Init(mine_in, sink_reader, &out, nullptr, nullptr, true);
    // source_writer gets null data, which it could not work with. It is never run here; the test
    // only compares the pointer.
    dpipe_Init(mine_out, nullptr, nullptr, source_writer, nullptr, false);
    Shift a{1, 'A'};
    std::string piped;
    {
        dpipeline pl;
        dpipeline_Init(pl, sink_reader, &piped, nullptr, nullptr);
        dpipeline_Append(pl, shift_filter, &a, nullptr);
        EXPECT_EQ(&dpipeline_PrependDpipe(pl, mine_in), &mine_in);
        EXPECT_EQ(&dpipeline_WriteEnd(pl), &mine_in);
        EXPECT_EQ(mine_in.reader, dpipeline_RunForInput);
        dpipe_Write(mine_in, "abc", 3);
        dpipe_Close(mine_in);
        (void)dpipe_Drain(dpipeline_ReadEnd(pl));
        EXPECT_EQ(piped, "bcdA");
        EXPECT_EQ(&dpipeline_UnprependDpipe(pl), &mine_in);
        EXPECT_EQ(mine_in.reader, sink_reader);
        // With the caller's pipe gone, the pipeline has a write end of its own again.
        EXPECT_NE(&dpipeline_WriteEnd(pl), &mine_in);

        dpipeline_AppendDpipe(pl, mine_out);
        EXPECT_EQ(mine_out.writer, dpipeline_RunForOutput);
        dpipeline_PrependDpipe(pl, mine_in);
    }  // the record's end destroys it and hands both pipes back
    EXPECT_EQ(mine_in.reader, sink_reader);
    EXPECT_EQ(mine_in.reader_data, &out);
    EXPECT_EQ(mine_out.writer, source_writer);
}

// Three rules are covered, each for both ends: a caller's pipe needs at least one stage to attach
// to, no stage may be added beyond an attached pipe, and a pipe can be detached only if one was
// attached.
TEST(Dpipeline, MisuseRaisesPipelineErrors) {
    Shift a{1, 'A'};
    dpipe mine;
    const struct {
        std::function<void(dpipeline&)> call;
        const char* value;
    } cases[] = {
        {[&](dpipeline& pl) { dpipeline_PrependDpipe(pl, mine); }, "dpipeline_PrependDpipe"},
        {[&](dpipeline& pl) { dpipeline_AppendDpipe(pl, mine); }, "dpipeline_AppendDpipe"},
        {[&](dpipeline& pl) {
             dpipeline_Append(pl, shift_filter, &a, nullptr);
             dpipeline_PrependDpipe(pl, mine);
             dpipeline_Prepend(pl, shift_filter, &a, nullptr);
         },
         "dpipeline_Prepend"},
        {[&](dpipeline& pl) {
             dpipeline_Append(pl, shift_filter, &a, nullptr);
             dpipeline_AppendDpipe(pl, mine);
             dpipeline_Append(pl, shift_filter, &a, nullptr);
         },
         "dpipeline_Append"},
        {[&](dpipeline& pl) {
             dpipeline_Append(pl, shift_filter, &a, nullptr);
             dpipeline_UnprependDpipe(pl);
         },
         "dpipeline_UnprependDpipe"},
        {[&](dpipeline& pl) {
             dpipeline_Append(pl, shift_filter, &a, nullptr);
             dpipeline_UnappendDpipe(pl);
         },
         "dpipeline_UnappendDpipe"},
    };
    for (const auto& c : cases) {
        // The pipeline ends with each pass, which detaches mine again, so the next case can attach
        // the same pipe.
        dpipeline pl;
        auto [name, value] = raised([&] { c.call(pl); });
        EXPECT_EQ(name, dpipe_err_Pipeline) << c.value;
        EXPECT_EQ(value, c.value);
    }
    // Once the caller's pipe is out again, stages can be added at that end.
    dpipeline pl;
    dpipeline_Append(pl, shift_filter, &a, nullptr);
    dpipeline_PrependDpipe(pl, mine);
    dpipeline_UnprependDpipe(pl);
    dpipeline_Prepend(pl, shift_filter, &a, nullptr);
    EXPECT_EQ(pl.stages.size(), 2u);
}

TEST(Dpipeline, AStageThatMakesNoProgressRaisesInsteadOfLooping) {
    std::string out;
    {  // pushed
        dpipeline pl;
        dpipeline_Init(pl, sink_reader, &out, nullptr, nullptr);
        dpipeline_Append(pl, idle_filter, nullptr, nullptr);
        // 600 bytes get a segment of exactly that size, which is full at once. The write itself
        // therefore starts the stages, without an explicit flush.
        std::string s = input(600);
        auto [name, value] =
            raised([&] { dpipe_Write(dpipeline_WriteEnd(pl), s.data(), s.size()); });
        EXPECT_EQ(name, dpipe_err_Pipeline);
        EXPECT_EQ(value, "dpipeline_RunForInput");
    }
    {  // pulled
        Source src{input(600)};
        dpipeline pl;
        dpipeline_Init(pl, nullptr, nullptr, source_writer, &src);
        dpipeline_Append(pl, idle_filter, nullptr, nullptr);
        // Pulling a single byte is enough: the stage gets input but passes nothing on, and the
        // error names the function that runs stages for output instead of the one for input.
        auto [name, value] = raised([&] { (void)dpipe_Getchar(dpipeline_ReadEnd(pl)); });
        EXPECT_EQ(name, dpipe_err_Pipeline);
        EXPECT_EQ(value, "dpipeline_RunForOutput");
    }
}

}  // namespace
