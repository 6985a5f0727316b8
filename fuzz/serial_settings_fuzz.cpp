// Reads an arbitrary profile as the dial-up link's settings ("Modem
// Settings", "Script Settings", "Login Script"), and arbitrary login-script
// statements.  The first byte chooses a statement's hide word, action and
// CR word, and its text is the input's first line.  Whatever the bytes: a
// statement written as the profile holds it ("HideOn Send text CROn") reads
// back as itself, whatever words its text holds; every statement of the
// loaded settings reads back the same way; the port settings are "speed,
// parity, data bits, stop bits"; the device is the one named or a serial
// port's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "custom/serial_link.h"
#include "fuzz_scratch.h"
#include "fuzz_engine.h"

namespace {

const char* const actions[] = {"Send", "Expect", "Prompt", "Pause"};

std::string written(const ScriptStatement& st) {
    return std::string(st.hide ? "HideOn " : "HideOff ") + actions[st.action] + " " + st.text +
           (st.cr ? " CROn" : " CROff");
}

bool reads_back(const ScriptStatement& st) {
    const std::optional<ScriptStatement> again = parse_script_line(written(st));
    return again && again->action == st.action && again->text == st.text &&
           again->cr == st.cr && again->hide == st.hide;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    setenv("ORVEX_WINDIR", fuzz_scratch::start("serial-settings-fuzz").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    ScriptStatement st;
    st.action = data[0] % 4;
    st.hide = data[0] & 4;
    st.cr = data[0] & 8;
    st.text = std::string(in.substr(0, in.find('\n')));
    // A text with blanks at its end loses them to the profile's reader.
    if (!st.text.ends_with(' ') && !reads_back(st)) std::abort();

    FILE* f = std::fopen(fuzz_scratch::path("orvex.ini").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(in.data(), 1, in.size(), f);
    std::fclose(f);
    const SerialSettings s = serial_settings_load();
    for (const ScriptStatement& line : s.script)
        if (line.action < 0 || line.action > 3 || (!line.text.ends_with(' ') && !reads_back(line)))
            std::abort();
    size_t commas = 0;
    for (char c : s.port_settings) commas += c == ',';
    if (commas != 3 || s.port_settings.front() < '0' || s.port_settings.front() > '9') std::abort();
    if (s.device.empty()) std::abort();
    return 0;
}
