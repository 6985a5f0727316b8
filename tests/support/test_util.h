#pragma once
// Small helpers shared by the tests.

#include <cstddef>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "general/except.h"

// What `body` raised: the exception's name, value and error number; empty
// strings and -1 when it raised nothing.
struct Raised {
    std::string name;
    std::string value;
    int error_number = -1;
};

template <typename F>
Raised raised_error(F body) {
    try {
        body();
    } catch (const except_error& e) {
        return {e.name(), e.value() ? e.value() : "", e.error_number()};
    }
    return {};
}

// Runs `body` and returns the name and value of the exception it raised;
// two empty strings when it raised none.
template <typename F>
std::pair<std::string, std::string> raised(F body) {
    Raised r = raised_error(std::move(body));
    return {r.name, r.value};
}

// `n` bytes of every value, the same for the same seed.
inline std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

// The lines of `text`, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    return lines;
}
