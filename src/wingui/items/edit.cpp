/*
 * Implements a text field's operations on the native window held in wnd, along with a writer that
 * replaces a file in one step. Keys enter through on_key, which reduces them to a character, looks
 * that up in the binding table and passes the bound action to PerformAction; callers with a
 * request of their own enter at PerformAction directly. Actions answer 0 or -1 and hand results
 * back through the request. The style bits decide the native kind, the wrapping and which actions
 * are refused, and changing them rebuilds the window. wnd is 0 while there is no window, so both
 * entry points test it first.
 */
#include "wingui/items/edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strvec.h"
#include "msgs/compose/text_format.h"
#include "platform/spell/ospell.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/listbox.h"   // WS_HSCROLL
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"
#include "wingui/items/textbuf.h"

namespace {

bool word_char(char c) {
    // isalnum is undefined for negative values, and with a signed char the test against 0x80 could
    // not succeed, so the byte is made unsigned first.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) != 0;
}

// A write may take only part of the text, so the rest is offered again: if 4 of 10 bytes go out,
// the next call starts at the fifth. An interrupted call is repeated with nothing removed.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The selected lines without their line ends (a CR before a LF goes too).
strvec split_lines(std::string_view text) {
    strvec lines;
    size_t from = 0;
    for (;;) {
        const size_t lf = text.find('\n', from);
        std::string_view line = text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // What follows the last LF counts as a line even when empty: "a\r\nb" gives "a" and "b",
        // "a\n" gives "a" and "", and an empty text gives one empty line.
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    return lines;
}

// A decimal number, the whole argument; nothing for anything else.
std::optional<int> decimal(const std::string& word) {
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [p, ec] = std::from_chars(word.data(), end, value);
    // Stopping before the end means trailing characters, so "12x" is refused, as are " 5", "+5"
    // and a number too large for int. "-1" is accepted.
    if (ec != std::errc() || p != end || word.empty()) return std::nullopt;
    return value;
}

}  // namespace

bool WriteTextFile(const std::string& name, std::string_view text) {
    // A link stays a link: its target is what is replaced.
    std::string path = name;
    std::error_code ec;
    if (std::filesystem::is_symlink(name, ec)) {
        const std::filesystem::path target = std::filesystem::canonical(name, ec);
        if (!ec) path = target.string();
    }
    struct stat sb {};
    const bool existed = ::stat(path.c_str(), &sb) == 0;
    // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
    // fills in the X's in place, so temp afterwards holds the real name that rename and unlink
    // need.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    if (existed) {
        (void)::fchmod(fd, sb.st_mode & 07777);
    } else {
        // The mask can only be read by setting it, so it is set to 0 and put straight back.
        // mkstemp gives access to the owner alone, hence the explicit mode: a mask of 022 yields
        // 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file. A failed write skips fsync, so errno still belongs to the write.
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // The descriptor is closed on failure too, but a close error is recorded only when nothing
    // failed earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        (void)::unlink(temp.c_str());
        // unlink may overwrite errno, so the saved cause is put back for the caller.
        errno = error;
    }
    return ok;
}

OEdit::~OEdit() = default;

// The id is assigned first because the control id may fall back to it and the resource and label
// lookups use it. Rows, columns and the style must be settled before CreateEditWindow, which runs
// last and reads the style.
void OEdit::Construct(OManager* parent, std::uint32_t edit_style, int id_of_control, std::uint32_t add_flags) {
    style = edit_style;
    parent_manager = parent;
    AssignItemId();
    control_id = id_of_control != 0 ? id_of_control : id;
    // Read-only wins over multi-line here, so a read-only multi-line field takes the RC_TEXT class
    // although EditKind still makes it a multi-line window.
    const int cls = (style & ES_READONLY) ? RC_TEXT : (style & ES_MULTILINE) ? RC_EDIT_TEXT : RC_INPUTFIELD;
    SetResourceClass(parent, cls);
    if (style & ES_READONLY) flags |= WI_NO_TABSTOP;
    else if (!(style & ES_MULTILINE)) style |= ES_AUTOHSCROLL;
    if (const ItemResources* r = item_state().item_resources.Get(id)) {
        // Only positive resource values replace the defaults, so an unset or zero entry keeps one
        // visible line and no fill width.
        if (r->rows > 0) visible_lines = r->rows;
        if (r->columns > 0) fill_width = r->columns;
    }
    surround = {3, 3};
    if (parent) parent->AddChild(this, add_flags);
    CreateEditWindow(ItemDefaultLabel(id));
}

NativeKind OEdit::EditKind() const {
    return (style & ES_MULTILINE) ? NativeKind::multiline : NativeKind::edit;
}

void OEdit::CreateEditWindow(std::string_view text) {
    NativeCreate params;
    params.kind = EditKind();
    params.control_id = control_id > 0 ? control_id : 0;
    if (style & ES_READONLY) params.style |= NS_READONLY;
    if (style & ES_PASSWORD) params.style |= NS_PASSWORD;
    params.text = std::string(text);
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
    // A multi-line field without a horizontal scroll wraps at its width.
    if (params.kind == NativeKind::multiline) native().set_wrap(wnd, (style & ES_AUTOHSCROLL) ? 0 : -1);
}

// Everything to be carried over is read from the old window before it is destroyed. Text,
// rectangle, visibility, modified mark and focus survive; the selection is not among them. Without
// a window only the style is stored, for a later creation to use.
void OEdit::ChangeStyle(std::uint32_t new_style) {
    if (new_style == style) return;
    style = new_style;
    if (wnd == 0) return;
    NativeSystem& ns = native();
    const NativeWnd old = wnd;
    const std::string text = ns.text(old);
    const NativeRect rect = ns.geometry(old);
    const bool shown = ns.is_visible(old);
    const bool modified = ns.is_modified(old);
    const bool focused = ns.focus() == old;
    // Events are detached first so that destroying the old window does not call back into this
    // item while it is being rebuilt.
    ns.set_events(old, nullptr);
    ns.destroy(old);
    wnd = 0;
    CreateEditWindow(text);
    ns.set_geometry(wnd, rect);
    if (shown) ns.show(wnd, SHOW_SHOW);
    // The mark is set after the new window has received its text, and focus comes last, once the
    // window is placed and shown.
    if (modified) ns.set_modified(wnd, true);
    if (focused) ns.set_focus(wnd);
    InvalidatePreferredSize();
    if (parent) parent->InvalidateLayout();
    else if (frame) frame->AddPendingUpdate(0x10);
}

void OEdit::SetPassword(bool on) { ChangeStyle(on ? style | ES_PASSWORD : style & ~ES_PASSWORD); }

void OEdit::SetWordWrap(bool on) {
    constexpr std::uint32_t bits = ES_AUTOHSCROLL | WS_HSCROLL;
    // Wrapping is the absence of the horizontal scroll bits, so turning it on clears both and
    // turning it off sets both.
    ChangeStyle(on ? style & ~bits : style | bits);
}

int OEdit::NextWordStart(int pos) const {
    const std::string t = GetText();
    // Positions index the bytes of GetText(), and one outside the text is clamped to its ends. The
    // rest of the current word is skipped, then the gap: in "foo  bar" position 1 moves to 3 and
    // then to 5. With no further word the result is the text length.
    auto p = static_cast<size_t>(std::clamp(pos, 0, static_cast<int>(t.size())));
    while (p < t.size() && word_char(t[p])) ++p;
    while (p < t.size() && !word_char(t[p])) ++p;
    return static_cast<int>(p);
}

int OEdit::PreviousWordStart(int pos) const {
    const std::string t = GetText();
    // The mirror of NextWordStart: the gap before the position goes first, then the word. In "foo
    // bar" position 5 moves to 3 and then to 0; inside a word the result is that word's own start.
    auto p = static_cast<size_t>(std::clamp(pos, 0, static_cast<int>(t.size())));
    while (p > 0 && !word_char(t[p - 1])) --p;
    while (p > 0 && word_char(t[p - 1])) --p;
    return static_cast<int>(p);
}

const std::string* OEdit::Argument(const TextActionRequest* request, size_t n) {
    if (!request || !request->arguments || request->arguments->size() <= n) return nullptr;
    return &(*request->arguments)[n];
}

int OEdit::GetSelectionRequest(TextActionRequest& request) {
    if (IsPassword()) return -1;
    request.text1 = GetSelectedText();
    request.result_flags |= TAR_TEXT1;
    return 0;
}

int OEdit::GetSelectionPositionRequest(TextActionRequest& request) {
    const NativeSel sel = Selection();
    request.text1 = std::to_string(sel.start);
    request.text2 = std::to_string(sel.end);
    request.result_flags |= TAR_TEXT1 | TAR_TEXT2;
    return 0;
}

int OEdit::SetSelectionPositionRequest(TextActionRequest& request) {
    const std::string* a = Argument(&request, 0);
    const std::string* b = Argument(&request, 1);
    if (!a || !b) {
        (void)error_message(MSG_WARNING, CATMSG(41451), TextActionNames[static_cast<size_t>(request.action)].data());
        return -1;
    }
    // Both numbers are parsed before the selection is touched, so one bad argument leaves it as it
    // was.
    const std::optional<int> from = decimal(*a), to = decimal(*b);
    if (!from || !to) {
        (void)error_message(MSG_WARNING, CATMSG(41455), a->c_str(), b->c_str());
        return -1;
    }
    SetSelectionRange(*from, *to);
    return 0;
}

int OEdit::FormatSelection(TextActionRequest& request) {
    const int action = request.action;
    // The action number comes from the caller, so it is checked against the table's range before
    // it serves as an index for the warnings.
    const char* name = action >= 0 && action < TA_NONE ? TextActionNames[static_cast<size_t>(action)].data() : "";
    const NativeSel sel = Selection();
    if (sel.start == sel.end) {
        (void)error_message(MSG_WARNING, CATMSG(41450), name);
        return -1;
    }
    if (!IsEditable()) {
        (void)error_message(MSG_WARNING, CATMSG(41454), name);
        return -1;
    }
    std::string selected = GetSelectedText();
    // A final LF is taken off and put back after formatting. Otherwise "a\nb\n" would split into
    // three lines, the last one empty, and text-indent would be given a line the user did not
    // select.
    const bool ends_with_lf = !selected.empty() && selected.back() == '\n';
    if (ends_with_lf) selected.pop_back();
    const strvec lines = split_lines(selected);
    std::string result;
    switch (action) {
    case TextAction("text-fill"):
        if (GetFillWidth() <= 0) {
            (void)error_message(MSG_WARNING, CATMSG(41452));
            return -1;
        }
        result = fill_paragraph(lines, GetFillWidth());
        break;
    case TextAction("text-indent"): {
        const std::string* prefix = Argument(&request, 0);
        if (!prefix) {
            (void)error_message(MSG_WARNING, CATMSG(41451), name);
            return -1;
        }
        result = prefix_lines(lines, *prefix);
        break;
    }
    case TextAction("text-unindent"): {
        // The length found here is what join_unprefixed takes off the lines; 0 means they share
        // nothing to remove, and the text stays untouched.
        const size_t n = quote_prefix_len(lines, true);
        if (n == 0) {
            (void)error_message(MSG_WARNING, CATMSG(41453));
            return -1;
        }
        result = join_unprefixed(lines, n);
        break;
    }
    default: return -1;
    }
    if (ends_with_lf) result += '\n';
    NativeSystem& ns = native();
    // When formatting changes nothing the field is not edited; only the selection collapses to its
    // end, where the caret would also stand after a replacement.
    if (result == GetSelectedText()) {
        ns.select_text(wnd, sel.end, sel.end);
        return 0;
    }
    // Replacing the text may scroll the field, so the old top line is restored by the difference:
    // if it was 10 and is now 14, the field scrolls by -4.
    const int first = ns.first_visible_line(wnd);
    ns.replace_selection(wnd, result);
    ns.scroll_lines(wnd, first - ns.first_visible_line(wnd));
    return 0;
}

int OEdit::GetVisibleLines() const {
    if (wnd == 0) return visible_lines;
    const int line = native().line_height(wnd);
    if (line <= 0) return visible_lines;
    // Only whole lines count: a height of 105 with lines of 20 gives 5. A window too low for one
    // line falls back to the configured count, so paging does not get 0 from a tiny window.
    const int n = native().client_size(wnd).cy / line;
    return n > 0 ? n : visible_lines;
}

void OEdit::SpellCheck() {
    if (wnd == 0) return;
    const std::string& library = init_state().library_dir;
    std::string root;
    // An empty OVROOT counts as unset. The fallback turns a library directory of /x/lib into /x,
    // and with neither known the root stays empty.
    if (const char* r = std::getenv("OVROOT"); r && *r) root = r;
    else if (!library.empty()) root = std::filesystem::path(library).parent_path().string();
    std::string why;
    if (ospell_init(root, library, "", &why) == 0) {
        (void)error_message(MSG_WARNING, CATMSG(41456), why.c_str());
        return;
    }
    SpellCounts counts;
    ospell_check_window(wnd, counts);
    if (counts.checked != 0)
        gui_print(counts.checked == 1 ? "Spell checked %lu word and replaced %lu.\n"
                                      : "Spell checked %lu words and replaced %lu.\n",
                  counts.checked, counts.replaced);
    else
        gui_print("No text, no spelling mistakes.\n");
    // Ends the session opened by ospell_init; the failure path above returns without it because no
    // session was started.
    ospell_exit();
}

std::string OEdit::GetSelectedText() const {
    if (wnd == 0) return {};
    const NativeSel sel = Selection();
    const std::string t = native().text(wnd);
    // The selection and the text are fetched by separate calls, so both ends are clamped to the
    // text, and the end also to the start, which keeps the length from going below zero.
    const auto from = static_cast<size_t>(std::clamp(sel.start, 0, static_cast<int>(t.size())));
    const auto to = static_cast<size_t>(std::clamp(sel.end, static_cast<int>(from), static_cast<int>(t.size())));
    return t.substr(from, to - from);
}

std::string OEdit::GetText() const { return wnd != 0 ? native().text(wnd) : std::string(); }

void OEdit::SetText(std::string_view text) {
    if (wnd == 0) return;
    native().set_text(wnd, text);
    native().repaint(wnd);
}

int OEdit::GetTextLength() const { return wnd != 0 ? native().text_length(wnd) : 0; }

void OEdit::SelectAll() {
    if (wnd != 0) native().select_text(wnd, 0, -1);
}

int OEdit::InsertFile(const std::string& path, bool at_caret) {
    if (wnd == 0) return EDIT_FILE_UNREADABLE;
    // The file closes itself on every return. It is read completely before the field is touched,
    // so a read error halfway through leaves the old text in place.
    const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return EDIT_FILE_UNREADABLE;
    // The fields' line ends are LF: a CR LF of the file becomes one.
    OTextBuffer buffer;
    char piece[8192];
    size_t n = 0;
    while ((n = std::fread(piece, 1, sizeof piece, f.get())) > 0) buffer.AppendText(std::string_view(piece, n));
    if (std::ferror(f.get())) return EDIT_FILE_UNREADABLE;
    NativeSystem& ns = native();
    if (at_caret) {
        // Collapsing to the end of the selection makes the insertion follow the selected text
        // instead of replacing it.
        const int e = Selection().end;
        ns.select_text(wnd, e, e);
    } else {
        ns.select_text(wnd, 0, -1);
    }
    ns.replace_selection(wnd, buffer.Text());
    ns.set_modified(wnd, true);
    return EDIT_FILE_DONE;
}

bool OEdit::SaveToFile(const std::string& path) {
    if (wnd == 0) return false;
    // A wrapping field's lines are written as the user sees them.
    const bool wraps = (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL);
    const std::string text = wraps ? native().shown_text(wnd) : native().text(wnd);
    return WriteTextFile(path, text);
}

char32_t OEdit::BindingChar(const NativeKey& key) {
    if (!key.text.empty() && key.text.front() < 32) return key.text.front();
    // Masking with 0x1F turns a letter's key code into its control character: A is 0x41 and gives
    // 1, Z is 0x5A and gives 26. Shift plays no part here; it reaches the lookup through the
    // modifiers.
    if ((key.mods & (KM_CTRL | KM_ALT)) && key.vk >= 0x41 && key.vk <= 0x5A) return static_cast<char32_t>(key.vk & 0x1F);
    switch (key.vk) {
    case VK_RETURN: return 13;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
    case VK_ESCAPE: return 27;
    default: break;
    }
    return key.text.empty() ? 0 : key.text.front();
}

const KeyBindingTable* OEdit::ActiveBindings() const {
    if (bindings) return bindings;
    const ItemResources* r = FindResources();
    return r ? r->bindings.get() : nullptr;
}

bool OEdit::on_key(const NativeKey& key, NativeWnd target) {
    // Releases and keys aimed at another window are left alone; false means the key was not
    // handled here.
    if (!key.down || target != wnd || wnd == 0) return false;
    const char32_t ch = BindingChar(key);
    if (ch == 0) return false;
    bool taken = false;
    if (const KeyBindingTable* table = ActiveBindings()) {
        if (const TextKeyBinding* b = table->Lookup(ch, KeyModsFromNative(key.mods))) {
            TextActionRequest request;
            request.action = b->action;
            (void)PerformAction(b->action, &request);
            // A bound key counts as taken even when its action answers -1, so a refused action
            // does not let the key through as typing.
            taken = true;
        }
    }
    if (ch != 13 || !(options & EO_RETURN_NOTIFY) || wnd == 0) return taken;
    // The parent hears of Return after the field has done its part, so the
    // field's part is done here.
    if (!taken) {
        if (style & ES_MULTILINE) {
            if (IsEditable()) {
                native().replace_selection(wnd, "\n");
                (void)SendCommandToParent(NC_CHANGE);
            }
        } else {
            (void)SendCommandToParent(NC_ACCEPT);
        }
    }
    // The action or the notification above may have destroyed the window, in which case on_destroy
    // has set wnd to 0 and nothing more is sent. A read-only multi-line field inserts nothing but
    // still reports Return.
    if (wnd != 0) (void)SendCommandToParent(NC_RETURN);
    return true;
}

int OEdit::PerformAction(int action, TextActionRequest* request) {
    if (wnd == 0) return -1;
    NativeSystem& ns = native();
    const NativeSel sel = Selection();
    // The end of the selection stands for the caret throughout, so with 3 to 7 selected the
    // motions start from 7.
    const int e = sel.end;
    const auto caret_to = [&](int pos) { ns.select_text(wnd, pos, pos); };
    // Deletes by selecting: the selection collapses to the caret, the move extends it to the
    // line's start or end, and that stretch is cleared.
    const auto clear_from_caret = [&](NativeCaretMove move) {
        if (!IsEditable()) return -1;
        caret_to(e);
        ns.text_move(wnd, move, true);
        (void)ns.text_op(wnd, NativeTextOp::clear);
        return 0;
    };
    // A caller without a request gets a local one, so the cases below can store results without
    // testing for null; those results are then dropped.
    TextActionRequest none;
    if (!request) {
        none.action = action;
        request = &none;
    }
    // Case labels must be constants, so the action names are turned into numbers at compile time
    // and a name costs nothing at run time.
    switch (action) {
    case TextAction("inputfield-accept"): (void)SendCommandToParent(NC_ACCEPT); return 0;
    case TextAction("text-backward-word"): caret_to(PreviousWordStart(e)); return 0;
    case TextAction("text-beginning"): caret_to(0); return 0;
    case TextAction("text-beginning-of-line"):
        caret_to(e);
        ns.text_move(wnd, NativeCaretMove::line_start, false);
        return 0;
    case TextAction("text-clear-selection"):
        if (!IsEditable()) return -1;
        (void)ns.text_op(wnd, NativeTextOp::clear);
        return 0;
    case TextAction("text-copy-selection"):
        if (IsPassword()) return -1;
        (void)ns.text_op(wnd, NativeTextOp::copy);
        return 0;
    case TextAction("text-cut-selection"):
        if (IsPassword() || !IsEditable()) return -1;
        (void)ns.text_op(wnd, NativeTextOp::cut);
        return 0;
    case TextAction("text-delete-all"):
        if (!IsEditable()) return -1;
        DeleteAll();
        return 0;
    case TextAction("text-delete-backward-word"):
        if (!IsEditable()) return -1;
        ns.select_text(wnd, PreviousWordStart(e), e);
        (void)ns.text_op(wnd, NativeTextOp::clear);
        return 0;
    case TextAction("text-delete-to-beginning-of-line"): return clear_from_caret(NativeCaretMove::line_start);
    case TextAction("text-delete-to-end-of-line"): return clear_from_caret(NativeCaretMove::line_end);
    case TextAction("text-deselect"): caret_to(e); return 0;
    case TextAction("text-end"): caret_to(-1); return 0;
    case TextAction("text-end-of-line"):
        caret_to(e);
        ns.text_move(wnd, NativeCaretMove::line_end, false);
        return 0;
    case TextAction("text-fill"):
    case TextAction("text-indent"):
    case TextAction("text-unindent"): request->action = action; return FormatSelection(*request);
    case TextAction("text-forward-word"): caret_to(NextWordStart(e)); return 0;
    case TextAction("text-get-selection"): return GetSelectionRequest(*request);
    case TextAction("text-get-selection-position"): return GetSelectionPositionRequest(*request);
    case TextAction("text-get-text"):
        if (IsPassword()) return -1;
        request->text1 = GetText();
        request->result_flags |= TAR_TEXT1;
        return 0;
    case TextAction("text-next-page"): ns.scroll_lines(wnd, GetVisibleLines()); return 0;
    case TextAction("text-paste"):
        if (!IsEditable()) return -1;
        (void)ns.text_op(wnd, NativeTextOp::paste);
        return 0;
    case TextAction("text-previous-page"): ns.scroll_lines(wnd, -GetVisibleLines()); return 0;
    case TextAction("text-save-to-file"): {
        const std::string* path = Argument(request, 0);
        if (!path) {
            (void)error_message(MSG_WARNING, CATMSG(41451), "text-save-to-file");
            return -1;
        }
        // SaveToFile does not look at the password style itself, so the refusal has to happen
        // before the call.
        if (IsPassword()) return -1;
        return SaveToFile(*path) ? 0 : -1;
    }
    // Positive counts move the view towards the end, as in text-next-page. Scrolling the text down
    // therefore takes -1, which brings earlier lines into view.
    case TextAction("text-scroll-down"): ns.scroll_lines(wnd, -1); return 0;
    case TextAction("text-scroll-up"): ns.scroll_lines(wnd, 1); return 0;
    case TextAction("text-select-all"): SelectAll(); return 0;
    case TextAction("text-set-selection-position"):
        // The handler names the action in its warning by indexing with request->action, so the
        // field is set here whatever the caller left in it.
        request->action = action;
        return SetSelectionPositionRequest(*request);
    case TextAction("text-undo"):
        if (!IsEditable()) return -1;
        (void)ns.text_op(wnd, NativeTextOp::undo);
        return 0;
    case TextAction("text-spellcheck"):
        if (IsPassword()) return -1;
        SpellCheck();
        return 0;
    default: return -1;
    }
}

void OEdit::SetFocus() {
    if (frame) frame->MakeCurrent();
    if (wnd == 0) return;
    native().set_focus(wnd);
    // A one-line field selects its whole text on focus so that typing replaces it; a multi-line
    // field keeps its caret and selection.
    if (!(style & ES_MULTILINE)) native().select_text(wnd, 0, -1);
}

void OEdit::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

NativeSel OEdit::Selection() const { return wnd != 0 ? native().text_selection(wnd) : NativeSel{}; }
void OEdit::SetSelectionRange(int start, int end) {
    if (wnd != 0) native().select_text(wnd, start, end);
}
void OEdit::SetModified(bool on) {
    if (wnd != 0) native().set_modified(wnd, on);
}
bool OEdit::IsModified() const { return wnd != 0 && native().is_modified(wnd); }
