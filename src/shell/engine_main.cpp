#include "shell/engine_main.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "compat/process.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/input_stream.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/strfmt.h"
#include "shell/arith.h"
#include "shell/ask.h"
#include "shell/task_meter.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/display_sink.h"
#include "shell/dir_cmds.h"
#include "shell/echo_cmds.h"
#include "shell/engine_state.h"
#include "shell/env_cmds.h"
#include "shell/exit.h"
#include "shell/filters.h"
#include "shell/functions.h"
#include "shell/interpose.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/history.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/quit.h"
#include "shell/saveopts.h"
#include "shell/saveopts_defs.h"
#include "shell/script.h"
#include "shell/signals.h"
#include "shell/startup_files.h"
#include "shell/trap_cmd.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"
#include "shell/while_cmd.h"

namespace {

constexpr CommandEntry engine_rows[] = {
    {"version", ov_version, 0},
    {"malloc_debug", ov_malloc_debug, CMD_HIDDEN},
};

bool piped() {
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0;
}

bool is_dir(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

std::string command_name(const strvec& argv) {
    if (argv.empty() || argv[0].empty()) return engine_main_state().program_name;
    return std::string(file_basename(argv[0]));
}

// The library directory and its catalogue, before anything that reports.
// Without a catalogue there are no texts, so these failures are told in
// plain words.  A -L directory that does not exist is reported with the
// texts of the library found without it, when there is one.
void find_library_and_catalogue(const std::string& cmd, const PrescanResult& pre) {
    std::optional<std::string> lib = search_library_dir(pre.library_dir.value_or(""));
    std::optional<std::string> texts = lib;
    if (!texts && pre.library_dir) texts = search_library_dir("");
    if (!texts) {
        display_text(DisplayStream::err,
                     str_format("%s: no library directory%s%s (give one with -L or in OVLIB)\n",
                                cmd.c_str(), pre.library_dir ? " " : "",
                                pre.library_dir ? pre.library_dir->c_str() : ""));
        startup_exit(1);
    }
    std::string error;
    if (!catalog_load(*texts + "/" + catalog_file_name, error)) {
        display_text(DisplayStream::err, str_format("%s: %s\n", cmd.c_str(), error.c_str()));
        startup_exit(1);
    }
    if (!lib) {
        error_message(MSG_ERROR, CATMSG(27063), cmd.c_str(), pre.library_dir->c_str());
        startup_exit(1);
    }
    init_state().library_dir = *lib;
}

// The mailbox of -m, which must exist.
void take_mailbox_option(const std::string& cmd, const PrescanResult& pre) {
    if (!pre.mailbox) return;
    struct stat sb {};
    if (stat(pre.mailbox->c_str(), &sb) != 0) {
        error_message(MSG_ERROR, CATMSG(27062), cmd.c_str(), pre.mailbox->c_str());
        startup_exit(1);
    }
    init_state().mailbox_path = *pre.mailbox;
}

// The start-up files, with EF_STARTUP held throughout.
void read_startup_files(const CmdLineOptions& opts) {
    EngineState& st = ov_engine();
    const InitState& init = init_state();
    st.engine_flags |= EF_STARTUP;
    if (opts.init_file)
        (void)cmd_line("builtin source " + *quote_word(*opts.init_file, 0), nullptr);
    if (opts.init_mode >= 0) {
        constexpr uint32_t system_bits = EF_PRIVILEGED | EF_SCRIPT_INPUT;
        struct Unprivileged {
            EngineState& st;
            ~Unprivileged() { st.engine_flags &= ~system_bits; }
        } unprivileged{st};
        st.engine_flags |= system_bits;
        (void)cmd_line("builtin source " + *quote_word(init.system_rc_path, 0), nullptr);
        snapshot_options();
    }
    if (opts.init_mode > 0) {
        strvec none;
        (void)ov_source(0, none, nullptr);
    }
    st.engine_flags &= ~EF_STARTUP;
}

// The mailbox path made absolute; a failure ends the program.
void absolute_mailbox() {
    std::optional<std::string>& mailbox = init_state().mailbox_path;
    if (!mailbox || mailbox->empty() || (*mailbox)[0] == '/') return;
    std::string path = *mailbox;
    if (const VarHooks& h = var_hooks(); h.expand_path) {
        std::string error;
        std::optional<std::string> p = h.expand_path(path, error);
        if (!p) {
            display_text(DisplayStream::err, error + "\n");
            cleanup_and_exit(-1);
        }
        path = std::move(*p);
    }
    if (is_dir(path)) {
        display_text(DisplayStream::err, str_format(CATMSG(26641), path.c_str()) + "\n");
        cleanup_and_exit(-1);
    }
    if (path[0] != '/') {
        const char* cwd = get_var(var_name("cwd"));
        path = std::string(cwd ? cwd : "") + "/" + path;
    }
    mailbox = std::move(path);
}

// The folder of "-f -" and -receive: standard input copied to a private
// file, which the first folder command opens (the end of the program
// removes it).  Nothing after a report when it cannot be copied.
std::optional<std::string> stdin_folder_copy() {
    std::optional<TmpFile> tmp = open_tmp_file("fld");
    if (!tmp) return std::nullopt;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0 || std::fwrite(buf.data(), 1, static_cast<size_t>(n), tmp->file.get()) != static_cast<size_t>(n)) {
            error_message(MSG_SYS_ERROR, CATMSG(26956), tmp->name.c_str());
            (void)remove_tmp_file(tmp->name);
            return std::nullopt;
        }
    }
    if (std::fflush(tmp->file.get()) != 0) {
        error_message(MSG_SYS_ERROR, CATMSG(26956), tmp->name.c_str());
        (void)remove_tmp_file(tmp->name);
        return std::nullopt;
    }
    return tmp->name;
}

// The first folder command, when there is a folder command.  False when it
// failed.
bool open_first_folder(const CmdLineOptions& opts, const std::string& folder) {
    const StartupSeams& s = startup_seams();
    const bool named = s.named_folder_current && s.named_folder_current();
    if (named && !opts.folder) return true;
    CommandEntry* command = find_command("folder");
    if (!command) return true;
    const std::string text = "folder " + opts.folder_letters +
                             (opts.folder && named ? " -a " : "") + *quote_word(folder, 0);
    std::optional<SplitResult> split = mk_argv(text, true);
    if (!split || split->count < 0) error_message(MSG_FATAL, CATMSG(26963), text.c_str());
    const int status = command->handler(split->count, split->words, nullptr);
    if (s.update_folder && gui_windows_up()) s.update_folder();
    return status >= 0;
}

// After the start: with -e or -F the program ends once they ran, unless
// the one that ran last was given with "!".
bool enters_loop(const CmdLineOptions& opts) {
    if (!opts.commands.empty()) return (opts.script_flags & SCRIPT_COMMANDS_BANG) != 0;
    if (opts.source_file) return (opts.script_flags & SCRIPT_SOURCE_BANG) != 0;
    return true;
}

void run_startup_scripts(const CmdLineOptions& opts) {
    EngineState& st = ov_engine();
    if (opts.source_file) {
        strvec words{"source", *opts.source_file};
        st.last_status = ov_source(2, words, nullptr);
    }
    if (!opts.commands.empty())
        st.last_status = source_stream("command line args", instream_open(word_texts(opts.commands)));
}

// The option pass let the sending mode through only with a sender.
void send_mode(const CmdLineOptions& opts) {
    ov_engine().last_status = startup_seams().send_from_command_line(opts);
    cleanup_and_exit(0);
}

bool start(const strvec& args) {
    EngineState& st = ov_engine();
    StartupSeams& seams = startup_seams();
    InitState& init = init_state();
    const std::string cmd = command_name(args);
    strvec argv = args;

    PrescanResult pre = prescan_options(argv, seams.windowed);
    find_library_and_catalogue(cmd, pre);
    signals_install();
    if (seams.bind_signals) seams.bind_signals();
    register_engine_commands();
    for (void (*register_rows)() : seams.register_commands) register_rows();
    take_mailbox_option(cmd, pre);

    const int init_result = init_engine();
    CmdLineOptions opts = parse_options(argv);
    // -S, -e and the levels of the windows start a shell: no mail is then
    // no reason to stop.
    const bool shell = (st.engine_flags & EF_GUI_READY) != 0;
    const bool ok_so_far = init_result == 0;
    if (ok_so_far) {
        (void)cmd_line("set cmd_help", nullptr);
        (void)cmd_line("set function_help", nullptr);
        if (!gui_on_terminal()) (void)cmd_line("set gui_help", nullptr);
    }
    set_cwd();
    bool ok = ok_so_far;
    if (ok && seams.sweep_leftovers) seams.sweep_leftovers();
    if (ok) {
        // The start-up files find the screen as the front end has it, and
        // may set it otherwise.
        if (seams.before_startup_files) seams.before_startup_files();
        read_startup_files(opts);
        if (seams.mime_init && seams.mime_init() != 0) ok = false;
    }
    absolute_mailbox();
    if (!ok) {
        print_version();
        startup_exit(1);
    }
    if (!gui_on_terminal() && seams.windowed) {
        gui_create_main_window(opts);
        st.engine_flags |= EF_GUI_READY;
        st.engine_flags &= ~EF_NOT_TTY;
    } else if (!gui_on_terminal()) {
        // -g, -t or -T asked for the windows of a build that has none.
        print(CATMSG(27524), cmd.c_str());
    }
    if (find_command("multikey")) (void)cmd_line("multikey \\<delete> ^d", nullptr);
    if (!(st.engine_flags & EF_NOT_TTY) && (!gui_on_terminal() || init.hdrs_only_arg))
        st.engine_flags |= EF_TERM_MODES;
    if (seams.init_mail_check) seams.init_mail_check();

    // Sending mode sends the message the command line describes and ends:
    // no folder is needed for it, and the status tells whether it went.  A
    // draft names its recipients in its headers; without a draft, sending
    // options with no address are a mistake, never a reason to read mail.
    if ((st.engine_flags & EF_SEND_MODE) && !opts.folder) {
        if (!opts.recipients.empty() || (opts.draft && !shell)) send_mode(opts);
        if (!shell) {
            print(CATMSG(26965), cmd.c_str());
            startup_exit(2);
        }
    }

    std::string folder = opts.folder ? *opts.folder : init.mailbox_path.value_or("");
    if (opts.folder_from_stdin) {
        std::optional<std::string> copy = stdin_folder_copy();
        if (!copy) cleanup_and_exit(-1);
        folder = *copy;
    }
    const bool missing_is_fatal = !shell && !opts.folder && !opts.source_file;
    // Mail waiting on the POP server is mail: the first fetch comes before
    // an empty in-box ends the start.
    if (missing_is_fatal && seams.startup_fetch) seams.startup_fetch();
    if (missing_is_fatal && seams.folder_has_changed && !seams.folder_has_changed(folder)) {
        print(CATMSG(26961), folder.c_str());
        st.last_status = 0;
        cleanup_and_exit(0);
    }
    if (seams.startup_mail_check) seams.startup_mail_check();

    st.engine_flags |= EF_GUI_READY | EF_INTERACTIVE;
    if (!init.hdrs_only_arg) st.engine_flags |= EF_IN_LIST;
    if (!gui_on_terminal()) gui_wait_cursor(true);
    const bool windows = gui_windows_up();
    const bool loop = !windows && enters_loop(opts);
    engine_main_state().interactive_session = loop && !(st.engine_flags & EF_NOT_TTY);

    if (gui_on_terminal() && !init.hdrs_only_arg && !opts.quiet &&
        !var_has_word(var_name("quiet"), "startup") && !(st.engine_flags & EF_NOT_TTY) && loop)
        print(CATMSG(26962), version_value().c_str());

    if ((st.engine_flags & EF_SEND_MODE) && !opts.recipients.empty()) send_mode(opts);

    // The system mailbox may be missing when the start goes on to a shell;
    // a folder named with -f that cannot be opened ends the start.
    if (!open_first_folder(opts, folder) && !windows && (missing_is_fatal || opts.folder_named))
        cleanup_and_exit(-1);

    if (init.hdrs_only_arg) {
        if (seams.print_folder_status) seams.print_folder_status();
        (void)cmd_line("headers " + *init.hdrs_only_arg, nullptr);
        cleanup_and_exit(0);
    }
    // The commands from here on run with their recovery point armed, as the
    // command loop's do.
    if (!windows) st.engine_flags &= ~EF_IN_LIST;
    if (seams.function_exists && seams.function_exists("startup_hook"))
        (void)cmd_line("startup_hook", nullptr);
    run_startup_scripts(opts);

    if (windows) {
        VarWords& w = var_words();
        if (w.timeout < 1) w.timeout = 1;
        st.engine_flags &= ~EF_IN_LIST;
        gui_wait_cursor(false);
        return false;
    }
    if (!loop) cleanup_and_exit(0);
    return true;
}

}  // namespace

StartupSeams& startup_seams() {
    return ov_state<StartupSeams>();
}

EngineMainState& engine_main_state() {
    return ov_state<EngineMainState>();
}

void register_engine_commands() {
    register_table_commands();
    register_help_commands();
    register_arith_commands();
    register_expansion_commands();
    register_path_commands();
    register_quit_commands();
    register_variable_commands();
    register_history_commands();
    register_startup_commands();
    register_saveopts_commands();
    register_function_commands();
    register_interpose_commands();
    register_ask_commands();
    register_definition_writers();
    register_echo_commands();
    register_filter_commands();
    register_dir_commands();
    register_env_commands();
    register_trap_commands();
    register_task_meter_commands();
    register_commands(engine_rows);
}

bool engine_main(const strvec& argv) {
    EngineMainState& em = engine_main_state();
    em.args = argv;
    // Before anything can start a program that would inherit it.
    (void)env_password();
    msgout_init();
    except_SetUncaughtHook(uncaught_exception);
    try {
        return start(argv);
    } catch (const ov_exit_request& request) {
        // A fatal error or a signal during the start ends the program from
        // here, at the top of the stack.
        cleanup_and_exit(request.code);
    }
}

void uncaught_exception() {
    const char* name = except_GetRaised();
    const char* value = except_GetValue();
    if (value)
        display_text(DisplayStream::err, str_format(CATMSG(26954), name ? name : "", value));
    else
        display_text(DisplayStream::err, str_format(CATMSG(26955), name ? name : ""));
    cleanup_and_exit(-1);
}

void set_cwd() {
    std::string dir(256, '\0');
    while (getcwd(dir.data(), dir.size()) == nullptr) {
        if (errno != ERANGE) {
            error_message(MSG_SYS_ERROR, "set_cwd: %s", "");
            (void)unset_var(OptionListId::set_options, var_name("cwd"));
            return;
        }
        dir.resize(dir.size() * 2);
    }
    dir.resize(dir.find('\0'));
    (void)set_var(var_name("cwd"), "=", dir);
}

std::string version_value() {
    if (std::optional<std::string> v = magic_var_value("version")) return *v;
    return str_format("%s (%s %s)", product_version_text(), version_text(true), build_date());
}

void print_version() {
    print("%s\n%s\n", version_value().c_str(), version_notice());
}

int ov_version(int, strvec&, msg_group*) {
    print_version();
    return piped() ? -1 : 0;
}

int ov_malloc_debug(int, strvec&, msg_group*) {
    print(CATMSG(26964));
    return 0;
}

int execute_cmd(const strvec& argv) {
    EngineState& st = ov_engine();
    const uint32_t had = st.engine_flags & EF_IN_LIST;
    st.engine_flags |= EF_IN_LIST;
    const run_result run = run_program(word_texts(argv), {.program_takes_interrupts = true});
    st.engine_flags = (st.engine_flags & ~EF_IN_LIST) | had;
    if (!run.started) {
        errno = run.error;
        error_message(MSG_SYS_ERROR, "%s", argv.empty() ? "" : argv[0].c_str());
        return -1;
    }
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}
