#include "shell/help.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "compat/process.h"
#include "compat/term_size.h"
#include "general/catalog.h"
#include "general/display_render.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/argv.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

namespace {

constexpr const char default_command_help[] = "command.hlp";

bool piped() {
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0;
}

const char* nonempty_var(const char* name) {
    const char* v = msgout_var(name);
    return v && *v ? v : nullptr;
}

// Runs the editor and waits for it; it shares the terminal, so the
// interrupt and quit keys are its own meanwhile.
int run_editor_program(const strvec& words) {
    const run_result run = run_program(word_texts(words), {.program_takes_interrupts = true});
    if (!run.started) {
        errno = run.error;
        error_message(MSG_SYS_ERROR, CATMSG(27025), words[0].c_str());
        return -1;
    }
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 ? 0 : -1;
}

struct FlagName {
    uint32_t bit;
    const char* name;
};

constexpr FlagName msg_flag_names[] = {
    {0x1, " NEW"},     {0x2, " SAVED"},     {0x4, " REPLIED"}, {0x8, " RESENT"}, {0x10, " PRINTED"},
    {0x20, " DELETE"}, {0x40, " PRESERVE"}, {0x80, " UNREAD"}, {0x100, " OLD"},
};

CommandEntry help_rows[] = {
    {"about", ov_help, 0},
    {"help", ov_help, 0},
};

}  // namespace

int ov_help(int argc, strvec& argv, msg_group*) {
    // Help is plain text: it is shown to a script or a pipe as well, where a
    // silent refusal would leave the reader with nothing.
    std::string topic;
    bool gui_help = false, nothing = false, index = false;

    if (argv.empty()) {
        topic = "general";
    } else if (argv[0] == "about") {
        if (argc > 1 && argv[1] == "-?") {
            topic = "about";
        } else {
            topic = "About This Program";
            gui_help = true;
        }
    } else {
        bool own_help = false;
        size_t i = 1;
        for (; i < argv.size() && !argv[i].empty() && argv[i][0] == '-'; ++i) {
            const std::string& opt = argv[i];
            if (opt == "-?")
                own_help = true;
            else if (opt == "-i")
                gui_help = true;
            else if (opt == "-c")
                gui_help = nothing = true;
            else if (opt == "-t")
                index = true;
        }
        topic = vec_join(strvec(argv.begin() + static_cast<long>(i), argv.end()), " ");
        if (topic.empty()) topic = own_help ? "help" : argv[0];
    }

    if (!gui_help || !gui_windows_up()) {
        // Without cmd_help the command help is still the library's file: the
        // topic is a topic, never a list of usage lines.
        print_help(index ? HELP_INDEX : 0u, topic, command_help_file());
    } else {
        gui_show_help(topic.c_str(), nothing ? HELP_NOTHING : index ? HELP_INDEX : HELP_PROGRAM);
    }
    return 0;
}

const char* command_help_file() {
    const char* file = nonempty_var("cmd_help");
    return file ? file : default_command_help;
}

void register_help_commands() {
    register_commands(help_rows);
}

int print_help(uint32_t flags, const std::string& topic, const char*) {
    gui_show_help(topic.c_str(), flags);
    return 1;
}

int print_help(uint32_t, const strvec& lines) {
    for (const std::string& line : lines) print("%s\n", line.c_str());
    return piped() ? -1 : 0;
}

int run_editor(const char* file, const char* editor, bool verbose) {
    std::string command;
    if (editor && *editor)
        command = editor;
    else if (const char* v = nonempty_var("visual"))
        command = v;
    else if (const char* e = nonempty_var("editor"))
        command = e;
    else
        command = "vi";

    // The setting is the user's own command line; a ";" or "|" in it would
    // make it more than one program.
    auto split = mk_argv(command, true);
    bool usable = split && split->count > 0;
    if (usable) {
        for (const Word& w : split->words)
            if (is_separator(w)) usable = false;
    }
    if (!usable) {
        print(CATMSG(27024), command.c_str());
        return -1;
    }
    strvec words = std::move(split->words);
    words.emplace_back(file);
    if (verbose) print(CATMSG(27023), words[0].c_str());
    return run_editor_program(words);
}

namespace {

// The title on lines that fit a terminal of `columns`: a title too wide is
// broken where its fields part (two blanks, as the counts of a folder are
// set apart), each further line indented below the name.
std::string fitted_title(std::string_view title, size_t columns) {
    constexpr std::string_view indent = "     ";
    std::string out;
    std::string_view rest = title;
    bool first = true;
    while (true) {
        const size_t room = first ? columns : columns - indent.size();
        if (display_width(rest) <= room) break;
        size_t cut = std::string_view::npos;
        for (size_t at = rest.find("  "); at != std::string_view::npos; at = rest.find("  ", at + 1))
            if (display_width(rest.substr(0, at)) <= room) cut = at;
        if (cut == std::string_view::npos || cut == 0) break;
        out.append(first ? "" : indent).append(rest.substr(0, cut)).push_back('\n');
        rest.remove_prefix(cut + 2);
        first = false;
    }
    return out.append(first ? "" : indent).append(rest);
}

}  // namespace

void show_folder_title(const char* title) {
    if (!title || nonempty_var("folder_title")) return;
    if (!gui_on_terminal()) return;
    const std::optional<TermSize> size = terminal_size(STDOUT_FILENO);
    if (size && size->columns > 20) {
        print("%s\n", fitted_title(title, static_cast<size_t>(size->columns)).c_str());
        return;
    }
    print("%s\n", title);
}

int print_msg_flags(uint32_t bits) {
    EngineState& st = ov_engine();
    for (const FlagName& row : msg_flag_names) {
        if (!(bits & row.bit)) continue;
        st.engine_flags |= EF_PRINTED;
        print("%s", row.name);
    }
    st.engine_flags |= EF_PRINTED;
    print("\n");
    return -1;
}

void ring_bell() {
    const char* quiet = msgout_var("quiet");
    if (quiet && lists_intersect(quiet, "bell", "\t ,")) return;
    gui_bell();
}
