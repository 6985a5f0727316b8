/*
 * Builds copies of a message in a folder file or feeds them to a program. An output goes through a
 * fixed order: open_copy_output, begin_copy for the separator, headers straight to the stream,
 * copy_body for pieces of the body, then end_copy, which closes it and gives the verdict. The
 * CopyOutput carries the escape state, the line-end state and the first write error between these
 * calls, so a later step can finish or refuse what an earlier one began. The dead letter and the
 * end of a composition are built on the same path through write_message_file.
 */
#include "msgs/compose/copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "compat/pathname.h"
#include "compat/popen.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/addr/msgid.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/header_list.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/part_class.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/var_hooks.h"
#include "shell/transport_env.h"

namespace {

// The blank at the end counts: a line "From me" is escaped, a line "Fromage" is not.
constexpr std::string_view from_prefix = "From ";

bool var_set(std::string_view name) {
    return get_var(name) != nullptr;
}

std::string var_text(std::string_view name) {
    const char* v = get_var(name);
    return v ? std::string(v) : std::string();
}


// An empty view succeeds without a call, as its data pointer may be null; a short count from
// fwrite is a failure.
bool put(FILE* fp, std::string_view bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
}

// Writes to the output, keeping the errno of the first write that failed.
bool put_out(CopyOutput& out, FILE* fp, std::string_view bytes) {
    if (put(fp, bytes)) return true;
    // 0 in write_error means that no write has failed, so a failure without an errno is stored as
    // EIO to stay visible to end_copy.
    if (out.write_error == 0) out.write_error = errno != 0 ? errno : EIO;
    return false;
}

// Writes bytes of the body and keeps the state of the line end.
bool put_body(CopyOutput& out, FILE* fp, std::string_view bytes) {
    if (bytes.empty()) return true;
    out.ended_newline = bytes.back() == '\n';
    return put_out(out, fp, bytes);
}

// A value for the one line of a header: line ends and other control bytes
// but the tab become blanks.
std::string one_line(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) c = ' ';
    return out;
}

// The first run of decimal digits: "max 500 KB" gives "500", and a text without digits gives an
// empty string. Signs and units are dropped.
std::string first_number(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    return std::string(text.substr(i, j - i));
}


}  // namespace

std::string copy_from_line() {
    const std::time_t now = std::time(nullptr);
    char buf[64] = {0};
    struct tm tmv {};
    (void)localtime_r(&now, &tmv);
    // The ctime form: "Tue Dec 29 09:24:03 2026\n".
    (void)std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &tmv);
    std::string login = var_login_name();
    if (login.empty()) login = "unknown";
    // The sender as the From header names it, the way delivery agents
    // write the envelope sender; a bare login only where no domain is known.
    const std::string host = local_host_name(true, false);
    if (!host.empty()) login += "@" + host;
    // A blank ends the sender in this line, so one inside the login would shift the date that
    // follows: "ann lee" becomes "ann_lee".
    for (char& c : login)
        if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // buf already ends in a line end from strftime, so none is added here.
    return std::string(from_prefix) + login + " " + buf;
}

std::string copy_path(std::string_view name) {
    if (name.empty() || std::string_view("~|/+").find(name.front()) != std::string_view::npos ||
        is_absolute_path(name))
        return std::string(name);
    // The variable cwd comes first and the directory of the process second; when neither is known
    // the name goes back still relative.
    std::string dir = var_text("cwd");
    if (dir.empty()) {
        char buf[4096];
        if (::getcwd(buf, sizeof buf)) dir = buf;
    }
    if (dir.empty()) return std::string(name);
    if (dir.back() != '/') dir += '/';
    return dir + std::string(name);
}

bool record_allowed(const Composition& comp) {
    if (!var_set("connected") && !using_uucp()) return false;
    if (const char* max = get_var("record_max"); max && *max) {
        const std::string n = first_number(max);
        // A limit of 0, which a text without digits also gives, means no limit. With 1000, a file
        // of 1000 bytes is still recorded and one of 1001 is not. A file that cannot be examined
        // does not forbid the record.
        const long long limit = n.empty() ? 0 : std::strtoll(n.c_str(), nullptr, 10);
        struct stat st {};
        if (limit != 0 && !comp.edit_file.empty() && ::stat(comp.edit_file.c_str(), &st) == 0 &&
            st.st_size > limit)
            return false;
    }
    const char* control = get_var("record_control");
    if (!control) return true;
    constexpr std::string_view seps = "\t ,";
    if (word_in_list("attachments", control, seps) && comp.attachments &&
        !is_plain_text(comp.attachments))
        return false;
    if (word_in_list("priority", control, seps) && get_priority(&comp).empty()) return false;
    if (word_in_list("resend", control, seps) && (comp.comp_flags & CF_FORWARD) &&
        (comp.comp_flags2 & CF2_UNEDITED))
        return false;
    return true;
}

// After end_copy both members are null and nothing happens here. Otherwise the false takes the
// append back, so leaving early on an error path keeps no half message in the folder.
CopyOutput::~CopyOutput() {
    if (file) (void)append_close(std::move(file), false);
    if (pipe) (void)ov_pclose(pipe);
}

FILE* CopyOutput::stream() const {
    if (pipe) return pipe;
    return file ? file->fp : nullptr;
}

MailValue<std::unique_ptr<CopyOutput>> open_copy_output(std::string_view name, bool is_pipe) {
    auto out = std::make_unique<CopyOutput>();
    out->is_pipe = is_pipe;
    // Each folder kind other than delimited is framed as standard, so the later code has only two
    // cases to tell apart.
    out->kind = new_folder_kind() == FK_DELIMITED ? FK_DELIMITED : FK_STANDARD;
    if (is_pipe) {
        out->name = std::string(name);
        out->pipe = ov_popen(name, "w");
        if (!out->pipe)
            return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(26833),
                                out->name.c_str());
        return out;
    }
    // A missing file is accepted here because append_open creates it; a directory is refused
    // before the open.
    ExpandedPath path = expand_path(name, IfMissing::accept);
    if (path.kind == PathKind::error)
        return mail_failure(MailCode::system, path.error, MSG_WARNING, "%s: %s",
                            std::string(name).c_str(), path.text.c_str());
    if (path.kind == PathKind::directory)
        return mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(26641), path.text.c_str());
    out->name = path.text;
    MailValue<std::unique_ptr<AppendFile>> opened = append_open(out->name, AppendMode::Append);
    if (!opened.ok()) return opened.take_result();
    out->file = std::move(opened.value());
    out->ended_newline = true;
    return out;
}

int open_queue_output(std::vector<std::unique_ptr<CopyOutput>>& outputs) {
    const char* queue = get_var("mail_queue");
    if (!queue || !*queue) return -1;
    MailValue<std::unique_ptr<CopyOutput>> opened = open_copy_output(queue, false);
    if (!opened.ok()) {
        (void)mail_report(opened.result());
        error_message(MSG_SYS_ERROR, CATMSG(24442), queue);
        return -1;
    }
    opened.value()->is_queue = true;
    outputs.push_back(std::move(opened.value()));
    // An index, unlike a pointer to the element, stays right when the vector grows and moves its
    // elements.
    return static_cast<int>(outputs.size()) - 1;
}

bool begin_copy(CopyOutput& out, std::optional<std::string_view> envelope_to) {
    FILE* fp = out.stream();
    if (!fp) return false;
    // This has to come before the separator, since it brings the end of the existing folder into
    // the state a new message needs.
    if (out.file) append_separate(*out.file);
    bool ok = put_out(out, fp, out.kind == FK_DELIMITED ? std::string(msg_separator) : copy_from_line());
    // The queue gets this header even without envelope_to, then with an empty value.
    if (out.is_queue || envelope_to) {
        const std::string line = std::string(envelope_to_header) + ": " +
                                 one_line(envelope_to.value_or(std::string_view())) + "\n";
        ok = put_out(out, fp, line) && ok;
    }
    // Headers written straight to the stream do not touch this state, so they must end with a line
    // end for the first body byte to begin a line. With ended_newline true, a copy without a body
    // gets no extra line end from end_copy.
    out.line_start = true;
    out.held.clear();
    out.ended_newline = true;
    return ok && !std::ferror(fp);
}

// Works by turns: at a line start it gathers bytes in held until they are or cannot be "From ",
// then writes the rest in bulk up to the next suspect line. The pieces "Hi\nFr" and "om me\n" give
// "Hi\n" with "Fr" held, then ">From " and "me\n". Held text exists between calls only while
// line_start is true.
bool copy_body(CopyOutput& out, std::string_view bytes) {
    FILE* fp = out.stream();
    if (!fp) return false;
    if (out.kind == FK_DELIMITED) return put_body(out, fp, bytes);
    bool ok = true;
    size_t i = 0;
    while (i < bytes.size()) {
        if (out.line_start) {
            // The queue, which only we read back, escapes ">From " as well
            // (one ">" more before any run of them), so that taking one off
            // gives back exactly the lines that were written.
            for (;;) {
                if (i == bytes.size()) break;
                // held is a run of ">" followed by the matched part of "From ". For ">>Fr" text is
                // 2 and matched is 2, so the next byte wanted is "o".
                const size_t text = out.held.find_first_not_of('>');
                const size_t matched = text == std::string::npos ? 0 : out.held.size() - text;
                // A ">" is taken only before the first letter of the prefix has matched; after
                // that it ends the match like any other wrong byte.
                if (text == std::string::npos && out.is_queue && bytes[i] == '>') {
                    out.held += bytes[i++];
                } else if (matched < from_prefix.size() && bytes[i] == from_prefix[matched]) {
                    out.held += bytes[i++];
                    if (matched + 1 == from_prefix.size()) break;
                } else {
                    break;
                }
            }
            // Tested before the end of the piece, so a prefix completed by its last byte is
            // written now. In the queue ">From " becomes ">>From ".
            if (out.held.ends_with(from_prefix)) {
                ok = put_body(out, fp, ">") && put_body(out, fp, out.held) && ok;
            } else if (i == bytes.size()) {
                break;  // the next piece decides
            } else {
                // No match: for "Fred" the held "Fr" goes out unchanged, and the bulk write goes
                // on from the "e", which has not been consumed.
                ok = put_body(out, fp, out.held) && ok;
            }
            out.held.clear();
            out.line_start = false;
            continue;
        }
        // Everything up to the next line that begins "From " goes in one
        // write; a line start near the end of the piece waits in `held`.
        size_t from = bytes.find("\nFrom ", i);
        // npos is the largest size_t, so min picks whichever search found something, and the
        // nearer one when both did.
        if (out.is_queue) from = std::min(from, bytes.find("\n>", i));
        // The line end belongs to the bulk write, and the suspect line starts the next turn. As
        // the search begins at i itself, an empty line right before "From " is found too.
        size_t end = from == std::string_view::npos ? std::string_view::npos : from + 1;
        if (end == std::string_view::npos) {
            // With no suspect line in full, the write stops after the last line end, as the tail
            // may be the beginning of "From ". A tail without any line end is in the middle of a
            // line and goes out whole.
            const size_t last = bytes.rfind('\n');
            end = last == std::string_view::npos || last < i ? bytes.size() : last + 1;
        }
        ok = put_body(out, fp, bytes.substr(i, end - i)) && ok;
        out.line_start = end > i && bytes[end - 1] == '\n';
        i = end;
    }
    return ok;
}

// Called after a failed step as well, because this is what closes the output. The closing text is
// then still written, but the false ok has a file append taken back.
MailResult end_copy(CopyOutput& out, bool ok) {
    FILE* fp = out.stream();
    if (!fp) return MailResult(MailCode::cancelled);
    // The body ended inside a possible "From ", such as a last line "Fro": it is no separator and
    // goes out unescaped.
    if (!out.held.empty()) {
        ok = put_body(out, fp, out.held) && ok;
        out.held.clear();
    }
    if (!out.ended_newline) ok = put_out(out, fp, "\n") && ok;
    if (out.kind == FK_DELIMITED)
        ok = put_out(out, fp, msg_separator) && ok;
    else if (!out.is_pipe)
        ok = put_out(out, fp, "\n") && ok;
    // A write of ours that failed is this copy's failure, reported here,
    // whatever the caller made of it.
    const bool wrote = out.write_error == 0 && !std::ferror(fp);
    ok = ok && wrote;
    if (out.pipe) {
        // Buffered bytes may fail only at this flush, and errno is kept before ov_pclose can
        // change it.
        const bool flushed = std::fflush(out.pipe) == 0;
        const int err = errno;
        const int status = ov_pclose(out.pipe);
        // Keeps the destructor from closing the program a second time.
        out.pipe = nullptr;
        if (!ok || !flushed) return mail_failure(MailCode::system, err, MSG_SYS_ERROR,
                                                 CATMSG(24125), out.name.c_str());
        if (status != 0)
            return mail_failure(MailCode::system, 0, MSG_WARNING, CATMSG(23549),
                                out.name.c_str(), status >> 8, "");
        return {};
    }
    if (!wrote) {
        const int err = out.write_error != 0 ? out.write_error : EIO;
        MailResult r = mail_failure(err == ENOSPC ? MailCode::no_space : MailCode::system, err,
                                    MSG_SYS_ERROR, CATMSG(26659));
        // The move leaves out.file null, so the output counts as closed. Reports from taking the
        // append back are added to the write failure, not put in its place.
        MailResult back = append_close(std::move(out.file), false);
        if (!back.reports().empty()) r.add(std::move(back));
        return r;
    }
    return append_close(std::move(out.file), ok);
}

int write_message_file(std::string_view file, std::optional<std::string_view> envelope_to) {
    Composition* comp = comp_current();
    if (!comp || !comp->edit_stream) {
        error_message(MSG_WARNING, CATMSG(24441));
        return -1;
    }
    const bool is_pipe = file.starts_with("|");
    MailValue<std::unique_ptr<CopyOutput>> opened =
        open_copy_output(is_pipe ? file.substr(1) : file, is_pipe);
    if (!opened.ok()) return mail_report(opened.result());
    CopyOutput& out = *opened.value();
    FILE* edit = comp->edit_stream.get();
    // Text still buffered in the edit stream is flushed first; header_len is the offset where the
    // body starts, so the headers come from the list and not from the file.
    bool ok = std::fflush(edit) == 0 && ::fseeko(edit, comp->header_len, SEEK_SET) == 0;
    ok = ok && begin_copy(out, envelope_to);
    ok = ok && write_headers(comp->headers, out.stream(), false) == 0 && put(out.stream(), "\n");
    if (ok) {
        std::string buf(1 << 16, '\0');
        size_t n = 0;
        // Pieces of up to 65536 bytes may split a line anywhere; copy_body carries the match over.
        // fread gives 0 at the end and on an error alike, hence the ferror test below.
        while (ok && (n = std::fread(buf.data(), 1, buf.size(), edit)) > 0)
            ok = copy_body(out, std::string_view(buf.data(), n));
        ok = ok && !std::ferror(edit);
    }
    MailResult r = end_copy(out, ok);
    if (r.ok()) return 0;
    // A cancelled result without reports would fail silently, so it gets a report of its own here.
    if (r.code() == MailCode::cancelled && r.reports().empty())
        r = mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(26659));
    r.add(mail_failure(MailCode::system, 0, MSG_WARNING, CATMSG(24450), out.name.c_str()));
    return mail_report(r);
}

void save_dead_letter(int signal) {
    Composition* comp = comp_current();
    if (!comp) return;
    if (comp->comp_flags2 & CF2_BODY_FROM_INPUT) {
        print(CATMSG(24129));
        print(CATMSG(24130));
        return;
    }
    if (comp->comp_flags2 & CF2_FROM_QUEUE) {
        // The message is still in the queue it came from: a second copy as
        // a dead letter would be sent a second time.
        std::string queue = var_text("mail_queue");
        // The last deleted reference that names a folder wins over the variable mail_queue.
        for (const ReferenceNode& r : comp->references)
            if (r.kind == RefKind::deleted && !r.folder_name.empty()) queue = r.folder_name;
        print(CATMSG(24141), queue.c_str());
        return;
    }
    // With -1 even an unedited composition is saved; for any other number the edited flag is
    // needed.
    if (signal != -1 && !(comp->comp_flags & CF_EDITED)) return;
    if (!comp->edit_stream) {
        if (comp->edit_file.empty() || ::access(comp->edit_file.c_str(), R_OK) != 0) return;
        // After a crash or with memory gone the header part may be damaged:
        // the file is then saved as it stands, headers and all.
        if (signal == 10 || signal == 11 || errno == ENOMEM) comp->comp_flags &= ~CF_EDIT_HEADERS;
        if (open_edit_file(*comp) != 0 || read_edit_headers(*comp) != 0) {
            error_message(MSG_SYS_ERROR, CATMSG(24131), comp->edit_file.c_str());
            return;
        }
    }
    FILE* edit = comp->edit_stream.get();
    // Measures the whole edit file, headers included. The position left at the end does no harm,
    // as write_message_file seeks to the body itself.
    if (::fseeko(edit, 0, SEEK_END) != 0 || ::ftello(edit) <= 1) return;
    std::string dead = var_text("dead");
    if (dead.empty()) dead = default_dead_file;
    if (write_message_file(dead, std::nullopt) != 0) return;
    // Expanded again only for the message shown; if that fails, the name as given is shown.
    const ExpandedPath shown = expand_path(dead, IfMissing::accept);
    const std::string name = shown.kind == PathKind::error ? dead : shown.text;
    if (signal > 0)
        print(CATMSG(24132), name.c_str());
    else
        print(CATMSG(24133), name.c_str());
}

int finish_composition(int signal) {
    Composition* comp = comp_current();
    if (!comp) return 0;
    // Returns before anything is touched, so the composition is still whole for a later call.
    if (signal > 0 && (ov_engine().engine_flags & EF_IN_LIST)) return 1;
    if (signal == -1 || (signal != 0 && !var_set("nosave"))) save_dead_letter(signal);
    // Fetched again after the save rather than relying on the pointer from before it.
    comp = comp_current();
    if (!comp) return 0;
    // The stream is closed before its file is removed, and the name is cleared so that it no
    // longer points to a file that is gone.
    if (!(comp->comp_flags2 & CF2_BODY_FROM_INPUT)) (void)close_edit_file(*comp);
    if (!comp->edit_file.empty()) {
        (void)remove_tmp_file(comp->edit_file);
        comp->edit_file.clear();
    }
    // Has to come before free_composition, after which comp must not be used.
    free_attach_list(comp->attachments, true);
    free_composition();
    return 0;
}

void install_copy_hooks() {
    // The hook returns nothing, so its callers do not see the result 1 of a deferred end.
    compose_hooks().finish_composition = [](int signal) { (void)finish_composition(signal); };
}
