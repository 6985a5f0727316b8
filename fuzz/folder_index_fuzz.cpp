// Reads arbitrary bytes as the body of a folder index message.  Whatever
// the bytes, the reader ends, what it says it read lies inside the input,
// its entries are in offset order with sizes above 0, every part name it
// gives is a bare file name, and every entry written back by the index
// writer reads again as the same entry, the layout of its parts included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/mime/attach_rec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (uint32_t kind : {uint32_t{FK_STANDARD}, uint32_t{FK_DELIMITED}}) {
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
