#include "shell/ask.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/cmd_options.h"
#include "shell/engine_state.h"
#include "shell/expand_magic.h"
#include "shell/help.h"
#include "shell/interpose.h"
#include "shell/front_end.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"

namespace {

constexpr size_t answer_limit = 512;

}  // namespace

int choose_one_dyn(dynstr* answer, std::string_view prompt, const char* deflt,
                   const strvec& choices, size_t count, uint32_t flags) {
    if (count > choices.size()) count = choices.size();
    const strvec offered(choices.begin(), choices.begin() + static_cast<std::ptrdiff_t>(count));
    std::string taken;
    const int r = gui_choose_one(taken, prompt, deflt, offered, flags);
    if (r == 0 || r == 1) dynstr_InitFrom(answer, std::move(taken));
    return r;
}

int choose_one(std::string& answer, std::string_view prompt, const char* deflt,
               const strvec& choices, size_t count, uint32_t flags) {
    dynstr d;
    const int r = choose_one_dyn(&d, prompt, deflt, choices, count, flags);
    if (r == 0 || r == 1) {
        answer = std::move(d.text);
        if (answer.size() > answer_limit) answer.resize(answer_limit);
    }
    return r;
}

int ov_ask(int argc, strvec& argv, msg_group*) {
    const std::string& command = argv[0];

    std::optional<std::string> deflt;
    std::optional<std::string> variable;
    bool file_answer = false, message_answer = false;
    bool must = false, several = false, hidden = false, o_given = false;
    static constexpr CmdOption ask_options[] = {
        {'d', true}, {'i', true}, {'f', true}, {'l', true}, {'m'},
        {'M'},       {'n'},       {'o'},       {'r', true},
    };
    const CmdOptions options = parse_cmd_options(argv, ask_options);
    if (options.done) return *options.done;
    for (const GivenOption& g : options.given) {
        switch (g.letter) {
            case 'd':
                if (deflt) {
                    print(CATMSG(26724), command.c_str());
                    return -1;
                }
                deflt = *g.value;
                break;
            case 'i':
            case 'f':
            case 'l': {
                if (variable) {
                    print(CATMSG(26722), command.c_str());
                    return -1;
                }
                const Word& name = *g.value;
                if (is_data(name)) {
                    error_message(MSG_WARNING, CATMSG(36102), command.c_str());
                    return -1;
                }
                if (get_magic_var(name)) {
                    error_message(MSG_WARNING, CATMSG(26723), command.c_str(), name.c_str());
                    return -1;
                }
                variable = name;
                if (g.letter == 'f') {
                    file_answer = true;
                } else if (g.letter == 'l') {
                    const OperationHookSeams& seams = operation_hook_seams();
                    if (!seams.msg_count || seams.msg_count() <= 0) {
                        error_message(MSG_NOTE, "%s: no messages.", command.c_str());
                        return -1;
                    }
                    message_answer = true;
                }
                break;
            }
            case 'm': must = true; break;
            case 'M': several = true; break;
            case 'n': hidden = true; break;
            case 'o': o_given = true; break;
            default: break;  // -r: the root directory matters only to the windows' file chooser
        }
    }
    const int i = static_cast<int>(std::min(options.operands, static_cast<size_t>(argc)));

    std::optional<std::string> prompt;
    strvec choices;
    if (i < argc) {
        prompt = convert_escapes(argv[i]);
        choices.assign(argv.begin() + i + 1, argv.begin() + argc);
    }
    if (!prompt || (!choices.empty() && !variable)) {
        error_message(MSG_NOTE, CATMSG(26725), command.c_str(), command.c_str());
        return -1;
    }
    if (o_given && ov_engine().debug_level != 0) print(CATMSG(27387));
    if (hidden && (!choices.empty() || file_answer || message_answer)) {
        error_message(MSG_NOTE, CATMSG(26726));
        hidden = false;
    }
    if (!choices.empty() && !deflt) deflt = choices.front();
    if ((!choices.empty() || must) && deflt && std::atoi(deflt->c_str()) == 0) {
        bool among = false;
        for (const std::string& c : choices) among = among || c == *deflt;
        if (!among) choices.insert(choices.begin(), *deflt);
    }
    if (choices.empty()) must = false;
    uint32_t flags = 0;
    if (must || message_answer) flags |= CHOOSE_MUST_PICK;
    if (several) flags |= CHOOSE_SEVERAL;

    if (variable) {
        if (gui_windows_up()) {
            if (file_answer || message_answer)
                flags |= choices.empty() ? CHOOSE_FILE : CHOOSE_FILE_LIST;
            if (message_answer)
                flags =
                    (flags & ~(CHOOSE_FILE | CHOOSE_FILE_LIST | CHOOSE_MESSAGE)) | CHOOSE_MESSAGE;
        }
        if (hidden) flags |= CHOOSE_HIDDEN;
        dynstr answer;
        const int r = choose_one_dyn(&answer, *prompt, deflt ? deflt->c_str() : nullptr, choices,
                                     choices.size(), flags);
        if (r != 0) return r;
        return set_var_checked(*variable, "=", answer.text) < 0 ? -1 : 0;
    }

    int type = 1;
    if (deflt && !deflt->empty()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>((*deflt)[0])));
        if (c == 'n')
            type = 2;
        else if (c == 'c')
            type = 4;
    }
    const int r = ask_confirm(type, "%s", prompt->c_str());
    return r == 1 ? 0 : r == 2 ? 1 : -1;
}

namespace {

constexpr CommandEntry ask_rows[] = {
    {"ask", ov_ask, CMD_NO_STARTUP},
};

}  // namespace

int confirm_if_answerable(int unanswered, int type, std::string_view question) {
    const EngineState& st = ov_engine();
    if (gui_on_terminal() && (st.engine_flags & EF_NOT_TTY)) return unanswered;
    return ask_confirm(type, "%s", std::string(question).c_str());
}

void register_ask_commands() {
    register_commands(ask_rows);
}
