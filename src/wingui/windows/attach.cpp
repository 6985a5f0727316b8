#include "wingui/windows/attach.h"

#include "general/named_link.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/part_class.h"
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
