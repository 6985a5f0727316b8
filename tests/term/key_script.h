#pragma once
// A terminal for the line editor's tests: the keys come from a script, what
// the editor shows is collected; and variables the tests set.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "term/line_input.h"
#include "shell/msgout.h"
#include "support/term_questions.h"

struct KeyScript final : LineTerminal {
    std::string keys;     // what the user types, in order
    size_t position = 0;  // the next key
    std::string screen;   // everything shown
    int reads = 0;        // keys asked of the terminal
    // Called before each key is given (with the number of keys given so far).
    std::function<void(size_t)> before_key;

    explicit KeyScript(std::string k = {}) : keys(std::move(k)) {}

    int get_key() override {
        ++reads;
        if (before_key) before_key(position);
        if (position >= keys.size()) return KEY_END;
        return static_cast<unsigned char>(keys[position++]);
    }
    void show(std::string_view text) override { screen += text; }
};

// While alive, read_line edits on `script`, the questions are the
// terminal's (over the table in use) and msgout_var reads `vars`.
class ScriptedInput {
public:
    explicit ScriptedInput(KeyScript& script) {
        line_input_set_terminal(&script);
        vars().clear();
        msgout_set_var_lookup(lookup);
    }
    ~ScriptedInput() {
        line_input_set_terminal(nullptr);
        msgout_set_var_lookup(nullptr);
        vars().clear();
    }
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    void set(const std::string& name, const std::string& value) { vars()[name] = value; }

private:
    TermQuestions questions_;
    static std::map<std::string, std::string>& vars() {
        static std::map<std::string, std::string> v;
        return v;
    }
    static const char* lookup(const char* name) {
        auto it = vars().find(name);
        return it == vars().end() ? nullptr : it->second.c_str();
    }
};
