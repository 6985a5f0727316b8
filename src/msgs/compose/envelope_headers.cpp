/*
 * Completes the current composition's header list and writes it to the transport and the copies of
 * one delivery. write_envelope_headers works on the composition's own list, so the headers it
 * removes are gone afterwards, and the order of removing and writing decides which output sees
 * what. take_envelope_recipients separately takes the queue's recipient headers out of the list.
 */
#include "msgs/compose/envelope_headers.h"

#include <algorithm>

#include "general/ov_strings.h"
#include "msgs/addr/msgid.h"
#include "shell/engine_state.h"

namespace {

// A message from the queue is not counted here, so its Message-Id is replaced by the composition's
// own.
bool is_resend(const Composition& comp) {
    return (comp.comp_flags & CF_FORWARD) && (comp.comp_flags2 & CF2_UNEDITED) &&
           !(comp.comp_flags2 & CF2_FROM_QUEUE);
}

HeaderList::iterator find_it(HeaderList& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(),
                        [name](const HeaderNode& n) { return ci_equal(n.name, name); });
}

void add_message_id(Composition& comp) {
    HeaderList& list = comp.headers;
    const bool resend = is_resend(comp);
    if (!resend) (void)remove_headers(list, "Message-Id");
    std::string value = "<" + make_message_id() + ">";
    if (!resend) {
        // The first identifier is kept in the composition and used again by later calls, so
        // repeated deliveries carry the same one. A resend gets a fresh one each time and does not
        // store it.
        if (comp.message_id.empty()) comp.message_id = value;
        value = comp.message_id;
    }
    HeaderNode id = new_header(resend ? "Resent-Message-Id" : "Message-Id", value);
    auto at = find_it(list, "Resent-From");
    // The identifier goes right after Resent-From, or else From. With neither, it goes before the
    // last header, or into the empty list.
    if (at == list.end()) at = find_it(list, "From");
    if (at != list.end())
        ++at;
    else if (!list.empty())
        at = std::prev(list.end());
    list.insert(at, std::move(id));
}

bool put(FILE* out, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

}  // namespace

int write_envelope_headers(std::span<FILE* const> outputs, int log_index,
                           EnvelopeTransport transport) {
    Composition* comp = comp_current();
    if (!comp || outputs.empty()) return 0;
    HeaderList& list = comp->headers;
    const bool forward = comp->comp_flags & CF_FORWARD;
    const bool from_queue = comp->comp_flags2 & CF2_FROM_QUEUE;
    (void)remove_headers(list, "Fcc");
    add_message_id(*comp);

    std::vector<bool> ok(outputs.size(), true);
    // The copies are written before From, Date and Bcc are taken out of the shared list; output 0
    // has to wait until after that.
    for (size_t i = 1; i < outputs.size(); ++i)
        if (outputs[i] && write_headers(list, outputs[i], false) != 0) ok[i] = false;

    if (transport == EnvelopeTransport::local_program &&
        ((ov_engine().engine_flags & EF_PICKY) || (comp->mta_flags & MTA_OMIT_FROM))) {
        (void)remove_headers(list, "From");
        if (forward) (void)remove_headers(list, "Resent-From");
        (void)remove_headers(list, "Date");
    }
    (void)remove_headers(list, "Bcc");
    if (forward) (void)remove_headers(list, "Resent-Bcc");
    if (outputs[0] && write_headers(list, outputs[0], false) != 0) ok[0] = false;

    const ComposeHooks& hooks = compose_hooks();
    // A forward that is not from the queue gets no empty line here, since the text that follows
    // continues its header block.
    const bool block_ends = !forward || from_queue;
    for (size_t i = 0; i < outputs.size(); ++i) {
        FILE* out = outputs[i];
        if (!out) continue;
        const bool is_log = static_cast<int>(i) == log_index;
        if (!is_log && hooks.body_headers && hooks.body_headers(*comp, out, false) != 0)
            ok[i] = false;
        if (block_ends) {
            if (i != 0 && !put(out, "Status: OR\n")) ok[i] = false;
            if (!put(out, "\n")) ok[i] = false;
            // Called a second time, now with true, after the empty line; the first call with false
            // came before it. The log is left out of both.
            if (!is_log && hooks.body_headers && hooks.body_headers(*comp, out, true) != 0)
                ok[i] = false;
        } else if (i != 0 && !put(out, "Status: ORf\n")) {
            ok[i] = false;
        }
        // Buffered writes can fail as late as the flush, so its result counts for this output as
        // well.
        if (std::fflush(out) != 0) ok[i] = false;
    }
    return std::all_of(ok.begin(), ok.end(), [](bool b) { return b; }) ? 0 : -1;
}

std::optional<std::string> take_envelope_recipients(Composition& comp) {
    // Joined before the removal, which would lose it. Such headers are removed from any message,
    // but their value is used only for one from the queue.
    std::optional<std::string> value = merged_value(comp.headers, "X-Ov-Envelope-To", ", ");
    (void)remove_headers(comp.headers, "X-Ov-Envelope-To");
    if (!(comp.comp_flags2 & CF2_FROM_QUEUE)) return std::nullopt;
    return value;
}
