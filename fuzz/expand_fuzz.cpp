// Expands arbitrary command text with a few variables, a user-function
// frame, a message stand-in and a "~" hook in place.
//
// The first byte chooses the form of the input.  Raw: the rest is a command
// line; its expansion must stop only at a ";" of the text, and a whole-line
// expansion must keep the text from that ";" on as it was.  Value: the rest
// is a value that a message gives ($[%s], $%s) and that a variable holds
// (without NUL, which a variable cannot hold); inserted in double quotes or
// as a message value, it must split back as exactly that one word, with no
// separator and no "~" expanded.  Quoted: the rest is a word written by
// quote_word in each quoting context with its line ends as "$(\n)" and a
// continuation line; once the continuations are joined as a script reader
// joins them, the expansion must give back the word (its carriage returns
// as line ends).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "general/quote.h"
#include "shell/argv.h"
#include "shell/expand.h"
#include "shell/function_frame.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"

namespace {

std::string message_value;

void set_up_engine() {
    ov_state_reset();
    fuzz_engine::start();
    option_list_add(OptionListId::set_options, "x", "one");
    option_list_add(OptionListId::set_options, "y", "two words");
    option_list_add(OptionListId::set_options, "odd", "a;b|c 'd' \"e\" $x ~");
    option_list_add(OptionListId::set_options, "p", "c:\\mail/inbox");
    option_list_add(OptionListId::set_options, "l", "a, b, c");
    VarHooks& h = var_hooks();
    h.message_format = [](std::string_view fmt) -> std::optional<std::string> {
        if (fmt == "%none") return std::nullopt;
        if (fmt == "%s") return message_value;
        return std::string(fmt);
    };
    h.folder_format = [](std::string_view fmt) { return std::optional<std::string>(fmt); };
    h.expand_path = [](std::string_view word, std::string& error) -> std::optional<std::string> {
        if (word.size() > 3) {
            error = "no such user";
            return std::nullopt;
        }
        return std::string("/HOME dir");
    };
}

// The words of an expanded line; nothing when the expansion failed.
std::optional<SplitResult> expanded_words(const std::string& line) {
    std::optional<std::string> text = expand_vars_str(line);
    if (!text) return std::nullopt;
    auto split = mk_argv(*text, true);
    if (!split) return SplitResult{};
    return split;
}

void expect_words(const std::string& line, const strvec& want) {
    std::optional<SplitResult> got = expanded_words(line);
    if (!got || got->count != static_cast<int>(want.size()) || got->words != want) __builtin_trap();
    for (const Word& w : got->words)
        if (w.kind != WordKind::word) __builtin_trap();
}

void run_raw(const std::string& text) {
    std::optional<ExpandedPart> part = expand_part(text, 0);
    if (part && part->stop != std::string::npos && text[part->stop] != ';') __builtin_trap();
    std::string whole = text;
    const bool ok = expand_vars(whole);
    if (ok != part.has_value()) __builtin_trap();
    if (!ok && whole != text) __builtin_trap();
    if (ok && part->stop != std::string::npos &&
        whole.compare(whole.size() - (text.size() - part->stop), std::string::npos, text,
                      part->stop) != 0)
        __builtin_trap();
}

void run_value(const std::string& value) {
    message_value = value;
    expect_words("rec $[%s]", {"rec", value});
    expect_words("rec \"$[%s]\"", {"rec", value});
    expect_words("rec x$[%s]y ~", {"rec", "x" + value + "y", "/HOME dir"});
    std::string var = value;
    std::erase(var, '\0');
    option_list_add(OptionListId::set_options, "v", var);
    expect_words("rec \"$v\" \"${v}\"", {"rec", var, var});
    (void)option_remove(OptionListId::set_options, "v");
}

void run_quoted(const std::string& word) {
    if (word.empty()) return;
    // A carriage return, alone or before a line end, is written as a line
    // end and comes back as one.
    std::string line_ends_read_back;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\r' && i + 1 < word.size() && word[i + 1] == '\n') continue;
        line_ends_read_back += word[i] == '\r' ? '\n' : word[i];
    }
    for (char q : {'\0', '"', '\''}) {
        std::optional<std::string> quoted = quote_word(word, q);
        if (!quoted) __builtin_trap();
        std::string line = q ? q + *quoted + q : *quoted;
        std::string joined;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\n') {
                ++i;
                continue;
            }
            joined += line[i];
        }
        expect_words(joined, {line_ends_read_back});
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_up_engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    FrameScope frame({"fn", "first arg", "second"});
    switch (data[0] % 3) {
        case 0:
            run_raw(text);
            break;
        case 1:
            run_value(text);
            break;
        default:
            run_quoted(text);
            break;
    }
    return 0;
}
