#include "msgs/cmds/status_cmds.h"

#include <array>
#include <cctype>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_notices.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"

namespace {

constexpr int max_priority_bit = 30;

struct StatusCmdState {
    uint32_t user_priorities = 0;
};

StatusCmdState& status_state() {
    return ov_state<StatusCmdState>();
}

bool wants_help(int argc, const strvec& argv) {
    return argc > 1 && argv[1] == "-?";
}

int help(const std::string& topic) {
    return print_help(0, topic, command_help_file());
}

// The words after the command word, as get_msg_list takes them.
std::span<const Word> words_after(const strvec& argv, int argc, int skip) {
    std::span<const Word> all(argv);
    const auto n = static_cast<size_t>(argc);
    const auto from = 1 + static_cast<size_t>(skip);
    return from >= n ? all.subspan(0, 0) : all.subspan(from, n - from);
}

void needs_update(msg_folder& folder) {
    folder.mf_flags |= MF_NEEDS_UPDATE;
}

// The members of the set below the folder's message count, in order.
template <typename F>
void for_each_member(const msg_group& group, F&& f) {
    const int count = current_folder().mf_group.msg_cnt;
    for (int i = msg_group_next(-1, group); i >= 0 && i < count; i = msg_group_next(i, group))
        if (!f(i)) return;
}

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Whether a mask from parse_priorities names priorities it understood.
bool understood(uint32_t mask) {
    return mask != 0 && (mask >> 16 & 0x8000) == 0;
}

}  // namespace

int ov_delete(int argc, strvec& argv, msg_group* group) {
    const std::string& cmd = argv[0];
    if (wants_help(argc, argv)) return help(cmd);
    msg_folder& folder = current_folder();
    msg_group& own = folder.mf_group;
    const int remembered = own.mg_current;
    const EngineState& st = ov_engine();
    bool show_next = gui_on_terminal() && (cmd == "dt" || cmd == "dp");

    const int used = get_msg_list(words_after(argv, argc, 0), *group);
    if (used < 0) return -1;
    if (1 + used < argc) {
        error_message(MSG_WARNING, "%s: unrecognized argument: %s", cmd.c_str(),
                      argv[1 + static_cast<size_t>(used)].c_str());
        return -1;
    }

    bool refused = false;
    MsgChanges changes(folder);
    for_each_member(*group, [&](int i) {
        if (run_operation_hooks("delete", i, nullptr) < 0) return true;
        msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
        if (m.m_flags & MSG_MUST_STAY) {
            error_message(MSG_WARNING, CATMSG(26686), cmd.c_str());
            refused = true;
            return false;
        }
        const uint32_t was = m.m_flags;
        m.m_flags = (m.m_flags | DELETED | UPDATE) & ~ARRIVED;
        changes.note(i, was, m.m_pri);
        return true;
    });
    // The messages deleted before a refusal stay deleted, so the folder must
    // be written back all the same.
    needs_update(folder);
    changes.notify();
    if (refused) return -1;

    const bool current_deleted = msg_group_test(*group, remembered);
    if (!show_next && gui_on_terminal() && current_deleted)
        show_next = get_var("autoprint") != nullptr;
    if (current_deleted)
        own.mg_current = next_msg(remembered, +1);
    else
        show_next = false;

    if (!show_next || (st.engine_flags & EF_OUTPUT_PIPED)) return 0;
    const int now = own.mg_current;
    if (now != remembered && !(folder.mf_msgs[static_cast<size_t>(now)].m_flags & DELETED)) {
        (void)display_msg(now, hdr_display_flags(), 0);
        return 0;
    }
    if (folder.mf_msgs[static_cast<size_t>(now)].m_flags & DELETED) {
        error_message(MSG_NOTE, "%s", CATMSG(26687));
        own.mg_current = remembered;
    }
    return 0;
}

int ov_undelete(int argc, strvec& argv, msg_group* group) {
    const std::string& cmd = argv[0];
    if (wants_help(argc, argv)) return help(cmd);
    msg_folder& folder = current_folder();
    const int used = get_msg_list(words_after(argv, argc, 0), *group);
    if (used < 0) return -1;
    if (1 + used < argc) {
        error_message(MSG_WARNING, CATMSG(26688), cmd.c_str(),
                      argv[1 + static_cast<size_t>(used)].c_str());
        return -1;
    }
    MsgChanges changes(folder);
    for_each_member(*group, [&](int i) {
        if (run_operation_hooks("undelete", i, nullptr) >= 0) {
            msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
            const uint32_t was = m.m_flags;
            m.m_flags &= ~DELETED;
            changes.note(i, was, m.m_pri);
        }
        return true;
    });
    needs_update(folder);
    changes.notify();
    return 0;
}

int ov_preserve(int argc, strvec& argv, msg_group* group) {
    const std::string& cmd = argv[0];
    const bool unpreserve = cmd.starts_with("un");
    if (wants_help(argc, argv)) return help("preserve");
    msg_folder& folder = current_folder();
    if (folder.mf_group.msg_cnt <= 0) return -1;
    if (get_msg_list(words_after(argv, argc, 0), *group) < 0) return -1;
    MsgChanges changes(folder);
    for_each_member(*group, [&](int i) {
        msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
        const uint32_t was = m.m_flags;
        if (!unpreserve && !(m.m_flags & PRESERVED)) {
            m.m_flags = (m.m_flags | PRESERVED) & ~ARRIVED;
            needs_update(folder);
        } else if (unpreserve && (m.m_flags & PRESERVED)) {
            m.m_flags &= ~PRESERVED;
            needs_update(folder);
        }
        changes.note(i, was, m.m_pri);
        return true;
    });
    changes.notify();
    return 0;
}

int ov_mark(int argc, strvec& argv, msg_group* group) {
    const std::string& cmd = argv[0];
    const bool unmark = cmd.starts_with('u');
    if (wants_help(argc, argv)) return help("mark");
    int skip = 0;
    bool priority_form = false;
    uint32_t bits = 0;
    if (!unmark && argc > 1 && !is_data(argv[1]) && argv[1].starts_with('-')) {
        const std::string_view text = std::string_view(argv[1]).substr(1);
        if (!text.empty()) {
            bits = parse_priorities(text);
            if (!understood(bits)) {
                error_message(MSG_WARNING, CATMSG(27349), std::string(text).c_str());
                return -1;
            }
        }
        priority_form = true;
        skip = 1;
    }
    const int used = get_msg_list(words_after(argv, argc, skip), *group);
    if (used < 0) return -1;
    if (1 + skip + used < argc) {
        error_message(MSG_WARNING, CATMSG(26721),
                      argv[1 + static_cast<size_t>(skip) + static_cast<size_t>(used)].c_str());
        return -1;
    }
    msg_folder& folder = current_folder();
    MsgChanges changes(folder);
    for_each_member(*group, [&](int i) {
        msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
        const uint32_t was = m.m_flags, was_pri = m.m_pri;
        m.m_flags &= ~ARRIVED;
        if (priority_form) {
            m.m_pri = (m.m_pri & 1u) | bits;
            m.m_flags |= UPDATE;
            needs_update(folder);
        } else if (unmark) {
            m.m_pri &= ~1u;
        } else {
            m.m_pri |= 1u;
            m.m_flags |= UPDATE;
        }
        changes.note(i, was, was_pri);
        return true;
    });
    changes.notify();
    return 0;
}

namespace {

// One assignment of the priority command.
struct PriorityAssignment {
    std::string name;
    std::string number;
};

// Reads the assignment at argv[i]; the index after it, or nothing when the
// words are no assignment.
std::optional<size_t> read_assignment(const strvec& argv, size_t i, size_t end,
                                      PriorityAssignment& out) {
    const std::string& word = argv[i];
    const size_t eq = word.find('=');
    if (eq != std::string::npos) {
        out.name = word.substr(0, eq);
        out.number = word.substr(eq + 1);
        return i + 1;
    }
    if (i + 2 < end && argv[i + 1] == "=") {
        out.name = word;
        out.number = argv[i + 2];
        return i + 3;
    }
    return std::nullopt;
}

// The bit a priority number names, or 0 when it is no number from 1 to 30.
int priority_bit(const std::string& text) {
    if (text.empty() || text.size() > 2) return 0;
    int n = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= max_priority_bit ? n : 0;
}

}  // namespace

int ov_priority(int argc, strvec& argv, msg_group*) {
    const std::string& cmd = argv[0];
    if (wants_help(argc, argv)) return help(cmd);
    PriorityNames& table = priority_names();
    if (argc <= 1) {
        for (int bit = 0; bit <= max_priority_bit; ++bit) {
            const std::string& name = table.names[static_cast<size_t>(bit)];
            if (!name.empty()) print("%s=%d\n", name.c_str(), bit);
        }
        return 0;
    }
    // The names the assignments replaced: (bit, old name).
    std::vector<std::pair<int, std::string>> replaced;
    const bool privileged = (ov_engine().engine_flags & EF_PRIVILEGED) != 0;
    int status = 0;
    const auto end = static_cast<size_t>(argc);
    for (size_t i = 1; i < end;) {
        PriorityAssignment a;
        const std::optional<size_t> next = read_assignment(argv, i, end, a);
        if (!next || a.name.empty() || a.number.empty()) {
            error_message(MSG_WARNING, CATMSG(27351), cmd.c_str());
            status = -1;
            break;
        }
        const int bit = priority_bit(a.number);
        if (bit == 0) {
            error_message(MSG_WARNING, CATMSG(27352), cmd.c_str(), max_priority_bit + 1);
            status = -1;
            break;
        }
        bool bad = false;
        for (char c : a.name) {
            if (!is_name_char(c)) {
                error_message(MSG_WARNING, CATMSG(27353), cmd.c_str(), c, a.name.c_str());
                bad = true;
                break;
            }
        }
        if (bad) {
            status = -1;
            break;
        }
        std::string& slot = table.names[static_cast<size_t>(bit)];
        if (!slot.empty()) replaced.emplace_back(bit, std::move(slot));
        if (a.name[0] >= 'a' && a.name[0] <= 'z')
            a.name[0] = static_cast<char>(a.name[0] - 'a' + 'A');
        slot = std::move(a.name);
        if (!privileged) status_state().user_priorities |= 1u << bit;
        i = *next;
    }

    // A name that now stands for other bits takes its messages along.
    std::vector<std::pair<uint32_t, uint32_t>> moves;  // old bit mask -> new bits
    uint32_t old_bits = 0;
    for (const auto& [bit, name] : replaced) {
        const uint32_t now = parse_priorities(name);
        const uint32_t was = 1u << bit;
        if (understood(now) && now != was) {
            moves.emplace_back(was, now);
            old_bits |= was;
        }
    }
    if (moves.empty()) return status;
    for (msg_folder* f : folder_state().open_folders) {
        if (!f || !(f->mf_flags & MF_IN_USE)) continue;
        const int count = f->mf_group.msg_cnt;
        MsgChanges changes(*f);
        for (int i = 0; i < count && static_cast<size_t>(i) < f->mf_msgs.size(); ++i) {
            msg_rec& m = f->mf_msgs[static_cast<size_t>(i)];
            const uint32_t before = m.m_pri;
            m.m_pri &= ~old_bits;
            for (const auto& [was, now] : moves)
                if (before & was) m.m_pri |= now;
            changes.note(i, m.m_flags, before);
        }
        changes.notify();
    }
    return status;
}

uint32_t user_priorities() {
    return status_state().user_priorities;
}

std::string priority_saveopts_text() {
    std::string out;
    const PriorityNames& table = priority_names();
    const uint32_t mask = user_priorities();
    for (int bit = 1; bit <= max_priority_bit; ++bit) {
        const std::string& name = table.names[static_cast<size_t>(bit)];
        if ((mask >> bit & 1u) && !name.empty())
            out += "priority '" + name + "=" + std::to_string(bit) + "'\n";
    }
    return out;
}

namespace {

constexpr CommandEntry status_rows[] = {
    {"delete", ov_delete, 0x12},      {"dt", ov_delete, 0x3012},
    {"undelete", ov_undelete, 0x2},   {"preserve", ov_preserve, 0x2},
    {"unpreserve", ov_preserve, 0x2}, {"mark", ov_mark, 0x2},
    {"unmark", ov_mark, 0x2},         {"priority", ov_priority, 0xd8},
};

}  // namespace

void register_status_commands() {
    register_commands(status_rows);
    (void)saveopts_add_category(
        "priority", {[](SaveoptsContext& ctx) { ctx.out += priority_saveopts_text(); }, {}});
}
