/*
 * Writes the parts of a message to files, shows them with a viewer, lists them, answers questions
 * about them, and marks them for removal or restoring. The command function parses options, takes
 * the message list and an optional file word, settles clashes, and hands the first message of the
 * list to on_parts, which picks the action. Extraction goes through detach_part, which fills one
 * Job and calls extract for each part it selects; extract picks the path, the decoder and the
 * viewer, then copies the bytes. Files without a named target go to a detach directory that is
 * chosen once and remembered until clear_detach_dir. Message indexes count from 0 and part numbers
 * from 1, so messages to the user print the message index plus one.
 */
#include "msgs/cmds/detach.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/display_render.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_parts.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/coder_prog.h"
#include "msgs/mime/mac_files.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_tree.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/part_class.h"
#include "shell/ask.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/paths.h"
#include "shell/task.h"
#include "shell/var_assign.h"

namespace {

struct DetachState {
    // Unset until get_detach_dir has settled on a directory, and again after clear_detach_dir;
    // when no directory could be found it stays unset, so the next call tries again.
    std::optional<std::string> dir;
};

DetachState& dstate() {
    return ov_state<DetachState>();
}

// A directory of the user's own that no one else may write into; made
// (mode 0700) when missing.
bool private_dir(const std::string& path, std::string& why) {
    // lstat rather than stat: a symbolic link is judged as the link itself, so it fails the
    // directory test below even when it points to a directory.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Only a missing path is created. It is then looked at again, so a directory made here
        // passes through the same type, owner and mode tests as one that was there before.
        if (errno != ENOENT || make_dirs(path, 0700, true) != 0 ||
            ::lstat(path.c_str(), &st) != 0) {
            why = std::strerror(errno);
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        why = std::strerror(ENOTDIR);
        return false;
    }
    // The mask 022 covers write permission for group and others, so 0755 is accepted while 0775 is
    // refused. Read permission for others is not tested.
    if (st.st_uid != ::geteuid() || (st.st_mode & 022)) {
        why = CATMSG(23655);
        return false;
    }
    return true;
}

// The result is a view into `path`, so the caller's string must outlive it. "a/b.txt" gives
// "b.txt", a path without a slash comes back whole, and one ending in a slash gives an empty view.
std::string_view last_component(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// True when the file at part.path may be thrown away: extract sets the flag on parts it writes
// without DETACH_KEEP, and deletes such a file when the part moves to another path or its decoding
// fails.
bool is_temporary_file(const attach_rec& part) {
    return (part.flags & AF_TEMPORARY) != 0;
}

// The name a part's file has in the detach directory.
std::string file_name_for(const attach_rec& part, int msg, int number, bool& made_up) {
    made_up = false;
    // The name the message gives comes first, then the last component of the path the part already
    // has. An empty result from part_file_name means no usable name, and a made-up one follows.
    std::string name = part_file_name(part.content_name);
    if (name.empty() && !part.path.empty()) name = part_file_name(last_component(part.path));
    if (!name.empty()) return name;
    made_up = true;
    // Built from the message and part numbers as the user sees them: index 2 and part 3 give
    // "message3.part3", followed by a dot and the extension when one is known for the type.
    // `made_up` tells callers that the name came from neither the message nor an earlier file.
    name = str_format("message%d.part%d", msg + 1, number);
    if (std::optional<std::string> ext = extension_for_type(part.data_type); ext && !ext->empty())
        name += "." + part_file_name(*ext);
    return name;
}

// `name` with "-2", "-3", ... before its extension, the first that no part
// has.
std::string unique_name(const std::map<std::string, int>& taken, const std::string& name) {
    // Only the last dot starts the extension, and a leading dot does not count: "report.pdf"
    // becomes "report-2.pdf", "a.tar.gz" becomes "a.tar-2.gz", and ".profile" becomes
    // ".profile-2".
    const size_t dot = name.rfind('.');
    const bool has_ext = dot != std::string::npos && dot > 0;
    const std::string stem = has_ext ? name.substr(0, dot) : name;
    const std::string ext = has_ext ? name.substr(dot) : std::string();
    // Ends because `taken` is finite. The candidate is not entered in the map here; the caller has
    // to do that before asking for another name.
    for (int n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n) + ext;
        if (!taken.contains(candidate)) return candidate;
    }
}

// Types whose file is a Macintosh wrapper of the real file.
bool mac_wrapper_type(std::string_view type) {
    return ci_equal(type, "application/applefile") || ci_equal(type, "application/macbinary") ||
           ci_equal(type, "application/x-macbinary");
}

// What one extraction is asked to do.
struct Job {
    // Index into the folder's messages, from 0, whereas `number` below counts parts from 1.
    int msg = 0;
    int number = 0;
    // Not just read: extract changes the part's path and its temporary flag, so the record
    // remembers where the file went.
    attach_rec* part = nullptr;
    std::string target;  // as given
    // An empty encoding or type means the part's own is used; the word "none" turns decoding or
    // showing off.
    std::string encoding;
    std::string type;
    uint32_t flags = 0;
    std::string error_file;
    // Borrowed from detach_part, which keeps the reader alive for the whole run of parts.
    const byte_reader* read = nullptr;
    // For "detach -all": each file name the parts of the message have, with
    // the number of the first part that has it.
    std::map<std::string, int>* taken = nullptr;
};

// `written` also covers a file that was already there and was kept. `skipped` leaves the command's
// result alone, while `failed` makes it -1 and, without DETACH_ALL, ends the run.
enum class Done { written, skipped, failed };

// Copies the part's bytes as the folder holds them into the sink.
int64_t copy_part(const Job& job, coder_sink& sink) {
    // The part goes through in blocks, so memory use does not grow with its size: 150000 bytes are
    // asked for as 65536, 65536 and 18928 when each read is filled.
    constexpr size_t block = size_t{64} * 1024;
    std::string buf(block, '\0');
    const attach_rec& p = *job.part;
    int64_t done = 0;
    while (done < p.length) {
        // A stop request, a read that gives nothing and a sink that refuses data all end the copy
        // early. None is reported here: the caller sees it from a return value below the part's
        // length.
        if (ov_engine().engine_flags & EF_STOP) break;
        const size_t want = static_cast<size_t>(std::min<int64_t>(block, p.length - done));
        const int64_t got = (*job.read)(p.offset + done, buf.data(), want);
        if (got <= 0) break;
        if (!sink.write(std::string_view(buf.data(), static_cast<size_t>(got)))) break;
        // Advances by what was read, not by what was asked for, so a short read continues at the
        // right offset. The count is of bytes as stored, before decoding.
        done += got;
    }
    return done;
}

// Works in a fixed order: name, path, decoder and viewer, questions about an existing file,
// writing, showing. Whatever can be refused by the user is asked before the file is touched, so a
// refusal leaves both the file and the part's record as they were.
Done extract(Job& job) {
    attach_rec& part = *job.part;
    const bool keep = (job.flags & DETACH_KEEP) != 0;
    bool made_up = false;
    std::string safe = file_name_for(part, job.msg, job.number, made_up);
    // The name before any "-2" is added; it is needed at the end to tell whether the sender's name
    // had to be changed.
    const std::string own_name = safe;
    if (job.taken) {
        // Two parts sent under one name are two files: the second would
        // otherwise find the first one's file and be lost.
        const int first = job.taken->try_emplace(safe, job.number).first->second;
        // The map holds the first part with each name, so a different number means this part is a
        // later duplicate. With parts named "a.txt", "a.txt" and "a-2.txt", the second becomes
        // "a-3.txt", because "a-2.txt" is already entered for the third.
        if (first != job.number) {
            safe = unique_name(*job.taken, safe);
            // Entered at once, so a third part with the same name gets the next free number
            // instead of this one.
            job.taken->emplace(safe, job.number);
            print("%s", str_format(CATMSG(23683), job.number, first, safe.c_str()).c_str());
        }
    }

    // Where the file goes.
    std::string path;
    bool in_detach_dir = false;
    if (!job.target.empty()) {
        ExpandedPath p = expand_path(job.target, IfMissing::accept);
        if (p.kind == PathKind::error) {
            error_message(MSG_WARNING, "%s: %s", job.target.c_str(), p.text.c_str());
            return Done::failed;
        }
        // A target that is a directory gets the part's file name inside it, after a question; any
        // answer but 1 gives the part up. With -all and a plain file as target, every part would
        // aim at the same path, and the existing-file question below then comes up.
        if (p.kind == PathKind::directory) {
            if (confirm_if_answerable(
                    1, 1, str_format(CATMSG(23657), abbrev_path(p.text).c_str(), safe.c_str())) !=
                1)
                return Done::failed;
            path = p.text + (p.text.ends_with('/') ? "" : "/") + safe;
        } else {
            path = p.text;
        }
        // This path is put on the part's record later and compared with it on the next extraction,
        // so it should not depend on the current directory. If it cannot be made absolute it is
        // used as given.
        if (std::optional<std::string> abs = absolute_path(path)) path = *abs;
    } else {
        std::optional<std::string> dir = get_detach_dir();
        if (!dir) {
            error_message(MSG_SYS_ERROR, "%s", CATMSG(23656));
            return Done::failed;
        }
        path = *dir + "/" + safe;
        // Lets the existing-file step treat the detach directory differently from a place the user
        // named.
        in_detach_dir = true;
    }

    // The decoder, and the viewer when the part is to be shown.
    const std::string encoding = job.encoding.empty() ? part.encoding.str() : job.encoding;
    // Without decoding, the bytes are written just as the folder holds them, and no message about
    // a missing decoder appears.
    const bool decode = !encoding.empty() && !ci_equal(encoding, "none");
    coder_run decoder;
    // A failure to find a decoder is not reported here but when the file is written, since an
    // existing file may turn out to be enough.
    if (decode) decoder = coder_prog(true, &part, encoding, path, 'w');
    coder_run viewer;
    bool show = (job.flags & DETACH_DISPLAY) != 0;
    if (show) {
        // A type given with the command is taken as it is; the part's own type goes through the
        // aliases first.
        const std::string type = job.type.empty() ? type_alias_target(part.data_type) : job.type;
        if (ci_equal(type, "none")) {
            show = false;
        } else {
            viewer = coder_prog(false, &part, type, path, 'x');
            // The missing viewer is brought up before anything is written: 1 writes the file
            // without showing it, 2 skips the part, and anything else fails.
            if (viewer.check_state < 0) {
                const int answer =
                    confirm_if_answerable(1, 1, str_format(CATMSG(23658), viewer.error.c_str()));
                if (answer == 2) return Done::skipped;
                if (answer != 1) return Done::failed;
                show = false;
            }
        }
    }

    // An existing file.
    bool write = true;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // lstat sees a symbolic link as such, so links are refused together with directories,
        // devices and other non-regular files, even under DETACH_FORCE.
        if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
            error_message(MSG_WARNING, CATMSG(23661), abbrev_path(path).c_str());
            return Done::failed;
        }
        if (job.flags & DETACH_FORCE) {
        } else if (!keep && in_detach_dir) {
            // The part was already written here under its own name, so the file is reused and only
            // shown again. Other files in the detach directory are overwritten without a question
            // when the part is not to be kept. A made-up name is written afresh, since it depends
            // on the message's number and not on the content.
            if (part.path == path && !made_up) write = false;
        } else {
            // Unasked, a file there stays as it is.
            const int answer =
                confirm_if_answerable(2, 1, str_format(CATMSG(23660), abbrev_path(path).c_str()));
            // Answer 2 keeps the existing file and goes on, so a requested viewer still runs on
            // it. The part's record is not changed in that case.
            if (answer == 2) {
                print("%s", str_format(CATMSG(23681), abbrev_path(path).c_str()).c_str());
                write = false;
            } else if (answer != 1) {
                // With -all, declining one file is not an error: the remaining parts are still
                // handled and the result is not spoilt.
                return (job.flags & DETACH_ALL) ? Done::skipped : Done::failed;
            }
        }
    }

    if (write) {
        // The file is made here, exclusively where it is new, so that the
        // writers below only ever open a regular file of the user's.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error_message(MSG_SYS_ERROR, CATMSG(26897), abbrev_path(path).c_str());
            return Done::failed;
        }
        ::close(fd);
        // The old temporary file goes before the record takes the new path, because afterwards its
        // name would be lost and nothing would remove it. The comparison with `path` keeps the
        // file just created from being deleted.
        if (!part.path.empty() && part.path != path && is_temporary_file(part))
            ::unlink(part.path.c_str());
        attach_set_name(part, path);
        if (keep)
            part.flags &= ~AF_TEMPORARY;
        else
            part.flags |= AF_TEMPORARY;

        // The sink is a decoder where one is available. If the decoder could not be found, or its
        // pipe did not open, the sink stays null and the step below falls back to a plain copy.
        std::unique_ptr<coder_sink> sink;
        if (decode && decoder.check_state >= 0 && decoder.has_program)
            sink = open_coder_pipe(decoder, path, job.error_file);
        else if (decode && decoder.check_state < 0)
            error_message(decoder.level, "%s", decoder.error.c_str());
        if (!sink) {
            // A coder_run without a program makes a sink that stores the bytes undecoded. The user
            // is told of it only when decoding had been wanted.
            coder_run raw;
            raw.check_state = 0;
            sink = open_coder_pipe(raw, path, job.error_file);
            if (!sink) return Done::failed;
            if (decode)
                print(
                    "%s",
                    str_format(CATMSG(23663), encoding.c_str(), abbrev_path(path).c_str()).c_str());
        }
        const int64_t copied = copy_part(job, *sink);
        int64_t errors = 0;
        // Closing comes before the checks below, as it delivers the status of the whole decoding;
        // with an external decoder that status also goes through report_coder_status, which is
        // given the command and the error file.
        int status = sink->close(errors);
        if (decoder.has_program && !decoder.builtin)
            status = report_coder_status(status, decoder.command, job.error_file);
        // Both numbers are in stored bytes, so this compares like with like even when decoding
        // changes the size. The incomplete file stays but is not shown.
        if (copied < part.length) {
            error_message(MSG_SYS_ERROR, CATMSG(23664), abbrev_path(path).c_str(),
                          static_cast<long long>(copied), static_cast<long long>(part.length));
            show = false;
        }
        if (status != 0) {
            // The flag was set from DETACH_KEEP above, so a failed temporary file is removed,
            // while one the user asked to keep is left with whatever reached it.
            if (is_temporary_file(part)) ::unlink(path.c_str());
            return Done::failed;
        }
        // Kept files only. When unwrapping yields a file, `path` moves to it, so the record, the
        // size message and the viewer below all refer to the unwrapped file.
        if (keep && mac_wrapper_type(part.data_type))
            if (std::optional<std::string> unwrapped = unwrap_mac_file(path)) {
                path = *unwrapped;
                attach_set_name(part, path);
            }
        // A name the sender gave that could not be the file's is told only
        // now, when the file is made under another.
        const std::string_view sent =
            part.name_as_sent.empty() ? part.content_name.view() : part.name_as_sent.view();
        // Comparing with own_name rather than `safe` leaves out names changed merely for being
        // duplicates, which were reported above. The test on the last component keeps quiet when
        // the user chose another file name or unwrapping gave one.
        if (!sent.empty() && sent != own_name && last_component(path) == safe)
            print(CATMSG(24332), job.msg + 1, std::string(sent).c_str(), own_name.c_str());
        struct stat written {};
        (void)::stat(path.c_str(), &written);
        print("%s", str_format(CATMSG(23665), abbrev_path(path).c_str(),
                               static_cast<long long>(written.st_size))
                        .c_str());
    }
    // Also reached for an existing file that was kept. The viewer's status is dropped, so a part
    // that was written but could not be shown still counts as written.
    if (show && !(ov_engine().engine_flags & EF_STOP))
        (void)run_viewer(viewer, path, job.error_file);
    return Done::written;
}

std::string item_size(attach_rec& part, const byte_reader& read) {
    // A negative decoded size means it could not be determined; the stored length stands in for
    // it, so a part of 1200 stored bytes is then listed as 1200.
    const int64_t size = decoded_size(read, part);
    return std::to_string(size < 0 ? part.length : size);
}

// The remove and restore marks belong to the parts of the message's own
// record, which the copy of a message knows; a part inside another part
// has none.
attach_rec* top_level_record(msg_rec& m, const attach_rec* part) {
    attach_rec* head = m.m_attach.get();
    if (!head) return nullptr;
    attach_rec* rec = head;
    do {
        // The part may come from a separate list of records, so equal offset and length count as a
        // match besides the same pointer. Multipart records are left out of that second test,
        // since a container could cover the same range as the part looked for.
        if (rec == part || (rec->offset == part->offset && rec->length == part->length &&
                            !part_is_multipart(*rec)))
            return rec;
        // The list may lead back to its head or end in null; both finish the loop. The head itself
        // is tested first, which is why the condition stands at the end.
        rec = attach_next(rec);
    } while (rec && rec != head);
    return nullptr;
}

// The parts of message `msg` of the current folder, or nothing after a
// report.
std::optional<msg_parts> parts_of(int msg) {
    std::optional<msg_parts> parts = message_parts(current_folder(), msg);
    if (!parts) error_message(MSG_WARNING, CATMSG(23676), msg + 1);
    return parts;
}

// Whether autodisplay (words between tabs, blanks and commas) names the
// part's type.  A part without a type is never shown automatically.
bool auto_displayed(const attach_rec& part) {
    const char* value = get_var("autodisplay");
    if (!value || part.data_type.empty()) return false;
    const std::string_view types(value);
    const std::string type = part.data_type.str();
    size_t pos = 0;
    while (pos < types.size()) {
        const size_t start = types.find_first_not_of(" \t,", pos);
        if (start == std::string_view::npos) break;
        // At the last word no separator follows, so the end is clamped to the length of the value.
        const size_t end = std::min(types.find_first_of(" \t,", start), types.size());
        // The whole word has to match, ignoring case: in "image/gif, text/html" the second word
        // matches "Text/HTML", but a bare "image" would not match "image/gif".
        if (ci_equal(types.substr(start, end - start), type)) return true;
        pos = end;
    }
    return false;
}

}  // namespace

std::optional<std::string> get_detach_dir() {
    DetachState& st = dstate();
    // The choice sticks: a later change of detach_dir has no effect until clear_detach_dir is
    // called, and the warnings below are not repeated for every part.
    if (st.dir) return st.dir;
    std::optional<std::string> base = ensure_dir("+", true);
    const char* var = get_var("detach_dir");
    // An unset and an empty variable both mean "detach.dir".
    const std::string name = var && *var ? var : "detach.dir";
    std::string why;
    std::optional<std::string> dir;
    if (base) {
        // The user's directory is tried first and the default second; each refusal is reported
        // before the next is tried.
        for (const std::string& n : {name, std::string("detach.dir")}) {
            ExpandedPath p = expand_dir_file(*base, n, IfMissing::accept);
            if (p.kind == PathKind::error) {
                error_message(MSG_WARNING, "%s: %s", n.c_str(), p.text.c_str());
            } else if (private_dir(p.text, why)) {
                dir = p.text;
                break;
            } else {
                error_message(MSG_WARNING, "%s: %s", p.text.c_str(), why.c_str());
            }
            // When the variable already names the default, this stops the loop from trying it, and
            // warning about it, twice.
            if (n == "detach.dir") break;
        }
    }
    // Reached when there is no base directory or both names were refused. The user is told where
    // the files go instead.
    if (!dir) {
        dir = tmp_dir();
        if (dir) print("%s", str_format(CATMSG(23662), dir->c_str()).c_str());
    }
    st.dir = dir;
    return dir;
}

void clear_detach_dir() {
    // Forgets the choice only; the directory and the files in it are left in place.
    dstate().dir.reset();
}

attach_rec* find_part(const std::vector<attach_rec*>& parts, int number, std::string_view name) {
    // A positive number decides alone, and `name` is then ignored; number 3 of a message with two
    // parts gives null.
    if (number > 0)
        return static_cast<size_t>(number) <= parts.size() ? parts[static_cast<size_t>(number - 1)]
                                                           : nullptr;
    if (name.empty()) return nullptr;
    // File names of parts already written are searched before the names the message gives. That
    // lets a part stored as "report-2.pdf" be found under that name, and the first match wins when
    // several parts share one.
    for (attach_rec* p : parts)
        if (!p->path.empty() && last_component(p->path) == name) return p;
    for (attach_rec* p : parts)
        if (p->content_name == name) return p;
    return nullptr;
}

// A number below zero together with DETACH_ALL is what marks the automatic display; the command
// itself passes 0 or more. The result is 0, or -1 when any part failed, even if later ones
// succeeded.
int detach_part(int msg, int number, std::string_view name, std::string_view target,
                std::string_view encoding, std::string_view type, uint32_t flags) {
    // An automatic display (the parts shown when a message is read) shows
    // only the parts whose type autodisplay names.
    const bool automatic = (flags & DETACH_ALL) && number < 0;
    if (automatic) {
        const char* types = get_var("autodisplay");
        // The automatic case returns quietly when there is nothing to show; going on to parts_of
        // would put a warning before the user each time such a message is read.
        if (!types || !*types) return 0;
        std::optional<msg_parts> parts = message_parts(current_folder(), msg);
        if (!parts || parts->parts.empty()) return 0;
    }
    std::optional<msg_parts> parts = parts_of(msg);
    if (!parts) return -1;
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    std::optional<TmpFile> err = open_tmp_file("err");
    if (!err) {
        error_message(MSG_SYS_ERROR, "%s", CATMSG(23682));
        return -1;
    }
    // Only the name is needed from here on: extract hands it to the decoder and the viewer, and
    // the file is removed by that name after the loop.
    err->file.reset();
    const byte_reader read = folder_reader(current_folder(), current_folder().mf_msgs[static_cast<size_t>(msg)]);
    Job job;
    job.msg = msg;
    job.target = target;
    job.encoding = encoding;
    job.type = type;
    job.flags = flags;
    job.error_file = err->name;
    job.read = &read;
    int result = 0;
    const bool all = (flags & DETACH_ALL) != 0;
    // Every part's own name is known before any is written, so that a name
    // made up for a second "report.pdf" is not the name a later part has.
    std::map<std::string, int> taken;
    if (all) {
        // Names are entered in part order and try_emplace leaves an existing entry alone, so each
        // name belongs to the first part that has it. extract relies on that to recognise
        // duplicates.
        for (size_t i = 0; i < parts->parts.size(); ++i) {
            bool made_up = false;
            const int n = static_cast<int>(i) + 1;
            taken.try_emplace(file_name_for(*parts->parts[i], msg, n, made_up), n);
        }
        job.taken = &taken;
    }
    // With DETACH_ALL, n walks the parts until find_part finds none. Otherwise the body runs once,
    // for the given number or name.
    for (int n = all ? 1 : number;; ++n) {
        attach_rec* part = all ? find_part(parts->parts, n, {}) : find_part(parts->parts, n, name);
        if (!part) {
            // Running past the last part is the normal end. Finding nothing at n = 1 means the
            // message has no parts at all, which is an error unless the display was automatic.
            if (all && (n > 1 || automatic)) break;
            if (number > 0 || all)
                error_message(MSG_WARNING, CATMSG(23652), msg + 1, all ? 1 : number);
            else
                error_message(MSG_WARNING, CATMSG(23653), std::string(name).c_str(), msg + 1);
            result = -1;
            break;
        }
        if (automatic && !auto_displayed(*part)) continue;
        job.part = part;
        // A part found by name still needs its position, because a made-up file name and the
        // duplicate test are built on the number.
        job.number =
            all ? n
                : static_cast<int>(std::find(parts->parts.begin(), parts->parts.end(), part) -
                                   parts->parts.begin()) +
                      1;
        const Done d = extract(job);
        if (d == Done::failed) {
            result = -1;
            // With -all a failed part does not hold back the others; the failure is kept in
            // `result`.
            if (!all) break;
        }
        if (!all || (ov_engine().engine_flags & EF_STOP)) break;
    }
    (void)remove_tmp_file(err->name);
    return result;
}

// The first line returned is the heading and line n belongs to part n; query_or_mark relies on
// this order. Sizes are worked out by reading the parts through the folder's reader.
std::vector<std::string> list_parts(const std::vector<attach_rec*>& parts, int msg) {
    const byte_reader read = folder_reader(current_folder(), current_folder().mf_msgs[static_cast<size_t>(msg)]);
    // The cells first: a column is as wide as its widest cell on the
    // terminal, so that a long or non-ASCII name keeps the others in line.
    std::vector<std::array<std::string, 6>> rows;
    rows.push_back(
        {CATMSG(23575), CATMSG(23576), CATMSG(23577), CATMSG(23578), CATMSG(23579), CATMSG(23580)});
    int number = 0;
    for (attach_rec* p : parts) {
        ++number;
        bool made_up = false;
        std::string name = file_name_for(*p, msg, number, made_up);
        // A made-up name is not shown as if the part had it; the catalogue's text for a nameless
        // part stands in its place.
        if (made_up) name = CATMSG(23583);
        std::string type = p->data_type.empty() ? std::string(CATMSG(23584)) : p->data_type.str();
        std::string enc = p->encoding.empty() ? std::string(CATMSG(27321)) : p->encoding.str();
        std::string description =
            p->description.empty() ? std::string(CATMSG(23586)) : p->description.str();
        rows.push_back({std::to_string(number), std::move(name), std::move(type), std::move(enc),
                        item_size(*p, read), std::move(description)});
    }
    // The widths the line's format gives are the least.
    std::array<size_t, 6> width = {4, 28, 28, 16, 10, 0};
    // The heading is measured too. The last column is left out, because nothing follows the
    // description that would need lining up.
    for (const auto& row : rows)
        for (size_t c = 0; c < width.size() - 1; ++c)
            width[c] = std::max(width[c], display_width(display_render(row[c])));
    std::vector<std::string> out;
    for (auto& row : rows) {
        for (size_t c = 0; c < width.size() - 1; ++c) {
            // Padding is counted in columns of the rendered text, not in bytes, so a two-byte
            // letter that takes one column does not shift the rest. The subtraction cannot wrap,
            // as each width is at least that of its widest cell. Part 7 becomes "   7" in a column
            // of four.
            const std::string pad(width[c] - display_width(display_render(row[c])), ' ');
            // The number and the size stand at the right of their columns.
            row[c] = (c == 0 || c == 4) ? pad + row[c] : row[c] + pad;
        }
        out.push_back(str_format(CATMSG(24324), row[0].c_str(), row[1].c_str(), row[2].c_str(),
                                 row[3].c_str(), row[4].c_str(), row[5].c_str()));
    }
    return out;
}

int part_info(attach_rec& part, int msg, std::string_view var, std::string_view item) {
    std::string value;
    if (item == "encoding") {
        value = part.encoding;
    } else if (item == "type") {
        value = part.data_type;
    } else if (item == "size") {
        value = item_size(part, folder_reader(current_folder(), current_folder().mf_msgs[static_cast<size_t>(msg)]));
    } else if (item == "description") {
        value = part.description;
    } else if (item == "name") {
        // A part without a name of its own answers with the path it has, which may be empty as
        // well.
        value = part.content_name.empty() ? part.path.str() : part.content_name.str();
    } else if (item == "pruning") {
        // The mark is kept on the part of the message's own record.
        msg_folder& folder = current_folder();
        const attach_rec* marked = &part;
        // An index outside the folder, or a part nested in another, has no top-level record; the
        // mark is then read from the part passed in.
        if (msg >= 0 && msg < folder.mf_group.msg_cnt)
            if (const attach_rec* r =
                    top_level_record(folder.mf_msgs[static_cast<size_t>(msg)], &part))
                marked = r;
        // A pending mark takes precedence over the removed state, so "gone" is given only when no
        // removal is waiting.
        value = (marked->flags & AF_REMOVED)      ? "to-be-deleted"
                : part_removed_by_recipient(part) ? "gone"
                                                  : "none";
    } else {
        error_message(MSG_WARNING, "Bad info item name: %s.", std::string(item).c_str());
        // The variable is left untouched when the item is unknown.
        return -1;
    }
    return set_var(var, "=", value) < 0 ? -1 : 0;
}

int parts_list_info(const std::vector<attach_rec*>& parts, std::string_view var) {
    std::string value;
    // Each number has a blank before it, so three parts give " 1 2 3" and no parts give an empty
    // value.
    for (size_t i = 0; i < parts.size(); ++i) value += " " + std::to_string(i + 1);
    return set_var(var, "=", value) < 0 ? -1 : 0;
}

namespace {

struct DetachOptions {
    // `all` may also be set by settle_options when no part is named, whereas `all_given` records
    // that -all was typed. The clash tests need the second, or leaving out the part would look
    // like -all.
    bool all = false, list = false, display = false, temporary = false, remove = false,
         restore = false, info = false, interactive = false;
    bool all_given = false;
    // 0 means no -part was given; take_options accepts nothing below 1.
    int part = 0;
    std::string name, code, type, item, variable;
    // The first word after the options (and the information variable).
    size_t at = 0;
    // The file the part is written to, when the command names one.
    std::string target;
};

// The letters are what the switch in take_options sees. Two names with one letter, such as -rehash
// and -reset, are the same option, and the true entries carry a value.
constexpr CmdOption detach_options[] = {
    {'a', false, "-all"},         {'c', true, "-code"},       {'e', true, "-encoding"},
    {'D', false, "-delete"},      {'d', false, "-display"},   {'i', false, "-interactive"},
    {'I', true, "-info"},         {'l', false, "-list"},      {'n', true, "-name"},
    {'p', true, "-part"},         {'r', false, "-rehash"},    {'r', false, "-reset"},
    {'T', false, "-temporary"},   {'t', true, "-type"},       {'U', false, "-undelete"},
    {'u', true, "-use"},
};

// The options given, into `o`.  The command's result when an option is
// all it does (a listing of the types, a rehash) or is wrong; nothing when
// the command goes on.
std::optional<int> take_options(int argc, strvec& argv, const CmdOptions& parsed,
                                DetachOptions& o) {
    size_t& at = o.at;
    // Clamped to argc, so the span that ov_detach builds from this position cannot get a negative
    // length.
    at = std::min(parsed.operands, static_cast<size_t>(argc));
    for (const GivenOption& g : parsed.given) {
        const std::string value = g.value ? std::string(*g.value) : std::string();
        switch (g.letter) {
            case 'a':
                o.all = o.all_given = true;
                break;
            case 'c':
            case 'e':
                // A question mark lists the known codes and ends the command; options after it are
                // not looked at.
                if (value == "?") {
                    list_attach_types(ATTACH_CODE, true, true);
                    return 0;
                }
                o.code = value;
                break;
            case 'D':
                o.remove = true;
                break;
            case 'd':
                o.display = true;
                break;
            case 'i':
                o.interactive = true;
                break;
            case 'I':
                // The variable is the word after the item.
                if (at >= static_cast<size_t>(argc)) {
                    error_message(MSG_WARNING, "No information variable specified.");
                    return -1;
                }
                // A variable name that came from the text of a message is refused, so such text
                // cannot choose which variable is set.
                if (is_data(argv[at])) {
                    error_message(MSG_WARNING, CATMSG(36102), argv[0].c_str());
                    return -1;
                }
                o.item = value;
                // Moving `at` on keeps the variable out of the message list. In "detach -info type
                // kind 3" the item is "type", the variable is "kind", and the list starts at "3".
                o.variable = argv[at++];
                o.info = true;
                break;
            case 'l':
                o.list = true;
                break;
            case 'n':
                o.name = value;
                break;
            case 'p': {
                if (o.part > 0) {
                    error_message(MSG_WARNING, "%s", CATMSG(24384));
                    return -1;
                }
                char* end = nullptr;
                const long n = std::strtol(value.c_str(), &end, 10);
                // The whole value has to be a number: "12x" stops at the x and is refused, as is
                // an empty value. One too large for long is turned by strtol into the largest
                // long, which the upper limit then refuses.
                if (value.empty() || *end || n < 1 || n > 1000000) {
                    error_message(MSG_WARNING, "%s", CATMSG(23668));
                    return -1;
                }
                o.part = static_cast<int>(n);
                break;
            }
            case 'r':
                (void)lookup_attach_type(-1, nullptr, {});
                return 0;
            case 'T':
                o.temporary = true;
                break;
            case 't':
            case 'u':
                if (value == "?") {
                    list_attach_types(ATTACH_TYPE, true, true);
                    return 0;
                }
                o.type = value;
                break;
            case 'U':
                o.restore = true;
                break;
            default:
                break;
        }
    }
    // The command word counts in argc, so this is "detach" alone, which lists the parts.
    if (argc <= 1) o.list = true;
    return std::nullopt;
}

// The word after the list is the file to write; it names the part when
// nothing else does, and the part then goes to the detach directory.
// False after reporting a wrong word.
bool take_target(std::span<const Word> rest, const msg_group& set, DetachOptions& o) {
    std::string& target = o.target;
    if (!rest.empty()) {
        if (o.info) {
            error_message(MSG_WARNING, "Extra arguments after variable.");
            return false;
        }
        if (rest.size() > 1) {
            error_message(MSG_WARNING, CATMSG(23671), rest[1].c_str());
            return false;
        }
        target = rest[0];
        // "detach 3 report.pdf" names the part to fetch, and clearing the target sends it to the
        // detach directory. "detach -part 2 3 out.pdf" has its part already, so the word stays the
        // file to write.
        if (!o.all_given && o.name.empty() && o.part == 0) {
            o.name = target;
            target.clear();
        } else if (is_data(rest[0])) {
            // A file named by text from a message is only a name, in the
            // detach directory.
            const std::optional<std::string> dir = get_detach_dir();
            // The word is reduced to a plain file name before the directory is put in front, so
            // directories written in it do not decide where the file goes.
            const std::string safe = part_file_name(target);
            if (!dir || safe.empty()) {
                error_message(MSG_WARNING, CATMSG(23654), msg_group_next(-1, set) + 1, o.part);
                return false;
            }
            target = *dir + "/" + safe;
        }
    }
    return true;
}

// The options that cannot go together, and what -all means for the rest.
// False after reporting a clash.
bool settle_options(DetachOptions& o) {
    if (o.all_given && !o.name.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(23672));
        return false;
    }
    if (o.all_given && !o.type.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(23673));
        return false;
    }
    if (o.all_given && o.part > 0) {
        print("%s", str_format(CATMSG(23674), o.part).c_str());
        o.part = 1;
    }
    // No part was singled out, so the command is about all of them. This has to come after
    // take_target, which may still fill in the name.
    if (o.name.empty() && o.part == 0) o.all = true;
    return true;
}

// -info, -list, -delete or -undelete of the one part the options name.
int query_or_mark(std::vector<attach_rec*>& parts, int msg, const DetachOptions& o) {
    // With neither a number nor a name this finds nothing, so -info and the two marking options
    // need a part to be named.
    attach_rec* part = find_part(parts, o.part, o.name);
    if (!part) {
        if (o.part > 0)
            error_message(MSG_WARNING, CATMSG(23652), msg + 1, o.part);
        else
            error_message(MSG_WARNING, CATMSG(23653), o.name.c_str(), msg + 1);
        return -1;
    }
    if (o.info) return part_info(*part, msg, o.variable, o.item);
    if (o.list) {
        std::vector<std::string> lines = list_parts(parts, msg);
        const size_t index = static_cast<size_t>(
            std::find(parts.begin(), parts.end(), part) - parts.begin());
        print("%s%s", lines[0].c_str(), lines[index + 1].c_str());
        return 0;
    }
    msg_folder& folder = current_folder();
    msg_rec& m = folder.mf_msgs[static_cast<size_t>(msg)];
    // The marks are kept on the message's own record, not on the list built for this command. A
    // part inside another part has no such record and cannot be marked.
    attach_rec* record = top_level_record(m, part);
    if (!record) {
        error_message(MSG_WARNING, CATMSG(23679), o.part > 0 ? o.part : 0, msg + 1);
        return -1;
    }
    return o.remove ? remove_part(&folder.mf_flags, &m.m_flags, record)
                    : restore_part(&folder.mf_flags, &m.m_flags, record);
}

// The command on the parts of message `msg`.
int on_parts(int msg, const DetachOptions& o) {
    std::optional<msg_parts> parts = parts_of(msg);
    if (!parts) return -1;
    // Comes before the test for an empty list, so that asking for the parts of a message without
    // any sets an empty value instead of failing.
    if (o.info && o.item == "parts-list") return parts_list_info(parts->parts, o.variable);
    if (parts->parts.empty()) {
        // A message without parts counts as its own single part when all parts, or part 1, are to
        // be detached: the message itself is displayed.
        if ((o.all || o.part == 1) && !o.list && !o.info) {
            (void)display_msg(msg, 0, 0);
            return 0;
        }
        error_message(MSG_WARNING, CATMSG(23676), msg + 1);
        return -1;
    }
    if (o.list && o.all && o.part == 0 && o.name.empty()) {
        std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
        for (const std::string& line : list_parts(parts->parts, msg)) pager_write(*pager, line);
        return pager_end(std::move(pager)) < 0 ? -1 : 0;
    }
    if (o.interactive) {
        error_message(MSG_WARNING, "%s", CATMSG(23677));
        return -1;
    }
    if (!o.list && !o.info && !o.remove && !o.restore) {
        uint32_t flags = 0;
        // Files stay permanently unless the command asked for a temporary one or just for display;
        // without this flag extract marks the file as temporary.
        if (!o.temporary && !o.display) flags |= DETACH_KEEP;
        if (o.display) flags |= DETACH_DISPLAY;
        // The number passed here is 0 or more, so detach_part does not take this for an automatic
        // display, and autodisplay does not filter the parts.
        if (o.all && o.part == 0 && o.name.empty()) flags |= DETACH_ALL;
        return detach_part(msg, o.part, o.name, o.target, o.code, o.type, flags);
    }
    return query_or_mark(parts->parts, msg, o);
}

}  // namespace

int ov_detach(int argc, strvec& argv, msg_group* group) {
    const CmdOptions parsed = parse_cmd_options(argv, detach_options, {.topic = "detach"});
    if (parsed.done) return *parsed.done;
    DetachOptions o;
    if (std::optional<int> done = take_options(argc, argv, parsed, o)) return *done;

    msg_group local;
    // The caller may pass no group; the local one then collects the message list.
    msg_group& set = group ? *group : local;
    std::span<const Word> rest(argv.data() + o.at, static_cast<size_t>(argc) - o.at);
    const int used = get_msg_list(rest, set);
    if (used < 0) return -1;
    // get_msg_list reports how many words it used, so what is left is the file or part name.
    rest = rest.subspan(static_cast<size_t>(used));
    // take_target has to run first: settle_options treats a missing name as a request for all
    // parts, and the name may come from the last word.
    if (!take_target(rest, set, o) || !settle_options(o)) return -1;

    const int count = current_folder().mf_group.msg_cnt;
    const int msg = msg_group_next(-1, set);
    // An empty list is not an error; there is just nothing to do.
    if (msg < 0 || msg >= count) return 0;
    // Only the first message of the list is worked on, so with several the user is asked to agree
    // to that one. Any answer but 1 ends the command.
    if (msg_group_count(set) > 1 &&
        confirm_if_answerable(1, 8, str_format(CATMSG(23675), msg + 1)) != 1)
        return -1;

    return on_parts(msg, o);
}

namespace {

constexpr CommandEntry detach_rows[] = {
    {"detach", ov_detach, CMD_NEEDS_MSGS},
};

// An engine command line of a viewer: it runs, and the folder that was
// current is current again afterwards.
int run_engine_command(strvec& words) {
    FolderState& fs = folder_state();
    msg_folder* before = fs.current_folder;
    const int status = exec_argv(static_cast<int>(words.size()), words, nullptr);
    if (fs.current_folder != before) {
        // Printed before switching back, since it names the folder the command moved to. The
        // status returned is still that of the command.
        print("%s", str_format(CATMSG(23649), fs.current_folder->mf_name.c_str()).c_str());
        fs.current_folder = before;
    }
    return status;
}

}  // namespace

void register_detach_commands() {
    register_commands(detach_rows);
}

void install_detach_seams() {
    // The function is local to this file, so this pointer is how the coder code reaches it. It has
    // to be set before a viewer that is an engine command line is run.
    coder_hooks().run_engine_command = run_engine_command;
}
