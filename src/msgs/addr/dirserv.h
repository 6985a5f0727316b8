#pragma once
// Directory lookup of recipients: each address typed is sent to the lookup
// service of the variable address_book, and the match (chosen by the user
// when there are several) replaces it.  Results are kept in the address
// cache (addr_cache.h).
//
// An address is never lost to a fault of the service: when the service is
// not configured, cannot be reached or answers what this client does not
// know, the address stays as typed (and a failed lookup is not cached).
// Answer lines are data: one that names a program or a file ("|cmd",
// "/path", "+folder", "~/file") is refused and reported, never taken as a
// recipient.  A service that rejects an address (status 3) stops the check
// with an error, as a cancelled choice does: the mail is not sent to fewer
// recipients than the user named.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DirservResult {
    bool ok = true;    // false: stopped (a cancel or a rejected address)
    std::string list;  // the checked list, entries joined by ", "
};

// Checks every entry of `list`.  With `expand` the aliases are expanded
// first.  With `stop_on_cancel` a stop also sets the engine's stop bit.
[[nodiscard]] DirservResult dirserv_check(std::string_view list, bool expand, bool stop_on_cancel);

// Looks up one entry and appends what it became (with ", ") to `out`;
// false when the check must stop.
bool dirserv_lookup(std::string& out, std::string_view entry);

// The shown parts of answer lines and the addresses they stand for.  With
// a separator a line that holds it shows the part before it and stands for
// the part after it; without one, a line whose first address is followed
// by more text stands for that address.  `addresses` is empty when no line
// was split.
struct LookupChoices {
    std::vector<std::string> shown;
    std::vector<std::string> addresses;
};
[[nodiscard]] LookupChoices split_lookup_choices(std::string_view separator,
                                                 const std::vector<std::string>& lines);

// The words sorted by byte value, each once.
[[nodiscard]] std::vector<std::string> unique_words(std::vector<std::string> words);

// The index of the cached result of `address` among `addresses`, which
// (with `shown`) gets it appended when it is not there; -1 when the
// address is not cached.
int cached_choice_index(std::string_view address, std::vector<std::string>& shown,
                        std::vector<std::string>& addresses);

// Whether an answer line may be taken as a recipient.
[[nodiscard]] bool lookup_line_acceptable(std::string_view line);
