#pragma once
// The large-text editor item: message headers and bodies in the message
// window, the output pane and the text pager.  Texts of any size, word
// wrap at a column, margins, colours, read-only, the modified flag and the
// field's own search and replace.  The editing actions of the large-text
// editor (lines, words, case, centring, reformatting, duplicating lines,
// cut-and-append, indenting) are carried out here on the field's text,
// through the seam, so that they behave alike on every window system.
//
// A read-only item (a message shown) refuses every action that would
// change its text (-1, nothing changed), whatever key is bound to it.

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

// The wrap column and the width of the text actions when no right margin
// and no "columns" resource say otherwise.
inline constexpr int BE_DEFAULT_WIDTH = 72;

class OBigEdit : public OEdit {
public:
    OBigEdit(OManager* parent, std::uint32_t style, int control_id, std::uint32_t add_flags,
             unsigned dialog_code = 0);

    // As OWinEdit's, with 4 added to the height and (4, 4) for a border.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    int PerformAction(int action, TextActionRequest* request) override;
    // text-get-selection: the whole selection, at any size (-1 for a
    // password field).
    int GetSelectionRequest(TextActionRequest& request) override;
    // Start and end as decimal numbers into text 1 and text 2.
    int GetSelectionPositionRequest(TextActionRequest& request) override;
    // The first number in each of the first two arguments; -1 without two.
    int SetSelectionPositionRequest(TextActionRequest& request) override;
    [[nodiscard]] std::string GetSelectedText() const override;
    // The fill width of text-fill: the right margin when one is set, else
    // the "columns" resource, else BE_DEFAULT_WIDTH.
    [[nodiscard]] int GetFillWidth() const override;
    // Word wrap is the "Wordwrap" option: no new window is needed.
    void SetWordWrap(bool on) override { SetOption("Wordwrap", on ? 1 : 0); }
    // Return with "AutoIndent" on starts the new line with the blanks that
    // begin the current one.
    bool on_key(const NativeKey& key, NativeWnd target) override;

    // Replaces the selection with `text` (line ends as they stand).
    void ReplaceSelection(std::string_view text);
    // Puts `text` in place of the selection, CR LF and lone CR turned into
    // LF.
    void InsertText(std::string_view text);
    // Moves the caret to the end and puts `text` there.
    void AppendAtEnd(std::string_view text);
    void SetTextColor(NativeColor c);
    void SetBackgroundColor(NativeColor c);
    // Named options of the editor: "AutoIndent", "GoFreeSpace",
    // "LeftMargin", "RightMargin" (the wrap column when "Wordwrap" is 1;
    // without one the field wraps at its width), "Wordwrap", "LeftOffset",
    // "TopOffset", "RightOffset", "BottomOffset" (pixels between border and
    // text).  Unknown names are ignored and read as 0.
    void SetOption(std::string_view name, int value);
    [[nodiscard]] int GetOption(std::string_view name) const;
    // Back to the first line (the caret and the view).
    void GoToTop();
    void SetReadOnly(bool on);

    unsigned dialog_code = 0;

protected:
    [[nodiscard]] NativeKind EditKind() const override { return NativeKind::multiline; }
    // The window, then the colours, wrap, margins and read-only state the
    // item holds, so that a re-created window looks as the old one did.
    void CreateEditWindow(std::string_view text) override;

private:
    // Replaces bytes [from, to) of the text with `text`, as the user's
    // edits are (undoable); the caret goes after it.
    void ReplaceRange(int from, int to, std::string_view text);
    void ApplyWrap();
    void ApplyLook();
    int ChangeCase(bool upper);
    int Indent(const TextActionRequest* request, bool in);
    int Center();
    int DuplicateLine();
    int Reformat(bool all);
    int CutAppend();
    [[nodiscard]] int TextWidth() const;

    int auto_indent_ = 0, go_free_space_ = 0, left_margin_ = 0, right_margin_ = 0, word_wrap_ = 0;
    int offsets_[4] = {0, 0, 0, 0};
    NativeColor text_color_ = 0x000000, background_ = 0xFFFFFF;
};
