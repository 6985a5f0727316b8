#pragma once
// The engine's command-line options: a first pass before the
// initialisation (prescan_options) and the main pass after it
// (parse_options), which fills CmdLineOptions.
//
// Options are words beginning with "-", each holding one or more letters
// ("-nS" is -n and -S); "!" right after a letter changes its meaning ("-e!",
// "-n!").  A letter that takes a value takes the next word, whatever it
// begins with; -f and -u take it only when it does not begin with "-" (for
// -f the word "-" itself, standard input, is taken).  Long words are first
// rewritten to their letter form by prefix, in the table's order
// ("-blind" and "-blindcarbon" are "-b", "-eval" and "-evaluate" "-e",
// "-noinit!" "-n!").  The options end at the first word that does not begin
// with "-"; the words after them are the recipients in sending mode, else
// the positional parameters of the top level.
//
// A word written with two dashes is the long word with one, as GNU
// programs take theirs: "--help", "--version", "--eval".
//
// The program ends from here for -help (status 0), -version (0, unless the
// engine is to go on: -S, -e, -g, -t or -T), a usage error (2, after the
// report and the usage), an option of a feature this build does not have
// (2, after a report that says so: composing and sending while no sender
// is installed, the folder and command servers of -0 to -5) and a library directory or
// mailbox that does not exist (1).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "general/strvec.h"
#include "shell/cparse.h"

// Bits of CmdLineOptions::flags.
enum : uint32_t {
    CLO_SEND_BANG = 0x2,   // -U!
    CLO_VERBOSE = 0x200,   // -v: the transport delivers verbosely
    CLO_DIRECT = 0x400,    // -D: redirected input goes to the transport as it is
    CLO_SEND_NOW = 0x800,  // -U: send at once
};

// Bits of CmdLineOptions::script_flags.
enum : uint32_t {
    SCRIPT_SOURCE_BANG = 0x1,    // -F!: the command loop follows the script
    SCRIPT_COMMANDS_BANG = 0x2,  // -e!: the command loop follows the commands
};

// The letter that -version stands for.
inline constexpr char version_letter = '\x15';

struct CmdLineOptions {
    uint32_t flags = 0;
    std::optional<std::string> init_file;    // -I, absolute
    std::optional<std::string> source_file;  // -F, absolute
    uint32_t script_flags = 0;
    strvec commands;                    // -e, in order
    std::optional<std::string> folder;  // -f, -G, -u
    bool folder_named = false;          // -f named it: failing to open it ends the start
    std::optional<std::string> draft;   // -h, -p
    std::string folder_letters;         // options of the first folder command
    std::optional<std::string> subject;
    std::optional<std::string> cc;
    std::optional<std::string> bcc;
    std::optional<std::string> attachment;
    // 1: system.rc and the user's start-up file; 0 (-n): system.rc only;
    // -1 (-n!): neither.
    int init_mode = 1;
    bool folder_from_stdin = false;  // -f -, -G
    bool template_flag = false;      // -p
    bool quiet = false;              // no start-up banner
    strvec recipients;               // sending mode: the words after the options
};

// What the first pass found for the steps before the initialisation.
struct PrescanResult {
    std::optional<std::string> library_dir;  // the word of -L
    std::optional<std::string> mailbox;      // the word of -m
};

// The long option words and their letter forms, in the order they are
// tried.
[[nodiscard]] std::span<const LongOption> long_command_options();

// The first pass, over the option words (each rewritten to its letter form
// in `argv`).  Makes the front end's kind windows_starting when `windowed` (the window application)
// and for -g, -t and -T; sets EF_GUI_READY for -S, -e, -g, -t and -T; the
// debug level for -d; and EF_SEND_MODE when words follow the options and
// the kind is still the terminal's.  The words "-g" and "-t" are removed from `argv`, and
// the letters g and t from longer words.  -R ends the pass.  A vector of one
// word changes nothing but the user-interface level.
PrescanResult prescan_options(strvec& argv, bool windowed = false);

// The main pass.  Fills the options, sets the engine flags the letters
// name, and pushes the positional parameters (a frame named "orvex") when
// words follow the options outside sending mode.  In the window interface
// (a kind other than the terminal) the options that compose a message in the terminal are
// refused.  May end the program (see above).
CmdLineOptions parse_options(strvec& argv);

// Prints the usage with `name` as the program's name and ends the program
// with `status`: the short form names the option that shows the rest, the
// full form lists every option.
[[noreturn]] void print_usage(const std::string& name, bool short_form, int status);

// Ends the program with `status` before the start-up files ran: no exit
// hooks, output flushed.
[[noreturn]] void startup_exit(int status);
