#include "msgs/cmds/save_cmds.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/msg_notices.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/mbox_append.h"
#include "msgs/mime/mail_result.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

namespace {

enum class PerMsg { none, author_each, author_one, subject_each, subject_one };

struct SaveOpts {
    PerMsg per = PerMsg::none;
    bool force = false;
    bool quiet = false;
    int64_t prune = 0;
};

bool each_file(PerMsg p) {
    return p == PerMsg::author_each || p == PerMsg::subject_each;
}

bool by_subject(PerMsg p) {
    return p == PerMsg::subject_each || p == PerMsg::subject_one;
}

// The name a message's subject gives its file: the subject as it reads,
// its encoded words decoded, so the name is made of what the user sees
// rather than of the encoding's "=?" and charset.
std::string subject_file_name(int n) {
    std::optional<std::string> subject = msg_subject(n);
    if (!subject) return "mbox";
    std::string_view s = *subject;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return safe_file_name(strip_reply_prefixes(s, true));
}

// The name a message gives its file under -a/-A/-s/-S.
std::string name_for(int n, PerMsg per) {
    if (by_subject(per)) return subject_file_name(n);
    std::string list = reply_to(n, false);
    std::optional<AddressEntry> first = next_address(list, 0, false);
    std::string addr = first ? first->address : std::string();
    if (size_t bang = addr.rfind('!'); bang != std::string::npos) addr.erase(0, bang + 1);
    if (size_t at = addr.find_first_of("@%"); at != std::string::npos) addr.erase(at);
    return safe_file_name(addr);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether what was written to the file so far ends with a line end (or
// nothing was written at all).
bool ends_line(AppendFile& out) {
    if (std::fflush(out.fp) != 0) return true;  // the stream's error ends the copy
    const int fd = out.lock && out.mode == AppendMode::Append ? out.lock->fd() : ::fileno(out.fp);
    struct stat st {};
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0) (void)::pread(fd, &last, 1, st.st_size - 1);
    return last == '\n';
}

// Copies message i to the open file and makes it stay: the lines written,
// or the failure of the copy (the caller's close then takes back what was
// written of this message).  In a delimited folder the message gets a
// delimiter line of its own on either side (those it had stay behind), each
// at the start of a line.
MailValue<int64_t> copy_one(int i, AppendFile& out, uint32_t flags, int64_t prune,
                            uint32_t target_kind) {
    const bool mailbox = target_kind != FK_DELIMITED && !(flags & COPY_BODY_ONLY);
    const bool delimited = target_kind == FK_DELIMITED && !(flags & COPY_BODY_ONLY);
    if (mailbox) {
        flags |= COPY_TO_MAILBOX;
        append_separate(out);
    }
    if (delimited) {
        flags |= COPY_DROP_SEPARATORS;
        if (!ends_line(out)) std::fputc('\n', out.fp);
        std::fwrite(msg_separator.data(), 1, msg_separator.size(), out.fp);
    }
    MailValue<int64_t> lines = copy_msg(i, out.fp, flags, {}, prune);
    if (!lines.ok()) return lines;
    if (delimited) {
        if (!ends_line(out)) std::fputc('\n', out.fp);
        std::fwrite(msg_separator.data(), 1, msg_separator.size(), out.fp);
    }
    if (MailResult kept = append_checkpoint(out); !kept.ok()) return kept;
    return lines;
}

// The files of one command, for its closing report: with -a or -s the
// messages may go to many files, and the report names the directory then.
struct FilesWritten {
    std::set<std::string> files;
    bool any_new = false;

    void add(const std::string& file, bool created) {
        files.insert(file);
        any_new = any_new || created;
    }
};

// The closing report: the count of messages saved and where they went --
// the file, or the count of files and their directory.
void report_saved(int saved, const char* verb, const std::string& dir,
                  const FilesWritten& written, const std::string& last_file) {
    ov_engine().engine_flags |= EF_PRINTED;
    if (written.files.size() > 1) {
        print(CATMSG(26668), verb, saved, static_cast<int>(written.files.size()),
              abbrev_path(dir).c_str());
    } else {
        print(saved == 1 ? CATMSG(26662) : CATMSG(26666), verb, saved,
              abbrev_path(last_file).c_str());
    }
}

void mark_saved(msg_folder& folder, int i, MsgChanges& changes) {
    msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
    if (m.m_flags & SAVED) return;
    folder.mf_flags |= MF_NEEDS_UPDATE;
    const uint32_t was = m.m_flags;
    m.m_flags = (m.m_flags | SAVED | UPDATE) & ~ARRIVED;
    changes.note(i, was, m.m_pri);
}

}  // namespace

std::string safe_file_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) ||
                        std::strchr(".,@#$%-+=", c) != nullptr;
        out += ok && c != '\0' ? c : '_';
    }
    if (out.empty()) return "tmp";
    // One path component the file system takes: a subject of any length
    // still names a file.
    if (out.size() > NAME_MAX) out.resize(NAME_MAX);
    // Never ".", ".." or a hidden file.
    if (out.front() == '.') out.front() = '_';
    return out;
}

namespace {

constexpr CmdOption save_options[] = {
    {'a'}, {'A'}, {'s'}, {'S'}, {'f'}, {'q'}, {'p', true},
};

// What one run of save, copy or write does.
struct SaveRun {
    std::string cmd;
    bool is_write = false;
    bool marks = false;  // save marks the messages it saved
    bool report = false;
    SaveOpts o;
};

// The options, into `run.o`; the status to return at once, or nothing.
std::optional<int> read_save_options(const strvec& argv, int argc, SaveRun& run, int& at) {
    const CmdOptions parsed = parse_cmd_options(argv, save_options, {.topic = "save"});
    if (parsed.done) return parsed.done;
    for (const GivenOption& g : parsed.given) {
        switch (g.letter) {
            case 'a': run.o.per = PerMsg::author_each; break;
            case 'A': run.o.per = PerMsg::author_one; break;
            case 's': run.o.per = PerMsg::subject_each; break;
            case 'S': run.o.per = PerMsg::subject_one; break;
            case 'f': run.o.force = true; break;
            case 'q': run.o.quiet = true; break;
            case 'p': run.o.prune = std::max<int64_t>(0, std::atoll(g.value->c_str())); break;
            default: break;
        }
    }
    at = static_cast<int>(std::min(parsed.operands, static_cast<size_t>(argc)));
    return std::nullopt;
}

// The path the messages go to, from the target word (or the default):
// nothing after a report.
std::optional<ExpandedPath> save_target(const strvec& argv, int argc, int at, const SaveRun& run) {
    std::string target;
    if (at < argc) {
        target = target_file_name(argv[static_cast<size_t>(at)]);
    } else if (run.o.per != PerMsg::none) {
        target = ".";
    } else if (run.is_write) {
        error_message(MSG_WARNING, "%s", CATMSG(26640));
        return std::nullopt;
    } else {
        target = "&";
    }
    ExpandedPath ep = expand_path(target, IfMissing::accept);
    if (ep.kind == PathKind::error) {
        error_message(MSG_WARNING, "%s: %s", target.c_str(), ep.text.c_str());
        return std::nullopt;
    }
    if (ep.kind == PathKind::directory && run.o.per == PerMsg::none) {
        error_message(MSG_WARNING, CATMSG(26641), ep.text.c_str());
        return std::nullopt;
    }
    if (const char* q = get_var("mail_queue"); q && *q) {
        ExpandedPath qp = expand_path(q, IfMissing::accept);
        if (qp.kind != PathKind::error && same_file(qp.text, ep.text)) {
            error_message(MSG_ERROR, "%s",
                          "Cannot save message(s) to mail queue. Use the send command to queue a "
                          "message while disconnected.");
            return std::nullopt;
        }
    }
    return ep;
}

// How an existing single target is written to: its kind, or nothing when
// the save is refused (reported or declined).
std::optional<uint32_t> target_kind_of(const std::string& path, bool exists, const SaveRun& run) {
    const SaveOpts& o = run.o;
    uint32_t target_kind = FK_STANDARD;
    if (o.per != PerMsg::none || !exists) return target_kind;
    if (!o.force && !run.is_write) {
        const uint32_t k = report_folder_error(path, o.quiet ? nullptr : CATMSG(26642));
        if (k & 0x2) {
            if (!o.quiet && (k & 0x1)) error_message(MSG_SYS_ERROR, CATMSG(26644), path.c_str());
            return std::nullopt;
        }
        target_kind = k == FK_DELIMITED ? FK_DELIMITED : FK_STANDARD;
    } else if (run.is_write) {
        const uint32_t k = test_folder(path);
        const bool folder_file = !(k & 0x2) && k != FK_EMPTY;
        if (folder_file && (o.force || !o.quiet)) {
            const int answer = o.force ? ask_confirm(6, CATMSG(27327), path.c_str())
                                       : ask_confirm(6, CATMSG(26643), abbrev_path(path).c_str());
            if (answer != 1) return std::nullopt;
        }
    }
    return target_kind;
}

// What the copy loop did.
struct SaveResult {
    int saved = 0;
    bool last_failed = false;
    bool wrote_new = false;
    std::string last_file;
    FilesWritten written;
};

// Copies the messages of the set to the path (a file, or a directory of
// files named after each message); marks the saved ones for save.
SaveResult copy_messages(msg_group& group, const std::string& path, uint32_t target_kind,
                         bool new_file, const SaveRun& run) {
    EngineState& st = ov_engine();
    msg_folder& folder = current_folder();
    const SaveOpts& o = run.o;
    const int count = folder.mf_group.msg_cnt;
    const uint32_t flags = run.is_write ? 0x301u : COPY_UPDATE_STATUS;
    const AppendMode mode = o.force ? AppendMode::Replace : AppendMode::Append;
    SaveResult r;
    r.wrote_new = new_file;
    r.last_file = path;
    std::unique_ptr<AppendFile> out;
    if (o.per == PerMsg::none) {
        MailValue<std::unique_ptr<AppendFile>> opened = append_open(path, mode);
        if (!opened.ok()) {
            (void)mail_report(opened.take_result());
            r.last_failed = true;
            return r;
        }
        out = std::move(*opened);
    }

    std::vector<int> done;  // copied into the single target, marked once it is closed
    MsgChanges changes(folder);
    for (int i = msg_group_next(-1, group); i >= 0 && i < count; i = msg_group_next(i, group)) {
        if (st.engine_flags & EF_STOP) break;
        std::string file = path;
        if (o.per != PerMsg::none && !out) {
            file = path + "/" + name_for(i, o.per);
            struct stat fst {};
            const bool fexists = ::stat(file.c_str(), &fst) == 0;
            if (fexists && !run.is_write) {
                const uint32_t k = report_folder_error(file, o.quiet ? nullptr : CATMSG(26651));
                if (is_dir_kind(k)) error_message(MSG_WARNING, CATMSG(26641), file.c_str());
                if (!(k & 0x8)) {
                    if (each_file(o.per)) continue;
                    break;
                }
                target_kind = k == FK_DELIMITED ? FK_DELIMITED : FK_STANDARD;
            }
            if (run_operation_hooks("save", i, file.c_str()) < 0) continue;
            MailValue<std::unique_ptr<AppendFile>> opened = append_open(file, AppendMode::Append);
            if (!opened.ok()) {
                (void)mail_report(opened.take_result());
                if (each_file(o.per)) continue;
                break;
            }
            out = std::move(*opened);
            r.wrote_new = !fexists;
            r.last_file = file;
            r.written.add(file, r.wrote_new);
        } else if (run_operation_hooks("save", i, file.c_str()) < 0) {
            continue;
        }
        if (run.report) print(run.marks ? CATMSG(26657) : CATMSG(26658), i + 1);
        MailValue<int64_t> copied = copy_one(i, *out, flags, o.prune, target_kind);
        const int64_t lines = copied.ok() ? copied.value() : -1;
        if (!copied.ok()) {
            (void)mail_report(copied.take_result());
        } else if (run.report) {
            st.engine_flags |= EF_PRINTED;
            print(CATMSG(26660), static_cast<long long>(lines));
        }
        if (each_file(o.per)) {
            const bool ok = mail_report(append_close(std::exchange(out, nullptr), lines >= 0)) == 0;
            if (run.report && ok) {
                st.engine_flags |= EF_PRINTED;
                print(CATMSG(26661), abbrev_path(file).c_str());
            }
            if (!ok) {
                r.last_failed = true;
                break;
            }
        } else if (run.report && (lines >= 0 || !gui_on_terminal())) {
            st.engine_flags |= EF_PRINTED;
            print("\n");
        }
        r.last_failed = lines < 0;
        if (r.last_failed) break;
        ++r.saved;
        if (each_file(o.per)) {
            if (run.marks) mark_saved(folder, i, changes);
        } else {
            done.push_back(i);
        }
    }
    if (out) {
        // The messages copied before a failure stay in an appended file; a
        // replaced file keeps its old contents unless all went well.
        const bool replaced = out->mode == AppendMode::Replace;
        if (mail_report(append_close(std::move(out), !r.last_failed)) != 0) {
            r.last_failed = true;
            if (replaced) {
                r.saved = 0;
                done.clear();
            }
        }
    }
    if (run.marks)
        for (int i : done) mark_saved(folder, i, changes);
    changes.notify();
    return r;
}

}  // namespace

std::string target_file_name(const Word& word) {
    if (!is_data(word)) return word.starts_with("\\") ? word.substr(1) : std::string(word);
    const size_t own = std::min(word.data_at, word.size());
    return word.substr(0, own) + safe_file_name(std::string_view(word).substr(own));
}

int ov_save(int argc, strvec& argv, msg_group* group) {
    SaveRun run;
    run.cmd = argv[0];
    const char kind = run.cmd.empty() ? 's' : run.cmd[0];
    run.is_write = kind == 'w';
    run.marks = kind == 's';
    EngineState& st = ov_engine();
    run.report = !var_has_word("quiet", "save") && !(st.engine_flags & EF_NO_REFRESH);

    int at = 1;
    if (std::optional<int> status = read_save_options(argv, argc, run, at)) return *status;
    SaveOpts& o = run.o;
    if (o.quiet) run.report = false;
    msg_folder& folder = current_folder();
    if (folder.mf_group.msg_cnt <= 0) return -1;
    if (!o.force && at < argc && !is_data(argv[static_cast<size_t>(at)]) &&
        argv[static_cast<size_t>(at)] == "!") {
        o.force = true;
        ++at;
    }
    if (o.force && o.per != PerMsg::none) {
        if (o.quiet) return -1;
        if (ask_confirm(6, CATMSG(26637), by_subject(o.per) ? CATMSG(26638) : CATMSG(27348)) != 1)
            return -1;
        o.force = false;
    }

    std::span<const Word> all(argv);
    const int used = get_msg_list(all.subspan(static_cast<size_t>(at),
                                              static_cast<size_t>(argc - at)),
                                  *group);
    if (used < 0) return -1;
    at += used;
    if (msg_group_count(*group) == 0) {
        if (!gui_on_terminal()) error_message(MSG_WARNING, CATMSG(26639), run.cmd.c_str());
        return 0;
    }

    const std::optional<ExpandedPath> ep = save_target(argv, argc, at, run);
    if (!ep) return -1;
    const std::string& path = ep->text;
    struct stat tst {};
    const bool exists = ::stat(path.c_str(), &tst) == 0;
    const std::optional<uint32_t> target_kind = target_kind_of(path, exists, run);
    if (!target_kind) return -1;

    const SaveResult r = copy_messages(*group, path, *target_kind, o.force || !exists, run);
    if (r.saved > 0 && !(st.engine_flags & EF_NO_REFRESH) && run.report) {
        const bool wrote_new = r.written.files.size() > 1 ? r.written.any_new : r.wrote_new;
        const char* verb = !wrote_new     ? CATMSG(26665)
                           : run.is_write ? CATMSG(26663)
                                          : CATMSG(26664);
        report_saved(r.saved, verb, path, r.written, r.last_file);
    }
    if (r.last_failed) return (st.engine_flags & EF_OUTPUT_PIPED) && r.saved > 0 ? 0 : -1;
    return 0;
}

namespace {

constexpr CommandEntry save_rows[] = {
    {"save", ov_save, 0x2}, {"s", ov_save, 0x2},  {"copy", ov_save, 0x2},
    {"co", ov_save, 0x2},   {"write", ov_save, 0x2}, {"w", ov_save, 0x2},
};

}  // namespace

void register_save_commands() {
    register_commands(save_rows);
}
