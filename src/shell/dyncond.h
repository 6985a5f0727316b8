#pragma once
// Dynamic conditions: short expressions over variables, numbers and words
// that the windows recompute whenever the settings change (the sensitivity,
// value and focus of buttons and menu items) and that while tests before
// each pass.
//
// The language, loosest binding last:
//   word               an operand: letters and digits, or a "$" reference
//                      (shell/expand.h; no braces, at most one ":" modifier
//                      after the name, ":(" up to its ")")
//   ( expr )           grouping; a "(" whose ")" is missing at the end is
//                      accepted
//   ! x                1 when x is 0, else 0
//   x < y   x > y      comparisons, grouping to the left
//   x == y  x != y
//   x && y             y's value when x is not 0, else 0
//   x || y             y's value when x is 0, else 1
// A word that is an optional "-" and digits and nothing else (after its
// expansion) is a number, any other a string.  Two numbers compare as signed
// 64-bit numbers; otherwise the number is written in decimal and the two
// texts compare byte by byte.  A truth test (!, &&, ||, the result) reads a
// string as its leading decimal number (0 without one).  Every printable
// ASCII character that is not a letter or digit ends a word; bytes above 127
// are word characters.  The side of && and || that is not taken is read
// without expanding its references, so it neither reads variables nor fails
// on them.
//
// Nothing here has a fixed size: the value stack and the words grow as the
// text needs, and the evaluator keeps its pending operators on a heap stack,
// so a condition nested or chained to any depth costs time and memory linear
// in its length.  No state survives between calls, and a call may run while
// another is in progress (a reference can reach code that evaluates one).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/callback.h"

// The value of the condition, or nothing after an error: a reference that
// failed (reported by the expansion), a text that goes on after the
// expression (26802), or an expression that leaves other than one value
// (26801, with their number).  The reports are plain output.  Callers that
// only test the value read a failure as true (-1).
[[nodiscard]] std::optional<int64_t> dyncond_eval(std::string_view condition);

// A watch on the variables a condition names: a callback of event class
// CB_VARIABLE on each, so that the owner learns when to evaluate it again.
// The record owns its copy of the text and its callbacks, and removes them
// when it is destroyed.
struct DyncondWatch {
    std::string text;
    std::vector<callback_record*> callbacks;  // in the order registered

    DyncondWatch() = default;
    ~DyncondWatch();
    DyncondWatch(const DyncondWatch&) = delete;
    DyncondWatch& operator=(const DyncondWatch&) = delete;
};

// A watch of `condition` calling `fn` with `data` whenever one of its
// variables is set or unset (no callbacks when it names none; each name is
// registered once for every time it appears, the last found first).
// Nothing when a "$" is followed (after an optional "?") by neither a
// letter nor "_", or when the condition names 10 variables or more.
[[nodiscard]] std::unique_ptr<DyncondWatch> dyncond_watch(std::string_view condition,
                                                          callback_fn fn, void* data);

// Removes the watch's callbacks and frees it; nothing for null.
void dyncond_free(std::unique_ptr<DyncondWatch> watch);

// Runs the command that makes the variable of a toggle item's value
// condition match `state` (0 or 1), on the current folder's messages.  A
// leading "!" inverts the state.  $?name:(word) adds the word to the list
// variable name or removes it; $?name sets or unsets name; $name sets it to
// "1" or "0".  The name is letters, digits and "_", the word too; a text of
// another form (or $name:(word)) runs nothing.  Returns the command's
// status, or 0 when none ran.
int dyncond_toggle(std::string_view condition, int state);
