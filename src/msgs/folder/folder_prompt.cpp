/*
 * Expands the format strings of the prompt and the folder title, replacing % items with message
 * counts, the folder's name, variables and dates. Each expansion counts the message records
 * afresh, so it does not depend on the totals stored in the folder. format_folder_title stores
 * those totals before it builds its line, while the title hook builds the same line without
 * touching the folder. install_folder_prompt_hooks gives the variable code, the shell loop and the
 * folder state their way into the expansion.
 */
#include "msgs/folder/folder_prompt.h"

#include <cstring>

#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "shell/engine_state.h"
#include "shell/expand.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/history.h"
#include "shell/loop_hooks.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"

namespace {

struct Counts {
    int fresh = 0;
    int unread = 0;
    int deleted = 0;
    bool arrived = false;
};

// Stopping at msg_cnt leaves out the spare record after the last message. A deleted message is not
// fresh but can still be unread: one with UNREAD and DELETED adds 1 to both of those counts and 0
// to fresh.
Counts count_messages(const msg_folder& f) {
    Counts c;
    for (int i = 0; i < f.mf_group.msg_cnt && static_cast<size_t>(i) < f.mf_msgs.size(); ++i) {
        const uint32_t flags = f.mf_msgs[static_cast<size_t>(i)].m_flags;
        if (flags & UNREAD) ++c.unread;
        if (flags & DELETED) ++c.deleted;
        else if (!(flags & OLD)) ++c.fresh;
        if (flags & ARRIVED) c.arrived = true;
    }
    return c;
}

// A preserved copy that is also read-only gets only the first mark.
const char* status_mark(const msg_folder& f) {
    if (f.mf_flags & MF_PRESERVED_COPY) return CATMSG(23916);
    if (f.mf_flags & (MF_READONLY | MF_KEEP_READONLY)) return CATMSG(23917);
    return "";
}

// A name ending in a separator comes back whole, so it does not shrink to nothing: "mail/in" gives
// "in", "mail/" stays "mail/".
std::string last_component(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash == std::string::npos || slash + 1 == name.size()) return name;
    return name.substr(slash + 1);
}

}  // namespace

std::string format_folder_prompt(const msg_folder& f, std::string_view format) {
    const EngineState& engine = ov_engine();
    const bool interactive = (engine.engine_flags & EF_INTERACTIVE) != 0;
    const std::string name = interactive && !f.mf_name.empty() ? f.mf_name : CATMSG(24212);
    const Counts counts = count_messages(f);
    std::string out;
    size_t column_start = 0;  // where the current output line begins
    auto column = [&] { return out.size() - column_start; };
    for (size_t i = 0; i < format.size(); ++i) {
        const size_t before = out.size();
        const char c = format[i];
        if (c == '\n' || c == '\r') {
            out += '\n';
            column_start = out.size();
        } else if (c == '\t') {
            // Fills up to the next multiple of 8: 3 spaces at column 5, a full 8 at column 8.
            out.append(8 - column() % 8, ' ');
        } else if (c == '\\' && i + 1 < format.size()) {
            out += format[++i];
        } else if (c == '!') {
            if (interactive && gui_on_terminal()) out += std::to_string(history_counter() + 1);
            else out += '!';
        } else if (c != '%' || i + 1 == format.size()) {
            out += c;
        } else {
            const char item = format[++i];
            switch (item) {
            case 'm':
                // mg_current counts from 0; an empty folder shows 0, not 1.
                out += std::to_string(f.mf_group.msg_cnt > 0 ? f.mf_group.mg_current + 1 : 0);
                break;
            case 't': out += std::to_string(f.mf_group.msg_cnt); break;
            case 'n': out += std::to_string(counts.fresh); break;
            case 'u': out += std::to_string(counts.unread); break;
            case 'd': out += std::to_string(counts.deleted); break;
            case 'F':
                out += name;
                out += status_mark(f);
                break;
            case 'f':
                out += is_spool_folder(f) ? spool_display_name() : last_component(name);
                out += status_mark(f);
                break;
            case '$':
                // A match resumes the scan at ref->end; without one only the "%$" is dropped and
                // the text after it is handled as usual.
                if (std::optional<VarRef> ref = expand_variable(format, i)) {
                    out += ref->value;
                    i = ref->end - 1;
                }
                break;
            default:
                if (strchr("DMNTWYy", item)) {
                    // More letters may continue a run than may begin one, and format_time gets the
                    // run whole: "%Dmy " passes "Dmy" and the scan resumes at the space.
                    size_t end = i;
                    while (end < format.size() && strchr("DdMmNnsTtWYy", format[end]) && format[end])
                        ++end;
                    out += format_time(format.substr(i, end - i));
                    i = end - 1;
                } else {
                    out += item;
                }
            }
        }
        // A value or date may itself hold a line end.
        if (out.size() > before + 1) {
            // The last line end decides the column for later tabs: "ab\ncd" added at offset 10 has
            // it at 12, so the line starts at 13 and the column is 2.
            const void* nl = memrchr(out.data() + before, '\n', out.size() - before);
            if (nl) column_start = static_cast<size_t>(static_cast<const char*>(nl) - out.data()) + 1;
        }
    }
    return out;
}

namespace {

std::string title_line(const msg_folder& f) {
    const FolderState& fs = folder_state();
    const char* format = get_var("folder_title");
    if (!format || !*format) format = f.mf_group.msg_cnt == 1 ? CATMSG(23919) : CATMSG(23920);
    char mark = ' ';
    // The empty-name test below keeps a nameless folder from matching an empty previous name.
    if (&f == fs.current_folder) mark = '+';
    else if (!f.mf_name.empty() && f.mf_name == fs.prev_folder_name) mark = '-';
    return "[" + std::to_string(f.mf_slot) + "]" + mark + " " + format_folder_prompt(f, format);
}

}  // namespace

std::string format_folder_title(msg_folder& f) {
    const Counts counts = count_messages(f);
    f.mf_new = counts.fresh;
    f.mf_unread = counts.unread;
    f.mf_deleted = counts.deleted;
    // MF_NEW_MAIL is only cleared here, once no record has ARRIVED left.
    if (!counts.arrived) f.mf_flags &= ~MF_NEW_MAIL;
    return title_line(f);
}

void print_folder_status(bool prompt) {
    if (prompt) {
        const char* format = get_var("prompt");
        // Passing the text through "%s" keeps a % in it from being read as a print format.
        print("%s", format_folder_prompt(current_folder(), format ? format : "Msg %m of %t: ").c_str());
        return;
    }
    show_folder_title(format_folder_title(current_folder()).c_str());
}

void install_folder_prompt_hooks() {
    var_hooks().folder_format = [](std::string_view format) -> std::optional<std::string> {
        const msg_folder& f = current_folder();
        if (!(f.mf_flags & MF_IN_USE)) return std::nullopt;
        return format_folder_prompt(f, format);
    };
    loop_hooks().format_prompt = [](std::string_view format) {
        return format_folder_prompt(current_folder(), format);
    };
    FolderState& fs = folder_state();
    // A title function set earlier is kept, unlike the two hooks above, which are replaced on each
    // call.
    if (!fs.folder_title) fs.folder_title = title_line;
}
