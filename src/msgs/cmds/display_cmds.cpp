#include "msgs/cmds/display_cmds.h"

#include <cctype>
#include <span>
#include <string>
#include <string_view>

#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/cmds/detach.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/summary.h"
#include "shell/cmdline.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/interpose.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/task.h"

namespace {

bool wants_help(int argc, const strvec& argv) {
    return argc > 1 && argv[1] == "-?";
}

int help(const std::string& topic) {
    return print_help(0, topic, command_help_file());
}

std::span<const Word> words_from(const strvec& argv, int argc, int from) {
    std::span<const Word> all(argv);
    const auto n = static_cast<size_t>(argc);
    const auto f = static_cast<size_t>(from);
    return f >= n ? all.subspan(0, 0) : all.subspan(f, n - f);
}

// The words from `from` on name authors: pick -f selects the messages
// whose author matches them, within the list when one was given (`listed`),
// else among all.  The selection replaces `set`.  Returns pick's status: -1
// when nothing matched (pick says so) or the pattern was refused.
int select_by_author(const strvec& argv, int argc, int from, bool listed, msg_group& set) {
    strvec pick{"pick"};
    if (!listed) {
        pick.emplace_back("-r");
        pick.emplace_back("*");
    }
    pick.emplace_back("-f");
    // The names are one pattern, data when any of them was.
    Word joined;
    for (int i = from; i < argc; ++i) {
        if (!joined.empty()) joined += ' ';
        if (is_data(argv[static_cast<size_t>(i)]) && !is_data(joined)) {
            joined.kind = WordKind::data;
            joined.data_at = joined.size();
        }
        joined += argv[static_cast<size_t>(i)];
    }
    pick.push_back(std::move(joined));
    EngineState& st = ov_engine();
    const uint32_t saved = st.engine_flags;
    st.engine_flags = (st.engine_flags & ~EF_INPUT_PIPED) | EF_OUTPUT_PIPED |
                      (listed ? uint32_t{EF_INPUT_PIPED} : 0u);
    if (st.debug_level != 0) debug_print("calling: %s\n", vec_join(pick, " ").c_str());
    const int status = exec_argv(static_cast<int>(pick.size()), pick, &set);
    st.engine_flags = saved;
    return status;
}

}  // namespace

uint32_t hdr_display_flags() {
    const char* value = get_var("display_headers");
    if (!value) return 0;
    const std::string_view text(value);
    auto has = [&](std::string_view word) {
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t start = text.find_first_not_of(" \t,", pos);
            if (start == std::string_view::npos) return false;
            size_t end = text.find_first_of(" \t,", start);
            if (end == std::string_view::npos) end = text.size();
            if (text.substr(start, end - start) == word) return true;
            pos = end;
        }
        return false;
    };
    if (has("all")) return DISPLAY_ALL_HEADERS;
    if (has("none")) return DISPLAY_NO_HEADERS;
    if (has("retained")) return DISPLAY_RETAINED;
    if (has("standard")) return 0;
    if (has("unignored")) return DISPLAY_UNIGNORED;
    return 0;
}

namespace {

// Shows message i with the display flags of a command.
int show(int i, uint32_t flags) {
    const uint32_t pager_flags = (flags & DISPLAY_PINUP) ? uint32_t{DISPLAY_NEW_WINDOW} : 0u;
    return display_msg(i, flags & ~DISPLAY_PINUP, pager_flags);
}

}  // namespace

int next_in_group(int start, const msg_group& group, int step) {
    int i = start;
    for (;;) {
        const int next = next_msg(i, step);
        if (next == i || next == start) return start;
        if (msg_group_test(group, next)) return next;
        i = next;
    }
}

int ov_display(int argc, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    if (st.engine_flags & EF_STARTUP) return -1;
    const std::string name = argc > 0 && !argv.empty() ? argv[0] : std::string();
    if (wants_help(argc, argv)) return help("read");
    msg_folder& folder = current_folder();
    msg_group& own = folder.mf_group;
    const int count = own.msg_cnt;
    if (count <= 0) {
        if (!(st.engine_flags & EF_NO_REFRESH)) error_message(MSG_WARNING, "%s", CATMSG(26595));
        return -1;
    }

    static constexpr CmdOption display_options[] = {{'N'}};
    const CmdOptions options = parse_cmd_options(argv, display_options, {.topic = "read"});
    if (options.done) return *options.done;
    int next_word = static_cast<int>(std::min(options.operands, static_cast<size_t>(argc)));
    uint32_t flags = option_given(options, 'N') ? uint32_t{DISPLAY_NO_HEADERS} : hdr_display_flags();
    if (((st.engine_flags & EF_NO_REFRESH) && !gui_on_terminal()) || ci_equal(name, "pinup"))
        flags |= DISPLAY_PINUP;
    if (name == "top") flags |= DISPLAY_TOP;
    const bool plus_minus = !name.empty() && (name[0] == '+' || name[0] == '-');
    if (plus_minus) flags |= DISPLAY_NO_PAGING;
    if (!name.empty() && std::isupper(static_cast<unsigned char>(name[0])))
        flags = (flags & ~display_header_bits) | DISPLAY_ALL_HEADERS;

    msg_group local;
    msg_group& set = group ? *group : local;
    const int used = argc > 0 ? get_msg_list(words_from(argv, argc, next_word), set) : 0;
    if (used < 0) return -1;
    // Words after the list name authors, as they do for from: "print ann"
    // shows ann's messages, and a name nobody has shows nothing.
    const bool by_author = next_word + used < argc;
    if (by_author && select_by_author(argv, argc, next_word + used, used > 0, set) < 0) return -1;
    const bool list_given = used > 0 || by_author;
    const bool is_next = name.empty() || name[0] == 'n';
    const bool is_prev = name == "-" || name == "previous";

    bool listed = list_given;
    if (list_given && !is_next && !is_prev) {
        own.mg_current = 0;
    } else {
        if (st.engine_flags & EF_INPUT_PIPED)
            listed = true;
        else
            msg_group_remove(set, own.mg_current);
        if (name == "+") {
            ++own.mg_current;
        } else if (is_next) {
            int start = own.mg_current;
            if (!list_given && start >= 0 && start < count &&
                (folder.mf_msgs[static_cast<size_t>(start)].m_flags & UNREAD))
                --start;
            const int moved = listed ? next_in_group(start, set, +1) : next_msg(start, +1);
            own.mg_current = moved == start ? count : moved;
        } else if (is_prev) {
            const int cur = own.mg_current;
            const int moved = listed ? next_in_group(cur, set, -1) : next_msg(cur, -1);
            if (moved == cur) {
                error_message(MSG_WARNING, "%s", listed ? CATMSG(26608) : CATMSG(27378));
                own.mg_current = 0;
                return -1;
            }
            own.mg_current = moved;
        }
    }
    if (own.mg_current >= count || own.mg_current < 0) {
        error_message(MSG_WARNING, "%s", listed ? CATMSG(26610) : CATMSG(26687));
        own.mg_current = count - 1;
        return -1;
    }
    if (listed)
        own.mg_current = 0;
    else if (!msg_group_add(set, own.mg_current))
        return -1;

    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    const int total = msg_group_count(set);
    int remaining = total;
    for (int i = own.mg_current; i < count && remaining > 0; ++i) {
        if (!msg_group_test(set, i)) continue;
        own.mg_current = i;
        const int before = remaining--;
        // On the console the question needs someone to answer it: from a
        // script or a pipe the keys would be taken from the commands that
        // follow, so there every message is shown, as the pager shows
        // every page.
        const bool can_ask = !gui_on_terminal() || gui_attended();
        if (before < total && can_ask &&
            (!gui_on_terminal() || (st.engine_flags & EF_STOP) || !plus_minus)) {
            bool show = true;
            bool cancel = false;
            if (!gui_on_terminal()) {
                const int answer = ask_confirm(1, CATMSG(26611), i + 1);
                show = answer == 1;
                cancel = answer != 1 && answer != 2;
            } else {
                const std::string prompt = str_format(CATMSG(26612), i + 1);
                const int key = more_prompt(prompt.c_str());
                cancel = key < 0 || key == 'q' || key == 'Q';
                show = !cancel;
            }
            if (cancel) {
                for (int j = i; j >= 0 && j < count; j = msg_group_next(j, set))
                    msg_group_remove(set, j);
                break;
            }
            if (!show) {
                msg_group_remove(set, i);
                continue;
            }
        }
        if (folder.mf_flags & MF_QUEUE) {
            (void)cmd_line(str_format("mail -uq! %d", i + 1), nullptr);
            continue;
        }
        (void)show(i, flags);
        // The windows show the parts autodisplay names beside the message,
        // each with the viewer of its type.
        if (!gui_on_terminal() && get_var("autodisplay"))
            (void)detach_part(i, -1, {}, {}, {}, {}, DETACH_DISPLAY | DETACH_ALL);
    }
    return 0;
}

int ov_from(int argc, strvec& argv, msg_group* group) {
    const std::string name = argc > 0 && !argv.empty() ? argv[0] : std::string("from");
    if (wants_help(argc, argv)) return help(name);
    msg_group& own = current_folder().mf_group;
    int next_word = 1;
    int direction = 0;
    if (argc > 1 && !is_data(argv[1]) && (argv[1] == "+" || argv[1] == "-")) {
        direction = argv[1] == "+" ? 1 : -1;
        if (argc == 2) {
            if (direction > 0 && own.mg_current < own.msg_cnt - 1)
                ++own.mg_current;
            else if (direction < 0 && own.mg_current > 0)
                --own.mg_current;
        }
        next_word = 2;
    }
    msg_group local;
    msg_group& set = group ? *group : local;
    const int used = get_msg_list(words_from(argv, argc, next_word), set);
    if (used < 0) return -1;
    next_word += used;

    if (next_word < argc && name.starts_with('f') &&
        select_by_author(argv, argc, next_word, used > 0, set) < 0)
        return -1;

    const bool listing = name.starts_with('f');
    bool first = true;
    for (int i = msg_group_next(-1, set); i >= 0 && i < own.msg_cnt; i = msg_group_next(i, set)) {
        if (listing) print("%s\n", format_summary(i).c_str());
        if (direction > 0 || (direction < 0 && first)) own.mg_current = i;
        first = false;
    }
    return 0;
}

namespace {

constexpr CommandEntry display_rows[] = {
    {"display", ov_display, 0x10012}, {"Display", ov_display, 0x10012},
    {"next", ov_display, 0x12},       {"previous", ov_display, 0x12},
    {"+", ov_display, 0x1012},        {"-", ov_display, 0x1012},
    {"top", ov_display, 0x12},        {"pinup", ov_display, 0x412},
    {"Pinup", ov_display, 0x412},     {"from", ov_from, 0x12},
    {"msg_list", ov_from, 0x2},
};

}  // namespace

void register_display_commands() {
    register_commands(display_rows);
}

void install_display_seams() {
    folder_state().display_msg = [](int number) {
        return display_msg(number - 1, hdr_display_flags(), 0);
    };
    OperationHookSeams& seams = operation_hook_seams();
    seams.msg_count = [] { return current_folder().mf_group.msg_cnt; };
    seams.current = [] { return current_folder().mf_group.mg_current; };
    seams.set_current = [](int i) { current_folder().mf_group.mg_current = i; };
}
