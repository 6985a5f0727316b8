/*
 * Passes a message to a mail program by way of a spool file. uucp_new checks the recipients and
 * chooses the file name, uucp_write_envelope starts the file with the recipients and a "From "
 * line, and uucp_deliver appends the message and runs the program on the file. The handle from
 * uucp_write_envelope must be closed before delivery, because the file is opened again by name and
 * buffered envelope text would otherwise be missing or out of place.
 */
#include "msgs/compose/uucp.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "compat/process.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/folder/dates.h"
#include "shell/argv.h"
#include "shell/init.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"
#include "shell/transport_env.h"

namespace {

bool fits_on_a_line(std::string_view address) {
    // The envelope gives each recipient one line, so a line break inside an address would turn it
    // into two. The length 3 is needed to get the zero byte into the search set.
    return !address.empty() && address.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The words of the mail program: the setting is the user's own command,
// split as a command line is; "rmail" when it is unset or gives no word.
std::vector<std::string> program_words() {
    const char* setting = get_var("uucp_rmail");
    std::vector<std::string> words;
    if (setting && *setting) {
        if (std::optional<SplitResult> split = mk_argv(setting, false)) {
            for (const Word& w : split->words) words.emplace_back(w);
        }
    }
    if (words.empty()) words.emplace_back("rmail");
    return words;
}

bool append_file(const std::string& from, const std::string& to) {
    unique_file in(std::fopen(from.c_str(), "rb"));
    if (!in) return false;
    unique_file out(std::fopen(to.c_str(), "ab"));
    if (!out) return false;
    char block[512];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
        if (std::fwrite(block, 1, n, out.get()) != n) return false;
    }
    // fread returns 0 at the end and on an error alike; only this test tells a complete copy from
    // a broken one.
    if (std::ferror(in.get())) return false;
    // The last block may be written only at the close, so its result decides. The handle is
    // released first so that it is not closed twice.
    return std::fclose(out.release()) == 0;
}

}  // namespace

std::unique_ptr<UucpTransport> uucp_new(std::vector<std::string> recipients) {
    // One unusable recipient refuses the whole transport; nothing is sent to the remaining ones.
    for (const std::string& r : recipients) {
        if (!fits_on_a_line(r)) {
            error_message(MSG_WARNING, CATMSG(24601), show_escapes(r, 0).c_str());
            return nullptr;
        }
    }
    std::optional<std::string> name = tmp_file_name("ucp");
    if (!name) {
        error_message(MSG_SYS_ERROR, "%s", "ucp");
        return nullptr;
    }
    auto t = std::make_unique<UucpTransport>();
    t->recipients = std::move(recipients);
    t->spool_file = std::move(*name);
    return t;
}

unique_file uucp_write_envelope(const UucpTransport& t) {
    unique_file out(std::fopen(t.spool_file.c_str(), "wb"));
    if (!out) return nullptr;
    std::string head;
    for (const std::string& r : t.recipients) head += r + "\n";
    // A line with a single dot ends the recipients, and the "From " line follows it.
    head += ".\n";
    const std::optional<std::string>& host = host_name();
    head += "From " + var_login_name() + " " + rfc822_date() + " remote from " + host.value_or("") + "\n";
    if (std::fwrite(head.data(), 1, head.size(), out.get()) != head.size()) return nullptr;
    return out;
}

bool uucp_deliver(const UucpTransport& t) {
    if (!append_file(t.message_file, t.spool_file)) return false;
    std::vector<std::string> argv = program_words();
    argv.emplace_back("-A");
    argv.emplace_back("-F");
    argv.push_back(t.spool_file);
    const run_result run = run_program(argv);
    // The exit code means something only after a normal exit, so the order of the tests matters. A
    // program that never started or was ended by a signal counts as a failure.
    return run.started && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

int uucp_send(const UucpTransport& t) {
    return uucp_deliver(t) ? 0 : -1;
}
