/*
 * Keeps address results in one ordered map in the engine record, shared by the functions here. A
 * result may also be stored under itself as key, so that a lookup of the expanded form succeeds;
 * addr_cache_forget_value passes over those self entries. Lookups return copies, so later changes
 * to the map do not affect them.
 */
#include "msgs/addr/addr_cache.h"

#include <map>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"

namespace {

struct AddrCache {
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> pairs;
};

AddrCache& cache() {
    return ov_state<AddrCache>();
}

}  // namespace

void addr_cache_add(std::string_view address, std::string_view result, bool single_choice) {
    if (address.empty() || result.empty()) return;
    AddrCache& c = cache();
    if (result != address) c.pairs.insert_or_assign(std::string(result), std::string(result));
    if (!get_var("address_cache")) return;
    if (!single_choice && !var_has_word("address_cache", "all")) return;
    c.pairs.insert_or_assign(std::string(address), std::string(result));
    if (ov_engine().debug_level > 0)
        (void)debug_print(CATMSG(23845), std::string(address).c_str(), std::string(result).c_str());
}

std::optional<std::string> addr_cache_lookup(std::string_view text) {
    const AddrCache& c = cache();
    const auto it = c.pairs.find(text);
    if (it == c.pairs.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> addr_cache_forget(std::string_view address) {
    AddrCache& c = cache();
    const auto it = c.pairs.find(address);
    if (it == c.pairs.end()) return std::nullopt;
    std::string result = std::move(it->second);
    c.pairs.erase(it);
    return result;
}

std::optional<std::string> addr_cache_forget_value(std::string_view result) {
    AddrCache& c = cache();
    for (auto it = c.pairs.begin(); it != c.pairs.end(); ++it) {
        // With pete and pete@host both mapped to pete@host, this removes pete and leaves the
        // other.
        if (it->second == result && it->first != result) {
            // The key is copied first because erase destroys it.
            std::string key = it->first;
            c.pairs.erase(it);
            return key;
        }
    }
    return std::nullopt;
}

void addr_cache_clear() {
    cache().pairs.clear();
}
