#include "general/callback.h"

#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "general/engine_record.h"

namespace {

struct Key {
    std::optional<std::string> name;  // a null name is a key of its own
    int event_class;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = k.name ? std::hash<std::string>()(*k.name) : 0x9e3779b9u;
        return h ^ (static_cast<size_t>(k.event_class) * 0x100000001b3ull);
    }
};

struct Callbacks;

}  // namespace

struct callback_record {
    Callbacks* key;
    callback_fn fn;  // null once removed while the key's list is being walked
    void* data;
    std::list<callback_record>::iterator self;
};

namespace {

struct Callbacks {
    std::list<callback_record> records;
    int walking = 0;       // call_callbacks running over this list, nested
    bool removed = false;  // records were removed during a walk
};

// The callbacks' part of the engine record.  A key's list stays where it is
// when the table grows, so records may point at it.
struct CallbackState {
    std::unordered_map<Key, Callbacks, KeyHash> table;
};
using Table = decltype(CallbackState::table);

Table& table() {
    return ov_state<CallbackState>().table;
}

Key key_of(const char* name, int event_class) {
    return Key{name ? std::optional<std::string>(name) : std::nullopt, event_class};
}

// Records removed during a walk are erased once no walk is over the list,
// so that no walk is left holding an erased element.
class Walk {
public:
    explicit Walk(Callbacks& c) : c_(c) { ++c_.walking; }
    ~Walk() {
        if (--c_.walking == 0 && c_.removed) {
            c_.records.remove_if([](const callback_record& r) { return r.fn == nullptr; });
            c_.removed = false;
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    Callbacks& c_;
};

}  // namespace

callback_record* add_callback(const char* name, int event_class, callback_fn fn, void* data) {
    if (!fn) return nullptr;
    Callbacks& c = table()[key_of(name, event_class)];
    c.records.push_back(callback_record{&c, fn, data, {}});
    c.records.back().self = std::prev(c.records.end());
    return &c.records.back();
}

int call_callbacks(const char* name, int event_class, int event, void* data) {
    Table& t = table();
    auto found = t.find(key_of(name, event_class));
    if (found == t.end()) return 0;
    Callbacks& c = found->second;
    Walk walk(c);
    callback_event block{event, data};
    int result = 0;
    // Records added during the walk go at the end and are reached too.
    for (auto it = c.records.begin(); it != c.records.end(); ++it) {
        if (!it->fn) continue;
        result = it->fn(it->data, &block);
        if (block.event == -1) break;
    }
    return result;
}

void remove_callback(callback_record* record) {
    if (!record || !record->fn) return;
    Callbacks& c = *record->key;
    if (c.walking > 0) {
        record->fn = nullptr;
        c.removed = true;
    } else {
        c.records.erase(record->self);
    }
}
