#pragma once
// Integer expressions and the commands calc and arith.
//
// Values are signed 32-bit integers.  Every operation is defined for every
// pair of operands: sums, differences, products, powers, factorials and
// negation wrap around modulo 2^32 (so 2147483647 + 1 is -2147483648), the
// smallest value divided by -1 is itself and its remainder by -1 is 0.
// Division and remainder by zero are the only errors of computation.
//
// The operators, tightest first:
//   16  x!  factorial (1 for 0 and below; 0 from 34! on, as 2^32 divides it)
//   15  ~x  !x  -x  prefix; the operand may carry a postfix "!", so -3! is -6
//   14  **  power, right-associative; 1 for an exponent of 0 or below
//   13  *  /  %  quotient truncated toward zero, remainder signed as the dividend
//   12  +  -
//   11  <<  >>  by the low 8 bits of the right side; << by 32 or more gives 0,
//               >> (arithmetic) by 32 or more acts as >> 31
//   10  <  <=  >  >=   9  ==  !=          (1 or 0)
//    8  &   7  ^   6  |   5  &&   4  ||   (&& and || give 1 or 0)
//    3  c ? a : b   right-associative
//    1  ,  the value of the right side
// Operators of one level group to the left unless marked.  Parentheses
// group.  A number is a run of decimal digits, optionally followed by "."
// and digits that are ignored (3.9 is 3); digits beyond 32 bits wrap.  A
// missing operand counts as 0, so an empty expression is 0.  The side of
// "&&", "||" and "?:" that is not taken is parsed but not computed, so it
// cannot fail with a division by zero.
//
// Cost is linear in the length of the text, whatever the nesting depth:
// the parser keeps its pending operators on a heap stack, not the C stack.

#include <cstdint>
#include <span>
#include <string>

#include "general/strvec.h"

struct msg_group;

struct ArithResult {
    // The value; after an error, the value the outermost expression had
    // reached (0 after a division by zero there).
    int32_t value = 0;
    // Empty on success, otherwise the text of the error.
    std::string error;

    bool ok() const { return error.empty(); }
};

// Evaluates the words as one text: the characters of each word, one blank
// between two words.  The whole text must be one expression; anything left
// after it is an error.
[[nodiscard]] ArithResult arith_eval(std::span<const Word> words);

// calc words...: prints the value of the expression as a line; after an
// error first "calc: <error>".  Returns 0, or -1 after an error.
int ov_calc(int argc, strvec& argv, msg_group* group);

// arith name op= words...: with the operator "=" the variable gets the value
// of the expression; with another word ending in "=" (up to three characters
// before it, as in "+=", "<<=", "**=") it gets its current value combined
// with the value of the expression by that operator.  Returns the store's
// result (0 on success), or -1 after a reported error, in which case the
// variable is unchanged.
int ov_arith(int argc, strvec& argv, msg_group* group);

// How arith refuses and stores a variable.  `settable` returns false after
// reporting the refusal; `assign` stores the text and returns 0, or -1 after
// reporting a failure.  The current value is read with msgout_var.  Until
// the variable store installs its own, every usable name is settable and
// values go to the process environment, where msgout_var's default lookup
// reads them.  A null member keeps the default.
struct ArithVarStore {
    bool (*settable)(const char* name) = nullptr;
    int (*assign)(const char* name, const char* value) = nullptr;
};
void arith_set_var_store(ArithVarStore store);

// Enters calc and arith into the command table.
void register_arith_commands();
