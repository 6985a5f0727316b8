#include "uisupp/ui_cmd.h"

#include <exception>

#include "shell/cmdline.h"
#include "shell/quote.h"

std::string ui_word(std::string_view text) {
    return command_word(text);
}

std::string ui_unword(std::string_view text) {
    std::string out;
    char open = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (open) {
            if (c == open) open = 0;
            else out += c;
        } else if (c == '\'' || c == '"') {
            open = c;
        } else if (c == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

int gui_cmd_line(std::string_view line) {
    try {
        return cmd_line(line, nullptr);
    } catch (const std::exception&) {
        return -1;
    }
}
