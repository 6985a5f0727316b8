// Writing a folder back after one deletion, beside copying the same file
// with cp: both sides end with the data on disk (the write-back fsyncs
// its new file and the directory; the copy is fsynced after cp).  The
// write-back should take little more than the copy: the messages that did
// not change go out as the bytes they are.  The mailboxes of 10,000 and
// 100,000 messages mkmbox.py makes (about 175 MB and 1.8 GB, 20% with
// attachments, no status lines); the open that loads the folder is not
// timed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/folder_write.h"
#include "mkmbox_data.h"
#include "quiet_screen.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

namespace {

// The directory of the folders, removed with them at the end.
struct WorkDir {
    std::string path;
    WorkDir() {
        path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/ov-wbench-XXXXXX";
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

// The catalogue of the source tree this program was built from.
void load_catalogue() {
    const std::string source(__FILE__);
    const std::string top = source.substr(0, source.rfind("/bench/"));
    std::string error;
    if (!catalog_load(top + "/lib/" + catalog_file_name, error)) std::abort();
    msgout_init();
}

void run(const char* program, const std::string& a, const std::string& b) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

void fsync_path(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) std::abort();
    close(fd);
}

void BM_UpdateAfterOneDeletion(benchmark::State& state) {
    const std::string& source = source_folder(state.range(0));
    const std::string box = work_dir() + "/box";
    for (auto _ : state) {
        state.PauseTiming();
        ov_state_reset();
        load_catalogue();
        (void)front_end_install(&quiet_screen);
        run("/bin/cp", source, box);
        msg_folder* f = open_folder_path(box, false, nullptr);
        if (!f || f->mf_group.msg_cnt != state.range(0)) std::abort();
        f->mf_msgs[1].m_flags |= DELETED | UPDATE;
        f->mf_flags |= MF_NEEDS_UPDATE;
        state.ResumeTiming();
        if (MailValue<FolderUpdate> u = update_folder(nullptr, false);
            !u.ok() || u.value() != FolderUpdate::written)
            std::abort();
        state.PauseTiming();
        if (!f->mf_tmpname.empty()) (void)remove_tmp_file(f->mf_tmpname);
        state.ResumeTiming();
    }
    struct stat st {};
    stat(source.c_str(), &st);
    state.SetBytesProcessed(state.iterations() * st.st_size);
}

void BM_CopyWithCp(benchmark::State& state) {
    const std::string& source = source_folder(state.range(0));
    const std::string copy = work_dir() + "/copy";
    for (auto _ : state) {
        run("/bin/cp", source, copy);
        fsync_path(copy);
        state.PauseTiming();
        unlink(copy.c_str());
        state.ResumeTiming();
    }
    struct stat st {};
    stat(source.c_str(), &st);
    state.SetBytesProcessed(state.iterations() * st.st_size);
}

BENCHMARK(BM_UpdateAfterOneDeletion)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWithCp)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
