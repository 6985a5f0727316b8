#pragma once
// Compose fields: the five prompted fields of a composition (Subject, To,
// Cc, Bcc, Fcc), its priority and its return receipt, as the compose
// window and the engine read and change them, and the terminal prompt for
// a header value.
//
// Until its headers are first assembled a composition keeps its fields as
// texts of their own (CF_FIELDS_APART); afterwards each field is the value
// of its header, so a change through either is a change of both.  The
// address fields of a resend are its Resent-To, Resent-Cc and Resent-Bcc.
// Each change is announced through call_callbacks (class CB_COMPOSITION,
// the field number as the event, the composition as the data: "subject"
// for field 0, "recipients" for the others; "compose_state" of class
// CB_VARIABLE for the priority and the receipt), so that open compose
// windows show it.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "msgs/compose/composition.h"

// The name of the header that holds field n of `comp`.
[[nodiscard]] std::string field_header_name(const Composition& comp, int n);

// The text of field n: its own text while the fields are apart, else the
// value of its header (empty when there is none).
[[nodiscard]] std::string field_text(const Composition& comp, int n);

// Stores `text` as field n: its own text while the fields are apart, else
// the value of its header, which is made (at the end of the list) when
// missing.
void store_field(Composition& comp, int n, std::string text);

// Empties field n: its own text, or its header is removed.
void drop_field(Composition& comp, int n);

// Announces a change of field n.
void notify_field(Composition& comp, int n);

// Sets field n from `values`: field 0 takes the first value; an address
// field joins them with ", ", in its normal form (addrs.h
// normalize_address_list), folded to 75 columns less the header name.
// Nothing empties the field and keeps its header (with an empty value);
// an empty field given nothing is left alone.
void set_compose_field(Composition& comp, int n, const std::optional<strvec>& values);

// Field n as a vector: field 0 its subject; an address field its single
// addresses (address_list_to_vec), sorted by byte value without repeats.
// Nothing when the field holds only white space.
[[nodiscard]] std::optional<strvec> get_compose_field(const Composition& comp, int n);

// Appends `value` to address field n (1 to 4).  Field 0 is not changed.
void add_compose_field(Composition& comp, int n, std::string_view value);

// Sets the priority of `comp` (null: the current composition; nothing
// without one).  One character goes in a Priority header, a longer text
// (counted before its leading blanks, which are dropped) in X-Ov-Priority;
// the other header is removed.  No text or an empty one removes both.
void set_priority(Composition* comp, std::optional<std::string_view> text);

// The priority: the value of X-Ov-Priority, else of Priority, without its
// leading blanks; empty when there is neither.
[[nodiscard]] std::string get_priority(const Composition* comp);

// Turns the return receipt on or off for `comp` (null: the current one).
// On: a Return-Receipt-To header (placed after Date when it is new) holds
// the receipt address, which `address` replaces when it is not empty.
// Off: the header goes but the address is remembered, and a header that
// asks for a receipt later is dropped again when the headers are next
// assembled.
void set_return_receipt(Composition* comp, bool on, std::optional<std::string_view> address);

// The terminal prompt for a header value: `prompt`, and `initial` either
// ready for editing on the input line (`editable`: its folds become single
// blanks) or shown before what the user types after it (the answer is the
// shown text followed by the typed one).  The line is read in compose mode.
// The answer; empty at the end of input (a line end is shown).  Nothing in
// the windows, where no terminal is read.
[[nodiscard]] std::optional<std::string> prompt_header(std::string_view prompt,
                                                       std::string_view initial, bool editable);
