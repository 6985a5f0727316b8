#include "msgs/cmds/uudecode_cmd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/encode/uucode.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mbox_append.h"
#include "msgs/mime/mail_result.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/mac_files.h"
#include "msgs/mime/part_class.h"
#include "shell/cmd_options.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/var_assign.h"

namespace {

struct UuRun {
    uu_decode_state dec;
    std::unique_ptr<AppendFile> out;
    std::vector<std::string> written;
    int wanted = 0;  // 0: all
    int met = 0;
    bool failed = false;
};

// Damaged data is written as far as it decodes; the user is told how much
// of the file the count of errors puts in doubt.
void report_errors(const UuRun& r, std::int64_t errors) {
    if (errors > 0)
        error_message(MSG_WARNING, CATMSG(27460), "uudecode", static_cast<long long>(errors),
                      r.written.back().c_str());
}

// A decoded file that is a Macintosh wrapper gives way to its data fork.
void settle_written(UuRun& r) {
    if (r.written.empty()) return;
    if (std::optional<std::string> unwrapped = unwrap_mac_file(r.written.back()))
        r.written.back() = *unwrapped;
}

// Hands one line to the decoder; false when the copy must end.
bool uu_line(UuRun& r, std::string_view line, const std::string& dir) {
    std::string bytes;
    const bool was_begun = r.dec.begun;
    (void)uudecode_line(line, bytes, r.dec);
    if (r.out) {
        // A failed write stays in the stream's error, which the close finds
        // and reports.
        if (!bytes.empty()) (void)std::fwrite(bytes.data(), 1, bytes.size(), r.out->fp);
        if (std::ferror(r.out->fp) || r.dec.end_seen) {
            const bool ok = mail_report(append_close(std::move(r.out), true)) == 0;
            if (ok && r.dec.end_seen) {
                report_errors(r, r.dec.total_errors);
                settle_written(r);
            }
            r.dec = uu_decode_state{};
            if (!ok) {
                r.failed = true;
                return false;
            }
        }
        return true;
    }
    if (!was_begun && r.dec.begun) {
        ++r.met;
        if (r.wanted == 0 || r.met == r.wanted) {
            const std::string path = dir + "/" + uu_output_name(r.dec.name);
            MailValue<std::unique_ptr<AppendFile>> opened = append_open(path, AppendMode::New);
            if (!opened.ok()) {
                errno = opened.result().error_number();
                error_message(MSG_SYS_ERROR, "Can't open %s", path.c_str());
                r.failed = true;
                return false;
            }
            r.out = std::move(*opened);
            r.written.push_back(path);
        } else {
            r.dec = uu_decode_state{};
        }
        return true;
    }
    if (r.dec.end_seen) r.dec = uu_decode_state{};
    return true;
}

}  // namespace

std::string uu_output_name(std::string_view name) {
    // The rule detach uses for the names parts propose: a name from a
    // message must not read as a command or an option where a user's
    // command line later takes it.
    std::string out = part_file_name(name);
    return out.empty() ? std::string(uu_fallback_name) : out;
}

namespace {

constexpr CmdOption uudecode_options[] = {{'f', true}, {'p', true}};

}  // namespace

int ov_uudecode(int argc, strvec& argv, msg_group* group) {
    const CmdOptions options = parse_cmd_options(argv, uudecode_options);
    if (options.done) return *options.done;
    UuRun r;
    std::string var;
    if (const Word* v = option_value(options, 'f')) {
        if (is_data(*v)) {
            error_message(MSG_WARNING, CATMSG(36102), argv[0].c_str());
            return -1;
        }
        var = *v;
    }
    if (const Word* p = option_value(options, 'p')) r.wanted = std::max(0, std::atoi(p->c_str()));
    int at = static_cast<int>(std::min(options.operands, static_cast<size_t>(argc)));
    msg_folder& folder = current_folder();
    std::span<const Word> all(argv);
    const int used =
        get_msg_list(all.subspan(static_cast<size_t>(at), static_cast<size_t>(argc - at)), *group);
    if (used < 0) return -1;

    std::string dir = ".";
    if (const char* d = get_var("detach_dir"); d && *d) {
        ExpandedPath p = expand_path(d);
        if (p.kind != PathKind::directory) {
            error_message(MSG_WARNING, "%s: %s", d, p.text.c_str());
            return -1;
        }
        dir = p.text;
    }
    const int count = folder.mf_group.msg_cnt;
    for (int i = msg_group_next(-1, *group); i >= 0 && i < count && !r.failed;
         i = msg_group_next(i, *group)) {
        std::string text;
        if (!read_msg_text(i, text)) {
            r.failed = true;
            break;
        }
        for (size_t pos = 0; pos < text.size();) {
            size_t nl = text.find('\n', pos);
            size_t next = nl == std::string::npos ? text.size() : nl + 1;
            if (!uu_line(r, std::string_view(text).substr(pos, next - pos), dir)) break;
            pos = next;
        }
        // A file not ended in its message is kept as far as it came.
        if (r.out) {
            std::string rest;
            const std::int64_t errors = uudecode_line({}, rest, r.dec);
            if (!rest.empty()) (void)std::fwrite(rest.data(), 1, rest.size(), r.out->fp);
            if (mail_report(append_close(std::move(r.out), true)) != 0) r.failed = true;
            if (!r.failed) {
                report_errors(r, errors);
                settle_written(r);
            }
            r.dec = uu_decode_state{};
        }
        if (r.wanted && r.met >= r.wanted) break;
    }
    if (!var.empty()) {
        std::string names;
        for (const std::string& n : r.written) {
            if (!names.empty()) names += ' ';
            names += n;
        }
        // The names come from the messages' "begin" lines.
        (void)set_data_var(var, names);
    }
    return r.failed ? -1 : 0;
}
