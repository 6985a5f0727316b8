#pragma once
// Outgoing copies: the record, the log, Fcc and the folder and file
// recipients of a sent message, the offline queue, and the dead letter of a
// composition that was not sent.
//
// Every copy is a message appended to a folder file by the same rules as
// every other writer of folders (msgs/folder/mbox_append.h): the file is
// locked for the whole message, each write is checked, and a copy that
// fails is taken back, so the folder is left byte for byte as it was.  The
// message is framed as the folder format says (folder_type, new_folder_kind):
//   standard   a "From <login> <ctime>" line before it (after the line ends
//              that give the file an empty last line, none in an empty
//              file), and every body line that begins "From " written as
//              ">From "; after the body its line end (when the last line
//              had none) and an empty line.
//   delimited  the delimiter line (msg_separator) before and after it, the
//              body ending with its line end.
// A queued message carries "X-Ov-Envelope-To: <recipients>" right after
// its separator: the delivery of a message taken from the queue sends to
// those recipients (msgs/compose/envelope_headers.h take_envelope_recipients).
//
// A pipe ("|command", a name only the user can give) gets the same bytes;
// it is started with its input on the stream and waited for at the end.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/compose/composition.h"
#include "msgs/folder/mbox_append.h"
#include "msgs/mime/mail_result.h"

// Default names of the copies.
inline constexpr const char default_log_file[] = "~/mail.log";
inline constexpr const char default_record_file[] = "~/record";
inline constexpr const char default_dead_file[] = "~/dead.ltr";
inline constexpr const char envelope_to_header[] = "X-Ov-Envelope-To";

// The separator line of a standard folder for a copy made now: "From ",
// the sender (login@domain, the domain of the From header; the login alone
// when no domain is known), a blank and the time in ctime form, with its
// line end.
[[nodiscard]] std::string copy_from_line();

// The path a log or record name stands for: a name beginning with one of
// "~|/\+", or an absolute one, as it is; any other under the directory of
// the variable cwd.  The caller takes it on through file_recipients
// (shell/delivery.h), so "+name" is a folder and "|" a program.
[[nodiscard]] std::string copy_path(std::string_view name);

// Whether a record copy may be made of `comp`: only when connected or UUCP
// is in use; not when record_max is set to a first number other than 0 and
// the edit file is larger than that; and by the words of record_control:
// "attachments" (the first attachment is not plain text), "priority" (the
// composition has no priority) and "resend" (an unedited forward) each
// forbid it.
[[nodiscard]] bool record_allowed(const Composition& comp);

// One copy output of a delivery: an append to a folder file, or a program.
// Body bytes go through copy_body (they are escaped for the folder format);
// header text may be written straight to stream().
class CopyOutput {
public:
    CopyOutput() = default;
    CopyOutput(const CopyOutput&) = delete;
    CopyOutput& operator=(const CopyOutput&) = delete;
    ~CopyOutput();  // an output still open is taken back

    std::string name;  // the expanded path, or the command of a program
    bool is_pipe = false;
    bool is_log = false;    // gets the separator and the headers, never a body
    bool is_queue = false;  // gets the envelope header after the separator, and ">From " escaped too

    // The stream to write to; null once closed or when it failed to open.
    [[nodiscard]] FILE* stream() const;
    [[nodiscard]] bool is_open() const { return stream() != nullptr; }

    // Internal state: the open append or program and the escape state.
    std::unique_ptr<AppendFile> file;
    FILE* pipe = nullptr;
    uint32_t kind = 8;         // the folder format: 8 standard, 24 delimited
    bool line_start = true;    // the next body byte begins a line
    std::string held;          // the start of a line that may still read "From "
    bool ended_newline = true;  // the last byte written ended a line
    int write_error = 0;        // the errno of the first write that failed
};

// Opens a copy output: `name` with `is_pipe` a program started with its
// input on the stream (shell/delivery.h open_out_file), else a folder file
// opened for a locked append (created, mode 0600, when missing).  The
// folder format is taken from folder_type.  The output, or a failure to
// report (mail_report).
[[nodiscard]] MailValue<std::unique_ptr<CopyOutput>> open_copy_output(std::string_view name,
                                                                      bool is_pipe);

// The queue output, opened and appended to `outputs`: its index there, or
// -1 when mail_queue is unset or its folder cannot be opened (reported,
// 24442).
[[nodiscard]] int open_queue_output(std::vector<std::unique_ptr<CopyOutput>>& outputs);

// Writes what goes before a message: the separator of the folder format,
// then for the queue (or when `envelope_to` is given) the envelope header
// with the recipients.  False when a write failed.
[[nodiscard]] bool begin_copy(CopyOutput& out, std::optional<std::string_view> envelope_to);

// Writes body bytes (any piece of the body; lines may be split across
// calls), ">"-escaping lines that begin "From " in a standard folder.
// False when a write failed.
[[nodiscard]] bool copy_body(CopyOutput& out, std::string_view bytes);

// Ends the copy: the closing text of the folder format, then the close
// (the append checked and made durable; a program waited for).  When a
// write to the output failed, the append is taken back and the result is a
// failure that says why (26659 with the errno: no_space for a full disk).
// With `ok` false (the caller's own failure) it is taken back too, and the
// result is MailCode::cancelled with nothing to show.  A program that ended with a status other than 0 is
// a failure too.  The output is closed afterwards in every case.
[[nodiscard]] MailResult end_copy(CopyOutput& out, bool ok);

// Writes the current composition to `file` (a leading "|" makes it a
// program) as one message: separator, the envelope header when `envelope_to`
// is given, the header list and an empty line, then the body from the edit
// file's header_len, escaped as copy_body does, and the closing text.  0
// written; -1 after reporting (no edit stream: 24441; the file cannot be
// opened or written: the append's failure), the file then left as it was.
[[nodiscard]] int write_message_file(std::string_view file,
                                     std::optional<std::string_view> envelope_to);

// Saves the current composition as a dead letter in the file of the
// variable dead (else default_dead_file).  `signal` is -1 for a failure
// without a signal; after a signal only an edited composition is saved.  A
// body read from the input has nothing to save (24129, 24130); a body of 1
// byte or less is not saved; a message sent from the queue (CF2_FROM_QUEUE)
// stays there and only that is said (24141).  Reports 24131 when the edit file cannot be
// reopened, 24132 (after a signal) or 24133 with the file when it was saved.
void save_dead_letter(int signal);

// Ends the current composition: -2 a cancel, -1 a failure, 0 a normal end,
// a positive number a signal.  A dead letter is saved for -1, and for any
// other number but 0 unless nosave is set; then the edit file is closed and
// removed, the attachments freed and the composition freed.  After a signal
// while a command runs nothing is done and the result is 1 (deferred).
// Otherwise 0.
int finish_composition(int signal);

// Fills compose_hooks().finish_composition with finish_composition.
void install_copy_hooks();
