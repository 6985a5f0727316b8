// Assembles the header block of a composition from arbitrary field values.
// The input is the values separated by NUL bytes, in this order: Subject,
// To, Cc, Bcc, a header of the user's (X-Fuzz), an In-Reply-To, the
// remarks and realname.  Whatever the bytes, the block written for the
// transport and for a copy is one block of whole header lines: each line
// a header name and a colon, or a continuation that begins with white
// space and holds more than that; no CR, no control byte but the tab, no
// empty line before the one that ends the block; a line past 998 bytes
// only where it has no blank to break at.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/envelope_headers.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/header_list.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"

namespace {

bool name_char(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != ':';
}

void check_block(std::string_view text) {
    if (text.empty() || text.back() != '\n') __builtin_trap();
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) __builtin_trap();
        const std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.empty()) {
            if (pos != text.size()) __builtin_trap();  // only the end of the block is empty
            return;
        }
        for (char ch : line) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if ((c < 0x20 && c != '\t') || c == 0x7f) __builtin_trap();
        }
        size_t text_at;
        if (line.front() == ' ' || line.front() == '\t') {
            if (first) __builtin_trap();
            text_at = line.find_first_not_of(" \t");
            if (text_at == std::string_view::npos) __builtin_trap();
        } else {
            const size_t colon = line.find(':');
            if (colon == 0 || colon == std::string_view::npos) __builtin_trap();
            for (size_t i = 0; i < colon; ++i)
                if (!name_char(static_cast<unsigned char>(line[i]))) __builtin_trap();
            text_at = line.find_first_not_of(" \t", colon + 1);
        }
        if (line.size() > 998 && text_at != std::string_view::npos &&
            line.find_first_of(" \t", text_at) != std::string_view::npos)
            __builtin_trap();
        first = false;
    }
    __builtin_trap();  // no empty line ended the block
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    msgs_install();
    register_variable_commands();
    (void)set_var("user", "=", "tester");
    (void)set_var("hostname", "=", "home.example");
    (void)set_var("textpart_charset", "=", "utf-8");
    (void)set_var("in_reply_to");
    ov_engine().engine_flags |= EF_NOT_TTY;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> v;
    for (size_t pos = 0; v.size() < 8;) {
        const size_t nul = input.find('\0', pos);
        v.emplace_back(input.substr(pos, nul == std::string_view::npos ? nul : nul - pos));
        if (nul == std::string_view::npos) break;
        pos = nul + 1;
    }
    v.resize(8);
    (void)set_var("realname", "=", v[7]);

    if (new_composition() != 0) return 0;
    Composition& c = *comp_current();
    for (int n = 0; n < 4; ++n) c.fields[static_cast<size_t>(n)] = v[static_cast<size_t>(n)];
    c.headers.push_back(new_header("X-Fuzz", v[4]));
    c.headers.push_back(new_header("In-Reply-To", v[5]));
    c.remarks = v[6];
    add_initial_headers(c);
    assemble_headers(c);

    char* b0 = nullptr;
    char* b1 = nullptr;
    size_t l0 = 0, l1 = 0;
    FILE* out0 = open_memstream(&b0, &l0);
    FILE* out1 = open_memstream(&b1, &l1);
    FILE* outs[] = {out0, out1};
    if (write_envelope_headers(outs, -1, EnvelopeTransport::smtp) != 0) __builtin_trap();
    std::fclose(out0);
    std::fclose(out1);
    check_block(std::string_view(b0, l0));
    check_block(std::string_view(b1, l1));
    std::free(b0);
    std::free(b1);
    free_composition();
    return 0;
}
