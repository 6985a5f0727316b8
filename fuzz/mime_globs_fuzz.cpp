// Feeds arbitrary bytes to the MIME database's glob rules: the first line
// is the file name, the rest the database.  The answer, when there is one,
// is the type field of one of the lines, so it holds a "/" and no line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "msgs/mime/type_guess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return 0;
    const std::optional<std::string> type = mime_glob_type(bytes.substr(end + 1), bytes.substr(0, end));
    if (type && (type->find('/') == std::string::npos || type->find('\n') != std::string::npos))
        std::abort();
    return 0;
}
