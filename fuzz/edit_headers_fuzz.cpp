// Reads arbitrary bytes as an edit file whose header part the user edited,
// as the composition reads it back after the editor (read_edit_headers).
// Whatever the bytes, the header part ends where the header block of the
// bytes ends, inside the file and at the start of a line (or at the end),
// and every header
// of that block with a name of its own (not one the composition makes)
// is among the composition's headers afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/header_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    msgs_install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (new_composition() != 0) std::abort();
    Composition& c = *comp_current();
    c.comp_flags |= CF_EDIT_HEADERS;
    assemble_headers(c);
    resume_composition(c);
    if (new_edit_file(c) != 0) std::abort();
    FILE* f = c.edit_stream.get();
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0 ||
        std::fseek(f, 0, SEEK_SET) != 0)
        std::abort();
    if (read_edit_headers(c) != 0) std::abort();

    HeaderList block;
    const size_t end = read_headers_text(block, text);
    if (c.header_len != static_cast<int64_t>(end)) std::abort();
    if (end > 0 && end < text.size() && text[end - 1] != '\n') std::abort();
    for (const HeaderNode& n : block) {
        if (!n.name.starts_with("X-F")) continue;
        if (!find_header(c.headers, n.name)) std::abort();
    }
    free_composition();
    fuzz_folder::finish();
    return 0;
}
