#pragma once
// A test's own settings world: the windows directory and the configuration
// directory in a scratch directory, no session bus (so no keyring of the
// machine is touched), a fresh window state and the fake window system.
// Every environment variable a test names is put back as it was.

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/native/native_fake.h"
#include "support/outside_tool.h"
#include "wingui/frames/gui_state.h"

class SettingsEnv {
public:
    // `session_bus`: keep the session bus the test runs under.
    explicit SettingsEnv(bool session_bus = false) {
        keep("ORVEX_WINDIR", dir.path() + "/windows");
        keep("XDG_CONFIG_HOME", dir.path() + "/config");
        if (!session_bus) {
            keep("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
            keep("XDG_RUNTIME_DIR", std::nullopt);
        }
        gui_state_reset();
    }
    ~SettingsEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        gui_state_reset();
    }
    SettingsEnv(const SettingsEnv&) = delete;
    SettingsEnv& operator=(const SettingsEnv&) = delete;

    // Sets (or with nothing removes) `name`, to be put back afterwards.
    void keep(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::string windir() const { return dir.path() + "/windows"; }
    std::string config() const { return dir.path() + "/config/orvex"; }
    // Writes a file below the scratch directory, making its directories.
    std::string write(const std::string& name, std::string_view bytes) const {
        std::string path = dir.path() + "/" + name;
        for (size_t p = dir.path().size() + 1; (p = path.find('/', p)) != std::string::npos; ++p)
            ::mkdir(path.substr(0, p).c_str(), 0700);
        return dir.write(name, bytes);
    }

    ScratchDir dir;
    NativeFake fake;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
