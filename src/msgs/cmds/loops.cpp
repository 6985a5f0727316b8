/*
 * Runs a command word repeatedly, for the messages of a list or the files of a parenthesised
 * pattern list. ov_each checks the words and picks the form; message_loop and file_loop then run
 * the command through cmd_line while a NoRefresh guard is alive. For foreach, a LoopVariable
 * carries the message number or file name to the command and puts the old value back when it
 * leaves scope. Lists are worked out before the first command runs, so a command cannot add to
 * them.
 */
#include "msgs/cmds/loops.h"

#include <optional>
#include <string>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/glob_expand.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"

namespace {

// The loop variable of foreach: its value before the loop comes back when
// the loop ends, however it ends.
class LoopVariable {
public:
    // The old value is read before the first assignment; a variable that is not found leaves
    // before_ empty, and the destructor then unsets it.
    explicit LoopVariable(std::string name) : name_(std::move(name)) {
        if (const Option* o = find_option(OptionListId::set_options, name_)) before_ = o->value;
    }
    ~LoopVariable() {
        // Nothing is undone if no assignment succeeded, so a refused variable is left alone.
        if (!assigned_) return;
        if (before_)
            (void)option_assign(OptionListId::set_options, {name_, "=", *before_});
        else
            (void)unset_var(OptionListId::set_options, name_);
    }
    LoopVariable(const LoopVariable&) = delete;
    LoopVariable& operator=(const LoopVariable&) = delete;

    // Sets the variable; false when it may not be set (reported).
    bool assign(const std::string& value) {
        const Word words[] = {Word(name_), Word("="), Word(value)};
        if (set_checked(OptionListId::set_options, words) < 0) return false;
        assigned_ = true;
        return true;
    }

private:
    std::string name_;
    std::optional<std::string> before_;
    bool assigned_ = false;
};

// The command word as a line to run: a word made from a message is data
// and stays one data word.
MarkedLine command_text(const Word& word) {
    MarkedLine line;
    append_command_word(line, word);
    return line;
}

bool stopped(int status) {
    return status < 0 || (ov_engine().engine_flags & EF_STOP);
}

// Visits the messages of the list in index order; without a variable the number is appended to the
// command instead. If the command is print and the list holds indexes 2 and 4, the lines run are
// print 3 and print 5.
int message_loop(const msg_group& list, const Word& command, LoopVariable* variable) {
    EngineState& st = ov_engine();
    NoRefresh no_refresh;

    FolderState& fs = folder_state();
    msg_folder* const home = fs.current_folder;
    const MarkedLine text = command_text(command);
    int status = 0;
    // The count is read again on each round, so the loop ends early if a command leaves the folder
    // with fewer messages.
    for (int i = msg_group_next(-1, list); i >= 0 && i < home->mf_group.msg_cnt;
         i = msg_group_next(i, list)) {
        const int number = i + 1;
        if (st.debug_level) debug_print("message: %d\n", number);
        if (variable) {
            if (!variable->assign(std::to_string(number))) return -1;
            status = cmd_line(text, nullptr);
        } else {
            MarkedLine with_number = text;
            append_command_word(with_number, Word(std::to_string(number)));
            status = cmd_line(with_number, nullptr);
        }
        // This comes before the stop test, so the home folder is current again even when the
        // command ended the loop.
        fs.current_folder = home;
        if (st.debug_level) debug_print("status: %d\n", status);
        if (stopped(status)) break;
    }
    return status;
}

int file_loop(const strvec& names, const Word& command, LoopVariable& variable) {
    const int debug = ov_engine().debug_level;
    const MarkedLine text = command_text(command);
    NoRefresh no_refresh;
    int status = 0;
    for (const std::string& name : names) {
        if (debug) debug_print("file: %s\n", name.c_str());
        if (!variable.assign(name)) return -1;
        status = cmd_line(text, nullptr);
        if (debug) debug_print("status: %d\n", status);
        if (stopped(status)) break;
    }
    return status;
}

// foreach over a file list: the words from argv[2] on.
int foreach_files(strvec& argv) {
    const std::span<const Word> rest(argv.begin() + 2, argv.end());
    // The last word is held back as the command, so a command may hold ")".
    FileList list = get_file_list(rest.first(rest.size() - 1));
    if (list.failed) return -1;
    if (list.words == 0) {
        // The second look includes the last word. A list found now had taken the place of the
        // command, as in foreach f (a), so the command is missing; otherwise there is no list.
        if (get_file_list(rest).words == 0)
            error_message(MSG_WARNING, CATMSG(26879), argv[0].c_str());
        else
            error_message(MSG_WARNING, CATMSG(26881), argv[0].c_str());
        return -1;
    }
    LoopVariable variable(argv[1]);
    // list.words is at most rest.size() - 1, because the last word was held back, so the index is
    // valid.
    return file_loop(list.names, rest[list.words], variable);
}

}  // namespace

FileList get_file_list(std::span<const Word> words) {
    FileList result;
    const int debug = ov_engine().debug_level;
    if (debug)
        debug_print("get_file_list: parsing: %s\n",
                    quote_vec(strvec(words.begin(), words.end())).c_str());
    if (words.empty() || words[0].empty() || words[0][0] != '(') return result;
    // The search runs from the end, so the last word holding a closing parenthesis ends the list,
    // and words stays 0 if there is none.
    size_t last = words.size();
    while (last > 0 && words[last - 1].find(')') == std::string::npos) --last;
    if (last == 0) return result;
    result.words = last;
    if (debug) debug_print("parsed %d args\n", static_cast<int>(last));

    strvec patterns;
    for (size_t k = 0; k < last; ++k) {
        std::string_view w = words[k];
        if (k == 0) w.remove_prefix(1);
        // The opening parenthesis is already gone, so a single word works too: (a) becomes a) and
        // then a. Text after the last closing parenthesis is dropped.
        if (k + 1 == last) w = w.substr(0, w.rfind(')'));
        // Lone parentheses leave empty strings, which are not patterns: ( *.c ) written as three
        // words yields just *.c.
        if (!w.empty()) patterns.emplace_back(w);
    }
    if (debug) debug_print("get_file_list: result: {%s}\n", vec_join(patterns, ",").c_str());
    // Each pattern on its own: a comma or brace in one is its own business.
    for (const std::string& p : patterns) {
        std::optional<strvec> names = glob_expand(p);
        // A refused pattern leaves words and the earlier names filled in, so failed has to be
        // checked before either is used.
        if (!names) {
            result.failed = true;
            return result;
        }
        vec_append(result.names, std::move(*names));
    }
    return result;
}

int ov_each(int argc, strvec& argv, msg_group*) {
    EngineState& st = ov_engine();
    if (st.engine_flags & EF_INPUT_PIPED) {
        error_message(MSG_WARNING, "%s", CATMSG(26876));
        return -1;
    }
    const std::string& cmd = argv[0];
    const size_t count =
        static_cast<size_t>(argc) < argv.size() ? static_cast<size_t>(argc) : argv.size();
    if (cmd == "each") {
        msg_group list;
        const int used = count > 1 ? get_msg_list(std::span(argv).subspan(1, count - 1), list) : 0;
        if (used < 0) return -1;
        if (used == 0) {
            error_message(MSG_WARNING, "%s", CATMSG(26877));
            return -1;
        }
        // used counts the words the list took: for each 1-3 print it is 1, and the command is
        // argv[2].
        const size_t at = 1 + static_cast<size_t>(used);
        if (at >= count) {
            error_message(MSG_WARNING, CATMSG(26881), cmd.c_str());
            return -1;
        }
        return message_loop(list, argv[at], nullptr);
    }

    if (count < 2 || argv[1].empty()) {
        error_message(MSG_WARNING, CATMSG(26878), cmd.c_str());
        return -1;
    }
    if (count < 3) {
        error_message(MSG_WARNING, CATMSG(26879), cmd.c_str());
        return -1;
    }
    if (!argv[2].empty() && argv[2][0] == '(') {
        // foreach_files reads up to argv.end(), so words beyond count must go first.
        argv.resize(count);
        return foreach_files(argv);
    }
    msg_group list;
    const int used = get_msg_list(std::span(argv).subspan(2, count - 2), list);
    if (used < 0) return -1;
    if (used == 0) {
        error_message(MSG_WARNING, CATMSG(26880), cmd.c_str());
        return -1;
    }
    const size_t at = 2 + static_cast<size_t>(used);
    if (at >= count) {
        error_message(MSG_WARNING, CATMSG(26881), cmd.c_str());
        return -1;
    }
    LoopVariable variable(argv[1]);
    return message_loop(list, argv[at], &variable);
}

namespace {

constexpr CommandEntry loop_rows[] = {
    {"each", ov_each, CMD_NEEDS_MSGS | CMD_NO_INTERPOSE},
    {"foreach", ov_each, CMD_NO_INTERPOSE},
};

}  // namespace

void register_loop_commands() {
    register_commands(loop_rows);
}
