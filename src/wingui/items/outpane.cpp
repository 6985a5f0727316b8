#include "wingui/items/outpane.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "platform/profile/profile.h"
#include "wingui/items/manager.h"
#include "wingui/items/textbuf.h"

namespace {

// Window style of the pane's field: read-only and multi-line, with a
// border and a vertical scroll bar.
constexpr std::uint32_t kPaneStyle = ES_READONLY | ES_MULTILINE | WS_BORDER | WS_VSCROLL;

// "r,g,b" of the user's [Colors] as 0xRRGGBB; `dflt` when the key is
// missing or holds fewer than three numbers.
NativeColor profile_color(std::string_view key, NativeColor dflt) {
    const std::optional<std::string> path = profile_user_path();
    if (!path) return dflt;
    const std::optional<std::string> v = profile_read(*path, "Colors", key);
    if (!v) return dflt;
    int parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int& part : parts) {
        while (i < v->size() && !std::isdigit(static_cast<unsigned char>((*v)[i]))) ++i;
        if (i >= v->size()) return dflt;
        long n = 0;
        while (i < v->size() && std::isdigit(static_cast<unsigned char>((*v)[i]))) {
            n = std::min(n * 10 + ((*v)[i] - '0'), 1000L);
            ++i;
        }
        part = static_cast<int>(std::min(n, 255L));
    }
    return static_cast<NativeColor>(parts[0]) << 16 | static_cast<NativeColor>(parts[1]) << 8 |
           static_cast<NativeColor>(parts[2]);
}

}  // namespace

OOutputPane::OOutputPane(OManager& parent, std::uint32_t add_flags)
    : OBigEdit(&parent, kPaneStyle, 0, add_flags) {
    SetTextColor(profile_color("OutputText", 0x000000));
    SetBackgroundColor(profile_color("OutputBackground", 0xFFFFFF));
    SetOption("GoFreeSpace", 0);
    // The field may start with the item's default label.
    length_ = static_cast<std::size_t>(GetTextLength());
}

NativeSize OOutputPane::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    const int w = native().text_extent(wnd, "0").cx * 80 + 2 * margin.cx;
    const int h = native().line_height(wnd) * 20 + 2 * padding.cy + 2 * margin.cy;
    return {w, h};
}

void OOutputPane::AppendText(std::string_view text) {
    if (text.empty() || wnd == 0) return;
    // The second half of a CR LF whose CR ended the last append was
    // written as its line end already.
    if (after_cr_ && text.front() == '\n') text.remove_prefix(1);
    after_cr_ = !text.empty() && text.back() == '\r';
    if (text.find('\r') == std::string_view::npos) {
        Put(text);
        return;
    }
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') lf += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n') lf += '\n';
    }
    Put(lf);
}

void OOutputPane::InsertAtEnd(std::string_view text) {
    if (text.empty() || wnd == 0) return;
    after_cr_ = false;
    Put(text);
}

void OOutputPane::Put(std::string_view text) {
    if (text.empty()) return;
    AppendAtEnd(text);
    length_ += text.size();
    if (length_ > limit_) DropOldest();
}

void OOutputPane::DropOldest() {
    // Down to three quarters of the limit, so that a drop (which reads the
    // text once) comes once per quarter of the limit appended.
    const std::string t = OBigEdit::GetText();
    length_ = t.size();
    if (length_ <= limit_) return;
    const std::size_t cut = length_ - limit_ / 4 * 3;
    // Whole lines only: up to the line end at or after the cut, else up to
    // the last line end (an unended last line stays whole).
    std::size_t end = t.find('\n', cut > 0 ? cut - 1 : 0);
    if (end == std::string::npos) end = t.rfind('\n');
    if (end == std::string::npos || end + 1 <= notice_length_) return;
    ++end;
    const std::size_t from = std::min(notice_length_, end);
    dropped_lines_ += static_cast<std::size_t>(
        std::count(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    const std::string notice = str_format(CATMSG(40340), static_cast<unsigned long>(dropped_lines_)) + "\n";
    native().select_text(wnd, 0, static_cast<int>(end));
    native().replace_selection(wnd, notice);
    native().select_text(wnd, -1, -1);
    length_ = length_ - end + notice.size();
    notice_length_ = notice.size();
}

void OOutputPane::GetText(OTextBuffer& out) const {
    out.Free();
    out.AppendBytes(OBigEdit::GetText());
}

void OOutputPane::SetText(const OTextBuffer& in) {
    if (wnd == 0) return;
    OBigEdit::SetText(in.Text());
    length_ = in.Length();
    notice_length_ = 0;
    after_cr_ = false;
    if (length_ > limit_) DropOldest();
    // The caret after the last line, and the last lines in view.
    native().select_text(wnd, -1, -1);
    native().scroll_lines(wnd, 1 << 30);
}
