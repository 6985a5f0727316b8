#pragma once
// Text actions: the named operations a text item carries out (moving the
// caret, selecting, deleting, filling, searching, ...), each named by its
// index in one fixed table of names.  A key bound in an item's resources
// and the engine's textedit command reach an item through its
// PerformAction with a TextActionRequest.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "general/strvec.h"

inline constexpr int TEXT_ACTION_COUNT = 56;      // also "no such action"
inline constexpr int TEXT_ACTION_PASTE = 29;      // "text-paste"
inline constexpr int TEXT_ACTION_DEFAULT = 55;    // "default": the key's own work

// The names, by index.
extern const std::array<std::string_view, TEXT_ACTION_COUNT> TextActionNames;

// The index of `name` (exact, case counts), or TEXT_ACTION_COUNT.
[[nodiscard]] int TextActionIndex(std::string_view name);

// Result flags of a request, set by the item.
inline constexpr std::uint32_t TAR_TEXT1 = 0x1;   // text1 holds a result
inline constexpr std::uint32_t TAR_TEXT2 = 0x2;   // text2 holds a result

// One request, built by the caller for the call.
struct TextActionRequest {
    int action = TEXT_ACTION_COUNT;
    const strvec* arguments = nullptr;   // the caller's words; null from a key
    std::string text1;                   // an input text, or the first result
    std::string text2;                   // the second result
    std::uint32_t result_flags = 0;
};
