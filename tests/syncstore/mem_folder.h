/*
 * Registers a message class and a folder class at run time, over plain structs whose fields the
 * overriding methods read and write. new_folder registers them on first use and then makes an
 * instance; add_msg relies on that registration, so a folder has to be made before any message.
 * Import goes through add_msg too, so an imported message is numbered and linked to its folder in
 * the same way as one a test adds.
 */
#pragma once
// A folder of the synchronisation store held in memory, for tests: messages
// are texts with a status word, a size and a date; Import appends a copy,
// DeleteMsg sets the deleted bit, Update counts its calls.
#include <ctime>
#include <string>
#include <vector>

#include "general/dputil.h"
#include "syncstore/mfldr.h"

namespace mem_store {

struct mem_msg : mmsg_obj {
    std::string text;
    std::uint32_t status = 0;
    std::uint32_t size = 0;  // 0: the text's length
    std::time_t date = 0;
};

struct mem_folder : mfldr_obj {
    int updates = 0;
};

// The static in an inline function is one pointer for the whole program, however many sources
// include this; the reference lets init_classes assign it.
inline spClassObj*& msg_class() {
    static spClassObj* c = nullptr;
    return c;
}
inline spClassObj*& folder_class() {
    static spClassObj* c = nullptr;
    return c;
}

inline mem_msg* add_msg(mfldr_obj* f, std::string text, std::uint32_t status = 0) {
    auto* m = static_cast<mem_msg*>(spoor_NewInstance(msg_class()));
    m->text = std::move(text);
    m->status = status;
    m->date = std::time(nullptr);
    m->folder = f;
    // Taken before the push_back, so the number is the message's index: the first one gets 0.
    m->msgnum = static_cast<std::int32_t>(f->messages.size());
    f->messages.push_back(m);
    return m;
}

// Makes the two classes once.
inline void init_classes() {
    if (folder_class()) return;
    spClassObj* base = mfldr_InitializeClass();
    msg_class() = spoor_CreateClass("mem_store_msg", "", mmsg_Class(),
                                    [] { return static_cast<spoor_obj*>(new mem_msg); }, nullptr,
                                    nullptr);
    spoor_AddOverride(msg_class(), m_mmsg_Stream, "", [](spoor_obj* self, sp_cursor& args) {
        args.next<mmsg_stream*>()->pipe = dputil_StrToDpipe(static_cast<mem_msg*>(self)->text);
        return std::any{};
    });
    spoor_AddOverride(msg_class(), m_mmsg_Status, "", [](spoor_obj* self, sp_cursor&) {
        return std::any(static_cast<mem_msg*>(self)->status);
    });
    spoor_AddOverride(msg_class(), m_mmsg_SetStatus, "", [](spoor_obj* self, sp_cursor& args) {
        auto mask = args.next<std::uint32_t>();
        auto value = args.next<std::uint32_t>();
        auto* m = static_cast<mem_msg*>(self);
        // Only bits in the mask change: status 0101 with mask 0110 and value 0010 becomes 0011.
        m->status = (m->status & ~mask) | (value & mask);
        return std::any{};
    });
    spoor_AddOverride(msg_class(), m_mmsg_Size, "", [](spoor_obj* self, sp_cursor&) {
        auto* m = static_cast<mem_msg*>(self);
        // A five-byte text answers 5 unless size is set, say to 900, which then wins. The cast
        // gives both branches one type, and std::any keeps exactly that type.
        return std::any(m->size ? m->size : static_cast<std::uint32_t>(m->text.size()));
    });
    spoor_AddOverride(msg_class(), m_mmsg_Date, "", [](spoor_obj* self, sp_cursor& args) {
        std::time_t t = static_cast<mem_msg*>(self)->date;
        gmtime_r(&t, args.next<std::tm*>());
        return std::any{};
    });
    folder_class() = spoor_CreateClass("mem_store_folder", "", base,
                                       [] { return static_cast<spoor_obj*>(new mem_folder); },
                                       nullptr, nullptr);
    spoor_AddOverride(folder_class(), m_mfldr_DeleteMsg, "", [](spoor_obj* self, sp_cursor& args) {
        auto i = static_cast<std::size_t>(args.next<std::int32_t>());
        // The message is marked but stays in the list, so the indexes of the others do not move.
        static_cast<mem_msg*>(static_cast<mfldr_obj*>(self)->messages[i])->status |= mmsg_Deleted;
        return std::any{};
    });
    spoor_AddOverride(folder_class(), m_mfldr_Import, "", [](spoor_obj* self, sp_cursor& args) {
        auto* from = static_cast<mem_msg*>(args.next<mmsg_obj*>());
        (void)args.next<std::int32_t>();
        mem_msg* m = add_msg(static_cast<mfldr_obj*>(self), from->text, from->status);
        // add_msg stamped the copy with the present time; the source's size and date replace what
        // it set.
        m->size = from->size;
        m->date = from->date;
        return std::any(static_cast<void*>(m));
    });
    spoor_AddOverride(folder_class(), m_mfldr_Update, "", [](spoor_obj* self, sp_cursor&) {
        ++static_cast<mem_folder*>(self)->updates;
        return std::any{};
    });
}

inline mem_folder* new_folder() {
    init_classes();
    return static_cast<mem_folder*>(spoor_NewInstance(folder_class()));
}

}  // namespace mem_store
