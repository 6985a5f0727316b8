#pragma once
// The attachment types configuration: for every attachment type the program
// that shows it and how it is described, for every encoding the programs
// that encode and decode it, type aliases, the file extensions of types,
// and a program search path.
//
// It is read from attachment types files: the library's "attach.typ", then
// the files the variable attach_types names.  The configuration is part of
// the engine record; it is loaded on first use (attach_types()) and again
// on request (reload_attach_types()).  After every load the callbacks of
// event class CB_ATTACH_TYPES run for the empty name with event 0.
//
// File format, one definition a logical line (a backslash at the end of a
// line joins the next; a line whose first byte is "#" is a comment).  A
// line is split into words as a command line is, and one pair of
// surrounding double quotes is removed from every word.  The first word is
// the keyword (any case); unknown keywords and lines with too few words
// are passed over, and so are words beyond those used:
//   PATH dir                     dir is appended to the program search path
//                                (unless the path holds it already)
//   DEFAULT anything             passed over (the writer notes the default
//                                encoding so)
//   TYPE name viewer second [description]
//   CODE name encoder decoder [description]
//   ALIAS name type              type names equal to name stand for type
//   ENCODE type encoding         the type's default encoding for sending
//   BITMAP type file             the icon of the type
//   WINTYPE type extension       a file extension of the type
// A program is written with its markers: a leading "|" (data goes to its
// standard input) or ":" (an engine command line, run by the engine), the
// command, and a trailing "|" (its standard output is the result); "None"
// in any case means no program.  In a command "%s" stands for the file.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct attach_rec;

// The encoding of the system when a type names none.
inline constexpr const char attach_default_encoding[] = "base64";

// One program of an entry.
struct program_spec {
    std::string command;       // without its markers
    bool input_pipe = false;   // written with a leading "|"
    bool output_pipe = false;  // written with a trailing "|"
    bool internal = false;     // written with a leading ":"
    bool has_file = false;     // the command holds "%s"
    // 0 not yet checked; 1 usable as a viewer, 2 as a coder; -1 or -2
    // unusable as such (`error` then says why).  check_program_spec judges
    // a program once for each kind of use.
    int check_state = 0;
    std::string error;
};

// The program text as a file holds it, read into its description: the markers set
// the pipe and internal flags, blanks after a leading marker and trailing
// white space are dropped, and "%s" (not "%%s") sets has_file.  "None" in
// any case, or an empty text, is no program.
[[nodiscard]] std::optional<program_spec> parse_program_text(std::string_view text);

// The text form of a program: "\"" marker command marker "\"", or "None".
[[nodiscard]] std::string program_text(const std::optional<program_spec>& prog);

// A TYPE or CODE entry.
struct attach_type_entry {
    std::string name;
    // CODE: the encoder.  TYPE: the second program.
    std::optional<program_spec> read_program;
    // CODE: the decoder.  TYPE: the viewer.
    std::optional<program_spec> write_program;
    std::string default_encoding;  // TYPE: the encoding for sending, "None", or empty (unset)
    std::string bitmap;            // TYPE: the icon file
    std::string description;
};

// The kinds of lookup_attach_type.
enum : int {
    ATTACH_TYPE = 0,
    ATTACH_CODE = 1,
};

struct AttachTypes {
    std::vector<attach_type_entry> types;  // in order of first definition
    std::vector<attach_type_entry> codes;
    std::vector<std::pair<std::string, std::string>> aliases;   // name -> type
    std::vector<std::pair<std::string, std::string>> wintypes;  // type -> extension
    std::string search_path;                                    // directories separated by ";"
    bool loaded = false;
};

// The configuration, loaded first when it has not been.
AttachTypes& attach_types();

// Drops everything and loads the library's file and those of the variable
// attach_types (a file-name pattern each; a pattern that cannot be
// expanded is reported, 23618, and ends the load with only what came
// before).  An empty search path becomes the library directory and "/bin",
// followed, when nothing else was added to it, by the environment's PATH.
// The callbacks of CB_ATTACH_TYPES run at the end.
void reload_attach_types();

// Reads one file into the configuration; a file that cannot be read is
// passed over silently.  The defaults follow: a "text/plain" TYPE entry
// (encoding "None") when there is no TYPE entry, the alias "text" for
// "text/plain" when there is no alias.  Returns false when the file could
// not be read.
bool load_attach_types(std::string_view path);

// Applies one line of an attachment types file to the configuration
// (loaded first when it was not), replacing what it defines, and runs the
// callbacks of CB_ATTACH_TYPES.
void apply_attach_types_line(std::string_view line);

// Forgets the whole configuration: nothing defined, the search path the
// library directory with "/bin".  It counts as loaded.
void clear_attach_types();

// Runs the callbacks of CB_ATTACH_TYPES, as after a load.
void attach_types_changed();

// The entry of kind ATTACH_TYPE or ATTACH_CODE for `name`, or for the
// part's data_type (kind ATTACH_TYPE) or encoding (ATTACH_CODE) when no name
// is given; null when there is none.  Names compare without regard to
// case.  A TYPE name is looked up after its alias mapping.  Without an
// entry of its own, a name that begins "x-ov-", else "x-", is looked up
// without that prefix, and for kind ATTACH_TYPE the MIME type the name
// falls back to (msgs/mime_types.h mime_type_for_attach_type) is tried
// last.  The name "?" lists the names of the kind (when someone at a
// terminal can read them) and gives null.  A negative kind reloads the
// configuration and gives null.  The entry stays valid until the next load.
[[nodiscard]] attach_type_entry* lookup_attach_type(int kind, const attach_rec* part,
                                                    std::string_view name);

// The type an alias maps `name` to (compared without regard to case), or
// the name itself.
[[nodiscard]] std::string type_alias_target(std::string_view name);

// Checks a program for a use: as a coder (`is_code`) or as a viewer or
// other TYPE program.  Nothing when usable, else the reason (also left in
// the program's `error`).  A coder with "%s" may have one pipe at most, one without
// "%s" needs both, an engine command line is no coder, and a coder needs
// "%s" or an input pipe.  A viewer with "%s" reads no input pipe and no
// viewer has an output pipe.  No program at all is unusable.
[[nodiscard]] std::optional<std::string> check_program_spec(std::optional<program_spec>& prog,
                                                            bool is_code);

// The listing of the TYPE or CODE entries, as list_attach_types prints it.
// In full: one line per entry whose programs pass their checks, the
// keyword, the name in 10 columns, the two programs in their text form in
// columns of 23 (a longer name borrows from them), the description (else
// the name) in quotes; a line for a default encoding and one for a bitmap
// follow the entry's.  With `names_only` the names in columns (at most 8
// across 80 characters), with `offered_only` too the names offered for a
// new attachment (msgs/part_class.h).
[[nodiscard]] std::string attach_types_listing(int kind, bool names_only, bool offered_only);
// The ALIAS (`wintypes` false) or WINTYPE pairs: "keyword name value" a
// line, or with `names_only` the names in columns.
[[nodiscard]] std::string attach_pairs_listing(bool wintypes, bool names_only);
// The two listings, printed through a listing pager.
void list_attach_types(int kind, bool names_only, bool offered_only);
void list_attach_pairs(bool wintypes, bool names_only);

// Writes the configuration to `file` (expanded; a directory or a name that
// does not expand is refused with a report).  An existing file is
// overwritten only when the user agrees (23620).  An entry whose program
// fails its check, or whose texts could not be read back as they are (a
// quote, a backslash or a control character in them), is left out and the
// reason printed; a TYPE line is written for every entry with a program or
// a description.  Returns 1 when
// written, 0 when the file did not close cleanly, -1 when refused or not
// opened.
[[nodiscard]] int save_attach_types(std::string_view file);

// The type whose WINTYPE extension is `extension` (the first pair, compared
// without regard to case), else "application/octet-stream"; and the first
// extension of `type` (at most 4 characters), or nothing.
[[nodiscard]] std::string type_for_extension(std::string_view extension);
[[nodiscard]] std::optional<std::string> extension_for_type(std::string_view type);

// Joins two search paths with ";" (one leading ";" of each dropped, none
// doubled, none left at the end).
[[nodiscard]] std::string join_search_paths(std::string_view first, std::string_view second);

// Makes the MIME code's alias hook (msgs/mime_types.h) read this
// configuration.
void install_attach_types_hooks();
