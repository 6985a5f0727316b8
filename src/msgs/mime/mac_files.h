#pragma once
// Macintosh files: AppleSingle and MacBinary wrappers carry a file's data
// fork, its resource fork and its Macintosh name in one file.  A decoded
// file in such a wrapper is replaced by its data fork, under its Macintosh
// name made safe for a file name (msgs/part_class.h part_file_name), with an
// extension from its Macintosh type when the name has none.  The resource
// fork is dropped.  A file in AppleDouble form (a different magic number) is
// not a wrapper and stays as it is.
//
// AppleSingle (all numbers big-endian): magic 0x00051600, version
// 0x00010000 or 0x00020000, 16 bytes of filler, the number of entries (at
// least 1), then entries of id, offset and length; ids 1 (data fork), 2
// (resource fork) and 3 (real name) are used.  MacBinary: a 128-byte header,
// version byte 0, a name of 1 to 63 bytes from offset 2, type and creator
// at 65 and 69, zero bytes at 74 and 82, the fork lengths (each below
// 8 MiB) at 83 and 87; the data fork follows the header.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

struct MacFileInfo {
    uint32_t data_length = 0;
    uint32_t data_offset = 0;
    uint32_t resource_length = 0;
    uint32_t resource_offset = 0;
    uint32_t name_length = 0;
    uint32_t name_offset = 0;
    std::string type_creator;  // "TYPE/CREA", empty when unknown
    std::string real_name;     // as the wrapper holds it, at most 63 bytes
};

// Whether the file (read from its start) is an AppleSingle or a MacBinary
// file; on true, `info` holds its header.  A file too short for the header
// is neither.
[[nodiscard]] bool read_applesingle_header(FILE* file, MacFileInfo& info);
[[nodiscard]] bool read_macbinary_header(FILE* file, MacFileInfo& info);

// The extension of a Macintosh type: the first line of the library's
// attachment types file that holds the type/creator text gives up to 3
// characters of its first double-quoted string.  Nothing for an empty text
// or when no line holds it.
[[nodiscard]] std::optional<std::string> mac_type_extension(std::string_view type_creator);
// The first quoted string of a line, cut to 3 characters; nothing without one.
[[nodiscard]] std::optional<std::string> extension_from_typ_line(std::string_view line);

// The file name of the unwrapped file: the real name made safe (a "/" in a
// Macintosh name is kept as "_"), with "." and the extension when it has
// none of its own.  Empty when the name gives nothing usable.
[[nodiscard]] std::string mac_file_name(const MacFileInfo& info);

// Unwraps the file at `path` when it is AppleSingle or MacBinary: the data
// fork is written beside it under the name mac_file_name gives (an existing
// file there only after the user agrees, 23660), and the wrapper is
// removed.  Returns the new path; nothing when the file is no wrapper or
// anything went wrong, and then the file is as it was.
[[nodiscard]] std::optional<std::string> unwrap_mac_file(const std::string& path);
