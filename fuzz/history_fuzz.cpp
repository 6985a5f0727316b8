// Runs the history pass and alias expansion over arbitrary lines, with a
// small history and a few command aliases made from the input.
//
// The input is pieces between 0xFF bytes: the first byte of the first piece
// chooses the mode (ignore_bang, nonobang, script input, between the
// commands of a list); the next three pieces are lines of the history, the
// fourth the last command line, the next four alias definitions (a name
// from the first byte, a short text) and the last one the line.  Checked:
// a lenient pass never rejects a line; a line without "!" keeps its
// commands and their characters (the pass only moves blanks), and with
// ignore_bang no reference is replaced; alias
// expansion gives the same result twice, and the words unchanged when no
// command word is an alias.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_engine.h"
#include "shell/alias.h"
#include "shell/argv.h"
#include "shell/engine_state.h"
#include "shell/history.h"
#include "shell/history_pass.h"
#include "shell/option_list.h"

namespace {

std::vector<std::string> pieces(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\xff')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

strvec words_of(const std::string& text) {
    auto r = mk_argv(text, false);
    return r ? std::move(r->words) : strvec{};
}

bool is_separator(const std::string& w) {
    return w == ";" || w == "|";
}

// The commands of a split line, each as the characters of its words.
std::vector<std::string> commands_of(const strvec& words) {
    std::vector<std::string> commands(1);
    for (const std::string& w : words) {
        if (is_separator(w))
            commands.emplace_back(w);
        else
            commands.back() += w;
    }
    return commands;
}

void set_variable(const char* name, bool on) {
    if (on) {
        if (!find_option(OptionListId::set_options, name))
            option_list_add(OptionListId::set_options, name, "");
    } else {
        (void)option_remove(OptionListId::set_options, name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned mode = data[0];
    std::vector<std::string> p =
        pieces(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string& line = p.back();
    auto piece = [&](size_t i) -> std::string {
        return i + 1 < p.size() ? p[i].substr(0, 64) : std::string();
    };

    set_variable("ignore_bang", mode & 1);
    set_variable("nonobang", mode & 2);
    ov_engine().engine_flags = ((mode & 4) ? EF_SCRIPT_INPUT : 0) | ((mode & 8) ? EF_IN_LIST : 0);
    const bool lenient = (mode & 2) || (mode & 8);

    set_history_size(3);
    for (size_t i = 0; i < 3; ++i) {
        strvec w = words_of(piece(i));
        if (!w.empty()) add_history(w);
    }
    const strvec previous = words_of(piece(3));
    for (const std::string& name : option_list_vecs(OptionListId::cmd_list).names)
        (void)option_remove(OptionListId::cmd_list, name);
    for (size_t i = 4; i < 8; ++i) {
        std::string def = piece(i);
        if (def.empty()) continue;
        const std::string name(1,
                               static_cast<char>('a' + (static_cast<unsigned char>(def[0]) & 3)));
        if (!find_option(OptionListId::cmd_list, name))
            option_list_add(OptionListId::cmd_list, name, def.substr(1, 16));
    }

    std::optional<HistoryPassResult> pass =
        history_pass(line, previous.empty() ? nullptr : &previous);
    if (!pass) {
        if (lenient) __builtin_trap();
        return 0;
    }
    const strvec words = words_of(pass->text);
    if ((mode & 1) && pass->changed) __builtin_trap();
    if (line.find('!') == std::string::npos) {
        if (pass->changed) __builtin_trap();
        if (commands_of(words) != commands_of(words_of(line))) __builtin_trap();
    }

    const std::optional<MarkedLine> first = alias_expand(words);
    const std::optional<MarkedLine> again = alias_expand(words);
    if (first.has_value() != again.has_value()) __builtin_trap();
    // The words of a typed line are no data, whatever the aliases make.
    if (first && (first->text != again->text || !first->data.empty())) __builtin_trap();
    bool any_alias = false;
    bool command_word = true;
    for (const std::string& w : words) {
        if (command_word && find_option(OptionListId::cmd_list, w)) any_alias = true;
        command_word = is_separator(w);
    }
    if (!any_alias && !words.empty() && (!first || first->text != vec_join(words, " ")))
        __builtin_trap();
    (void)history_take_print_only();
    return 0;
}
