#pragma once
// The lpr command: lpr [-P printer|-d printer] [-c command] [-a|-h|-n] [-s]
// [message list | file ...].
//
// Prints the messages of the list (the current one by default), or the
// files named, each as a print job (shell/print_cmd.h); with -s all go into
// one job, separated by form feeds.  Messages are printed as they are
// displayed (-a: with all headers, -n: without headers).  A message is
// marked printed only once the job that holds it has ended successfully:
// a job whose program fails leaves its messages as they were.
//
// 0 on success; -1 for a bad option, a message that could not be copied, a
// failed job or a file that could not be read.

#include "general/strvec.h"

struct msg_group;

int ov_lpr(int argc, strvec& argv, msg_group* group);

void register_lpr_commands();
