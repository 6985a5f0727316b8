#include "shell/option_list.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <unordered_map>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/pager.h"

extern char** environ;

namespace {

struct Entry {
    Option option;
    uint64_t seq;  // when the name was first added; orders my_hdr_list
};

struct OptionList {
    // Keys view the entry's own name.
    std::unordered_map<std::string_view, std::unique_ptr<Entry>> index;
    uint64_t next_seq = 0;
};

struct OptionLists {
    std::array<OptionList, option_list_count> lists;
};

OptionList& list_of(OptionListId id) {
    return ov_state<OptionLists>().lists[static_cast<size_t>(id)];
}

bool insertion_ordered(OptionListId id) {
    return id == OptionListId::my_hdr_list;
}

// Holds the command-in-progress bit while a list changes, and leaves it as
// it found it.
class InProgress {
public:
    InProgress() : had_(ov_engine().engine_flags & EF_IN_LIST) {
        ov_engine().engine_flags |= EF_IN_LIST;
    }
    ~InProgress() {
        if (!had_) ov_engine().engine_flags &= ~EF_IN_LIST;
    }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    uint32_t had_;
};

}  // namespace

Option* find_option(OptionListId list, std::string_view name) {
    OptionList& l = list_of(list);
    auto it = l.index.find(name);
    return it == l.index.end() ? nullptr : &it->second->option;
}

Option& option_list_add(OptionListId list, std::string_view name, std::string_view value) {
    OptionList& l = list_of(list);
    auto entry =
        std::make_unique<Entry>(Entry{Option{std::string(name), std::string(value)}, l.next_seq++});
    Entry& e = *entry;
    bool added = l.index.try_emplace(std::string_view(e.option.name), std::move(entry)).second;
    assert(added && "a name is looked up before it is added");
    (void)added;
    return e.option;
}

bool option_remove(OptionListId list, std::string_view name) {
    OptionList& l = list_of(list);
    auto it = l.index.find(name);
    if (it == l.index.end()) return false;
    InProgress hold;
    std::unique_ptr<Entry> gone = std::move(it->second);
    l.index.erase(it);
    return true;
}

std::vector<const Option*> option_list_entries(OptionListId list) {
    OptionList& l = list_of(list);
    std::vector<const Entry*> entries;
    entries.reserve(l.index.size());
    for (const auto& [name, entry] : l.index) entries.push_back(entry.get());
    if (insertion_ordered(list)) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
    } else {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry* a, const Entry* b) { return a->option.name < b->option.name; });
    }
    std::vector<const Option*> out;
    out.reserve(entries.size());
    for (const Entry* e : entries) out.push_back(&e->option);
    return out;
}

OptionListVecs option_list_vecs(OptionListId list) {
    OptionListVecs v;
    for (const Option* o : option_list_entries(list)) {
        v.names.push_back(o->name);
        v.values.push_back(o->value);
    }
    return v;
}

size_t option_list_size(OptionListId list) {
    return list_of(list).index.size();
}

const char* env_lookup_nocase(std::string_view name) {
    if (name.empty() || !environ) return nullptr;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        if (eq == name.size() && ci_strcmp(entry.substr(0, eq), name) == 0) return *e + eq + 1;
    }
    return nullptr;
}

const char* get_var(OptionListId list, std::string_view name) {
    if (name.empty()) return nullptr;
    if (const Option* o = find_option(list, name)) return o->value.c_str();
    if (list == OptionListId::set_options) return env_lookup_nocase(name);
    return nullptr;
}

const char* get_var(std::string_view name) {
    return get_var(OptionListId::set_options, name);
}

void print_option_list(OptionListId list) {
    std::unique_ptr<Pager> pager =
        pager_start(list == OptionListId::set_options ? PAGER_HELP : PAGER_LISTING);
    for (const Option* o : option_list_entries(list)) {
        pager_write(*pager,
                    o->value.empty() ? o->name + "\n" : o->name + "     \t" + o->value + "\n");
        if (pager_stopped(*pager)) break;
    }
    (void)pager_end(std::move(pager));
}

bool var_has_word(std::string_view name, std::string_view word) {
    const char* value = get_var(name);
    if (!value) return false;
    if (!*value) return true;
    return word_in_list(word, value, ", ");
}
