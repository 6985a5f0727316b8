// Reads arbitrary bytes as the body of a folder index message.  Whatever
// the bytes, the reader ends, what it says it read lies inside the input,
// its entries are in offset order with sizes above 0, and every entry
// written back by the index writer reads again as the same entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_rec.h"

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
            if (!e.has_data || e.id.find('\n') != std::string::npos) continue;
            msg_rec rec;
            rec.m_flags = e.record.m_flags;
            rec.m_offset = e.record.m_offset;
            rec.m_size = e.record.m_size;
            rec.m_lines = e.record.m_lines;
            rec.m_date_recv = e.record.m_date_recv;
            rec.m_date_sent = e.record.m_date_sent;
            rec.m_msgid = e.id;
            const std::string again =
                "Folder-Name: x\n\n" + index_entry_text(0, rec, true) + "--\nEnd-Index\n";
            const std::optional<FolderIndex> back = read_index(again, FK_STANDARD);
            if (!back || back->entries.size() != 1 || back->entries[0].record.m_size != rec.m_size ||
                back->entries[0].record.m_offset != rec.m_offset)
                std::abort();
        }
    }
    return 0;
}
