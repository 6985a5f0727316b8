#pragma once
// The refresh pass: what must happen later, or from time to time, in an
// engine without threads.  refresh_all runs before each prompt of the
// command loop (and from the windows' timer): the deferred actions queued
// since the last pass, then the mail check: the user's fetch_mail_hook or
// the periodic POP fetch, the folders' new-mail check (which runs the
// filters on what arrived), and the user's receive_mail_hook after a fetch
// that brought mail.
//
// The command language stands below the mail layer, so the fetch and the
// folders' check are hooks (RefreshHooks) that the layers above install.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct PopFetchCount {
    int fetched = 0;
    bool failed = false;
};

// What the pass calls of the layers above.  Each may be empty: that part
// is not there.
struct RefreshHooks {
    // Fetches new mail from the POP server for `user` (flags: 2 keep the
    // messages there, 1 the pass runs for a terminal): the number of
    // messages that reached the in-box, and whether the fetch ended with a
    // reported failure (messages may have come all the same).
    std::function<PopFetchCount(int flags, const std::string& user)> pop_fetch;
    // Verifies the POP login of `user` with the password the environment
    // or an earlier login gives: true when a session could be opened and
    // closed.
    std::function<bool(const std::string& user)> pop_login;
    // Makes `password` the one the next login uses.
    std::function<void(const std::string& password)> pop_remember_password;
    // Whether a POP server is named; when not, no fetch or login is tried
    // (the hook says so to the user as it sees fit).  Unset: named.
    std::function<bool()> pop_server_named;
    // The folders' new-mail check: the current folder, then the others
    // open.  Its result is the number of messages of the current folder.
    std::function<int()> check_new_mail;
    // Runs the deferred work of the open folders.
    std::function<void()> refresh_folders;
    // Sends the messages of the offline queue, reporting what it sent and
    // what failed (called only while the variable connected is set).
    std::function<void()> flush_queue;
};

RefreshHooks& refresh_hooks();

// The mail check's part of the engine record.
struct MailCheckClock {
    int64_t check_time = 0;       // the time of the current refresh pass
    int64_t last_fetch_time = -1; // of the last POP fetch or login check
    int64_t last_hook_time = -1;  // of the last fetch_mail_hook run
    bool login_verified = false;
    bool fetch_failed = false;    // the last fetch ended with a reported failure
    bool pop_in_use = false;
    int64_t fetch_interval = 0;   // seconds; 0: only when forced
    int64_t hook_interval = 900;
    bool initialised = false;
    bool startup_fetched = false;   // the start-up fetch ran
    int64_t last_flush_time = -1;   // of the last send of the offline queue
    bool flush_wanted = false;      // connected was set: send the queue at the next check
    // The clock; empty: time().
    std::function<int64_t()> now;
};

MailCheckClock& mail_check_clock();

// The time of the current pass; with `stamp` the clock's time is taken
// first.
int64_t last_check_time(bool stamp);

// The pass: nothing while EF_NO_REFRESH is set.  Stamps the time, runs the
// deferred actions, then the mail check (not forced), then the actions the
// check queued.
void refresh_all();

// Start-up of the mail check, once: whether POP is in use (the
// environment variable USE_POP unset or not off, shell/transport_env.h), the
// fetch interval from pop_timeout (raised to at least 60 seconds unless it
// is 0), the hook interval (at least 60), and fetch_mail_hook when the user
// defined one.
void init_mail_check();

// One mail check (`forced`: whatever the intervals say).  The user's
// fetch_mail_hook runs in place of the POP fetch when it is defined (at
// most every hook interval unless forced); otherwise the POP fetch runs
// when due.  While connected, the offline queue is sent when connected was
// set since the last check, or when forced, or once the hook interval has
// passed since the last send.  Then the watches of the global list, the folders' check, and
// receive_mail_hook when mail was fetched.  Returns what the folders' check returned (0 without one).
int run_mail_check(bool forced);

// The POP fetch when it is due: nothing (0) unless the variable connected
// is set and POP is in use; 1 without a fetch when the interval has not
// passed (or is 0 and the call is not forced).  A login not yet verified is
// verified first; when that fails nothing is fetched.  The user is
// pop_user, else the login name.  Returns the time stamped as the last
// fetch, or 0/1 as above; `fetched` receives the number of messages that
// came.
int64_t periodic_mail_fetch(bool terminal, bool forced, int* fetched = nullptr);

// The start-up fetch, once: a forced POP fetch, then the offline queue
// sent while connected.  It runs before the start decides that there is no
// mail, so that mail waiting on the server reaches an empty in-box.
void startup_fetch();

// The start-up check: startup_fetch (unless it ran) and the folders' check.
int startup_mail_check();

// Sends the offline queue now when the variable connected is set (and a
// flush_queue hook is installed), and stamps the time of the send.
void flush_queue_now();

// The login-verified mark, after trying to verify the login when POP is in
// use and it is not verified yet (pop_login_prompt with 1000 attempts).
bool pop_ensure_login();

// Tries the POP login up to `attempts` times: first with the password the
// environment or an earlier login gives, then, where someone can answer
// (the windows, or a terminal), with one asked for without echo (27380); a
// cancelled question ends the tries.  True when a login succeeded (the
// verified mark is set and the time stamped as the last fetch).
bool pop_login_prompt(int attempts);

// A watch on a file: the callback runs when a check finds the file changed
// (another modification time, or for a file that is no directory another
// size).
struct FileWatch {
    std::string path;
    bool stamped = false;  // a status was taken
    int64_t mtime_ns = 0;
    int64_t size = 0;
    std::function<void(FileWatch&)> callback;
};

// A watch on `path` stamped with its status now (unstamped when it cannot
// be examined).
[[nodiscard]] std::unique_ptr<FileWatch> watch_new(const std::string& path,
                                                   std::function<void(FileWatch&)> callback);
// -1 when the file cannot be examined; 0 unchanged; 1 changed (the new
// status stored; the callback called when `call` is set).
int watch_check(FileWatch& watch, bool call);
// Moves the stored time back a second and checks, so the callback runs.
void watch_touch(FileWatch& watch);

// The global list of watches, checked by every mail check (with the
// callbacks).  Paths compare byte for byte.
void watch_list_add(std::unique_ptr<FileWatch> watch);
// Removes the watch of `path`; false when there is none.
bool watch_list_remove(const std::string& path);
[[nodiscard]] FileWatch* watch_find(const std::string& path);
void watch_check_all(bool call);

// Deferred work: a command line run in the next pass (on the global
// queue), and a call of `fn(arg)` in the next pass.  Actions queued while a
// pass runs them wait for the pass after.  0.
int defer_command_text(const std::string& text);
int defer_call(void (*fn)(void*), void* arg);
// Removes the first queued call of `fn` with `arg`.
void cancel_deferred_call(void (*fn)(void*), void* arg);
// Runs the queued actions (those queued before the call).
void run_deferred();
// The number of actions queued since the last pass.
[[nodiscard]] int deferred_pending();
