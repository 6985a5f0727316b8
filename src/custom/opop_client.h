#pragma once
// The client verbs of an O-POP server: the POP3 server that also keeps,
// for each user, the full name, the saved preferences and a set of the
// library directory's configuration files.
//
// Each verb runs on a connection of its own, opened at the start of the
// call and closed at its end (opop_get_prefs may be given one instead).
// A verb shows nothing: a failure comes back as its result, carrying the
// "O-POP:" message the user is to see, for the command (or the hook it came
// through) to report once with mail_report.  The password never appears in
// a message: every text passes pop_masked.
//
// What the server sends is outside input.  The configuration files it
// hands back under OGET are written only below the library directory, under
// plain names (no "/", not beginning with ".", no control bytes), each to a
// new file that replaces the old one only once its closing "." arrived: a
// transfer cut short leaves every file as it was.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "custom/pop_client.h"

inline constexpr int opop_default_port = 15232;
// The longest host text (before its ":port") that opop_open takes.
inline constexpr std::size_t opop_host_max = 255;
// The longest first line of a configuration file that OHAV sends.
inline constexpr std::size_t opop_first_line_max = 250;

// Opens an O-POP session and logs in: `user`, else the variable user;
// `host`, else the variable oynchost ("host" or "host:port"; no port, or
// port 0, is 15232).  The session is protected as pop_open protects it
// (TLS when the server offers it; a clear login only to the loopback
// interface or with pop_options "clear_login").  The first successful login
// of the run sets login_verified and stamps last_fetch_time.  The client is
// announced (OMOI; its result is not checked).  A failure's message names
// what failed; a refused password clears login_verified.
[[nodiscard]] MailValue<std::unique_ptr<PopConnection>> opop_open(std::string_view host,
                                                                  std::string_view user,
                                                                  std::string_view password);

// opop_open, raising "oync" with the failure's message as its value.
[[nodiscard]] std::unique_ptr<PopConnection> opop_open_or_raise(std::string_view host,
                                                                std::string_view user,
                                                                std::string_view password);

// OMOI: tells the server the product, version and platform.  0, or -1 when
// the command or its final reply failed.
[[nodiscard]] int opop_announce(PopConnection& c);

// GPRF: fetches the preferences saved on the server and runs them as a
// script ("source" of a private temporary file).  Without a connection one
// is opened with the remembered password and closed again.  A success when
// the preferences were fetched and read; a failure otherwise (an answer
// whose text does not begin "Pref" leaves the settings as they are, and is
// a failure with nothing to show).
[[nodiscard]] MailResult opop_get_prefs(PopConnection* given);

// SPRF: saves the options (as saveopts writes them) on the server; a
// success when they were sent, and then "Saved preferences on server." is
// printed.
[[nodiscard]] MailResult opop_save_prefs();

// OHAV then OGET: tells the server the first line of each file of the
// library directory ($OVLIB) and receives the files it sends back.  A
// success when the transfer ended properly (files refused or not written
// on the way ride on it as warnings); a failure otherwise (without OVLIB,
// with nothing to show; a failed connection, a refused list or a cut
// transfer).
[[nodiscard]] MailResult opop_get_config_files();

// OWHO: sets the variable realname to the full name the server keeps and
// makes it read-only; an empty name leaves it as it was.  A failure when no
// connection could be opened.  A lost answer raises "pop" with the
// session's reason; a name that holds a control character (one the
// display sink would show visibly) and a refused store raise "o-script".
[[nodiscard]] MailResult opop_get_realname(std::string_view host, std::string_view user,
                                           std::string_view password, int flags);

// The first line of `path`, without its line end, at most `size` bytes;
// nothing when the file cannot be read.
[[nodiscard]] std::optional<std::string> read_first_line(const std::string& path,
                                                         std::size_t size = opop_first_line_max);

// Sends the first line of each plain file of `dir` (dot-stuffed), then
// ".".  False when a write failed.
[[nodiscard]] bool send_config_list(PopConnection& c, const std::string& dir);

// Whether `name` may be a configuration file's name below the library
// directory: not empty, at most 255 bytes, no "/", not beginning with "."
// and no control bytes.
[[nodiscard]] bool plain_config_name(std::string_view name);

// Reading the OGET answer: header lines ("name size"), each followed by
// the file's lines up to a lone "." and, after the last file, a further
// ".".  A pull parser over the lines as the POP reader gives them (dots
// unstuffed, `end` for a lone "."); each step says what to do.
class ConfigTransfer {
public:
    enum class Step {
        open,     // a file begins: name() is its name
        refused,  // a header whose name is no plain name: its lines are dropped
        line,     // a line of the current file (the caller adds its LF)
        close,    // the current file is complete
        skipped,  // a line of a refused file was dropped
        done,     // the final "."
        error,    // a malformed header, or a line after the final "."
    };
    [[nodiscard]] Step next(std::string_view line, bool end);
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool finished() const { return state_ == State::finished; }

private:
    enum class State { header, body, refused_body, finished };
    State state_ = State::header;
    std::string name_;
};

// Receives the OGET answer into `dir`.  `before_replace`, when given, is
// called with the path of each file about to be replaced.  A success at
// the final "." (a file refused or not written on the way rides on it as
// a warning); a failure when the transfer broke off (the session's reason in
// c.error, for the caller's message) or a file could not be opened (the
// file being received is dropped, files received before it stay).
[[nodiscard]] MailResult receive_config_files(
    PopConnection& c, const std::string& dir,
    const std::function<void(const std::string&)>& before_replace);

// The downloads made when a login was first verified (the oync_options
// words "realname", "config" and "prefs"), with the password of that login.
// Each is tried whatever became of the others; what failed rides on the
// result as warnings, for the caller to report.
[[nodiscard]] MailResult opop_connect_download(const std::string& password);

// Whether the preferences were fetched from the server in this run.
[[nodiscard]] bool opop_prefs_fetched();
