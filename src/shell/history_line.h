#pragma once
// The rewrites a command line passes before its final split: the history
// pass, the split without expansion and alias expansion.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "shell/argv.h"

// Rewrites `line` for its final split.  A line that the history pass
// changed is shown as it now reads.  With a history slot (the terminal
// command loop's), the slot's words are the last command line, the target
// of "!!", and the line's words after history expansion replace them; the
// print-only mark is cleared first, so it tells of this line alone.
// Without a slot, a reference to the last command line fails and the mark
// is left as it was.  Nothing when the line is rejected or holds no word;
// the slot is then left as it was when the history pass or the split
// rejected the line.  The data ranges of the line are carried to the text
// it becomes: a data word is never taken for an alias, and the words that
// history references and aliases copy keep their kind.
[[nodiscard]] std::optional<MarkedLine> expand_history_and_aliases(const MarkedLine& line,
                                                                   strvec* history_slot);
