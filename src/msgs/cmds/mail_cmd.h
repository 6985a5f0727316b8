#pragma once
// The mail command, which starts every new message (new, reply, forward,
// resend, inclusion, or sent at once), the reply commands, and the sending
// of a message from the command line.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "msgs/compose/composition.h"

struct msg_group;
struct CmdLineOptions;

// mail [options] [recipients ...]  (and m).
//
// Refused (-1, reported): while a composition is worked on (24046), with
// piped output (24047), outside the shell and sending mode (24048).  The
// options are those of mail_options.h; a refusal of one frees the
// composition (-1).  Recipients are the words after the options; a word
// that holds text from a message is an address taken from a message, never
// a file or a program.  A command word beginning with "r" or "R" is a reply
// (to all for "R") to the messages of the list or the current message.
// An unedited forward (mail -U -f, -resend) resends each message on its
// own.  The result is the composition start's (compose_start.h).
int ov_mail(int argc, strvec& argv, msg_group* group);

// reply [list] [recipients]  and  replyall: the mail command as a reply
// to the listed (else the current) messages.  0, or -1.
int ov_reply(int argc, strvec& argv, msg_group* group);

// The file a draft or template name stands for: an absolute or "~", "+"
// path as it is when it exists; otherwise the name in each directory of the
// variable templates (blanks or ":" between them), the last that exists.
// Nothing when none is found.
[[nodiscard]] std::optional<std::string> expand_file_arg(std::string_view name);

// Adds a reference to message n (0-based) of the current folder to the
// composition, so that it is marked when the message is sent.
void add_forward_ref(Composition& comp, int n, RefKind kind);

// Sending mode: composes and sends the message the command line describes
// (subject, Cc, Bcc, attachment, draft and recipients), with the text from
// the standard input and nothing asked when it is no terminal.  The status:
// 0 when the message was delivered or queued, else -1.
int send_from_command_line(const CmdLineOptions& opts);

// Enters mail, reply and replyall into the command table.
void register_mail_commands();
