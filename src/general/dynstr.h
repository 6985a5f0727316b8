#pragma once
// dynstr: the growable, always terminated string the engine builds text in.
//
// The text is a std::string, the same representation as a pipe's blocks
// (dpipe_block) and the engine's other strings, so that a finished text
// changes hands without being copied: dynstr_Take hands its buffer over (to
// dpipe_Put, say) and dynstr_InitFrom adopts one (a block from dpipe_Get,
// say).  Texts short enough to live inside the std::string itself are copied
// by such a move, which costs no more than the move would.
//
// A dynstr that was never written to owns no memory, nor does one set to an
// empty text while it was empty.  Growth is geometric, so building a text a
// character at a time costs amortised constant time per character and
// reallocates a logarithmic number of times.  Allocation failure raises the
// system error of ENOMEM with the value "dynstr".  Positions and counts are
// not checked: chopping more than the text holds or replacing past its end is
// a caller's bug.

#include <cstddef>
#include <string>

struct dynstr {
    std::string text;  // the text; callers read it directly
};

// Makes d empty, freeing what it owned.
void dynstr_Init(dynstr* d);

// Makes d's text `s`, taking over its buffer without copying; what d held
// before is freed.
void dynstr_InitFrom(dynstr* d, std::string s);

// Hands d's text over, buffer and all, without copying; d is then empty and
// owns nothing.
[[nodiscard]] std::string dynstr_Take(dynstr* d);

// Makes room for a text of size - 1 characters (size counts the terminator)
// without changing the text.
void dynstr_Grow(dynstr* d, size_t size);

// Replaces the text by s.  A null s frees the buffer and leaves d owning
// nothing; setting an empty text on an empty dynstr allocates nothing.  s may
// point into d's own text.
void dynstr_Set(dynstr* d, const char* s);

// Appends s and returns the new length; a null or empty s changes nothing
// and returns 0.  s may point into d's own text.
size_t dynstr_Append(dynstr* d, const char* s);

// Appends the first n bytes of s, fewer when s ends earlier, nothing when n
// is below 1.  Returns the new length.
size_t dynstr_AppendN(dynstr* d, const char* s, std::ptrdiff_t n);

// Appends the character and returns it.
int dynstr_AppendChar(dynstr* d, int c);

// Removes the last character and returns it (0 to 255); the text must not be
// empty.
int dynstr_ChopChar(dynstr* d);

// Removes n characters from the end (at most the length); returns the new
// length.
size_t dynstr_Chop(dynstr* d, size_t n);

// Truncates the text to n characters (at most the length); returns n.
size_t dynstr_KeepN(dynstr* d, size_t n);

// Replaces the `len` characters at `position` by the first n characters of
// s (fewer when s ends earlier; none when n is below 1 or s is null), so a
// len of 0 inserts.  The range must lie within the text.  s may point into
// d's own text.  Returns the new length.
size_t dynstr_Replace(dynstr* d, size_t position, size_t len, const char* s, std::ptrdiff_t n);
// dynstr_Replace with the one character c.
size_t dynstr_ReplaceChar(dynstr* d, size_t position, size_t len, int c);
// dynstr_Replace with the whole of s.
size_t dynstr_ReplaceStr(dynstr* d, size_t position, size_t len, const char* s);

// The characters, terminated: writable over the length of the text, and
// valid until the next operation that changes the length.  The terminator
// must stay.
char* dynstr_Str(dynstr* d);

// The length of the text, terminator not counted.
[[nodiscard]] size_t dynstr_Length(const dynstr* d);

// Frees the buffer; d is then empty and owns nothing.
void dynstr_Destroy(dynstr* d);

// Moves the terminated string at `source`, terminator included, to
// `destination`; the two may overlap.
void shift_str(char* destination, const char* source);
