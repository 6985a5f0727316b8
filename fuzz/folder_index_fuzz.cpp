// Reads arbitrary bytes as the body of a folder index message.  Whatever
// the bytes, the reader ends, what it says it read lies inside the input,
// its entries are in offset order with sizes above 0, every part name it
// gives is a bare file name, and every entry written back by the index
// writer reads again as the same entry, the layout of its parts included.
// Read entry by entry from a line source that ends at the first separator
// line (as a load reads the index at the start of a folder), the bytes say
// what read_index says of the text before that line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/mime/attach_rec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

namespace {

// What the streaming reader makes of `input` up to its first separator
// line of kind `kind`, beside read_index of that text.
void compare_streamed(std::string_view input, uint32_t kind) {
    size_t cut = 0;
    while (cut < input.size()) {
        const size_t nl = input.find('\n', cut);
        const size_t end = nl == std::string_view::npos ? input.size() : nl + 1;
        const std::string_view line = input.substr(cut, end - cut);
        if (may_be_from_line(line, kind) && is_from_line(line, kind)) break;
        cut = end;
    }
    const std::string_view text = input.substr(0, cut);
    const IndexLineSource source = [text](size_t at) -> std::string_view {
        if (at > text.size()) std::abort();
        const size_t nl = text.find('\n', at);
        return text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl + 1 - at);
    };
    IndexReader reader(source);
    FolderIndex streamed;
    bool ok = reader.begin(streamed.folder_name);
    size_t count = 0;
    bool full = true;
    index_entry e;
    for (int r = 1; ok && r > 0;) {
        r = reader.next(e);
        if (r < 0) ok = false;
        if (r > 0) {
            ++count;
            full = full && e.has_data;
            if (e.record.m_flags & ENTRY_HAS_DATA) std::abort();
        }
    }
    ok = ok && reader.end(streamed);
    const std::optional<FolderIndex> whole = read_index(text, kind);
    if (ok != whole.has_value()) std::abort();
    if (!ok) return;
    if (count != whole->entries.size() || streamed.length != whole->length ||
        streamed.digest_ok != whole->digest_ok || streamed.folder_size != whole->folder_size ||
        streamed.folder_name != whole->folder_name || (full && count > 0) != whole->full)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (uint32_t kind : {uint32_t{FK_STANDARD}, uint32_t{FK_DELIMITED}}) {
        compare_streamed(input, kind);
        const std::optional<FolderIndex> ix = read_index(input, kind);
        if (!ix) continue;
        if (ix->length > input.size()) std::abort();
        for (size_t i = 0; i < ix->entries.size(); ++i) {
            const index_entry& e = ix->entries[i];
            if (e.record.m_size <= 0 || e.record.m_offset < 0) std::abort();
            if (i > 0 && ix->entries[i - 1].record.m_offset > e.record.m_offset) std::abort();
            size_t parts = 0;
            if (const attach_rec* head = e.record.m_attach.get()) {
                const attach_rec* rec = head;
                do {
                    if (rec->content_name.view().find('/') != std::string_view::npos) std::abort();
                    ++parts;
                    rec = attach_next(rec);
                } while (rec && rec != head);
            }
            if (!e.has_data || e.id.find('\n') != std::string::npos) continue;
            msg_rec rec;
            rec.m_flags = e.record.m_flags;
            rec.m_offset = e.record.m_offset;
            rec.m_size = e.record.m_size;
            rec.m_lines = e.record.m_lines;
            rec.m_date_recv = e.record.m_date_recv;
            rec.m_date_sent = e.record.m_date_sent;
            rec.m_msgid = e.id;
            const attach_rec* head = e.record.m_attach.get();
            const std::string again =
                "Folder-Name: x\n\n" + index_entry_text(0, rec, true, head, 0) + "--\nEnd-Index\n";
            const std::optional<FolderIndex> back = read_index(again, FK_STANDARD);
            if (!back || back->entries.size() != 1 || back->entries[0].record.m_size != rec.m_size ||
                back->entries[0].record.m_offset != rec.m_offset)
                std::abort();
            // Parts whose texts the format cannot carry are left out, and the
            // entry read back then has no data.
            if (!head || part_blocks(*head, 0).empty()) continue;
            const attach_rec* a = head;
            const attach_rec* b = back->entries[0].record.m_attach.get();
            for (size_t k = 0; k < parts; ++k) {
                if (!b || a->offset != b->offset || a->length != b->length || a->lines != b->lines ||
                    a->type.view() != b->type.view())
                    std::abort();
                a = attach_next(a);
                b = attach_next(b);
            }
        }
    }
    return 0;
}
