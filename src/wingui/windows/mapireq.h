#pragma once
// Requests of other programs, as the lines they travel in.
//
// Another program of the user's asks the running window program to open a
// compose window (with addresses, a subject, a body and files), to attach
// documents, to run a command line, or to close or delete a window.  The
// requests travel over the instance socket (platform/qt/instance.h) as one
// line each:
//
//   MAPI <command> [key=value ...]
//   FRAME CLOSE <id>  |  FRAME DELETE <id>
//
// <command> is the name of a request kind (SENDMAIL, SENDDOCUMENTS,
// RUNSCRIPT, LOGON, ...) or its number.  The keys: to, cc, subject, body
// (the letter's fields), file (a path to attach; repeatable) followed by an
// optional "as" (the name the attachment takes), documents (paths
// separated by ";") and line (the command line to run).  Every value is
// percent-encoded (RFC 3986); a key the kind does not take is refused.
//
// The answer line is "OK <code> [text]" when the code is 0, else
// "ERR <code> text"; the codes are those of the mail programming interface
// the request kinds come from: 0 success, 2 failure, 26 not supported.  A
// command line's answer carries its status as the code.
//
// The parsers here read what another program sent, what a web page put
// into a mailto: URL, and a command line's arguments: everything in them
// is data.  They refuse what they cannot read whole and never guess.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The request kinds; the numbers are their places in the names' table.
enum MapiCommand : int {
    MAPICMD_NULL = 0,
    MAPICMD_ADDRESS = 1,
    MAPICMD_DELETEMAIL = 2,
    MAPICMD_DETAILS = 3,
    MAPICMD_FINDNEXT = 4,
    MAPICMD_FREEBUFFER = 5,
    MAPICMD_LOGOFF = 6,
    MAPICMD_LOGON = 7,
    MAPICMD_READMAIL = 8,
    MAPICMD_RESOLVENAME = 9,
    MAPICMD_RUNSCRIPT = 10,
    MAPICMD_SAVEMAIL = 11,
    MAPICMD_SENDDOCUMENTS = 12,
    MAPICMD_SENDMAIL = 13,
    MAPICMD_OUTOFRANGE = 14,
};

inline constexpr int MAPI_SUCCESS = 0;
inline constexpr int MAPI_FAILURE = 2;
inline constexpr int MAPI_NOT_SUPPORTED = 26;

// The name of a request kind without its prefix ("SENDMAIL"); nothing for
// a number outside the table.
[[nodiscard]] std::optional<std::string_view> mapi_command_name(int code);

struct BridgeFile {
    std::string path;
    std::string name;  // the attachment's name; empty: the path's base name
};

struct MapiRequest {
    int code = MAPICMD_NULL;  // any number: those outside the table are not supported
    std::string to, cc, subject, body;
    std::vector<BridgeFile> files;
    std::optional<std::string> documents;  // nothing: none named
    std::string line;                      // RUNSCRIPT
};

// The argument of a MAPI line (what follows "MAPI ").  Nothing, with the
// reason in `error`, for an unknown name, a bad escape, an unknown or
// repeated key, "as" with no file before it, or a control character in any
// value but the body (which may hold line ends and tabs).  A number for
// the command is taken as it is, whatever it is.
[[nodiscard]] std::optional<MapiRequest> parse_mapi_request(std::string_view argument, std::string& error);
// The whole line of a request ("MAPI ..."), which parse_mapi_request reads
// back as the same request.  The command goes by its name where it has one.
[[nodiscard]] std::string format_mapi_request(const MapiRequest& request);

struct FrameRequest {
    bool remove = false;  // DELETE; else CLOSE
    std::uint32_t id = 0;
};

// The argument of a FRAME line: "CLOSE <id>" or "DELETE <id>", the id a
// decimal number from 1 that fits in 32 bits.
[[nodiscard]] std::optional<FrameRequest> parse_frame_request(std::string_view argument, std::string& error);

// Percent-encoding of a value: every byte but letters, digits and
// "-._~/@+,:" as %XX.
[[nodiscard]] std::string percent_encode(std::string_view text);
// The bytes of a percent-encoded text; nothing when a "%" is not followed
// by two hexadecimal digits.
[[nodiscard]] std::optional<std::string> percent_decode(std::string_view text);

struct MailtoUrl {
    std::string to, cc, subject, body;
};

// A mailto: URL (RFC 6068): the addresses of its path and of its "to"
// fields go to `to`, its "cc", "subject" and "body" fields are taken (a
// repeated address field adds to the list, a repeated subject or body
// replaces it), other fields are left unread.  The body's line ends, CR LF
// or a CR alone, become LF.  Nothing, with the reason, when the text is not a mailto: URL,
// holds a bad escape, or a control character in any field but the body.
[[nodiscard]] std::optional<MailtoUrl> parse_mailto(std::string_view url, std::string& error);

struct BridgeAnswer {
    bool ok = false;
    int code = MAPI_FAILURE;
    std::string text;
};

// An answer line.  An ERR without a code (the socket's own refusals) is a
// failure, 2; nothing for a line that is neither OK nor ERR, or an OK
// without a code.
[[nodiscard]] std::optional<BridgeAnswer> parse_bridge_answer(std::string_view line);
// The answer line for `code` and `text`.
[[nodiscard]] std::string format_bridge_answer(int code, std::string_view text);
// The exit status a client ends with for an answer: its code when it lies
// from 0 to 125, else 1.
[[nodiscard]] int bridge_exit_status(const BridgeAnswer& answer);

// A name a document is copied under: the last component of `name`
// (after its last "/"), with control characters made "_"; "document" when
// that is empty, "." or "..".
[[nodiscard]] std::string document_base_name(std::string_view name);

// The window program's own arguments that ask a running program for
// something: --compose [ADDRESS], --attach FILE (repeatable; implies
// --compose), --run-script FILE, and a mailto: URL.
struct BridgeCall {
    bool wanted = false;            // one of them was given
    MapiRequest request;            // what to ask for
    std::vector<std::string> rest;  // the other arguments, in order
};

// Sorts `args` (the program's arguments, without its name) into a request
// and the rest.  Relative file names are made absolute against `cwd`.  An
// ADDRESS after --compose is the next word unless it begins with "-" or
// "@" (a profile) or is a mailto: URL.  Nothing, with the reason, for an
// option without its file, a mailto: URL that cannot be read, two URLs,
// or --run-script with the options of a letter.
[[nodiscard]] std::optional<BridgeCall> parse_bridge_arguments(const std::vector<std::string>& args,
                                                             std::string_view cwd, std::string& error);
