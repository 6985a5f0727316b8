#include "shell/echo_cmds.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compat/runtime.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/cmdline.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/cparse.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/msgset_hooks.h"
#include "shell/paths.h"
#include "shell/var_hooks.h"

namespace {

// A word whose first letter is none of these begins the text, so that
// "echo -5" prints "-5".
constexpr CmdOption echo_options[] = {
    {'d', false, "-dialog"}, {'f', true, "-file"},     {'h', false, "-headers"},
    {'?', false, "-help"},   {'n', false, "-nonewline"}, {'n', false, "-nonl"},
    {'p', false, "-prompt"}, {'u', false, "-urgent"},
};

// The message box level of -u (and of error).
constexpr int urgent_level = 10;
constexpr size_t print_piece = 4096;

struct EchoOptions {
    int level = 0;
    bool headers = false;
    bool no_newline = false;
    bool prompt = false;
    std::optional<std::string> file;
    size_t text = 1;  // the first word of the text
};

// The option words of echo and error; the status to return at once, or
// nothing.
std::optional<int> parse_echo_options(const strvec& argv, EchoOptions& o) {
    const CmdOptions parsed = parse_cmd_options(argv, echo_options, {.unknown_is_operand = true});
    if (parsed.done) return parsed.done;
    for (const GivenOption& g : parsed.given) {
        switch (g.letter) {
            case 'd': o.level += 1; break;
            case 'u': o.level += 2; break;
            case 'h': o.headers = true; break;
            case 'n': o.no_newline = true; break;
            case 'p': o.prompt = true; break;
            case 'f': o.file = *g.value; break;
            default: break;
        }
    }
    o.text = parsed.operands;
    return std::nullopt;
}

bool folder_empty() {
    const MsgSetHooks& h = msgset_hooks();
    return !h.message_count || h.message_count() <= 0;
}

void report_no_messages() {
    if (!(ov_engine().engine_flags & EF_NO_REFRESH))
        error_message(MSG_WARNING, "%s", CATMSG(26595));
}

// "\n" and "\t" of a folder-prompt format made a line end and a tab.
std::string unescape_prompt(std::string_view fmt) {
    std::string out;
    out.reserve(fmt.size());
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '\\' && i + 1 < fmt.size() && (fmt[i + 1] == 'n' || fmt[i + 1] == 't')) {
            out += fmt[++i] == 'n' ? '\n' : '\t';
            continue;
        }
        out += fmt[i];
    }
    return out;
}

// A header-summary format expanded for the current message; nothing when
// there is none.
std::optional<std::string> header_format(std::string_view fmt) {
    const VarHooks& h = var_hooks();
    if (!h.message_format) return std::nullopt;
    return h.message_format(fmt);
}

// A folder-prompt format expanded for the current folder.  Without folders
// only a format without "%" has a value (its text).
std::optional<std::string> prompt_format(std::string_view fmt) {
    std::string text = unescape_prompt(fmt);
    const VarHooks& h = var_hooks();
    if (h.folder_format) return h.folder_format(text);
    if (text.find('%') == std::string::npos) return text;
    return std::nullopt;
}

int append_to_file(const std::string& command, const std::string& name, const std::string& text,
                   bool newline) {
    ExpandedPath path = expand_path(name, IfMissing::accept);
    if (path.kind == PathKind::error) {
        error_message(MSG_WARNING, "%s: %s", command.c_str(), path.text.c_str());
        return -1;
    }
    FILE* f = fopen_shared(path.text, "a");
    if (!f) {
        error_message(MSG_SYS_ERROR, "%s", command.c_str());
        return -1;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (ok && newline) ok = std::fputc('\n', f) != EOF;
    if (ok) ok = std::fflush(f) == 0;
    const int saved = errno;
    if (std::fclose(f) != 0) {
        ok = false;
    } else if (!ok) {
        errno = saved;
    }
    if (!ok) {
        error_message(MSG_SYS_ERROR, "%s", command.c_str());
        return -1;
    }
    return 0;
}

// Replaces the words of a part by their format expansions (eval -h, -p);
// the replacements are data, one word each.  A word the format leaves as it
// is (a command word, say) stays the user's own.
void expand_part_formats(SplitResult& part, bool headers) {
    const int debug = ov_engine().debug_level;
    for (size_t i = 0; i < part.words.size(); ++i) {
        // A data word is a text, never a format.
        if (part.words[i].kind != WordKind::word || part.words[i].size() < 2) continue;
        std::optional<std::string> value =
            headers ? header_format(part.words[i]) : prompt_format(part.words[i]);
        if (!value || *value == part.words[i]) continue;
        if (debug) debug_print("expanding (%s) to (%s)\n", part.words[i].c_str(), value->c_str());
        part.words[i] = data_word(std::move(*value));
    }
}

}  // namespace

int ov_echo(int argc, strvec& argv, msg_group*) {
    (void)argc;
    EchoOptions o;
    if (std::optional<int> status = parse_echo_options(argv, o)) return *status;
    if (o.headers && o.prompt) {
        print("%s\n", CATMSG(26711));
        return -1;
    }
    std::string text;
    for (size_t i = o.text; i < argv.size(); ++i) {
        if (i > o.text) text += ' ';
        text += argv[i];
    }
    if (o.headers) {
        std::optional<std::string> value = folder_empty() ? std::nullopt : header_format(text);
        if (!value) {
            report_no_messages();
            return -1;
        }
        text = std::move(*value);
    } else if (o.prompt) {
        std::optional<std::string> value = prompt_format(text);
        if (!value) {
            error_message(MSG_WARNING, CATMSG(26930), text.c_str());
            return -1;
        }
        text = std::move(*value);
    }
    const bool error = argv[0] == "error";
    if (o.file) {
        if (append_to_file(argv[0], *o.file, text, !o.no_newline) < 0) return -1;
        return error ? o.level - 1 : o.level;
    }
    if (error || o.level > 0) {
        error_message(o.level == 1 ? MSG_NOTE : urgent_level, "%s", text.c_str());
        return error ? -1 : 0;
    }
    for (size_t at = 0; at < text.size(); at += print_piece)
        print("%s", text.substr(at, print_piece).c_str());
    if (!o.no_newline) {
        ov_engine().engine_flags |= EF_PRINTED;
        print("\n");
    }
    return 0;
}

int ov_eval(int argc, strvec& argv, msg_group* group) {
    (void)argc;
    EngineState& st = ov_engine();
    static constexpr CmdOption eval_options[] = {{'h'}, {'p'}, {'m'}};
    const CmdOptions options = parse_cmd_options(argv, eval_options);
    if (options.done) return *options.done;
    const bool headers = option_given(options, 'h');
    const bool prompt = option_given(options, 'p');
    const bool macro = option_given(options, 'm');
    const size_t i = options.operands;
    if (macro && gui_windows_up()) {
        error_message(MSG_WARNING, "%s", CATMSG(26713));
        return -1;
    }
    if (headers && prompt) {
        error_message(MSG_WARNING, "%s", CATMSG(26711));
        return -1;
    }
    MarkedLine line = join_command_words(argv, i);
    if (macro) {
        // Typed keys are read as the user's own: a message's text never is.
        if (!line.data.empty()) {
            error_message(MSG_WARNING, CATMSG(36103), argv[0].c_str());
            return -1;
        }
        return append_macro(convert_escapes(line.text)) < 0 ? -1 : 0;
    }

    int count = 0;
    std::optional<CommandList> list = build_command(line, nullptr, count);
    if (!list || count < 0) return -1;
    if (headers && folder_empty()) {
        report_no_messages();
        return -1;
    }
    if (headers || prompt)
        list->each_part = [headers](SplitResult& part) { expand_part_formats(part, headers); };
    const bool piped = (st.engine_flags & EF_INPUT_PIPED) != 0;
    int status = exec_argv_list(std::move(*list), group);
    if (piped) st.engine_flags |= EF_INPUT_PIPED;
    return status;
}

namespace {

constexpr CommandEntry echo_rows[] = {
    {"echo", ov_echo, 0},
    {"error", ov_echo, 0},
    {"eval", ov_eval, CMD_NO_INTERPOSE},
};

}  // namespace

void register_echo_commands() {
    register_commands(echo_rows);
}
