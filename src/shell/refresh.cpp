#include "shell/refresh.h"

#include <cstdlib>
#include <ctime>
#include <list>
#include <variant>

#include "general/engine_record.h"
#include "shell/cmdline.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/option_list.h"
#include "shell/ov_strings.h"
#include "shell/var_effects.h"

namespace {

struct Deferred {
    std::string command;               // a command line, or
    void (*fn)(void*) = nullptr;       // a call
    void* arg = nullptr;
};

struct DeferredQueue {
    std::list<Deferred> actions;
    int pending = 0;
};

DeferredQueue& deferred() {
    return ov_state<DeferredQueue>();
}

bool user_function(const char* name) {
    const auto& exists = startup_seams().function_exists;
    return exists && exists(name);
}

bool pop_allowed() {
    const char* v = std::getenv("USE_POP");
    if (!v) return true;
    return !(word_in_list(v, "NO FALSE OFF", " "));
}

bool preserve_wanted() {
    const char* opts = get_var("pop_options");
    return opts && word_in_list("preserve", opts, " \t,");
}

std::string pop_user_name() {
    if (const char* u = get_var("pop_user"); u && *u) return u;
    return init_state().login_name;
}

}  // namespace

RefreshHooks& refresh_hooks() {
    return ov_state<RefreshHooks>();
}

MailCheckClock& mail_check_clock() {
    return ov_state<MailCheckClock>();
}

int64_t last_check_time(bool stamp) {
    MailCheckClock& c = mail_check_clock();
    if (stamp) c.check_time = c.now ? c.now() : static_cast<int64_t>(std::time(nullptr));
    return c.check_time;
}

int defer_command_text(const std::string& text) {
    deferred().actions.push_back(Deferred{text, nullptr, nullptr});
    ++deferred().pending;
    return 0;
}

int defer_call(void (*fn)(void*), void* arg) {
    deferred().actions.push_back(Deferred{{}, fn, arg});
    ++deferred().pending;
    return 0;
}

void cancel_deferred_call(void (*fn)(void*), void* arg) {
    auto& list = deferred().actions;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->fn == fn && it->arg == arg) {
            list.erase(it);
            return;
        }
}

int deferred_pending() {
    return deferred().pending;
}

void run_deferred() {
    DeferredQueue& q = deferred();
    q.pending = 0;
    // What the actions queue meanwhile waits for the next pass.
    std::list<Deferred> now;
    now.swap(q.actions);
    while (!now.empty()) {
        Deferred d = std::move(now.front());
        now.pop_front();
        if (d.fn)
            d.fn(d.arg);
        else
            (void)cmd_line(d.command, nullptr);
    }
}

void refresh_all() {
    if (ov_engine().engine_flags & EF_NO_REFRESH) return;
    (void)last_check_time(true);
    if (refresh_hooks().refresh_folders) refresh_hooks().refresh_folders();
    run_deferred();
    (void)run_mail_check(false);
    if (deferred_pending() != 0) {
        if (refresh_hooks().refresh_folders) refresh_hooks().refresh_folders();
        run_deferred();
    }
}

void init_mail_check() {
    MailCheckClock& c = mail_check_clock();
    if (c.initialised) return;
    c.initialised = true;
    (void)last_check_time(true);
    c.pop_in_use = pop_allowed();
    c.fetch_interval = 0;
    if (c.pop_in_use) {
        c.fetch_interval = var_words().pop_timeout;
        if (c.fetch_interval != 0 && c.fetch_interval < 60) c.fetch_interval = 60;
    }
    if (c.hook_interval < 60) c.hook_interval = 60;
    if (user_function("fetch_mail_hook")) {
        (void)cmd_line("fetch_mail_hook", nullptr);
        c.last_hook_time = c.check_time;
    }
}

int64_t periodic_mail_fetch(bool terminal, bool forced, int* fetched) {
    MailCheckClock& c = mail_check_clock();
    if (fetched) *fetched = 0;
    if (!get_var("connected")) return 0;
    if (!c.pop_in_use || !refresh_hooks().pop_fetch) return 0;
    // The interval follows the variable as it is now.
    c.fetch_interval = var_words().pop_timeout;
    if (c.fetch_interval != 0 && c.fetch_interval < 60) c.fetch_interval = 60;
    const int flags = (preserve_wanted() ? 2 : 0) | (terminal ? 1 : 0);
    if (c.fetch_interval == 0 && !forced) return 1;
    if (!forced && c.last_fetch_time != -1 &&
        static_cast<uint64_t>(c.check_time - c.last_fetch_time) <=
            static_cast<uint64_t>(c.fetch_interval))
        return 1;
    const std::string user = pop_user_name();
    if (!c.login_verified) {
        c.last_fetch_time = c.check_time;
        c.login_verified = refresh_hooks().pop_login && refresh_hooks().pop_login(user);
        if (!c.login_verified) return 0;
    }
    int n = refresh_hooks().pop_fetch(flags, user);
    if (n < 0) c.login_verified = false;
    if (fetched) *fetched = n > 0 ? n : 0;
    c.last_fetch_time = c.check_time;
    return c.check_time;
}

int run_mail_check(bool forced) {
    MailCheckClock& c = mail_check_clock();
    if (!c.initialised) init_mail_check();
    bool receive = false;
    const bool fetch_hook = user_function("fetch_mail_hook");
    if (fetch_hook || !c.pop_in_use) {
        const bool due = c.last_hook_time == -1 || forced ||
                         static_cast<uint64_t>(c.check_time - c.last_hook_time) >
                             static_cast<uint64_t>(c.hook_interval);
        if (due) {
            if (fetch_hook) (void)cmd_line("fetch_mail_hook", nullptr);
            receive = user_function("receive_mail_hook");
            c.last_hook_time = c.check_time;
        }
    } else {
        const bool hook = user_function("receive_mail_hook");
        int fetched = 0;
        (void)periodic_mail_fetch(ov_engine().gui_mode == 0 && !forced && !hook, forced, &fetched);
        receive = hook && fetched > 0;
    }
    int result = refresh_hooks().check_new_mail ? refresh_hooks().check_new_mail() : 0;
    if (receive) (void)cmd_line("receive_mail_hook", nullptr);
    return result;
}

int startup_mail_check() {
    (void)last_check_time(true);
    (void)periodic_mail_fetch(false, true);
    return refresh_hooks().check_new_mail ? refresh_hooks().check_new_mail() : 0;
}
