#pragma once
// The reader of date layouts: a small scanf over a string view, for the
// layouts the date parser tries.  A layout is a scanf format made of
//   blanks          skip any run of white space (none at all too);
//   other bytes     must stand next in the text;
//   %d              white space, a sign and decimal digits;
//   %s              white space, then a run of other bytes;
//   %c              bytes as they stand (one without a width);
//   %[set]          a run of the bytes of the set ("^" first inverts it,
//                   "a-b" is a range, "]" first is a member);
// each with an optional "*" (read but not stored) and a width (at most that
// many bytes, a sign included).  Texts are never copied: a stored text is a
// view into the text scanned.  Numbers too long for 64 bits are kept at a
// bound far beyond any date field.

#include <cstddef>
#include <cstdint>
#include <string_view>

// One stored value: a number for %d, else a view of the text read.
struct ScanValue {
    int64_t number;
    std::string_view text;
};

inline constexpr std::size_t scan_max_values = 10;

struct ScanResult {
    int count = 0;                      // values stored before the first mismatch or the end
    ScanValue values[scan_max_values];  // the first `count` are set
};

// Scans `text` by `layout` as sscanf would, counting what it stores.  A
// layout storing more than scan_max_values values is a bug of the caller.
[[nodiscard]] ScanResult date_scan(std::string_view text, std::string_view layout);
