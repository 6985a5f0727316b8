/*
 * Filters control notifications by their source window, and ties a pane's place in its frame's
 * pane array to the pane's lifetime.
 */
#include "wingui/items/frameitem.h"

bool OCmdTarget::OnCommand(int id, int code, NativeWnd from) {
    if (accept_wnd != 0 && accept_wnd != from) return false;
    return OnCmdMsg(id, code);
}

OFrameItem::OFrameItem(ItemFrame* owner) : frame(owner) {
    if (frame) frame->AddPane(this);
}

OFrameItem::~OFrameItem() {
    if (frame) frame->RemovePane(this);
    frame = nullptr;
}

void OFrameItem::AttachToFrame(const WinItem& container) {
    // A pane that already has a frame stays there, so it is not added twice.
    if (frame) return;
    frame = container.GetFrame();
    if (frame) frame->AddPane(this);
}
