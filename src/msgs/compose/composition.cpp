/*
 * Keeps the list of messages being written and moves them through their life: made, resumed,
 * suspended, copied, reset and freed. The list owns each record and comp_current only points into
 * it, so free_composition picks a new current one whenever it takes a record away. Making a
 * composition makes it current but leaves compose mode alone; resume_composition is what enters
 * the mode. end_all_compositions resumes each in turn and hands it to the ending hook, with
 * free_composition as the fallback.
 */
#include "msgs/compose/composition.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/mime/attach_rec.h"
#include "shell/delivery.h"
#include "shell/delivery_copy.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

namespace {

void set_compose_mode(bool on) {
    EngineState& st = ov_engine();
    if (on)
        st.engine_flags |= EF_COMPOSE_MODE;
    else
        st.engine_flags &= ~EF_COMPOSE_MODE;
}

// Compares addresses, not names. Gives end() for a record that is not in the list, which callers
// must test before they use the iterator.
std::list<std::unique_ptr<Composition>>::iterator place_of(const Composition& comp) {
    auto& list = compose_state().comp_list;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &comp) return it;
    return list.end();
}

void free_owned_files(Composition& comp) {
    const bool delivered = comp.comp_flags2 & CF2_DELIVERED;
    if (delivered) {
        // The stream is closed before its file is removed. Without CF2_DELIVERED the file stays on
        // disk, so unsent text is not lost.
        comp.edit_stream.reset();
        if (!comp.edit_file.empty()) (void)remove_tmp_file(comp.edit_file);
    }
    free_attach_list(comp.attachments, delivered);
}

void clear_texts(Composition& comp) {
    comp.transport.clear();
    comp.record_file.clear();
    comp.log_file.clear();
    comp.remarks.clear();
    // A reused record must not carry the Message-Id of the message it held before.
    comp.message_id.clear();
    comp.sort_argument.clear();
    comp.directory_service.clear();
}

// A composition whose ending did not take it off the list is freed here,
// so that ending them all always ends.
void finish_current(int signal) {
    Composition* before = comp_current();
    if (!before) return;
    if (const ComposeHooks& h = compose_hooks(); h.finish_composition) h.finish_composition(signal);
    // The hook may already have freed the record. Then comp_current() has normally moved to
    // another one or to null, and nothing is freed a second time.
    if (comp_current() == before && place_of(*before) != compose_state().comp_list.end())
        free_composition();
}

}  // namespace

Composition::Composition() = default;

Composition::~Composition() {
    // Passes false, so temporary attachment files are not removed here; free_owned_files handles
    // those of a delivered composition before the record is destroyed.
    free_attach_list(attachments, false);
}

ComposeState& compose_state() {
    return ov_state<ComposeState>();
}

ComposeHooks& compose_hooks() {
    return ov_state<ComposeHooks>();
}

bool in_compose_mode() {
    return (ov_engine().engine_flags & EF_COMPOSE_MODE) != 0;
}

// Remembers whether the bit was already set, so that holders can nest: when resume_composition
// calls suspend_composition, the inner holder leaves the bit on for the outer one.
InCommand::InCommand() : had_((ov_engine().engine_flags & EF_IN_LIST) != 0) {
    ov_engine().engine_flags |= EF_IN_LIST;
}

InCommand::~InCommand() {
    if (!had_) ov_engine().engine_flags &= ~EF_IN_LIST;
}

int new_composition() {
    ComposeState& cs = compose_state();
    // Numbering restarts only when the list is empty. With 1 and 2 open and 1 freed, the next is
    // "3"; once all are gone it is "1" again.
    if (cs.comp_list.empty()) cs.serial = 0;
    std::unique_ptr<Composition> comp;
    try {
        comp = std::make_unique<Composition>();
        // Both sets are prepared before the record joins the list, so a failure here drops it and
        // leaves the list and the current composition unchanged.
        if (!msg_group_init(comp->replied, 1) || !msg_group_init(comp->forwarded, 1)) return -1;
        InCommand busy;
        ++cs.serial;
        comp->name = std::to_string(cs.serial);
        cs.comp_list.push_back(std::move(comp));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    cs.comp_current = cs.comp_list.back().get();
    if (const ComposeHooks& h = compose_hooks(); h.catch_compose_signals)
        h.catch_compose_signals(true);
    return 0;
}

void free_composition() {
    ComposeState& cs = compose_state();
    Composition* comp = cs.comp_current;
    if (!comp) return;
    InCommand busy;
    if (const ComposeHooks& h = compose_hooks(); h.catch_compose_signals)
        h.catch_compose_signals(false);
    set_compose_mode(false);
    auto at = place_of(*comp);
    // Takes the record over from the list, so that comp stays valid while its files are freed
    // below. It is destroyed on return, before busy lets go of the in-a-command bit.
    std::unique_ptr<Composition> owned;
    if (at != cs.comp_list.end()) {
        owned = std::move(*at);
        cs.comp_list.erase(at);
    }
    free_owned_files(*comp);
    // suspend_composition moves records to the end on the terminal, so there the last one is
    // normally the one most recently suspended or made.
    cs.comp_current = cs.comp_list.empty() ? nullptr : cs.comp_list.back().get();
}

void suspend_composition(Composition& comp) {
    ComposeState& cs = compose_state();
    if (cs.comp_current != &comp) return;
    InCommand busy;
    set_compose_mode(false);
    if (gui_on_terminal()) {
        auto at = place_of(comp);
        // splice relinks the node without moving the record, so pointers to it stay valid. With 1,
        // 2, 3 in the list, suspending 1 gives 2, 3, 1.
        if (at != cs.comp_list.end()) cs.comp_list.splice(cs.comp_list.end(), cs.comp_list, at);
    }
}

void resume_composition(Composition& comp) {
    ComposeState& cs = compose_state();
    InCommand busy;
    // Outside compose mode the former current composition was not being worked on, so it keeps its
    // place in the list and only the pointer changes.
    if (in_compose_mode() && cs.comp_current && cs.comp_current != &comp)
        suspend_composition(*cs.comp_current);
    cs.comp_current = &comp;
    set_compose_mode(true);
}

void end_all_compositions(int signal) {
    ComposeState& cs = compose_state();
    // Handles the composition being worked on first; otherwise resuming the front one would
    // suspend it and could move it to the end of the list.
    if (in_compose_mode()) finish_current(signal);
    while (!cs.comp_list.empty()) {
        resume_composition(*cs.comp_list.front());
        finish_current(signal);
    }
    if (gui_windows_up()) {
        if (const ComposeHooks& h = compose_hooks(); h.gui_compose_exit) h.gui_compose_exit(signal);
    }
}

int copy_composition(Composition& destination, Composition& source) {
    destination.headers.clear();
    for (const HeaderNode& n : source.headers)
        destination.headers.push_back(new_header(n.name, n.value));
    // Once the headers are assembled the field texts are no longer read, and the headers copied
    // above hold the values. The flag word copied further down makes the destination look in the
    // same place.
    if (source.comp_flags & CF_FIELDS_APART) destination.fields = source.fields;
    destination.receipt_address = source.receipt_address;
    for (auto [dst, src] : {std::pair{&destination.replied, &source.replied},
                            std::pair{&destination.forwarded, &source.forwarded}}) {
        if (dst->mg_max != src->mg_max && ov_engine().debug_level)
            debug_print(CATMSG(17500), dst->mg_max, src->mg_max);
        msg_group_combine(*dst, MgOp::MG_SET, *src);
    }
    destination.references = source.references;
    destination.draft_file = source.draft_file;
    destination.template_file = source.template_file;
    destination.mime_boundary = source.mime_boundary;
    destination.comp_flags = source.comp_flags;
    destination.comp_flags2 = source.comp_flags2;
    destination.mta_flags = source.mta_flags;
    destination.body_charset = source.body_charset;
    destination.transport = source.transport;
    destination.record_file = source.record_file;
    destination.log_file = source.log_file;
    destination.remarks = source.remarks;
    destination.sort_argument = source.sort_argument;
    destination.directory_service = source.directory_service;
    destination.message_addresses = source.message_addresses;

    if (source.edit_file.empty()) return 0;
    unique_file opened;
    FILE* from = source.edit_stream.get();
    if (from) {
        // Text still in the stream's buffer has to reach the file before its size is taken and its
        // bytes are copied.
        if (std::fflush(from) != 0) {
            error_message(MSG_SYS_ERROR, "%s", source.edit_file.c_str());
            return -1;
        }
    } else {
        opened.reset(fopen_shared(source.edit_file, "rb"));
        if (!opened) {
            error_message(MSG_SYS_ERROR, CATMSG(24135), source.edit_file.c_str());
            return -1;
        }
        from = opened.get();
    }
    std::optional<TmpFile> tmp = open_tmp_file("ed");
    if (!tmp) return -1;
    const int64_t size = file_size(from);
    // A short copy counts as a failure. The destination gets its file name only after this test,
    // so it never refers to a partial file.
    if (copy_bytes_binary(from, 0, -1, tmp->file.get()) != size ||
        std::fflush(tmp->file.get()) != 0) {
        error_message(MSG_SYS_ERROR, "%s", tmp->name.c_str());
        tmp->file.reset();
        (void)remove_tmp_file(tmp->name);
        return -1;
    }
    // The source's stream stays where it was for its own use.
    if (source.edit_stream) (void)std::fseek(from, 0, SEEK_END);
    destination.edit_file = tmp->name;
    // The copy has the same bytes, so the body begins at the same offset.
    destination.header_len = source.header_len;
    // The copy's stream stays open only if the source had one open; otherwise it closes when tmp
    // goes out of scope and the file is known by name alone.
    if (source.edit_stream) destination.edit_stream = std::move(tmp->file);
    return 0;
}

void reset_composition(Composition& comp) {
    for (std::string& f : comp.fields) f.clear();
    comp.headers.clear();
    // Read before comp_flags2 is cleared below, since it decides whether the attachment files and
    // the edit file are removed or left on disk.
    const bool delivered = comp.comp_flags2 & CF2_DELIVERED;
    free_attach_list(comp.attachments, delivered);
    comp.receipt_address.clear();
    msg_group_clear(comp.replied);
    msg_group_clear(comp.forwarded);
    comp.draft_file.clear();
    comp.template_file.clear();
    comp.edit_stream.reset();
    if (delivered && !comp.edit_file.empty()) (void)remove_tmp_file(comp.edit_file);
    comp.edit_file.clear();
    comp.header_len = 0;
    comp.mime_boundary.reset();
    // New text goes to the fields array again, which matches the header list emptied above.
    comp.comp_flags = CF_FIELDS_APART;
    comp.comp_flags2 = 0;
    comp.mta_flags = 0;
    comp.body_charset.clear();
    comp.message_addresses.clear();
    clear_texts(comp);
}

std::string comp_list_value() {
    const ComposeState& cs = compose_state();
    std::string out;
    if (cs.comp_current) out = cs.comp_current->name;
    for (const auto& c : cs.comp_list) {
        // The current one was already written in front: with 1, 2, 3 in the list and 2 current the
        // value is "2 1 3".
        if (c.get() == cs.comp_current) continue;
        if (!out.empty()) out += ' ';
        out += c->name;
    }
    return out;
}
