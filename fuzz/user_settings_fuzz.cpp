// Reads arbitrary bytes as a user's profile, three ways: the profile
// layer's section reader, the user settings, and a reading written here
// from the rules of the format alone.  They must agree; and after one
// setting is changed and saved, every other key of every section must
// read as before.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "platform/profile/profile.h"
#include "wingui/frames/usersett.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return s;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// section (lower case) -> key (lower case) -> value, the first of each;
// and the sections in the order they first appear.
struct Reading {
    std::map<std::string, std::map<std::string, std::string>> keys;
    std::map<std::string, std::vector<std::string>> order;  // key names as spelled, file order
};

Reading read_independently(const std::string& text) {
    Reading r;
    std::map<std::string, bool> seen_section;
    std::string section;
    bool live = false;  // inside the first section of its name
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            size_t close = t.find(']');
            if (close == std::string::npos) continue;
            section = lower(trim(t.substr(1, close - 1)));
            live = !seen_section[section];
            seen_section[section] = true;
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos || !live) continue;
        std::string key = trim(t.substr(0, eq));
        std::string value = trim(t.substr(eq + 1));
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        if (key.empty() || r.keys[section].count(lower(key))) continue;
        r.keys[section][lower(key)] = value;
        r.order[section].push_back(key);
    }
    return r;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& dir = fuzz_scratch::start("user-settings-fuzz");
    // No keyring and no password file of the machine's user is asked.
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_scratch::start("user-settings-fuzz") + "/joe.ini";
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        ::chmod(path.c_str(), 0600);
    }
    const Reading before = read_independently(text);

    // The section reader gives what the independent reading gives.
    for (const char* name : {"Environment", "Modem Settings", "Login Script"}) {
        ProfileSection s = profile_section(path, name);
        auto it = before.keys.find(lower(name));
        if (it == before.keys.end()) {
            check(s.status == ProfileSection::no_section || s.entries.empty());
            continue;
        }
        check(s.entries.size() == it->second.size());
        for (const auto& [k, v] : s.entries) {
            auto kv = it->second.find(lower(k));
            check(kv != it->second.end() && kv->second == v);
        }
    }

    std::string user_key = "fuzz-user";
    {
        OUserSettings s(path);
        auto env = before.keys.find("environment");
        auto want = [&](const char* key) -> std::optional<std::string> {
            if (env == before.keys.end()) return std::nullopt;
            auto v = env->second.find(key);
            if (v == env->second.end() || v->second.empty()) return std::nullopt;
            return v->second;
        };
        check(s.GetUser() == want("user"));
        check(s.GetHome() == want("home"));
        check(s.GetRealName() == want("realname"));
        check(!s.IsModified());
        // A statement in its written form reads back as itself.
        for (const CStatement& st : s.GetLoginScript()) {
            if (!st.hide || *st.hide || !st.cr || !st.text || !st.action) continue;
            std::string line = statement_format(st, *st.text);
            check(statement_parse(line) == st);
        }
        if (s.GetUser() == user_key) user_key += "-2";
        s.SetUser(user_key);
        check(s.IsModified());
        if (!s.Save()) {
            s.SetModified(false);
            ::unlink(path.c_str());
            return 0;
        }
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    check(f != nullptr);
    std::string after_text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) after_text.append(buf, n);
    std::fclose(f);
    const Reading after = read_independently(after_text);
    check(after.keys.at("environment").at("user") == user_key);
    for (const auto& [section, keys] : before.keys)
        for (const auto& [k, v] : keys) {
            if (section == "environment" && k == "user") continue;
            auto s = after.keys.find(section);
            check(s != after.keys.end());
            auto kv = s->second.find(k);
            check(kv != s->second.end() && kv->second == v);
        }
    ::unlink(path.c_str());
    return 0;
}
