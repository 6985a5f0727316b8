#include "shell/cmdtab.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "general/engine_record.h"
#include "general/except.h"
#include "general/ov_strings.h"
#include "shell/cmdline.h"
#include "shell/columns.h"
#include "shell/functions.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/msgset_hooks.h"
#include "shell/outside_cmd.h"

namespace {

using Synonyms = std::array<const char*, 10>;

// The command's own name first, then its synonyms.
constexpr Synonyms synonym_table[] = {
    {"alias", "group"},
    {"alternates", "alts"},
    {"close", "shut"},
    {"copy", "co"},
    {"delete", "d"},
    {"Display", "P", "Print", "Read", "T", "Type"},
    {"display", "p", "print", "read", "t", "type"},
    {"dt", "dp"},
    {"edit", "e"},
    {"exit", "x", "xit"},
    {"folder", "fo"},
    {"function", "define"},
    {"from", "f"},
    {"fullscreen", "curses", "visual"},
    {"headers", "h", "H"},
    {"mail", "m"},
    {"next", "n"},
    {"preserve", "pre"},
    {"quit", "q"},
    {"reply", "r", "replysender", "respond"},
    {"replyall", "R"},
    {"resume", "fg", "%"},
    {"save", "s"},
    {"search", "pick"},
    {"source", "take"},
    {"undelete", "u"},
    {"unpreserve", "unpre"},
    {"unfunction", "undefine"},
    {"write", "w"},
};

// The command table's part of the engine record.  It holds its own copy of
// every row it was given, so that what disable, enable and the interposers
// change belongs to this engine and goes with it.
struct CommandTable {
    std::deque<CommandEntry> entries;  // every row given, at stable addresses
    std::unordered_map<std::string, CommandEntry*> by_name;
    std::vector<CommandEntry*> rows;  // the registered table, in order
    strvec listing;                   // the "?" listing; empty until needed
};

CommandTable& table() { return ov_state<CommandTable>(); }

// The listing is made again at the next "?" after any change of the table.
void table_changed() { table().listing.clear(); }

// A word as it stands in a report: control characters (a NUL among them)
// are shown in key notation, so the whole word is seen and nothing it holds
// acts on the terminal.
std::string shown(const std::string& word) { return show_escapes(word, 0); }

bool piped() { return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0; }

const Synonyms* synonyms_of(std::string_view word) {
    for (const Synonyms& row : synonym_table)
        for (const char* w : row)
            if (w && word == w) return &row;
    return nullptr;
}

int current_msg_count() {
    const MsgSetHooks& h = msgset_hooks();
    return h.message_count ? h.message_count() : 0;
}

int unknown_command(strvec& argv) {
    EngineState& st = ov_engine();
    const std::string& word = argv[0];
    bool asked = false;
    if (st.engine_flags & EF_SCRIPT) {
        if ((st.engine_flags & EF_NOT_TTY) || (st.engine_flags & EF_STARTUP)) {
            st.engine_flags |= EF_STOP;
        } else {
            asked = true;
            const char* end = !gui_on_terminal() ? "\n\n" : "\n";
            if (ask_confirm(7, CATMSG(27384), shown(word).c_str(), end) == 4)
                st.engine_flags |= EF_STOP;
        }
    }
    if (!asked) error_message(MSG_PLAIN, CATMSG(26596), shown(word).c_str());
    if (gui_on_terminal() && !(st.engine_flags & (EF_SCRIPT | EF_NOT_TTY | EF_STARTUP)))
        print(CATMSG(26597));
    return -1;
}

// Runs the command once the recovery point is in place.
int dispatch(int argc, strvec& argv, msg_group* group, bool builtin) {
    EngineState& st = ov_engine();
    // A user function comes before the built-in command of its name.
    if (!builtin) {
        if (std::shared_ptr<const UserFunction> fn = find_function(argv[0]))
            return call_function(fn, argc, argv, group);
    }
    CommandEntry* row = find_command(argv[0]);
    if (!row) {
        if (const MsgSetHooks& h = msgset_hooks(); h.run_msg_list) {
            if (std::optional<int> status = h.run_msg_list(argv, group)) return *status;
        }
        if (std::optional<int> status = exec_outside_command(argc, argv, group, builtin))
            return *status;
        return unknown_command(argv);
    }

    // Help comes before the row's checks, so a disabled command still shows it.
    if (argc > 1 && !is_data(argv[1]) && argv[1] == "-?")
        return print_help(0, argv[0], command_help_file()) - (piped() ? 1 : 0);

    if ((row->flags & CMD_DISABLED) && !(st.engine_flags & EF_PRIVILEGED)) {
        error_message(MSG_WARNING, CATMSG(26593), argv[0].c_str());
        return -1;
    }
    if ((row->flags & CMD_NO_STARTUP) && (st.engine_flags & EF_STARTUP)) return -1;
    if ((row->flags & CMD_NEEDS_MSGS) && current_msg_count() <= 0) {
        if (!(st.engine_flags & EF_NO_REFRESH))
            error_message(MSG_WARNING, CATMSG(26594), argv[0].c_str());
        return -1;
    }
    return run_interposed(*row, argc, argv, group);
}

// dispatch, with running out of memory inside the command turned into the
// system error of ENOMEM, so that it ends the command as any other raised
// error does.
int dispatch_checked(int argc, strvec& argv, msg_group* group, bool builtin) {
    try {
        return dispatch(argc, argv, group, builtin);
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "exec_argv");
    }
}

}  // namespace

void register_commands(std::span<const CommandEntry> rows) {
    CommandTable& t = table();
    for (const CommandEntry& row : rows) {
        if (!row.name || !row.handler) continue;
        CommandEntry* entry = &t.entries.emplace_back(row);
        t.by_name[row.name] = entry;
        t.rows.push_back(entry);
    }
    table_changed();
}

CommandEntry* add_command(const CommandEntry* entry) {
    if (!entry || !entry->name || !entry->handler) return nullptr;
    CommandTable& t = table();
    CommandEntry*& slot = t.by_name[entry->name];
    CommandEntry* old = slot;
    slot = &t.entries.emplace_back(*entry);
    table_changed();
    return old;
}

CommandEntry* find_command(std::string_view word) {
    CommandTable& t = table();
    if (word.empty() || t.by_name.empty()) return nullptr;
    if (auto it = t.by_name.find(std::string(word)); it != t.by_name.end()) return it->second;
    if (const Synonyms* row = synonyms_of(word)) {
        if (auto it = t.by_name.find((*row)[0]); it != t.by_name.end()) return it->second;
    }
    return nullptr;
}

strvec collect_command_names() {
    strvec names;
    for (const CommandEntry* row : table().rows) {
        if (row->flags & CMD_HIDDEN) continue;
        names.emplace_back(row->name);
        if (row->flags & CMD_LIST_SYNONYMS) {
            if (const Synonyms* syn = synonyms_of(row->name)) {
                for (size_t i = 1; i < syn->size() && (*syn)[i]; ++i) names.emplace_back((*syn)[i]);
            }
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int exec_argv(int argc, strvec& argv_in, msg_group* group) {
    EngineState& st = ov_engine();
    // Each leading "builtin" is passed over; the words behind them are the
    // command.
    size_t skip = 0;
    for (;;) {
        if (argc <= 0 || argv_in.size() <= skip ||
            (!is_data(argv_in[skip]) && argv_in[skip] == "\\")) {
            if (skip > 0 || (st.engine_flags & EF_INPUT_PIPED)) {
                error_message(MSG_PLAIN, CATMSG(26590));
                return -1;
            }
            // An empty command before "|" hands the current message on.
            const MsgSetHooks& h = msgset_hooks();
            if ((st.engine_flags & EF_OUTPUT_PIPED) && group && h.add_current && h.add_current(*group))
                return 0;
            return -1;
        }
        Word& word = argv_in[skip];
        if (is_data(word)) {
            // Text from a message is never looked up as a command, an
            // alias, a function or a message list.
            error_message(MSG_PLAIN, CATMSG(36100), shown(word).c_str());
            return -1;
        }
        if (word.size() > 1 && word[0] == '\\') word.erase(0, 1);
        if (word == "builtin" &&
            !(argv_in.size() > skip + 1 && !is_data(argv_in[skip + 1]) && argv_in[skip + 1] == "-?")) {
            ++skip;
            --argc;
            continue;
        }
        break;
    }
    strvec shifted;
    strvec* argv = &argv_in;
    if (skip > 0) {
        shifted.assign(argv_in.begin() + static_cast<std::ptrdiff_t>(skip), argv_in.end());
        argv = &shifted;
    }

    if (st.debug_level) {
        std::string traced = "executing: ";
        for (const std::string& w : *argv) traced += w + " ";
        debug_print("%s\n", traced.c_str());
    }

    // Recovery points nest: the record found on entry comes back on every way out.
    struct Restore {
        recovery_point& rp;
        const recovery_point saved;
        ~Restore() { rp = saved; }
    } restore{st.recovery, st.recovery};

    if (st.engine_flags & EF_IN_LIST) {
        st.recovery.rp_armed = 0;
        st.recovery.rp_jumped = 1;
        return dispatch_checked(argc, *argv, group, skip > 0);
    }
    st.recovery.rp_armed = 1;
    st.recovery.rp_jumped = 0;
    try {
        return dispatch_checked(argc, *argv, group, skip > 0);
    } catch (const ov_recovery_jump& jump) {
        st.recovery.rp_jumped = jump.value ? jump.value : 1;
        st.recovery.rp_armed = 0;
        ++st.abandoned;
        if (st.debug_level) debug_print("jumped back to exec_argv (%s: %d)\n", "shell/cmdtab", __LINE__);
    } catch (const except_error& e) {
        // An exception that left the command abandons it, as a jump back
        // to the recovery point does; it is reported once, here.
        st.recovery.rp_armed = 0;
        ++st.abandoned;
        error_message(MSG_ERROR, CATMSG(26599), shown((*argv)[0]).c_str(), e.name().c_str(),
                      e.value() ? e.value() : "");
    }
    return -1;
}

namespace {

int ov_question(int argc, strvec& argv, msg_group*) {
    CommandTable& t = table();
    if (argc < 2) {
        if (t.listing.empty()) {
            print_columns(collect_command_names(), 0, &t.listing);
            t.listing.emplace_back(CATMSG(26585));
        }
        print_help(0, t.listing);
        return piped() ? -1 : 0;
    }
    const std::string& topic = argv[1];
    if (find_command(topic) || find_function(topic)) return cmd_line("\\" + topic + " -?", nullptr);
    error_message(MSG_INFO, CATMSG(26586), shown(topic).c_str());
    return piped() ? -1 : 0;
}

int ov_disable(int argc, strvec& argv, msg_group*) {
    if (piped()) return -1;
    if (argc < 2) {
        error_message(MSG_WARNING, CATMSG(26588), argv[0].c_str());
        return -1;
    }
    bool disabling = argv[0][0] == 'd';
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        CommandEntry* row = find_command(argv[i]);
        if (!row) {
            error_message(MSG_PLAIN, CATMSG(26589), argv[0].c_str(), shown(argv[i]).c_str());
            continue;
        }
        if (disabling) row->flags |= CMD_DISABLED;
        else row->flags &= ~CMD_DISABLED;
        found = true;
    }
    if (found) table_changed();
    return found ? 0 : -1;
}

int ov_unsupported(int, strvec& argv, msg_group*) {
    if (!(ov_engine().engine_flags & EF_NOT_TTY))
        error_message(MSG_WARNING, CATMSG(26587), argv[0].c_str());
    return -1;
}

constexpr CommandEntry table_rows[] = {
    {"?", ov_question, 0},
    {"disable", ov_disable, CMD_DISABLED},
    {"enable", ov_disable, CMD_DISABLED},
    {"play_action", ov_unsupported, CMD_HIDDEN},
    {"record_actions", ov_unsupported, CMD_HIDDEN},
    {"sound", ov_unsupported, 0},
    {"xsync", ov_unsupported, CMD_HIDDEN},
    {"mutil_reset", ov_unsupported, CMD_HIDDEN},
    {"mutil_info", ov_unsupported, CMD_HIDDEN},
    {"child_debug", ov_unsupported, CMD_HIDDEN},
};

}  // namespace

void register_table_commands() { register_commands(table_rows); }
