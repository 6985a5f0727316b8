/*
 * Cleans up and reroutes the recipient lists of a reply. Each pass splits a list with
 * address_entries, tests or rewrites the mailbox entries that have an address, and puts the list
 * together again with AddressListBuilder; other entries, such as group marks, pass through.
 * Addresses are compared and rewritten in the form bang_address gives, hosts first and the user
 * last, separated by "!". In route_addresses the first recipient must be shortened before the
 * others, because its final path supplies the route for them.
 */
#include "msgs/addr/reply_addrs.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/msgid.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"

namespace {

// Changes only A to Z, so other bytes, such as those of UTF-8 text, stay as they are in any
// locale.
char lower_char(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_char(c);
    return out;
}

// The reversed bang form begins with the pattern, which ends there at a
// "!" or the end.
bool reversed_match(std::string_view reversed, std::string_view pattern) {
    // On reversed text a prefix test is a test of the path's tail, and the "!" check keeps it on a
    // hop border. For "far!ann" ("nna!raf") the pattern "nna" matches; for "far!joann"
    // ("nnaoj!raf") it does not.
    if (pattern.empty() || reversed.size() < pattern.size()) return false;
    return ci_equal(reversed.substr(0, pattern.size()), pattern) &&
           (reversed.size() == pattern.size() || reversed[pattern.size()] == '!');
}

// An address is the user's when it equals the login name, fits an entry of the alternates list, or
// ends in one of this machine's names followed by the login. Longer paths count too: with host
// "box" and login "ann", "hub!box!ann" matches.
bool is_mine(std::string_view address, const std::string& login) {
    if (ci_equal(address, login)) return true;
    const std::string reversed = reverse_string(bang_address(address));
    for (const std::string& alt : var_words().alternates_list) {
        std::string pattern;
        // "*" stands for the login at any host, and "*bob" for any path whose last part is "bob".
        // Other entries are compared as stored, with no reversal here.
        if (alt == "*")
            pattern = reverse_string(login);
        else if (alt.starts_with('*'))
            pattern = reverse_string(std::string_view(alt).substr(1));
        else
            pattern = alt;
        if (reversed_match(reversed, pattern)) return true;
    }
    for (const std::string& host : var_words().host_names) {
        std::string path = host;
        path.append("!").append(login);
        if (reversed_match(reversed, reverse_string(path))) return true;
    }
    // With these arguments the name is non-empty only while POP is in use, and is then a bracketed
    // number address.
    const std::string remote = local_host_name(false, true);
    if (!remote.empty()) {
        std::string path = remote;
        path.append("!").append(login);
        if (reversed_match(reversed, reverse_string(path))) return true;
    }
    return false;
}

bool listed(const strvec& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return ci_equal(n, name); });
}

// A hop that names an Internet domain: a "." in it that does not begin
// ".uucp".
bool internet_hop(std::string_view hop) {
    // "mail.example.org" counts and "box.uucp" does not; "box.uucp.org" does, through its second
    // dot.
    for (size_t dot = hop.find('.'); dot != std::string_view::npos; dot = hop.find('.', dot + 1))
        if (!ci_equal(hop.substr(dot, 5), ".uucp")) return true;
    return false;
}

// Returns at least one piece, even for an empty path, so the caller may take back() unchecked. The
// pieces are views into `path`, which must outlive them.
std::vector<std::string_view> split_hops(std::string_view path) {
    std::vector<std::string_view> hops;
    for (size_t at = 0;;) {
        size_t bang = path.find('!', at);
        hops.push_back(path.substr(at, bang == std::string_view::npos ? bang : bang - at));
        if (bang == std::string_view::npos) return hops;
        at = bang + 1;
    }
}

// The path from here to the address, or nothing to keep the entry as it is.
std::optional<std::string> shortened(const std::string& own, std::string_view route,
                                     bool route_local, const char* domain_route,
                                     const std::vector<std::string_view>& domain_hops) {
    // `full` owns the text that the hops, the user and the kept views point into, so it must stay
    // unchanged until the path is built.
    const std::string full = route.empty() ? own : std::string(route) + "!" + own;
    // A plain user name is given the route only when `route_local` is set; without any "!" there
    // is no route to shorten.
    if ((own.find('!') == std::string::npos && !route_local) || full.find('!') == std::string::npos)
        return std::nullopt;
    std::vector<std::string_view> hops = split_hops(full);
    const std::string_view user = hops.back();
    hops.pop_back();
    const VarWords& w = var_words();
    std::vector<std::string_view> kept;  // from the user's side back
    bool on_domain = false;
    // Walks from the user back towards this machine and stops at the first hop that can be reached
    // directly. With "hub" a known host, "x!hub!far!ann" becomes "hub!far!ann".
    for (size_t i = hops.size(); i-- > 0;) {
        const std::string_view hop = hops[i];
        // This machine's own name is not kept, since the path starts here: "x!box!far!ann" on
        // "box" becomes "far!ann".
        if (listed(w.host_names, hop)) break;
        auto seen = std::find_if(kept.begin(), kept.end(),
                                 [&](std::string_view k) { return ci_equal(k, hop); });
        // A hop met again closes a loop, so its earlier entry and everything kept since are
        // dropped: "a!b!c!b!ann" becomes "a!b!ann".
        if (seen != kept.end()) kept.erase(seen, kept.end());
        kept.push_back(hop);
        // Any value of domain_route, even an empty one, ends the walk here; an empty one adds no
        // hops in front.
        if (domain_route && internet_hop(hop)) {
            on_domain = true;
            break;
        }
        if (listed(w.known_hosts_list, hop)) break;
    }
    std::string path;
    if (on_domain)
        for (std::string_view h : domain_hops) path.append(h).append("!");
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) path.append(*it).append("!");
    path.append(user);
    // An unchanged path counts as nothing to do, so the entry keeps its original text.
    if (path == own) return std::nullopt;
    return path;
}

}  // namespace

// The result can be empty when every recipient is the user; nothing is put back in that case.
std::string take_me_off(std::string_view list) {
    const int debug = ov_engine().debug_level;
    if (debug >= 3) debug_print("take_me_off()\n");
    const std::string login = var_login_name();
    AddressListBuilder out;
    for (const AddressEntry& e : address_entries(list)) {
        if (e.kind == AddressKind::mailbox && !e.address.empty() && is_mine(e.address, login)) {
            if (debug != 0) debug_print("\t%s\n", e.address.c_str());
            continue;
        }
        out.add(list, e);
    }
    return out.take();
}

RecipientLists rm_redundant_addrs(std::string_view to, std::string_view cc) {
    const int debug = ov_engine().debug_level;
    if (debug != 0) debug_print("rm_redundant_addrs()\n");
    // Shared by both passes, and `to` must go first: an address in both lists stays in To and
    // leaves Cc. Letter case is ignored in the whole address, user part included.
    std::unordered_set<std::string> seen;
    auto pass = [&](std::string_view list) {
        AddressListBuilder out;
        for (const AddressEntry& e : address_entries(list)) {
            if (e.kind == AddressKind::mailbox && !e.address.empty() &&
                !seen.insert(lower(bang_address(e.address))).second) {
                if (debug != 0) debug_print("\t%s\n", e.address.c_str());
                continue;
            }
            out.add(list, e);
        }
        return out.take();
    };
    RecipientLists r;
    r.to = pass(to);
    r.cc = pass(cc);
    return r;
}

std::string shorten_route(std::string_view list, std::string_view route, bool route_local) {
    const char* domain_route = get_var("domain_route");
    std::vector<std::string_view> domain_hops;
    // The test for an empty value must come first, as front() and back() need at least one
    // character.
    if (domain_route && *domain_route) {
        const std::string_view d = domain_route;
        if (d.find_first_of("@%") != std::string_view::npos || d.front() == '!' ||
            d.back() == '!') {
            error_message(MSG_WARNING, CATMSG(23503), domain_route);
            return std::string(list);
        }
        // These are views into the variable's text, which must not change while the entries are
        // rewritten.
        domain_hops = split_hops(d);
    }
    AddressListBuilder out;
    for (const AddressEntry& e : address_entries(list)) {
        std::optional<std::string> path;
        if (e.kind == AddressKind::mailbox && !e.address.empty())
            path =
                shortened(bang_address(e.address), route, route_local, domain_route, domain_hops);
        if (!path) {
            out.add(list, e);
            continue;
        }
        // A rewritten entry carries its name as a trailing comment: "hub!far!ann (Ann Lee)".
        if (!e.name.empty()) path->append(" (").append(e.name).append(")");
        out.add(AddressKind::mailbox, *path);
    }
    return out.take();
}

RecipientLists route_addresses(std::string_view to, std::string_view cc, std::string_view route) {
    if (ov_engine().debug_level != 0) debug_print("route_addresses()\n");
    const std::vector<AddressEntry> entries = address_entries(to);
    auto first = std::find_if(entries.begin(), entries.end(), [](const AddressEntry& e) {
        return e.kind == AddressKind::mailbox && !e.address.empty();
    });
    if (first == entries.end()) return {std::string(to), std::string(cc)};
    const std::string head = shorten_route(first->raw(to), route, false);
    const std::string_view rest = to.substr(first->end);
    // Whether anyone besides the first recipient is addressed; if not, no route is worked out and
    // Cc is returned untouched.
    const bool others =
        std::any_of(first + 1, entries.end(),
                    [](const AddressEntry& e) { return e.kind == AddressKind::mailbox; }) ||
        next_address(cc, 0, false);

    std::string reply_route;
    if (others) {
        if (std::optional<AddressEntry> h = next_address(head, 0, false)) {
            reply_route = bang_address(h->address);
            const size_t last = reply_route.rfind('!');
            // Cuts off the user to leave the hosts: "hub!far!ann" gives "hub!far", and a plain
            // "ann" gives an empty route.
            reply_route.resize(last == std::string::npos ? 0 : last);
        }
        if (ov_engine().debug_level != 0) debug_print("Routing thru \"%s\"\n", reply_route.c_str());
    }
    // The entries before the first address are group names; those after it
    // are rewritten as one piece, which may open with the ";" of its group.
    AddressListBuilder joined;
    for (auto it = entries.begin(); it != first; ++it) joined.add(to, *it);
    joined.add(AddressKind::mailbox, head);
    // `route_local` is true here, so a plain "bob" is taken as local to the first recipient's
    // host: with route "hub!far" it becomes "hub!far!bob" before shortening.
    const std::string tail =
        others ? shorten_route(rest, reply_route, true) : normalize_address_list(rest);
    if (!tail.empty())
        joined.add(tail.front() == ';' ? AddressKind::group_end : AddressKind::mailbox, tail);
    RecipientLists r;
    r.to = joined.take();
    r.cc = others ? shorten_route(cc, reply_route, true) : std::string(cc);
    return r;
}
