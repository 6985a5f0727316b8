// Parses arbitrary words (one a line) as the options of a command.  The
// first byte says which of the first eight words came from a message and
// whether an unknown first letter begins the operands.  Whatever the words
// hold: the operands begin within the vector, every option given is a
// letter of the table, a value comes only with a letter that takes one, and
// no word that came from a message is read as an option (it can only be
// the value of the option before it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_engine.h"
#include "general/engine_record.h"
#include "general/strvec.h"
#include "shell/cmd_options.h"

namespace {

constexpr CmdOption table[] = {
    {'a'}, {'b', true}, {'c', false, "-long"}, {'d', false, "-two"}, {'e', false, "-two"}, {'?'},
};

const CmdOption* row_of(char letter) {
    for (const CmdOption& o : table)
        if (o.letter == letter) return &o;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ov_state_reset();
    const uint8_t marks = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    strvec argv{"cmd"};
    for (Word& w : vec_split(text, "\n", false)) argv.push_back(std::move(w));
    for (size_t i = 1; i < argv.size() && i <= 7; ++i)
        if (marks & (1u << i)) argv[i].kind = WordKind::data;
    const CmdOptionRules rules{.unknown_is_operand = (marks & 1) != 0};

    const CmdOptions o = parse_cmd_options(argv, table, rules);
    if (o.operands > argv.size()) __builtin_trap();
    size_t data_values = 0;
    for (const GivenOption& g : o.given) {
        const CmdOption* row = row_of(g.letter);
        if (!row || row->takes_value != g.value.has_value()) __builtin_trap();
        if (g.value && is_data(*g.value)) ++data_values;
    }
    if (!o.done) {
        size_t data_before = 0;
        for (size_t i = 1; i < o.operands; ++i)
            if (is_data(argv[i])) ++data_before;
        if (data_before != data_values) __builtin_trap();
    }
    return 0;
}
