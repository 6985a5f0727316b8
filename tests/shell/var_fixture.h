#pragma once
// Helpers of the variable tests: small variable files written to a private
// temporary file, and a look at what was reported.

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/var_desc.h"
#include "support/gui_fake.h"

// A file that is removed again when the object goes.
class TempFile {
public:
    explicit TempFile(std::string_view text) {
        char name[] = "/tmp/ov-var-test-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() { unlink(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One entry of a variable file: name, attributes, the default line (none for
// readonly ones), choices "value:help" and a one-line help text.
inline std::string var_entry(std::string_view name, std::string_view attributes,
                             const char* default_line, std::string_view help = "Help.",
                             std::initializer_list<const char*> choices = {}) {
    std::string e = "--\n" + std::string(name) + "\n" + std::string(attributes) + "\n";
    if (default_line) e += std::string(default_line) + "\n";
    if (choices.size()) {
        e += std::to_string(choices.size()) + "\n";
        for (const char* c : choices) e += std::string(c) + "\nabout " + c + "\n%%\n";
    }
    e += "Label\n" + std::string(help) + "\n%%\n";
    return e;
}

// Loads `text` as the variable descriptions; returns load_var_descriptions'
// result.
inline int load_descriptions_text(std::string_view text) {
    TempFile f(text);
    return load_var_descriptions(f.path());
}

// The text of catalogue message `id` formatted with the arguments.
template <typename... Args>
std::string catalogue_text(int id, Args... args) {
    return str_format(win_catlookup(id, __FILE__, __LINE__), args...);
}

// True when a report (a message box of the fake GUI) reads `text`.
inline bool was_reported(GuiFake& gui, const std::string& text) {
    for (const GuiRecord::Box& b : gui.rec().boxes)
        if (b.text == text) return true;
    return false;
}
