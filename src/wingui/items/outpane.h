#pragma once
// The output pane: the read-only text with a vertical scroll bar that the
// engine's printed output is appended to (gui_print of the windows) in the
// main window and the text frames.  Its colours come from the user's
// profile, [Colors] "OutputText" and "OutputBackground" ("r,g,b"; black
// on white without them).
//
// An append costs what it appends: the pane keeps no copy of its text and
// never reads or sets the whole text again.  What is appended is gathered
// and put into the field in one edit when the pane's timer comes (a few
// hundredths of a second later, at the next delivery of events after
// that), so that a command printing many lines shows them a screenful at
// a time; the pane's own readers (Text, GetText, the text actions) see it
// at once.  It keeps the most recent output: past
// its limit the oldest whole lines go, down to three quarters of it, and
// the first line of the pane then says how many lines were dropped in all.

#include <cstddef>
#include <cstdint>
#include <deque>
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
    // Replaces the text (the limit applies).
    void SetText(std::string_view text) override;
    [[nodiscard]] std::string Text() const { return GetText(); }
    // The field's text and what waits to go into it.
    [[nodiscard]] std::string GetText() const override;
    [[nodiscard]] int GetTextLength() const override;
    // The waiting text goes into the field first.
    int PerformAction(int action, TextActionRequest* request) override;
    void on_timer(int id) override;
    // Puts the waiting text into the field now.
    void Flush();

    // The most bytes the pane keeps (kMaxText unless set).
    void SetLimit(std::size_t bytes) { limit_ = drop_at_ = bytes; }
    [[nodiscard]] std::size_t DroppedLines() const { return dropped_lines_; }

private:
    void Put(std::string_view text);
    // Notes the line ends and the length of text that goes into the field.
    void Track(std::string_view text);
    void DropOldest();
    // The field holds `text`, nothing waits, nothing was dropped.
    void Reset(std::string_view text);

    std::size_t limit_ = kMaxText;
    // The text kept after the notice, as a stretch of all the bytes ever
    // put in: from kept_base_ to stream_, with its line ends (each just
    // past its LF) in line_ends_.  The field is the notice and that text.
    std::size_t kept_base_ = 0, stream_ = 0;
    std::deque<std::size_t> line_ends_;
    std::size_t length_ = 0;          // bytes in the field and waiting
    // The length past which old lines go next: the limit, or more while
    // the text past it is one unended line (which stays whole).
    std::size_t drop_at_ = kMaxText;
    std::size_t notice_length_ = 0;   // the dropped-lines line at its start, its LF included
    std::size_t dropped_lines_ = 0;
    bool after_cr_ = false;           // the last append ended with a CR
    std::string pending_;             // appended, not yet in the field
};
