// Opening a folder the first time beside opening it again with the index
// its write-back put at its start: the re-open builds the records from the
// index and reads no message, and should take at most a fifth of the first
// open.  Writable opens (with their temporary copy) and read-only ones;
// the mailboxes of 10,000 and 100,000 messages mkmbox.py makes (about
// 175 MB and 1.8 GB, 20% with attachments).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_catalogue.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_write.h"
#include "mkmbox_data.h"
#include "quiet_screen.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

namespace {

// The directory of the indexed copies, removed with them at the end.
struct WorkDir {
    std::string path;
    WorkDir() {
        path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/ov-ibench-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
        // The engine's private directory (temporary copies, the stamps of
        // indexed folders) goes with the work, not into the user's.
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~WorkDir() { std::filesystem::remove_all(path); }
};

std::string work_dir() {
    static const WorkDir dir;
    return dir.path;
}

// The folder of n messages: the mailbox mkmbox.py makes.
const std::string& source_folder(int64_t n) { return mkmbox_data::mailbox(n); }

void load_catalogue() { bench_catalogue::load_beside_program(); }


void reset_engine() {
    (void)work_dir();
    ov_state_reset();
    load_catalogue();
    (void)front_end_install(&quiet_screen);
}

// The same folder written back with its index at its start, made once.
const std::string& indexed_folder(int64_t n) {
    static std::string made[2];
    std::string& path = made[n >= 100000 ? 1 : 0];
    if (!path.empty()) return path;
    const std::string& source = source_folder(n);
    path = work_dir() + "/indexed-" + std::to_string(n);
    reset_engine();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/cp", "/bin/cp", source.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || status != 0) std::abort();
    msg_folder* f = open_folder_path(path, false, nullptr);
    if (!f || f->mf_group.msg_cnt != n) std::abort();
    f->mf_flags |= MF_INDEX | MF_NEEDS_UPDATE;
    f->mf_msgs[0].m_flags |= UPDATE;
    if (MailValue<FolderUpdate> u = update_folder(nullptr, false);
            !u.ok() || u.value() != FolderUpdate::written)
            std::abort();
    if (!f->mf_tmpname.empty()) (void)remove_tmp_file(f->mf_tmpname);
    return path;
}

// One load of `path`: writable through a temporary copy, or read-only.
void open_once(benchmark::State& state, const std::string& path, bool readonly, bool from_index) {
    for (auto _ : state) {
        state.PauseTiming();
        reset_engine();
        state.ResumeTiming();
        msg_folder* f = nullptr;
        if (readonly) {
            MailValue<msg_folder*> slot = new_folder_slot(1, test_folder(path));
            if (!slot.ok()) std::abort();
            f = slot.value();
            f->mf_name = path;
            f->mf_flags |= MF_READONLY;
            if (!load_folder(*f, path, LOAD_FOLDER, 0, nullptr).ok()) std::abort();
        } else {
            f = open_folder_path(path, false, nullptr);
        }
        state.PauseTiming();
        if (!f || f->mf_group.msg_cnt != state.range(0)) std::abort();
        if ((index_counts().fast_records == state.range(0)) != from_index) std::abort();
        if (!f->mf_tmpname.empty()) (void)remove_tmp_file(f->mf_tmpname);
        state.ResumeTiming();
    }
}

void BM_FirstOpen(benchmark::State& state) { open_once(state, source_folder(state.range(0)), false, false); }
void BM_ReopenWithIndex(benchmark::State& state) { open_once(state, indexed_folder(state.range(0)), false, true); }
void BM_FirstOpenReadOnly(benchmark::State& state) { open_once(state, source_folder(state.range(0)), true, false); }
void BM_ReopenWithIndexReadOnly(benchmark::State& state) {
    open_once(state, indexed_folder(state.range(0)), true, true);
}

BENCHMARK(BM_FirstOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReopenWithIndex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstOpenReadOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReopenWithIndexReadOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
