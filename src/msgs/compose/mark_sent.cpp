/*
 * Sets the replied, forwarded and deleted states on the messages a composition refers to, and
 * settles such references when a folder is about to change. A reference holds a folder pointer,
 * the folder's name and an offset in its file, so messages are found again by offset and not by
 * number. Marking and declining both clear the composition's references, so the same references
 * are not settled twice.
 */
#include "msgs/compose/mark_sent.h"

#include <unordered_map>

#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/paths.h"
#include "shell/task.h"

namespace {

// Whether the reference's folder is still open as the folder it was made
// in.
bool folder_alive(const ReferenceNode& ref) {
    // The stored pointer is only compared with the open folders, not followed, as its folder may
    // be gone. The name test catches a folder structure now in use for another file.
    for (const msg_folder* f : folder_state().open_folders)
        if (f == ref.folder) return (f->mf_flags & MF_IN_USE) && f->mf_name == ref.folder_name;
    return false;
}

// Expects a folder known to be open; the reference's own pointer is not followed here either.
bool lies_in(const ReferenceNode& ref, const msg_folder& folder) {
    return ref.folder == &folder && folder.mf_name == ref.folder_name;
}

// The index of each message by its offset in the folder file.
std::unordered_map<int64_t, int> index_by_offset(const msg_folder& folder) {
    // Indexes count from 0 and hold only while the folder's message array keeps its order, so the
    // map is built anew for each use. Should two messages share an offset, the first is kept.
    std::unordered_map<int64_t, int> out;
    const int count = folder.mf_group.msg_cnt;
    out.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) out.emplace(folder.mf_msgs[static_cast<size_t>(i)].m_offset, i);
    return out;
}

void mark_one(msg_folder& folder, msg_rec& m, RefKind kind) {
    switch (kind) {
        case RefKind::replied:
            // A message already marked returns early and does not make the folder count as
            // changed.
            if (m.m_flags & REPLIED) return;
            m.m_flags |= REPLIED | UPDATE;
            break;
        case RefKind::forwarded:
            if (m.m_flags & FORWARDED) return;
            m.m_flags |= FORWARDED | UPDATE;
            break;
        case RefKind::deleted:
            m.m_flags |= OLD | UPDATE;
            if (m.m_flags & (UNREAD | ARRIVED)) {
                m.m_flags &= ~(UNREAD | ARRIVED);
                // Needed here as well as at the end, because a message that is already deleted
                // returns before reaching that line.
                folder.mf_flags |= MF_NEEDS_UPDATE;
            }
            if (m.m_flags & DELETED) return;
            m.m_flags |= DELETED | UPDATE;
            break;
    }
    folder.mf_flags |= MF_NEEDS_UPDATE;
}

// The question for a composition whose references lie in the folder.
int ask_settle(bool reply, const msg_folder& folder, bool with_set) {
    if (with_set)
        return reply ? ask_confirm(1,
                                   "Reply in progress references messages\nbeing changed.\n"
                                   "Set the replied-to status of those messages?")
                     : ask_confirm(1,
                                   "Forwarding composition in progress references\nmessages "
                                   "being changed.\nSet the forwarded status of those messages?");
    const std::string name = abbrev_path(folder.mf_name);
    return reply ? ask_confirm(1,
                               "Reply in progress references messages\nin folder %s.\n"
                               "Set the replied-to status of those messages?",
                               name.c_str())
                 : ask_confirm(1,
                               "Forwarding composition in progress references\nmessages in "
                               "folder %s.\nSet the forwarded status of those messages?",
                               name.c_str());
}

}  // namespace

void mark_sent_messages(Composition& comp) {
    if (comp.references.empty()) return;
    EngineState& st = ov_engine();
    if (st.debug_level) debug_print("Marking messages as replied-to, forwarded, or deleted ...");
    TaskScope quiet(TASK_START | TASK_QUIET, nullptr, 0, TASK_END | TASK_QUIET);
    // Emptied even when the folder turns out to be closed, so no indexes from an earlier call
    // remain.
    msg_group_clear(comp.replied);
    const ReferenceNode& first = comp.references.front();
    // The first reference picks the folder; references into others are passed over. If it is no
    // longer open nothing is marked, yet the references are still dropped below.
    if (folder_alive(first)) {
        msg_folder& folder = *first.folder;
        const std::unordered_map<int64_t, int> index = index_by_offset(folder);
        for (const ReferenceNode& ref : comp.references) {
            if (!lies_in(ref, folder)) continue;
            const auto at = index.find(ref.offset);
            // The message is no longer at that offset in the folder, so there is nothing to mark.
            if (at == index.end()) continue;
            const int i = at->second;
            if (st.debug_level) debug_print(" %d (%d)", i + 1, static_cast<int>(ref.kind));
            // A set that cannot grow leaves the message marked, only not
            // recorded as changed.
            (void)msg_group_add(comp.replied, i);
            mark_one(folder, folder.mf_msgs[static_cast<size_t>(i)], ref.kind);
        }
        if (gui_windows_up()) {
            gui_msgs_changed(folder, comp.replied);
        }
    }
    if (st.debug_level) debug_print("\n");
    comp.references.clear();
}

bool refs_in_group(const msg_folder& folder, const msg_group& set, const Composition& comp) {
    bool any = false;
    // A cheap look first, so that the index of the whole folder is built only when some reference
    // lies in it.
    for (const ReferenceNode& ref : comp.references) any = any || lies_in(ref, folder);
    if (!any) return false;
    const std::unordered_map<int64_t, int> index = index_by_offset(folder);
    for (const ReferenceNode& ref : comp.references) {
        if (!lies_in(ref, folder)) continue;
        const auto at = index.find(ref.offset);
        if (at != index.end() && msg_group_test(set, at->second)) return true;
    }
    return false;
}

// Returns 0 when there are no compositions, -1 when the user stopped it, otherwise 1, even if none
// referred to the folder. A null set stands for the whole folder.
int settle_composition_refs(msg_folder& folder, const msg_group* set, bool ask) {
    ComposeState& cs = compose_state();
    if (cs.comp_list.empty()) return 0;
    for (const std::unique_ptr<Composition>& c : cs.comp_list) {
        Composition& comp = *c;
        if (comp.references.empty() || !lies_in(comp.references.front(), folder)) continue;
        if (set && !refs_in_group(folder, *set, comp)) continue;
        // Without asking, the answer counts as 2: the references are dropped and no message is
        // marked.
        const int answer = ask ? ask_settle(comp.comp_flags & CF_REPLY, folder, set != nullptr) : 2;
        // Stops at once; compositions earlier in the list stay settled, this one and the later
        // ones keep their references.
        if (answer == 4) return -1;
        if (answer == 1)
            mark_sent_messages(comp);
        else
            comp.references.clear();
    }
    return 1;
}

void install_mark_sent_hooks() {
    // The folder code reaches this through a function in its state. It passes no set, so each
    // composition whose first reference lies in the folder is settled.
    folder_state().settle_references = [](msg_folder& folder, bool ask) {
        return settle_composition_refs(folder, nullptr, ask);
    };
}
