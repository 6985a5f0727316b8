/*
 * Runs each O-POP verb as one exchange: open and log in, send a command line, check the reply,
 * move lines up to a lone ".", then close. opop_open turns arguments and variables into
 * PopSettings for pop_open, and the verbs build on it, several through open_for_verb with the
 * remembered password. Received configuration files go line by line from the POP reader to
 * ConfigTransfer, which says what each line means, and on to ReplacingFile, which puts it on disk.
 * Results gather in a MailResult in the order they are to be read. Login state and the last open
 * step are shared through mail_check_clock and pop_state.
 */
#include "custom/opop_client.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "compat/tempfile.h"
#include "custom/pop_answers.h"
#include "custom/serial_link.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/report.h"
#include "shell/cmdline.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "shell/var_desc.h"
#include "shell/vartab.h"
#include "shell/transport_env.h"

namespace {

struct OpopRunState {
    // Set only after "source" has returned 0 or more, so a fetch that was cut short or could not
    // be run leaves it false. Nothing here sets it back.
    bool prefs_fetched = false;
};

OpopRunState& run_state() {
    return ov_state<OpopRunState>();
}

// An "O-POP:" message; `detail` (a client failure's text, already masked)
// goes through the masking again in case it came from elsewhere.
MailResult opop_error(int level, const char* text, std::string_view detail = {},
                      MailCode code = MailCode::refused) {
    // Without a detail the short form is used, so a session that recorded no reason does not leave
    // an empty paragraph at the end of the message.
    if (detail.empty()) return mail_failure(code, 0, level, "O-POP:\n%s", text);
    return mail_failure(code, 0, level, "O-POP:\n%s\n\n%s", text, pop_masked(detail).c_str());
}

// The same with the reason a session recorded, when it recorded one.
MailResult opop_error(int level, const char* text, const PopConnection& c) {
    return opop_error(level, text, c.error, c.error_code);
}

// Makes an unset variable look like an empty one, so that callers need only test for empty.
const char* var_or_empty(const char* name) {
    const char* v = get_var(name);
    return v ? v : "";
}

// An unset list (null) holds no word, while an empty one holds every word. With oync_options unset
// nothing is downloaded, with "" all three downloads run, and with "config prefs" realname is left
// out.
bool holds_word(const char* list, std::string_view word) {
    return list && (!*list || word_in_list(word, list, " \t,"));
}


// A connection the call opened, closed with QUIT when the call is done.
void close_quietly(std::unique_ptr<PopConnection> c) {
    // Nothing is sent when there is no connection or it has no link left. The outcome of the QUIT
    // is dropped because the verb's result does not depend on it.
    if (c && c->conn) (void)pop_close(std::move(c));
}

// The file being received: a new file beside the one it replaces, renamed
// over it once complete, removed otherwise.
class ReplacingFile {
public:
    ReplacingFile() = default;
    // A copy would own the same descriptor and temporary name, and the two destructors would close
    // and unlink them twice.
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Covers each early return while a file is half received. After a commit both members are
    // already reset, so nothing happens.
    ~ReplacingFile() { discard(); }

    bool open(const std::string& dir, const std::string& name) {
        discard();
        target_ = dir + "/" + name;
        // The temporary file lies in the target's directory because rename cannot cross file
        // systems. For "menu" the pattern is ".menu.new-XXXXXX", whose X's mkstemp fills in. The
        // leading dot also makes plain_config_name reject it, so a leftover is not reported by
        // send_config_list.
        temp_ = dir + "/." + name + ".new-XXXXXX";
        fd_ = ::mkstemp(temp_.data());
        if (fd_ < 0) {
            // No file was made, so the name is forgotten; otherwise discard would try to unlink
            // the pattern.
            temp_.clear();
            return false;
        }
        return true;
    }

    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            // write may take fewer bytes than asked, so the loop goes on with the rest. An
            // interrupted call is repeated, and a return of 0 counts as failure so that the loop
            // cannot spin.
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    bool commit() {
        struct stat old {};
        // mkstemp creates the file readable by its owner only, so the mode has to be set. A
        // regular file's mode is carried over (0600 stays 0600); a missing target or one of
        // another kind gives 0644. lstat looks at a symbolic link itself, so its target's mode is
        // not taken.
        const mode_t mode = ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                                ? old.st_mode & 07777
                                : 0644;
        // The data is synced before the rename, so that the final name is not given to contents
        // still waiting to be written.
        bool ok = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
        // close stands first in the expression so that it runs even when an earlier step failed;
        // its own failure also stops the rename.
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
        if (ok && ::rename(temp_.c_str(), target_.c_str()) == 0) {
            // The temporary name no longer exists, and clearing it keeps the destructor from
            // unlinking anything.
            temp_.clear();
            return true;
        }
        discard();
        return false;
    }

    // May be called at any time and more than once, as both members are reset to their idle
    // values.
    void discard() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
    }

    // Keeps its value after discard and commit, so a failure message can still name the file.
    [[nodiscard]] const std::string& target() const { return target_; }

private:
    int fd_ = -1;
    std::string temp_;
    std::string target_;
};

// Makes a name from the server fit for a message: at most 80 bytes, with each control byte shown
// as "?", so "a", a tab and "b" become "a?b". Bytes above 0x7f pass unchanged.
std::string shown_name(std::string_view name) {
    std::string out(name.substr(0, 80));
    for (char& ch : out) {
        auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f) ch = '?';
    }
    return out;
}

// The session a verb runs on, with the remembered password: null when the
// open failed.  What the open has to show (its failure, or a warning it got
// past) goes to `shown`, ahead of what the verb adds.
std::unique_ptr<PopConnection> open_for_verb(MailResult& shown) {
    // The empty host and user leave the choice to the variables oynchost and user.
    MailValue<std::unique_ptr<PopConnection>> opened = opop_open({}, {}, pop_state().pop_password);
    std::unique_ptr<PopConnection> c;
    if (opened.ok()) c = std::move(opened.value());
    // Taken on success too, since an open that worked may still carry warnings.
    shown.add(opened.take_result());
    return c;
}

// The message of an open that failed for `why` at the step it got to.
MailResult opop_open_failure(const std::string& who, const PopSettings& s, const std::string& why,
                             MailCode code) {
    // The step is read from shared state and not passed in, so this must run before another open
    // is tried. The first two cases show a fixed text and drop `why`; the code is passed on in
    // each case.
    switch (pop_state().open_step) {
        case PopOpenStep::connect:
            return mail_failure(code, 0, MSG_ERROR,
                                "O-POP:\nCouldn't connect user '%s' to server %s at port %d.  "
                                "Please check your configuration",
                                who.c_str(), s.host.c_str(), s.port);
        case PopOpenStep::greeting:
            return opop_error(MSG_ERROR, "Didn't get proper handshake from server", {}, code);
        default:
            // Only this exact text counts as a wrong password. Clearing the flag makes the next
            // successful login count as a first one again, which stamps last_fetch_time anew.
            if (why == "-ERR invalid password") {
                mail_check_clock().login_verified = false;
                return opop_error(MSG_ERROR, "You did not enter the correct password", {}, code);
            }
            return opop_error(MSG_ERROR, "Error establishing connection:", why, code);
    }
}

}  // namespace

MailValue<std::unique_ptr<PopConnection>> opop_open(std::string_view host, std::string_view user,
                                                    std::string_view password) {
    // An argument given wins over the variable. User, password and host are all settled before
    // pop_open is called, so a missing one costs no connection.
    std::string who(user.empty() ? var_or_empty("user") : user);
    if (who.empty()) return opop_error(MSG_ERROR, "Could not determine username");
    if (password.empty()) return opop_error(MSG_ERROR, "Could not determine password");
    std::string where(host.empty() ? var_or_empty("oynchost") : host);
    if (where.empty()) return opop_error(MSG_ERROR, "Address of server not set");
    // Six bytes beyond the host limit leave room for ":" and a five-digit port, so 255 + 6 = 261
    // bytes pass here. The host alone is measured again after the split.
    if (where.size() > opop_host_max + 6)
        return opop_error(MSG_ERROR, "Address of server is too long");
    HostPort hp = split_host_port(where);
    if (hp.host.empty() || hp.host.size() > opop_host_max)
        return opop_error(MSG_ERROR, "Address of server not set");
    PopSettings s;
    s.host = hp.host;
    s.port = hp.port ? hp.port : opop_default_port;
    s.user = who;
    s.password = std::string(password);
    if (const char* ca = get_var("pop_ca_file")) s.ca_file = ca;
    // Only whether the variable is set matters, not its value; setting it to anything turns
    // verification off.
    s.tls_verify = get_var("pop_tls_insecure") == nullptr;
    if (const char* opts = get_var("pop_options")) {
        // word_in_list is asked directly, so the rule of holds_word that an empty list means every
        // word does not apply to these options. With pop_options unset the defaults of PopSettings
        // stand.
        s.allow_clear = word_in_list("clear_login", opts, " \t,");
        s.implicit_tls = word_in_list("pop3s", opts, " \t,");
    }
    // With the serial link on, serial_open_opop supplies the transport; the other settings stay as
    // they are.
    if (serial_link_enabled()) s.transport = serial_open_opop;
    MailValue<std::unique_ptr<PopConnection>> opened = pop_open(s);
    if (!opened.ok()) {
        // The reason is the last text; any before it are warnings the open
        // got past, shown ahead of the message.
        const std::vector<MailReport>& reports = opened.result().reports();
        MailResult shown;
        // Of three reports, 0 and 1 become warnings and 2 is the reason. Comparing i + 1 keeps an
        // empty list from looping, where size() - 1 would wrap round.
        for (std::size_t i = 0; i + 1 < reports.size(); ++i)
            shown.add(mail_failure(MailCode::refused, 0, reports[i].level, "%s",
                                   reports[i].text.c_str())
                          .as_warning());
        // Masked here, with the password at hand, before the text is compared or put into a
        // message.
        const std::string why =
            pop_masked(reports.empty() ? std::string() : reports.back().text, password);
        const MailCode code = opened.code();
        return std::move(shown.add(opop_open_failure(who, s, why, code)));
    }
    std::unique_ptr<PopConnection> c = std::move(opened.value());
    MailCheckClock& clock = mail_check_clock();
    // Only the login that turns the flag on stamps the time; later ones leave last_fetch_time
    // alone. clock.now, when set, stands in for the system time.
    if (!clock.login_verified) {
        clock.login_verified = true;
        clock.last_fetch_time = clock.now ? clock.now() : static_cast<int64_t>(std::time(nullptr));
    }
    (void)opop_announce(*c);
    // The result travels with the connection, so that warnings of a successful open reach the
    // caller.
    return MailValue<std::unique_ptr<PopConnection>>(std::move(c), opened.take_result());
}

std::unique_ptr<PopConnection> opop_open_or_raise(std::string_view host, std::string_view user,
                                                  std::string_view password) {
    MailValue<std::unique_ptr<PopConnection>> c = opop_open(host, user, password);
    // Only the failure text goes into the exception; on success the caller gets the bare
    // connection without any warnings.
    if (!c.ok()) except_Raise("oync", c.result().text().c_str());
    return std::move(c.value());
}

int opop_announce(PopConnection& c) {
    // Two replies are due, one to the command and one after the closing ".". Both have to be read,
    // or the next command would take a leftover reply for its own.
    if (!pop_write_line(c, "OMOI") || pop_check_reply(c) != 0) return -1;
    for (const char* line : {"product orvex", "version 4.0.0", "platform windows"})
        if (!pop_write_line(c, line)) return -1;
    if (serial_link_enabled() && !pop_write_line(c, "speed " + serial_speed_text())) return -1;
    if (!pop_write_line(c, ".")) return -1;
    return pop_check_reply(c) == 0 ? 0 : -1;
}

// The whole answer is stored in a temporary file before any of it runs, so a transfer cut short
// changes no setting.
MailResult opop_get_prefs(PopConnection* given) {
    gui_print_status("Fetching preferences from server...");
    // Without an answer to source, the preferences were not fetched; no
    // text: what the server said instead is no failure of ours to show.
    MailResult result(MailCode::refused);
    std::optional<TmpFile> tmp = open_tmp_file("prf");
    if (!tmp) {
        gui_print_status("");
        return opop_error(MSG_ERROR, "Couldn't open temp preferences file");
    }
    MailResult shown;
    std::unique_ptr<PopConnection> own;
    PopConnection* c = given;
    if (!c) {
        // `own` is filled only when the connection is opened here. With a given one it stays null,
        // so the close at the end leaves the caller's session open.
        own = open_for_verb(shown);
        c = own.get();
    }
    std::string text;
    // When the open failed, both branches are skipped: the result stays a failure without text,
    // and `shown` already holds the reason.
    if (c && (!pop_write_line(*c, "GPRF") || pop_check_reply(*c, &text) != 0)) {
        result = opop_error(MSG_ERROR, "Error sending 'get preferences' command:", *c);
    } else if (c && opop_prefs_answer(text)) {
        std::string line;
        bool end = false;
        bool ok = true;
        // Ends on a failed read, a failed write or the lone ".". Only the last leaves both `ok`
        // and `end` true, which the check below asks for.
        while (ok && pop_next_data_line(*c, line, end) && !end) {
            line += '\n';
            ok = std::fwrite(line.data(), 1, line.size(), tmp->file.get()) == line.size();
        }
        // Flushing brings out write errors still hidden in the buffer, such as a full disk, before
        // the file is trusted as complete.
        ok = ok && end && std::fflush(tmp->file.get()) == 0 && !std::ferror(tmp->file.get());
        // Closed before "source" opens the file by its name.
        tmp->file.reset();
        if (ok) {
            // The name becomes part of a command line, so it is quoted to stay one word.
            std::optional<std::string> quoted = quote_word(tmp->name, 0);
            if (quoted && cmd_line("source " + *quoted, nullptr) >= 0) {
                result = MailResult();
                run_state().prefs_fetched = true;
            }
        } else {
            // The answer was not taken in up to its ".", so lines may still be on their way and a
            // QUIT could not be matched with its reply.
            pop_abort(std::move(own));
        }
    }
    // For the paths that did not reach the close above; resetting twice does no harm.
    tmp->file.reset();
    (void)remove_tmp_file(tmp->name);
    close_quietly(std::move(own));
    gui_print_status("");
    return std::move(shown.add(std::move(result)));
}

MailResult opop_save_prefs() {
    gui_print_status("Saving preferences to server...");
    MailResult shown;
    // Opened before the options are written, so a failed login leaves no temporary file behind.
    std::unique_ptr<PopConnection> c = open_for_verb(shown);
    if (!c) {
        gui_print_status("");
        return std::move(shown.add(opop_error(MSG_ERROR, "Error opening connection for remote preferences")));
    }
    std::optional<std::string> name = tmp_file_name("prf");
    std::optional<std::string> quoted;
    if (name) quoted = quote_word(*name, 0);
    unique_file in;
    if (quoted && cmd_line("saveopts -f -q " + *quoted, nullptr) == 0)
        in.reset(std::fopen(name->c_str(), "rb"));
    // One test covers each way to get here without a file: no name, a name that could not be
    // quoted, a failed saveopts or a failed fopen.
    if (!in) {
        if (name) (void)remove_tmp_file(*name);
        close_quietly(std::move(c));
        gui_print_status("");
        return std::move(shown.add(opop_error(MSG_ERROR, "Error writing remote preferences in temp folder")));
    }
    MailResult result;
    if (!pop_write_line(*c, "SPRF") || pop_check_reply(*c) != 0) {
        result = opop_error(MSG_WARNING, "Error sending remote preferences:", *c);
    } else {
        char block[511];
        std::size_t n = 0;
        // Starting with a line end makes an empty file need no extra one. Contents ending in "set
        // x" without a line end get one sent before the ".", while contents ending in a line end
        // go straight to it.
        char last = '\n';
        while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
            last = block[n - 1];
            if (!c->conn->write_all(std::string_view(block, n))) {
                result = opop_error(MSG_ERROR, "Error sending remote preferences", {},
                                    MailCode::system);
                break;
            }
        }
        if (result.ok() && std::ferror(in.get()))
            result = opop_error(MSG_ERROR, "Error sending remote preferences", {}, MailCode::system);
        // The closing "." must stand on a line of its own.
        if (result.ok() && last != '\n' && !pop_write_line(*c, "")) result = pop_failure(*c);
        // The server answers once more after the ".", and only that reply makes the save a
        // success.
        if (result.ok() && (!pop_write_line(*c, ".") || pop_check_reply(*c) != 0))
            result = opop_error(MSG_ERROR, "Error ending remote preferences transmission", {},
                                c->error_code);
    }
    in.reset();
    (void)remove_tmp_file(*name);
    close_quietly(std::move(c));
    gui_print_status("");
    if (result.ok()) gui_print("Saved preferences on server.\n");
    return std::move(shown.add(std::move(result)));
}

// An empty file gives an empty line, and nothing is returned only when opening or reading fails.
// "v1" followed by CR LF gives "v1"; a longer line is cut at `size` bytes with no sign of the cut.
std::optional<std::string> read_first_line(const std::string& path, std::size_t size) {
    unique_file f(std::fopen(path.c_str(), "rb"));
    if (!f) return std::nullopt;
    std::string line;
    for (int ch; line.size() < size && (ch = std::getc(f.get())) != EOF;) {
        if (ch == '\n') break;
        line += static_cast<char>(ch);
    }
    if (std::ferror(f.get())) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Applied both to names found in the directory and to names the server sends. Refusing "/" and a
// leading "." also rules out "." and "..", so a joined path stays directly below the directory.
bool plain_config_name(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (char ch : name) {
        auto u = static_cast<unsigned char>(ch);
        if (ch == '/' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

bool send_config_list(PopConnection& c, const std::string& dir) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, and just the closing "." is sent.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (plain_config_name(e->d_name)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order; sorting makes the list the same for the same files.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        struct stat st {};
        // lstat does not follow symbolic links, so they are left out along with directories.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::optional<std::string> first = read_first_line(path);
        if (!first) continue;
        // A first line that is just "." would otherwise end the list early. It goes out as "..",
        // and ".x" as "..x".
        if (first->starts_with('.')) first->insert(0, 1, '.');
        if (!pop_write_line(c, *first)) return false;
    }
    return pop_write_line(c, ".");
}

// Each call takes one line and returns one step. The lines "menu 12", "abc", ".", "." give open,
// line, close and done. `end` closes a file inside a body but finishes the transfer where a header
// is due.
ConfigTransfer::Step ConfigTransfer::next(std::string_view line, bool end) {
    switch (state_) {
        case State::header: {
            if (end) {
                state_ = State::finished;
                return Step::done;
            }
            const std::size_t blank = line.find(' ');
            // Without a blank the whole line is the name, as the size may be left out. A line that
            // begins with a blank has no name and is an error.
            name_.assign(line.substr(0, blank));
            if (name_.empty()) return Step::error;
            if (blank != std::string_view::npos) {
                std::string_view size = line.substr(blank + 1);
                while (size.starts_with(' ')) size.remove_prefix(1);
                // The size is checked for form and then dropped, since the "." decides where a
                // file ends. "menu 12" and "menu  12" pass; "menu " and "menu 12 x" do not.
                if (size.empty() || size.find_first_not_of("0123456789") != std::string_view::npos)
                    return Step::error;
            }
            // A refused file's lines still have to be read to its ".", or they would be taken for
            // headers.
            state_ = plain_config_name(name_) ? State::body : State::refused_body;
            return state_ == State::body ? Step::open : Step::refused;
        }
        case State::body:
            if (!end) return Step::line;
            state_ = State::header;
            return Step::close;
        case State::refused_body:
            if (end) state_ = State::header;
            return Step::skipped;
        case State::finished:
            break;
    }
    return Step::error;
}

MailResult receive_config_files(PopConnection& c, const std::string& dir,
                                const std::function<void(const std::string&)>& before_replace) {
    ConfigTransfer t;
    ReplacingFile file;
    // True only while the current file is being stored. After a failed write it is false, and the
    // file's remaining lines are read and dropped so that the next header is found in its place.
    bool writing = false;
    std::string line;
    bool end = false;
    // Files the transfer got past (refused, or not written): shown with
    // its result, which stays a success.
    MailResult past;
    auto got_past = [&](MailResult r) { past.add(std::move(r.as_warning())); };
    while (!t.finished()) {
        // A broken session's reason is the session's (c.error), for the
        // caller's message.
        if (!pop_next_data_line(c, line, end)) return std::move(past.add(MailResult(c.error_code)));
        switch (t.next(line, end)) {
            case ConfigTransfer::Step::open: {
                const std::string path = dir + "/" + t.name();
                // Called before the new file is opened, while the old one is still whole and in
                // place.
                if (before_replace && ::access(path.c_str(), F_OK) == 0) before_replace(path);
                writing = file.open(dir, t.name());
                // Unlike a failed write, a failed open ends the whole transfer with an error;
                // files already committed stay.
                if (!writing)
                    return std::move(past.add(mail_failure(MailCode::system, errno, MSG_ERROR,
                                                           "O-POP:\nCan't open %s for updating",
                                                           path.c_str())));
                break;
            }
            case ConfigTransfer::Step::refused:
                got_past(mail_failure(MailCode::refused, 0, MSG_ERROR,
                                      "O-POP:\nThe server sent a file named \"%s\", refused",
                                      shown_name(t.name()).c_str()));
                break;
            case ConfigTransfer::Step::line:
                // The reader hands over lines without their end, so each stored line gets an LF.
                line += '\n';
                if (writing && !file.write(line)) {
                    // The failure is built before the discard, whose system calls could change
                    // errno.
                    got_past(mail_failure(MailCode::system, errno, MSG_SYS_ERROR,
                                          "O-POP:\nCan't write %s", file.target().c_str()));
                    file.discard();
                    writing = false;
                }
                break;
            case ConfigTransfer::Step::close:
                // A file whose write failed is not committed, so the one it was to replace stays
                // as it was.
                if (writing && !file.commit())
                    got_past(mail_failure(MailCode::system, errno, MSG_SYS_ERROR,
                                          "O-POP:\nCan't replace %s", file.target().c_str()));
                writing = false;
                break;
            case ConfigTransfer::Step::skipped:
            case ConfigTransfer::Step::done:
                break;
            case ConfigTransfer::Step::error:
                // Recorded in the session first, because the returned code is read from there and
                // the caller builds its message from c.error.
                pop_set_error(c, static_format(CATMSG(11508), "OGET"));
                return std::move(past.add(MailResult(c.error_code)));
        }
    }
    return past;
}

MailResult opop_get_config_files() {
    gui_print_status("Fetching configuration files from server...");
    // Without OVLIB there is no library to bring up to date: no text.
    MailResult result(MailCode::missing);
    const char* lib = std::getenv("OVLIB");
    MailResult shown;
    std::unique_ptr<PopConnection> c;
    // An unset and an empty OVLIB are treated alike, and no connection is opened for either.
    if (lib && *lib) c = open_for_verb(shown);
    if (c) {
        // Order matters: the command, its go-ahead, the list, then the reply to the list. The
        // first step that fails skips the rest.
        if (!pop_write_line(*c, "OHAV") || pop_check_reply(*c) != 0 || !send_config_list(*c, lib) ||
            pop_check_reply(*c) != 0) {
            result = opop_error(MSG_ERROR, "Error sending server configuration files:", *c);
        } else if (pop_write_line(*c, "OGET") && pop_check_reply(*c) == 0) {
            // What the transfer got past comes first, then what ended it.
            result = receive_config_files(*c, lib, {});
            // Added to the transfer's own result, which may already hold warnings about single
            // files.
            if (!result.ok())
                result.add(opop_error(MSG_ERROR, "Error receiving configuration files:", *c));
        } else {
            result = opop_error(MSG_ERROR, "Error receiving configuration files:", *c);
        }
    }
    // A failure may have struck in the middle of an answer, so the session is closed with QUIT
    // only after success.
    if (result.ok())
        close_quietly(std::move(c));
    else
        pop_abort(std::move(c));
    gui_print_status("");
    return std::move(shown.add(std::move(result)));
}

MailResult opop_get_realname(std::string_view host, std::string_view user,
                             std::string_view password, int /*flags*/) {
    gui_print_status("Fetching realname from server...");
    MailValue<std::unique_ptr<PopConnection>> opened = opop_open(host, user, password);
    if (!opened.ok()) {
        gui_print_status("");
        // A failed open is returned and not raised, unlike the failures further down, so callers
        // have to handle both.
        return opened.take_result();
    }
    std::unique_ptr<PopConnection> c = std::move(opened.value());
    MailResult shown = opened.take_result();
    std::string line;
    bool end = false;
    bool answered = false;
    OwhoAnswer answer;
    if (pop_write_line(*c, "OWHO")) {
        // No pop_check_reply comes first: OwhoAnswer sees each line and tells whether it is the
        // name, a refusal or one to read past.
        while (pop_next_data_line(*c, line, end)) {
            const OwhoAnswer::Step step = answer.line(line, end);
            if (step == OwhoAnswer::Step::name) {
                answered = true;
                break;
            }
            if (step == OwhoAnswer::Step::refused) {
                // Stored as the session's error so that a refusal and a lost connection share the
                // path below.
                pop_set_error(*c, answer.text(), MailCode::refused);
                break;
            }
        }
    }
    if (!answered) {
        gui_print_status("");
        // Copied before the abort takes the connection, and with it the error text, away.
        std::string why = c->error;
        pop_abort(std::move(c));
        except_Raise("pop", why.c_str());
    }
    const std::string& name = answer.text();
    if (!opop_plain_realname(name)) {
        // The name goes into the From header of every letter sent, and is
        // shown: a control in it would act on a terminal or a peer.
        close_quietly(std::move(c));
        gui_print_status("");
        except_Raise("o-script", "the server's name for the user holds control characters; "
                                 "$realname is left as it was");
    }
    bool stored = true;
    // An empty name skips the store and leaves `stored` true, so nothing is raised. The variable
    // becomes read-only only after the store succeeded.
    if (!name.empty()) {
        stored = set_data_var("realname", name) == 0;
        if (VariableInfo* info = find_var_info("realname"); stored && info)
            info->flags |= VAR_READONLY;
    }
    close_quietly(std::move(c));
    gui_print_status("");
    // Raised last, since nothing after it runs: by now the session is closed and the status line
    // cleared.
    if (!stored) except_Raise("o-script", "unable to set $realname");
    return shown;
}

bool opop_prefs_fetched() {
    return run_state().prefs_fetched;
}

MailResult opop_connect_download(const std::string& password) {
    MailResult shown;
    // Each download is on its own: one that fails leaves the others to do.
    auto add = [&](MailResult r) { shown.add(std::move(r.as_warning())); };
    const char* options = get_var("oync_options");
    if (holds_word(options, "realname")) {
        // The first of oync_user, pop_user and the login name that is not empty is used.
        std::string user = var_or_empty("oync_user");
        if (user.empty()) user = var_or_empty("pop_user");
        if (user.empty()) user = init_state().login_name;
        // opop_get_realname reports some failures by raising. Catching them here turns them into
        // warnings and lets the other downloads go on; an exception without a value is shown by
        // its name.
        try {
            add(opop_get_realname(var_or_empty("oynchost"), user, password, 0));
        } catch (const except_error& e) {
            add(mail_failure(MailCode::refused, 0, MSG_ERROR, CATMSG(27381),
                             pop_masked(e.value() ? e.value() : e.name()).c_str()));
        }
    }
    // The two downloads below need `connected` to be set and no UUCP. Otherwise the result is what
    // the realname step left.
    if (!get_var("connected") || using_uucp()) return shown;
    if (holds_word(options, "config")) add(opop_get_config_files());
    if (holds_word(options, "prefs")) add(opop_get_prefs(nullptr));
    return shown;
}
