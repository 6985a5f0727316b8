#pragma once
// The address cache: what directory lookups made of the addresses typed,
// so that a name is not looked up twice, and the expanded form of an
// address is found as itself.  Part of the engine record; entries stay
// until removed or the cache is cleared.

#include <optional>
#include <string>
#include <string_view>

// Adds the result of looking up `address`.  The result is always entered
// as itself; the pair of the address and its result only while the
// variable address_cache is set, and for a result chosen among several
// only when address_cache holds the word "all".  Nothing for an empty
// address or result.
void addr_cache_add(std::string_view address, std::string_view result, bool single_choice);

// The cached result of `text`, or nothing.
[[nodiscard]] std::optional<std::string> addr_cache_lookup(std::string_view text);

// Removes the entry of `address`; its result, or nothing.
std::optional<std::string> addr_cache_forget(std::string_view address);
// Removes the first entry whose result is `result` under another key; the
// key, or nothing.
std::optional<std::string> addr_cache_forget_value(std::string_view result);
void addr_cache_clear();
