#pragma once
// Mail retrieval's entry: installs the POP fetch, the login check and the
// folders' new-mail check (with the filters on what arrived) as the hooks
// of the refresh pass (shell/refresh.h), and the refresh pass as the
// command loop's refresh step, the start's mail check and the check of
// await.  Called once by a program after msgs_install, before engine_main.

#include <string>

#include "msgs/mime/mail_result.h"

void custom_install();

// Opens a session for `user` on the configured server (MAILHOST or
// mailhost) with `password` (empty: the remembered one, else $PASSWD) and
// closes it again.  A failure says why ("Error opening connection with post
// office", the server's text), for the caller to report.
[[nodiscard]] MailResult pop_test_login(const std::string& user, const std::string& password);

// The folders' new-mail check as the refresh pass runs it: the check, then
// the filters and the new-mail filters on the messages it added to the
// current folder.  The number of messages of the current folder.
int check_mail_and_filter();
