#include "shell/ask.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "general/catalog.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/cmd_options.h"
#include "shell/engine_state.h"
#include "shell/expand_magic.h"
#include "shell/help.h"
#include "shell/interpose.h"
#include "shell/line_input.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/ov_strings.h"
#include "shell/var_assign.h"

namespace {

constexpr size_t answer_limit = 512;

// The number an answer of digits names (digits, then nothing or white
// space), or nothing.
std::optional<long> number_answer(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == 0) return std::nullopt;
    for (size_t j = i; j < text.size(); ++j)
        if (!std::isspace(static_cast<unsigned char>(text[j]))) return std::nullopt;
    // Far too many digits still name no choice; keep them from overflowing.
    if (i > 9) return 999999999L;
    return std::strtol(text.c_str(), nullptr, 10);
}

long read_answer(std::string_view prompt, std::string& line, bool hidden) {
    return hidden ? read_line_hidden(prompt, line) : read_line(prompt, line);
}

}  // namespace

int choose_one_dyn(dynstr* answer, std::string_view prompt, const char* deflt,
                   const strvec& choices, size_t count, uint32_t flags) {
    EngineState& st = ov_engine();
    if (count > choices.size()) count = choices.size();
    if (flags & CHOOSE_HIDDEN) flags |= CHOOSE_EMPTY_DEFAULT;
    // A default can stand pre-typed only where someone types; elsewhere it
    // is what an empty answer means.
    if (deflt && !line_input_interactive()) flags |= CHOOSE_EMPTY_DEFAULT;
    const bool must_pick = (flags & CHOOSE_MUST_PICK) != 0;
    const bool hidden = (flags & CHOOSE_HIDDEN) != 0;
    const bool list_shown = count > 1 || (count == 1 && deflt && choices[0] != deflt);

    if (deflt && *deflt && !(flags & CHOOSE_EMPTY_DEFAULT) && !(st.engine_flags & EF_TERM_MODES)) {
        st.engine_flags |= EF_PENDING_INPUT;
        if (push_macro(deflt) < 0) return -1;
    }
    if (list_shown) {
        for (size_t i = 0; i < count; ++i)
            print("%2d) %s\n", static_cast<int>(i + 1), choices[i].c_str());
    }
    const std::string shown_prompt = std::string(prompt) + " ";
    std::string line;
    std::optional<std::string> taken;
    while (!taken) {
        const long n = read_answer(shown_prompt, line, hidden);
        if (n < 0) return -1;
        const std::optional<long> number = list_shown ? number_answer(line) : std::nullopt;
        if (number) {
            if (*number >= 1 && static_cast<size_t>(*number) <= count) {
                taken = choices[static_cast<size_t>(*number) - 1];
            } else if (*number == 0 && !must_pick) {
                if (read_answer(CATMSG(26727), line, hidden) < 0) return -1;
                taken = line;
            } else if (*number > 0) {
                print(CATMSG(26729), static_cast<int>(*number));
                continue;
            }
        } else if (line.empty() && deflt && (flags & CHOOSE_EMPTY_DEFAULT)) {
            taken = deflt;
        } else if (must_pick) {
            for (size_t i = 0; i < count && !taken; ++i)
                if (choices[i] == line) taken = line;
        } else {
            taken = line;
        }
        if (!taken && must_pick) print(CATMSG(26728));
    }
    dynstr_InitFrom(answer, std::move(*taken));

    if ((flags & CHOOSE_CONFIRM) && !answer->text.empty()) {
        if (deflt)
            print("%s: expands to: %s\n", deflt, answer->text.c_str());
        else
            print("Selection was: %s\n", answer->text.c_str());
        const int r = ask_confirm(1, "%s", CATMSG(26730));
        if (r == 2) return 1;
        if (r != 1) return -1;
    }
    return 0;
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
        if (ov_engine().gui_mode > 1) {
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
    if (st.gui_mode == 0 && (st.engine_flags & EF_NOT_TTY)) return unanswered;
    return ask_confirm(type, "%s", std::string(question).c_str());
}

void register_ask_commands() {
    register_commands(ask_rows);
}
