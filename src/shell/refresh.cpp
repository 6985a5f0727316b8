#include "shell/refresh.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <list>
#include <vector>

#include "general/catalog.h"
#include "shell/ask.h"

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "shell/cmdline.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_effects.h"
#include "shell/transport_env.h"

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

struct WatchList {
    std::vector<std::unique_ptr<FileWatch>> watches;
};

WatchList& watch_list() {
    return ov_state<WatchList>();
}

void stamp(FileWatch& w, const struct stat& st) {
    w.stamped = true;
    w.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    w.size = static_cast<int64_t>(st.st_size);
}

DeferredQueue& deferred() {
    return ov_state<DeferredQueue>();
}

bool user_function(const char* name) {
    const auto& exists = startup_seams().function_exists;
    return exists && exists(name);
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
    gui_work_deferred();
    return 0;
}

int defer_call(void (*fn)(void*), void* arg) {
    deferred().actions.push_back(Deferred{{}, fn, arg});
    ++deferred().pending;
    gui_work_deferred();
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
    c.pop_in_use = using_pop();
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
    if (refresh_hooks().pop_server_named && !refresh_hooks().pop_server_named()) return 0;
    const std::string user = pop_user_name();
    if (!c.login_verified && !pop_ensure_login()) return 0;
    const PopFetchCount n = refresh_hooks().pop_fetch(flags, user);
    c.fetch_failed = n.failed;
    if (n.failed && n.fetched == 0) c.login_verified = false;
    if (fetched) *fetched = n.fetched;
    c.last_fetch_time = c.check_time;
    return c.check_time;
}

bool pop_ensure_login() {
    MailCheckClock& c = mail_check_clock();
    if (!c.pop_in_use) return false;
    if (c.login_verified) return true;
    return pop_login_prompt(1000);
}

bool pop_login_prompt(int attempts) {
    MailCheckClock& c = mail_check_clock();
    if (!refresh_hooks().pop_login) return false;
    const std::string user = pop_user_name();
    const bool answerable =
        gui_windows_up() || engine_main_state().interactive_session;
    std::string password;
    for (int i = 0; i < attempts; ++i) {
        if (i > 0) {
            if (!answerable || !refresh_hooks().pop_remember_password) break;
            std::string prompt = static_format(CATMSG(27380), user.c_str());
            if (choose_one(password, prompt, nullptr, {}, 0, CHOOSE_HIDDEN) != 0) break;
            refresh_hooks().pop_remember_password(password);
        }
        c.login_verified = refresh_hooks().pop_login(user);
        c.last_fetch_time = c.check_time;
        if (c.login_verified) return true;
    }
    return false;
}

std::unique_ptr<FileWatch> watch_new(const std::string& path,
                                     std::function<void(FileWatch&)> callback) {
    auto w = std::make_unique<FileWatch>();
    w->path = path;
    w->callback = std::move(callback);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) stamp(*w, st);
    return w;
}

int watch_check(FileWatch& w, bool call) {
    struct stat st {};
    if (::stat(w.path.c_str(), &st) != 0) return -1;
    const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (w.stamped && mtime == w.mtime_ns && (S_ISDIR(st.st_mode) || st.st_size == w.size))
        return 0;
    stamp(w, st);
    if (call && w.callback) w.callback(w);
    return 1;
}

void watch_touch(FileWatch& w) {
    w.mtime_ns -= 1000000000;
    (void)watch_check(w, true);
}

void watch_list_add(std::unique_ptr<FileWatch> watch) {
    watch_list().watches.push_back(std::move(watch));
}

bool watch_list_remove(const std::string& path) {
    auto& v = watch_list().watches;
    for (auto it = v.begin(); it != v.end(); ++it)
        if ((*it)->path == path) {
            v.erase(it);
            return true;
        }
    return false;
}

FileWatch* watch_find(const std::string& path) {
    for (auto& w : watch_list().watches)
        if (w->path == path) return w.get();
    return nullptr;
}

void watch_check_all(bool call) {
    // A callback may add or remove watches: walk the paths as they were.
    std::vector<std::string> paths;
    for (auto& w : watch_list().watches) paths.push_back(w->path);
    for (const std::string& p : paths)
        if (FileWatch* w = watch_find(p)) (void)watch_check(*w, call);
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
        (void)periodic_mail_fetch(gui_on_terminal() && !forced && !hook, forced, &fetched);
        receive = hook && fetched > 0;
    }
    if (get_var("connected")) {
        const bool due = c.flush_wanted || forced || c.last_flush_time == -1 ||
                         static_cast<uint64_t>(c.check_time - c.last_flush_time) >
                             static_cast<uint64_t>(c.hook_interval);
        if (due) flush_queue_now();
    }
    watch_check_all(true);
    int result = refresh_hooks().check_new_mail ? refresh_hooks().check_new_mail() : 0;
    if (receive) (void)cmd_line("receive_mail_hook", nullptr);
    return result;
}

void flush_queue_now() {
    MailCheckClock& c = mail_check_clock();
    if (!get_var("connected") || !refresh_hooks().flush_queue) return;
    c.flush_wanted = false;
    c.last_flush_time = last_check_time(false);
    refresh_hooks().flush_queue();
}

void startup_fetch() {
    MailCheckClock& c = mail_check_clock();
    if (c.startup_fetched) return;
    c.startup_fetched = true;
    (void)last_check_time(true);
    c.fetch_failed = false;
    (void)periodic_mail_fetch(false, true);
    // A fetch that failed at the start is a failure of the start: the
    // status at the end says so whatever the commands after it do.
    if (c.fetch_failed) exit_mark_failed();
    flush_queue_now();
}

int startup_mail_check() {
    startup_fetch();
    return refresh_hooks().check_new_mail ? refresh_hooks().check_new_mail() : 0;
}
