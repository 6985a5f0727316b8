#include "msgs/cmds/uudecode_cmd.h"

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
#include "msgs/folder/msg_group.h"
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

// Hands one line to the decoder; false when the copy must end.
bool uu_line(UuRun& r, std::string_view line, const std::string& dir) {
    std::string bytes;
    const bool was_begun = r.dec.begun;
    (void)uudecode_line(line, bytes, r.dec);
    if (r.out) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), r.out->fp) != bytes.size())
            r.failed = true;
        if (r.failed || r.dec.end_seen) {
            const bool ok = append_close(std::move(r.out), !r.failed);
            if (ok && r.dec.end_seen) report_errors(r, r.dec.total_errors);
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
            r.out = append_open(path, AppendMode::New, false);
            if (!r.out) {
                error_message(MSG_SYS_ERROR, "Can't open %s", path.c_str());
                r.failed = true;
                return false;
            }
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
    if (size_t slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string out;
    for (char c : name) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '_' : c;
    if (out.empty() || out == "." || out == "..") return uu_fallback_name;
    if (out.front() == '.') out.front() = '_';
    return out;
}

int ov_uudecode(int argc, strvec& argv, msg_group* group) {
    if (argc > 1 && argv[1] == "-?") return print_help(0, "uudecode", command_help_file());
    UuRun r;
    std::string var;
    int at = 1;
    for (; at < argc && argv[static_cast<size_t>(at)].starts_with("-") &&
           argv[static_cast<size_t>(at)].size() > 1;
         ++at) {
        const std::string& w = argv[static_cast<size_t>(at)];
        const std::string value = at + 1 < argc ? argv[static_cast<size_t>(at + 1)] : std::string();
        if (at + 1 < argc) ++at;
        if (w == "-f") var = value;
        else if (w == "-p") r.wanted = std::max(0, std::atoi(value.c_str()));
    }
    msg_folder& folder = current_folder();
    std::span<const std::string> all(argv);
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
            if (!rest.empty() && std::fwrite(rest.data(), 1, rest.size(), r.out->fp) != rest.size())
                r.failed = true;
            if (!append_close(std::move(r.out), !r.failed)) r.failed = true;
            if (!r.failed) report_errors(r, errors);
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
        (void)set_var(var, "=", names);
    }
    return r.failed ? -1 : 0;
}
