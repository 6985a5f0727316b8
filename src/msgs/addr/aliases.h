#pragma once
// Aliases: the names a list of recipients may hold, expanded before a
// message is sent (the clean-up of reply addresses is msgs/reply_addrs.h).
//
// An alias is a name in alias_list (the alias command) whose value is an
// address list that may name further aliases; a name written ":file:"
// stands for the addresses in that file of the home directory.  Addresses
// compare in their bang form, ignoring ASCII case (msgs/addrs.h).

#include <optional>
#include <string>
#include <string_view>

// Where a list to expand comes from.  A list taken from a message (a reply's
// addresses) names no alias file at its top level: ":file:" there stays as
// written, so a message cannot make the engine read the user's files into
// its recipients.  Alias values are the user's own and always may.
enum class ListSource { user, message };

// The list with every alias expanded: entries joined by ", ", names and
// comments of entries that are no alias kept as written.  Nothing when the
// list is empty and aliases are defined; with none defined the list is
// returned as it is.
//
// An alias that names itself keeps its own name as an address.  An alias
// that leads back to a name being expanded (a loop), or nests more than 30
// deep, is warned about once per call and kept as written there; the rest
// of the list is expanded as usual.
[[nodiscard]] std::optional<std::string> expand_aliases(std::string_view list,
                                                        ListSource source = ListSource::user);

// Fills the seams of the command language with the address code: the
// normal form of alias values and the expand command.
void install_alias_hooks();
