#include "msgs/cmds/edit_pipe.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/report.h"
#include "msgs/compose/mark_sent.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_notices.h"
#include "msgs/mime/part_class.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/task.h"

namespace {

const char* nonempty(const char* name) {
    const char* v = get_var(name);
    return v && *v ? v : nullptr;
}

std::string editor_for(bool visual) {
    if (visual) {
        if (const char* v = nonempty("visual")) return v;
    }
    if (const char* e = nonempty("editor")) return e;
    return "vi";
}

// The message has been looked at: it is old now, and a new or unread one
// makes the folder need writing back.
void mark_read(msg_folder& folder, msg_rec& m) {
    m.m_flags |= OLD | UPDATE;
    if (m.m_flags & (UNREAD | ARRIVED)) {
        m.m_flags &= ~(UNREAD | ARRIVED);
        folder.mf_flags |= MF_NEEDS_UPDATE;
    }
}

// Edits message i; false when the command is to end.
bool edit_one(msg_folder& folder, int i, const std::string& editor) {
    std::optional<TmpFile> tmp = open_tmp_file("ed");
    if (!tmp) {
        error_message(MSG_SYS_ERROR, CATMSG(26702), "ed");
        return false;
    }
    print(CATMSG(26703), i + 1);
    const MailValue<int64_t> copied = copy_msg(i, tmp->file.get(), COPY_UPDATE_STATUS | COPY_DROP_SEPARATORS);
    const bool closed = std::fclose(tmp->file.release()) == 0;
    if (!copied.ok() || !closed) {
        (void)mail_report(copied.result());
        (void)remove_tmp_file(tmp->name);
        return false;
    }
    print(CATMSG(26631), static_cast<long long>(copied.value()));

    EngineState& st = ov_engine();
    print(CATMSG(26705), editor.c_str());
    const uint32_t had = st.engine_flags & EF_COMPOSE_MODE;
    st.engine_flags |= EF_COMPOSE_MODE;
    const int ran = run_editor(tmp->name.c_str(), editor.c_str(), false);
    st.engine_flags = (st.engine_flags & ~EF_COMPOSE_MODE) | had;

    // The edited text takes the message's place only when the editor says
    // it finished and the file is one message; otherwise the message stays.
    bool replaced = false;
    if (ran == 0) {
        // What the load met in the edited message is shown whether or not
        // it replaced the old one.
        const MailResult loaded = load_folder(folder, tmp->name, LOAD_REPLACE, i, nullptr);
        replaced = loaded.ok();
        (void)mail_report(loaded);
    }
    if (replaced) {
        mcache_reset();
    } else {
        error_message(MSG_WARNING, CATMSG(26704), i + 1);
    }
    (void)remove_tmp_file(tmp->name);
    mark_read(folder, folder.mf_msgs[static_cast<size_t>(i)]);
    MsgChanges edited(folder);
    edited.add(i);
    edited.notify();
    return true;
}

// The command line of pipe.  Several words are an argument vector: each is
// quoted, so that the program receives the words exactly as they were
// split.  A single word the user typed is a command line of the user's own,
// for the shell to read.  A word taken from a message is always quoted.
std::string pipe_command(std::span<const Word> words) {
    if (words.size() == 1 && !is_data(words[0])) return words[0];
    std::string line;
    for (const Word& w : words) {
        if (!line.empty()) line += ' ';
        line += shell_quote(w);
    }
    return line;
}

}  // namespace

std::string shell_quote(std::string_view word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

int ov_edit(int argc, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    if (st.engine_flags & EF_STARTUP) return -1;
    msg_folder& folder = current_folder();
    if (folder.mf_name.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(26697));
        return -1;
    }
    if (folder.mf_flags & MF_READONLY) {
        error_message(MSG_WARNING, CATMSG(26698), folder.mf_name.c_str());
        return -1;
    }
    msg_group own;
    msg_group& set = group ? *group : own;
    if (!group && !msg_group_init(own, folder.mf_group.msg_cnt)) return -1;
    std::span<const Word> all(argv);
    if (get_msg_list(all.subspan(1, static_cast<size_t>(argc - 1)), set) < 0) return -1;

    const bool visual = (!argv.empty() && argv[0].starts_with("v")) || !gui_on_terminal();
    const std::string editor = editor_for(visual);
    if (!gui_on_terminal() && settle_composition_refs(folder, &set, true) < 0) return -1;

    int edited = 0;
    for (int i = msg_group_next(-1, set); i >= 0; i = msg_group_next(i, set)) {
        msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
        if (!is_plain_text(m.m_attach.get())) {
            error_message(MSG_WARNING, CATMSG(26699), i + 1);
            continue;
        }
        if (m.m_flags & MSG_MUST_STAY) {
            error_message(MSG_WARNING, CATMSG(26700), i + 1);
            continue;
        }
        if (edited > 0) {
            const int answer = ask_confirm(1, CATMSG(26701), i + 1);
            if (answer == 4) break;
            if (answer != 1) continue;
        }
        ++edited;
        if (!edit_one(folder, i, editor)) return -1;
    }
    return 0;
}

int ov_pipe(int, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    const bool show_deleted = get_var("show_deleted") != nullptr;
    bool quiet = !(st.engine_flags & EF_INTERACTIVE) || (st.engine_flags & (EF_NO_REFRESH | EF_STARTUP));
    uint32_t flags = COPY_DROP_SEPARATORS;
    std::string marker;
    size_t at = 1;
    const bool own_name = !argv.empty() && (argv[0] == "pipe" || argv[0] == "Pipe");
    if (own_name) {
        if (argv[0] == "Pipe") flags |= COPY_BODY_ONLY;
        for (; at < argv.size() && !is_data(argv[at]) && argv[at].starts_with("-"); ++at) {
            const std::string& w = argv[at];
            if (w.starts_with("-q")) {
                quiet = true;
            } else if (w == "-p") {
                if (at + 1 >= argv.size()) {
                    error_message(MSG_WARNING, "%s", CATMSG(26706));
                    return -1;
                }
                marker = argv[++at];
            }
        }
    } else {
        at = 0;
    }
    if (!var_has_word("alwaysignore", "pipe")) flags |= COPY_ALL_HEADERS;

    msg_folder& folder = current_folder();
    if (folder.mf_group.msg_cnt <= 0) {
        if (!(st.engine_flags & EF_NO_REFRESH)) error_message(MSG_WARNING, "%s", CATMSG(26595));
        return -1;
    }
    msg_group own;
    msg_group& set = group ? *group : own;
    if (!group && !msg_group_init(own, folder.mf_group.msg_cnt)) return -1;
    std::span<const Word> all(argv);
    if (own_name) {
        const int used = get_msg_list(all.subspan(at), set);
        if (used < 0) return -1;
        at += static_cast<size_t>(used);
    }
    const std::string command = pipe_command(all.subspan(at));
    if (at >= argv.size() || command.empty()) {
        // Without a command the original ran a part of each message as a
        // shell script: text from a message is never a program here.
        error_message(MSG_WARNING, "%s", CATMSG(26708));
        return -1;
    }

    folder.mf_group.mg_current = 0;
    std::unique_ptr<Pager> pager = pager_start(PAGER_PROGRAM);
    pager->flags |= PAGER_TERMINAL;
    pager->program = command;
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    int status = 0;
    MsgChanges changes(folder);
    for (int i = msg_group_next(-1, set); i >= 0 && !(st.engine_flags & EF_STOP);
         i = msg_group_next(i, set)) {
        folder.mf_group.mg_current = i;
        msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
        if ((m.m_flags & DELETED) && !show_deleted && !quiet) {
            const int answer = ask_confirm(1, CATMSG(27397), i + 1);
            if (answer == 4) st.engine_flags |= EF_STOP;
            if (answer != 1) continue;
        }
        const uint32_t was = m.m_flags;
        mark_read(folder, m);
        changes.note(i, was, m.m_pri);
        const MailValue<int64_t> copied = copy_msg(i, nullptr, flags, marker);
        if (!copied.ok()) {
            (void)mail_report(copied.result());
            status = -1;
        }
    }
    changes.notify();
    if (pager_end(std::move(pager)) != 0) status = -1;
    return status;
}

namespace {

constexpr CommandEntry edit_pipe_rows[] = {
    {"edit", ov_edit, 0x4002},
    {"v", ov_edit, 0x5000},
    {"pipe", ov_pipe, 0x4002},
    {"Pipe", ov_pipe, 0x4002},
};

}  // namespace

void register_edit_pipe_commands() {
    register_commands(edit_pipe_rows);
}
