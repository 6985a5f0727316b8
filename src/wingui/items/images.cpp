#include "wingui/items/images.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/init.h"
#include "wingui/items/dib.h"
#include "wingui/items/iconfile.h"

namespace {

bool ends_with_ignoring_case(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// A BMP file by its name or its first bytes, whatever its name says.
bool is_bmp(const std::string& path) {
    if (ends_with_ignoring_case(path, ".bmp") || ends_with_ignoring_case(path, ".dib")) return true;
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    return in.read(magic, 2) && magic[0] == 'B' && magic[1] == 'M';
}

NativeImage load_file(const std::string& path, NativeSize size) {
    // The window system would show the first image of an icon file of
    // many; a button image is refused then, with a report of why.
    if (ends_with_ignoring_case(path, ".ico") && !LoadIconFileImage(path)) return 0;
    // Bitmaps from scripts and downloads pass the checked reader, never
    // the window system's.
    if (is_bmp(path)) {
        const std::optional<Dib> dib = LoadDIBFile(path);
        return dib ? DIBImage(*dib) : 0;
    }
    return native().load_image(path, size);
}

// The program's own image of a plain name: only a name that stays inside
// the icon folder is looked for there.
NativeImage load_own(std::string_view name, NativeSize size) {
    const std::string& lib = init_state().library_dir;
    if (lib.empty() || name.find('/') != std::string_view::npos) return 0;
    const std::filesystem::path dir = std::filesystem::path(lib) / "icons";
    // The drawing first; its picture where the window system cannot draw
    // one.
    for (const char* ext : {".svg", ".png"}) {
        const std::filesystem::path p = dir / (std::string(name) + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p, ec)) continue;
        if (NativeImage img = native().load_image(p.string(), size)) return img;
    }
    return 0;
}

}  // namespace

NativeImage LoadNamedImage(std::string_view name, NativeSize size) {
    if (name.empty()) return 0;
    if (name.find('.') != std::string_view::npos) return load_file(std::string(name), size);
    if (NativeImage img = load_own(name, size)) return img;
    return native().theme_image(name, {}, size);
}
