#pragma once
// Recipient lists of a composition: the first To, Cc and Subject of a new
// message or a reply, the changes the compose escapes make to the fields,
// the splitting and counting of address lists, and where each recipient
// came from.
//
// A recipient taken out of a message (a reply's To and Cc: its Reply-To,
// From, Cc, Resent- headers) is data: the composition records it
// (Composition::message_addresses) and it stays an address when the
// message is sent, whatever its text looks like ("|cmd", "/path", "~/x",
// "+folder").  Only what the user typed, and what the user's own aliases
// and settings give, can name a file or a program.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"
#include "msgs/compose/composition.h"
#include "shell/delivery.h"

struct msg_group;

// The key under which an address is recorded and looked up: its bang form
// in lower case, so that the same address written in another way is the
// same address.
[[nodiscard]] std::string recipient_key(std::string_view address);

// Records every address of `list` as one taken out of a message.
void note_message_addresses(Composition& comp, std::string_view list);

// The recipients of `list` as it stands in address field n of `comp`: its
// entries (address_list_to_vec) with their origin: RecipientOrigin::message
// for an address the composition took out of a message, user otherwise.
[[nodiscard]] std::vector<Recipient> list_recipients(const Composition& comp,
                                                     std::string_view list);

// The recipients of address field n (1 to 4).
[[nodiscard]] std::vector<Recipient> field_recipients(const Composition& comp, int n);

// Whether aliases are expanded as addresses are entered: alwaysexpand is
// set and no_expand is not.
[[nodiscard]] bool expand_as_entered();

// `list` with its aliases expanded entry by entry: an address the
// composition took out of a message is expanded as a message's list
// (naming no alias file), any other as the user's.
[[nodiscard]] std::string expand_field_aliases(const Composition& comp, std::string_view list);

// Fills To, Cc and Subject of the current composition at its start, while
// its fields are apart.  `words` are the command's addresses (each with its
// origin), `route` the bang path the answered message came by (or
// nothing), `all` a reply to all, `answered` the messages answered (of the
// current folder).  For a reply each answered message's reply addresses go
// to To (with `all` its Cc to Cc, and, unless metoo is set, the user's own
// addresses taken off), repeats across To and Cc are dropped, and every
// address taken from a message is recorded as such; a reply's subject is
// "Re: " and the answered subject without its prefixes, a forward's the
// forward text and the forwarded subject.  The user is asked for what is
// still missing, unless no one is there to ask (the windows, input that is
// no terminal, a background or queued message, a draft).  0, or -1 when
// the windows' recipient prompt was refused.
[[nodiscard]] int setup_recipients(const std::vector<Recipient>& words,
                                   std::optional<std::string_view> route, bool all,
                                   const msg_group* answered);

// The compose escapes s, t, c, b and h on the current composition: with an
// empty `text` the field is asked for, showing its value; otherwise `text`
// is added to the field (Subject: replaces it).  Addresses are put in their
// normal form, aliases expanded as entered and checked against the
// directory when the composition asks for that; `origin` says where
// `text` came from.  A field left empty has its header removed.
void set_field_value(int n, std::string_view text, RecipientOrigin origin = RecipientOrigin::user);

// The compose escape H: a name that is one of the five field names (any
// case) goes to set_field_value unless `remove` is set.  Otherwise every
// header of that name is merged into one; with `remove` they are removed,
// else the header's value is replaced by `value`, or when that is empty by
// the answer to a prompt; a missing header is made at the end.
void set_header(std::string_view name, std::string_view value, bool remove);

// The single addresses of a list, as the address scanner separates them,
// each as written (names and comments kept) without the separators; the
// markers of a group are left out.
[[nodiscard]] strvec address_list_to_vec(std::string_view list);

// The number of addresses address_list_to_vec gives.
[[nodiscard]] size_t count_addresses(std::string_view list);
