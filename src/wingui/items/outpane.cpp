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

// The timer of the pane's window that puts the waiting text in, and its
// delay: about two frames of the screen, so that a command that prints
// many lines has them shown a screenful at a time, not line by line.
constexpr int kFlushTimer = 1;
constexpr std::uint32_t kFlushDelayMs = 30;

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
    // No horizontal scroll bar: long lines wrap at the pane's width.
    SetOption("Wordwrap", 1);
    // The field may start with the item's default label.
    Track(OBigEdit::GetText());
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
    if (pending_.empty()) native().set_timer(wnd, kFlushTimer, kFlushDelayMs);
    pending_.append(text);
    Track(text);
    // Past the limit the text goes in now, so that what waits stays small.
    if (length_ > drop_at_) Flush();
}

void OOutputPane::Track(std::string_view text) {
    for (std::size_t p = text.find('\n'); p != std::string_view::npos; p = text.find('\n', p + 1))
        line_ends_.push_back(stream_ + p + 1);
    stream_ += text.size();
    length_ += text.size();
}

void OOutputPane::Flush() {
    if (pending_.empty() || wnd == 0) return;
    native().kill_timer(wnd, kFlushTimer);
    AppendAtEnd(pending_);
    std::string().swap(pending_);
    if (length_ > drop_at_) DropOldest();
}

void OOutputPane::on_timer(int id) {
    if (id == kFlushTimer) Flush();
    else OBigEdit::on_timer(id);
}

std::string OOutputPane::GetText() const { return OBigEdit::GetText() + pending_; }

int OOutputPane::GetTextLength() const { return OBigEdit::GetTextLength() + static_cast<int>(pending_.size()); }

int OOutputPane::PerformAction(int action, TextActionRequest* request) {
    Flush();
    return OBigEdit::PerformAction(action, request);
}

void OOutputPane::DropOldest() {
    // Whatever this drop achieves, the next comes after another quarter of
    // the limit: a drop costs what it removes, once per quarter.
    drop_at_ = std::max(limit_, length_ + limit_ / 4);
    if (length_ <= limit_) return;
    // Down to three quarters of the limit, in whole lines: up to the first
    // line end that gets there, else up to the last one (an unended last
    // line stays whole).
    const std::size_t need = length_ - limit_ / 4 * 3;
    const std::size_t target = kept_base_ + (need > notice_length_ ? need - notice_length_ : 1);
    std::size_t cut = 0, lines = 0;
    while (!line_ends_.empty()) {
        cut = line_ends_.front();
        line_ends_.pop_front();
        ++lines;
        if (cut >= target) break;
    }
    if (lines == 0) return;
    dropped_lines_ += lines;
    const std::string notice = str_format(CATMSG(40340), static_cast<unsigned long>(dropped_lines_)) + "\n";
    native().select_text(wnd, 0, static_cast<int>(notice_length_ + (cut - kept_base_)));
    native().replace_selection(wnd, notice);
    native().select_text(wnd, -1, -1);
    kept_base_ = cut;
    notice_length_ = notice.size();
    length_ = notice_length_ + (stream_ - kept_base_);
    drop_at_ = std::max(limit_, length_ + limit_ / 4);
}

void OOutputPane::Reset(std::string_view text) {
    native().kill_timer(wnd, kFlushTimer);
    pending_.clear();
    line_ends_.clear();
    kept_base_ = stream_ = length_ = notice_length_ = 0;
    after_cr_ = false;
    drop_at_ = limit_;
    OBigEdit::SetText(text);
    Track(text);
}

void OOutputPane::SetText(std::string_view text) {
    if (wnd == 0) return;
    Reset(text);
    Flush();
    if (length_ > limit_) DropOldest();
}

void OOutputPane::GetText(OTextBuffer& out) const {
    out.Free();
    out.AppendBytes(GetText());
}

void OOutputPane::SetText(const OTextBuffer& in) {
    if (wnd == 0) return;
    Reset(in.Text());
    if (length_ > limit_) DropOldest();
    // The caret after the last line, and the last lines in view.
    native().select_text(wnd, -1, -1);
    native().scroll_lines(wnd, 1 << 30);
}
