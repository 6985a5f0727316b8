#pragma once
// Writing messages out: the one road by which a message leaves its folder,
// to a file, another folder, a program's pipe or the pager.
//
// copy_msg reads the message's bytes from the file it lives in (msg_fd:
// the folder file or the private file) line by line, never from a folder
// file changed behind our back (folder_read_valid, msgs/mail_check.h: the
// copy fails, code changed), and runs each line through copy_filter,
// which hides headers by the ignore and retain lists, rebuilds the
// "Status:" and "X-Ov-Priority:" lines from the record, shows or stubs
// out MIME parts, puts the indentation prefix before lines, squeezes
// blank lines, keeps to a line range and stops after a number of lines.
// The display form of a MIME message has its body made by the walk over
// its parts (msgs/part_display.h), whose lines pass the same filter.  A
// message that needs none of this may go out as raw bytes.  The copy
// flags and the options record are in msgs/copy_opts.h.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "msgs/folder/copy_opts.h"
#include "msgs/mime/mail_result.h"

// What the filter makes of one line.
struct CopyLine {
    bool stop = false;      // the copy ends; nothing more is written
    std::string_view text;  // the bytes to write (valid until the next line)
};

// The line filter: decides what of `line` (one line of the message, with
// its line end when it has one) is written, updating `opts`.  Output that
// goes to the pager (opts.to_pager) is written here and `text` is empty.
[[nodiscard]] CopyLine copy_filter(std::string_view line, copy_opts& opts);

// Copies message n (0-based) of the current folder to `fp`, or to the
// current pager when fp is null (a pager of its own when none is open),
// with the copy flags `flags`.  `range` is a line range text
// ("/first/,/last/", see parse_range) or empty for the whole message;
// `part_limit` a size above which parts are replaced by a stub (0: none;
// parts marked removed are stubs always).  With COPY_INDENT the variables
// pre_indent_str and post_indent_str, when set, make a line before and
// after the message, and indent_str (default "> ") the prefix of every
// line, each expanded for the message as summary formats are.  With
// COPY_FAST a message that is old, has its status stored and has not
// changed (and needs no indentation, range or stubs) goes as raw bytes.
// An interrupt ends the copy as a failure.
//
// Returns the number of lines written (0 or more), or a failure when the
// copy failed: no such message (missing, 26806), the folder file could not
// be read (system, 24309 naming the file), a write came out short, the
// stream shows an error or (without COPY_FAST) the final flush failed
// (system or no_space, 26659 with the errno), or an interrupt ended it
// (interrupted, 26659).  The copy is a success only when every byte reached
// the stream.  A stopped pager (the reader quit) ends the copy early; that
// is not a failure.
[[nodiscard]] MailValue<int64_t> copy_msg(int n, FILE* fp, uint32_t flags,
                                          std::string_view range = {}, int64_t part_limit = 0);

// Runs message n through the filter without output to learn the size it
// will have once its status lines are rebuilt (flags plus
// COPY_HEADERS_ONLY): `entry` becomes a copy of the message's position
// fields placed at new_offset, and its m_size the bytes the rewritten
// message takes.  Returns false when nothing could be read.
[[nodiscard]] bool measure_copy(int n, uint32_t flags, int64_t new_offset, msg_rec& entry);

// The line ends that must follow message n (0-based) of the current folder
// before another message's separator line in a mailbox: none when its
// bytes end with an empty line, "\n" when they end with a line end, "\n\n"
// when they end inside a line (and when they cannot be read).
[[nodiscard]] std::string_view separation_after(int n);
