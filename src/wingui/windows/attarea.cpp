#include "wingui/windows/attarea.h"

#include "wingui/items/manager.h"

OAttachArea::OAttachArea(OManager& parent, std::uint32_t placement) {
    (void)placement;
    AttachToFrame(parent);
}

OAttachArea::~OAttachArea() = default;

void OAttachArea::SetAttachments(attach_rec* first) { (void)first; }

void OAttachArea::RemoveIcon(int n) { (void)n; }

OAttachIconButton* OAttachArea::GetIconButton(int n) const {
    if (n < 0 || n >= static_cast<int>(cells_.size())) return nullptr;
    return cells_[static_cast<std::size_t>(n)].button;
}

bool OAttachArea::OnCommand(int id, int code, NativeWnd from) { return OFrameItem::OnCommand(id, code, from); }

OAttachArea::Cell& OAttachArea::GetCell(int k) {
    if (k >= static_cast<int>(cells_.size())) cells_.resize(static_cast<std::size_t>(k) + 1);
    return cells_[static_cast<std::size_t>(k)];
}

void OAttachArea::SetCell(int k, attach_rec& record) {
    (void)GetCell(k);
    (void)record;
}
