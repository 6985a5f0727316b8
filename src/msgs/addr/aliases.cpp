#include "msgs/addr/aliases.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/var_hooks.h"

namespace {

constexpr size_t max_alias_depth = 30;

// One expansion: the entries written so far, the names being expanded (the
// innermost last) and whether a loop was reported.
struct Expansion {
    AddressListBuilder out;
    size_t written = 0;
    std::vector<std::string> active;
    bool warned = false;
};

bool expand_alias(Expansion& x, const std::string& name, bool files);

void keep(Expansion& x, AddressKind kind, std::string_view text) {
    if (text.empty()) return;
    x.out.add(kind, text);
    ++x.written;
}

// The entries of a list, each alias among them expanded; `self` is the
// alias whose value the list is, which stands for itself there.
void expand_entries(Expansion& x, std::string_view list, std::string_view self, bool files) {
    for (const AddressEntry& e : address_entries(list)) {
        if (e.kind != AddressKind::mailbox || e.address == self ||
            !expand_alias(x, e.address, files))
            keep(x, e.kind, e.raw(list));
    }
}

bool is_file_reference(std::string_view name) {
    return name.size() >= 3 && name.front() == ':' && name.back() == ':';
}

// The addresses of an alias file: lines ending in a backslash go on in the
// next line, lines beginning with "#" are comments.
void expand_alias_file(Expansion& x, std::string_view file) {
    const char* home = get_var("home");
    ExpandedPath path = expand_dir_file(home ? home : "~", file, IfMissing::accept);
    if (path.kind != PathKind::other) {
        errno = path.kind == PathKind::directory ? EISDIR : path.error;
        error_message(MSG_SYS_ERROR, "%s", path.text.c_str());
        return;
    }
    std::ifstream in(path.text, std::ios::binary);
    if (!in) {
        error_message(MSG_SYS_ERROR, "%s", path.text.c_str());
        return;
    }
    std::string line;
    std::string logical;
    while (std::getline(in, line)) {
        if (line.ends_with('\r')) line.pop_back();
        if (line.ends_with('\\')) {
            line.pop_back();
            logical += line;
            continue;
        }
        logical += line;
        if (!logical.starts_with('#')) expand_entries(x, logical, {}, true);
        logical.clear();
    }
    if (!logical.empty() && !logical.starts_with('#')) expand_entries(x, logical, {}, true);
}

// Writes the expansion of `name`; false when it is no alias (nothing is
// written, and the caller keeps the name as written).
bool expand_alias(Expansion& x, const std::string& name, bool files) {
    const char* value = get_var(OptionListId::alias_list, name);
    const bool file = !value && files && is_file_reference(name);
    if ((!value || !*value) && !file) return false;
    if (std::find(x.active.begin(), x.active.end(), name) != x.active.end() ||
        x.active.size() >= max_alias_depth) {
        if (!x.warned) error_message(MSG_WARNING, CATMSG(23512), name.c_str());
        x.warned = true;
        return false;
    }
    const size_t before = x.written;
    x.active.push_back(name);
    if (file)
        expand_alias_file(x, std::string_view(name).substr(1, name.size() - 2));
    else
        expand_entries(x, value, name, true);
    x.active.pop_back();
    return x.written > before;
}

}  // namespace

std::optional<std::string> expand_aliases(std::string_view list, ListSource source) {
    if (option_list_size(OptionListId::alias_list) == 0) return std::string(list);
    if (list.empty()) return std::nullopt;
    Expansion x;
    const bool files = source == ListSource::user;
    for (const AddressEntry& e : address_entries(list)) {
        if (e.kind != AddressKind::mailbox || !expand_alias(x, e.address, files))
            keep(x, e.kind, e.raw(list));
    }
    return x.out.take();
}

void install_alias_hooks() {
    VarHooks& h = var_hooks();
    h.normalize_address_list = [](std::string_view list) { return normalize_address_list(list); };
    h.expand_aliases = [](std::string_view list) { return expand_aliases(list); };
}
