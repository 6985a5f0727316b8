#pragma once
// The folder commands that open and close nothing: folders lists the
// folder directory, merge adds the messages of another folder to the
// current one; and the judgement of a path as a folder that the commands
// writing to folders share.  undigest and uudecode are in msgs/undigest.h
// and msgs/uudecode_cmd.h.

#include <cstdint>
#include <string>

#include "general/strvec.h"
#include "msgs/mime/mail_result.h"

struct msg_group;

// test_folder of `path`; for a path that is not a folder (2) with a
// `complaint` given, asks (question type 6) "\"path\": complaint": yes
// gives 8 (use it as a mail file), no 2.  A missing path (1) gives 3.
[[nodiscard]] uint32_t report_folder_error(const std::string& path, const char* complaint);

// The bytes of message n (0-based) of the current folder, read from its
// file, into `text`; false after a report when they cannot be read.
[[nodiscard]] bool read_msg_text(int n, std::string& text);

// folders: lists the files and subdirectories of the folder directory
// (variable folder, default "~/Mail") in columns through a pager, then its
// subdirectories the same way.  -1 when the command's input or output is
// piped, else 0.
int ov_folders(int argc, strvec& argv, msg_group* group);

// merge [-N] folder: loads the folder's messages into the current folder,
// whose file is not changed until it is written back; lists the added
// messages unless "-N".  0, or -1 after a report.
int ov_merge(int argc, strvec& argv, msg_group* group);

// The load of merge: the messages of the folder at `path` (expanded)
// added to the current one, listed with `list`.  A failure when nothing
// could be merged; a load cut short keeps what it read and is a success
// that carries the load's texts.  Nothing is shown here of either.
[[nodiscard]] MailResult merge_folder_file(const std::string& path, bool list);

// Enters folders, merge, undigest and uudecode into the command table.
void register_folder_cmds();
