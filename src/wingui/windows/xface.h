#pragma once
// The X-Face picture of a message: a 48 by 48 picture of one bit a pixel,
// compressed into printable characters ("!" to "~") in the message's
// "X-Face" header.  The header's value comes from the message, so it is
// hostile input: a value that is not such a picture gives none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr int XFACE_SIZE = 48;
inline constexpr std::size_t XFACE_ROW_BYTES = XFACE_SIZE / 8;
// The longest header value taken: a face's compressed form cannot carry
// more than about 700 characters, and the rest is folding.
inline constexpr std::size_t XFACE_MAX_VALUE = 2048;

// 48 rows of 6 bytes, the leftmost pixel in each byte's highest bit, 1 black.
using XFaceBits = std::array<std::uint8_t, XFACE_ROW_BYTES * XFACE_SIZE>;

// Decodes the value of an X-Face header with the compface library.
// Nothing when the value is longer than XFACE_MAX_VALUE, holds a byte that
// is neither a face character nor white space, has no face characters, or
// the library refuses it.
[[nodiscard]] std::optional<XFaceBits> decode_xface(std::string_view value);
