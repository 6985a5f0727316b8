#pragma once
// Header values as the engine shows and sends them: received values with
// their RFC 1522 encoded words decoded into the display charset, and
// outgoing values encoded in the outgoing charset.  The coding itself is
// msgs/encode/mimehead.h.

#include <string>
#include <string_view>

#include "msgs/encode/mimehead.h"

struct param_value;

// The name iconv knows a message's charset by: the aliases mailers write
// that iconv lacks (ks_c_5601-1987, iso-8859-8-i, x-sjis, x-mac-roman) map
// to their charsets, as Python's codecs read them; other names as given.
[[nodiscard]] std::string_view iconv_charset_name(std::string_view charset);

// The charset decoded text is converted to.  Unless set, it is the
// character set of the terminal: the codeset of the locale that the
// environment (LC_ALL, LC_CTYPE, LANG) names, found once per engine.
[[nodiscard]] const std::string& header_display_charset();

// Makes `name` the display charset (the window interface shows UTF-8).
void set_header_display_charset(std::string name);

// Appends the decoded text of `text` to `out`.  Plain text is kept as
// written (folded lines unfolded); each run of adjacent encoded words of one
// charset is converted from that charset into the display charset, a byte
// that is not valid in its charset or a character that the display charset
// cannot hold becoming a replacement character ("?" where there is no
// better one).  White space between adjacent encoded words is dropped.
// Decoded text never brings a CR, LF or NUL into the value: each becomes a
// space.  A word whose encoding is neither B nor Q is shown as the text of
// catalogue message 35500.  When the charset of a run cannot be converted
// (unknown to the system, or no charset name at all), its text is kept as
// its bytes when `check_charsets` is false; when it is true (address
// headers), a run that has text and is not plain US-ASCII in an ASCII-based
// charset is shown as catalogue message 35501 naming the charset.
void decode_header_text(std::string_view text, bool check_charsets, std::string& out);

// The value of an address header (From, To, Cc, ...) decoded as
// decode_header_text decodes it with the charset check, with the text of
// each run of encoded words kept what RFC 2047 lets it be, a phrase or a
// comment: where it holds a character that address lists read specially
// ("(", ")", "<", ">", "[", "]", ":", ";", "@", "\", ",", '"') it becomes a
// quoted string (inside a comment or a quoted string: those characters
// escaped by "\"), so no address scanner finds an address or a separator in
// a decoded name.
[[nodiscard]] std::string decode_address_header(std::string_view value);

// A parameter value (msgs/mime_params.h) in the display charset: an RFC
// 2231 value converted from the charset it names (a byte not valid in it,
// or the whole value when the charset cannot be converted, giving
// replacement characters), a plain value with its encoded words decoded
// as decode_header_text decodes them.  CR, LF and NUL become spaces.
[[nodiscard]] std::string decode_param_text(const param_value& value);

// The decoded value of header `name`: decode_header_text with the charset
// check for address headers only.
[[nodiscard]] std::string decode_header_value(std::string_view name, std::string_view value);

// The outgoing charset's name (mime_types.h outgoing_charset), "us-ascii"
// before the MIME tables were made.
[[nodiscard]] std::string outgoing_charset_name();

// The charset the encoded words of an outgoing header value are written in:
// the outgoing charset for a value without 8-bit bytes; for one with them
// "utf-8" when the value is well-formed UTF-8, else the outgoing charset
// when it is an 8-bit one (not us-ascii or utf-8) or not ASCII-based, else
// "unknown-8bit".  Never "us-ascii" for 8-bit text.  The name refers to a
// literal or to the outgoing charset's name, which a change of
// textpart_charset replaces.
[[nodiscard]] word_charset header_word_charset(std::string_view value);

// The value of header `name` made ready for sending in encoded words of
// header_word_charset (mimehead.h encode_header_value).
[[nodiscard]] std::string encode_header_value(std::string_view name, std::string_view value);
