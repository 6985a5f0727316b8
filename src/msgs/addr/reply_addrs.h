#pragma once
// The clean-up of a reply's addresses: the user's own addresses taken off,
// UUCP paths re-routed through the path by which the answered message came,
// and addresses repeated across To and Cc dropped.
//
// Each rewrite walks its lists with the address scanner (msgs/addrs.h),
// compares addresses in their bang form ignoring ASCII case, keeps the
// entries it does not change as written (names and comments included) and
// joins them with ", ".  No length cuts a list short.

#include <string>
#include <string_view>

// The list without the user's own addresses: the login name, the login name
// at any name of the variable hostname, and every address that an entry of
// alternates matches ("*" the login name at any host, "*name" that name at
// any host, a path that ends the address's bang form).
[[nodiscard]] std::string take_me_off(std::string_view list);

struct RecipientLists {
    std::string to;
    std::string cc;
};

// To and Cc without repeats: an address seen earlier in To, or in Cc, is
// dropped; the first of the entries stays.
[[nodiscard]] RecipientLists rm_redundant_addrs(std::string_view to, std::string_view cc);

// Each address of the list as a path from this machine, `route` (a bang
// path, possibly empty) put before its bang form: the hops are walked from
// the user back, ending at one of this machine's names (hostname, not
// kept), at a host of known_hosts, or, with domain_route set, at an Internet
// domain (then reached by the hops of domain_route); a hop met twice cuts
// the loop between.  A local user stays as written unless `route_local`.
// A malformed domain_route (with "@" or "%", or a "!" at an end) is warned
// about and leaves the list as it is.
[[nodiscard]] std::string shorten_route(std::string_view list, std::string_view route,
                                        bool route_local);

// The recipients of a reply to a message that came by `route`: the first
// To address is re-routed by `route`, and when there are others (in To or
// Cc) they are reached through the first one's host.
[[nodiscard]] RecipientLists route_addresses(std::string_view to, std::string_view cc,
                                             std::string_view route);
