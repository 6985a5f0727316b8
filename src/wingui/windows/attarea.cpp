/*
 * Builds the scrollable row of attachment icons and refills it from a ring of records.
 * SetAttachments walks the ring and hands each shown record to SetCell, which takes a cell from
 * GetCell and copies type, encoding, description and file name into its button. The compose flag,
 * settled once in the constructor, decides how types and file names are derived. Cells beyond the
 * current list stay in cells_ but hidden, so shown, not the size of cells_, tells how many
 * attachments there are.
 */
#include "wingui/windows/attarea.h"

#include <string>

#include "general/named_link.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/part_class.h"
#include "wingui/frames/frame.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/scrolled.h"
#include "wingui/items/static.h"
#include "wingui/windows/atticon.h"

namespace {

constexpr std::uint32_t OUTER_STYLE = RC_VERTICAL | RC_NO_WRAP;
constexpr std::uint32_t SCROLLER_FLAGS = 6;

std::string_view last_component(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string label_text(int count) { return "Attachments: " + std::to_string(count); }

}  // namespace

OAttachArea::OAttachArea(OManager& parent, std::uint32_t placement) {
    // The frame member is read on the next line, so the area must be attached first. Without an
    // owning OFrame, compose stays false and records are treated as received parts.
    AttachToFrame(parent);
    auto* owner = dynamic_cast<OFrame*>(frame);
    compose = owner && owner->type == FT_COMPOSE;
    outer = new ORowColumn(&parent, placement | OUTER_STYLE);
    outer->AssignItemId();
    outer->SetResourceClass(&parent, RC_ATTACH_AREA);
    outer->SetShown(true);
    label = new OStatic(outer, std::string_view(), SS_LEFT, 0, 0);
    // The scroller takes only the high half of placement, with its own flags added there:
    // 0x00010002 gives 1, then 1 | 6 = 7, and so 0x00070000.
    scroller = new OScrolledWindow(outer, ((placement >> 16) | SCROLLER_FLAGS) << 16);
    outer->flags |= WI_NO_TABSTOP;
    cells = new ORowColumn(scroller, RC_NO_WRAP);
}

OAttachArea::~OAttachArea() = default;

void OAttachArea::SetAttachments(attach_rec* first) {
    if (outer) outer->SetShown(true);
    const int saved_id = WinItem::GetNextItemId();
    // Cells take no item ids: they come and go with the lists shown.
    WinItem::SetNextItemId(-1);
    const long total = first ? static_cast<long>(link_count(first)) : 0;
    // A multipart top part followed by two records makes total 3 and from 2, so cells 0 and 1 are
    // filled and the label says 2. A null first gives total 0, and all cells are hidden.
    const long from = first && is_multipart(first) ? 2 : 1;
    int k = 0;
    for (long position = from; position <= total; ++position, ++k)
        SetCell(k, *static_cast<attach_rec*>(link_nth(first, position)));
    for (int old = k; old < static_cast<int>(cells_.size()); ++old) {
        Cell& c = cells_[static_cast<std::size_t>(old)];
        if (c.box) c.box->SetShown(false);
    }
    shown = k;
    // Restored after the last cell is made, so that items created later go on from the old id.
    WinItem::SetNextItemId(saved_id);
    if (label) label->SetText(label_text(k));
    if (cells) cells->InvalidateLayout();
}

void OAttachArea::RemoveIcon(int n) {
    if (n < 0 || n >= static_cast<int>(cells_.size())) return;
    Cell& c = cells_[static_cast<std::size_t>(n)];
    if (!c.button) return;
    // Deleting the cell deletes its button and label with it.
    cells->RemoveChild(c.box);
    delete c.box;
    // The later cells move down one index, so n now names the next attachment's cell; c must not
    // be used after this.
    cells_.erase(cells_.begin() + n);
    // Taking out a hidden cell leaves the count of shown ones as it was.
    if (n < shown) --shown;
    cells->InvalidateLayout();
}

OAttachIconButton* OAttachArea::GetIconButton(int n) const {
    if (n < 0 || n >= static_cast<int>(cells_.size())) return nullptr;
    return cells_[static_cast<std::size_t>(n)].button;
}

bool OAttachArea::OnCommand(int id, int code, NativeWnd from) { return OCmdTarget::OnCommand(id, code, from); }

OAttachArea::Cell& OAttachArea::GetCell(int k) {
    // Makes as many cells as it takes for index k to exist. The reference returned holds only
    // until cells_ grows or loses a cell, since the vector may move its elements.
    while (static_cast<int>(cells_.size()) <= k) {
        Cell c;
        c.box = new ORowColumn(cells, RC_VERTICAL);
        c.button = new OAttachIconButton(*c.box);
        c.button->SetWidthAttach(ATTACH_CENTER);
        c.button->cell = c.box;
        c.label = new OStatic(c.box, std::string_view(), SS_CENTER, 0, 0);
        c.button->label = c.label;
        cells_.push_back(c);
    }
    return cells_[static_cast<std::size_t>(k)];
}

std::pair<std::string, std::string> OAttachArea::GetTypeAndEncoding(const attach_rec& record,
                                                                    const attach_type_entry* entry) const {
    std::string type, encoding;
    if (compose) {
        if (!record.data_type.empty()) type = record.data_type.str();
        else if (entry) type = entry->name;
        // A composition's encoding may come out empty here, when neither the record nor its type
        // names one; the "None" below is filled in for "text" alone.
        if (!record.encoding.empty()) encoding = record.encoding.str();
        else if (entry) encoding = entry->default_encoding;
        if (type == "text") {
            type = "text/plain";
            if (encoding.empty()) encoding = "None";
        }
    } else {
        // A received part tries the resolved alias, then the data type as it stands, then the
        // content type, and last "unknown".
        type = record.data_type.empty() ? std::string() : resolve_type_alias(record.data_type.view());
        if (type.empty()) type = record.data_type.str();
        if (type.empty()) type = record.content_type.empty() ? "unknown" : record.content_type.str();
        encoding = record.encoding.empty() ? "None" : record.encoding.str();
    }
    return {type, encoding};
}

std::string OAttachArea::GetFileName(const attach_rec& record, int k) const {
    // A composition's attachment is the user's own file; a received part
    // is named by its sender, and its name is made fit for a file of ours.
    if (compose) return record.path.str();
    std::string name;
    if (!record.content_name.empty()) name = SafeAttachmentName(record.content_name.view());
    // The path is the second choice, used when the sender's name is missing or nothing usable is
    // left of it. Only its last component counts: "a/b/c.txt" offers "c.txt".
    if (name.empty() && !record.path.empty()) name = SafeAttachmentName(last_component(record.path.view()));
    if (name.empty()) name = "part" + std::to_string(k + 1);
    return name;
}

void OAttachArea::SetCell(int k, attach_rec& record) {
    const attach_type_entry* entry = lookup_attach_type(ATTACH_TYPE, &record, {});
    auto [type, encoding] = GetTypeAndEncoding(record, entry);
    std::string ext = ExtensionForMimeType(type);
    Cell& c = GetCell(k);
    OAttachIconButton& b = *c.button;
    b.encoding = encoding;
    b.type = type;
    b.icon_name = AttachTypeIconName(entry);
    b.description = !record.description.empty() ? record.description.str() : entry ? entry->description : "";
    b.file_name = GetFileName(record, k);
    // The type decides the extension; the file name is asked only when the type has none, so
    // file_name must be set before this.
    if (ext.empty()) ext = GetFileExtension(b.file_name);
    auto viewer = viewers_.find(ext);
    if (viewer == viewers_.end()) {
        // The result is kept whether or not a program was found, so a failed search is not
        // repeated either: three parts with one extension cost one search.
        std::string program;
        (void)FindViewerProgram(ext, program);
        viewer = viewers_.emplace(ext, std::move(program)).first;
    }
    b.LoadIcon(ext, viewer->second);
    if (c.label) c.label->SetText(attachment_label(record, compose));
    // The cell may have been hidden by a shorter list, so it is shown again on each fill.
    c.box->SetShown(true);
    b.SetShown(true);
    if (c.label) c.label->SetShown(true);
    b.InvalidatePreferredSize();
    if (b.GetWnd()) native().repaint(b.GetWnd());
}
