#pragma once
// Summaries: the one-line description of a message in listings, and the
// formatter that expands a summary format for a message.
//
// A summary is a prefix of 9 characters (the message number right-aligned
// in 4 columns and a blank, or 5 digits and no blank from message 10000
// on; the priority character; the status letter and the replied letter;
// a blank) followed by the expansion of the summary format (the variable
// summary_fmt, by default "%22n %M %-2N %T (%l) %.23s").
//
// A format is text with conversions.  "%" starts one: an optional "-", a
// width, optionally "." and a precision, then a letter.  Without "-" the
// text is left-justified in the width, with "-" right-justified; a width
// without precision also limits the text to the width.  The letters:
//   a author's address     f full author     n author's name
//   u author's user name   t recipients      s subject
//   S subject without "Re: " and "(Fwd)"     l lines      c bytes
//   i Message-Id           D, W weekday      M month name
//   m month number         N day of month    Y year       y two-digit year
//   T time of day          Z zone            d the whole date
//   ?name? the decoded value of header "name"
//   H the message's whole summary line       {...} the format inside braces
//   % a percent sign
// Any other letter gives nothing.  "\n" is a line end, "\t" blanks up to
// the next multiple of 8 columns, a backslash before any other character
// that character.  Date parts are those of the sent date, or of the date
// of arrival while date_received is set.  An expansion is at most 5119
// characters; a conversion that would not fit is shown shortened with
// "...", or skipped when even that does not fit.

#include <string>
#include <string_view>

// The longest text an expansion produces.
inline constexpr size_t summary_text_max = 5119;

// The summary line of message n (0-based) of the current folder.  Asked for
// the message whose summary is being built (through "%H") it is empty.  A
// summary is a line for the screen: the values taken from the message are
// rendered by the display sink (shell/display_sink.h) before they are cut,
// and widths and precisions count screen columns (a wide character two), so
// a cut keeps whole characters and leaves no control half written.
[[nodiscard]] std::string format_summary(int n);

// Expands `format` for message n of the current folder; empty when the
// folder has no messages.  With `to_mode`, a message written by the user
// shows its first recipient, prefixed "TO: ", in the author conversions,
// and trailing blanks of the result are removed.
[[nodiscard]] std::string format_hdr_fmt(int n, std::string_view format, bool to_mode);

// The summary format in use: the value of summary_fmt, or the default.
[[nodiscard]] const std::string& summary_format();
