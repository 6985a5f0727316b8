#include "wingui/items/outpane.h"

#include "wingui/items/manager.h"

OOutputPane::OOutputPane(OManager& parent, std::uint32_t add_flags) {
    AssignItemId();
    NativeCreate params;
    params.kind = NativeKind::multiline;
    params.control_id = id > 0 ? id : 0;
    params.style = NS_READONLY;
    params.name = "output";
    MakeWindow(parent.GetWnd(), params, nullptr);
    parent.AddChild(this, add_flags);
}

NativeSize OOutputPane::ComputePreferredSize(const SizeRequest& req) {
    // Twenty lines of eighty columns; the column stretches it to its cell.
    const int w = native().text_extent(wnd, "0").cx * 80 + 2 * margin.cx;
    const int h = native().line_height(wnd) * 20 + 2 * padding.cy + 2 * margin.cy;
    (void)req;
    return {w, h};
}

void OOutputPane::SetGeometry(const NativeRect& cell) {
    native().set_geometry(wnd, ApplyMargins(cell));
}

void OOutputPane::AppendText(std::string_view text) {
    if (text.empty()) return;
    text_.append(text);
    if (text_.size() > kMaxText) {
        // Whole lines go from the start; one longer than the limit is cut.
        std::size_t cut = text_.size() - kMaxText;
        std::size_t nl = text_.find('\n', cut);
        text_.erase(0, nl == std::string::npos ? cut : nl + 1);
    }
    native().set_text(wnd, text_);
    // The caret at the end: positions count characters, not bytes.
    int chars = 0;
    for (unsigned char c : text_) chars += (c & 0xC0) != 0x80;
    native().select_text(wnd, chars, chars);
}
