#pragma once
// dynstr: the growable, always terminated string the engine builds text in.
//
// A dynstr that was never written to owns no memory: alloc is 0 and str
// points at one shared empty string, which is never written or freed.  Once
// it owns a buffer, str[used - 1] is the terminator and used <= alloc; the
// length of the text is used - 1.  The buffer comes from emalloc (free
// releases it) and belongs to the dynstr, which frees it in dynstr_Destroy or
// when it goes away.
//
// A new owner may take the buffer over (the pipe utilities hand it to a byte
// pipe without copying): it takes str when alloc is not 0, and then calls
// dynstr_Init, which forgets the buffer without freeing it.
//
// Growth leaves 64 bytes of slack and never less than doubles the buffer, so
// building a text a character at a time costs amortised constant time per
// character.  Allocation failure raises the system text of ENOMEM with the
// value "dynstr".  Positions and counts are not checked: chopping more than
// the text holds or replacing past its end is a caller's bug.

#include <cstddef>

struct dynstr {
    size_t used = 0;   // bytes in use, terminator included; 0 while nothing is owned
    size_t alloc = 0;  // size of the owned buffer; 0: nothing owned
    char* str;         // the text, or the shared empty string

    dynstr();
    ~dynstr();
    dynstr(dynstr&& other) noexcept;
    dynstr& operator=(dynstr&& other) noexcept;
    dynstr(const dynstr&) = delete;
    dynstr& operator=(const dynstr&) = delete;
};

// Makes d empty and unowned.  A buffer d owned is forgotten, not freed: call
// dynstr_Destroy first unless the buffer was handed to a new owner.
void dynstr_Init(dynstr* d);

// Makes d own the heap string s (from malloc or emalloc), whose text becomes
// d's text; d must own nothing.  A null s leaves d empty.
void dynstr_InitFrom(dynstr* d, char* s);

// Sets the buffer to exactly `size` bytes (at least 1, and at least used).
// A new buffer starts as the empty text.
void dynstr_Grow(dynstr* d, size_t size);

// Replaces the text by s.  A null s frees the buffer and leaves d unowned;
// setting an empty text on an empty dynstr allocates nothing.
void dynstr_Set(dynstr* d, const char* s);

// Appends s and returns the new length; a null or empty s changes nothing
// and returns 0.
size_t dynstr_Append(dynstr* d, const char* s);

// Appends the first n bytes of s, fewer when s ends earlier, nothing when n
// is below 1.  Returns the new length.
size_t dynstr_AppendN(dynstr* d, const char* s, std::ptrdiff_t n);

// Appends the character and returns it.
int dynstr_AppendChar(dynstr* d, int c);

// Removes the last character and returns it; the text must not be empty.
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

// The character buffer, always writable: a dynstr that owns nothing first
// gets a 64-byte buffer holding the empty text.
char* dynstr_Str(dynstr* d);

// The length of the text, terminator not counted.
[[nodiscard]] size_t dynstr_Length(const dynstr* d);

// Frees an owned buffer; d is then empty and unowned.
void dynstr_Destroy(dynstr* d);

// Moves the terminated string at `source`, terminator included, to
// `destination`; the two may overlap.
void shift_str(char* destination, const char* source);
