#pragma once
// Address lists: the scanner that splits a header's list of addresses into
// entries, and the rewrites built on it.
//
// An address list is one text whose entries are separated by commas or
// white space; an entry is a bare address with an optional name or comment
// ("Ann <ann@host>", "ann@host (Ann)", "\"Ann B\" <ann@host>", a UUCP path
// "hub!ann", a source route "@r1,@r2:ann@host", a program "|cmd", an alias
// file ":file:").  A group ("Friends: ann@h, bob@h;" or
// "undisclosed-recipients:;") is recognised: its display name and its end
// are entries of their own kinds, so callers that want mailboxes skip them
// and rewrites keep the group's shape.
//
// Addresses compare in their UUCP bang form ("host!user"), ignoring ASCII
// case.  No operation here truncates a list: results grow as needed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class AddressKind : uint8_t {
    mailbox,      // an address with its name or comment
    group_begin,  // "Display name:" opening a group; the name in `name`
    group_end,    // the ";" that closes a group
};

// One entry of a list, as positions in the list the scanner was given:
// `begin` is its first byte, `end` where the scan of the next entry starts.
struct AddressEntry {
    AddressKind kind = AddressKind::mailbox;
    size_t begin = 0;
    size_t end = 0;
    std::string address;  // the bare address; empty for the group kinds
    std::string name;     // the phrase or comment, trailing white space cut

    // The entry's text as written, decorations included, without the white
    // space that may follow it.
    [[nodiscard]] std::string_view raw(std::string_view list) const {
        std::string_view r = list.substr(begin, end - begin);
        while (!r.empty() &&
               std::string_view(" \t\n\v\f\r").find(r.back()) != std::string_view::npos)
            r.remove_suffix(1);
        return r;
    }
};

// The first entry at or after `pos` in `list`: leading white space and
// commas are skipped first.  Entries end at white space or a comma, and
// after an address in angle brackets at the next entry, the words up to a
// "," or ";" belonging to its name; a ";" ends a group.
// Nothing when no entry is left or the entry is malformed (an unclosed "<",
// quote or comment, unbalanced parentheses after an angle-bracket address);
// with `report` the fault is printed as a warning naming the entry.  The
// next entry is scanned from `end`.  One call may look at the rest of the
// list: walk a whole list with address_entries, which takes time linear in
// the list.
[[nodiscard]] std::optional<AddressEntry> next_address(std::string_view list, size_t pos = 0,
                                                       bool report = true);

// Every entry of the list in order, up to the first malformed one.
[[nodiscard]] std::vector<AddressEntry> address_entries(std::string_view list, bool report = true);

// The bare addresses of the mailboxes of the list (group markers left out).
[[nodiscard]] std::vector<std::string> bare_addresses(std::string_view list, bool report = true);

// The sender of a mailbox separator line (the text after "From ") or of a
// Return-Path value: the bare address and the position just after it in
// `text`.  A quoted local part is kept with its quotes; "<addr>" gives
// addr; a source route "@r:user@host" gives user@host, "@r:user" user@r.
// Nothing when the text holds no address.
struct EnvelopeAddress {
    size_t end = 0;
    std::string address;
};
[[nodiscard]] std::optional<EnvelopeAddress> envelope_address(std::string_view text);

// The bang form of an address: user@h is h!user, user%x@y is y!x!user,
// @r1,@r2:user@h is r1!r2!h!user; an address without "@" or "%" stays as it
// is.  An address in angle brackets is converted without them; an opening
// bracket without a closing one gives "".
[[nodiscard]] std::string bang_address(std::string_view address);

// Whether every address of `list` matches one of the `patterns` ("@domain",
// "!host", "*", "*user", or an address).  `unmatched` is the bang form of
// the first address that matches none (empty when all match).
struct AddressMatch {
    bool all = false;
    std::string unmatched;
};
[[nodiscard]] AddressMatch match_address_list(std::string_view list, std::string_view patterns);

// The list as its bare addresses joined by ", " (group markers kept).
[[nodiscard]] std::string strip_names(std::string_view list);

// The list as its entries, whole with their names, joined by ", "; empty
// entries are dropped and group markers keep the group's shape.  With
// `check_programs` a program recipient ("|cmd") is left out with a warning.
[[nodiscard]] std::string normalize_address_list(std::string_view list,
                                                 bool check_programs = false);

// Builds a list from entries in order: ", " between mailboxes, a blank
// alone after a group's name and nothing before its ";".  Entries whose
// text is empty are passed over.
class AddressListBuilder {
public:
    void add(AddressKind kind, std::string_view text);
    void add(std::string_view list, const AddressEntry& e) { add(e.kind, e.raw(list)); }
    // The list, trailing commas and white space cut; the builder is empty
    // afterwards.
    [[nodiscard]] std::string take();

private:
    std::string out_;
    bool any_ = false;
    AddressKind last_ = AddressKind::mailbox;
};

// Appends `address` and ", " to `out`; the number of bytes added.
size_t append_address(std::string& out, std::string_view address);

// The list folded into lines of fewer than `width` columns where the
// entries allow: entries are joined by ", " and a line end (followed by a
// tab with `indent`, which counts as 8 columns) replaces the blank before an
// entry that would reach `width`.
[[nodiscard]] std::string fold_addresses(std::string_view list, size_t width, bool indent);

// Flags of format_recipients.
inline constexpr uint32_t RCPT_LINES = 0x2;    // one entry per line
inline constexpr uint32_t RCPT_BANG = 0x8;     // each entry in its bang form
inline constexpr uint32_t RCPT_BLANKS = 0x20;  // entries separated by " "

// The list's entries separated as `flags` say (", " by default).
[[nodiscard]] std::string format_recipients(std::string_view list, uint32_t flags);
