/*
 * Carries the attachment work that compose and message windows share, with plain defaults for what
 * a frame may not support. Records come from the engine's ring, fetched anew through the virtual
 * GetAttachmentList; callers count from 0 among the shown attachments, and AttachmentAt or
 * ApplyAttachmentInfo turns that into a ring position. A type change runs from ApplyAttachmentInfo
 * through the frame's GetAttachmentInfo, which binds the record, to UpdateAttachment, which works
 * on the bound record.
 */
#include "wingui/windows/attach.h"

#include "general/named_link.h"
#include "general/ov_strings.h"
#include "general/strvec.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/coder_prog.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/part_class.h"
#include "shell/argv.h"
#include "wingui/windows/attarea.h"

AddAttachmentResult OAttachFrame::AddAttachmentFile(const std::string&, AttachmentInfo&) {
    return {};
}

bool OAttachFrame::SaveAttachment(int, const std::string&) { return false; }

void OAttachFrame::RemoveAttachmentIcon(int n, bool) {
    if (attach_area) attach_area->RemoveIcon(n);
}

int OAttachFrame::GetAttachmentCount() {
    return static_cast<int>(link_count(GetAttachmentList()));
}

int OAttachFrame::PrepareAttachmentFile(OAttachIconButton&, std::string&, bool) { return 0; }

attach_rec* OAttachFrame::AttachmentAt(int n) {
    attach_rec* first = GetAttachmentList();
    if (!first || n < 0) return nullptr;
    // With a multipart top part and two more records the ring holds 3: n = 1 gives position 3, and
    // n = 2 gives 4, which is past the end and answers null.
    const long position = n + (is_multipart(first) ? 2 : 1);
    if (position > static_cast<long>(link_count(first))) return nullptr;
    return static_cast<attach_rec*>(link_nth(first, position));
}

std::string OAttachFrame::GetComment(int n) {
    attach_rec* rec = AttachmentAt(n);
    if (!rec) return {};
    if (!rec->description.empty()) return std::string(rec->description.view());
    if (const attach_type_entry* entry = lookup_attach_type(ATTACH_TYPE, rec, {}))
        return entry->description;
    return {};
}

void OAttachFrame::SetComment(int n, std::string_view text) {
    if (attach_rec* rec = AttachmentAt(n)) rec->description = text;
}

void OAttachFrame::SetAttachmentEncoding(attach_rec& rec, std::string_view encoding) {
    const bool none = encoding.empty() || ci_equal(encoding, "none");
    rec.encoding = none ? std::string_view() : encoding;
    // Name and code are set as a pair, so that neither is left describing the former encoding.
    rec.encoding_code = none ? 0 : mime_encoding_code(encoding);
}

int OAttachFrame::RunAttachmentCommand(std::string_view format, const std::string& file) {
    if (!coder_hooks().run_engine_command) return -1;
    std::optional<SplitResult> split = mk_argv(format, true);
    if (!split || split->count <= 0) return -1;
    strvec words;
    for (const Word& w : split->words) {
        // Only the words before the first separator are run.
        if (is_separator(w)) break;
        const std::size_t first = w.find("%s");
        if (first == std::string::npos) {
            words.push_back(w);
            continue;
        }
        // The file is data inside its word: an operand, never an option.
        std::string text = w;
        // Stepping over the inserted name keeps a "%s" inside the name itself from being replaced
        // again: with "-f%s" and the file "a%s" the search resumes at 5, the end of "-fa%s".
        for (std::size_t at = first; (at = text.find("%s", at)) != std::string::npos; at += file.size())
            text.replace(at, 2, file);
        Word made = data_word(std::move(text));
        made.data_at = first;
        words.push_back(std::move(made));
    }
    if (words.empty()) return -1;
    return coder_hooks().run_engine_command(words);
}

void OAttachFrame::BindAttachmentInfo(int position, AttachmentInfo& info) {
    attach_rec* first = GetAttachmentList();
    const bool inside = first && position >= 1 && position <= static_cast<long>(link_count(first));
    info.attachment = inside ? static_cast<attach_rec*>(link_nth(first, position)) : nullptr;
    // A record is never left without a type.
    if (info.attachment && !info.type.empty()) info.attachment->data_type = info.type;
}

void OAttachFrame::ApplyAttachmentInfo(int n, AttachmentInfo& info) {
    // An empty type ends the call before the encoding is touched as well.
    if (info.type.empty() || n < 0) return;
    attach_rec* first = GetAttachmentList();
    GetAttachmentInfo(n + (first && is_multipart(first) ? 2 : 1), info);
    UpdateAttachment(info);
}
