#pragma once
// Sending a composition: the checks when the user sends, and the delivery
// itself, which builds the recipient list, chooses the transport (SMTP
// when the variable connected is set, else the offline queue folder of
// mail_queue), writes the copies (Fcc and the folder and file recipients,
// the log, the record, the queue) and hands the message over.
//
// With USE_UUCP set in the environment the message goes to the UUCP
// hand-off (SendHooks::uucp_send) instead of SMTP.
//
// A delivery succeeds only when the transport said so: for SMTP, when the
// server accepted the message after its final "."; for UUCP, when the mail
// program ended with status 0; offline, when the copy in the queue folder
// was written and made durable.  Every other end is a
// failure: the composition is not marked delivered, the messages it
// answers are not marked, a message taken from the queue stays there, and
// the composition stays open so that the user can send it again or leave
// it as a dead letter.  The copies (Fcc, file recipients, log, record) are
// written only once the transport took the message, so that none of them
// holds a message that never went; offline the queue copy is the
// hand-over and comes first.
//
// The outcome flags of the composition tell the caller what happened:
// CF2_DELIVERED the message was handed over; CF2_KEPT it was stopped
// before anything was written (the user can correct and resend it);
// CF2_KILLED no transport took it.
//
// The message goes on the wire as it stands in the edit file: header lines
// whole, the body from the end of the header part (a header part edited in
// the file is never sent again as body), line ends as CR LF, no ">From "
// escaping (only the folder copies escape).  The envelope sender is the
// bare address of the message's From, qualified with the local host name
// when it has no domain.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "msgs/compose/composition.h"
#include "msgs/send/smtp_client.h"

// What the parts above delivery provide, filled as they start.  An empty
// member does what its comment says.
struct SendHooks {
    // The password for logging in to `host` as `user` (smtp_user), or
    // nothing when there is none to give.  Empty: asked for with a hidden
    // prompt when the input is a terminal, else nothing.
    std::function<std::optional<std::string>(const std::string& user, const std::string& host)>
        smtp_password;
    // Runs the composition's "send" interposers: -1 one of them thwarted
    // the send, 1 some ran (the composition may have changed), 0 none.
    // Empty: none ran.
    std::function<int(Composition& comp)> send_interposers;
    // Hands the message to UUCP (the environment variable USE_UUCP set
    // and not NO, FALSE or OFF): the recipients, the header block for a
    // local mail program and the body.  A success only when the mail
    // program ran and took the message.  Empty: UUCP is not available, and
    // a delivery that would need it fails saying so.
    std::function<MailResult(const std::vector<std::string>& recipients, const std::string& headers,
                             const std::string& body)>
        uucp_send;
    // The message was handed over (by a transport: before the copies are
    // written; to files only: once they are): what would bring the
    // composition back after a crash is to go.  Empty: nothing.
    std::function<void(Composition& comp)> handed_over;
    // How long the mail server may keep silent at any step, in
    // milliseconds, before the delivery fails.
    int smtp_timeout_ms = 60000;
};
[[nodiscard]] SendHooks& send_hooks();

// The delivery's part of the engine record.
struct SendState {
    // While set, a delivery leaves its SMTP session open for the next one
    // to the same server, with the same login (the queue sets it for its
    // run and closes the session at the end).
    bool keep_session = false;
    std::unique_ptr<SmtpSession> session;
};
[[nodiscard]] SendState& send_state();

// The send step of the current composition.  A resend or forward without
// editing (CF_FORWARD) is delivered at once; otherwise, when the user is
// there to ask (standard input a terminal, no start-up file being read),
// askcc prompts for Cc and confirm_send asks before sending.  0: sent, and
// the composition freed (or ended after the user cancelled or delivery
// stopped it); -1: not sent, the composition kept for correction.
[[nodiscard]] int send_composition();

// Delivers the current composition as said above.  0 when it was handed
// over (CF2_DELIVERED set), or when a send interposer stopped it setting
// CF2_KEPT or CF2_KILLED; -1 when it failed (after reporting).
[[nodiscard]] int deliver_message();

// The envelope sender of `comp`: the bare address of its From (Resent-From
// for a resend), with "@" and the qualified local host name added when it
// has no domain; the login name so qualified when there is no From.
[[nodiscard]] std::string envelope_sender(const Composition& comp);
