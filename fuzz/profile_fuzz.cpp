// Reads arbitrary bytes as a profile file, then sets one key: the key reads
// back as written and every other key of every section keeps its value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "fuzz_scratch.h"
#include "platform/profile/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch::start("profile-fuzz") + "/profile.ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const char* sections[] = {"SyncScenarioList", "a", "S"};
    std::map<std::string, std::string> before;
    for (const char* s : sections)
        for (const std::string& k : profile_keys(path, s))
            before[std::string(s) + "\n" + k] = profile_read(path, s, k).value_or("\x01");
    if (profile_write(path, "a", "Key_1", "value \"x\"") == 0) {
        if (profile_read(path, "a", "key_1") != "value \"x\"") __builtin_trap();
        for (const auto& [sk, v] : before) {
            std::string s = sk.substr(0, sk.find('\n')), k = sk.substr(sk.find('\n') + 1);
            std::string low = k;
            for (char& c : low) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            bool is_set = s == "a" && low == "key_1";
            if (!is_set && profile_read(path, s, k).value_or("\x01") != v) __builtin_trap();
        }
    }
    ::unlink(path.c_str());
    return 0;
}
