// Runs arbitrary bytes as one message through the copy filter.  The first
// four bytes are the copy flags, the fifth chooses a line range; the rest is
// the message.  Every byte of the message is consumed or the copy stopped,
// the line count never goes below zero, and with COPY_TO_MAILBOX no line
// begins "From " but the message's own separator: its first line (after a
// delimiter line), when that is one, written first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"

namespace {

constexpr uint32_t known_flags =
    COPY_BODY_ONLY | COPY_ALL_HEADERS | COPY_INDENT | COPY_TOP_LINES | COPY_STRIP_LOCAL |
    COPY_KEEP_NEW | COPY_UPDATE_STATUS | COPY_DISPLAY | COPY_DROP_SEPARATORS | COPY_HEADERS_ONLY |
    COPY_ADD_STATUS | COPY_RETAIN_ONLY | COPY_NO_RETAIN | COPY_PRIORITY_ONLY | COPY_TO_MAILBOX;

const char* const ranges[] = {"", "/a/,/b/", "//,/F/", "/From/,", "x", "/", "/a/,/"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    uint32_t flags = (uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                      uint32_t{data[3]} << 24) &
                     known_flags;
    const char* range = ranges[data[4] % std::size(ranges)];
    const std::string_view text(reinterpret_cast<const char*>(data) + 5, size - 5);
    const bool indent = flags & COPY_INDENT;

    const uint32_t src_kind = data[4] & 0x80 ? FK_DELIMITED : FK_STANDARD;
    msg_rec msg;
    msg.m_flags = data[0] & 1 ? (OLD | HAD_STATUS | REPLIED) : UNREAD;
    msg.m_pri = data[1];
    msg.m_size = static_cast<int64_t>(text.size());
    copy_opts opts;
    make_copy_opts(opts, {{CT_MSG, &msg},
                          {CT_FLAGS, flags},
                          {CT_RANGE, std::string_view(range)},
                          {CT_SRC_KIND, src_kind},
                          // A copy to a mailbox is a copy to a folder of
                          // "From " lines, as copy_msg makes it.
                          {CT_DST_KIND, (flags & COPY_TO_MAILBOX) ? uint32_t{FK_STANDARD} : src_kind},
                          {CT_PREFIX, std::string_view(indent ? "> " : "")}});
    std::string out;
    size_t pos = 0;
    bool stopped = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        CopyLine r = copy_filter(text.substr(pos, next - pos), opts);
        out.append(r.text);
        pos = next;
        if (r.stop) {
            stopped = true;
            break;
        }
    }
    if (opts.lines < 0) __builtin_trap();
    if (!stopped && opts.position != static_cast<int64_t>(text.size())) __builtin_trap();
    if ((flags & COPY_TO_MAILBOX) && !indent) {
        if (out.find("\nFrom ") != std::string::npos) __builtin_trap();
        std::string_view first = text;
        if (opts.src_kind == FK_DELIMITED && first.starts_with(msg_separator))
            first.remove_prefix(msg_separator.size());
        if (const size_t nl = first.find('\n'); nl != std::string_view::npos)
            first = first.substr(0, nl + 1);
        if (out.starts_with("From ") &&
            (!out.starts_with(first) || !is_from_line(first, FK_STANDARD)))
            __builtin_trap();
    }
    return 0;
}
