// A message with one large attachment written to the record folder, beside
// coreutils doing the same work on the same file in the same run: base64
// of the file into a scratch file, cat of that onto the end of a folder,
// and sync of the folder.  Our side writes the part into the edit file
// (the text judged, the file judged and encoded) and appends the message
// to the record under the folder lock, made durable.  The goal is within
// 1.5 times the tools' time.  Each run happens in a child process, so its
// peak resident memory is its own: the counter peak_kb should stay the same
// for 5 MB and 20 MB attachments.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/copies.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/envelope_headers.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/outgoing_parts.h"
#include "msgs/mime/attach_rec.h"
#include "quiet_screen.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"

namespace {

struct WorkDir {
    std::string path;
    WorkDir() {
        path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/ov-rbench-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
    }
    ~WorkDir() { std::filesystem::remove_all(path); }
};

const std::string& work_dir() {
    static const WorkDir dir;
    return dir.path;
}

// A file of `mb` megabytes of random bytes, made once per size.
std::string data_file(int64_t mb) {
    const std::string path = work_dir() + "/data-" + std::to_string(mb);
    if (std::filesystem::exists(path)) return path;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::mt19937_64 rnd(7);
    std::string block(1 << 20, '\0');
    for (int64_t i = 0; i < mb; ++i) {
        for (size_t j = 0; j + 8 <= block.size(); j += 8) {
            const uint64_t v = rnd();
            std::memcpy(block.data() + j, &v, 8);
        }
        if (fwrite(block.data(), 1, block.size(), f) != block.size()) std::abort();
    }
    if (fclose(f) != 0) std::abort();
    return path;
}

void load_catalogue() {
    const std::string source(__FILE__);
    const std::string top = source.substr(0, source.rfind("/bench/"));
    std::string error;
    if (!catalog_load(top + "/lib/" + catalog_file_name, error)) std::abort();
    msgout_init();
    init_state().library_dir = top + "/lib";
    init_state().attach_types_path = top + "/lib/attach.typ";
}

// The whole send-side work of one message, in this (child) process.
[[noreturn]] void write_record(const std::string& data, const std::string& record) {
    ov_state_reset();
    load_catalogue();
    (void)front_end_install(&quiet_screen);
    msgs_install();
    if (set_var("user", "=", "bench") != 0 || set_var("hostname", "=", "bench.example") != 0) _exit(2);
    ov_engine().engine_flags |= EF_NOT_TTY;
    if (new_composition() != 0) _exit(3);
    Composition& c = *comp_current();
    c.fields[FIELD_SUBJECT] = "the file";
    c.fields[FIELD_TO] = "someone@example.org";
    if (load_composition_headers(c, nullptr, 0) < 0 || new_edit_file(c) != 0) _exit(4);
    const std::string body = "Here is the file.\n";
    (void)fwrite(body.data(), 1, body.size(), c.edit_stream.get());
    auto* part = new attach_rec();
    attach_set_name(*part, data);
    part->type = "text";
    part->data_type = "application/octet-stream";
    attach_append(c.attachments, part);
    if (write_attachments(c) != 0) _exit(5);
    MailValue<std::unique_ptr<CopyOutput>> out = open_copy_output(record, false);
    if (!out.ok() || !begin_copy(*out.value(), std::nullopt)) _exit(6);
    FILE* outs[] = {nullptr, out.value()->stream()};
    if (write_envelope_headers(outs, -1, EnvelopeTransport::smtp) != 0) _exit(7);
    FILE* edit = c.edit_stream.get();
    if (fseeko(edit, c.header_len, SEEK_SET) != 0) _exit(8);
    std::string buf(1 << 16, '\0');
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), edit)) > 0)
        if (!copy_body(*out.value(), std::string_view(buf.data(), n))) _exit(9);
    if (!end_copy(*out.value(), true).ok()) _exit(10);
    _exit(0);
}

// Runs `child` in a child process: the wall time and its peak memory.
template <typename Child>
std::pair<double, long> in_child(Child child) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) child();
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), ru.ru_maxrss};
}

void BM_RecordCopyWithAttachment(benchmark::State& state) {
    const std::string data = data_file(state.range(0));
    const std::string record = work_dir() + "/record";
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove(record);
        const auto [seconds, rss] = in_child([&] { write_record(data, record); });
        state.SetIterationTime(seconds);
        peak = std::max(peak, rss);
    }
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.SetBytesProcessed(state.iterations() * state.range(0) * (1 << 20));
}

void BM_Base64ThenCat(benchmark::State& state) {
    const std::string data = data_file(state.range(0));
    const std::string record = work_dir() + "/tools-record";
    const std::string coded = work_dir() + "/coded";
    const std::string script = "base64 '" + data + "' > '" + coded + "' && cat '" + coded +
                               "' >> '" + record + "' && sync '" + record + "'";
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove(record);
        const auto [seconds, rss] = in_child([&] {
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        });
        state.SetIterationTime(seconds);
        peak = std::max(peak, rss);
    }
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.SetBytesProcessed(state.iterations() * state.range(0) * (1 << 20));
}

BENCHMARK(BM_RecordCopyWithAttachment)->Arg(5)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64ThenCat)->Arg(5)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
