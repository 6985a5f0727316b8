#pragma once
// The spell checker: the dictionaries of the system's Hunspell behind the
// three calls a text item's spell check makes, always in the order
// open, check, close.
//
// The dictionary: the one the environment's DICTIONARY names (a name, no
// path; only that one), else the language of LC_ALL, LC_MESSAGES or LANG
// (en_US from "en_US.UTF-8"), else en_US; looked for in the library
// directory's "dict" directory, then in Hunspell's own directories
// (/usr/share/hunspell, /usr/share/myspell).  A dictionary in another
// character set than UTF-8 is spoken to in its own.
// Words the user chose to ignore everywhere are kept until the checker is
// closed.

#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/native.h"

struct SpellCounts {
    unsigned long checked = 0;    // the words looked at
    unsigned long replaced = 0;   // the words the user replaced
};

// Opens the checker for a check.  `root` and `library` are the
// installation's directories (the library directory holds "dict"),
// `ini_file` the user's settings file (may be empty).  1, or 0 when no
// dictionary could be loaded, with the reason in `why`.
[[nodiscard]] int ospell_init(std::string_view root, std::string_view library, std::string_view ini_file,
                              std::string* why = nullptr);

// Checks the text of the field `w` word by word (spell_words): each word
// the dictionary does not know, and the user has not chosen to ignore
// everywhere, is selected and asked about (NativeSystem::spell_ask over the
// field's top window, with the line it stands in and the dictionary's
// suggestions); a replacement is made in the field as an edit of the
// user's.  Stop ends the check.  Counts every word looked at and every
// word replaced by another.  Nothing without an open checker.
void ospell_check_window(NativeWnd w, SpellCounts& counts);

// Closes the checker.
void ospell_exit();

// The words of `text` the checker would question, with their byte
// offsets, for tests and the check itself: letters (any non-ASCII byte
// counts as one), with inner apostrophes and hyphens; numbers and words
// holding digits are never questioned.
struct SpellWord {
    int start = 0;
    std::string word;
};
[[nodiscard]] std::vector<SpellWord> spell_words(std::string_view text);
