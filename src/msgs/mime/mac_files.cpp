#include "msgs/mime/mac_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/mime/part_class.h"
#include "shell/ask.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/paths.h"

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t be16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

bool read_at(FILE* file, long offset, unsigned char* buf, size_t n) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(buf, 1, n, file) == n;
}

// The real name from its place in the file, at most 63 bytes.
bool read_real_name(FILE* file, MacFileInfo& info) {
    const size_t n = std::min<uint32_t>(info.name_length, 63);
    std::string name(n, '\0');
    if (n > 0 && !read_at(file, static_cast<long>(info.name_offset),
                          reinterpret_cast<unsigned char*>(name.data()), n))
        return false;
    info.real_name = std::move(name);
    return true;
}

std::string type_creator_text(const unsigned char* type, const unsigned char* creator) {
    if (type[0] == 0) return {};
    return std::string(reinterpret_cast<const char*>(type), 4) + "/" +
           std::string(reinterpret_cast<const char*>(creator), 4);
}

}  // namespace

bool read_applesingle_header(FILE* file, MacFileInfo& info) {
    unsigned char head[26];
    if (!read_at(file, 0, head, sizeof head)) return false;
    const uint32_t version = be32(head + 4);
    if (be32(head) != 0x00051600 || (version != 0x00010000 && version != 0x00020000)) return false;
    const uint16_t entries = be16(head + 24);
    if (entries < 1) return false;
    MacFileInfo found;
    for (uint16_t i = 0; i < entries; ++i) {
        unsigned char e[12];
        if (!read_at(file, 26 + 12L * i, e, sizeof e)) return false;
        const uint32_t id = be32(e);
        const uint32_t offset = be32(e + 4);
        const uint32_t length = be32(e + 8);
        if (id == 1) {
            found.data_offset = offset;
            found.data_length = length;
        } else if (id == 2) {
            found.resource_offset = offset;
            found.resource_length = length;
        } else if (id == 3) {
            found.name_offset = offset;
            found.name_length = length;
        }
    }
    if (!read_real_name(file, found)) return false;
    info = std::move(found);
    return true;
}

bool read_macbinary_header(FILE* file, MacFileInfo& info) {
    unsigned char h[128];
    if (!read_at(file, 0, h, sizeof h)) return false;
    const uint32_t data = be32(h + 83);
    const uint32_t resource = be32(h + 87);
    if (h[0] != 0 || h[1] < 1 || h[1] > 63 || h[74] != 0 || h[82] != 0 || data >= 0x800000 ||
        resource >= 0x800000)
        return false;
    MacFileInfo found;
    found.name_offset = 2;
    found.name_length = h[1];
    found.data_offset = 128;
    found.data_length = data;
    found.resource_offset = 128 + (data + 127) / 128 * 128;
    found.resource_length = resource;
    found.type_creator = type_creator_text(h + 65, h + 69);
    if (!read_real_name(file, found)) return false;
    info = std::move(found);
    return true;
}

std::optional<std::string> extension_from_typ_line(std::string_view line) {
    const size_t open = line.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(open + 1, std::min<size_t>(3, close - open - 1)));
}

std::optional<std::string> mac_type_extension(std::string_view type_creator) {
    if (type_creator.empty()) return std::nullopt;
    FILE* f = std::fopen(init_state().attach_types_path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::optional<std::string> ext;
    std::string line;
    int c = 0;
    while (!ext && c != EOF) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
        if (line.find(type_creator) != std::string::npos) {
            ext = extension_from_typ_line(line);
            if (!ext) break;
        }
    }
    std::fclose(f);
    return ext;
}

std::string mac_file_name(const MacFileInfo& info) {
    std::string name = info.real_name;
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    name = part_file_name(name);
    if (name.empty()) return name;
    if (name.find('.') == std::string::npos)
        if (std::optional<std::string> ext = mac_type_extension(info.type_creator);
            ext && !ext->empty())
            name = part_file_name(name + "." + *ext);
    return name;
}

std::optional<std::string> unwrap_mac_file(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return std::nullopt;
    MacFileInfo info;
    const bool wrapped = read_applesingle_header(in, info) || read_macbinary_header(in, info);
    const std::string name = wrapped ? mac_file_name(info) : std::string();
    if (name.empty()) {
        std::fclose(in);
        return std::nullopt;
    }
    const size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string target = (dir == "/" ? "" : dir) + "/" + name;
    struct stat st {};
    if (target != path && ::lstat(target.c_str(), &st) == 0 &&
        confirm_if_answerable(2, 1, str_format(CATMSG(23660), abbrev_path(target).c_str())) != 1) {
        std::fclose(in);
        return std::nullopt;
    }
    // The data fork goes to a new file first, so that nothing is lost
    // when the copy fails.
    std::string temp = dir + "/.unwrap-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        std::fclose(in);
        return std::nullopt;
    }
    bool ok = std::fseek(in, static_cast<long>(info.data_offset), SEEK_SET) == 0;
    char buf[1024];
    for (uint32_t left = info.data_length; ok && left > 0;) {
        const size_t n = std::fread(buf, 1, std::min<size_t>(sizeof buf, left), in);
        if (n == 0) break;  // the file ends early: the copy ends there
        ok = ::write(fd, buf, n) == static_cast<ssize_t>(n);
        left -= static_cast<uint32_t>(n);
    }
    std::fclose(in);
    const bool closed = ::close(fd) == 0;
    ok = ok && closed;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    if (target != path) ::unlink(path.c_str());
    return target;
}
