#pragma once
// The column layout of the summaries list: the variable ext_summary_fmt
// names the columns of the list's header bar, each with a relative width,
// an alignment and the summary format that fills it.  From it the plain
// summary format summary_fmt is derived for a width in characters; the
// header bar scales, splits and removes columns and writes the list back.
//
// The layout text is a list of columns separated by ";", each a list of
// attributes separated by ",":
//   c        centred
//   l        left-aligned (the default)
//   r        right-aligned
//   wN       the width N (blanks and tabs may stand around the number)
//   mTEXT    a message column whose summary format is TEXT
//   fTEXT    a column of kind f with TEXT
//   s        a column of kind s (no text)
// A TEXT runs to the two characters "%." (which end it and are not part of
// it) or to the end of the layout; a backslash and the character after it,
// and a percent sign and the character after it (other than "."), stay
// together, so "%%." does not end a text; a text may not end the layout
// with such a sign alone.  A column needs a kind and a width other than 0;
// the layout needs a total width other than 0.  A list read from a layout
// is the same list once written back and read again.
//
// Example: "w10,m%n%.;w20,r,m%s%." laid out for 69 characters gives the
// summary format "%19{%n%} %-40{%s%}".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Kinds of column.
enum : int16_t {
    EXTSUMM_UNSET = 0,
    EXTSUMM_MESSAGE = 1,  // letter m: a part of the summary line
    EXTSUMM_F = 2,        // letter f: takes space in the bar, no summary text
    EXTSUMM_S = 3,        // letter s: takes space in the bar, no text at all
};

// Alignment bits of a column.
enum : uint32_t {
    EXTSUMM_RIGHT = 0x1,
    EXTSUMM_CENTRE = 0x2,
};

struct ExtsummColumn {
    int16_t kind = EXTSUMM_UNSET;
    std::string text;        // the column's summary format (kinds m and f)
    int32_t width = 0;       // in the list's own units
    int16_t characters = 0;  // the width in characters, once summary_fmt is derived (kind m)
    uint32_t flags = 0;
};

// A column list and its total width, the sum of the columns' widths.
struct ExtsummList {
    std::vector<ExtsummColumn> columns;
    int32_t total = 0;
};

// Makes the list empty.
void extsumm_init(ExtsummList& list);

// Replaces the list by the columns of `layout`.  Returns 1 when the layout is
// valid, else 0 with the list empty; an invalid layout is never reported.  A
// total that would pass 2^31 - 1 is invalid; running out of memory makes the
// result 0 as well.
int extsumm_parse(ExtsummList& list, std::string_view layout);

// Frees the columns.
void extsumm_free(ExtsummList& list);

// The summary format of the message columns laid out for `width`
// characters: each takes its share of width - 9 characters (rounded to the
// nearest), one less and a blank after it when another column follows in
// the list, written negative when right-aligned, as "%N{text%}".  Sets each
// message column's `characters` to its share.  Columns of kinds f and s
// take their share of the total but give no text.
[[nodiscard]] std::string extsumm_format_text(ExtsummList& list, long width);

// Assigns extsumm_format_text to the variable summary_fmt.  Returns what the
// assignment returns (0, or -1 when refused).
int extsumm_summary_fmt(ExtsummList& list, long width);

// The list written back as layout text: "w%ld," for a width other than 0,
// "r," when right-aligned, the kind letter, and for kinds m and f the text
// followed by "%."; columns separated by ";".  Centring is not written.
[[nodiscard]] std::string extsumm_layout_text(const ExtsummList& list);

// Assigns extsumm_layout_text to the variable ext_summary_fmt; returns what
// the assignment returns.
int extsumm_write_spec(const ExtsummList& list);

// Scales every width by new_total / total (the fraction dropped); the total
// becomes new_total.  Nothing happens to a list whose total is 0.
void extsumm_scale(ExtsummList& list, int32_t new_total);

// Splits the column at `index` in two halves (each with its own copy of the
// text; an odd unit is lost, and the total with it) when its width is 2 or
// more.  Returns 1 when split, else 0 (a narrower column, or no column at
// that index).
int extsumm_split(ExtsummList& list, size_t index);

// Removes the column at `index`, giving its width to the next column (to
// the one before when it is the last).  Returns 1, or 0 when the list holds
// fewer than two columns or none at that index.
int extsumm_remove(ExtsummList& list, size_t index);
