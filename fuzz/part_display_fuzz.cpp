// Feeds arbitrary bytes as a MIME message: its tree is read and its display
// walked.  Checked: the tree's nodes lie inside the message, in order, and
// no deeper than the bound; the walk visits every leaf exactly once, in
// order; every line it hands on ends in a line end; and decoding each leaf
// never reports more bytes than a leaf's size says.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_engine.h"
#include "msgs/folder/part_display.h"
#include "msgs/mime/header_words.h"
#include "msgs/mime/mime_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (fuzz_engine::start(), set_header_display_charset("UTF-8"), true);
    (void)started;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const byte_reader read = [text](int64_t offset, char* buf, size_t n) -> int64_t {
        const size_t at = static_cast<size_t>(offset);
        if (at >= text.size()) return 0;
        const size_t got = std::min(n, text.size() - at);
        std::memcpy(buf, text.data() + at, got);
        return static_cast<int64_t>(got);
    };
    const auto end = static_cast<int64_t>(size);
    const mime_tree tree = mime_tree_parse(read, 0, end);
    if (tree.nodes.empty() || tree.nodes.size() > mime_tree_max_nodes) __builtin_trap();
    for (const mime_node& n : tree.nodes) {
        if (n.header_start < 0 || n.body_start < n.header_start || n.body_end < n.body_start ||
            n.body_end > end || n.depth > mime_tree_max_depth + 1 || !n.part)
            __builtin_trap();
    }
    part_display_hooks hooks;
    hooks.emit = [](std::string_view line) {
        if (line.empty() || line.back() != '\n') __builtin_trap();
        return true;
    };
    const part_display_result r = display_parts(tree, read, hooks);
    if (r.visited.size() != tree.leaves.size()) __builtin_trap();
    for (size_t i = 0; i < r.visited.size(); ++i)
        if (r.visited[i] != static_cast<int>(i) + 1) __builtin_trap();
    for (int i : tree.leaves) {
        const attach_rec& p = *tree.nodes[static_cast<size_t>(i)].part;
        int64_t decoded = 0;
        (void)decode_leaf(read, p, [&](std::string_view b) {
            decoded += static_cast<int64_t>(b.size());
            return true;
        });
        if (part_coding(p) == PartCoding::base64 && decoded > decoded_size(read, p))
            __builtin_trap();
    }
    return 0;
}
