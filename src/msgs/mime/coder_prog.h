#pragma once
// Coder and viewer programs: choosing the program of the attachment types
// configuration (msgs/attach_types.h) for a part and a direction, opening
// the way its data flows, and reporting how the program ended.
//
// The coders whose commands the general library knows ("mimencode -b -u"
// and the rest, msgs/dpfilter.h) run inside the engine.  Any other program
// is started from an argument vector: its command's words as the user's
// configuration writes them, with "%s" in a word standing for the file.
// The file's name, and whatever a part's values put into a command
// (msgs/mime_params.h expand_part_command), stay inside their words; no
// shell reads them.  A viewer written ":command" is a command line of the
// engine, run as the same words.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"
#include "msgs/mime/dpfilter.h"

struct attach_rec;

// The program chosen for a part.
struct coder_run {
    // -1: refused (`error` says why, to be reported at `level`); 0: nothing
    // to run in a direction (a viewer, or no program: the data is copied as
    // it stands); 1: a coder ready.
    int check_state = -1;
    bool has_program = false;
    std::string command;  // the command as configured, markers taken off
    std::string error;
    int level = 0;
    bool input_pipe = false;                // the data goes to the program's standard input
    bool output_pipe = false;               // the program's standard output is the result
    bool internal = false;                  // an engine command line
    const filter_entry* builtin = nullptr;  // the coder inside the engine, when it is one
    // An outside program or an engine command line: its words, "%s" in a
    // word standing for the file until it runs.
    strvec words;
    bool needs_file = false;  // a word holds "%s"
};

// Chooses the program.  Mode 'w' writes data into the decoder of the named
// encoding (detaching), 'r' reads data through the encoder of the part's
// encoding or its type's default (sending), 'x' shows the file with the
// viewer of the type (for a coder name, with the coder's encoder).  The name
// is a CODE name (`is_code`) or a type name; without one the part gives its
// encoding or its data type.  `file` is the file the program works on
// (none: the part's file, else its name).  Without an entry a viewer is
// refused and a coder is no program.  A program that fails its check, an
// engine command as an encoder, a "%s" with no file known, or a coder whose
// pipes do not fit the direction (it then wants the data in a file of its
// own) is refused.  In mode 'r' a part whose encoding has a usable encoder
// takes that encoding.
[[nodiscard]] coder_run coder_prog(bool is_code, attach_rec* part, std::string_view name,
                                   std::string_view file, char mode);

// Where a decoder's output goes while a part is written out: the bytes of
// the part as they stand in the folder go in, the file `path` fills.
class coder_sink {
public:
    virtual ~coder_sink() = default;
    // Takes the next bytes; false once writing failed.
    virtual bool write(std::string_view bytes) = 0;
    // Finishes: the file complete.  Returns the program's status (0 for a
    // built-in coder and for a copy) or -1 when finishing failed (reported);
    // `errors` receives the errors a built-in decoder tolerated.
    virtual int close(int64_t& errors) = 0;
};

// Opens the way into `path` for the run (mode 'w'): through the built-in
// coder, through a program that gets the data on its standard input (or,
// without an input pipe, in a file of its own named by "%s"), or, for a run
// with no program, straight into the file.  A program's error output goes
// to `error_file`.  Null after a report when the run was refused or the
// file cannot be opened.
[[nodiscard]] std::unique_ptr<coder_sink> open_coder_pipe(coder_run& run, const std::string& path,
                                                          const std::string& error_file);

// Runs a viewer on `file` (the run of mode 'x'): an engine command through
// the hook below, an outside program with the file as one word of its
// vector (or on its standard input).  Returns the command's or program's
// status, -1 when it could not run (reported).
int run_viewer(coder_run& run, const std::string& file, const std::string& error_file);

// Runs a viewer that shows a part as text (a run of mode 'x' that is an
// outside program) without a terminal: the file `input` is its standard
// input, or its "%s" word where it has one; its standard output fills the
// file `output` and its error output goes to `error_file`.  Returns the
// program's status (128 plus the signal for one killed), or -1 when it
// could not be started (errno says why; nothing is reported: the caller
// shows the part another way).
[[nodiscard]] int run_text_viewer(const coder_run& run, const std::string& input,
                                  const std::string& output, const std::string& error_file);

// Reports how a program ended: with a status other than 0, or anything in
// its error file, a listing shows the command, the status and the error
// output.  Returns the status.
int report_coder_status(int status, std::string_view command, const std::string& error_file);

// How an engine command line runs: set by the commands' layer, which runs
// the words and puts the current folder back (switch_to_folder).  Empty:
// engine commands are refused.
struct CoderHooks {
    int (*run_engine_command)(strvec& words) = nullptr;
};
CoderHooks& coder_hooks();
