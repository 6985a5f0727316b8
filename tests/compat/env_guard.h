/*
 * Changes environment variables through set() and puts their old values back when the guard is
 * destroyed. Copying is ruled out, so each change is undone once.
 */
#pragma once
// Environment variables set (or unset) for a test's lifetime.

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class EnvGuard {
public:
    // Each pair: a name and its value for the test (nothing: unset).
    EnvGuard(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) set(name, value);
    }
    EnvGuard() = default;
    ~EnvGuard() {
        // Newest first, so that a name set twice ends at its oldest value: X=1 set to 2 and then 3
        // saves 1 and 2, and undoing gives 2, then 1.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
