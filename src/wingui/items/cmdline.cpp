#include "wingui/items/cmdline.h"

#include "wingui/items/manager.h"

OCommandLine::OCommandLine(OManager& parent, std::uint32_t add_flags) {
    id = ID_COMMAND_LINE;
    NativeCreate params;
    params.kind = NativeKind::edit;
    params.control_id = ID_COMMAND_LINE;
    params.name = "command";
    MakeWindow(parent.GetWnd(), params, nullptr);
    parent.AddChild(this, add_flags);
}

NativeSize OCommandLine::ComputePreferredSize(const SizeRequest& req) {
    // One line high; the column stretches it to the window's width.
    const int h = native().line_height(wnd) + 2 * padding.cy + 2 * margin.cy;
    const int w = native().text_extent(wnd, "0").cx * 20 + 2 * margin.cx;
    (void)req;
    return {w, h};
}

void OCommandLine::SetGeometry(const NativeRect& cell) {
    native().set_geometry(wnd, ApplyMargins(cell));
}

void OCommandLine::Show(int show_command) {
    native().show(wnd, show_command);
}

std::string OCommandLine::TakeText() {
    std::string t = native().text(wnd);
    native().set_text(wnd, "");
    return t;
}
