#pragma once
// Command lines: from a line of text to commands run.  The terminal
// command loop that reads them is term/command_loop.h.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "shell/argv.h"
#include "shell/engine_state.h"

struct msg_group;

// A command line made ready to run: its text after history and alias
// expansion, and the first part of it with its variable references and "~"
// words expanded (shell/expand.h) and split in expanding mode (up to and
// including the first ";" separator).  Each later part is expanded and split
// from `text` only when its turn comes, so that it sees what the commands
// before it did.
struct CommandList {
    std::string text;
    // Where `text` holds data: each part split from it keeps those words
    // data, whatever their text.
    DataRanges data;
    SplitResult first;
    // When set, applied to every part once it is split, before its commands
    // run (the first part included): eval's format expansion of words.
    std::function<void(SplitResult& part)> each_part;
};

// The pipe bits of engine_flags (output and input piped).
inline constexpr uint32_t pipe_bits = EF_OUTPUT_PIPED | EF_INPUT_PIPED;

// Keeps the pipe bits and the list bit as they were when it was made and
// gives them back when it ends, on every path: an inner line (a command
// line run from inside a command, a script) never sees or leaves the outer
// line's pipe state.
class LineStateScope {
public:
    LineStateScope();
    ~LineStateScope();
    LineStateScope(const LineStateScope&) = delete;
    LineStateScope& operator=(const LineStateScope&) = delete;

private:
    uint32_t entry_;
};

// Runs a command line with a message set (which may be null; a given set is
// emptied first and receives what the commands produce).  Returns the status
// of the last command that ran, or -1 when the line could not be turned into
// commands; a line rejected for an unmatched quote or a failed expansion
// also leaves -1 as the last status.  May be called again from inside a command; the pipe state of the
// outer line is kept.  Running out of memory outside a command raises the
// system error of ENOMEM (value "cmd_line").
int cmd_line(std::string_view line, msg_group* group);

// The same for a line that holds data (a line made by join_command_words):
// the words of its data ranges stay data words through every rewrite and
// split of the line.
int cmd_line(const MarkedLine& line, msg_group* group);

// The line made ready to run, or nothing when it holds no word or history
// or alias expansion rejected it (shell/history_line.h).  `count` receives
// the number of words of the first part, -1 for an unmatched quote or a
// failed expansion (reported; nothing may run then).  With a history slot,
// its words are the last line, the target of "!!", and the whole line split
// without expansion (after history and before alias expansion) is stored
// there.
std::optional<CommandList> build_command(std::string_view line, strvec* history_slot, int& count);
std::optional<CommandList> build_command(const MarkedLine& line, strvec* history_slot, int& count);

// Runs every command of a list, part after part: the commands of a part are
// joined by "|", the parts by ";".  A failure before "|" breaks the pipe and
// nothing after it runs; a failure before ";" does not keep the rest from
// running.  Returns the status of the last command that ran (-1 when a later
// part is rejected for an unmatched quote or a failed expansion, which also
// leaves -1 as the last status); a part that holds no word runs
// nothing and changes nothing.  The list is run in a loop over one part at a
// time, so time is linear and memory bounded by the longest part.
int exec_argv_list(CommandList list, msg_group* group);

// `word` quoted so that build_command reads it back as exactly its bytes,
// one word: no history reference, variable reference, separator or "~" in
// it is read (single quotes around it, each "'" and "!" in double quotes).
[[nodiscard]] std::string quote_data_word(std::string_view word);

// Appends `word` to a line that is to be read again as commands, after a
// blank when the line is not empty: a data word quoted by quote_data_word
// and marked as data, so that it comes back as exactly one data word; any
// other word as it stands, so that a second expansion reads it.
void append_command_word(MarkedLine& line, const Word& word);

// The words from `from` on joined by blanks by append_command_word.
[[nodiscard]] MarkedLine join_command_words(const strvec& words, size_t from);
