#include "general/catalog.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "general/strfmt.h"

namespace {

std::unordered_map<int, std::string> texts;
bool loaded = false;

std::array<std::string, 39> failure_texts;
size_t failure_next = 0;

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
        }
        if (!ok || id > 65535) {
            error = str_format("%s:%d: malformed catalogue entry", path.c_str(), lineno);
            return false;
        }
        fresh[id] = unescape(line.substr(tab + 1));
    }
    texts = std::move(fresh);
    loaded = true;
    return true;
}

bool catalog_loaded() { return loaded; }

const char* win_catlookup(int id, const char* file, int line) {
    auto it = texts.find(id);
    if (it != texts.end() && !it->second.empty()) return it->second.c_str();
    if (failure_next >= failure_texts.size()) failure_next = 0;
    // Assigning in place keeps a slot's buffer, so a text handed out stays
    // readable until its slot comes round again.
    std::string& slot = failure_texts[failure_next++];
    if (slot.capacity() < 256) slot.reserve(256);
    std::string text = str_format("file %s, line %d : could not find message id : %d", file, line, id);
    slot.assign(text.data(), text.size());
    std::fprintf(stderr, "win_catlookup - failure: %s\n", slot.c_str());
    return slot.c_str();
}
