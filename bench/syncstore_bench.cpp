// The synchronisation store: the digests of every message of the
// 100,000-message mailbox of mkmbox.py beside md5sum of the same file (goal:
// within 1.5 times its seconds); Diff of two folders of 10,000 and of
// 50,000 messages at 0, 1, 10 and 50 percent differences (goal: the
// 50,000 at most 6 times the 10,000, the cost being at most linear-
// logarithmic); and look-ups in a tomb of 100,000 ghosts per second.
//
// The mailbox is the one bench/folder_compare.sh makes (<build>/bench/
// m100k.mbox); it is made here when missing, which takes a few minutes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/md5.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "quiet_screen.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "syncstore/mfldr.h"
#include "syncstore/tomb.h"
#include "syncstore/v7folder.h"

namespace {

std::string exe_dir() {
    char self[4096];
    // readlink does not end the text with a null byte, so the length it returns is what bounds the
    // string below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) std::abort();
    std::string dir(self, static_cast<size_t>(n));
    return dir.substr(0, dir.rfind('/'));
}

// Gives each benchmark a fresh engine. The reset goes first, since the catalog, the message output
// and the front end are set up in the new state. The catalog is looked for relative to the
// program, in ../bin/lib, so the program must run from its place in the build tree.
void reset_engine() {
    ov_state_reset();
    std::string error;
    if (!catalog_load(exe_dir() + "/../bin/lib/" + catalog_file_name, error)) std::abort();
    msgout_init();
    (void)front_end_install(&bench_screen::quiet_screen);
}

// An empty file counts as missing, so a mailbox of no bytes is made again.
bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Runs a program and answers its seconds (negative when it failed).
double run_seconds(const std::vector<std::string>& argv) {
    // The clock starts before the fork, so the figure includes starting the program as well as its
    // work.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Output is dropped so that it does not mix with the benchmark's table; standard error
        // stays open for the program's complaints.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Searches PATH, so callers may give bare names such as md5sum and python3. If it fails,
        // the 127 below becomes -1 in the parent.
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 100,000-message mailbox, made once; empty when it cannot be.
std::string big_mailbox() {
    std::string box = exe_dir() + "/m100k.mbox";
    if (exists(box)) return box;
    // The tools folder is looked for at two depths, one and two levels above the source folder;
    // the first script that exists and succeeds is used.
    for (const std::string& tool : {std::string(OV_SOURCE_DIR) + "/../shared/tools/mkmbox.py",
                                    std::string(OV_SOURCE_DIR) + "/../../shared/tools/mkmbox.py"}) {
        if (!exists(tool)) continue;
        // The mailbox is written under another name and renamed when complete. An interrupted run
        // thus leaves a .part file, which the next run does not take for the finished mailbox.
        if (run_seconds({"python3", tool, "100000", box + ".part"}) >= 0 &&
            rename((box + ".part").c_str(), box.c_str()) == 0)
            return box;
    }
    return {};
}

void BM_Digests100k(benchmark::State& state) {
    const std::string box = big_mailbox();
    if (box.empty()) {
        state.SkipWithError("mkmbox.py not found: no 100,000-message mailbox");
        return;
    }
    reset_engine();
    MailValue<msg_folder*> slot = new_folder_slot(1, test_folder(box));
    if (!slot.ok()) std::abort();
    msg_folder* f = slot.value();
    f->mf_name = box;
    f->mf_flags |= MF_READONLY;
    if (!load_folder(*f, box, LOAD_FOLDER, 0, nullptr).ok()) std::abort();
    // Both read the file from a warm cache.
    const double md5sum = run_seconds({"md5sum", box});
    // Timed by hand as well as by the library, because the ratio to md5sum needs the seconds here,
    // inside the function.
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new object in each round makes its creation part of the cost, along with asking each
        // message for its digest.
        v7folder_obj* v = v7folder_New(*f);
        msg_digest key{};
        for (mmsg_obj* m : v->messages) spSend(m, m_mmsg_KeyHash, &key);
        benchmark::DoNotOptimize(key);
        spoor_DestroyLater(v);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ours /= static_cast<double>(state.iterations());
    state.counters["messages"] = f->mf_group.msg_cnt;
    state.counters["md5sum_s"] = md5sum;
    state.counters["digests_s"] = ours;
    // md5sum is -1 when the program could not be run, and the ratio is then shown as 0. With 0.40
    // s for md5sum and 0.50 s for the digests it is 1.25.
    state.counters["ratio"] = md5sum > 0 ? ours / md5sum : 0;
}
BENCHMARK(BM_Digests100k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Folders in memory whose messages know their digests already: Diff's own
// cost, the descent, the superhashes and the bucket listings.
msg_digest random_digest(std::mt19937_64& rng) {
    // Each 64-bit number fills eight bytes, lowest byte first, so the result does not depend on
    // the machine's byte order. The digest's size must be a multiple of 8, or the inner loop would
    // write past its end.
    msg_digest d{};
    for (std::size_t i = 0; i < d.size(); i += 8) {
        std::uint64_t v = rng();
        for (std::size_t k = 0; k < 8; ++k) d[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    return d;
}

// Builds a folder object with one message for each digest, in the order given. The caller owns the
// result and hands it to spoor_DestroyLater.
mfldr_obj* folder_of(const std::vector<msg_digest>& keys) {
    auto* f = static_cast<mfldr_obj*>(spoor_NewInstance(mfldr_InitializeClass()));
    for (const msg_digest& k : keys) {
        auto* m = static_cast<mmsg_obj*>(spoor_NewInstance(mmsg_Class()));
        m->key_digest = k;
        m->header_digest = k;
        // Marks both digests as known; these messages have no text behind them from which one
        // could be worked out.
        m->key_valid = m->header_valid = true;
        m->folder = f;
        // Taken before the push, so numbering starts at 0 and equals the message's place in the
        // vector.
        m->msgnum = static_cast<std::int32_t>(f->messages.size());
        f->messages.push_back(m);
    }
    return f;
}

void BM_Diff(benchmark::State& state) {
    reset_engine();
    mfldr_SetTomb({});
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto percent = static_cast<std::size_t>(state.range(1));
    // The seed depends on both arguments, so the cases differ from each other while each one has
    // the same data in every run.
    std::mt19937_64 rng(n * 101 + percent);
    std::vector<msg_digest> a(n), b;
    for (auto& d : a) d = random_digest(rng);
    b = a;
    const std::size_t changed = n * percent / 100;
    // Replaces digests at even distances. With n = 10,000 and 10 percent, changed is 1,000 and the
    // step 10, so places 0, 10, up to 9,990 get new values. No place is hit twice, which the check
    // on the count relies on. At 0 percent the loop does not run, and max keeps the divisor from
    // being zero.
    for (std::size_t i = 0; i < changed; ++i) b[i * (n / std::max<std::size_t>(changed, 1))] = random_digest(rng);
    // Puts the second folder in another order, so that equal messages do not stand at equal
    // places.
    std::shuffle(b.begin(), b.end(), rng);
    mfldr_obj* fa = folder_of(a);
    mfldr_obj* fb = folder_of(b);
    std::size_t found = 0;
    for (auto _ : state) {
        // Each round starts as a new run would: the bucket order is made again.
        for (mfldr_obj* f : {fa, fb}) {
            f->codes.clear();
            f->keys.clear();
        }
        std::vector<SyncDiffEntry> only1, only2;
        spSend(fa, m_mfldr_Diff, fb, &only1, &only2);
        found = only1.size();
    }
    // Each digest replaced in b leaves one in a without a partner, so 50,000 messages at 10
    // percent must give 5,000 entries. A case that fails is marked as an error, and
    // ScalingReporter then leaves it out of its comparison.
    if (found != changed) state.SkipWithError("Diff missed differences");
    state.counters["only_in_one"] = static_cast<double>(found);
    spoor_DestroyLater(fa);
    spoor_DestroyLater(fb);
}
BENCHMARK(BM_Diff)
    ->ArgsProduct({{10000, 50000}, {0, 1, 10, 50}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GhostLookups(benchmark::State& state) {
    reset_engine();
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char dir[] = "/tmp/ov-ghost-bench-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    const std::string tomb = std::string(dir) + "/tomb";
    std::mt19937_64 rng(7);
    std::vector<msg_digest> ghosts(100000);
    {
        std::string text;
        for (auto& g : ghosts) {
            g = random_digest(rng);
            text += ghost_FormatLine({g, 1700000000});
        }
        FILE* f = std::fopen(tomb.c_str(), "w");
        // The result of fclose is checked too, since buffered text may be written only then and a
        // full disk would show up there. The file must be closed before the tomb is opened.
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            std::abort();
    }
    std::vector<msg_digest> asked = ghosts;
    // Even places get new digests and odd ones keep theirs: 50,000 look-ups that should hit and
    // 50,000 that should miss, taken in turn.
    for (std::size_t i = 0; i < asked.size(); i += 2) asked[i] = random_digest(rng);  // half absent
    // Opening and the first look-up stand before the timing loop, so that the cost of reading the
    // file stays out of the rate.
    ghost_OpenTomb(tomb);
    (void)ghostp(asked[0]);  // reads the whole file
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const msg_digest& d : asked) hits += ghostp(d) ? 1 : 0;
    }
    // Uses the count, so that the compiler cannot drop the look-ups as having no effect.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * asked.size()));
    (void)unlink(tomb.c_str());
    (void)rmdir(dir);
}
BENCHMARK(BM_GhostLookups)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints, after the table, how Diff's time grew from 10,000 to 50,000.
class ScalingReporter : public benchmark::ConsoleReporter {
public:
    // Prints the runs as usual and keeps the time of each Diff case under its arguments, such as
    // "10000/10". A later run with the same arguments replaces the earlier time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_name.function_name == "BM_Diff" && !r.error_occurred)
                diff_[r.run_name.args] = r.GetAdjustedRealTime();
    }
    // Called by the library after the last benchmark, when both sizes have been noted. A pair is
    // passed over when one half is missing, as after a filter or an error. Times of 12 ms and 66
    // ms print 5.5x; the unit cancels out.
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* p : {"0", "1", "10", "50"}) {
            const auto small = diff_.find(std::string("10000/") + p);
            const auto large = diff_.find(std::string("50000/") + p);
            if (small == diff_.end() || large == diff_.end() || small->second <= 0) continue;
            std::printf("Diff at %s%% differences, 50,000 against 10,000 messages: %.1fx (goal: at most 6x)\n",
                        p, large->second / small->second);
        }
        std::printf("(BM_Digests100k: ratio is the digests' seconds over md5sum's on the same file)\n");
    }

private:
    std::map<std::string, double> diff_;
};

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the reporter above can be passed in. Initialize
// must come first, as it takes the library's own options from the command line.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ScalingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
