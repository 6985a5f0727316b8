#pragma once
// Pending input and keyboard macros.
//
// Text can be queued to be read as if the user had typed it: the text of a
// key binding, the text the eval command hands back, the completion of a
// word.  The queue is a stack of texts that the terminal line reader drains
// before it reads the keyboard; each entry keeps a copy of engine_flags
// taken when it was queued.  Three bits of engine_flags follow the entry on
// top: EF_PENDING_INPUT is set while any text is left to read, and
// EF_KEYNAMES_A and EF_KEYNAMES_B (bracketed key names are read from the
// text while either is set) are as the top entry's copy has them; with
// nothing left all three are clear.  An entry is popped as soon as its last
// character has been read.
//
// The stack is part of the engine record.  While getstr or getline waits for
// the user's line, the stack is set aside (one at a time) and the keyboard
// is read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/keybind.h"

// Results of KeySource::get_key besides the bytes 0 to 255.
enum : int {
    KEY_END = -1,          // the end of input
    KEY_INTERRUPTED = -2,  // a signal was acted on before anything was read
};

// Where input comes from when nothing is pending: the terminal, or a test's
// script of keys.
struct KeySource {
    virtual ~KeySource() = default;
    // The next byte, 0 to 255; KEY_END at the end of input; KEY_INTERRUPTED
    // when a signal was acted on meanwhile (the caller looks at the stop bit
    // and may show its line again).
    virtual int get_key() = 0;
};

// Queues a copy of `text` on top of the stack, to be read before anything
// queued earlier, with the current engine_flags.  An empty text queues
// nothing.  0, or -1 after reporting "calloc" at MSG_SYS_ERROR when memory
// ran out (nothing is queued then).
int push_macro(std::string_view text);

// Queues a copy of `text` at the bottom of the stack, to be read after
// everything queued before it, with the current engine_flags and the three
// bits set, so that bracketed key names are read from it.  0 or -1 as
// push_macro.  The eval command hands its text back this way.
int append_macro(std::string_view text);

// Removes the top entry; the bits then follow the new top.
void pop_macro();

// Drops every entry, and the stack set aside by getstr or getline with it,
// and clears the three bits.  A failing command line, an interrupt and the
// line reader call it.
void clear_macros();

// True when any queued text is left to read.
[[nodiscard]] bool macro_pending();

// True while getstr or getline has the stack set aside.
[[nodiscard]] bool macro_stack_set_aside();

// The next input character: from the top entry while text is pending,
// otherwise (the three bits cleared) from `source`, whose result it returns
// as it is (KEY_END, KEY_INTERRUPTED).
[[nodiscard]] int macro_getc(KeySource& source);

// A key name read after its opening "[".
struct KeyName {
    std::string name;     // the characters before "]" (at most 31)
    bool closed = false;  // the "]" was found
};

// Reads the characters of a key name with macro_getc while EF_KEYNAMES_A or
// EF_KEYNAMES_B is set, up to "]" (which is consumed, not stored).  A name
// that reaches 31 characters without its "]", or text that runs out, or the
// end of key-name mode, gives the characters read with `closed` false.
[[nodiscard]] KeyName read_key_name(KeySource& source);

// True when every "[" of a key sequence is followed later by a "]"; a
// backslash makes the character after it plain.
[[nodiscard]] bool check_key_brackets(std::string_view keys);

// For the macro words "getstr" and "getline": 1 without `run`; with `run`
// the result of read_macro_line (getline adds a line end).  0 for any other
// word.
int macro_input_word(std::string_view word, bool run);

// Stops the macro being read for a line typed by the user: the stack is set
// aside and the line read from the keyboard with an empty prompt (no key
// bindings, no wrapping).  The stack then goes back below whatever was
// queued meanwhile, and a non-empty line (with a line end when
// `add_newline`) is queued on top, so it is read next.  Returns 1 (also for
// an empty line, which queues nothing); -1 when a stack is already set
// aside (nothing changes); the line reader's negative result when no line
// came, in which case the rest of the macro is dropped as by clear_macros.
int read_macro_line(bool add_newline);

// read_macro_line with the line read by `read` (which answers as the line
// reader does: the length of the line, or a negative result) instead of the
// front end's.
int read_macro_line(bool add_newline, const std::function<long(std::string& line)>& read);

// Lists the macros (entries of code KEY_MACRO) of `list`, called
// `list_name`: a heading, then for each its key sequence in key notation
// padded to 20 columns and its text.  With no macro in the list it says so.
// Returns 0, or -1 when there was no macro.
int list_macros(const char* list_name, const KeyBindingList& list);

// The text of the first macro of `list` whose key sequence is `keys`, or
// nothing.  The pointer borrows from the list.
[[nodiscard]] const std::string* lookup_macro(const KeyBindingList& list, std::string_view keys);
