// The file dialog, the spell check's question and pictures made of bits.

#include "platform/qt/qt_native_p.h"

std::vector<std::string> QtNative::file_dialog(NativeWnd, const NativeFileQuery&) { return {}; }
NativeImage QtNative::image_from_bits(const std::uint8_t*, int, int) { return 0; }
NativeSpellAnswer QtNative::spell_ask(NativeWnd, const NativeSpellQuery&) { return {}; }
