/*
 * Changes and prints the current directory, keeps the root directory setting, lists a directory in
 * columns and shows files through a pager. File names given by the user are expanded before the
 * system sees them, except the one for chroot, which must be absolute and is stored as given. cd
 * refreshes the variable cwd through set_cwd and reads it back for printing; listings and files go
 * from pager_start through writes to pager_end. register_dir_commands has to run to put the
 * handlers into the command table.
 */
#include "shell/dir_cmds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "compat/pathname.h"
#include "compat/runtime.h"
#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/columns.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/glob_expand.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/paths.h"

namespace {

// Lives in the engine record and is reached through root_dir().
struct DirState {
    std::string root = "/";
};

bool full_screen_or_gui() {
    return !gui_on_terminal();
}

// The elements of cdpath, in order.
strvec cdpath_elements() {
    strvec out;
    const char* value = get_var("cdpath");
    if (!value) return out;
    std::string_view rest(value);
    while (!rest.empty()) {
        // Leading separators are skipped before each element, so runs of them make no empty
        // elements: "; /a  /b;" gives "/a" and "/b". change_dir relies on this when it looks at an
        // element's last character.
        const size_t start = rest.find_first_not_of(" \t;");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const size_t end = rest.find_first_of(" \t;");
        out.emplace_back(std::string(rest.substr(0, end)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end);
    }
    return out;
}

// One attempt: 0 when the directory is now the current one, else the errno.
int try_chdir(std::string_view name) {
    const ExpandedPath p = expand_path(name);
    // An expansion error that carries no code becomes ENOENT, because a 0 would be taken for
    // success.
    if (p.kind == PathKind::error) return p.error ? p.error : ENOENT;
    if (p.kind != PathKind::directory) return ENOTDIR;
    if (chdir(p.text.c_str()) != 0) return errno;
    return 0;
}

// Tries the name itself first and then each cdpath element until one works. With cdpath "/a /b/",
// "cd src" tries src, /a/src and /b/src. When all fail, the error reported is that of the last
// attempt.
int change_dir(const strvec& argv) {
    EngineState& st = ov_engine();
    std::string target = argv.size() > 1 ? std::string(argv[1]) : std::string();
    if (target.empty()) target = "~";

    strvec places;
    // target cannot be empty here, since an empty one became "~" above, so looking at its first
    // character is valid.
    if (!is_absolute_path(target) && target[0] != '~' && target[0] != '+') places = cdpath_elements();

    bool attempt_failed = false;
    int error = try_chdir(target);
    for (size_t i = 0; error != 0 && i < places.size(); ++i) {
        attempt_failed = true;
        std::string place = places[i];
        if (place.back() != '/') place += '/';
        error = try_chdir(place + target);
    }
    if (error != 0) {
        attempt_failed = true;
        // Put back just before the report, because calls made after the failing one may have
        // changed errno.
        errno = error;
        error_message(MSG_SYS_ERROR, "%s", target.c_str());
    }

    // Runs after a failure as well, so cwd is refreshed whatever the attempts did.
    set_cwd();
    if (!attempt_failed && !full_screen_or_gui()) return 0;
    if (const char* cwd = get_var("cwd")) {
        if (error != 0) st.engine_flags |= EF_PRINTED;
        if (error == 0 && (attempt_failed || full_screen_or_gui() || (st.engine_flags & EF_WARNING)))
            print(CATMSG(26677), cwd);
    }
    return error == 0 ? 0 : -1;
}

int print_cwd() {
    set_cwd();
    const char* cwd = get_var("cwd");
    if (!cwd || !*cwd) return -1;
    print("%s\n", cwd);
    return 0;
}

// The editor of an editable page: visual, editor, else "vi".
std::string page_editor() {
    // A variable that is set but empty is passed over like a missing one.
    for (const char* name : {"visual", "editor"}) {
        const char* value = get_var(name);
        if (value && *value) return value;
    }
    return "vi";
}

struct PageOptions {
    bool editable = false;
    bool create = false;
    std::string caption;
    // Index into argv; 1 is the word after the command name.
    size_t first_file = 1;
};

// Reads options until a word that is empty, has no leading "-" or satisfies is_data; such a word
// is the first file. "page -c Title -e a" gives the caption "Title", an editable page and
// first_file 4. A "-c" with no word after it lands in the last branch.
PageOptions page_options(const strvec& argv) {
    PageOptions o;
    size_t i = 1;
    for (; i < argv.size() && !is_data(argv[i]) && !argv[i].empty() && argv[i][0] == '-'; ++i) {
        const std::string& w = argv[i];
        if (w == "-e") {
            o.editable = true;
        } else if (w == "-E") {
            o.editable = o.create = true;
        } else if (w == "-c" && i + 1 < argv.size()) {
            o.caption = argv[++i];
        } else {
            // break skips the loop's own increment, so the index is moved here: "page -x a" gives
            // first_file 2.
            ++i;  // the word that ends the options is dropped
            break;
        }
    }
    o.first_file = i;
    return o;
}

// Marks the page editable whatever the options say, so page without a file gets an editable page
// too. The file name is empty in that case.
void run_empty_pager(const PageOptions& o, const std::string& file) {
    std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
    pager->flags |= PAGER_EDITABLE;
    pager->caption = o.caption;
    pager->file = file;
    pager->program = page_editor();
    (void)pager_end(std::move(pager));
}

// Shows one file; false when the command is to end with -1.
bool page_file(const std::string& name, const PageOptions& o) {
    std::string error;
    const std::optional<std::string> expanded = expand_prefix(name, error);
    if (!expanded) {
        error_message(MSG_WARNING, CATMSG(26613), name.c_str());
        return false;
    }
    struct stat sb {};
    // stat follows symbolic links, so a link to a directory is refused below, and a link to
    // nothing counts as missing.
    const bool exists = stat(expanded->c_str(), &sb) == 0;
    if (exists && S_ISDIR(sb.st_mode)) {
        error_message(MSG_WARNING, CATMSG(26641), name.c_str());
        return false;
    }
    if (!exists && !o.editable) {
        error_message(MSG_SYS_ERROR, CATMSG(26619), name.c_str());
        return false;
    }
    unique_file in(exists ? std::fopen(expanded->c_str(), "r") : nullptr);
    if (in) {
        std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
        if (o.editable) pager->flags |= PAGER_EDITABLE;
        pager->caption = o.caption;
        pager->file = *expanded;
        // Collected byte by byte into a string, so lines may have any length and NUL bytes are
        // kept.
        std::string line;
        int c = 0;
        // The stop test comes before each read, so once the pager has stopped the rest of a long
        // file is not read.
        while (!pager_stopped(*pager) && (c = std::fgetc(in.get())) != EOF) {
            line += static_cast<char>(c);
            if (c == '\n') {
                (void)pager_write_line(line, *pager);
                line.clear();
            }
        }
        // Passes on a last line that had no line end.
        if (!line.empty()) (void)pager_write_line(line, *pager);
        (void)pager_end(std::move(pager));
        return true;
    }
    if (o.editable) {
        if (o.create && !exists) {
            // Append mode creates the file but would not cut one that came into being since the
            // stat. The handle is closed at the end of this block, before the pager starts.
            unique_file made(std::fopen(expanded->c_str(), "a"));
            if (!made) {
                error_message(MSG_SYS_ERROR, CATMSG(26619), name.c_str());
                return false;
            }
        }
        run_empty_pager(o, *expanded);
        return true;
    }
    // Reached by a file that exists but cannot be opened. It is reported, yet true lets ov_page go
    // on to the next file, unlike a missing file.
    error_message(MSG_SYS_ERROR, CATMSG(26619), name.c_str());
    return true;
}

}  // namespace

// Gives the stored string itself, so assigning to the result changes the setting.
std::string& root_dir() {
    return ov_state<DirState>().root;
}

// Serves both commands and tells them apart by the name in argv[0].
int ov_cd(int, strvec& argv, msg_group*) {
    if (!argv.empty() && argv[0] == "pwd") return print_cwd();
    return change_dir(argv);
}

int ov_chroot(int argc, strvec& argv, msg_group*) {
    if (argc < 2) {
        print(CATMSG(26678), root_dir().c_str());
        return 0;
    }
    if (!is_absolute_path(argv[1])) {
        print(CATMSG(26679), argv[0].c_str());
        return 1;
    }
    // Stored before the callbacks run, so that one reading root_dir() finds the new value.
    root_dir() = argv[1];
    (void)call_callbacks("", chroot_callback_class, 0, nullptr);
    return 0;
}

int ov_ls(int argc, strvec& argv, msg_group*) {
    std::string pattern = "*";
    if (argc > 1 && (argv[1].empty() || argv[1][0] != '-')) {
        const ExpandedPath p = expand_path(argv[1]);
        if (p.kind == PathKind::error) {
            print("%s: %s\n", argv[1].c_str(), p.text.c_str());
            return -1;
        }
        pattern = p.text + (p.text.ends_with('/') ? "*" : "/*");
    }
    std::optional<strvec> names = glob_expand(pattern);
    std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
    if (names && !names->empty()) {
        strvec lines;
        (void)print_columns(*names, pattern.size() - 1, &lines);
        for (const std::string& line : lines) pager_write(*pager, line + "\n");
    }
    (void)pager_end(std::move(pager));
    return 0;
}

int ov_page(int argc, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    if (st.engine_flags & EF_INPUT_PIPED) {
        if (CommandEntry* display = find_command("display")) return display->handler(argc, argv, group);
        return -1;
    }
    const PageOptions o = page_options(argv);
    if (o.first_file >= argv.size()) {
        run_empty_pager(o, std::string());
        return 0;
    }
    for (size_t i = o.first_file; i < argv.size(); ++i) {
        if (!page_file(argv[i], o)) return -1;
        // No prompt follows the last file. Ending with "q" is no failure, so the result is still
        // 0.
        if (i + 1 < argv.size() && gui_on_terminal()) {
            if (more_prompt(CATMSG(26620)) == 'q') break;
        }
    }
    return 0;
}

namespace {

constexpr CommandEntry dir_rows[] = {
    {"cd", ov_cd, 0x58},       {"pwd", ov_cd, 0x58}, {"chroot", ov_chroot, 0x58},
    {"ls", ov_ls, 0x10},       {"page", ov_page, 0x10},
};

}  // namespace

void register_dir_commands() {
    register_commands(dir_rows);
}
