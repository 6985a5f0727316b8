#include "wingui/items/button.h"

#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"

OButton::OButton(OManager* parent_manager, std::uint32_t button_style, int given_id, std::uint32_t add_flags)
    : style(button_style) {
    AssignItemId();
    const bool automatic = id != -1;
    if (!automatic) id = given_id;
    SetResourceClass(parent_manager, RC_BUTTON);
    NativeCreate params;
    params.kind = NativeKind::button;
    params.style = style;
    params.control_id = given_id != 0 ? given_id : (id > 0 ? id : 0);
    if (automatic) params.text = GetItemText();
    flags |= WI_PARENT_COLORS;
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

NativeSize OButton::GetFaceSize() const {
    if (wnd == 0) return {0, 0};
    const std::string label = native().text(wnd);
    NativeSize s = native().text_extent(wnd, label);
    if (label.find('&') != std::string::npos) s.cx -= native().text_extent(wnd, "&").cx;
    return s;
}

NativeSize OButton::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    const NativeSize face = GetFaceSize();
    return {face.cx + extra.cx, face.cy + extra.cy + 2};
}

void OButton::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

void OButton::Show(int show_command) {
    if (wnd != 0) native().show(wnd, show_command);
}
