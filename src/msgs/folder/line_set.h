#pragma once
// The message set of a command line: what the running of command lines
// asks of the sets (shell/msgset_hooks.h), for the current folder.
//
//   - A line given no set runs with one of its own, made for the current
//     folder's messages.
//   - After each command that succeeded, under the windows, its set joins
//     the current folder's own set (unless it is that set).
//   - An empty command before "|" hands the current message on.
//   - A command word beginning with a digit, "^", ".", "$", "*", "-", "{",
//     "}" or a backquote is tried as a message list (get_msg_list): a list
//     before "|" goes on along the pipe (status 0), otherwise each of its
//     messages becomes the current one and is shown (FolderState's
//     display_msg; stopped by an interrupt, status -1).  Words that give no
//     list leave the set as it was and are an unknown command.

// Installs the hooks; called by msgs_install.
void install_line_set_hooks();
