#include "msgs/cmds/save_cmds.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/mbox_append.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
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

// Copies message i to the open file and makes it stay: the lines written,
// or -1 when the copy failed (the caller's close then takes back what was
// written of this message).
int64_t copy_one(int i, AppendFile& out, uint32_t flags, int64_t prune, uint32_t target_kind) {
    const bool mailbox = target_kind != FK_DELIMITED && !(flags & COPY_BODY_ONLY);
    if (mailbox) {
        flags |= COPY_TO_MAILBOX;
        append_separate(out);
    }
    const int64_t lines = copy_msg(i, out.fp, flags, {}, prune);
    if (lines < 0 || !append_checkpoint(out)) return -1;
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

void mark_saved(msg_folder& folder, int i) {
    msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
    if (m.m_flags & SAVED) return;
    folder.mf_flags |= MF_NEEDS_UPDATE;
    m.m_flags = (m.m_flags | SAVED | UPDATE) & ~ARRIVED;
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
    // Never ".", ".." or a hidden file.
    if (out.front() == '.') out.front() = '_';
    return out;
}

int ov_save(int argc, strvec& argv, msg_group* group) {
    const std::string cmd = argv[0];
    const char kind = cmd.empty() ? 's' : cmd[0];
    const bool is_write = kind == 'w';
    const bool marks = kind == 's';
    EngineState& st = ov_engine();
    bool report = !var_has_word("quiet", "save") && !(st.engine_flags & EF_NO_REFRESH);

    SaveOpts o;
    int at = 1;
    for (; at < argc && argv[static_cast<size_t>(at)].starts_with("-"); ++at) {
        const std::string& w = argv[static_cast<size_t>(at)];
        if (w == "-a") o.per = PerMsg::author_each;
        else if (w == "-A") o.per = PerMsg::author_one;
        else if (w == "-s") o.per = PerMsg::subject_each;
        else if (w == "-S") o.per = PerMsg::subject_one;
        else if (w == "-f") o.force = true;
        else if (w == "-q") o.quiet = true;
        else if (w == "-p" && at + 1 < argc) {
            o.prune = std::max<int64_t>(0, std::atoll(argv[static_cast<size_t>(++at)].c_str()));
        } else {
            return print_help(0, "save", command_help_file());
        }
    }
    if (o.quiet) report = false;
    msg_folder& folder = current_folder();
    if (folder.mf_group.msg_cnt <= 0) return -1;
    if (!o.force && at < argc && argv[static_cast<size_t>(at)] == "!") {
        o.force = true;
        ++at;
    }
    if (o.force && o.per != PerMsg::none) {
        if (o.quiet) return -1;
        if (ask_confirm(6, CATMSG(26637), by_subject(o.per) ? CATMSG(26638) : CATMSG(27348)) != 1)
            return -1;
        o.force = false;
    }

    std::span<const std::string> all(argv);
    const int used = get_msg_list(all.subspan(static_cast<size_t>(at),
                                              static_cast<size_t>(argc - at)),
                                  *group);
    if (used < 0) return -1;
    at += used;
    const int count = folder.mf_group.msg_cnt;
    int members = 0;
    for (int i = msg_group_next(-1, *group); i >= 0 && i < count; i = msg_group_next(i, *group))
        ++members;
    if (members == 0) {
        if (st.gui_mode != 0) error_message(MSG_WARNING, CATMSG(26639), cmd.c_str());
        return 0;
    }

    std::string target;
    if (at < argc) {
        target = argv[static_cast<size_t>(at)];
        if (target.starts_with("\\")) target.erase(0, 1);
    } else if (o.per != PerMsg::none) {
        target = ".";
    } else if (is_write) {
        error_message(MSG_WARNING, "%s", CATMSG(26640));
        return -1;
    } else {
        target = "&";
    }
    ExpandedPath ep = expand_path(target, IfMissing::accept);
    if (ep.kind == PathKind::error) {
        error_message(MSG_WARNING, "%s: %s", target.c_str(), ep.text.c_str());
        return -1;
    }
    const std::string path = ep.text;
    if (ep.kind == PathKind::directory && o.per == PerMsg::none) {
        error_message(MSG_WARNING, CATMSG(26641), path.c_str());
        return -1;
    }
    if (const char* q = get_var("mail_queue"); q && *q) {
        ExpandedPath qp = expand_path(q, IfMissing::accept);
        if (qp.kind != PathKind::error && same_file(qp.text, path)) {
            error_message(MSG_ERROR, "%s",
                          "Cannot save message(s) to mail queue. Use the send command to queue a "
                          "message while disconnected.");
            return -1;
        }
    }

    struct stat tst {};
    const bool exists = ::stat(path.c_str(), &tst) == 0;
    const bool new_file = o.force || !exists;
    uint32_t target_kind = FK_STANDARD;
    if (o.per == PerMsg::none && exists) {
        if (!o.force && !is_write) {
            const uint32_t k = report_folder_error(path, o.quiet ? nullptr : CATMSG(26642));
            if (k & 0x2) {
                if (!o.quiet && (k & 0x1)) error_message(MSG_SYS_ERROR, CATMSG(26644), path.c_str());
                return -1;
            }
            target_kind = k == FK_DELIMITED ? FK_DELIMITED : FK_STANDARD;
        } else if (is_write) {
            const uint32_t k = test_folder(path);
            const bool folder_file = !(k & 0x2) && k != FK_EMPTY;
            if (folder_file && (o.force || !o.quiet)) {
                const int answer = o.force
                                       ? ask_confirm(6, CATMSG(27327), path.c_str())
                                       : ask_confirm(6, CATMSG(26643), abbrev_path(path).c_str());
                if (answer != 1) return -1;
            }
        }
    }

    const uint32_t flags = is_write ? 0x301u : COPY_UPDATE_STATUS;
    const AppendMode mode = o.force ? AppendMode::Replace : AppendMode::Append;
    std::unique_ptr<AppendFile> out;
    if (o.per == PerMsg::none) {
        out = append_open(path, mode);
        if (!out) return -1;
    }

    int saved = 0;
    std::vector<int> done;  // copied into the single target, marked once it is closed
    bool last_failed = false;
    bool wrote_new = new_file;
    std::string last_file = path;
    FilesWritten written;
    for (int i = msg_group_next(-1, *group); i >= 0 && i < count; i = msg_group_next(i, *group)) {
        if (st.engine_flags & EF_STOP) break;
        std::string file = path;
        if (o.per != PerMsg::none && !out) {
            file = path + "/" + name_for(i, o.per);
            struct stat fst {};
            const bool fexists = ::stat(file.c_str(), &fst) == 0;
            if (fexists && !is_write) {
                const uint32_t k = report_folder_error(file, o.quiet ? nullptr : CATMSG(26651));
                if (is_dir_kind(k)) error_message(MSG_WARNING, CATMSG(26641), file.c_str());
                if (!(k & 0x8)) {
                    if (each_file(o.per)) continue;
                    break;
                }
                target_kind = k == FK_DELIMITED ? FK_DELIMITED : FK_STANDARD;
            }
            if (run_operation_hooks("save", i, file.c_str()) < 0) continue;
            out = append_open(file, AppendMode::Append);
            if (!out) {
                if (each_file(o.per)) continue;
                break;
            }
            wrote_new = !fexists;
            last_file = file;
            written.add(file, wrote_new);
        } else if (run_operation_hooks("save", i, file.c_str()) < 0) {
            continue;
        }
        if (report) print(marks ? CATMSG(26657) : CATMSG(26658), i + 1);
        const int64_t lines = copy_one(i, *out, flags, o.prune, target_kind);
        if (lines < 0) {
            error_message(MSG_SYS_ERROR, "%s", CATMSG(26659));
        } else if (report) {
            st.engine_flags |= EF_PRINTED;
            print(CATMSG(26660), static_cast<long long>(lines));
        }
        if (each_file(o.per)) {
            const bool ok = append_close(std::move(out), lines >= 0);
            if (report && ok) {
                st.engine_flags |= EF_PRINTED;
                print(CATMSG(26661), abbrev_path(file).c_str());
            }
            if (!ok) {
                last_failed = true;
                break;
            }
        } else if (report && (lines >= 0 || st.gui_mode != 0)) {
            st.engine_flags |= EF_PRINTED;
            print("\n");
        }
        last_failed = lines < 0;
        if (last_failed) break;
        ++saved;
        if (each_file(o.per)) {
            if (marks) mark_saved(folder, i);
        } else {
            done.push_back(i);
        }
    }
    if (out) {
        // The messages copied before a failure stay in an appended file; a
        // replaced file keeps its old contents unless all went well.
        const bool replaced = out->mode == AppendMode::Replace;
        if (!append_close(std::move(out), !last_failed)) {
            last_failed = true;
            if (replaced) {
                saved = 0;
                done.clear();
            }
        }
    }
    if (marks)
        for (int i : done) mark_saved(folder, i);
    if (saved > 0 && !(st.engine_flags & EF_NO_REFRESH) && report) {
        if (written.files.size() > 1) wrote_new = written.any_new;
        const char* verb = !wrote_new ? CATMSG(26665) : is_write ? CATMSG(26663) : CATMSG(26664);
        report_saved(saved, verb, path, written, last_file);
    }
    if (last_failed) return (st.engine_flags & EF_OUTPUT_PIPED) && saved > 0 ? 0 : -1;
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
