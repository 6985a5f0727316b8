/*
 * Keeps the tomb, a text file with one line per ghost (burial time and message digest), and a
 * table of the ghosts seen so far in this run. Burying appends a line and fills the table; a
 * look-up tries the table first and reads further into the file only when that fails. Lines being
 * appended must be sealed before the file is read, expired or exchanged for another, otherwise
 * ghost_err_Unsealed is raised. The install step ties this to the rest of the program: a written
 * spool buries its ghosts, and quitting rewrites the file without the expired ones.
 */
#include "syncstore/tomb.h"

#include "syncstore/opop_folder.h"
#include "syncstore/sync_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "compat/runtime.h"
#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/report.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/quit.h"
#include "syncstore/mfldr.h"
#include "syncstore/v7folder.h"

namespace {

struct DigestHash {
    std::size_t operator()(const msg_digest& d) const noexcept {
        std::size_t h = 0;
        // Takes the leading bytes of the digest as the hash, so a digest must hold at least
        // sizeof(std::size_t) bytes.
        std::memcpy(&h, d.data(), sizeof h);  // the digest is already uniform
        return h;
    }
};

struct TombState {
    std::string name;          // empty until the tomb is first named
    unique_file append;        // open while buried lines are not sealed
    unique_file reader;        // keeps its position between look-ups
    bool reread = false;       // something was buried: read again from the start
    bool complete = false;     // the table holds every line of the file
    std::int64_t expiry_age = 0;
    bool initialised = false;
    std::unordered_map<msg_digest, std::int64_t, DigestHash> table;
};

TombState& tomb() { return ov_state<TombState>(); }

// Keeps the latest burial of a digest whatever the order of the lines: times 200 and then 100
// leave 200. Reading a line twice is therefore harmless.
void remember(const GhostRecord& g) {
    auto [it, added] = tomb().table.try_emplace(g.digest, g.buried);
    if (!added) it->second = std::max(it->second, g.buried);
}

// Makes the reader ready and answers whether there may be more lines to read. False means that the
// table is complete, that no tomb is named, or that the file can't be opened; in the last two
// cases `complete` stays false and a later call tries again.
bool open_reader(const char* caller) {
    TombState& t = tomb();
    if (t.reread) {
        if (t.append) except_Raise(ghost_err_Unsealed, caller);
        if (t.complete) {
            t.reader.reset();
            t.complete = false;
        } else if (t.reader) {
            // Starts again from the first line, and also clears the end-of-file state that would
            // hide appended lines.
            std::rewind(t.reader.get());
        }
        t.reread = false;
    }
    if (t.complete) return false;
    if (!t.reader) {
        if (t.name.empty()) return false;
        t.reader.reset(std::fopen(t.name.c_str(), "r"));
        if (!t.reader) return false;
    }
    return true;
}

// Call only after read_ghost has answered nothing. From then on a digest not in the table counts
// as not buried, until the next burial or expiry clears `complete`.
void close_reader() {
    tomb().reader.reset();
    tomb().complete = true;
}

// The next good line of the reader; damaged lines are passed over.
std::optional<GhostRecord> read_ghost() {
    FILE* f = tomb().reader.get();
    std::string line;
    for (;;) {
        line.clear();
        int c;
        while ((c = std::getc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        // End of file with nothing collected is the real end. A last line without a line end is
        // still parsed, and the check further down stops the loop if that line is damaged.
        if (c == EOF && line.empty()) return std::nullopt;
        if (std::optional<GhostRecord> g = ghost_ParseLine(line)) return g;
        if (c == EOF) return std::nullopt;
    }
}

void read_rest() {
    if (!open_reader("ghost_Expire")) return;
    while (std::optional<GhostRecord> g = read_ghost()) remember(*g);
    close_reader();
}

void step(int n) {
    if (tomb_test_hooks().at_step) tomb_test_hooks().at_step(n);
}

void write_all(int fd, const std::string& text, const char* tag) {
    // write may take only part of the text, so the loop goes on from what was accepted; an
    // interrupted call is simply repeated.
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) except_RaiseErrno(errno, tag);
        done += static_cast<std::size_t>(w);
    }
}

// The directory to be synced after the rename: "mail/tomb" gives "mail", "/tomb" gives "/", and a
// bare "tomb" gives ".".
std::string dir_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Replaces the tomb by `text`: a new file beside it, synced, renamed over
// it, and the directory synced, so the tomb is the old one or the new one
// whatever happens in between.
void replace_tomb(const std::string& path, const std::string& text) {
    const std::string fresh = path + ".new";
    // A file left by an expiry that was cut short is ours, and out of date.
    (void)unlink(fresh.c_str());
    struct stat old {};
    // The new file asks for the old one's permission bits, or 0600 when there was none, so that
    // rewriting doesn't open the tomb to more users.
    const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0600;
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) except_RaiseErrno(errno, "ghost_Expire");
    try {
        write_all(fd, text, "ghost_Expire");
        step(0);
        // The data must reach the disk before the rename; otherwise a crash could leave the tomb's
        // name on an incomplete file.
        if (fsync(fd) != 0) except_RaiseErrno(errno, "ghost_Expire");
        step(1);
    } catch (...) {
        (void)close(fd);
        (void)unlink(fresh.c_str());
        throw;
    }
    // Outside the try block, because its handler closes the descriptor and a failed close must not
    // be repeated. errno is saved first, since unlink may change it.
    if (close(fd) != 0) {
        const int err = errno;
        (void)unlink(fresh.c_str());
        except_RaiseErrno(err, "ghost_Expire");
    }
    if (rename(fresh.c_str(), path.c_str()) != 0) {
        const int err = errno;
        (void)unlink(fresh.c_str());
        except_RaiseErrno(err, "ghost_Expire");
    }
    step(2);
    int dir = open(dir_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported: the rename has already taken place and there is nothing to
    // undo.
    if (dir >= 0) {
        (void)fsync(dir);
        (void)close(dir);
    }
}

// The tombfile path, expanded; nothing after a report, or when the variable
// is not set (no tomb is kept then) or, with `missing` error, when the file
// does not exist.
std::optional<std::string> tomb_path(IfMissing missing) {
    const char* value = get_var("tombfile");
    if (value == nullptr || *value == '\0') return std::nullopt;
    ExpandedPath p = expand_path(value, missing);
    if (p.kind == PathKind::directory) {
        error_message(MSG_WARNING, CATMSG(27862), "tombfile");
        return std::nullopt;
    }
    if (p.kind == PathKind::error) {
        // With `missing` error, an absent file is an expected case and gives no report.
        if (missing == IfMissing::error && p.error == ENOENT) return std::nullopt;
        errno = p.error;
        error_message(MSG_SYS_ERROR, CATMSG(27863), value);
        return std::nullopt;
    }
    return p.text;
}

int afterlife_changed(void*, callback_event* event) {
    // Event 2 sets the age to 0 without reading the variable; any other event reads it anew. At
    // age 0 ghost_BuryFolder buries nothing.
    tomb().expiry_age = event->event == 2 ? 0 : afterlife_seconds(get_var("afterlife"));
    return 0;
}

}  // namespace

std::optional<GhostRecord> ghost_ParseLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t i = 0;
    std::uint64_t t = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        if (i >= 19) return std::nullopt;  // beyond any time value
        t = t * 10 + static_cast<std::uint64_t>(line[i] - '0');
        ++i;
    }
    if (i == 0 || i >= line.size() || line[i] != ' ') return std::nullopt;
    std::string_view text = line.substr(i + 1);
    // The text form: eight groups of four digits, one blank between groups.
    if (text.size() != 39) return std::nullopt;
    // The 39 characters are 8 * 4 digits plus 7 blanks, so the blanks stand at 4, 9, 14 and so on
    // up to 34, which are the positions where k % 5 is 4.
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (k % 5 == 4) {
            if (c != ' ') return std::nullopt;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    GhostRecord g;
    g.buried = static_cast<std::int64_t>(t);
    g.digest = text_to_digest(text);
    return g;
}

std::string ghost_FormatLine(const GhostRecord& ghost) {
    // A negative time is written as 0, because ghost_ParseLine accepts digits only and would pass
    // over a line with a minus sign.
    return std::to_string(std::max<std::int64_t>(ghost.buried, 0)) + " " + digest_to_text(ghost.digest) + "\n";
}

void ghost_OpenTomb(const std::string& path) {
    TombState& t = tomb();
    if (t.append) except_Raise(ghost_err_Unsealed, "ghost_OpenTomb");
    // Naming the same tomb again changes nothing, so the reader keeps its position and a complete
    // table stays complete.
    if (path.empty() || path == t.name) return;
    t.name = path;
    t.reader.reset();
    t.complete = false;
    t.reread = false;
}

void ghost_SealTomb() {
    TombState& t = tomb();
    if (!t.append) return;
    // Ownership is given up before the close, so the tomb counts as sealed even when efclose
    // raises, and the stream isn't closed a second time.
    FILE* f = t.append.release();
    (void)efclose(f, "ghost_SealTomb");
}

void ghost_Bury(const msg_digest& digest, std::int64_t buried) {
    TombState& t = tomb();
    // The first burial opens the file, and it stays open for the following ones until
    // ghost_SealTomb. The flags make the next look-up that misses the table read the file from its
    // start.
    if (!t.append) {
        if (t.name.empty()) except_RaiseErrno(ENOENT, "ghost_Bury");
        t.append.reset(efopen(t.name.c_str(), "a", "ghost_Bury"));
        t.reread = true;
        t.complete = false;
    }
    const GhostRecord g{digest, buried};
    const std::string line = ghost_FormatLine(g);
    (void)efprintf(t.append.get(), "%s", line.c_str());
    remember(g);
}

bool ghostp(const msg_digest& digest) {
    TombState& t = tomb();
    if (t.table.count(digest) != 0) return true;
    if (!open_reader("ghostp")) return false;
    while (std::optional<GhostRecord> g = read_ghost()) {
        remember(*g);
        // Stops at the match and leaves the reader there, so a later miss goes on from the next
        // line and the file is read only as far as needed.
        if (g->digest == digest) return true;
    }
    close_reader();
    return false;
}

void ghost_Expire(std::int64_t age, std::time_t now) {
    TombState& t = tomb();
    if (t.append) except_Raise(ghost_err_Unsealed, "ghost_Expire");
    // The file is about to be rewritten from the table, so any line not yet read would be lost
    // without this.
    read_rest();
    std::vector<GhostRecord> keep;
    for (const auto& [digest, buried] : t.table) {
        // A ghost dated after now (a clock set back) is 0 seconds old.
        const std::int64_t ghost_age = buried >= now ? 0 : static_cast<std::int64_t>(now) - buried;
        // A ghost exactly `age` seconds old is dropped: with 30 days, 2592000 seconds, one of
        // 2591999 seconds is kept. An age of 0 keeps none.
        if (ghost_age < age) keep.push_back({digest, buried});
    }
    // The table has no useful order. Oldest first, with the digest deciding between equal times,
    // makes the same ghosts give the same file.
    std::sort(keep.begin(), keep.end(), [](const GhostRecord& a, const GhostRecord& b) {
        return a.buried != b.buried ? a.buried < b.buried : a.digest < b.digest;
    });
    std::string text;
    text.reserve(keep.size() * 50);
    for (const GhostRecord& g : keep) text += ghost_FormatLine(g);
    replace_tomb(t.name, text);
    // The file now holds only what was kept; the expired ghosts stay in the
    // table for the rest of the run.
    t.reader.reset();
    t.complete = false;
    t.reread = false;
}

void ghost_BuryFolder(msg_folder& folder) {
    std::optional<std::string> path = tomb_path(IfMissing::accept);
    if (!path) return;
    // Must come before the age is tested, since sync_Initialize is what first sets it from the
    // variable.
    if (!tomb().initialised) sync_Initialize();
    if (tomb().expiry_age == 0) return;
    ghost_OpenTomb(*path);
    v7folder_obj* f = v7folder_New(folder);
    try {
        spSend(f, m_mfldr_BuryGhosts);
    } catch (...) {
        spoor_DestroyLater(f);
        // What was buried stays; the tomb must not stay unsealed.
        try {
            ghost_SealTomb();
        } catch (...) {
            // If sealing fails too, the stream is dropped here so that the first error is the one
            // passed on.
            tomb().append.reset();
        }
        throw;
    }
    spoor_DestroyLater(f);
}

void ghost_ExpireOnQuit() {
    // A session that never set up this layer leaves the tomb file as it is.
    if (!tomb().initialised) return;
    std::optional<std::string> path = tomb_path(IfMissing::error);
    if (!path) return;
    ghost_OpenTomb(*path);
    try {
        ghost_Expire(tomb().expiry_age, std::time(nullptr));
    } catch (...) {
        ghost_SealTomb();
        throw;
    }
    ghost_SealTomb();
}

// Turns a number of days into seconds: "30" gives 2592000. Reading stops at the first character
// that is no digit, so " 7 days" gives 604800, while null, an empty text, "0" and "-3" give 0.
std::int64_t afterlife_seconds(const char* value) {
    if (value == nullptr) return 0;
    const char* p = value;
    while (*p == ' ' || *p == '\t') ++p;
    std::int64_t days = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        days = days * 10 + (*p - '0');
        // Far beyond any clock: a ghost that never expires.
        if (days > 1'000'000'000) return std::numeric_limits<std::int64_t>::max() / 2;
    }
    return days > 0 ? days * 86400 : 0;
}

void sync_Initialize() {
    TombState& t = tomb();
    if (t.initialised) return;
    std::optional<std::string> path = tomb_path(IfMissing::accept);
    spoor_Initialize();
    (void)v7folder_InitializeClass();
    (void)v7message_InitializeClass();
    mfldr_SetTomb({
        [](const msg_digest& d) { return ghostp(d); },
        [](const msg_digest& d, std::time_t at) { ghost_Bury(d, static_cast<std::int64_t>(at)); },
        [] { ghost_SealTomb(); },
    });
    (void)add_callback("afterlife", CB_VARIABLE, afterlife_changed, nullptr);
    // The callback tells of later changes only, so the present value is read here once.
    t.expiry_age = afterlife_seconds(get_var("afterlife"));
    if (path) {
        ghost_OpenTomb(*path);
        ghost_SealTomb();
    }
    // Set last, so that a call which raises on the way is repeated in full by the next one.
    t.initialised = true;
}

void sync_install() {
    register_sync_commands();
    opop_folder_install();
    folder_state().spool_written = [](msg_folder& folder) {
        try {
            ghost_BuryFolder(folder);
        } catch (const except_error& e) {
            // A tomb that can't be written costs a warning only; the except_error doesn't reach
            // the code that wrote the spool.
            error_message(MSG_WARNING, CATMSG(27864), e.name().c_str(), e.value() ? e.value() : "");
        }
    };
    QuitHooks& q = quit_hooks();
    // The earlier hook is copied into the new one and called first, so a second sync_install would
    // run the expiry twice on quitting. A result of 0 from it skips the expiry; without an earlier
    // hook the result is 1.
    q.update_all_folders = [before = q.update_all_folders](const char* text, bool ask) {
        const int done = before ? before(text, ask) : 1;
        if (done != 0) {
            try {
                ghost_ExpireOnQuit();
            } catch (const except_error& e) {
                error_message(MSG_WARNING, CATMSG(27865), e.name().c_str(), e.value() ? e.value() : "");
            }
        }
        return done;
    };
}

TombTestHooks& tomb_test_hooks() {
    // One object for the whole program, created at the first call; while at_step is empty, step
    // does nothing.
    static TombTestHooks hooks;
    return hooks;
}
