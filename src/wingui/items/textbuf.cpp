/*
 * Collects text for the edit items in one string, turning CR LF into LF even when the pair is
 * split between two AppendText calls.
 */
#include "wingui/items/textbuf.h"

#include <algorithm>

#include "wingui/items/bigedit.h"
#include "wingui/items/edit.h"

void OTextBuffer::AppendText(std::string_view text) {
    if (text.empty()) return;
    text_.reserve(text_.size() + text.size());
    size_t i = 0;
    // The CR kept at the end of the last append is overwritten by this LF: "a\r" then "\nb" gives
    // "a\nb". A CR followed by anything else stays.
    if (pending_cr_ && !text.empty() && text[0] == '\n') {
        text_.back() = '\n';
        i = 1;
    }
    for (; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text_ += text[i];
    }
    pending_cr_ = text.back() == '\r';
}

void OTextBuffer::AppendBytes(std::string_view bytes) {
    text_.append(bytes);
    pending_cr_ = false;
}

long OTextBuffer::CountLines() const {
    long n = 1 + static_cast<long>(std::count(text_.begin(), text_.end(), '\n'));
    if (!text_.empty() && text_.back() == '\n') --n;
    return n;
}

void OTextBuffer::LoadFromWindow(const OEdit& item) {
    text_ = item.GetText();
    pending_cr_ = false;
}

void OTextBuffer::StoreToItem(OEdit& item) const { item.SetText(text_); }

void OTextBuffer::StoreToBigEdit(OBigEdit& item) const { item.SetText(text_); }

void OTextBuffer::Free() {
    std::string().swap(text_);
    pending_cr_ = false;
}
