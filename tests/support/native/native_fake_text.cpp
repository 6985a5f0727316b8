// The fake's text fields, clipboard, file dialog, spell questions and
// printing.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "native_fake.h"

namespace {

// A position outside the text on either side means its end, so a negative one does not become 0.
// For "abc", both -1 and 9 give 3.
int clamp_pos(const std::string& text, int pos) {
    const int n = static_cast<int>(text.size());
    return pos < 0 || pos > n ? n : pos;
}

void keep_for_undo(NativeFake::Window& win) {
    // The whole text is saved, so this must run before the edit. Redo is cleared because its texts
    // follow from a state that the new edit replaces.
    win.undo.push_back(win.text);
    win.redo.clear();
    win.modified = true;
}

// Stops just after the previous newline, or at 0. In "ab\ncd", position 4 gives 3, and 3 gives
// itself.
int line_start_of(const std::string& text, int pos) {
    while (pos > 0 && text[static_cast<size_t>(pos - 1)] != '\n') --pos;
    return pos;
}

int line_end_of(const std::string& text, int pos) {
    // The search includes pos itself, so a caret already on a newline is at its line's end. A last
    // line without a newline ends at the text size.
    const size_t lf = text.find('\n', static_cast<size_t>(pos));
    return lf == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(lf);
}

}  // namespace

NativeSel NativeFake::text_selection(NativeWnd w) const {
    const Window& win = windows.at(w);
    // sel_from is the fixed end and sel_to the caret, and either may be the larger. Callers get
    // them in order.
    const int a = clamp_pos(win.text, win.sel_from), b = clamp_pos(win.text, win.sel_to);
    return {std::min(a, b), std::max(a, b)};
}

int NativeFake::text_length(NativeWnd w) const { return static_cast<int>(windows.at(w).text.size()); }

void NativeFake::replace_selection(NativeWnd w, std::string_view text) {
    Window& win = at(w);
    const NativeSel sel = text_selection(w);
    // Saved before the text changes, so undo brings back the state before this edit.
    keep_for_undo(win);
    win.text.replace(static_cast<size_t>(sel.start), static_cast<size_t>(sel.end - sel.start), text);
    // The caret lands after the new text with nothing selected. Replacing 1 to 3 of "hello" with
    // "a" gives "halo" and caret 2.
    win.sel_from = win.sel_to = sel.start + static_cast<int>(text.size());
}

bool NativeFake::text_op(NativeWnd w, NativeTextOp op) {
    Window& win = at(w);
    const NativeSel sel = text_selection(w);
    const std::string selected = win.text.substr(static_cast<size_t>(sel.start),
                                                 static_cast<size_t>(sel.end - sel.start));
    switch (op) {
    // Copy changes no text, so it works on a read-only field, unlike cut, clear and paste.
    case NativeTextOp::copy:
        if (selected.empty()) return false;
        clipboard = selected;
        return true;
    case NativeTextOp::cut:
        if (selected.empty() || win.read_only) return false;
        // The selected text was copied out beforehand, so removing it from the field does not
        // affect the clipboard.
        clipboard = selected;
        replace_selection(w, "");
        return true;
    case NativeTextOp::clear:
        if (selected.empty() || win.read_only) return false;
        replace_selection(w, "");
        return true;
    case NativeTextOp::paste:
        if (clipboard.empty() || win.read_only) return false;
        replace_selection(w, clipboard);
        return true;
    case NativeTextOp::undo:
        if (win.undo.empty()) return false;
        // The current text moves to the redo stack before it is overwritten. keep_for_undo is not
        // used, since it would clear that stack.
        win.redo.push_back(win.text);
        win.text = win.undo.back();
        win.undo.pop_back();
        win.sel_from = win.sel_to = static_cast<int>(win.text.size());
        win.modified = true;
        return true;
    case NativeTextOp::redo:
        if (win.redo.empty()) return false;
        // Pushed directly, because keep_for_undo would drop the redo steps still waiting.
        win.undo.push_back(win.text);
        win.text = win.redo.back();
        win.redo.pop_back();
        win.sel_from = win.sel_to = static_cast<int>(win.text.size());
        win.modified = true;
        return true;
    }
    return false;
}

void NativeFake::text_move(NativeWnd w, NativeCaretMove move, bool extend) {
    Window& win = at(w);
    const std::string& t = win.text;
    int caret = clamp_pos(t, win.sel_to);
    const int start = line_start_of(t, caret);
    switch (move) {
    case NativeCaretMove::line_start: caret = start; break;
    case NativeCaretMove::line_end: caret = line_end_of(t, caret); break;
    case NativeCaretMove::line_up:
        // On the first line start is 0 and the caret stays where it is.
        if (start > 0) {
            const int prev = line_start_of(t, start - 1);
            // The column is kept but cut at the newline that ends the line above. In "ab\ncdef",
            // caret 6 is column 3 and moves to 2.
            caret = std::min(prev + (caret - start), start - 1);
        }
        break;
    case NativeCaretMove::line_down: {
        const int end = line_end_of(t, caret);
        // The last line has no newline after it, so there the caret stays.
        if (end < static_cast<int>(t.size())) {
            const int next = end + 1;
            // The column is cut at the end of the next line: in "cdef\nab", caret 3 moves to 7,
            // not 8.
            caret = std::min(next + (caret - start), line_end_of(t, next));
        }
        break;
    }
    }
    // Extending leaves the fixed end in place, so the selection grows or shrinks. Otherwise both
    // ends meet at the caret.
    if (!extend) win.sel_from = caret;
    win.sel_to = caret;
}

void NativeFake::scroll_lines(NativeWnd w, int lines) {
    Window& win = at(w);
    // Lines are counted by newlines, ignoring wrapping. Even empty text has one, so the upper
    // bound below is at least 0.
    const int count = static_cast<int>(std::count(win.text.begin(), win.text.end(), '\n')) + 1;
    win.first_line = std::clamp(win.first_line + lines, 0, count - 1);
}

int NativeFake::first_visible_line(NativeWnd w) const { return windows.at(w).first_line; }

bool NativeFake::is_modified(NativeWnd w) const { return windows.at(w).modified; }

void NativeFake::set_text_margins(NativeWnd w, int left, int top, int right, int bottom) {
    Window& win = at(w);
    win.margins[0] = left, win.margins[1] = top, win.margins[2] = right, win.margins[3] = bottom;
}

void NativeFake::set_text_colors(NativeWnd w, NativeColor text, NativeColor background) {
    at(w).fg = text;
    at(w).bg = background;
}

std::string NativeFake::shown_text(NativeWnd w) const {
    const Window& win = windows.at(w);
    // A wrap of zero or less means no wrapping.
    if (win.wrap <= 0) return win.text;
    std::string out;
    int column = 0;
    for (char c : win.text) {
        // The break is added only when one more character arrives, so a line that just fills the
        // width gets no extra break. With wrap 3, "abcde" becomes "abc\nde" and "abc\nd" stays the
        // same.
        if (c == '\n') {
            column = 0;
        } else if (column == win.wrap) {
            out += '\n';
            column = 0;
        }
        if (c != '\n') ++column;
        out += c;
    }
    return out;
}

void NativeFake::text_find_dialog(NativeWnd w, bool replace) {
    ++(replace ? at(w).replace_dialogs : at(w).find_dialogs);
}

std::vector<std::string> NativeFake::file_dialog(NativeWnd, const NativeFileQuery& query) {
    // The query is recorded even when no answer is queued. Answers are used up in order, one per
    // call.
    file_queries.push_back(query);
    if (file_answers.empty()) return {};
    std::vector<std::string> answer = std::move(file_answers.front());
    file_answers.pop_front();
    return answer;
}

std::optional<NativeFont> NativeFake::font_dialog(NativeWnd, const NativeFont& initial) {
    font_queries.push_back(initial);
    if (font_answers.empty()) return std::nullopt;
    std::optional<NativeFont> answer = std::move(font_answers.front());
    font_answers.pop_front();
    return answer;
}

NativeImage NativeFake::image_from_bits(const std::uint8_t* bits, int width, int height) {
    if (!bits || width <= 0 || height <= 0) return 0;
    std::string hex = "bits " + std::to_string(width) + "x" + std::to_string(height) + " ";
    // Rows are padded to whole bytes: width 10 takes two bytes, so height 3 needs six. The caller
    // must supply that many.
    const int bytes = (width + 7) / 8 * height;
    for (int i = 0; i < bytes; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", bits[i]);
        hex += two;
    }
    const NativeImage img = next_image_++;
    // The hex dump stands where load_image stores a path, so images made from different bits can
    // be told apart.
    images[img] = {hex, {width, height}};
    return img;
}

NativeSpellAnswer NativeFake::spell_ask(NativeWnd, const NativeSpellQuery& query) {
    spell_queries.push_back(query);
    if (spell_answers.empty()) return {};
    NativeSpellAnswer answer = spell_answers.front();
    spell_answers.pop_front();
    return answer;
}

bool NativeFake::show_help_page(NativeWnd, std::string_view page, std::string_view anchor) {
    // The page must be a file that opens; a refused page is not recorded.
    if (!std::ifstream(std::string(page))) return false;
    help_pages.push_back(std::string(page) + "#" + std::string(anchor));
    return true;
}

NativePrintJob NativeFake::print_begin(NativeWnd, std::string_view document, const NativeFont& font) {
    if (!printer_available) return 0;
    const NativePrintJob job = next_job_++;
    PrintJob& j = print_jobs[job];
    j.document = std::string(document);
    j.font = font;
    // A job starts with one page open, because print_text writes to the last page and needs one to
    // exist.
    j.pages.emplace_back();
    return job;
}

// The figures are the same for all jobs, so layouts computed from them are repeatable.
NativePrintPage NativeFake::print_page(NativePrintJob) const { return {{600, 800}, 60, 60, 6, 10}; }

bool NativeFake::print_text(NativePrintJob job, int x, int y, std::string_view text) {
    PrintJob& j = print_jobs.at(job);
    // A failed or ended job records nothing more and reports false.
    if (j.fail || j.ended) return false;
    j.pages.back().push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
    return true;
}

bool NativeFake::print_new_page(NativePrintJob job) {
    PrintJob& j = print_jobs.at(job);
    if (j.fail || j.ended) return false;
    j.pages.emplace_back();
    return true;
}

bool NativeFake::print_end(NativePrintJob job) {
    PrintJob& j = print_jobs.at(job);
    // The job is marked ended even when it failed. Its record stays in print_jobs, so the pages
    // can still be read.
    j.ended = true;
    return !j.fail;
}

void NativeFake::user_type(NativeWnd w, std::string_view text) {
    // The text goes in before NC_CHANGE is sent, so the parent's handler reads the new content.
    replace_selection(w, text);
    Window& win = at(w);
    if (win.parent && exists(win.parent))
        if (NativeEvents* ev = at(win.parent).events) ev->on_command(win.params.control_id, NC_CHANGE, w);
}

bool NativeFake::user_drop(NativeWnd w, const std::vector<std::string>& paths) {
    // The result says whether the window accepts drops, not whether a handler was there to receive
    // the paths.
    if (!at(w).drops) return false;
    if (NativeEvents* ev = at(w).events) ev->on_drop_files(paths);
    return true;
}

NativeImage NativeFake::image_from_argb(const std::uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return 0;
    const NativeImage img = next_image_++;
    images[img] = {"argb " + std::to_string(width) + "x" + std::to_string(height), {width, height}};
    // The pixels are copied, so the caller may free them afterwards. They must be contiguous, with
    // no padding between rows. Both sides are widened before multiplying, so the product is not
    // computed as an int.
    argb_pixels[img].assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return img;
}

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::string NativeFake::mime_type_for_name(std::string_view file_name) const {
    const std::size_t dot = file_name.find_last_of('.');
    const std::size_t slash = file_name.find_last_of('/');
    // A dot counts only after the last slash, so "a.d/readme" has no suffix. "photo.PNG" is looked
    // up as ".png", so keys need the dot and lower case.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const auto it = mime_types.find(lower(file_name.substr(dot)));
        if (it != mime_types.end()) return it->second;
    }
    return "application/octet-stream";
}

std::string NativeFake::mime_suffix(std::string_view type) const {
    const std::string want = lower(type);
    // If several suffixes share the type, the first in map order is returned.
    for (const auto& [suffix, t] : mime_types)
        if (t == want) return suffix;
    return {};
}

NativeImage NativeFake::mime_icon(std::string_view type, int size) {
    // A type that is not listed gives 0 and uses up no image handle.
    if (!mime_icon_types.contains(lower(type))) return 0;
    const NativeImage img = next_image_++;
    images[img] = {"mime:" + lower(type), {size, size}};
    return img;
}
