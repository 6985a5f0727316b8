// A reply to all of a message with 2,000 and with 20,000 Cc addresses:
// the recipients gathered and cleaned (the user's own taken off, repeats
// dropped, every address recorded as the message's), the headers
// assembled, and the header block written.  Each step walks the lists
// once, so ten times the addresses should take about ten times as long;
// reply_all_compare.sh holds the ratio to at most 12.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench_catalogue.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/header_list.h"
#include "msgs/compose/recipients.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "quiet_screen.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"

namespace {

std::string work_dir() {
    static const std::string dir = [] {
        std::string d =
            std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/ov-rbench-XXXXXX";
        if (!mkdtemp(d.data())) std::abort();
        return d;
    }();
    return dir;
}

// The mailbox of one message to the user with n Cc addresses, made once
// per size.
std::string mailbox(int64_t n) {
    const std::string path = work_dir() + "/cc-" + std::to_string(n);
    if (access(path.c_str(), F_OK) == 0) return path;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) std::abort();
    std::fprintf(f,
                 "From a@example.org Mon Jan  1 09:00:00 2024\nFrom: Ann <a@example.org>\n"
                 "To: tester@home.example\nSubject: Re: plans\nMessage-Id: <m@example.org>\n"
                 "Cc: ");
    for (int64_t i = 0; i < n; ++i)
        std::fprintf(f, "%sPerson %lld <p%lld@example.org>", i ? ",\n " : "",
                     static_cast<long long>(i), static_cast<long long>(i));
    std::fprintf(f, "\n\nbody\n");
    if (std::fclose(f) != 0) std::abort();
    return path;
}

void load_catalogue() { bench_catalogue::load_beside_program(); }

void BM_ReplyAll(benchmark::State& state) {
    ov_state_reset();
    load_catalogue();
    (void)front_end_install(&quiet_screen);
    msgs_install();
    register_variable_commands();
    if (set_var("user", "=", "tester") != 0 || set_var("hostname", "=", "home.example") != 0)
        std::abort();
    ov_engine().engine_flags |= EF_NOT_TTY;
    msg_folder* folder = open_folder_path(mailbox(state.range(0)), true, nullptr);
    if (!folder || folder->mf_group.msg_cnt != 1) std::abort();
    msg_group answered;
    if (!msg_group_init(answered, 1) || !msg_group_add(answered, 0)) std::abort();
    folder->mf_group.mg_current = 0;

    for (auto _ : state) {
        if (new_composition() != 0) std::abort();
        Composition& c = *comp_current();
        c.comp_flags |= CF_REPLY;
        if (setup_recipients({}, std::nullopt, true, &answered) != 0) std::abort();
        if (load_composition_headers(c, nullptr, 0) < 0) std::abort();
        FILE* out = std::fopen("/dev/null", "w");
        if (write_headers(c.headers, out, false) != 0) std::abort();
        std::fclose(out);
        benchmark::DoNotOptimize(c.message_addresses.size());
        if (count_addresses(field_text(c, FIELD_CC)) != static_cast<size_t>(state.range(0)))
            std::abort();
        free_composition();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ReplyAll)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
