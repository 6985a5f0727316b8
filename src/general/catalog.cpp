#include "general/catalog.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "general/engine_record.h"
#include "general/strfmt.h"

namespace {

// The catalogue's part of the engine record.
struct Catalogue {
    std::unordered_map<int, std::string> texts;
    bool loaded = false;
    // The texts handed out for missing numbers, used in turn.
    std::array<std::string, 39> failure_texts;
    size_t failure_next = 0;
};

Catalogue& catalogue() { return ov_state<Catalogue>(); }

constexpr int largest_id = 65535;

// "\n", "\t" and "\\" in the file stand for a line end, a tab and a backslash.
std::string unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[i + 1];
            if (c == 'n' || c == 't' || c == '\\') {
                out += c == 'n' ? '\n' : c == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

bool catalog_load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the message catalogue " + path;
        return false;
    }
    std::unordered_map<int, std::string> fresh;
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        int id = 0;
        bool ok = tab != std::string::npos && tab > 0;
        for (size_t i = 0; ok && i < tab; ++i) {
            if (line[i] < '0' || line[i] > '9') ok = false;
            else id = id * 10 + (line[i] - '0');
            // Checked digit by digit, so a long number cannot overflow.
            if (id > largest_id) ok = false;
        }
        if (!ok) {
            error = str_format("%s:%d: malformed catalogue entry", path.c_str(), lineno);
            return false;
        }
        fresh[id] = unescape(line.substr(tab + 1));
    }
    Catalogue& c = catalogue();
    c.texts = std::move(fresh);
    c.loaded = true;
    return true;
}

bool catalog_loaded() { return catalogue().loaded; }

const char* win_catlookup(int id, const char* file, int line) {
    Catalogue& c = catalogue();
    auto it = c.texts.find(id);
    if (it != c.texts.end() && !it->second.empty()) return it->second.c_str();
    if (c.failure_next >= c.failure_texts.size()) c.failure_next = 0;
    // Assigning in place keeps a slot's buffer, so a text handed out stays
    // readable until its slot comes round again.
    std::string& slot = c.failure_texts[c.failure_next++];
    if (slot.capacity() < 256) slot.reserve(256);
    std::string text = str_format("file %s, line %d : could not find message id : %d", file, line, id);
    slot.assign(text.data(), text.size());
    std::fprintf(stderr, "win_catlookup - failure: %s\n", slot.c_str());
    return slot.c_str();
}
