/*
 * Turns lines from a script, the terminal or the command's own words into named function records,
 * and runs such a record as a script. The command handlers sort out the words and hand a line
 * source to load_functions, which fills a new record and puts it in the shared list only once the
 * body is complete. call_function pushes a frame, makes the body the current script input and
 * passes it to read_script; scope objects undo these steps on return. Replacing and removing both
 * save the old text first, then change the list, and tell the callbacks last, since those may
 * change the list again.
 */
#include "shell/functions.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "compat/tempfile.h"
#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/cmdtab.h"
#include "shell/columns.h"
#include "shell/display_sink.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/function_frame.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"
#include "shell/script.h"
#include "shell/startup_files.h"
#include "shell/task.h"
#include "shell/var_hooks.h"

namespace {

FunctionList& functions() { return ov_state<FunctionList>(); }

bool piped() { return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0; }

bool warnings_on() { return (ov_engine().engine_flags & EF_WARNING) != 0; }

void announce(const std::string& name, int event) {
    // The callbacks may define or remove functions; they get a name of their own.
    std::string data = name;
    call_callbacks(data.c_str(), CB_FUNCTION, event, data.data());
    call_callbacks("", CB_FUNCTION, event, data.data());
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "(" directly followed by ")".
bool has_parens(std::string_view s) { return s.find("()") != std::string_view::npos; }

// A line that starts a definition of its own: "define" or "function",
// "()" and a "{" after the "(".
bool starts_definition(std::string_view line) {
    // Both words are tested as prefixes, and the "{" has to be on the same line: "function f() {"
    // counts, while "function f()" with the brace on the next line is taken as body text.
    if (!line.starts_with("define") && !line.starts_with("function")) return false;
    const size_t p = line.find("()");
    return p != std::string_view::npos && line.find('{', p) != std::string_view::npos;
}

// Where the help block of a body stands while it is read.
enum class Help { before, open, done };

// The lines of a definition that continue on the input the command came
// from: the script being read, or else the terminal's further lines.
LineSource input_lines() {
    if (ScriptInput* in = script_state().input) {
        return [in]() -> std::optional<std::string> {
            std::optional<std::string> l = instream_gets(in->stream);
            if (l && in->line) ++*in->line;
            return l;
        };
    }
    return []() -> std::optional<std::string> {
        // The prompt is printed only when the input is a terminal, so that piped or redirected
        // lines do not fill the output with "> ".
        if (!(ov_engine().engine_flags & EF_NOT_TTY)) {
            display_text(DisplayStream::out, "> ");
        }
        std::string l;
        if (!std::getline(std::cin, l)) return std::nullopt;
        return l;
    };
}

// How a definition is shown: "name() {", the body, "}".
strvec function_listing(const UserFunction& function) {
    strvec lines = function_source(function);
    // Nine characters are "function " with its blank, so "function f() {" becomes "f() {". The
    // count depends on the first line that function_source writes.
    lines.front().erase(0, 9);
    return lines;
}

strvec listing_of(const std::vector<std::shared_ptr<const UserFunction>>& fns) {
    strvec lines;
    for (size_t i = 0; i < fns.size(); ++i) {
        strvec one = function_listing(*fns[i]);
        lines.insert(lines.end(), one.begin(), one.end());
        if (i + 1 < fns.size()) lines.emplace_back();
    }
    return lines;
}

int list_definitions(const std::string* name) {
    std::vector<std::shared_ptr<const UserFunction>> shown;
    if (name) {
        // An unknown name leaves the list empty and so ends in the same message as having no
        // functions at all.
        if (auto f = find_function(*name)) shown.push_back(f);
    } else {
        shown = functions().list;
    }
    if (shown.empty()) {
        if (warnings_on()) error_message(MSG_INFO, CATMSG(26869), name ? name->c_str() : "defined");
    } else {
        print_help(0, listing_of(shown));
    }
    return piped() ? -1 : 0;
}

int list_names() {
    strvec names;
    for (const auto& f : functions().list) names.push_back(f->name);
    std::sort(names.begin(), names.end());
    strvec lines;
    print_columns(names, 0, &lines);
    print_help(0, lines);
    return piped() ? -1 : 0;
}

int remove_functions(int argc, strvec& argv) {
    int i = 1;
    // One leading option word is skipped whatever its letter, which covers the "-d" of "function
    // -d f". Text from a message is not taken as an option, and a second word with "-" is treated
    // as a name.
    if (i < argc && !is_data(argv[i]) && !argv[i].empty() && argv[i][0] == '-') ++i;
    if (i >= argc) {
        error_message(MSG_WARNING, CATMSG(26857), argv[0].c_str());
        return -1;
    }
    for (; i < argc; ++i) {
        // For "*" the front of the list is read afresh in each round instead of walking it,
        // because remove_function erases the record and its callbacks may change the list too.
        if (argv[i] == "*") {
            while (!functions().list.empty()) remove_function(functions().list.front()->name);
        } else if (!remove_function(argv[i]) && warnings_on()) {
            error_message(MSG_INFO, CATMSG(26858), argv[i].c_str());
        }
    }
    return piped() ? -1 : 0;
}

// function -e name: the definition goes through the editor and is read back.
int edit_function(int argc, strvec& argv) {
    if (argc != 3) {
        error_message(MSG_WARNING, CATMSG(26859), argv[0].c_str());
        return -1;
    }
    const std::string& name = argv[2];
    // For a name not yet defined the editor gets the bare frame, "function name() {" and "}", made
    // from this record. The name is checked before the temporary file is opened, so a bad one
    // leaves nothing behind.
    UserFunction empty;
    std::shared_ptr<const UserFunction> f = find_function(name);
    if (!f) {
        if (!valid_function_name(name)) {
            error_message(MSG_WARNING, CATMSG(26849));
            return -1;
        }
        empty.name = name;
    }
    std::optional<TmpFile> tmp = open_tmp_file("funct");
    if (!tmp) {
        error_message(MSG_WARNING, CATMSG(26861), argv[0].c_str());
        return -1;
    }
    bool written = true;
    for (const std::string& l : function_source(f ? *f : empty))
        if (std::fprintf(tmp->file.get(), "%s\n", l.c_str()) < 0) written = false;
    // The stream is buffered, so a failed write may show only when it is closed; the result
    // therefore counts as much as those of fprintf. release() gives up ownership first, or the
    // holder would close the stream a second time.
    if (std::fclose(tmp->file.release()) != 0) written = false;
    int status = -1;
    if (!written) {
        error_message(MSG_SYS_ERROR, CATMSG(26897), tmp->name.c_str());
    } else if (run_editor(tmp->name.c_str(), nullptr, false) != 0) {
        error_message(MSG_WARNING, CATMSG(26862), tmp->name.c_str());
    } else {
        // The function changes only here, when the edited file is run as a script. If writing or
        // the editor fails, the earlier definition stays, the status stays -1, and the file is
        // still removed below.
        strvec words{"source", tmp->name};
        status = ov_source(2, words, nullptr);
    }
    (void)remove_tmp_file(tmp->name);
    return status;
}

int define_function(int argc, strvec& argv) {
    EngineState& st = ov_engine();
    const bool from_stdin = script_state().input == nullptr;
    // Commands that do not come from a script are refused without a message in these two states.
    if ((st.engine_flags & (EF_NO_REFRESH | EF_STARTUP)) && from_stdin) return -1;
    if (gui_windows_up() && argc < 2) return -1;
    for (int i = 1; i < argc; ++i) {
        // The words name a function or are its lines: text from a message
        // is never either, nor an option.
        if (is_data(argv[i])) {
            error_message(MSG_WARNING, CATMSG(36104), argv[0].c_str());
            return -1;
        }
    }
    // Removing reads no body, so the windows' command line takes it too;
    // they have no terminal to read a definition's lines from.
    if (argc >= 2 && argv[1] == "-d") return remove_functions(argc, argv);
    if (gui_windows_up() && from_stdin) {
        error_message(MSG_WARNING, CATMSG(27389));
        return -1;
    }
    if (argc < 2) return list_definitions(nullptr);
    if (argv[1].starts_with("-e")) return edit_function(argc, argv);

    // The parentheses may be attached to the name or stand apart: "f()" is found in the first
    // word, "f ()" through the second. Without them the command only shows a definition, and then
    // a second word is an error.
    const bool form = has_parens(argv[1]) || (argc > 2 && argv[2].starts_with("()"));
    if (!form) {
        if (argc > 2) {
            error_message(MSG_WARNING, CATMSG(26680), argv[0].c_str());
            return -1;
        }
        return list_definitions(&argv[1]);
    }
    // A first word that starts with "(" has no name before the parentheses.
    if (argv[1][0] == '(') {
        error_message(MSG_WARNING, CATMSG(26857), argv[0].c_str());
        return -1;
    }
    // The opening brace is the end of the first word that closes with "{", which may be the name's
    // own word: "f(){", "(){" and "{" are all found. What follows that word decides where the body
    // comes from.
    int brace = 1;
    while (brace < argc && (argv[brace].empty() || argv[brace].back() != '{')) ++brace;
    if (brace >= argc) {
        error_message(MSG_WARNING, CATMSG(26865));
        return -1;
    }
    // When the parentheses are a word of their own there is no "(" here, find gives npos and
    // substr keeps the whole word.
    const std::string name = argv[1].substr(0, argv[1].find('('));
    int status;
    if (brace + 1 < argc) {
        if (argv[brace + 1] == "}") {
            error_message(MSG_WARNING, CATMSG(26866));
            return -1;
        }
        int i = brace + 1;
        // Each word after the brace is handed out as one line, up to a word "}" or the end of the
        // command. The lambda moves i by reference, which works because load_functions uses it up
        // before this block ends.
        LineSource words = [&]() -> std::optional<std::string> {
            if (i >= argc || argv[i] == "}") return std::nullopt;
            return argv[i++];
        };
        int count = 0;
        status = load_functions(name, "}", name, words, count);
    } else {
        if (st.debug_level) debug_print("%s: loading \"%s\"\n", argv[0].c_str(), name.c_str());
        int count = 0;
        ScriptInput* in = script_state().input;
        status = load_functions(name, "}", in ? in->name : name, input_lines(), in && in->line ? *in->line : count);
    }
    // Success comes out as -1 when either side is piped, as it does for the listing and removing
    // branches.
    return status - ((st.engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) ? 1 : 0);
}

// One handler serves three command names and tells them apart by the word typed. "functions" is
// compared in full because "function" is a prefix of it.
int ov_function(int argc, strvec& argv, msg_group*) {
    const std::string& word = argv[0];
    if (word == "functions") return list_names();
    if (word.starts_with("un")) return remove_functions(argc, argv);
    return define_function(argc, argv);
}

int ov_shift(int argc, strvec& argv, msg_group*) {
    if (ov_engine().engine_flags & EF_INPUT_PIPED) return -1;
    FunctionFrame* frame = current_frame();
    // With only the name left in the frame there is nothing to shift. Piped input has been turned
    // away above, so piped() can only mean piped output here.
    if (!frame || frame->argv.size() < 2) return piped() ? 0 : -1;
    long n = 1;
    if (argc > 1) {
        // The folder's messages are not there yet, so no list can be taken.
        if (!is_data(argv[1]) && argv[1] == "-m") return -1;
        n = 0;
        for (char c : argv[1]) {
            // Reading stops at the first character that is not a digit, so "2x" counts as 2.
            if (c < '0' || c > '9' || n > 1000000000) break;
            n = n * 10 + (c - '0');
        }
    }
    // The name in argv[0] stays whatever is shifted. With f a b c, a shift of 2 keeps f c, and a
    // shift of 3 or more leaves only f.
    strvec kept{frame->argv[0]};
    if (n > 0 && static_cast<size_t>(n) + 1 < frame->argv.size())
        kept.insert(kept.end(), frame->argv.begin() + n + 1, frame->argv.end());
    frame->argv = std::move(kept);
    frame->flags |= FF_OWN_ARGV;
    // args_text is a joined copy of the arguments, so it has to be rebuilt whenever argv changes,
    // in the same form the FrameScope constructor gives it.
    frame->args_text.clear();
    for (size_t i = 1; i < frame->argv.size(); ++i) {
        if (i > 1) frame->args_text += ' ';
        frame->args_text += frame->argv[i];
    }
    return 0;
}

constexpr CommandEntry function_rows[] = {
    {"function", ov_function, 0},
    {"functions", ov_function, 0},
    {"unfunction", ov_function, 0},
    {"shift", ov_shift, 0},
};

// The body a function had before it was replaced or removed, so that
// saveopts can tell a start-up definition the user changed.
void keep_for_saving(const UserFunction& f) {
    keep_old_definition("function", f.name, vec_join(function_source(f), "\n"));
}

}  // namespace

const std::vector<std::shared_ptr<const UserFunction>>& function_list() { return functions().list; }

std::shared_ptr<const UserFunction> find_function(std::string_view name) {
    for (const auto& f : functions().list)
        if (f->name == name) return f;
    return nullptr;
}

bool valid_function_name(std::string_view name) {
    return !name.empty() && name.find_first_of(" \t|;1234567890*^$") == std::string_view::npos;
}

// Works on a record that nobody else sees until the whole body has been read, so every early
// return leaves the list as it was. Only the last steps replace the old record and announce the
// new one.
int load_functions(std::string_view name, std::string_view terminator, std::string_view source,
                   const LineSource& next, int& line_count) {
    if (!valid_function_name(name)) {
        error_message(MSG_WARNING, CATMSG(26849));
        return -1;
    }
    const std::string n(name);
    // A function hides the command of the same name. With windows up the user must agree, and any
    // answer but 1 cancels; otherwise the note is printed and the definition goes on. With
    // warnings off neither happens.
    if (warnings_on() && find_command(name)) {
        if (gui_windows_up()) {
            if (ask_confirm(8, CATMSG(26850), n.c_str()) != 1) return -1;
        } else {
            error_message(MSG_NOTE, CATMSG(26850), n.c_str());
        }
    }
    auto fn = std::make_shared<UserFunction>();
    fn->name = n;
    fn->help.push_back(str_format(CATMSG(26852), n.c_str()));

    // The first "#%" line opens the help block and the next one closes it; "#" lines between them
    // are stored without the "#". Any other line, even an empty one, ends the search for good, so
    // the block has to come before the first command. These lines stay in the body as well, and so
    // survive saving and editing.
    Help help = Help::before;
    bool nested = false;
    while (std::optional<std::string> raw = next()) {
        ++line_count;
        std::string& l = *raw;
        size_t col = 0, i = 0;
        // Indentation is measured in columns, a tab going on to the next multiple of 8: two blanks
        // and a tab give 8, not 3. The line is stored with that many blanks, so lines indented
        // with tabs and with blanks can be compared below.
        for (; i < l.size() && is_blank(l[i]); ++i) col = l[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
        l.erase(0, i);
        while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.pop_back();
        if (help != Help::done) {
            if (l.starts_with("#%"))
                help = help == Help::before ? Help::open : Help::done;
            else if (l.starts_with("#")) {
                if (help == Help::open) fn->help.push_back(l.substr(1));
            } else {
                help = Help::done;
            }
        }
        // The indentation is already gone, so an indented "}" ends the body too, as does any line
        // that merely begins with it. If the input ends first, what was read becomes the body.
        if (l.starts_with(terminator)) break;
        if (starts_definition(l)) {
            error_message(MSG_WARNING, CATMSG(26855), std::string(source).c_str(), line_count);
            nested = true;
            break;
        }
        fn->body.push_back(std::string(col, ' ') + l);
    }
    if (nested) return -1;

    // The white space all lines begin with goes.
    if (!fn->body.empty()) {
        // Starts from the length of the first line and shrinks with each line: indents of 4, 8 and
        // 4 leave 4 to cut, so the second line keeps 4. An empty line shares no white space, so
        // with one in the body nothing is cut.
        size_t common = fn->body[0].size();
        for (const std::string& l : fn->body) {
            size_t k = 0;
            while (k < common && k < l.size() && l[k] == fn->body[0][k] && is_blank(l[k])) ++k;
            common = k;
        }
        if (common > 0)
            for (std::string& l : fn->body) l.erase(0, common);
    }

    auto& list = functions().list;
    // The old text has to be saved before erase_if drops the record. Erasing and appending, rather
    // than replacing in place, is what moves a redefined function to the end.
    if (auto old = find_function(n)) keep_for_saving(*old);
    std::erase_if(list, [&](const auto& f) { return f->name == n; });
    list.push_back(std::move(fn));
    // Comes last, so the callbacks already find the new record. The name is passed from n because
    // fn has been moved away.
    announce(n, 1);
    return 0;
}

bool remove_function(std::string_view name) {
    auto& list = functions().list;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& f) { return f->name == name; });
    if (it == list.end()) return false;
    // The caller's view may point into the very record that is erased, as it does when "*" removes
    // everything, so the name is copied before the erase and name is not used after it.
    const std::string n = (*it)->name;
    keep_for_saving(**it);
    list.erase(it);
    announce(n, 2);
    return true;
}

// All refusals, and the help, come before the first change of state. From then on each change is
// tied to a local object, and these are destroyed in reverse order: the outer input comes back,
// the body's stream closes, the depth falls, and the frame is popped.
int call_function(const std::shared_ptr<const UserFunction>& function, int argc, strvec& argv,
                  msg_group* group) {
    if (!function || argc < 1 || argv.empty()) return -1;
    if (argc > 1 && argv.size() > 1 && argv[1] == "-?") return print_help(0, function->help);
    FunctionFrames& frames = function_frames();
    // depth is counted apart from the stack because frames are also pushed for things that are not
    // function calls. With 99 calls in progress one more is allowed; with 100 it is refused.
    if (frames.depth + 1 > function_max_depth) {
        error_message(MSG_ERROR, CATMSG(26871), function->name.c_str());
        return -1;
    }
    if (!get_var("recursive")) {
        // The whole stack is searched, not just the newest frame, so f calling g calling f is
        // refused as well.
        for (const FunctionFrame& f : frames.stack) {
            if (f.name == function->name) {
                error_message(MSG_WARNING, CATMSG(26872), function->name.c_str());
                return -1;
            }
        }
    }
    // The record is held for the call, so that the body stays while it runs
    // even when the function is removed or defined again by it.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the hold
    std::shared_ptr<const UserFunction> held = function;
    // argc may be smaller than the vector; words beyond it do not become parameters.
    const auto used = static_cast<std::ptrdiff_t>(std::min<size_t>(argv.size(), static_cast<size_t>(argc)));
    strvec words(argv.begin(), argv.begin() + used);
    // On the receiving side of a pipe the messages that came along are the
    // call's input.
    std::optional<std::string> piped_in;
    // The hook may be unset; the frame then has no input text, just as for a call that is not
    // piped into.
    if (const VarHooks& h = var_hooks(); (ov_engine().engine_flags & EF_INPUT_PIPED) && h.msg_group_text)
        piped_in = h.msg_group_text(group);
    FrameScope frame(std::move(words), std::move(piped_in));
    struct Depth {
        FunctionFrames& frames;
        Depth(FunctionFrames& f) : frames(f) { ++frames.depth; }
        ~Depth() { --frames.depth; }
    } depth(frames);
    std::optional<TaskScope> task;
    // The depth has been raised already, so 1 means the outermost call; nested calls run within
    // its task.
    if (frames.depth == 1) task.emplace(TASK_START | TASK_QUIET, nullptr, 0);

    // The body is the input while it runs, so a definition inside it reads
    // the lines that follow in the body.
    ScriptState& ss = script_state();
    EngineState& st = ov_engine();
    constexpr uint32_t script_bits = EF_SCRIPT_INPUT | EF_SCRIPT;
    instream_ptr in = instream_open(word_texts(held->body));
    int line = 0;
    ScriptInput input{held->name, in.get(), &line};
    // Holds the outer input and the two script bits as they were before the call. Only those bits
    // are put back, so other engine flags changed by the body keep their new values. Being
    // declared after input, it stops ss.input from pointing at input before that is destroyed.
    struct Restore {
        ScriptState& ss;
        EngineState& st;
        ScriptInput* const outer;
        const uint32_t bits;
        ~Restore() {
            ss.input = outer;
            st.engine_flags = (st.engine_flags & ~script_bits) | bits;
        }
    } restore{ss, st, ss.input, st.engine_flags & script_bits};
    ss.input = &input;
    st.engine_flags |= script_bits;
    return read_script(held->name, *in, line, group);
}

strvec function_source(const UserFunction& function) {
    strvec lines;
    // function_listing cuts a fixed number of characters off this line, so the two must change
    // together.
    lines.push_back("function " + function.name + "() {");
    // The four blanks are common to all lines, so load_functions takes them off again when the
    // text is read back.
    for (const std::string& l : function.body) lines.push_back("    " + l);
    lines.emplace_back("}");
    return lines;
}

namespace {

bool function_defined(const char* name) { return name && find_function(name) != nullptr; }

}  // namespace

void register_function_commands() {
    register_commands(function_rows);
    // The hooks of the start and of the end run when these are defined (a
    // lookup given before stands).
    if (!startup_seams().function_exists) startup_seams().function_exists = function_defined;
    exit_set_function_lookup(function_defined);
}
