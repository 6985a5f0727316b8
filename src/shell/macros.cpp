#include "shell/macros.h"

#include <cerrno>
#include <deque>
#include <new>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

namespace {

constexpr uint32_t keyname_bits = EF_KEYNAMES_A | EF_KEYNAMES_B;
constexpr uint32_t macro_bits = keyname_bits | EF_PENDING_INPUT;
constexpr size_t key_name_max = 31;

struct MacroInput {
    uint32_t flags;    // engine_flags when the text was queued
    std::string text;  // never empty while on the stack
    size_t position = 0;
};

using MacroStack = std::deque<MacroInput>;  // front() is the top

struct MacroState {
    MacroStack stack;
    std::optional<MacroStack> set_aside;
};

MacroState& macros() {
    return ov_state<MacroState>();
}

// Makes the three bits follow the entry on top.
void sync_bits() {
    const MacroStack& stack = macros().stack;
    uint32_t& flags = ov_engine().engine_flags;
    flags &= ~macro_bits;
    if (!stack.empty()) flags |= EF_PENDING_INPUT | (stack.front().flags & keyname_bits);
}

int queue(std::string_view text, uint32_t flags, bool on_top) {
    if (text.empty()) return 0;
    try {
        MacroInput entry{flags, std::string(text)};
        MacroStack& stack = macros().stack;
        if (on_top)
            stack.push_front(std::move(entry));
        else
            stack.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        error_message(MSG_SYS_ERROR, "calloc");
        return -1;
    }
    sync_bits();
    return 0;
}

}  // namespace

int push_macro(std::string_view text) {
    return queue(text, ov_engine().engine_flags, true);
}

int append_macro(std::string_view text) {
    return queue(text, ov_engine().engine_flags | macro_bits, false);
}

void pop_macro() {
    MacroStack& stack = macros().stack;
    if (!stack.empty()) stack.pop_front();
    sync_bits();
}

void clear_macros() {
    MacroState& m = macros();
    m.stack.clear();
    m.set_aside.reset();
    sync_bits();
}

bool macro_pending() {
    return !macros().stack.empty();
}

bool macro_stack_set_aside() {
    return macros().set_aside.has_value();
}

int macro_getc(KeySource& source) {
    MacroStack& stack = macros().stack;
    if (stack.empty()) {
        ov_engine().engine_flags &= ~macro_bits;
        return source.get_key();
    }
    MacroInput& top = stack.front();
    const int c = static_cast<unsigned char>(top.text[top.position++]);
    if (top.position == top.text.size()) pop_macro();
    return c;
}

KeyName read_key_name(KeySource& source) {
    KeyName key;
    while (ov_engine().engine_flags & keyname_bits) {
        if (key.name.size() == key_name_max) break;
        const int c = macro_getc(source);
        if (c < 0) break;
        if (c == ']') {
            key.closed = true;
            break;
        }
        key.name += static_cast<char>(c);
    }
    return key;
}

bool check_key_brackets(std::string_view keys) {
    bool open = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == '\\')
            ++i;
        else if (keys[i] == '[')
            open = true;
        else if (keys[i] == ']')
            open = false;
    }
    return !open;
}

int macro_input_word(std::string_view word, bool run) {
    const bool line = word == "getline";
    if (!line && word != "getstr") return 0;
    return run ? read_macro_line(line) : 1;
}

namespace {

template <typename Reader>
int read_macro_line_by(bool add_newline, Reader read) {
    MacroState& m = macros();
    if (m.set_aside) return -1;
    m.set_aside = std::move(m.stack);
    m.stack.clear();
    sync_bits();
    std::string line;
    long n;
    try {
        n = read(line);
    } catch (...) {
        clear_macros();
        throw;
    }
    if (n < 0) {
        // The macro cannot go on without its line.
        clear_macros();
        return static_cast<int>(n);
    }
    // clear_macros, run meanwhile, may have dropped the stack set aside.
    if (m.set_aside) {
        for (MacroInput& entry : *m.set_aside) m.stack.push_back(std::move(entry));
        m.set_aside.reset();
    }
    sync_bits();
    if (!line.empty()) {
        if (add_newline) line += '\n';
        ov_engine().engine_flags |= EF_PENDING_INPUT;
        if (push_macro(line) < 0) return -1;
    }
    return 1;
}

}  // namespace

int read_macro_line(bool add_newline) {
    return read_macro_line_by(add_newline,
                              [](std::string& line) { return gui_read_line("", line); });
}

int read_macro_line(bool add_newline, const std::function<long(std::string& line)>& read) {
    return read_macro_line_by(add_newline, read);
}

int list_macros(const char* list_name, const KeyBindingList& list) {
    bool any = false;
    for (const KeyBinding& b : list) {
        if (b.code != KEY_MACRO) continue;
        if (!any) print(CATMSG(26949), list_name);
        any = true;
        print("%-20.20s  %s\n", show_escapes(b.keys, 0).c_str(), show_escapes(b.text, 1).c_str());
    }
    if (!any) {
        print(CATMSG(26948), list_name);
        return -1;
    }
    return 0;
}

const std::string* lookup_macro(const KeyBindingList& list, std::string_view keys) {
    for (const KeyBinding& b : list)
        if (b.code == KEY_MACRO && b.keys == keys) return &b.text;
    return nullptr;
}
