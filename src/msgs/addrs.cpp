/*
 * Answers the address calls without parsing: the scanning functions find no entry and no envelope
 * address, the matcher gives a default result, and the rewriting functions hand their text back
 * unchanged, leaving their other arguments unread. append_address alone builds text, in the
 * caller's string.
 */
#include "msgs/addrs.h"

std::optional<AddressEntry> next_address(std::string_view, size_t, bool) {
    return std::nullopt;
}
std::vector<AddressEntry> address_entries(std::string_view, bool) {
    return {};
}
std::vector<std::string> bare_addresses(std::string_view, bool) {
    return {};
}
std::optional<EnvelopeAddress> envelope_address(std::string_view) {
    return std::nullopt;
}
std::string bang_address(std::string_view address) {
    return std::string(address);
}
AddressMatch match_address_list(std::string_view, std::string_view) {
    return {};
}
std::string strip_names(std::string_view list) {
    return std::string(list);
}
std::string normalize_address_list(std::string_view list, bool) {
    return std::string(list);
}
// The separator goes after the address, the last one included, and is counted in the result: a
// 5-character address returns 7.
size_t append_address(std::string& out, std::string_view address) {
    out.append(address).append(", ");
    return address.size() + 2;
}
std::string fold_addresses(std::string_view list, size_t, bool) {
    return std::string(list);
}
std::string format_recipients(std::string_view list, uint32_t) {
    return std::string(list);
}
