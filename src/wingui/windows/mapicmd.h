#pragma once
// Requests of other programs: what the window program does for them.
//
// Another program of the same user asks, over the instance socket
// (platform/qt/instance.h, which lets in only the user's own processes),
// for a compose window with files attached, for documents to be sent, for
// a command line to be run in the main frame, or for a window to be closed
// or deleted (the lines are in mapireq.h).  Every request gets an answer:
// its result code, and a reason when it failed.
//
// What is asked for is copied out of the request before anything runs;
// nothing of the asker's is kept.  Attached files are copied first, each
// into a directory of its own made fresh in the private temporary
// directory and under the base name of its name alone, so that the asker
// can change or remove its file afterwards, and no name can lead the copy
// out of that directory or over another copy.  A window is named by its
// number (the answer to a request that opened one carries it), and only a
// live window answers to it.  Running a command line for another program
// is off until the user sets the variable "bridge_scripts".  No request
// runs while a command runs (or a dialog's loop inside one): it is
// answered with failure, and may be sent again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wingui/windows/mapireq.h"

class OFrame;

// The variable that lets other programs run command lines.
inline constexpr const char* BRIDGE_SCRIPTS_VAR = "bridge_scripts";

struct MapiResult {
    int code = MAPI_FAILURE;
    std::string text;  // the reason of a failure; "frame N" for a window opened
};

// Handles one request: dispatches on the request kind.  The kinds outside
// the table, and those not listed below, are not supported (26); LOGON and
// LOGOFF are accepted with nothing to do (0).
//   RUNSCRIPT: the line runs in the main frame; the code is its status.
//   SENDDOCUMENTS: the first of the documents (up to the first ";") is
//     copied and sent (SendDocument); none named, or one that cannot be
//     copied, is a failure.
//   SENDMAIL: SendMapiMail.
[[nodiscard]] MapiResult OnMapiCmd(const MapiRequest& request);

// Closes the frame (its Close operation; a compose window with a letter
// asks the user what to do with it) or deletes it (hidden and unregistered
// at once, deleted at the next refresh).  The main frame is not deleted:
// quit ends it.  A number that names no live frame is a failure.
[[nodiscard]] MapiResult OnScriptCmd(const FrameRequest& request);

// Copies the file `path` (a regular file) into a new directory of the
// temporary directory, as document_base_name of `name`, or of the path
// when `name` is empty.  The copy's path, or nothing with the reason in
// `error` (the partial copy removed).  The copies go when the program ends.
[[nodiscard]] std::optional<std::string> CopyDocumentToTemp(const std::string& path, std::string_view name,
                                                            std::string& error);

// Runs "mail" in the main frame and attaches the file to the compose window
// that opened.  0 ("frame N" in `text`), or 2 when there is no path, no
// compose window opened, or the file could not be attached (the reason in
// `text`).
[[nodiscard]] int SendDocument(const std::string& path, std::string& text);

// Runs "mail" in the main frame, fills the compose window that opened with
// the request's addresses (always addresses, never a file or a program),
// subject and body, and attaches copies of its files.  0 (with "frame N",
// N the window's number, in the result's text), or 2 when no compose
// window opened, or files were named and none of them could be attached.
[[nodiscard]] MapiResult SendMapiMail(const MapiRequest& request);

// The answer line for a request line's argument, as the instance socket's
// handlers give it: the MAPI and FRAME verbs.
[[nodiscard]] MapiResult mapi_answer(std::string_view argument);
[[nodiscard]] MapiResult frame_answer(std::string_view argument);

// The window number of a frame as the requests name it.
[[nodiscard]] std::uint32_t bridge_frame_id(const OFrame& frame);

// Adds the MAPI and FRAME verbs to the instance socket (windows_install).
void mapicmd_install();
