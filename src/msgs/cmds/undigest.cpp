/*
 * Turns digests into runs of separate messages, which end up in a file or in the current folder.
 * ov_undigest chooses and opens the output file, then passes each listed message to split_digest,
 * which gathers its text and header values and has split_digest_text build that message's whole
 * result in memory before writing it. The splitter goes line by line and holds back what follows a
 * separator until a blank line shows whether it is a message. The output file is closed once,
 * after the loop, and only then merged or announced.
 */
#include "msgs/cmds/undigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/cmds/save_cmds.h"
#include "msgs/folder/dates.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/mbox_append.h"
#include "msgs/mime/mail_result.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmd_options.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

namespace {

// Used when the digest has no "From " line with a date; it is 24 characters wide, like a ctime
// date without its line end.
constexpr std::string_view default_date = "Xxx Xxx 00 00:00:00 0000";

// Only the line is folded to lower case, so `word` must be given in lower case: "from: " matches
// "From: x", but "From: " would match nothing.
bool starts_nocase(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != word[i]) return false;
    return true;
}

// Removes line ends and carriage returns too, which trim_start leaves alone. Both return views
// into the caller's text, so that text must outlive the result.
std::string_view trim_end(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view trim_start(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The line starting at `pos`, with its line end.
std::string_view line_at(std::string_view text, size_t pos) {
    // A last line without a line end comes back as the rest of the text, so the position plus the
    // line's size is the next start in either case, and loops that step this way stop exactly at
    // the end.
    size_t nl = text.find('\n', pos);
    return text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos + 1);
}

// Keeps references to the caller's DigestInfo and output string, so both must outlive it. During
// the reading loop `count` covers only the encapsulated messages opened so far.
struct Splitter {
    const DigestInfo& d;
    std::string& out;
    std::string default_ctime;  // the default date, ending in a line end
    int count = 0;

    // An unquoted "From " line in a standard mailbox would read as the start of another message,
    // hence the ">". The added line end keeps whatever is written next from joining a last line
    // that lacks one.
    void body_line(std::string_view line) {
        if (d.kind != FK_DELIMITED && line.starts_with("From ")) out += '>';
        out += line;
        if (!line.ends_with('\n')) out += '\n';
    }

    void open_message(std::string_view sender, const std::optional<std::string>& packed) {
        if (d.kind == FK_DELIMITED) {
            // The first delimiter closes the message before, the second opens the new one; the
            // last message is closed at the end of split_digest_text.
            out += msg_separator;
            out += msg_separator;
        } else {
            // The "From " line needs a blank line before it, unless nothing has been written yet
            // or the text already ends in one.
            if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
            out += "From ";
            out += sender.empty() ? std::string_view("unknown") : sender;
            out += "  ";
            // Without a usable Date the digest's date is taken, so default_ctime must be set
            // before the first call.
            out += packed ? date_to_ctime(*packed) : default_ctime;
        }
    }
};

}  // namespace

int split_digest_text(const DigestInfo& d, std::string& out) {
    Splitter s{d, out, {}, 0};
    std::string_view text = d.text;
    size_t pos = 0;
    // The digest's own separator line, and its date as the default.
    std::string_view date_text = default_date;
    // This line is copied directly because body_line would quote it as ">From ". One that cannot
    // be parsed is still copied, and the placeholder date then stays in force.
    if (d.kind != FK_DELIMITED && text.starts_with("From ")) {
        std::string_view first = line_at(text, 0);
        if (std::optional<FromLine> fl = parse_from_line(first)) {
            std::string_view rest = trim_start(trim_end(first.substr(fl->date_pos)));
            if (!rest.empty()) date_text = rest;
        }
        out += first;
        if (!first.ends_with('\n')) out += '\n';
        pos = first.size();
    }
    s.default_ctime = std::string(date_text) + "\n";
    // Every line starts with the empty string, so an empty separator would match everywhere; the
    // hyphens replace it.
    const std::string_view sep = d.separator.empty() ? std::string_view("--------") : d.separator;

    enum class Phase { after_sep, header, body };
    // Where the text after the last separator begins, while it is not yet
    // known to be a message; no_mark otherwise.
    constexpr size_t no_mark = std::string_view::npos;
    size_t mark = no_mark;
    Phase phase = Phase::body;
    std::string sender;
    std::optional<std::string> packed;
    std::string saved_sep;
    bool in_header = true;  // the digest's own header
    bool ended = false;

    while (pos < text.size() && !ended) {
        const std::string_view line = line_at(text, pos);
        const size_t next = pos + line.size();
        // Separators count only from the digest's first blank line on, so a header line that
        // happens to begin with the separator splits nothing.
        if (in_header && is_blank_line(line)) in_header = false;
        const bool is_sep = !in_header && line.starts_with(sep);
        // Nothing is written yet: saved_sep and mark keep the separator and the start of what
        // follows, so that they can still be put back as text. Sender and date are cleared because
        // values left from an earlier message would make any header look valid.
        if (is_sep && mark == no_mark) {
            mark = next;
            saved_sep = std::string(line);
            sender.clear();
            packed.reset();
            phase = Phase::after_sep;
            pos = next;
            continue;
        }
        if (is_sep && mark != no_mark) {
            // The separator before was not followed by a message: it is
            // text, and so is what came after it, up to this separator,
            // which is read again without a mark.
            if (d.warn) d.warn(s.count);
            s.body_line(saved_sep);
            for (size_t p = mark; p < pos;) {
                std::string_view l = line_at(text, p);
                s.body_line(l);
                p += l.size();
            }
            mark = no_mark;
            phase = Phase::body;
            // The position is not advanced, so the next pass meets this same separator with no
            // mark set and takes the branch above; it may still open a message.
            continue;
        }
        if (mark != no_mark && is_blank_line(line)) {
            // One of the two fields is enough. With From alone the message gets the digest's date,
            // with Date alone the sender "unknown"; a date that parse_date refuses does not count.
            if (!sender.empty() || packed) {
                ++s.count;
                s.open_message(sender, packed);
                const size_t from = mark;
                // With the mark cleared, the lines after this header are plain body text until the
                // next separator.
                mark = no_mark;
                phase = Phase::body;
                // The encapsulated header, copied as it stands.
                for (size_t p = from; p < pos;) {
                    std::string_view l = line_at(text, p);
                    s.body_line(l);
                    p += l.size();
                }
                out += line;
                pos = next;
                continue;
            }
            // Blank lines right behind the separator are skipped by moving the mark, so the copied
            // header starts at its first field.
            if (phase == Phase::after_sep) {
                mark = next;
                pos = next;
                continue;
            }
            // A header without sender or date: the next empty line decides.
            pos = next;
            continue;
        }
        if (mark != no_mark) {
            // From here on a blank line ends a possible header instead of being skipped as
            // padding.
            if (phase == Phase::after_sep) phase = Phase::header;
            std::string_view h = line;
            // A leading ">" is ignored only for recognising the field; the copy is made later from
            // the text itself.
            if (h.starts_with(">")) h.remove_prefix(1);
            if (starts_nocase(h, "from: ")) {
                std::string_view value = trim_end(h.substr(6));
                std::optional<AddressEntry> a = next_address(value, 0, false);
                // When no address can be read from the value, the whole value serves as sender.
                sender = a ? a->address : std::string(value);
                sender = std::string(trim_end(sender));
            } else if (starts_nocase(h, "date: ")) {
                packed = parse_date(trim_end(h.substr(6)));
                // The command's own warning, shown as it reads the digest.
                if (!packed) (void)mail_report(date_refusal(trim_end(h.substr(6))));
            } else if (sender.empty() && !packed && starts_nocase(line, "end")) {
                // The mark stays set, so the code after the loop turns everything from the mark
                // on, these closing words included, into the trailing message.
                ended = true;
                break;
            }
            pos = next;
            continue;
        }
        s.body_line(line);
        pos = next;
    }

    // Counts the digest's own header and preamble, which no separator opened. Three encapsulated
    // messages followed by a closing text give 3 + 1 + 1 = 5.
    ++s.count;
    if (d.kind == FK_DELIMITED) out += msg_separator;
    // A separator that is the very last line leaves the mark at the end of the text and adds no
    // message.
    if (mark != no_mark && mark < text.size()) {
        // The rest after the last separator, as a message of its own.
        if (d.kind == FK_DELIMITED) {
            out += msg_separator;
        } else {
            if (!out.ends_with("\n\n")) out += '\n';
            out += "From ";
            std::optional<AddressEntry> a = next_address(d.from, 0, false);
            out += a && !a->address.empty() ? std::string_view(a->address) : "unknown";
            out += "  ";
            out += s.default_ctime;
        }
        out += "From: ";
        out += d.from.empty() ? std::string_view(CATMSG(23954)) : d.from;
        out += "\nDate: ";
        out += d.date.empty() ? trim_end(date_text) : d.date;
        out += "\n";
        // A view need not end in a null byte, so the subject is copied before its c_str is passed
        // on.
        std::string subject(d.subject.empty() ? std::string_view(CATMSG(23955)) : d.subject);
        out += static_format(CATMSG(23956), subject.c_str());
        out += "\n";
        for (size_t p = mark; p < text.size();) {
            std::string_view l = line_at(text, p);
            // A delimiter line found in the text ends the copy, since the closing one is written
            // after the loop.
            if (d.kind == FK_DELIMITED && l.starts_with(msg_separator)) break;
            s.body_line(l);
            p += l.size();
        }
        if (d.kind == FK_DELIMITED) out += msg_separator;
        ++s.count;
    }
    return s.count;
}

namespace {

// The leading run of letters, digits, "-" and "." of the subject, without
// leading dots; empty when nothing is left.
std::string name_from_subject(int n) {
    std::optional<std::string> subject = msg_subject(n);
    if (!subject) return {};
    std::string_view sv = strip_reply_prefixes(trim_start(*subject), true);
    std::string name;
    for (char c : sv) {
        // "Info-Mac Digest V5" gives "Info-Mac". A slash also ends the name, so the file cannot
        // land outside the chosen directory.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') break;
        name += c;
    }
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    return name;
}

// Creates a new file from the template (ending in "XXXXXX"); its path, or
// nothing.
std::optional<std::string> unique_file(std::string tmpl) {
    // mkostemp writes the chosen name over the X's, so it needs a string of its own, and it
    // creates the file; callers therefore open the result with Append.
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return tmpl;
}

// Only the current directory is tested for write access. If a directory from the variables refuses
// the file, ov_undigest falls back to /tmp.
std::string output_dir() {
    if (::access(".", W_OK) == 0) return ".";
    for (const char* var : {"folder", "tmpdir"}) {
        const char* v = get_var(var);
        if (!v || !*v) continue;
        ExpandedPath p = expand_path(v);
        if (p.kind == PathKind::directory) return p.text;
    }
    return "/tmp";
}

// Splits message n into `out`; the number of messages written, or -1.
int split_digest(int n, AppendFile& out, std::string_view separator) {
    msg_folder& folder = current_folder();
    std::string text;
    if (!msg_separator_line(n) || !read_msg_text(n, text)) {
        error_message(MSG_SYS_ERROR, CATMSG(23949), n + 1);
        return -1;
    }
    // DigestInfo holds views only, so the text and these three strings must stay alive as locals
    // until split_digest_text has returned.
    const std::string from = header_field(n, "from").value_or("");
    const std::string date = header_field(n, "date").value_or("");
    const std::string subject = header_field(n, "subject").value_or("");
    DigestInfo d{text, separator, folder.mf_type == FK_DELIMITED ? FK_DELIMITED : FK_STANDARD,
                 trim_end(trim_start(from)), trim_end(trim_start(date)),
                 trim_end(trim_start(subject)), {}};
    if (ov_engine().engine_flags & EF_WARNING)
        d.warn = [](int count) { print(CATMSG(23952), count); };
    std::string result;
    const int count = split_digest_text(d, result);
    append_separate(out);
    // The digest's own words say what failed; the checkpoint's would say it
    // again.
    if (std::fwrite(result.data(), 1, result.size(), out.fp) != result.size() ||
        !append_checkpoint(out).ok()) {
        error_message(MSG_ERROR, "%s", CATMSG(23957));
        return -1;
    }
    return count;
}

constexpr CmdOption undigest_options[] = {{'m'}, {'p', true}};

}  // namespace

int ov_undigest(int argc, strvec& argv, msg_group* group) {
    const CmdOptions options = parse_cmd_options(argv, undigest_options);
    if (options.done) return *options.done;
    const bool merge = option_given(options, 'm');
    // Checked before the message list is read and before any file is created.
    if (merge && (current_folder().mf_flags & MF_READONLY)) {
        error_message(MSG_WARNING, "%s", CATMSG(23937));
        return -1;
    }
    const Word* given_separator = option_value(options, 'p');
    const std::string separator = given_separator ? *given_separator : "--------";
    // The limit keeps argc - at from going negative, which would become a huge length in the
    // subspan below.
    int at = static_cast<int>(std::min(options.operands, static_cast<size_t>(argc)));
    msg_folder& folder = current_folder();
    if (folder.mf_group.msg_cnt <= 0) return -1;
    std::span<const Word> all(argv);
    const int used =
        get_msg_list(all.subspan(static_cast<size_t>(at), static_cast<size_t>(argc - at)), *group);
    if (used < 0) return -1;
    at += used;
    const int count = folder.mf_group.msg_cnt;
    const int first = msg_group_next(-1, *group);
    if (first < 0 || first >= count) return -1;

    // Starts out as a failure, so the test for a failed open further down also catches the case
    // where no name came from the subject.
    MailValue<std::unique_ptr<AppendFile>> opened{MailResult(MailCode::missing)};
    std::string path;
    if (at < argc) {
        const Word& word = argv[static_cast<size_t>(at)];
        const std::string name = is_data(word) ? target_file_name(word) : std::string(word);
        ExpandedPath p = expand_path(name, IfMissing::accept);
        if (p.kind == PathKind::error) {
            error_message(MSG_WARNING, "%s: %s", name.c_str(), p.text.c_str());
            return -1;
        }
        if (p.kind == PathKind::directory) {
            error_message(MSG_WARNING, CATMSG(26641), p.text.c_str());
            return -1;
        }
        path = p.text;
        opened = append_open(path, AppendMode::Append);
    } else {
        const std::string dir = output_dir();
        // With -m the closing report gives no file name, so the subject is not consulted and the
        // digest template is used.
        const std::string base = merge ? std::string() : name_from_subject(first);
        if (!base.empty()) {
            path = dir + "/" + base;
            struct stat st {};
            // lstat also finds a symbolic link whose target is missing, so such a name counts as
            // taken.
            if (::lstat(path.c_str(), &st) == 0) {
                // Never into a file that is there already.
                std::optional<std::string> made = unique_file(path + ".XXXXXX");
                if (made) path = *made;
                else path.clear();
                if (!path.empty()) opened = append_open(path, AppendMode::Append);
            } else {
                opened = append_open(path, AppendMode::New);
            }
        }
        if (!opened.ok()) {
            std::optional<std::string> made = unique_file(dir + "/digestXXXXXX");
            if (!made && dir != "/tmp") made = unique_file("/tmp/digestXXXXXX");
            if (made) {
                path = *made;
                opened = append_open(path, AppendMode::Append);
            }
        }
    }
    if (!opened.ok()) {
        // The reason of the last try; a file that could not even be named
        // has none.
        if (opened.result().reports().empty()) {
            error_message(MSG_SYS_ERROR, CATMSG(23945), path.c_str());
            return -1;
        }
        return mail_report(opened.take_result());
    }
    std::unique_ptr<AppendFile> out = std::move(*opened);
    // unique_file leaves an existing but empty file, so size 0 has to count as created here. This
    // must be read before `out` is moved into append_close.
    const bool created_here = !out->existed || out->old_size == 0;

    int total = 0;
    int last = 0;
    for (int i = first; i >= 0 && i < count; i = msg_group_next(i, *group)) {
        if (ov_engine().engine_flags & EF_STOP) {
            last = -1;
            break;
        }
        print(CATMSG(23946), i + 1);
        last = split_digest(i, *out, separator);
        // A successful split gives at least 1, so a lower value means failure, as does the -1 set
        // when the user stops the command.
        if (last < 1) break;
        total += last;
    }
    // The file is closed however the loop ended; the flag is false when the last message failed or
    // the run was stopped.
    const bool ok = mail_report(append_close(std::move(out), last >= 1)) == 0;
    if (!ok) {
        if (created_here) ::unlink(path.c_str());
        return -1;
    }
    msg_group_clear(*group);
    if (merge) {
        MailResult merged = merge_folder_file(path, false);
        ::unlink(path.c_str());
        if (!merged.ok()) return mail_report(merged);
        (void)mail_report(merged);
        print(CATMSG(23947), total);
    } else {
        print(CATMSG(23948), total, path.c_str());
    }
    return 0;
}
