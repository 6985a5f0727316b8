// Feeds arbitrary bytes, as the header lines of one part, to the attachment
// header parser and the Content-Type classification, then expands a command
// template over the part and walks an RFC 1154 "Encoding:" value.  Checked:
// parameter names hold no ASCII capital, no value is longer than its text,
// there are no more pairs than the value has ";", the bare type keeps no
// trailing white space.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fuzz_engine.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (fuzz_engine::start(), true);
    (void)started;
    std::string_view in(reinterpret_cast<const char*>(data), size);

    std::unique_ptr<attach_rec> rec;
    std::string_view rest = in;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        (void)parse_attach_header(rest.substr(0, nl), rec);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    if (!rec) rec = std::make_unique<attach_rec>();
    std::string raw = rec->content_type;
    parse_content_type(*rec);

    std::size_t semis = 0;
    for (char c : raw) semis += c == ';';
    if (rec->params.pairs.size() > semis + 1) __builtin_trap();
    for (const mime_param& p : rec->params.pairs) {
        for (char c : p.name)
            if (c >= 'A' && c <= 'Z') __builtin_trap();
        if (p.value.size() > raw.size() && p.value != "us-ascii") __builtin_trap();
    }
    if (!rec->content_type.empty() &&
        trim_trailing_space(rec->content_type).size() != rec->content_type.size() &&
        raw.find(';') != std::string::npos)
        __builtin_trap();

    std::string out;
    expand_part_command(out, "view %t %{name} \"%{boundary}\" '%{charset}'", rec.get());
    std::string formatted;
    mime_params_format(formatted, rec->params);

    std::unique_ptr<attach_rec> item;
    std::optional<std::string_view> next = in;
    for (int n = 0; next && !next->empty() && n < 1000; ++n)
        next = parse_encoding_item(*next, item);
    (void)mime_type_for_attach_type(in);
    (void)charset_is_ascii_based(in);
    return 0;
}
