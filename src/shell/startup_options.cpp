/*
 * Turns the program's argument vector into engine flags and a CmdLineOptions record, in two
 * passes. prescan_options goes first: it changes long words to letters in place, removes the
 * window options and picks up what must be known early, such as the library directory.
 * parse_options then runs a MainPass over the same vector and handles the letters one by one. Both
 * passes use takes_word to decide which words are values, so they agree on where the options end.
 * A usage error prints its text and leaves through startup_exit, which does not return.
 */
#include "shell/startup_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/function_frame.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/var_effects.h"

namespace {

// The headers-only start leaves the full-screen mode.
constexpr uint32_t ef_fullscreen = 0x800;

// Several words may share a letter ("-carbon", "-cc" and "-copy" all give "-c"), so the code after
// the mapping deals in letters alone. A new letter also needs a case in MainPass::letter and, if
// it takes a value, a place in value_letters.
constexpr LongOption long_options[] = {
    {"-acceptCommands", "-4"},
    {"-acceptFolders", "-1"},
    {"-attach", "-A"},
    {"-bcc", "-b"},
    {"-blindcarbon", "-b"},
    {"-blind", "-b"},
    {"-carbon", "-c"},
    {"-cc", "-c"},
    {"-command", "-e"},
    {"-copy", "-c"},
    {"-curses", "-V"},
    {"-debug", "-d"},
    {"-direct", "-D"},
    {"-draft", "-h"},
    {"-echo", "-E"},
    {"-execute", "-e"},
    {"-evaluate", "-e"},
    {"-eval", "-e"},
    {"-file", "-F"},
    {"-filter", "-j"},
    {"-folder", "-f"},
    {"-fullscreen", "-V"},
    {"-gui", "-g"},
    {"-headerfile", "-h"},
    {"-headers", "-H"},
    {"-help", "-?"},
    {"-initialize", "-I"},
    {"-init", "-I"},
    {"-interactive", "-i"},
    {"-interact", "-i"},
    {"-library", "-L"},
    {"-lib", "-L"},
    {"-mailbox", "-m"},
    {"-message", "-h"},
    {"-offerCommands", "-3"},
    {"-offerFolders", "-0"},
    {"-nofilter", "-J"},
    {"-noheaders", "-N"},
    {"-noindex", "-X"},
    {"-noinitialize", "-n"},
    {"-noinit", "-n"},
    {"-notempfile", "-D"},
    {"-picky", "-P"},
    {"-plate", "-p"},
    {"-readonly", "-r"},
    {"-receive", "-G"},
    {"-refuseCommands", "-5"},
    {"-refuseFolders", "-2"},
    {"-send", "-U"},
    {"-shell", "-S"},
    {"-source", "-F"},
    {"-subject", "-s"},
    {"-template", "-p"},
    {"-timeout", "-T"},
    {"-tool", "-t"},
    {"-unedited", "-U"},
    {"-user", "-u"},
    {"-verbose", "-v"},
    {"-version", "-\x15"},
    {"-visual", "-V"},
    {"-ovlib", "-L"},
};

struct UsageRow {
    const char* option;
    const char* text;
};

// Printed in this order by the long form of print_usage. The table is separate from long_options,
// so a change to an option's word has to be made in both.
constexpr UsageRow usage_rows[] = {
    {"-acceptFolders", "act as server for requests to open folders"},
    {"-attach [type:]file", "attach a file of the optional type"},
    {"-bcc \"blind-carbon addresses\"", "specify blind-carbon recipients"},
    {"-cc \"carbon-copy addresses\"", "specify carbon-copy recipients"},
    {"-debug", "activate verbose debugging output"},
    {"-direct", "pass redirected input direct to MTA"},
    {"-draft draft-file", "read a prepared draft of a message"},
    {"-echo", "disable cbreak mode tty processing"},
    {"-eval[!] \"command\"", "execute the given Orvex command"},
    {"-filter", "apply message filters on startup"},
    {"-folder [folder]", "open the named folder on startup"},
    {"-gui", "start Orvex in gui (X Window) mode"},
    {"-headers[:adfmnoprsu]", "display header summaries only"},
    {"-help", "print this usage message"},
    {"-init[!] init-file", "initialize from the named file"},
    {"-interact", "force interactive mode"},
    {"-lib library-directory", "specify Orvex library location"},
    {"-mailbox system-mailbox", "specify system mailbox location"},
    {"-offerFolders", "request that another Orvex open my folders"},
    {"-nofilter", "do not apply message filters"},
    {"-noheaders", "do not display header summaries"},
    {"-noinit[!]", "do not read initialization files"},
    {"-picky", "do not supply From: or Date: to MTA"},
    {"-readonly", "do not allow updates to the folder"},
    {"-receive", "receive mail on stdin and filter it"},
    {"-refuseFolders", "do not act as server for folder requests"},
    {"-send[!]", "send immediately (with -draft)"},
    {"-shell[!]", "run shell even if there is no mail"},
    {"-source script-file", "read commands from the named file"},
    {"-subject \"subject-string\"", "specify message subject"},
    {"-template template-name", "read a template for a message"},
    {"-timeout seconds", "time between mail checks (GUI mode)"},
    {"-user [user]", "set user name to given user"},
    {"-verbose", "MTA sends messages verbosely"},
    {"-version", "print version information and exit"},
};

// The letters that take the next word as their value.
constexpr std::string_view value_letters = "AFIbcefhpsuLmT";

bool is_option(const std::string& w) {
    // A lone "-" counts as an option word too; it has no letters, so the passes step over it.
    // takes_word makes its own exception for "-f -".
    return !w.empty() && w[0] == '-';
}

// The long word's letter form.  A word written with two dashes, as GNU
// programs take their long options ("--help", "--version"), is the word
// with one.
void to_letters(std::string& w) {
    // The length test leaves a bare "--" with both its dashes.
    if (w.size() > 2 && w[0] == '-' && w[1] == '-') w.erase(0, 1);
    map_long_options(w, long_options);
}

// What an option serves that this build does not have yet.
enum class Missing { sending, serving };

// The options of the features not built, by letter, with the long word
// that names them in the reports.  The sending options count only while
// no sender is installed (StartupSeams::send_from_command_line).
struct UnbuiltOption {
    char letter;
    const char* word;
    Missing feature;
};

constexpr UnbuiltOption unbuilt_options[] = {
    {'A', "-attach", Missing::sending},
    {'b', "-bcc", Missing::sending},
    {'c', "-cc", Missing::sending},
    {'D', "-direct", Missing::sending},
    {'h', "-draft", Missing::sending},
    {'P', "-picky", Missing::sending},
    {'p', "-template", Missing::sending},
    {'s', "-subject", Missing::sending},
    {'U', "-send", Missing::sending},
    {'v', "-verbose", Missing::sending},
    {'0', "-offerFolders", Missing::serving},
    {'1', "-acceptFolders", Missing::serving},
    {'2', "-refuseFolders", Missing::serving},
    {'3', "-offerCommands", Missing::serving},
    {'4', "-acceptCommands", Missing::serving},
    {'5', "-refuseCommands", Missing::serving},
};

bool sending_built() {
    return static_cast<bool>(startup_seams().send_from_command_line);
}

// Whether the letter takes the word at `next` (which may be past the end).
bool takes_word(char letter, const strvec& argv, size_t next) {
    if (value_letters.find(letter) == std::string_view::npos || next >= argv.size()) return false;
    // For the other value letters the next word is the value even when it begins with a dash: "-e
    // -x" runs "-x". The values of f and u may be left out, so there an option word is not taken:
    // in "-f -N" the N stays an option.
    if (letter != 'f' && letter != 'u') return true;
    const std::string& w = argv[next];
    return !is_option(w) || (letter == 'f' && w == "-");
}

std::string command_name(const strvec& argv) {
    if (argv.empty() || argv[0].empty()) return "orvex";
    return std::string(file_basename(argv[0]));
}

void enter_gui_level() {
    EngineState& st = ov_engine();
    // The kind is set only while the front end is still the terminal, so a repeated call does not
    // put windows that are further along back to windows_starting.
    if (gui_on_terminal()) front_end_set_kind(FrontEndKind::windows_starting);
    st.engine_flags |= EF_GUI_READY;
}

// The main pass over one vector.
class MainPass {
public:
    explicit MainPass(strvec& argv) : argv_(argv), name_(command_name(argv)) {}

    CmdLineOptions run() {
        EngineState& st = ov_engine();
        size_t i = 1;
        while (i < argv_.size() && is_option(argv_[i])) {
            // Works on a copy, so this pass leaves the words of argv as they are.
            std::string w = argv_[i];
            to_letters(w);
            // next_ is the first word not yet used, and each value taken moves it on. For "-eF cmd
            // file" at i = 1 it starts at 2; e takes word 2, F takes word 3, and the loop goes on
            // at 4.
            next_ = i + 1;
            for (size_t k = 1; k < w.size(); ++k) {
                const char c = w[k];
                // A "!" belongs to the letter before it, which has already seen it through `bang`.
                if (c == '!') continue;
                const bool bang = k + 1 < w.size() && w[k + 1] == '!';
                if (c == 'H') {
                    // The letters after ":" end the word.
                    const bool letters = k + 1 < w.size() && w[k + 1] == ':';
                    // "-H:an" passes on ":an" and ends the word; a plain "-H" stands for ":a", and
                    // the letters after it are still options.
                    headers_only(letters ? w.substr(k + 1) : ":a");
                    if (letters) break;
                    continue;
                }
                letter(c, bang);
            }
            i = next_;
        }
        // Checked after the loop because -U may come before the -h or -p that names the draft.
        if ((o_.flags & CLO_SEND_NOW) && !o_.draft) usage_error(CATMSG(27093));
        strvec rest(argv_.begin() + static_cast<std::ptrdiff_t>(std::min(i, argv_.size())),
                    argv_.end());
        if ((st.engine_flags & EF_SEND_MODE) && !rest.empty() && !sending_built()) {
            print(CATMSG(27521), name_.c_str(), rest[0].c_str());
            startup_exit(2);
        }
        // The flag is read only now, when the options have had their say: the prescan sets it for
        // words left over on a terminal, and "-S!" clears it again, which makes those words
        // arguments instead of recipients.
        if (st.engine_flags & EF_SEND_MODE) {
            o_.recipients = std::move(rest);
        } else if (!rest.empty()) {
            // The program name goes in front as word 0, so "-S! a b" leaves a frame with the words
            // orvex, a, b and the text "a b". The text has to be built before the words are moved
            // into the frame. The frame is not taken off the stack here.
            rest.insert(rest.begin(), "orvex");
            FunctionFrame f;
            f.name = rest[0];
            for (size_t n = 1; n < rest.size(); ++n) f.args_text += (n > 1 ? " " : "") + rest[n];
            f.argv = std::move(rest);
            function_frames().stack.push_back(std::move(f));
        }
        // Moves the result out, so run works once for each MainPass.
        return std::move(o_);
    }

private:
    [[noreturn]] void usage_error(const char* text) {
        print(text, name_.c_str());
        startup_exit(2);
    }

    // An option of the terminal's own composing, refused in the windows.
    void terminal_only(const char* text) {
        if (!gui_on_terminal()) usage_error(text);
    }

    std::optional<std::string> value(char letter) {
        // Moving next_ on here is what keeps two value letters in one word from getting the same
        // value.
        if (!takes_word(letter, argv_, next_)) return std::nullopt;
        return argv_[next_++];
    }

    std::string required(char letter) {
        std::optional<std::string> v = value(letter);
        // print_usage ends the program, so the value below is present whenever that line is
        // reached.
        if (!v) print_usage(name_, true, 2);
        return *v;
    }

    void second_folder(const char* text) {
        if (o_.folder) usage_error(text);
    }

    void headers_only(const std::string& letters) {
        // In the window interface the option is reported and dropped, and the start goes on; the
        // terminal-only options end the program instead.
        if (!gui_on_terminal()) {
            print(CATMSG(27080), name_.c_str());
            init_state().hdrs_only_arg.reset();
            return;
        }
        // The script test "hdrs_only" reads this same field, so it is true from here on.
        init_state().hdrs_only_arg = letters;
        ov_engine().engine_flags &= ~ef_fullscreen;
        o_.folder_letters += "-N -r ";
    }

    // Refuses an option of a feature this build does not have: its report,
    // then the end with the status of a usage error.
    void refuse_unbuilt(char c) {
        for (const UnbuiltOption& row : unbuilt_options) {
            if (row.letter != c) continue;
            // With a sender installed the letter goes back to the switch in `letter` and is
            // handled as usual; the serving rows have no such way out.
            if (row.feature == Missing::sending && sending_built()) return;
            switch (row.feature) {
                case Missing::sending:
                    print(CATMSG(27520), name_.c_str(), row.word);
                    break;
                case Missing::serving:
                    print(CATMSG(27523), name_.c_str(), row.word);
                    break;
            }
            startup_exit(2);
        }
    }

    void letter(char c, bool bang) {
        EngineState& st = ov_engine();
        // Comes before the switch, so a refused option takes no value and sets no flag.
        refuse_unbuilt(c);
        switch (c) {
            case 'A':
                terminal_only(CATMSG(27072));
                o_.attachment = required(c);
                st.engine_flags |= EF_SEND_MODE;
                break;
            case 'b':
                terminal_only(CATMSG(27073));
                o_.bcc = required(c);
                st.engine_flags |= EF_SEND_MODE;
                break;
            case 'c':
                terminal_only(CATMSG(27074));
                o_.cc = required(c);
                st.engine_flags |= EF_SEND_MODE;
                break;
            case 'D':
                terminal_only(CATMSG(27075));
                // Counts only if the input is redirected at this point. As -i clears EF_NOT_TTY,
                // "-i -D" leaves the flag unset while "-D -i" sets it.
                if (st.engine_flags & EF_NOT_TTY) o_.flags |= CLO_DIRECT;
                break;
            case 'd':
                st.debug_level = 2;
                break;
            case 'E':
                st.engine_flags |= EF_TERM_MODES;
                break;
            case 'e': {
                std::optional<std::string> v = value(c);
                if (!v) usage_error(CATMSG(27077));
                try {
                    // Each -e adds a command, kept in the order given. Running out of memory ends
                    // with status 1, apart from the 2 of usage errors.
                    o_.commands.push_back(std::move(*v));
                } catch (const std::bad_alloc&) {
                    print(CATMSG(27076), name_.c_str());
                    startup_exit(1);
                }
                if (bang) o_.script_flags |= SCRIPT_COMMANDS_BANG;
                break;
            }
            case 'F': {
                std::optional<std::string> v = value(c);
                if (!v) usage_error(CATMSG(27078));
                o_.source_file = make_absolute(*v);
                if (bang) o_.script_flags |= SCRIPT_SOURCE_BANG;
                o_.folder_letters += "-N ";
                break;
            }
            case 'N':
                o_.folder_letters += "-N ";
                break;
            case 'f': {
                second_folder(CATMSG(27079));
                std::optional<std::string> v = value(c);
                o_.folder = v ? *v : "&";
                o_.folder_named = true;
                if (v && *v == "-") {
                    // The folder is read from standard input into a private
                    // copy (at the start, see engine_main).
                    o_.folder_from_stdin = true;
                    // Replaces what an earlier option chose: "-n -f -" ends with mode 1, but "-f -
                    // -n" ends with 0.
                    o_.init_mode = 1;
                }
                break;
            }
            case 'G':
                // Reads standard input as "-f -" does, but leaves folder_named and init_mode
                // alone.
                o_.folder = "-";
                o_.folder_from_stdin = true;
                o_.folder_letters += "-f ";
                break;
            case 'j':
                o_.folder_letters += "-f ";
                break;
            case 'J':
                o_.folder_letters += "-F ";
                break;
            case 'I': {
                std::optional<std::string> v = value(c);
                if (!v) usage_error(CATMSG(27083));
                o_.init_file = make_absolute(*v);
                // Lowers the mode only from 1 or more, so the -1 of an earlier "-n!" is kept.
                if (bang && o_.init_mode >= 1) o_.init_mode = 0;
                break;
            }
            case 'i':
                st.engine_flags &= ~EF_NOT_TTY;
                break;
            // The prescan has already kept these values. They are taken again here so that next_
            // passes them and they are not read as options or left-over words.
            case 'L':
            case 'm':
                (void)required(c);
                break;
            case 'n':
                o_.init_mode = bang ? -1 : 0;
                break;
            case 'P':
                st.engine_flags |= EF_PICKY;
                break;
            case 'p':
                terminal_only(CATMSG(27081));
                // A template is a draft with this flag set; draft() takes the file name for both
                // -p and -h.
                o_.template_flag = true;
                draft();
                break;
            case 'h':
                draft();
                break;
            case 'r':
                o_.folder_letters += "-r ";
                break;
            case 'S':
                shell(bang);
                break;
            case 'T': {
                const int64_t n = value_number(required(c));
                // Held within 1 and INT32_MAX before it is narrowed to 32 bits: "0" gives 1, and
                // "99999999999" gives 2147483647.
                var_words().timeout =
                    n <= 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
                enter_gui_level();
                shell(bang);
                break;
            }
            case 't':
                enter_gui_level();
                shell(bang);
                break;
            case 's':
                terminal_only(CATMSG(27085));
                o_.subject = required(c);
                st.engine_flags |= EF_SEND_MODE;
                break;
            case 'U':
                terminal_only(CATMSG(27086));
                o_.flags |= CLO_SEND_NOW;
                if (bang) o_.flags |= CLO_SEND_BANG;
                break;
            case 'u': {
                second_folder(CATMSG(27087));
                std::optional<std::string> v = value(c);
                // Only the spool file is that user's; who the engine runs as
                // stays the invoker.
                o_.folder = init_state().spool_dir + "/" + (v ? *v : "root");
                break;
            }
            case 'v':
                terminal_only(CATMSG(27091));
                o_.flags |= CLO_VERBOSE;
                break;
            case 'X':
                o_.folder_letters += "-X ";
                break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
                break;
            case version_letter:
                (void)print_version();
                // EF_GUI_READY may come from any option word the prescan went over, even a later
                // one. So "-version" alone ends with status 0, while "-version -S" prints the
                // version and goes on.
                if (!(st.engine_flags & EF_GUI_READY)) startup_exit(0);
                break;
            case '?':
                // Needs no break, since print_usage ends the program.
                print_usage(name_, false, 0);
            default:
                print(CATMSG(27092), name_.c_str(), c);
                print_usage(name_, false, 2);
        }
    }

    void draft() {
        terminal_only(CATMSG(27082));
        o_.draft = required('h');
        ov_engine().engine_flags |= EF_SEND_MODE;
    }

    void shell(bool bang) {
        EngineState& st = ov_engine();
        st.engine_flags |= EF_GUI_READY;
        // Clears send mode only as it stands now; an option such as -s after "-S!" sets it again.
        if (bang) st.engine_flags &= ~EF_SEND_MODE;
    }

    strvec& argv_;
    const std::string name_;
    size_t next_ = 0;
    CmdLineOptions o_;
};

}  // namespace

std::span<const LongOption> long_command_options() {
    return long_options;
}

void startup_exit(int status) {
    // Sends out what print has left in the buffer before the front end is taken down and the
    // process ends.
    std::fflush(stdout);
    gui_cleanup();
    gui_exit(status);
}

void print_usage(const std::string& name, bool short_form, int status) {
    print(CATMSG(27065), name.c_str(), CATMSG(27066));
    // The short form, used when a required value is missing, stops after the heading and one more
    // message; the long form goes on to the table.
    if (short_form) {
        print(CATMSG(27069), name.c_str());
        startup_exit(status);
    }
    print("%s", CATMSG(27070));
    for (const UsageRow& row : usage_rows) print("    %-38s%s\n", row.option, row.text);
    print("\n%s\n", CATMSG(27071));
    startup_exit(status);
}

PrescanResult prescan_options(strvec& argv, bool windowed) {
    EngineState& st = ov_engine();
    if (windowed && gui_on_terminal()) front_end_set_kind(FrontEndKind::windows_starting);
    PrescanResult r;
    size_t i = 1;
    while (i < argv.size() && is_option(argv[i])) {
        // A reference into argv, so the changes below stay for the main pass. The erase of a whole
        // word makes it invalid, which is why that branch goes straight to the next round.
        std::string& w = argv[i];
        to_letters(w);
        if (w == "-g" || w == "-t") {
            enter_gui_level();
            argv.erase(argv.begin() + static_cast<std::ptrdiff_t>(i));
            // i stays put, because the following word has moved into this place.
            continue;
        }
        // Plays the part of next_ in MainPass. Values must be stepped over here too, or the "-g"
        // in "-e -g" would be removed as an option although it is the command.
        size_t next = i + 1;
        for (size_t k = 1; k < w.size(); ++k) {
            const char c = w[k];
            // Ends the whole prescan at once: later words are not mapped or looked at, and the
            // test for left-over words below is passed by.
            if (c == 'R') return r;
            // What follows ":" are header letters, not options; in "-H:de" the d must not turn on
            // debugging, nor the e take the next word.
            if (c == 'H' && k + 1 < w.size() && w[k + 1] == ':') break;
            if (c == 'g' || c == 't') {
                // Gone from the word, so the main pass does not see them again.
                enter_gui_level();
                // The next letter slides into position k, and the step back lets the loop's ++k
                // land on it. k is at least 1, so it cannot wrap. "-gS" becomes "-S", and "-gt"
                // becomes "-", which the main pass steps over.
                w.erase(k--, 1);
                continue;
            }
            // Set already here, so that the main pass finds the flag whatever the order of the
            // options; for -e this is the one place that sets it.
            if (c == 'S' || c == 'e') st.engine_flags |= EF_GUI_READY;
            if (c == 'T') enter_gui_level();
            if (c == 'd') st.debug_level = 2;
            if (!takes_word(c, argv, next)) continue;
            // The last -L or -m given wins, as each one replaces the value before it.
            if (c == 'L') r.library_dir = argv[next];
            if (c == 'm') r.mailbox = argv[next];
            ++next;
        }
        i = next;
    }
    // Words left after the options are taken for recipients, so "orvex user1" starts in send mode.
    // The test waits for the end of the loop because a -g, -t or -T in any of the words selects
    // the windows, where this does not apply.
    if (i < argv.size() && gui_on_terminal()) st.engine_flags |= EF_SEND_MODE;
    return r;
}

CmdLineOptions parse_options(strvec& argv) {
    return MainPass(argv).run();
}
