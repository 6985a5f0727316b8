#include "shell/interpose.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/functions.h"
#include "shell/msgout.h"
#include "shell/script.h"
#include "shell/var_hooks.h"

namespace {

struct InterposerState {
    std::deque<Interposer> command_lists;  // the lists the command rows point to
    // The commands with lists, in the order they were first interposed.
    std::vector<std::pair<std::string, CommandEntry*>> commands;
    OperationList operations;
    std::vector<InterposerRecord> removed_snapshot;
    OperationHookSeams seams;
    int depth = 0;
};

InterposerState& state() { return ov_state<InterposerState>(); }

Interposer& command_list(CommandEntry& row, bool after) {
    Interposer*& slot = after ? row.after : row.before;
    if (!slot) {
        InterposerState& s = state();
        slot = &s.command_lists.emplace_back();
        if (std::none_of(s.commands.begin(), s.commands.end(), [&](const auto& c) { return c.second == &row; }))
            s.commands.emplace_back(row.name, &row);
    }
    return *slot;
}

bool has_nodes(const Interposer* list) { return list && !list->nodes.empty(); }

// Runs one interposer; 0 when it is running already or its function is gone.
int run_one(InterposerNode& node, const strvec& argv, msg_group* group) {
    if (node.flags & IP_RUNNING) return 0;
    std::shared_ptr<const UserFunction> fn = find_function(node.function);
    if (!fn) return 0;
    strvec copy = argv;
    node.flags |= IP_RUNNING;
    script_state().thwart_flag = 0;
    InterposerState& s = state();
    struct Running {
        InterposerNode& node;
        int& depth;
        ~Running() {
            --depth;
            node.flags &= ~IP_RUNNING;
        }
    } running{node, s.depth};
    ++s.depth;
    return call_function(fn, static_cast<int>(copy.size()), copy, group);
}

void remove_node(Interposer& list, std::list<InterposerNode>::iterator it, const std::string& kind,
                 const std::string& target) {
    if (it->flags & IP_RUNNING) {
        it->flags |= IP_REMOVE;
        return;
    }
    if (it->flags & IP_SNAPSHOT) state().removed_snapshot.push_back({kind, target, it->function, it->flags});
    list.nodes.erase(it);
}

void add_records(std::vector<InterposerRecord>& out, const Interposer* list, const char* kind,
                 const std::string& target) {
    if (!list) return;
    for (const InterposerNode& n : list->nodes)
        if (!(n.flags & IP_REMOVE)) out.push_back({kind, target, n.function, n.flags});
}

void print_list(const Interposer* list, const char* kind, const std::string& target) {
    std::vector<InterposerRecord> r;
    add_records(r, list, kind, target);
    for (const InterposerRecord& i : r) print("interpose %s %s %s\n", kind, target.c_str(), i.function.c_str());
}

void usage(const std::string& word) { print(CATMSG(26605), word.c_str()); }

int ov_interpose(int argc, strvec& argv, msg_group*) { return interpose_on_list(argc, argv, state().operations); }

constexpr CommandEntry interpose_rows[] = {
    {"interpose", ov_interpose, 0},
    {"uninterpose", ov_interpose, 0},
};

}  // namespace

OperationHookSeams& operation_hook_seams() { return state().seams; }

OperationList& operation_list() { return state().operations; }

int interposer_depth() { return state().depth; }

std::vector<InterposerRecord> interposer_records() {
    InterposerState& s = state();
    std::vector<InterposerRecord> out;
    for (const auto& [name, row] : s.commands) {
        add_records(out, row->before, "-before", name);
        add_records(out, row->after, "-after", name);
    }
    for (const InterposedOperation& op : s.operations) add_records(out, &op.interposers, "-operation", op.name);
    return out;
}

const std::vector<InterposerRecord>& removed_snapshot_interposers() { return state().removed_snapshot; }

void mark_snapshot_interposers() {
    InterposerState& s = state();
    for (Interposer& l : s.command_lists)
        for (InterposerNode& n : l.nodes) n.flags |= IP_SNAPSHOT;
    for (InterposedOperation& op : s.operations)
        for (InterposerNode& n : op.interposers.nodes) n.flags |= IP_SNAPSHOT;
}

int list_interposers(FILE* file, bool all) {
    std::vector<InterposerRecord> records = interposer_records();
    if (!file) {
        for (const InterposerRecord& r : records)
            if (all || !(r.flags & IP_SNAPSHOT))
                print("interpose %s %s %s\n", r.kind.c_str(), r.target.c_str(), r.function.c_str());
        return 0;
    }
    bool ok = std::fprintf(file, "#\n# %s\n#\n", CATMSG(27403)) >= 0;
    bool operations_begun = false;
    for (const InterposerRecord& r : records) {
        if (!all && (r.flags & IP_SNAPSHOT)) continue;
        if (r.kind == "-operation" && !operations_begun) {
            operations_begun = true;
            ok = std::fprintf(file, "#\n# %s\n#\n", CATMSG(27404)) >= 0 && ok;
        }
        ok = std::fprintf(file, "interpose %s %s %s\n", r.kind.c_str(), r.target.c_str(), r.function.c_str()) >= 0 && ok;
    }
    return ok ? 0 : -1;
}

InterposedOperation* find_operation(std::string_view name, bool create, OperationList& list) {
    for (InterposedOperation& op : list)
        if (op.name == name) return &op;
    if (!create) return nullptr;
    return &list.emplace_back(InterposedOperation{std::string(name), {}});
}

Interposer* operation_interposers(std::string_view name, OperationList& list) {
    InterposedOperation* op = find_operation(name, false, list);
    return op ? &op->interposers : nullptr;
}

int run_interposers(Interposer* list, const strvec& argv, msg_group* group) {
    if (!has_nodes(list) || (list->nodes.front().flags & IP_RUNNING)) return 0;
    EngineState& st = ov_engine();
    const uint32_t entry = st.engine_flags;
    int status = 0;
    for (auto it = list->nodes.begin(); it != list->nodes.end();) {
        status = run_one(*it, argv, group);
        if (entry & EF_IN_LIST) st.engine_flags |= EF_IN_LIST;
        st.engine_flags = (st.engine_flags & ~EF_INPUT_PIPED) | (entry & EF_INPUT_PIPED);
        auto next = std::next(it);
        if (it->flags & IP_REMOVE) list->nodes.erase(it);
        it = next;
        if (script_state().thwart_flag) break;
    }
    st.engine_flags = (st.engine_flags & ~EF_OUTPUT_PIPED) | (entry & EF_OUTPUT_PIPED);
    return status;
}

int run_operation_hooks(std::string_view operation, int index, const char* value) {
    OperationHookSeams& seams = state().seams;
    auto count = [&] { return seams.msg_count ? seams.msg_count() : 0; };
    const int current = seams.current ? seams.current() : -1;
    Interposer* list = operation_interposers(operation, state().operations);
    if (!has_nodes(list)) return 0;
    strvec argv{std::string(operation)};
    if (index >= 0) {
        if (seams.set_current) seams.set_current(index);
        argv.push_back(std::to_string(index + 1));
    }
    if (value) argv.emplace_back(value);
    (void)run_interposers(list, argv, nullptr);
    ScriptState& ss = script_state();
    if (!ss.thwart_flag && index < count()) {
        if (current < count() && seams.set_current) seams.set_current(current);
        return 1;
    }
    ss.thwart_flag = 0;
    return -1;
}

int run_interposed(CommandEntry& row, int argc, strvec& argv, msg_group* group) {
    ScriptState& ss = script_state();
    if (has_nodes(row.before)) {
        const int status = run_interposers(row.before, argv, group);
        if (ss.thwart_flag) {
            ss.thwart_flag = 0;
            return status;
        }
    }
    if (!has_nodes(row.after)) return row.handler(argc, argv, group);
    const std::string word = argv[0];
    int status = row.handler(argc, argv, group);
    // The second word is the text of the messages the command produced.
    std::string produced;
    if (const VarHooks& h = var_hooks(); h.msg_group_text) produced = h.msg_group_text(group).value_or("");
    const strvec after{word, produced};
    const int after_status = run_interposers(row.after, after, group);
    if (ss.thwart_flag) {
        ss.thwart_flag = 0;
        status = after_status;
    }
    return status;
}

int interpose_on_list(int argc, strvec& argv, OperationList& list) {
    const std::string& word = argv[0];
    const bool removing = !word.empty() && word[0] == 'u';
    if (argc == 1 && !removing) return list_interposers(nullptr, true);
    if (argc < 3) {
        usage(word);
        return -1;
    }
    std::string option = argv[1];
    static constexpr std::pair<const char*, const char*> long_forms[] = {
        {"-after", "-a"}, {"-before", "-b"}, {"-command", "-c"}, {"-op", "-o"}, {"-operation", "-o"}};
    for (const auto& [from, to] : long_forms)
        if (option == from) option = to;
    // Text from a message is never the option.
    const char kind = !is_data(argv[1]) && option.size() > 1 && option[0] == '-' ? option[1] : '\0';
    const std::string& target = argv[2];
    CommandEntry* row = nullptr;
    if (kind == 'a' || kind == 'b' || kind == 'c') {
        if (&list != &state().operations) {
            error_message(MSG_WARNING, CATMSG(27347), word.c_str());
            return -1;
        }
        row = find_command(target);
        if (!row) {
            error_message(MSG_WARNING, CATMSG(26600), word.c_str(), target.c_str());
            return -1;
        }
        if (row->flags & CMD_NO_INTERPOSE) {
            error_message(MSG_WARNING, CATMSG(26601), word.c_str(), target.c_str());
            return -1;
        }
    } else if (kind != 'o') {
        usage(word);
        return -1;
    }
    const char* kind_word = kind == 'a' ? "-after" : kind == 'o' ? "-operation" : "-before";
    const std::string target_name = row ? std::string(row->name) : target;

    if (removing) {
        if (argc < 4) {
            usage(word);
            return -1;
        }
        const std::string& fn = argv[3];
        Interposer* l = row ? (kind == 'a' ? row->after : row->before) : operation_interposers(target, list);
        if (!l) return fn == "*" ? 0 : -1;
        for (auto it = l->nodes.begin(); it != l->nodes.end();) {
            auto next = std::next(it);
            if (fn == "*" || it->function == fn) remove_node(*l, it, kind_word, target_name);
            it = next;
        }
        return 0;
    }

    if (argc < 4) {
        const Interposer* l = row ? (kind == 'a' ? row->after : row->before) : operation_interposers(target, list);
        print_list(l, kind_word, target_name);
        if (kind == 'c') print_list(row->after, "-after", target_name);
        return 0;
    }
    const std::string& fn = argv[3];
    Interposer* l;
    if (row) {
        if (kind != 'b' && (ov_engine().engine_flags & EF_WARNING) && !find_function(fn))
            error_message(MSG_WARNING, CATMSG(26602), word.c_str(), fn.c_str());
        l = &command_list(*row, kind == 'a');
    } else {
        l = &find_operation(target, true, list)->interposers;
    }
    const bool present = std::any_of(l->nodes.begin(), l->nodes.end(), [&](const InterposerNode& n) {
        return n.function == fn && !(n.flags & IP_REMOVE);
    });
    if (!present) l->nodes.push_back({fn, 0});
    return 0;
}

void register_interpose_commands() { register_commands(interpose_rows); }
