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

// Whether an answer line may be taken as a recipient.
[[nodiscard]] bool lookup_line_acceptable(std::string_view line);
