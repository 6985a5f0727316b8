#include "custom/custom_install.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "compat/process.h"
#include "custom/opop_client.h"
#include "custom/pop_client.h"
#include "custom/pop_fetch.h"
#include "custom/pop_seen.h"
#include "custom/serial_link.h"
#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/cmds/filter_run.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/send/mail_queue.h"
#include "msgs/send/smtp_client.h"
#include "platform/profile/profile.h"
#include "platform/serial/serial_line.h"
#include "platform/sockets/net_error.h"
#include "shell/ask.h"
#include "shell/engine_main.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/front_end.h"
#include "shell/loop_hooks.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/quit.h"
#include "shell/refresh.h"

MailResult pop_test_login(const std::string& user, const std::string& password) {
    MailValue<PopSettings> s = pop_settings_from_vars();
    if (!s.ok()) return mail_failure(s.code(), 0, MSG_ERROR, CATMSG(11527), s.result().text().c_str());
    s->user = user;
    s->password = password;
    // A password the user just typed is the remembered one.
    if (s->password.empty()) s->password = pop_state().pop_password;
    if (s->password.empty())
        s->password = env_password();
    MailValue<std::unique_ptr<PopConnection>> c = pop_open(*s);
    if (!c.ok()) return mail_failure(c.code(), 0, MSG_ERROR, CATMSG(11527), c.result().text().c_str());
    // Nothing was changed: the reply to QUIT is not worth a wait (a server
    // that never gives it would cost one before every fetch).
    pop_abort(std::move(c.value()));
    return c.take_result();
}

int check_mail_and_filter() {
    msg_folder* before_folder = &current_folder();
    const int before = before_folder->mf_group.msg_cnt;
    MailValue<int> checked = check_new_mail();
    (void)mail_report(checked.take_result());
    msg_folder& now = current_folder();
    const int after = now.mf_group.msg_cnt;
    if (&now == before_folder && after > before && checked.ok() && *checked == 1) {
        const std::string arrived = std::to_string(before + 1) + "-" + std::to_string(after);
        run_filters(arrived, nullptr, FilterListId::filters);
        run_filters(arrived, nullptr, FilterListId::new_mail_filters);
    }
    return current_folder().mf_group.msg_cnt;
}

namespace {

// Without a server there is nothing to fetch from.  That the variable to
// set was named is kept in the shared profile, so the hint comes in one
// session, not at every start with connected set.
bool pop_server_named() {
    const char* host = std::getenv("MAILHOST");
    if (!host || !*host) host = get_var("mailhost");
    if (host && *host) return true;
    const std::string ini = profile_path("orvex.ini");
    if (profile_get_int(ini, "POP", "NoServerHint", 0) != 0) return false;
    error_message(MSG_INFO, "%s", CATMSG(11502));
    (void)::mkdir(profile_windows_dir().c_str(), 0700);
    (void)profile_write(ini, "POP", "NoServerHint", "1");
    return false;
}

// The questions of the dial-up line, asked where someone can answer them;
// elsewhere a Prompt statement is skipped and the other two say no.
void install_serial_dialogs() {
    SerialDialogs& d = serial_dialogs();
    d.prompt = [](const ScriptStatement& st) -> std::optional<std::string> {
        if (!gui_attended()) return std::nullopt;
        std::string answer;
        if (choose_one(answer, st.text, nullptr, {}, 0, st.hide ? uint32_t{CHOOSE_HIDDEN} : uint32_t{0}) != 0)
            return std::nullopt;
        return answer;
    };
    d.expect_timeout = [](int seconds, const std::string& expected) {
        return confirm_if_answerable(2, 0, str_format(CATMSG(11558), expected.c_str(), seconds)) == 1;
    };
    d.send_quit = [](const std::string& prompt) {
        return confirm_if_answerable(2, 0, str_format(CATMSG(11559), prompt.c_str())) == 1;
    };
}

}  // namespace

void custom_install() {
    // The sockets, the serial line and the programs run stand beside and
    // below the front end: their waits reach its blocking hook through what
    // is set here.
    (void)net_set_blocking_hook(gui_blocking_hook);
    (void)serial_set_blocking_hook(gui_blocking_hook);
    (void)process_set_blocking_hook(gui_blocking_hook);
    RefreshHooks& h = refresh_hooks();
    h.pop_fetch = [](int flags, const std::string& user) {
        FetchOutcome o = quick_check_mail(flags, &user, nullptr);
        (void)mail_report(o.result);
        return PopFetchCount{o.fetched, o.failed};
    };
    // A login verified for the first time also brings down what the O-POP
    // server keeps for the user (oync_options).
    h.pop_login = [](const std::string& user) {
        if (mail_report(pop_test_login(user, {})) != 0) return false;
        const std::string password = pop_state().pop_password;
        (void)mail_report(opop_connect_download(password));
        return true;
    };
    h.pop_server_named = pop_server_named;
    h.pop_remember_password = [](const std::string& password) {
        pop_state().pop_password = password;
    };
    h.check_new_mail = check_mail_and_filter;
    h.flush_queue = [] {
        // No queue folder is no queue to send.
        if (const char* q = get_var("mail_queue"); !q || !*q) return;
        MailValue<QueueFlush> f = flush_mail_queue();
        if (!f.ok()) {
            (void)mail_report(f.take_result());
            return;
        }
        if (f.value().sent > 0) print(CATMSG(24117), f.value().sent, f.value().left);
    };
    smtp_transport_hook() = SmtpTransportHook{serial_link_enabled, serial_open_smtp};
    install_serial_dialogs();
    loop_hooks().refresh_all = refresh_all;
    StartupSeams& seams = startup_seams();
    // What a fetch killed while it rewrote its record left goes at the
    // start too.
    seams.sweep_leftovers = [before = seams.sweep_leftovers] {
        if (before) before();
        (void)seen_sweep();
    };
    seams.init_mail_check = init_mail_check;
    seams.startup_mail_check = [] { (void)startup_mail_check(); };
    seams.startup_fetch = startup_fetch;
    quit_hooks().run_mail_check = [](bool force) {
        (void)last_check_time(true);
        (void)run_mail_check(force);
        return current_folder().mf_group.msg_cnt;
    };
}
