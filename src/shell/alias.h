#pragma once
// Command aliases: a command word defined with cmd stands for the text of
// its definition.
//
// The words of a line (split without expansion) are cut into commands at
// the words ";" and "|".  A command whose first word names a command alias
// is replaced by the alias's text after that text went through the history
// pass with the command's own words as the last command line: "!*" gives
// the command's arguments, "!$" its last word, "!:1" its first argument and
// "!!" the whole command.  A text with no such reference gets the
// arguments appended.  The result is split again and its commands expanded
// in turn, so an alias may name other aliases; a command inside an alias's
// text whose first word is that alias's own name is not expanded again, so
// an alias may run the command it hides.  At most 19 expansions nest: two
// aliases naming each other fail with a report.  Built-in commands are
// reached past an alias as "\name" or "builtin name".

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "shell/argv.h"

// The definition of the command alias `name`, or nothing.  With the
// variable warning set, an alias that hides a built-in command is reported.
[[nodiscard]] std::optional<std::string> alias_lookup(std::string_view name);

// The text of `words` (split without expansion) rebuilt with every command
// alias replaced: words joined by single blanks, separators as words of
// their own.  A data word is never taken for an alias; it keeps its place in
// the text marked as data, wherever a reference in an alias's text moves it.
// Nothing when an expansion fails (too deep, a failing reference or a text
// that holds no word); the failure has been reported where there is
// something to say.
[[nodiscard]] std::optional<MarkedLine> alias_expand(const strvec& words);
