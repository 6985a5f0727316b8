#include "shell/keybind.h"

#include <array>
#include <new>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/front_end.h"
#include "shell/macros.h"

namespace {

constexpr std::array<const char*, 65> function_names = {
    "no-op",         "alias",        "back-msg",     "bind",          "bind-macro",
    "bottom-page",   "chdir",        "copy",         "copy-list",     "delete",
    "delete-list",   "display",      "display-next", "exit",          "exit!",
    "first-msg",     "folder",       "folder-menu",  "goto-msg",      "ignore",
    "jobs-menu",     "last-msg",     "line-mode",    "lpr",           "macro",
    "mail",          "mail-flags",   "map",          "map!",          "mark",
    "my-hdrs",       "next-msg",     "preserve",     "quit",          "quit!",
    "redraw",        "reply",        "reply-all",    "reply-menu",    "retain",
    "reverse-video", "save",         "save-list",    "saveopts",      "screen-back",
    "screen-next",   "search-again", "search-back",  "search-next",   "shell-escape",
    "sort",          "sort-reverse", "source",       "top",           "top-page",
    "unbind",        "undelete",     "undelete-list", "update",       "user-button",
    "variable",      "version",      "write",        "write-list",    "help",
};

struct DefaultKey {
    const char* keys;
    EditorMotion motion;
};

// Both cursor-key modes of the terminals in use: normal (CSI) and
// application (SS3); Home and End as xterm and as the VT220 family send
// them; the control keys readline's users have in their fingers.
constexpr DefaultKey editor_defaults[] = {
    {"\033[A", EDIT_HISTORY_BACK},   {"\033OA", EDIT_HISTORY_BACK},
    {"\033[B", EDIT_HISTORY_NEXT},   {"\033OB", EDIT_HISTORY_NEXT},
    {"\033[D", EDIT_CHAR_BACK},      {"\033OD", EDIT_CHAR_BACK},
    {"\033[C", EDIT_CHAR_NEXT},      {"\033OC", EDIT_CHAR_NEXT},
    {"\001", EDIT_LINE_START},       {"\033[H", EDIT_LINE_START},
    {"\033OH", EDIT_LINE_START},     {"\033[1~", EDIT_LINE_START},
    {"\033[7~", EDIT_LINE_START},    {"\005", EDIT_LINE_END},
    {"\033[F", EDIT_LINE_END},       {"\033OF", EDIT_LINE_END},
    {"\033[4~", EDIT_LINE_END},      {"\033[8~", EDIT_LINE_END},
    {"\033[3~", EDIT_DELETE_NEXT},   {"\013", EDIT_KILL_TO_END},
    {"\033[1;5D", EDIT_WORD_BACK},   {"\033Od", EDIT_WORD_BACK},
    {"\033b", EDIT_WORD_BACK},       {"\033[1;5C", EDIT_WORD_NEXT},
    {"\033Oc", EDIT_WORD_NEXT},      {"\033f", EDIT_WORD_NEXT},
};

std::string shown(std::string_view keys) {
    return show_escapes(keys, 0);
}

}  // namespace

KeyBindingState& key_bindings() {
    return ov_state<KeyBindingState>();
}

std::span<const char* const> bind_function_names() {
    return function_names;
}

uint32_t bind_function_code(std::string_view name) {
    for (size_t i = 1; i < function_names.size(); ++i)
        if (name == function_names[i]) return static_cast<uint32_t>(i);
    return 0;
}

const char* bind_function_name(uint32_t code) {
    return code < function_names.size() ? function_names[code] : function_names[0];
}

const KeyBindingList& editor_bindings() {
    KeyBindingState& kb = key_bindings();
    if (!kb.editor_defaults) {
        kb.editor_defaults = true;
        for (const DefaultKey& d : editor_defaults) kb.editor_map.push_back({d.motion, d.keys, {}});
    }
    return kb.editor_map;
}

KeyseqOrder keyseq_cmp(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    if (a.substr(0, n) != b.substr(0, n)) return KEYSEQ_DIFFERENT;
    if (a.size() == b.size()) return KEYSEQ_EQUAL;
    return a.size() < b.size() ? KEYSEQ_A_PREFIX : KEYSEQ_B_PREFIX;
}

KeyMatch match_keys(const KeyBindingList& list, std::string_view typed) {
    KeyMatch m;
    for (const KeyBinding& b : list) {
        switch (keyseq_cmp(typed, b.keys)) {
            case KEYSEQ_EQUAL:
                if (!m.exact) m.exact = &b;
                break;
            case KEYSEQ_A_PREFIX:
                m.longer = true;
                break;
            default:
                break;
        }
    }
    return m;
}

void add_key_binding(std::string_view keys, uint32_t code, std::string_view text,
                     KeyBindingList& map) {
    if (keys.empty()) return;
    try {
        map.insert(map.begin(), KeyBinding{code, std::string(keys), std::string(text)});
    } catch (const std::bad_alloc&) {
        error_message(MSG_SYS_ERROR, "calloc");
    }
}

bool unbind_key(std::string_view keys, KeyBindingList& map) {
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->keys == keys) {
            map.erase(it);
            return true;
        }
    }
    return false;
}

uint32_t find_key_binding(std::string_view keys, const KeyBindingList& map) {
    for (const KeyBinding& b : map)
        if (b.keys == keys) return b.code;
    return 0;
}

int bind_key(std::string_view keys, uint32_t code, std::string_view text, KeyBindingList& map) {
    int status = -1;
    if (code == KEY_MACRO && !check_key_brackets(text)) --status;
    (void)unbind_key(keys, map);
    for (const KeyBinding& b : map) {
        switch (keyseq_cmp(keys, b.keys)) {
            case KEYSEQ_A_PREFIX:
                --status;
                gui_print(CATMSG(26556), shown(keys).c_str(), shown(b.keys).c_str(),
                          bind_function_name(b.code));
                break;
            case KEYSEQ_B_PREFIX:
                --status;
                gui_print(CATMSG(26557), shown(b.keys).c_str(), bind_function_name(b.code),
                          shown(keys).c_str());
                break;
            default:
                break;
        }
    }
    add_key_binding(keys, code, text, map);
    return status;
}
