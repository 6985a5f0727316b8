#pragma once
// Helpers of the start-up tests: a private directory that goes with the
// test, files written into it, environment variables set for the length of
// a test, and a library directory of the test's own.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/argv.h"
#include "shell/cmdline.h"
#include "shell/var_assign.h"

// A directory of its own, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/ov-startup-test-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes `text` to `name` below the directory (its directories made);
    // returns the file's path.
    std::string write(std::string_view name, std::string_view text) const {
        std::string p = *this / name;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    std::string path_;
};

// Environment variables set (a value) or unset (nothing) while the object
// lives; each gets back its value from before.
class EnvScope {
public:
    EnvScope(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
        for (const auto& [name, value] : vars) set(name, value);
    }
    ~EnvScope() {
        for (const auto& [name, old] : saved_) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    void set(const char* name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The environment a start-up test runs in: a fresh home of its own and none
// of the variables that would lead the engine to the developer's files.
class StartupEnv {
public:
    StartupEnv()
        : env_({{"HOME", home_.path()},
                {"OVLIB", std::nullopt},
                {"ORVEXRC", std::nullopt},
                {"MAILRC", std::nullopt},
                {"MAIL", std::nullopt},
                {"SPOOL", std::nullopt},
                {"REALNAME", std::nullopt},
                {"NAME", std::nullopt},
                {"USER", std::nullopt},
                {"OVHOST", std::nullopt},
                {"CMD_HELP", std::nullopt},
                {"exit_saveopts", std::nullopt}}) {}

    const TempDir& home() const { return home_; }
    EnvScope& env() { return env_; }

private:
    TempDir home_;
    EnvScope env_;
};

// A library directory of the test's own: the catalogue and the variable
// file of the source tree, and the system.rc given.
inline void make_library(const TempDir& dir, std::string_view system_rc,
                         std::string_view extra_variables = {}) {
    namespace fs = std::filesystem;
    const fs::path source(OV_SOURCE_LIB_DIR);
    fs::create_directories(dir.path() + "/lib");
    fs::copy_file(source / catalog_file_name, dir / ("lib/" + std::string(catalog_file_name)),
                  fs::copy_options::overwrite_existing);
    std::ifstream in(source / "variable", std::ios::binary);
    std::string variables((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    (void)dir.write("lib/variable", variables + std::string(extra_variables));
    (void)dir.write("lib/system.rc", system_rc);
}

// The text of catalogue message `id` formatted with the arguments.
template <typename... Args>
std::string message_text(int id, Args... args) {
    return str_format(win_catlookup(id, __FILE__, __LINE__), args...);
}

// True once words are expanded when a command line is split ("$name" and
// "~"); the cases that need it are skipped until then.
inline bool expansion_available() {
    (void)set_var("ovtest_expanded", "=", "yes");
    int count = 0;
    std::optional<CommandList> l = build_command("x $ovtest_expanded", nullptr, count);
    (void)unset_var(OptionListId::set_options, "ovtest_expanded");
    return l && l->first.words.size() > 1 && l->first.words[1] == "yes";
}
