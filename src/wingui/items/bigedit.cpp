#include "wingui/items/bigedit.h"

#include "wingui/items/manager.h"

OBigEdit::OBigEdit(OManager* parent, std::uint32_t edit_style, int control_id_given, std::uint32_t add_flags,
                   unsigned code) {
    if (add_flags & BE_KEEP_DIALOG_CODE) dialog_code = code;
    Construct(parent, edit_style, control_id_given, add_flags);
}

NativeSize OBigEdit::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    NativeSize s{native().text_extent(wnd, "0").cx * fill_width + padding.cx,
                 native().line_height(wnd) * visible_lines + 4 + padding.cy};
    if (style & WS_BORDER) s.cx += 4, s.cy += 4;
    return s;
}

int OBigEdit::PerformAction(int action, TextActionRequest* request) { return OEdit::PerformAction(action, request); }
int OBigEdit::FormatSelection(TextActionRequest&) { return -1; }
void OBigEdit::ReplaceSelection(std::string_view text) {
    if (wnd != 0) native().replace_selection(wnd, text);
}
void OBigEdit::InsertText(std::string_view text) { ReplaceSelection(text); }
void OBigEdit::AppendAtEnd(std::string_view text) {
    if (wnd == 0) return;
    native().select_text(wnd, -1, -1);
    native().replace_selection(wnd, text);
}
void OBigEdit::SetTextColor(NativeColor c) {
    text_color_ = c;
    if (wnd != 0) native().set_text_colors(wnd, text_color_, background_);
}
void OBigEdit::SetBackgroundColor(NativeColor c) {
    background_ = c;
    if (wnd != 0) native().set_text_colors(wnd, text_color_, background_);
}
void OBigEdit::SetOption(std::string_view, int) {}
int OBigEdit::GetOption(std::string_view) const { return 0; }
void OBigEdit::GoToTop() {
    if (wnd == 0) return;
    native().select_text(wnd, 0, 0);
    native().scroll_lines(wnd, -native().first_visible_line(wnd));
}
void OBigEdit::SetReadOnly(bool on) {
    if (on) style |= ES_READONLY;
    else style &= ~ES_READONLY;
    if (wnd != 0) native().set_read_only(wnd, on);
}
