#pragma once
// The copy outputs of one delivery: Fcc and the folder and file
// recipients, the log, the record and, offline, the queue folder.
//
// Each copy is a message appended to a folder file under the mailbox lock
// (msgs/folder/mbox_append.h): every write is checked and a copy that
// fails is taken back, leaving the folder as it was.  The message is
// framed as folder_type says: a standard folder gets a "From <login>
// <ctime>" line before it, a ">" before each body line that begins "From ",
// and an empty line after it; a delimited folder gets the delimiter line
// before and after.  The queue's copy carries "X-Ov-Envelope-To:" with the
// recipients right after its separator.  A program ("|command", a name only
// the user can give) gets the same bytes on its input and is waited for.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/folder/mbox_append.h"
#include "msgs/mime/mail_result.h"

namespace sendcopy {

inline constexpr const char envelope_to_header[] = "X-Ov-Envelope-To";

class CopyOutput {
public:
    CopyOutput() = default;
    CopyOutput(const CopyOutput&) = delete;
    CopyOutput& operator=(const CopyOutput&) = delete;
    ~CopyOutput();  // an output still open is taken back

    std::string name;  // the expanded path, or the command of a program
    bool is_pipe = false;
    bool is_log = false;    // gets the separator and the headers, never a body
    bool is_queue = false;  // gets the envelope header after the separator

    // The stream to write to; null once closed.
    [[nodiscard]] FILE* stream() const { return file ? file->fp : pipe; }
    [[nodiscard]] bool is_open() const { return stream() != nullptr; }

    std::unique_ptr<AppendFile> file;
    FILE* pipe = nullptr;
    uint32_t kind = 8;  // the folder format: 8 standard, 24 delimited
    bool line_start = true;
    std::string held;  // the start of a line that may still read "From "
    bool ended_newline = true;
};

// Opens a copy output: a program, or a folder file for a locked append
// (created, mode 0600, when missing).  The output, or the failure.
[[nodiscard]] MailValue<std::unique_ptr<CopyOutput>> open_copy_output(std::string_view name,
                                                                      bool is_pipe);

// The separator (and for the queue, or when `envelope_to` is given, the
// envelope header).  False when a write failed.
[[nodiscard]] bool begin_copy(CopyOutput& out, std::optional<std::string_view> envelope_to);

// Body bytes, in pieces of any size; lines beginning "From " are escaped
// in a standard folder.  False when a write failed.
[[nodiscard]] bool copy_body(CopyOutput& out, std::string_view bytes);

// The closing text and the close.  With `ok` false, or after a failed
// write, an append is taken back and the result is a failure; a program
// that ended with a status other than 0 is a failure too.
[[nodiscard]] MailResult end_copy(CopyOutput& out, bool ok);

}  // namespace sendcopy
