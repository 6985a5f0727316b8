#pragma once
// The large-text editor item: message headers and bodies in the message
// window, the output pane and the text pager.  Texts of any size, word
// wrap at a column, margins, colours, read-only, the modified flag and the
// field's own search and replace.  The editing actions of the large-text
// editor (lines, words, case, centring, reformatting, duplicating lines,
// cut-and-append) are carried out here on the field's text.

#include <cstdint>
#include <string>
#include <string_view>

#include "wingui/items/edit.h"
#include "wingui/items/listbox.h"   // WS_HSCROLL, WS_VSCROLL
#include "wingui/items/static.h"    // WS_BORDER

class OManager;

// Bit of a placement word (the add flags' high word) that keeps the
// dialog code given to the constructor.
inline constexpr std::uint32_t BE_KEEP_DIALOG_CODE = 0x00080000;

class OBigEdit : public OEdit {
public:
    OBigEdit(OManager* parent, std::uint32_t style, int control_id, std::uint32_t add_flags,
             unsigned dialog_code = 0);

    // As OWinEdit's, with 4 added to the height and (4, 4) for a border.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    int PerformAction(int action, TextActionRequest* request) override;
    // The text is reformatted by its own actions; FormatSelection is none.
    int FormatSelection(TextActionRequest& request) override;

    // Replaces the selection with `text` (line ends as they stand).
    void ReplaceSelection(std::string_view text);
    // Puts `text` in place of the selection, CR LF and lone CR turned into
    // LF.
    void InsertText(std::string_view text);
    // Moves the caret to the end and puts `text` there; the view follows
    // the end when it was showing it.
    void AppendAtEnd(std::string_view text);
    void SetTextColor(NativeColor c);
    void SetBackgroundColor(NativeColor c);
    // Named options of the editor: "AutoIndent", "GoFreeSpace",
    // "LeftMargin", "RightMargin" (the wrap column when "Wordwrap" is 1),
    // "Wordwrap", "LeftOffset", "TopOffset", "RightOffset", "BottomOffset"
    // (pixels between border and text).
    void SetOption(std::string_view name, int value);
    [[nodiscard]] int GetOption(std::string_view name) const;
    // Back to the first line (the caret and the view).
    void GoToTop();
    void SetReadOnly(bool on);

    unsigned dialog_code = 0;

protected:
    [[nodiscard]] NativeKind EditKind() const override { return NativeKind::multiline; }

private:
    int auto_indent_ = 0, go_free_space_ = 0, left_margin_ = 0, right_margin_ = 0, word_wrap_ = 0;
    int offsets_[4] = {0, 0, 0, 0};
    NativeColor text_color_ = 0x000000, background_ = 0xFFFFFF;
};
