/*
 * Carries out the key-binding commands through one entry point, which reads from the command's own
 * name which map to work on and whether to add or remove. Missing words are asked for when a
 * person is typing and are an error otherwise. Keys and macro texts are converted from key
 * notation before they are stored and back again when shown or saved. The saveopts writers compare
 * the maps with a snapshot to write the lines that restore them.
 */
#include "uidefs/bind_cmds.h"

#include <memory>
#include <optional>
#include <string>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/strfmt.h"
#include "shell/ask.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/keybind.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/pager.h"
#include "shell/saveopts.h"

namespace {

// The limit counts characters of key notation as typed, before conversion, and applies to an
// answered question; keys given as an argument are not cut.
constexpr size_t typed_keys_max = 19;

struct Mode {
    KeyBindingList* map;
    bool remove;
    bool macro;
    bool bind_map;  // bind, bind-macro, unbind, unbind-macro
};

// A leading u marks removal, and the two letters of "un" are cut off: "unmap!" leaves "map!", the
// compose map. A base that does not begin with "bind" is a map command, whose bindings are macros
// by definition, so macro is set for it.
Mode mode_of(std::string_view name) {
    KeyBindingState& kb = key_bindings();
    Mode m{};
    m.remove = !name.empty() && name.front() == 'u';
    const std::string_view base = m.remove ? name.substr(2) : name;  // "un" goes
    if (base.substr(0, 4) == "bind") {
        m.map = &kb.bind_map;
        m.bind_map = true;
        m.macro = base == "bind-macro";
    } else {
        m.map = base == "map!" ? &kb.compose_map : &kb.command_map;
        m.macro = true;
    }
    return m;
}

std::string shown(std::string_view keys) {
    return show_escapes(keys, 0);
}

// Asks a question; the answer, or nothing when it was cancelled.
std::optional<std::string> ask(const std::string& prompt, const char* deflt = nullptr) {
    std::string answer;
    // An empty answer comes back as an empty string, not as nothing: callers take it as a request
    // to list or to leave things alone, while a cancelled question ends the command.
    if (choose_one(answer, prompt, deflt, {}, 0, 0) < 0) return std::nullopt;
    return answer;
}

// Whether a person typed the command and can answer its questions: a line
// of a script, of -e, of a function or of input that is no terminal takes
// the next lines of its source as answers, so a missing word there is a
// usage error instead.
bool typed_by_user() {
    const uint32_t flags = ov_engine().engine_flags;
    if (flags & (EF_SCRIPT | EF_SCRIPT_INPUT | EF_STARTUP)) return false;
    // EF_NOT_TTY counts against the user only when the front end runs on the terminal.
    return !gui_on_terminal() || !(flags & EF_NOT_TTY);
}

int usage(const Mode& m, const std::string& command) {
    error_message(MSG_WARNING, CATMSG(26558), command.c_str(),
                  m.remove ? "keys" : m.macro ? "keys [text]" : "keys [function [words]]");
    return -1;
}

int list_bind_map(const KeyBindingList& map) {
    if (map.empty()) {
        print(CATMSG(26553));
        return -1;
    }
    std::unique_ptr<Pager> pager = pager_start(5);
    pager_write(*pager, std::string(CATMSG(26554)) + "\n");
    for (const KeyBinding& b : map) {
        // A macro's text is stored converted and has to be put back into key notation; the text of
        // another function is its words as given and is printed unchanged.
        const std::string text = b.code == KEY_MACRO ? shown(b.text) : b.text;
        pager_write(*pager, str_format("%s\t%-15.15s %s\n", shown(b.keys).c_str(),
                                       bind_function_name(b.code), text.c_str()));
    }
    (void)pager_end(std::move(pager));
    return 0;
}

void list_function_names() {
    std::unique_ptr<Pager> pager = pager_start(5);
    const auto names = bind_function_names();
    std::string line;
    for (size_t i = 1; i < names.size(); ++i) {
        line += str_format("%-15.15s  ", names[i]);
        // A line goes out after four names and after the last one: with a table of 7 entries,
        // indexes 1 to 6 give one line of four names and one of two.
        if (i % 4 == 0 || i + 1 == names.size()) {
            pager_write(*pager, line + "\n");
            line.clear();
        }
    }
    (void)pager_end(std::move(pager));
}

void show_binding(const Mode& m, const std::string& keys) {
    const uint32_t code = find_key_binding(keys, *m.map);
    if (code == KEY_MACRO) {
        print(CATMSG(26532), shown(keys).c_str());
        // The lookup above yields just the code, so the macro's text is fetched by a search for
        // the same keys.
        for (const KeyBinding& b : *m.map)
            if (b.keys == keys) print("\"%s\".\n", shown(b.text).c_str());
    } else if (code != 0) {
        print(CATMSG(26534), shown(keys).c_str(), m.bind_map ? CATMSG(26536) : CATMSG(26535),
              bind_function_name(code));
    } else if (m.macro && !m.bind_map) {
        print(CATMSG(26537), shown(keys).c_str());
    } else {
        print(CATMSG(26538), shown(keys).c_str());
    }
}

int remove_binding(const Mode& m, int argc, strvec& argv) {
    std::string keys;
    if (argc > 1) {
        keys = argv[1];
    } else {
        if (!typed_by_user()) return usage(m, argv[0]);
        std::optional<std::string> a = ask(str_format(CATMSG(26530), argv[0].c_str()));
        if (!a || a->empty()) return -1;
        keys = *a;
    }
    keys = convert_escapes(keys);
    // unbind_key stands first in the condition so that the binding is removed whatever the front
    // end and the warning setting are; those decide only about the message. Keys that were not
    // bound still give status 0.
    if (!unbind_key(keys, *m.map) && gui_on_terminal() && msgout_var("warning"))
        print(CATMSG(26531), shown(keys).c_str());
    return 0;
}

// The result points into the map, so use it before the map is changed.
const KeyBinding* binding_of(const KeyBindingList& map, std::string_view keys) {
    for (const KeyBinding& b : map)
        if (b.keys == keys) return &b;
    return nullptr;
}

int make_binding(const Mode& m, int argc, strvec& argv) {
    std::string keys;
    if (argc > 1) {
        keys = argv[1];
    } else if (!m.bind_map) {
        // The map commands list their macros at once when no keys are given; bind and bind-macro
        // ask first and list on an empty answer.
        return list_macros(argv[0].c_str(), *m.map);
    } else {
        if (!typed_by_user()) return usage(m, argv[0]);
        std::optional<std::string> a = ask(str_format(CATMSG(26539), argv[0].c_str()));
        if (!a) return -1;
        if (a->empty()) return m.macro ? list_macros(argv[0].c_str(), *m.map) : list_bind_map(*m.map);
        keys = a->substr(0, typed_keys_max);
    }
    // Tested before conversion, on the word as typed. For bind with a function name (argc 3 or
    // more) "-?" is an ordinary key sequence to bind; for the macro commands it is a request for
    // help however many words follow.
    if (keys == "-?" && (m.macro || argc < 3)) return print_help(0, argv[0], command_help_file());
    keys = convert_escapes(keys);
    if (keys.empty()) return -1;
    // Keys given alone on the command line are a query. Keys that came from the question leave
    // argc at 1 and go on to the next question.
    if (argc == 2) {
        show_binding(m, keys);
        return 0;
    }
    // Index of the first word after the keys and, for bind, after the function name; the words
    // from here on make up the text.
    int next = 2;
    uint32_t code = KEY_MACRO;
    if (!m.macro) {
        std::string name;
        if (argc > 2) {
            name = argv[2];
            next = 3;
        } else {
            // An empty answer lists the function names and asks again; a name or a cancelled
            // question ends the loop.
            for (;;) {
                const KeyBinding* old = binding_of(*m.map, keys);
                std::optional<std::string> a =
                    ask(str_format(CATMSG(26541), shown(keys).c_str(),
                                   old ? bind_function_name(old->code) : CATMSG(26542)));
                if (!a) return -1;
                if (!a->empty()) {
                    name = *a;
                    break;
                }
                list_function_names();
            }
        }
        code = bind_function_code(name);
        if (code == 0) {
            print(CATMSG(26552), name.c_str());
            return -1;
        }
        if (ov_engine().debug_level > 0) (void)debug_print(CATMSG(26545), shown(keys).c_str(), name.c_str());
        // When the function named is the macro function itself, bind goes on to the macro steps
        // below, with next already past the name.
        if (code != KEY_MACRO) {
            // "bind keys fn a b" has argc 5 and next 3, so the text is "a b"; without further
            // words the function's name serves as the text.
            std::string text = argc > next ? vec_join(strvec(argv.begin() + next, argv.begin() + argc), " ")
                                           : name;
            (void)bind_key(keys, code, text, *m.map);
            return 0;
        }
    }
    if (argc > next) {
        const std::string text =
            convert_escapes(vec_join(strvec(argv.begin() + next, argv.begin() + argc), " "));
        (void)bind_key(keys, KEY_MACRO, text, *m.map);
        return 0;
    }
    const KeyBinding* old = binding_of(*m.map, keys);
    const std::string old_text = old && old->code == KEY_MACRO ? shown(old->text) : std::string(CATMSG(26547));
    std::optional<std::string> a = ask(str_format(CATMSG(26546), shown(keys).c_str(), old_text.c_str()));
    if (!a) return -1;
    // An empty answer keeps the old binding and counts as success.
    if (a->empty()) {
        print(CATMSG(26551));
        print("\n");
        return 0;
    }
    const std::string text = convert_escapes(*a);
    (void)bind_key(keys, KEY_MACRO, text, *m.map);
    if (ov_engine().debug_level > 0) (void)debug_print(CATMSG(26550), shown(keys).c_str(), shown(text).c_str());
    return 0;
}

}  // namespace

int ov_bind(int argc, strvec& argv, msg_group*) {
    const Mode m = mode_of(argv[0]);
    const int status = m.remove ? remove_binding(m, argc, argv) : make_binding(m, argc, argv);
    // Looked at after the work is done: a pipe changes the status but not what was bound, removed
    // or listed.
    if (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) return -1;
    return status;
}

namespace {

constexpr CommandEntry bind_rows[] = {
    {"bind", ov_bind, 0},   {"bind-macro", ov_bind, 0}, {"unbind", ov_bind, 0},
    {"unbind-macro", ov_bind, 0}, {"map", ov_bind, 0},  {"map!", ov_bind, 0},
    {"unmap", ov_bind, 0},  {"unmap!", ov_bind, 0},
};

}  // namespace

void register_bind_commands() {
    register_commands(bind_rows);
    // One snapshot copies both maps, so it is handed over with "map", and "map!" registers none of
    // its own.
    auto snapshot = [] {
        KeyBindingState& kb = key_bindings();
        kb.command_snapshot = kb.command_map;
        kb.compose_snapshot = kb.compose_map;
    };
    (void)saveopts_add_category("map", {[](SaveoptsContext& c) { c.out += write_map_defs(false, c.save_all); },
                                        snapshot});
    (void)saveopts_add_category("map!", {[](SaveoptsContext& c) { c.out += write_map_defs(true, c.save_all); }, {}});
}

std::string write_map_defs(bool compose, bool all) {
    const KeyBindingState& kb = key_bindings();
    const KeyBindingList& map = compose ? kb.compose_map : kb.command_map;
    const std::optional<KeyBindingList>& snap = compose ? kb.compose_snapshot : kb.command_snapshot;
    const char* word = compose ? "map!" : "map";
    // Without text_too a macro counts as present when its keys and code match, whatever its text.
    auto in = [](const KeyBindingList& list, const KeyBinding& b, bool text_too) {
        for (const KeyBinding& o : list)
            if (o.keys == b.keys && o.code == b.code && (!text_too || o.text == b.text)) return true;
        return false;
    };
    std::string out;
    // Removals are written first. A macro whose text changed from "a" to "b" gets no unmap line
    // here, as its keys are still bound to a macro; the loop below writes one map line with the
    // new text.
    if (snap && !all) {
        for (const KeyBinding& b : *snap)
            if (b.code == KEY_MACRO && !in(map, b, false))
                out += std::string("un") + word + " " + command_word(show_escapes(b.keys, 1)) + "\n";
    }
    // The map is walked from back to front, so that the line for its front entry is read last.
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        if (it->code != KEY_MACRO) continue;
        if (!all && snap && in(*snap, *it, true)) continue;
        out += std::string(word) + " " + command_word(show_escapes(it->keys, 1)) + " " +
               command_word(show_escapes(it->text, 1)) + "\n";
    }
    return out;
}
