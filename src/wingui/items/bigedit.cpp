/*
 * Carries out editing actions on a multi-line text field by reading the whole text, working out a
 * byte range and writing new bytes over it. PerformAction takes an action number, turns down text
 * changes on an item that is not editable, and either asks the native field directly or calls a
 * method such as Indent or Reformat, which writes through ReplaceRange. The helpers at the top
 * find words and lines and change case in UTF-8 text; their offsets are bytes, as are the
 * selection's. Colours, margins, wrap and the read-only bit are held in the object, so that
 * ApplyLook can give them to a window created later.
 */
#include "wingui/items/bigedit.h"

#include <locale.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "general/ov_strings.h"
#include "general/strvec.h"
#include "msgs/compose/text_format.h"
#include "wingui/items/keybind.h"
#include "wingui/items/manager.h"

namespace {

// The text actions this item carries out.
constexpr int ACT_ACCEPT = TextAction("inputfield-accept");
// These constants are case labels in PerformAction, so TextAction must stay usable in constant
// expressions, and two names that gave the same number would not compile there.
constexpr int ACT_BACKWARD_WORD = TextAction("text-backward-word");
constexpr int ACT_BEGINNING = TextAction("text-beginning");
constexpr int ACT_BEGINNING_OF_LINE = TextAction("text-beginning-of-line");
constexpr int ACT_CLEAR = TextAction("text-clear-selection");
constexpr int ACT_COPY = TextAction("text-copy-selection");
constexpr int ACT_CUT = TextAction("text-cut-selection");
constexpr int ACT_DELETE_ALL = TextAction("text-delete-all");
constexpr int ACT_DELETE_BACKWARD_WORD = TextAction("text-delete-backward-word");
constexpr int ACT_DELETE_FORWARD_WORD = TextAction("text-delete-forward-word");
constexpr int ACT_DELETE_TO_LINE_START = TextAction("text-delete-to-beginning-of-line");
constexpr int ACT_DELETE_TO_LINE_END = TextAction("text-delete-to-end-of-line");
constexpr int ACT_DESELECT = TextAction("text-deselect");
constexpr int ACT_END = TextAction("text-end");
constexpr int ACT_END_OF_LINE = TextAction("text-end-of-line");
constexpr int ACT_FILL = TextAction("text-fill");
constexpr int ACT_FORWARD_WORD = TextAction("text-forward-word");
constexpr int ACT_GET_SELECTION = TextAction("text-get-selection");
constexpr int ACT_GET_SELECTION_POSITION = TextAction("text-get-selection-position");
constexpr int ACT_GET_TEXT = TextAction("text-get-text");
constexpr int ACT_INDENT = TextAction("text-indent");
constexpr int ACT_NEXT_LINE = TextAction("text-next-line");
constexpr int ACT_NEXT_PAGE = TextAction("text-next-page");
constexpr int ACT_PASTE = TextAction("text-paste");
constexpr int ACT_PREVIOUS_LINE = TextAction("text-previous-line");
constexpr int ACT_PREVIOUS_PAGE = TextAction("text-previous-page");
constexpr int ACT_SAVE_TO_FILE = TextAction("text-save-to-file");
constexpr int ACT_SCROLL_DOWN = TextAction("text-scroll-down");
constexpr int ACT_SCROLL_UP = TextAction("text-scroll-up");
constexpr int ACT_SELECT_ALL = TextAction("text-select-all");
constexpr int ACT_SET_SELECTION_POSITION = TextAction("text-set-selection-position");
constexpr int ACT_UNINDENT = TextAction("text-unindent");
constexpr int ACT_UNDO = TextAction("text-undo");
constexpr int ACT_REDO = TextAction("text-redo");
constexpr int ACT_UPPERCASE = TextAction("text-uppercase");
constexpr int ACT_LOWERCASE = TextAction("text-lowercase");
constexpr int ACT_CENTER = TextAction("text-center");
constexpr int ACT_SEARCH_REPLACE = TextAction("text-searchreplace");
constexpr int ACT_SEARCH = TextAction("text-search");
constexpr int ACT_SPELLCHECK = TextAction("text-spellcheck");
constexpr int ACT_CUT_APPEND = TextAction("text-cutappend");
constexpr int ACT_DUPLICATE_LINE = TextAction("text-dupline");
constexpr int ACT_REFORMAT_PARAGRAPH = TextAction("text-reformatpara");
constexpr int ACT_REFORMAT_ALL = TextAction("text-reformatall");
constexpr int ACT_AUTOINDENT = TextAction("text-autoindent");

// A word character: a letter, a digit, or any byte of a UTF-8 sequence
// (so that a word in another script is one word).
bool word_char(char c) {
    // A plain char may be negative, which std::isalnum does not accept; after the cast, the test
    // for 0x80 also keeps non-ASCII bytes away from it.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) != 0;
}

// Skips the rest of the word at p, then everything up to the next word, line ends included. In
// "foo, bar" offset 1 goes to 3 and then to 5, the start of "bar"; without a further word the
// result is the text's length.
int next_word(const std::string& t, int p) {
    const int n = static_cast<int>(t.size());
    while (p < n && word_char(t[static_cast<size_t>(p)])) ++p;
    while (p < n && !word_char(t[static_cast<size_t>(p)])) ++p;
    return p;
}

// Mirrors next_word by looking at the byte before p: first back over separators, then over the
// word. In "foo, bar" offset 8 gives 5, and offset 5 gives 0.
int previous_word(const std::string& t, int p) {
    while (p > 0 && !word_char(t[static_cast<size_t>(p - 1)])) --p;
    while (p > 0 && word_char(t[static_cast<size_t>(p - 1)])) --p;
    return p;
}

// Returns the offset just after the previous line feed, or 0 on the first line. With p on a line
// feed, the line that this line feed ends is meant.
int line_start(const std::string& t, int p) {
    while (p > 0 && t[static_cast<size_t>(p - 1)] != '\n') --p;
    return p;
}

// Returns the offset of the line feed that ends the line, not the one after it, or the text's
// length on the last line. p may equal the length, since find then reports nothing found.
int line_end(const std::string& t, int p) {
    const size_t lf = t.find('\n', static_cast<size_t>(p));
    return lf == std::string::npos ? static_cast<int>(t.size()) : static_cast<int>(lf);
}

// The view points into t, so t must outlive it. from must not exceed to, as the difference is cast
// to an unsigned length.
std::string_view slice(const std::string& t, int from, int to) {
    return std::string_view(t).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// Characters, not bytes: what a column counts.
int columns_of(std::string_view s) {
    int n = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so a two-byte letter such
    // as é adds 1.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// One UTF-8 character from `s` at `i` (a byte that starts no valid
// sequence stands for itself, -1 marks it).
char32_t decode_at(std::string_view s, size_t& i, bool& valid) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 110 starts two bytes, 1110 three and 11110 four. A
    // stray continuation byte gets 0 and so is not valid.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of s is refused here, before the loop below reads its
    // continuation bytes.
    valid = len > 0 && i + static_cast<size_t>(len) <= s.size();
    for (int k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    // Only one byte is consumed on failure, so decoding picks up again at the very next byte.
    if (!valid) {
        ++i;
        return b0;
    }
    // The mask drops the length bits of the lead byte. For C3 A9, C3 & 1F is 3, and 3 << 6 | 29
    // gives E9, the letter é.
    char32_t c = len == 1 ? b0 : b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<size_t>(len);
    return c;
}

// The reverse of decode_at: the ranges below 0x80, 0x800 and 0x10000 take one, two and three
// bytes, the rest four. E9 becomes C0 | 3 and 80 | 29, that is C3 A9.
void encode(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The case tables of Unicode, whatever locale the program runs in; plain
// ASCII when the system has no UTF-8 locale.
locale_t utf8_locale() {
    // Made once, on the first call, and kept for the life of the program. newlocale returns 0 when
    // the locale does not exist, and change_case tests for that.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

// Maps one character at a time, so a character never turns into several. The result may still
// differ from s in byte length, because a letter and its other case can need different numbers of
// bytes.
std::string change_case(std::string_view s, bool upper) {
    std::string out;
    out.reserve(s.size());
    const locale_t loc = utf8_locale();
    for (size_t i = 0; i < s.size();) {
        bool valid = false;
        const char32_t c = decode_at(s, i, valid);
        // A byte that is not valid UTF-8 is copied as it stands, so changing case does not damage
        // text in another encoding.
        if (!valid) {
            out += static_cast<char>(c);
            continue;
        }
        wint_t m = static_cast<wint_t>(c);
        // Without the locale, characters from 0x80 up keep their case; m already holds them
        // unchanged.
        if (loc) m = upper ? towupper_l(m, loc) : towlower_l(m, loc);
        else if (c < 0x80) m = static_cast<wint_t>(upper ? std::toupper(static_cast<int>(c)) : std::tolower(static_cast<int>(c)));
        encode(out, static_cast<char32_t>(m));
    }
    return out;
}

// When the line is all blanks, find_first_not_of gives npos and the minimum turns that into the
// whole line.
std::string leading_blanks(std::string_view line) {
    return std::string(line.substr(0, std::min(line.find_first_not_of(" \t"), line.size())));
}

}  // namespace

OBigEdit::OBigEdit(OManager* parent, std::uint32_t edit_style, int control_id_given, std::uint32_t add_flags,
                   unsigned code) {
    // Without the flag the given code is dropped and dialog_code stays 0. Construct comes last, in
    // the body, when the fields have their defaults and virtual calls already reach this class's
    // overrides.
    if (add_flags & BE_KEEP_DIALOG_CODE) dialog_code = code;
    Construct(parent, edit_style, control_id_given, add_flags);
}

void OBigEdit::CreateEditWindow(std::string_view text) {
    OEdit::CreateEditWindow(text);
    ApplyLook();
}

// Gives a window everything the object holds about its look. The setters store their value even
// without a window, and this call from CreateEditWindow is what brings those values to the screen.
void OBigEdit::ApplyLook() {
    if (wnd == 0) return;
    native().set_text_colors(wnd, text_color_, background_);
    native().set_text_margins(wnd, offsets_[0], offsets_[1], offsets_[2], offsets_[3]);
    native().set_read_only(wnd, (style & ES_READONLY) != 0);
    ApplyWrap();
}

void OBigEdit::ApplyWrap() {
    if (wnd == 0) return;
    // A positive value is the wrap column, -1 wraps at the field's own width and 0 turns wrapping
    // off. A right margin therefore has no effect on the display until "Wordwrap" is on, though
    // TextWidth uses it at once.
    native().set_wrap(wnd, word_wrap_ ? (right_margin_ > 0 ? right_margin_ : -1) : 0);
}

NativeSize OBigEdit::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    // The width counts fill_width times the extent of "0", so the right margin plays no part in
    // the size. With a digit 8 wide and a fill_width of 72 that is 576 plus the padding.
    NativeSize s{native().text_extent(wnd, "0").cx * fill_width + padding.cx,
                 native().line_height(wnd) * visible_lines + 4 + padding.cy};
    if (style & WS_BORDER) s.cx += 4, s.cy += 4;
    return s;
}

int OBigEdit::GetFillWidth() const { return TextWidth(); }

// The width in characters that Center and Reformat work to. A margin or fill_width of 0 or less
// counts as not set.
int OBigEdit::TextWidth() const {
    if (right_margin_ > 0) return right_margin_;
    return fill_width > 0 ? fill_width : BE_DEFAULT_WIDTH;
}

// Overwrites the user's selection, so callers read Selection() before this and place the caret or
// selection themselves where the position matters. With from equal to to it is a plain insertion.
void OBigEdit::ReplaceRange(int from, int to, std::string_view text) {
    native().select_text(wnd, from, to);
    native().replace_selection(wnd, text);
}

// Returns 0 when the action was carried out or had nothing to do, and -1 when it was refused,
// lacked its arguments or is unknown. The selection is read once, before anything changes; the
// word and line deletions work from its end.
int OBigEdit::PerformAction(int action, TextActionRequest* request) {
    if (wnd == 0) return -1;
    const NativeSel sel = Selection();
    const auto caret_to = [this](int x) { native().select_text(wnd, x, x); };
    const bool editable = IsEditable();
    // The actions that change the text, which a read-only item refuses.
    switch (action) {
    case ACT_CLEAR: case ACT_CUT: case ACT_DELETE_ALL: case ACT_DELETE_BACKWARD_WORD:
    case ACT_DELETE_FORWARD_WORD: case ACT_DELETE_TO_LINE_START: case ACT_DELETE_TO_LINE_END:
    case ACT_FILL: case ACT_INDENT: case ACT_UNINDENT: case ACT_PASTE: case ACT_UNDO: case ACT_REDO:
    case ACT_UPPERCASE: case ACT_LOWERCASE: case ACT_CENTER: case ACT_CUT_APPEND: case ACT_DUPLICATE_LINE:
    case ACT_REFORMAT_PARAGRAPH: case ACT_REFORMAT_ALL:
        // An action added below that changes the text must also be listed in this switch, or a
        // read-only item would carry it out.
        if (!editable) return -1;
        break;
    default: break;
    }
    switch (action) {
    case ACT_ACCEPT: SendCommandToParent(NC_ACCEPT); return 0;
    case ACT_BACKWARD_WORD: caret_to(previous_word(GetText(), sel.end)); return 0;
    case ACT_FORWARD_WORD: caret_to(next_word(GetText(), sel.end)); return 0;
    case ACT_BEGINNING: caret_to(0); return 0;
    case ACT_END: caret_to(GetTextLength()); return 0;
    case ACT_BEGINNING_OF_LINE: native().text_move(wnd, NativeCaretMove::line_start, false); return 0;
    case ACT_END_OF_LINE: native().text_move(wnd, NativeCaretMove::line_end, false); return 0;
    case ACT_NEXT_LINE: native().text_move(wnd, NativeCaretMove::line_down, false); return 0;
    case ACT_PREVIOUS_LINE: native().text_move(wnd, NativeCaretMove::line_up, false); return 0;
    case ACT_CLEAR: (void)native().text_op(wnd, NativeTextOp::clear); return 0;
    case ACT_COPY:
    case ACT_CUT:
        // A password is never copied out of its field.
        if (IsPassword()) return -1;
        (void)native().text_op(wnd, action == ACT_COPY ? NativeTextOp::copy : NativeTextOp::cut);
        return 0;
    case ACT_PASTE: (void)native().text_op(wnd, NativeTextOp::paste); return 0;
    case ACT_DELETE_ALL: DeleteAll(); return 0;
    case ACT_DELETE_BACKWARD_WORD: {
        const std::string t = GetText();
        // In "foo bar  " with the caret at 9, this gives 4, so "bar" and the blanks after it go
        // together.
        const int from = previous_word(t, sel.end);
        if (from < sel.end) ReplaceRange(from, sel.end, "");
        return 0;
    }
    case ACT_DELETE_FORWARD_WORD: {
        const std::string t = GetText();
        const int to = next_word(t, sel.end);
        if (to > sel.end) ReplaceRange(sel.end, to, "");
        return 0;
    }
    case ACT_DELETE_TO_LINE_START: {
        // At the start of a line from equals sel.end and nothing is deleted; unlike deleting to
        // the line end, this does not join lines.
        const int from = line_start(GetText(), sel.end);
        if (from < sel.end) ReplaceRange(from, sel.end, "");
        return 0;
    }
    case ACT_DELETE_TO_LINE_END: {
        // At the end of a line the line end goes, joining the next line.
        const std::string t = GetText();
        int to = line_end(t, sel.end);
        if (to == sel.end && to < static_cast<int>(t.size())) ++to;
        if (to > sel.end) ReplaceRange(sel.end, to, "");
        return 0;
    }
    case ACT_DESELECT: caret_to(sel.end); return 0;
    case ACT_FILL: {
        // FormatSelection needs a request to work on, so a local one stands in when the caller
        // gave none.
        TextActionRequest own;
        TextActionRequest& r = request ? *request : own;
        r.action = ACT_FILL;
        return FormatSelection(r);
    }
    case ACT_GET_SELECTION: return request ? GetSelectionRequest(*request) : -1;
    case ACT_GET_SELECTION_POSITION: return request ? GetSelectionPositionRequest(*request) : -1;
    case ACT_GET_TEXT:
        if (!request || IsPassword()) return -1;
        request->text1 = GetText();
        request->result_flags |= TAR_TEXT1;
        return 0;
    case ACT_INDENT: return Indent(request, true);
    case ACT_UNINDENT: return Indent(request, false);
    case ACT_NEXT_PAGE: native().scroll_lines(wnd, GetVisibleLines()); return 0;
    case ACT_PREVIOUS_PAGE: native().scroll_lines(wnd, -GetVisibleLines()); return 0;
    case ACT_SCROLL_DOWN: native().scroll_lines(wnd, -1); return 0;
    case ACT_SCROLL_UP: native().scroll_lines(wnd, 1); return 0;
    case ACT_SAVE_TO_FILE:
        if (IsPassword() || !request || !request->arguments || request->arguments->empty()) return -1;
        return SaveToFile(request->arguments->front()) ? 0 : -1;
    case ACT_SELECT_ALL: SelectAll(); return 0;
    case ACT_SET_SELECTION_POSITION: return request ? SetSelectionPositionRequest(*request) : -1;
    case ACT_UNDO:
    case ACT_REDO:
        (void)native().text_op(wnd, action == ACT_UNDO ? NativeTextOp::undo : NativeTextOp::redo);
        // Undo or redo can leave the text shorter than the old caret offset, hence the limit to
        // the new length.
        caret_to(std::min(sel.end, GetTextLength()));
        return 0;
    case ACT_UPPERCASE: return ChangeCase(true);
    case ACT_LOWERCASE: return ChangeCase(false);
    case ACT_CENTER: return Center();
    case ACT_SEARCH_REPLACE: native().text_find_dialog(wnd, true); return 0;
    case ACT_SEARCH: native().text_find_dialog(wnd, false); return 0;
    case ACT_SPELLCHECK:
        if (IsPassword()) return -1;
        SpellCheck();
        return 0;
    case ACT_CUT_APPEND: return CutAppend();
    case ACT_DUPLICATE_LINE: return DuplicateLine();
    case ACT_REFORMAT_PARAGRAPH: return Reformat(false);
    case ACT_REFORMAT_ALL: return Reformat(true);
    // Any value but 0 counts as on and is switched to 0. This changes an option and not the text,
    // so a read-only item allows it.
    case ACT_AUTOINDENT: SetOption("AutoIndent", GetOption("AutoIndent") == 0 ? 1 : 0); return 0;
    default: return -1;
    }
}

int OBigEdit::GetSelectionRequest(TextActionRequest& request) {
    if (IsPassword()) return -1;
    request.text1 = GetSelectedText();
    request.result_flags |= TAR_TEXT1;
    return 0;
}

int OBigEdit::GetSelectionPositionRequest(TextActionRequest& request) {
    const NativeSel sel = Selection();
    // These are byte offsets, the same that SetSelectionPositionRequest takes back, so a selection
    // can be saved and restored through the two.
    request.text1 = std::to_string(sel.start);
    request.text2 = std::to_string(sel.end);
    request.result_flags |= TAR_TEXT1 | TAR_TEXT2;
    return 0;
}

int OBigEdit::SetSelectionPositionRequest(TextActionRequest& request) {
    if (!request.arguments || request.arguments->size() < 2 || wnd == 0) return -1;
    const long from = scan_long((*request.arguments)[0]);
    const long to = scan_long((*request.arguments)[1]);
    const long n = GetTextLength();
    // Offsets past the end are cut to the text's length: in a text of 10 bytes, 4 and 99 select
    // from 4 to 10.
    native().select_text(wnd, static_cast<int>(std::min(from, n)), static_cast<int>(std::min(to, n)));
    return 0;
}

// Gives an empty string both without a window and without a selection. The callers here that hand
// the text on, GetSelectionRequest and CutAppend, turn a password field away before they call it.
std::string OBigEdit::GetSelectedText() const {
    if (wnd == 0) return {};
    const NativeSel sel = Selection();
    if (sel.end <= sel.start) return {};
    return std::string(slice(GetText(), sel.start, sel.end));
}

int OBigEdit::ChangeCase(bool upper) {
    // The selection, else the word the caret stands in; the caret then
    // stays where the selection ended.
    const NativeSel sel = Selection();
    // A copy of the text, so the views that slice makes of it stay valid after the field itself
    // has been changed.
    const std::string t = GetText();
    int from = sel.start, to = sel.end;
    if (from == to) {
        while (from > 0 && word_char(t[static_cast<size_t>(from - 1)])) --from;
        while (to < static_cast<int>(t.size()) && word_char(t[static_cast<size_t>(to)])) ++to;
    }
    // The caret touches no word on either side, so there is nothing to change.
    if (from == to) return 0;
    const std::string changed = change_case(slice(t, from, to), upper);
    // Text already in the wanted case is not written back, which spares the user an empty undo
    // step.
    if (changed != slice(t, from, to)) ReplaceRange(from, to, changed);
    // The new text may be shorter in bytes. The two-byte dotless ı becomes the one-byte I, so a
    // caret 2 bytes after from is brought back to 1.
    const int caret = from + std::min(sel.end - from, static_cast<int>(changed.size()));
    native().select_text(wnd, caret, caret);
    return 0;
}

int OBigEdit::Indent(const TextActionRequest* request, bool in) {
    // The lines the selection touches (the caret's line without one); the
    // prefix is the first argument when there is one, else a tab.
    const NativeSel sel = Selection();
    const std::string t = GetText();
    const int from = line_start(t, sel.start);
    int to_pos = sel.end;
    // A selection that ends just after a line feed does not touch the line below. In "ab\ncd" a
    // selection from 0 to 3 moves only "ab".
    if (sel.end > sel.start && sel.end > from && t[static_cast<size_t>(sel.end - 1)] == '\n') --to_pos;
    const int to = line_end(t, to_pos);
    std::string prefix = "\t";
    if (request && request->arguments && !request->arguments->empty()) prefix = request->arguments->front();
    // Nothing can be added or taken away with an empty prefix, and starts_with would accept it on
    // every line.
    if (prefix.empty()) return -1;
    std::string out;
    bool changed = false;
    std::string_view block = slice(t, from, to);
    // The loop ends on the line without a line feed, so the last line is handled too, even when it
    // is empty. Line feeds are copied one for one and the number of lines stays the same.
    for (size_t p = 0;;) {
        const size_t lf = block.find('\n', p);
        std::string_view line = block.substr(p, lf == std::string_view::npos ? std::string_view::npos : lf - p);
        if (in) {
            out += prefix;
            changed = true;
        } else if (line.starts_with(prefix)) {
            line.remove_prefix(prefix.size());
            changed = true;
        } else if (prefix == "\t" && line.starts_with(' ')) {
            // A tab's worth of blanks counts as one tab.
            const size_t n = std::min<size_t>(line.find_first_not_of(' ') == std::string_view::npos
                                                  ? line.size()
                                                  : line.find_first_not_of(' '),
                                              8);
            // At most 8 blanks go: a line with 3 loses all 3, one with 10 keeps 2. This applies
            // only to the tab prefix; any other prefix must match exactly.
            line.remove_prefix(n);
            changed = true;
        }
        out += line;
        if (lf == std::string_view::npos) break;
        out += '\n';
        p = lf + 1;
    }
    // Reached when unindenting finds no line with the prefix; the text and the user's selection
    // are then left as they were.
    if (!changed) return 0;
    ReplaceRange(from, to, out);
    // The changed lines stay selected as a block, so that the action can be given again.
    native().select_text(wnd, from, from + static_cast<int>(out.size()));
    return 0;
}

int OBigEdit::Center() {
    const NativeSel sel = Selection();
    const std::string t = GetText();
    const int from = line_start(t, sel.end), to = line_end(t, sel.end);
    std::string_view line = slice(t, from, to);
    const size_t a = line.find_first_not_of(" \t");
    // A blank line has nothing to centre. Returning here also makes sure that the trimming below
    // finds a first and a last character.
    if (a == std::string_view::npos) return 0;
    line = line.substr(a, line.find_last_not_of(" \t") - a + 1);
    // At a width of 72, "Hello" gets (72 - 5) / 2 = 33 blanks before it. A line wider than the
    // width gets none, but still loses its blanks at both ends.
    const int pad = std::max(0, (TextWidth() - columns_of(line)) / 2);
    const std::string centred = std::string(static_cast<size_t>(pad), ' ') + std::string(line);
    if (centred != slice(t, from, to)) ReplaceRange(from, to, centred);
    native().select_text(wnd, from + static_cast<int>(centred.size()), from + static_cast<int>(centred.size()));
    return 0;
}

int OBigEdit::DuplicateLine() {
    // The copy goes below, and the caret into it at the same place.
    const NativeSel sel = Selection();
    const std::string t = GetText();
    const int from = line_start(t, sel.end), to = line_end(t, sel.end);
    const std::string copy = "\n" + std::string(slice(t, from, to));
    ReplaceRange(to, to, copy);
    // In "ab\ncd" with the caret at 1, "\nab" goes in at 2 and the caret to 2 + 1 + 1 = 4, between
    // the a and b of the copy.
    const int caret = to + 1 + (sel.end - from);
    native().select_text(wnd, caret, caret);
    return 0;
}

int OBigEdit::Reformat(bool all) {
    // Paragraphs are runs of lines that are not blank; each is filled at
    // the right margin with its quoting prefix kept.  Blank lines stay.
    const NativeSel sel = Selection();
    const std::string t = GetText();
    const int size = static_cast<int>(t.size());
    int from = 0, to = size;
    if (!all) {
        from = line_start(t, sel.end);
        to = line_end(t, sel.end);
        // On a blank line there is no paragraph to fill, and the caret stays where it is.
        if (blank_line(slice(t, from, to))) return 0;
        while (from > 0) {
            // from - 1 is the line feed that ends the previous line, so line_start finds that
            // line's beginning and the slice leaves the line feed out.
            const int prev = line_start(t, from - 1);
            if (blank_line(slice(t, prev, from - 1))) break;
            from = prev;
        }
        while (to < size) {
            // to stands on a line feed here, since it is below size; to + 1 therefore starts the
            // next line and is at most size.
            const int next_end = line_end(t, to + 1);
            if (blank_line(slice(t, to + 1, next_end))) break;
            to = next_end;
        }
    }
    std::vector<std::string> pieces;
    strvec para;
    // Ends the paragraph collected so far. It does nothing on an empty one, so several blank lines
    // in a row add no empty paragraphs.
    const auto flush = [&] {
        if (para.empty()) return;
        pieces.push_back(fill_paragraph(para, TextWidth()));
        para.clear();
    };
    const std::string_view block = slice(t, from, to);
    for (size_t p = 0;;) {
        const size_t lf = block.find('\n', p);
        const std::string_view line = block.substr(p, lf == std::string_view::npos ? std::string_view::npos : lf - p);
        if (blank_line(line)) {
            flush();
            // The blank line is kept as it was, with any blanks in it, as a piece of its own.
            pieces.emplace_back(line);
        } else {
            para.emplace_back(line);
        }
        if (lf == std::string_view::npos) break;
        p = lf + 1;
    }
    // The last paragraph has no blank line after it to end it, so without this call it would be
    // lost from the output.
    flush();
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The line feeds that split the block were dropped, so one is put back between pieces.
        if (i) out += '\n';
        out += pieces[i];
    }
    if (out != block) ReplaceRange(from, to, out);
    // After the whole text the caret keeps its old byte offset, limited to the new length; after
    // one paragraph it goes to that paragraph's end.
    const int caret = all ? std::min(sel.end, from + static_cast<int>(out.size())) : from + static_cast<int>(out.size());
    native().select_text(wnd, caret, caret);
    return 0;
}

int OBigEdit::CutAppend() {
    if (IsPassword()) return -1;
    const std::string selected = GetSelectedText();
    // Without a selection the clipboard is left alone.
    if (selected.empty()) return 0;
    // The text is put on the clipboard before it is removed from the field. Successive cuts thus
    // collect there in the order they were made.
    native().set_clipboard_text(native().clipboard_text() + selected);
    native().replace_selection(wnd, "");
    return 0;
}

bool OBigEdit::on_key(const NativeKey& key, NativeWnd target) {
    if (key.down && target == wnd && wnd != 0 && auto_indent_ && IsEditable() && key.mods == 0 &&
        BindingChar(key) == 13) {
        const KeyBindingTable* table = ActiveBindings();
        // A binding for plain Return takes precedence over auto-indent; the key then goes on to
        // OEdit::on_key below.
        if (!(table && table->Lookup(13, 0))) {
            const NativeSel sel = Selection();
            const std::string t = GetText();
            const int from = line_start(t, sel.start);
            // Only blanks before the selection's start are copied. In a line that begins with
            // four, Return after the second starts the new line with two.
            native().replace_selection(wnd, "\n" + leading_blanks(slice(t, from, sel.start)));
            (void)SendCommandToParent(NC_CHANGE);
            // The key does not reach OEdit::on_key on this path, so the parent is told of the
            // change and the Return from here.
            if (options & EO_RETURN_NOTIFY) (void)SendCommandToParent(NC_RETURN);
            return true;
        }
    }
    return OEdit::on_key(key, target);
}

void OBigEdit::ReplaceSelection(std::string_view text) {
    if (wnd != 0) native().replace_selection(wnd, text);
}

void OBigEdit::InsertText(std::string_view text) {
    // "a\r\nb\rc" becomes "a\nb\nc": a CR before LF is dropped, as the LF is copied on its own
    // turn, while a lone or final CR becomes LF.
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') lf += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n') lf += '\n';
    }
    ReplaceSelection(lf);
}

void OBigEdit::AppendAtEnd(std::string_view text) {
    if (wnd == 0) return;
    // The pair of -1 stands for the end of the text, which saves asking for its length.
    native().select_text(wnd, -1, -1);
    native().replace_selection(wnd, text);
}

void OBigEdit::SetTextColor(NativeColor c) {
    // Stored before the window test, so a colour set early is applied by ApplyLook. Both colours
    // go to the window in one call, whichever of them changed.
    text_color_ = c;
    if (wnd != 0) native().set_text_colors(wnd, text_color_, background_);
}

void OBigEdit::SetBackgroundColor(NativeColor c) {
    background_ = c;
    if (wnd != 0) native().set_text_colors(wnd, text_color_, background_);
}

void OBigEdit::SetOption(std::string_view name, int value) {
    // The order is that of offsets_ and of the arguments to set_text_margins, and GetOption has
    // the same list; the three must change together.
    static constexpr std::string_view offset_names[] = {"LeftOffset", "TopOffset", "RightOffset", "BottomOffset"};
    if (name == "AutoIndent") {
        auto_indent_ = value;
    } else if (name == "GoFreeSpace") {
        go_free_space_ = value;
    } else if (name == "LeftMargin") {
        left_margin_ = value;
    } else if (name == "RightMargin") {
        right_margin_ = value;
        ApplyWrap();
    } else if (name == "Wordwrap") {
        word_wrap_ = value;
        ApplyWrap();
    } else {
        for (size_t i = 0; i < std::size(offset_names); ++i)
            if (name == offset_names[i]) {
                // A negative offset is stored as 0, and GetOption then returns 0 and not the value
                // given.
                offsets_[i] = std::max(0, value);
                if (wnd != 0)
                    native().set_text_margins(wnd, offsets_[0], offsets_[1], offsets_[2], offsets_[3]);
            }
    }
}

int OBigEdit::GetOption(std::string_view name) const {
    static constexpr std::string_view offset_names[] = {"LeftOffset", "TopOffset", "RightOffset", "BottomOffset"};
    if (name == "AutoIndent") return auto_indent_;
    if (name == "GoFreeSpace") return go_free_space_;
    if (name == "LeftMargin") return left_margin_;
    if (name == "RightMargin") return right_margin_;
    if (name == "Wordwrap") return word_wrap_;
    for (size_t i = 0; i < std::size(offset_names); ++i)
        if (name == offset_names[i]) return offsets_[i];
    return 0;
}

void OBigEdit::GoToTop() {
    if (wnd == 0) return;
    native().select_text(wnd, 0, 0);
    native().scroll_lines(wnd, -native().first_visible_line(wnd));
}

void OBigEdit::SetReadOnly(bool on) {
    // The bit is kept in style as well as in the window, because ApplyLook reads it from there for
    // a window created later.
    if (on) style |= ES_READONLY;
    else style &= ~ES_READONLY;
    if (wnd != 0) native().set_read_only(wnd, on);
}
