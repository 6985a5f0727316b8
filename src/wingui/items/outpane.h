#pragma once
// The output pane: the read-only text with a vertical scroll bar that the
// engine's printed output is appended to (gui_print of the windows) in the
// main window and the text frames.  Its colours come from the user's
// profile, [Colors] "OutputText" and "OutputBackground" ("r,g,b"; black
// on white without them).
//
// An append costs what it appends: the pane keeps no copy of its text and
// never sets the whole text again.  It keeps the most recent output: past
// its limit the oldest whole lines go, down to three quarters of it, and
// the first line of the pane then says how many lines were dropped in all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wingui/items/bigedit.h"

class OManager;
class OTextBuffer;

class OOutputPane : public OBigEdit {
public:
    static constexpr std::size_t kMaxText = 4 * 1024 * 1024;

    // Makes the pane in `parent` and adds it with `add_flags`.
    OOutputPane(OManager& parent, std::uint32_t add_flags);

    // Eighty columns of twenty lines; the layout stretches it to its cell.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;

    // Appends `text` at the end, CR LF and lone CR made LF (a CR LF split
    // between two appends is one line end), and shows the end.
    void AppendText(std::string_view text);
    // Puts `text` at the end as it stands.
    void InsertAtEnd(std::string_view text);
    // The whole text into `out`, and the pane's text from `in` (then the
    // end is shown).
    void GetText(OTextBuffer& out) const;
    void SetText(const OTextBuffer& in);
    using OBigEdit::GetText;
    using OBigEdit::SetText;
    [[nodiscard]] std::string Text() const { return GetText(); }

    // The most bytes the pane keeps (kMaxText unless set).
    void SetLimit(std::size_t bytes) { limit_ = bytes; }
    [[nodiscard]] std::size_t DroppedLines() const { return dropped_lines_; }

private:
    void Put(std::string_view text);
    void DropOldest();

    std::size_t limit_ = kMaxText;
    std::size_t length_ = 0;          // bytes in the field
    std::size_t notice_length_ = 0;   // the dropped-lines line at its start, its LF included
    std::size_t dropped_lines_ = 0;
    bool after_cr_ = false;           // the last append ended with a CR
};
