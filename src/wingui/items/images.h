#pragma once
// Images of buttons, toolbars and window icons, by the names scripts and
// resources give them: a name with a "." is a file (PNG, SVG, BMP or a
// one-image ICO; a BMP, known by its name or its first bytes, goes through
// the program's own reader, dib.h), any other the program's own image of
// that name in the library's icon folder (lib/icons/<name>.svg or .png),
// else the desktop theme's icon of that name when there is one.

#include <string>
#include <string_view>

#include "platform/qt/native.h"

// The image of `name` drawn at `size` (0 x 0: its own size); 0 when no
// source has it.  The caller frees it (native().free_image).
[[nodiscard]] NativeImage LoadNamedImage(std::string_view name, NativeSize size = {});
