// A terminal for the fuzz targets that drive the line editor: its keys are
// the bytes of `keys`, then the end of input; what the editor shows goes
// nowhere.
#pragma once

#include <cstddef>
#include <string_view>

#include "term/line_input.h"

namespace fuzz_keys {

struct Keys final : LineTerminal {
    std::string_view keys;
    std::size_t position = 0;
    int get_key() override {
        return position < keys.size() ? static_cast<int>(static_cast<unsigned char>(keys[position++]))
                                      : static_cast<int>(KEY_END);
    }
    void show(std::string_view) override {}
};

}  // namespace fuzz_keys
