// Runs whole command lines, lists and pipes through cmd_line.
//
// The first byte chooses the form of the input.  Raw: the rest is one line,
// run as it stands; it must come back with the pipe state as it was.  Built:
// the rest describes commands (pieces between 0xFF bytes; in each, a control
// byte and words between 0xFE bytes), which are written as one line with
// every word quoted, joined by ";" and "|"; the commands must then run in
// order with exactly their words and the pipe bits of their place, a failure
// before "|" must stop the rest of the line, and the result must be the
// status of the last command that ran.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_engine.h"
#include "general/quote.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"

namespace {

constexpr uint32_t pipe_bits = EF_OUTPUT_PIPED | EF_INPUT_PIPED;

struct Call {
    strvec argv;
    uint32_t flags;
};
std::vector<Call> calls;
int depth = 0;

int record(strvec& argv, int status) {
    calls.push_back({argv, ov_engine().engine_flags});
    return status;
}
int rec(int, strvec& argv, msg_group*) { return record(argv, 0); }
int fail(int, strvec& argv, msg_group*) { return record(argv, -1); }
// Runs its first argument as a command line of its own, a few levels deep.
int nest(int argc, strvec& argv, msg_group*) {
    if (argc < 2 || depth >= 3) return 0;
    const uint32_t before = ov_engine().engine_flags;
    ++depth;
    int status = cmd_line(argv[1], nullptr);
    --depth;
    constexpr uint32_t kept = pipe_bits | EF_IN_LIST;
    if ((ov_engine().engine_flags & kept) != (before & kept)) __builtin_trap();
    return status;
}

const CommandEntry rows[] = {{"rec", rec, 0}, {"fail", fail, 0}, {"nest", nest, 0}};

void run_raw(const std::string& line) {
    (void)cmd_line(line, nullptr);
    if (ov_engine().engine_flags & (pipe_bits | EF_IN_LIST)) __builtin_trap();
}

std::vector<std::string> pieces(const std::string& s, char at) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == at) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

void run_built(const std::string& text) {
    struct Command {
        bool fails;
        char sep;  // ';' or '|' after it; 0 for the last
        strvec argv;
    };
    std::vector<Command> commands;
    std::string line;
    for (const std::string& piece : pieces(text, '\xff')) {
        if (piece.empty()) continue;
        const auto control = static_cast<unsigned char>(piece[0]);
        Command c{(control & 1) != 0, (control & 2) ? '|' : ';', {(control & 1) ? "fail" : "rec"}};
        if (!commands.empty()) {
            const char sep = commands.back().sep;
            line += (control & 4) ? std::string(1, sep) : std::string(" ") + sep + " ";
        }
        line += c.argv[0];
        for (std::string word : pieces(piece.substr(1), '\xfe')) {
            // Line ends are written as references that only variable
            // expansion reads back; "-?" asks for a command's help.
            std::erase_if(word, [](char ch) { return ch == '\n' || ch == '\r'; });
            if (word.empty() || word == "-?") continue;
            // A "!" stands unquoted in the quoted word; the history pass
            // reads it as a reference unless a backslash comes before it.
            const std::string plain = *quote_word(word, 0);
            std::string quoted;
            for (char ch : plain) {
                if (ch == '!') quoted += '\\';
                quoted += ch;
            }
            line += ' ' + quoted;
            c.argv.push_back(word);
        }
        commands.push_back(std::move(c));
    }
    if (commands.empty()) return;
    commands.back().sep = 0;

    int result = cmd_line(line, nullptr);

    // What must have run.
    std::vector<Call> expected;
    int want = 0;
    bool piped_in = false;
    for (const Command& c : commands) {
        uint32_t flags = (piped_in ? EF_INPUT_PIPED : 0) | (c.sep == '|' ? EF_OUTPUT_PIPED : 0);
        expected.push_back({c.argv, flags});
        want = c.fails ? -1 : 0;
        if (c.sep == '|' && c.fails) break;
        piped_in = c.sep == '|';
    }
    if (result != want || ov_engine().last_status != want) __builtin_trap();
    if (calls.size() != expected.size()) __builtin_trap();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].argv != expected[i].argv) __builtin_trap();
        if ((calls[i].flags & (pipe_bits | EF_IN_LIST)) != expected[i].flags) __builtin_trap();
    }
    if (ov_engine().engine_flags & (pipe_bits | EF_IN_LIST)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    register_table_commands();
    register_commands(rows);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    calls.clear();
    ov_engine().engine_flags = EF_NOT_TTY;
    ov_engine().last_status = 0;
    if (data[0] & 1) run_built(text);
    else run_raw(text);
    return 0;
}
