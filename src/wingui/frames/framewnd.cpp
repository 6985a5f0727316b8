/*
 * Ties frames to native windows: events from the native layer arrive at a window object, which
 * turns them into commands, layout or focus changes of its frame. OFrameWindow holds what both
 * kinds share, OFrameWnd is a window of its own, and OMdiChildWnd lives inside the one
 * OMdiFrameWnd, which the first child creates on demand. Layout measures the root pane, places the
 * window and records its size for the limits. Modal loops nest and save the shared state in
 * gui_state (modal window, busy count) on entry, putting it back on exit. A zero wnd means that no
 * native window exists, and most operations then do nothing.
 */
#include "wingui/frames/framewnd.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "msgs/folder/folder_state.h"
#include "shell/option_list.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guitimer.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/winmenu.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/menupanel.h"
#include "wingui/items/toolbar.h"

namespace {

// The windows below `w`, each before its own children, in their order.
void collect_children(NativeWnd w, std::vector<NativeWnd>& out) {
    // Mnemonic handling depends on this order: the entry after a label is taken as the control
    // that the label names.
    for (NativeWnd c : native().children(w)) {
        out.push_back(c);
        collect_children(c, out);
    }
}

// Whether `text` marks `ch` as its mnemonic ("&" before it, any case; "&&"
// is an ampersand).
bool marks_mnemonic(std::string_view text, char ch) {
    // The first single "&" decides. In "Save && E&xit" the pair is stepped over and "&x" answers
    // for 'x' and 'X'. The loop stops one short of the end, so a trailing "&" marks nothing. The
    // casts keep tolower within its valid range for characters above 127.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1])) == std::tolower(static_cast<unsigned char>(ch));
    }
    return false;
}

// The character of a mnemonic key: a letter or a digit 1 to 9; 0 none.
char mnemonic_char(int vk) {
    // The virtual key codes of letters and digits equal their upper-case ASCII codes, so the code
    // is the character.
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(vk);
    if (vk >= '1' && vk <= '9') return static_cast<char>(vk);
    return 0;
}

// Frames with the same resource id share a name: resource id 12 gives "OrvexWnd12".
std::string window_class(const OFrame& f) { return "OrvexWnd" + std::to_string(f.resource_id); }

}  // namespace

// --- the common part ------------------------------------------------------

OFrameWindow::~OFrameWindow() {
    // The native window may outlive this object, so it must stop sending events here. It may also
    // be gone already, hence the check.
    if (wnd != 0 && native().exists(wnd)) native().set_events(wnd, nullptr);
}

bool OFrameWindow::IsZoomed() const { return wnd != 0 && native().is_maximized(wnd); }

void OFrameWindow::RequestClose() {
    OFrame& f = *frame;
    // The main frame leaves through the engine's quit command instead of being closed like a
    // dialog.
    if (f.type == FT_MAIN) {
        (void)f.ExecCommand("quit", 0);
        return;
    }
    // The command closes the current frame, so this frame and its folder have to be made current
    // first.
    f.MakeCurrent();
    if (msg_folder* folder = f.GetFolder()) folder_state().current_folder = folder;
    // Set before the command runs, because closing the frame ends its modal loop, which hands this
    // value to the caller.
    if (f.IsModal()) f.modal_result = 1;
    (void)f.ExecCommand("dialog -close", 0);
}

void OFrameWindow::Layout() {
    OFrame& f = *frame;
    // A minimised window keeps FU_RELAYOUT pending, so the layout is made up when it is visible
    // again.
    if (wnd == 0 || native().is_minimized(wnd)) return;
    const bool relayout = (f.pending & FU_RELAYOUT) != 0;
    NativeSize size{0, 0};
    if (f.root_pane) {
        SizeRequest req{10000, 10000, REQ_HEIGHT_STRETCHED | REQ_WIDTH_STRETCHED};
        if (relayout) req.flags |= REQ_RECOMPUTE;
        f.root_pane->GetPreferredSize(req);
        size = {req.width, req.height};
    }
    // A relayout makes the recorded size stale. Without one the measured size serves only to fill
    // the record the first time.
    if (relayout) recorded_valid = false;
    else size.cx += 1;
    const NativeSize window_size = native().window_size_for(wnd, size);
    // A maximised window keeps its geometry; only its panes are laid out again below.
    if (relayout && !native().is_maximized(wnd)) Place(window_size);
    if (relayout && f.root_pane) {
        // Read back after placing: the window may not have got the size asked for, and the root
        // pane has to fill what is really there.
        const NativeSize client = native().client_size(wnd);
        f.root_pane->SetGeometry({0, 0, client.cx, client.cy});
        f.root_pane->Layout();
        OMdiFrameWnd* m = gui_state().main_window;
        if (mdi && native().is_maximized(wnd) && m && m->wnd) {
            // The child area lays its maximised child out again only when
            // the main window's size changes: one pixel more, and back, so
            // that the main window keeps its size over many layouts.
            const NativeRect r = native().geometry(m->wnd);
            native().set_geometry(m->wnd, {r.left, r.top, r.right, r.bottom + 1});
            native().set_geometry(m->wnd, r);
        }
    }
    f.pending &= ~FU_RELAYOUT;
    if (!recorded_valid) {
        recorded = window_size;
        recorded_valid = true;
        ApplySizeLimits();
    }
}

void OFrameWindow::ApplySizeLimits() {
    if (wnd == 0 || !recorded_valid) return;
    const std::uint32_t fl = frame->flags;
    // A side without its flag is passed as 0. With a recorded size of 300 by 200 and both width
    // flags set, min and max are each {300, 0}: the width is fixed and the height left free.
    const NativeSize min{(fl & FF_FIX_MIN_WIDTH) ? recorded.cx : 0, (fl & FF_FIX_MIN_HEIGHT) ? recorded.cy : 0};
    const NativeSize max{(fl & FF_FIX_MAX_WIDTH) ? recorded.cx : 0, (fl & FF_FIX_MAX_HEIGHT) ? recorded.cy : 0};
    native().set_size_limits(wnd, min, max);
}

int OFrameWindow::RunModalLoop() {
    GuiState& g = gui_state();
    OFrame* f = frame;
    // Loops nest: the window of the outer loop is kept here and put back at the end.
    OFrameWindow* outer = g.modal_window;
    g.modal_window = this;
    // The modal frame must accept commands while an outer command keeps
    // the count up; the periodic check goes by the command depth instead,
    // which stays as it is.
    const int busy = g.busy_count;
    g.busy_count = 0;
    // A frame that ends the loop without setting a result answers 0. The end flag is cleared too,
    // since one left from an earlier run would stop the loop at once.
    f->modal_result = 0;
    f->flags &= ~FF_END_MODAL;
    if (busy > 0) native().set_cursor(NativeCursor::arrow);
    // The frame may be destroyed and even deleted (a refresh among the
    // events of one batch) before the loop sees it: its destructor leaves
    // the result here.
    ModalWait wait;
    // The wait record lives on this stack frame. The pointer to an earlier one is kept in case the
    // same window already runs a loop.
    ModalWait* outer_wait = modal_wait;
    modal_wait = &wait;
    native().push_input_mode(InputMode::only_window, wnd);
    native().run_loop([&] {
        // The end of the program ends every loop.
        if (OFrame::IsDeleted(f) || g.exiting) return false;
        return f->IsShown() && !(f->flags & FF_END_MODAL);
    });
    native().pop_input_mode();
    int result = 0;
    // The frame is gone, and this window with it, so neither may be touched: the result comes from
    // the wait record alone.
    if (wait.deleted) {
        result = wait.result;
    } else {
        // Destroyed or not, the frame is still valid memory here.
        result = f->modal_result;
        // Without this the window would keep a pointer to a local variable that ends with this
        // call.
        if (f->window) f->window->modal_wait = outer_wait;
        if (!OFrame::IsDeleted(f)) f->flags &= ~FF_END_MODAL;
    }
    g.modal_window = outer;
    // Puts the outer command's count back as it was, so that its own closing call to
    // window_wait_cursor still matches.
    if (busy > 0) {
        g.busy_count = busy;
        native().set_cursor(NativeCursor::wait);
    }
    return result;
}

bool OFrameWindow::TranslateKey(const NativeKey& key, NativeWnd target) {
    (void)target;
    // False hands the key on to normal processing. The tests below run from the most specific to
    // the loosest: Ctrl+Tab, the frame's key table, Escape, then mnemonics.
    if (!key.down) return false;
    OFrame& f = *frame;
    if (key.vk == VK_TAB && (key.mods & KM_CTRL) && !(key.mods & KM_ALT)) {
        OMdiFrameWnd* m = gui_state().main_window;
        if (!mdi || !m) return false;
        // The cast holds because mdi was tested above. Shift reverses the direction.
        m->ActivateNext(static_cast<const OMdiChildWnd*>(this), (key.mods & KM_SHIFT) != 0);
        return true;
    }
    // The frame's key table comes first: a bound key runs its command as
    // a menu choice does.
    if (const std::optional<int> id = f.accelerators.Lookup(key)) {
        (void)f.OnCommand(*id, NC_MENU, 0);
        return true;
    }
    // Reached only when the key table has no binding for Escape. The result is set before Close,
    // which may destroy the frame and end its modal loop.
    if (key.vk == VK_ESCAPE && key.mods == 0) {
        if (!f.IsCancellable()) return false;
        f.modal_result = 1;
        (void)f.Close();
        return true;
    }
    const char ch = mnemonic_char(key.vk);
    if (ch == 0) return false;
    // Without Alt a key typed into a field that takes characters is the
    // field's.
    if (!(key.mods & KM_ALT)) {
        const NativeWnd focused = native().focus();
        if (focused != 0 && (native().dialog_code(focused) & (DC_WANTCHARS | DC_WANTALLKEYS))) return false;
    }
    // Frames without a root pane window are searched from the frame's own window.
    const NativeWnd root = f.root_pane && f.root_pane->GetWnd() ? f.root_pane->GetWnd() : wnd;
    std::vector<NativeWnd> all;
    collect_children(root, all);
    for (size_t i = 0; i < all.size(); ++i) {
        const NativeWnd w = all[i];
        // Panes that are hidden or disabled do not take part, so a letter can be used again in
        // panes shown at different times.
        if (!native().is_visible(w) || !native().is_enabled(w)) continue;
        std::string text = native().text(w);
        // The text of an edit field can be long; the first 80 characters are enough to look for a
        // mnemonic.
        if (text.size() > 80) text.resize(80);
        if (!marks_mnemonic(text, ch)) continue;
        const unsigned code = native().dialog_code(w);
        // With "&To:" followed by a field, Alt+T moves the focus to the field and selects its
        // whole text (0 to -1). A label with nothing after it still uses up the key.
        if (code & DC_STATIC) {
            // A label names the control after it.
            if (i + 1 < all.size()) {
                const NativeWnd next = all[i + 1];
                native().set_focus(next);
                if (native().dialog_code(next) & DC_HASSETSEL) native().select_text(next, 0, -1);
            }
        } else if (code & DC_BUTTON) {
            native().click(w);
        } else {
            native().set_focus(w);
        }
        return true;
    }
    return false;
}

bool OFrameWindow::on_command(int id, int code, NativeWnd from) {
    // Window menu entries switch between frames and are tried first; an id they do not claim goes
    // to the frame.
    if (code == NC_MENU && RunWindowMenuCommand(id)) return true;
    return frame->OnCommand(id, code, from);
}

void OFrameWindow::on_init_menu(NativeMenu popup) {
    // The Window menu checks the entry of the frame it opens from.
    if (popup != 0 && popup == item_state().window_popup) {
        frame->MarkWindowMenuEntry();
        SyncWindowMenu();
        return;
    }
    // The frame's paste item can be chosen only while there is text to
    // paste.
    if (frame->paste_id <= 0) return;
    const bool text = native().clipboard_has_text();
    // The popup may belong to any of the frame's menu panes; the search ends at the first that
    // reports the item as its own.
    for (OFrameItem* pane : frame->panes)
        if (auto* m = dynamic_cast<OMenuPanel*>(pane); m && m->EnableCommand(popup, frame->paste_id, text)) return;
}

bool OFrameWindow::on_key(const NativeKey& key, NativeWnd target) { return TranslateKey(key, target); }

void OFrameWindow::on_size(int width, int height, int state) {
    // A minimised window has no useful client size, so the root pane keeps its last geometry.
    if (state != SIZE_MINIMIZED && frame->root_pane) frame->root_pane->SetGeometry({0, 0, width, height});
    frame->pending &= ~FU_RELAYOUT;
}

void OFrameWindow::on_close() { RequestClose(); }

void OFrameWindow::on_activate(bool active) {
    if (!active) {
        const NativeWnd focused = native().focus();
        restore_focus = 0;
        // Walks up from the focused window: the focus is remembered only if it lies inside this
        // window, else 0 stays and focus_item is used next time.
        for (NativeWnd p = focused; p != 0; p = native().parent(p))
            if (p == wnd) restore_focus = focused;
        return;
    }
    // The remembered control may have been destroyed while the window was inactive.
    if (restore_focus != 0 && native().exists(restore_focus)) native().set_focus(restore_focus);
    else if (frame->focus_item) frame->focus_item->SetFocus();
}

void OFrameWindow::on_drop_files(const std::vector<std::string>& paths) { (void)frame->OnDropFiles(paths); }

// The native window is already gone; the zero keeps later calls from using the dead handle.
void OFrameWindow::on_destroy() { wnd = 0; }

void OFrameWindow::on_timer(int id) { (void)gui_timer_fired(id); }

// --- top-level windows ----------------------------------------------------

std::uint32_t FrameWindowStyle(const OFrame& frame) {
    const std::uint32_t fl = frame.flags;
    const bool parent = frame.parent_frame != nullptr;
    const bool plain = (fl & FF_NO_CAPTION_BUTTONS) == 0;
    constexpr std::uint32_t fixed = NS_NO_MINIMIZE | NS_NO_MAXIMIZE | NS_NO_SIZING;
    std::uint32_t s = 0;
    // The first match decides: modal comes before popup, and popup before the parent test. A plain
    // frame with a parent only loses its minimise button, and one without a parent keeps all
    // buttons. FF_TOPMOST is added to whichever case was chosen.
    if (frame.IsModal()) s = NS_MODAL | fixed;
    else if (fl & FF_POPUP) s = plain ? 0 : NS_POPUP | fixed;
    else if (plain) s = parent ? NS_NO_MINIMIZE : 0;
    else s = parent ? NS_POPUP | fixed : NS_NO_MAXIMIZE | NS_NO_SIZING;
    if (fl & FF_TOPMOST) s |= NS_TOPMOST;
    return s;
}

bool OFrameWnd::Create() {
    NativeCreate c;
    c.kind = NativeKind::top_level;
    c.text = frame->GetCaption();
    c.style = FrameWindowStyle(*frame);
    c.name = window_class(*frame);
    // A parent whose deletion is queued or which has no window gives no owner.
    if (OFrame* p = frame->parent_frame; p && !OFrame::IsDeleted(p) && p->window) c.owner = p->window->wnd;
    wnd = native().create(c);
    if (wnd == 0) return false;
    native().set_events(wnd, this);
    return true;
}

NativeRect CenterSizeInRect(NativeSize size, const NativeRect& r) {
    // A 200 by 100 window in the rectangle 100,100 to 500,400 gets left 100 + (400 - 200) / 2 =
    // 200 and top 100 + (300 - 100) / 2 = 200. A window larger than the rectangle sticks out
    // evenly on both sides.
    const int left = r.left + (r.width() - size.cx) / 2;
    const int top = r.top + (r.height() - size.cy) / 2;
    return {left, top, left + size.cx, top + size.cy};
}

void OFrameWnd::Place(NativeSize size) {
    if (wnd == 0) return;
    OMdiFrameWnd* m = gui_state().main_window;
    const bool main_there = m && m->wnd;
    OFrame* parent = frame->parent_frame;
    NativeRect r;
    if ((frame->flags & FF_CENTRED) && main_there) {
        r = CenterSizeInRect(size, native().geometry(m->wnd));
    } else if (parent && !OFrame::IsDeleted(parent) && parent->window && parent->window->wnd) {
        r = CenterSizeInRect(size, native().geometry(parent->window->wnd));
    } else {
        const NativeSize screen = native().screen_size();
        const NativeRect bounds = main_there ? native().geometry(m->wnd) : NativeRect{0, 0, screen.cx, screen.cy};
        const NativeRect now = native().geometry(wnd);
        // Moves the window back by what sticks out, but not past 0. With a right bound of 1000 and
        // left at 700, a width of 400 sticks out by 100 and left becomes 600; a width of 1200
        // would give -200, so left is 0.
        const int over_x = std::max(0, now.left + size.cx - bounds.right);
        const int over_y = std::max(0, now.top + size.cy - bounds.bottom);
        const int left = std::max(0, now.left - over_x);
        const int top = std::max(0, now.top - over_y);
        r = {left, top, left + size.cx, top + size.cy};
    }
    native().set_geometry(wnd, r);
}

void OFrameWnd::Show() {
    if (wnd == 0) return;
    native().show(wnd, SHOW_NORMAL);
    native().raise(wnd);
    native().repaint(wnd);
}

void OFrameWnd::Destroy() {
    const NativeWnd w = wnd;
    // Cleared before the native call, since destroying sends events back to this object and they
    // must not find a dying handle.
    wnd = 0;
    if (w != 0) native().destroy(w);
}

void OFrameWnd::SetTitle(std::string_view text) {
    if (wnd != 0) native().set_text(wnd, text);
}

bool OFrameWnd::IsActive() const { return wnd != 0 && native().active_window() == wnd; }

// --- windows inside the main window ---------------------------------------

bool OMdiChildWnd::Create() {
    OMdiFrameWnd* m = CreateMainMdiWindow();
    if (!m || m->wnd == 0) return false;
    NativeCreate c;
    c.kind = NativeKind::mdi_child;
    c.parent = m->wnd;
    c.text = frame->GetCaption();
    c.name = window_class(*frame);
    if (frame->flags & FF_NO_CAPTION_BUTTONS) c.style |= NS_NO_MAXIMIZE | NS_NO_SIZING;
    // A compose frame cannot be maximised while the variable is set, whatever its value.
    if (frame->type == FT_COMPOSE && get_var("alternate_message") != nullptr) c.style |= NS_NO_MAXIMIZE;
    wnd = native().create(c);
    if (wnd == 0) return false;
    native().set_events(wnd, this);
    // Listed only once the native window exists; Destroy takes the entry out again.
    m->children.push_back(this);
    return true;
}

void OMdiChildWnd::Place(NativeSize size) {
    if (wnd == 0) return;
    const NativeRect r = native().geometry(wnd);
    native().set_geometry(wnd, {r.left, r.top, r.left + size.cx, r.top + size.cy});
}

void OMdiChildWnd::EnsureRoom(NativeSize size) {
    OMdiFrameWnd* m = gui_state().main_window;
    if (!m || m->wnd == 0) return;
    const NativeRect area = native().child_area(m->wnd);
    // Adds just what is lacking and never shrinks: a child of 700 by 300 in an area of 600 by 400
    // makes the main window 100 wider and leaves its height.
    const int grow_x = std::max(0, size.cx - area.width());
    const int grow_y = std::max(0, size.cy - area.height());
    if (grow_x == 0 && grow_y == 0) return;
    NativeRect r = native().geometry(m->wnd);
    r.right += grow_x;
    r.bottom += grow_y;
    native().set_geometry(m->wnd, r);
}

void OMdiChildWnd::Show() {
    if (wnd == 0) return;
    native().show(wnd, SHOW_NORMAL);
    native().raise(wnd);
    if (OMdiFrameWnd* m = gui_state().main_window; m && m->wnd) native().repaint(m->wnd);
    native().repaint(wnd);
}

void OMdiChildWnd::Destroy() {
    // Set first, so that activation events sent while the window goes down do not make the dying
    // frame current again.
    being_destroyed = true;
    if (OMdiFrameWnd* m = gui_state().main_window) {
        // The main window must hold no pointer to this child, as ActivateNext and the drop handler
        // follow them.
        std::erase(m->children, this);
        if (m->active_child == this) m->active_child = nullptr;
    }
    const NativeWnd w = wnd;
    wnd = 0;
    if (w != 0) native().destroy(w);
}

void OMdiChildWnd::SetTitle(std::string_view text) {
    if (wnd == 0) return;
    native().set_text(wnd, text);
    if (IsActive()) UpdateMainTitle();
}

bool OMdiChildWnd::IsActive() const {
    // This is the active child within the main window, whether or not the main window itself is in
    // front.
    OMdiFrameWnd* m = gui_state().main_window;
    return m && m->active_child == this;
}

void OMdiChildWnd::on_size(int width, int height, int state) {
    // The common handler clears the bit once the root pane has its new size. While this window or
    // the main window is minimised it is not called, so the relayout stays pending.
    frame->pending |= FU_RELAYOUT;
    OMdiFrameWnd* m = gui_state().main_window;
    const bool main_iconic = m && m->wnd && native().is_minimized(m->wnd);
    if (!main_iconic && state != SIZE_MINIMIZED) OFrameWindow::on_size(width, height, state);
}

void OMdiChildWnd::on_activate(bool active) {
    if (being_destroyed) return;
    if (!active) {
        OFrameWindow::on_activate(false);
        return;
    }
    GuiState& g = gui_state();
    g.dying_frame = nullptr;
    frame->MakeCurrent();
    frame->pending &= ~FU_RELAYOUT;
    if (g.main_window) g.main_window->active_child = this;
    UpdateMainTitle();
    // The focus comes last, when the frame is already the current one and its commands run in the
    // right context.
    OFrameWindow::on_activate(true);
}

// --- the main window ------------------------------------------------------

bool IsOnline() {
    const GuiState& g = gui_state();
    // A connection state once reported outranks the variable. Without one, an unset or empty
    // variable means offline.
    if (g.connected_seen) return g.connected_state;
    const char* v = get_var("connected");
    return v != nullptr && *v != '\0';
}

std::string MainWindowTitle(bool minimised, bool online, int messages, int new_messages) {
    // The counts show only when minimised: 12 messages with 3 new, online, give "12 / 3 new
    // (Online) Orvex"; a single old one offline gives "1 msg (Offline) Orvex". Negative counts are
    // shown as 0.
    if (!minimised) return std::string("Orvex 4.0") + (online ? " (Online)" : " (Offline)");
    const int n = std::max(0, messages);
    const int m = std::max(0, new_messages);
    std::string counts = m > 0 ? std::to_string(n) + " / " + std::to_string(m) + " new"
                               : std::to_string(n) + (n == 1 ? " msg" : " msgs");
    return counts + (online ? " (Online) " : " (Offline) ") + "Orvex";
}

NativeRect DefaultMainPlacement(NativeSize screen) {
    const int w = screen.cx, h = screen.cy;
    // One n-th of the screen is left free on each side. At 1024 by 768 n is 8, so the window
    // starts at 128,96 and is 7 * 1024 / 8 - 128 = 768 wide and 672 - 96 = 576 high.
    const int n = w == 640 ? 20 : w == 800 ? 10 : 8;
    const int left = w / n, top = h / n;
    const int width = (n - 1) * w / n - w / n;
    const int height = (n - 1) * h / n - h / n;
    return {left, top, left + width, top + height};
}

OMdiFrameWnd::~OMdiFrameWnd() {
    // The toolbar goes while its parent window still exists. Events are cut off below before the
    // window is destroyed, so none reaches this half-destroyed object.
    toolbar.reset();
    const NativeWnd w = wnd;
    wnd = 0;
    if (w != 0 && native().exists(w)) {
        native().set_events(w, nullptr);
        native().destroy(w);
    }
}

void OMdiFrameWnd::UpdateTitle() {
    if (wnd == 0) return;
    const msg_folder& f = current_folder();
    const bool minimised = native().is_minimized(wnd);
    native().set_text(wnd, MainWindowTitle(minimised, IsOnline(), f.mf_group.msg_cnt, f.mf_new));
    if (minimised) native().repaint(wnd);
}

void OMdiFrameWnd::MailDroppedFiles(const std::vector<std::string>& paths) {
    OFrame* main = gui_state().main_frame;
    if (!main || OFrame::IsDeleted(main)) return;
    (void)main->ExecCommand("mail", 0);
    // The mail command may not have brought up a compose window; the files are attached only if
    // one is the active child now, and are otherwise left alone.
    if (active_child && !OFrame::IsDeleted(active_child->frame) && active_child->frame->type == FT_COMPOSE) {
        (void)active_child->frame->OnDropFiles(paths);
        frame_db().UpdateAll(UB_ATTACHMENTS);
    }
}

void OMdiFrameWnd::ActivateNext(const OMdiChildWnd* after, bool backward) {
    if (children.empty()) return;
    const size_t n = children.size();
    auto it = std::find(children.begin(), children.end(), after);
    // An unknown window starts so that the first step lands on the first child going forward (n -
    // 1, then 0) or on the last going backward (0, then n - 1).
    const size_t at = it == children.end() ? (backward ? 0 : n - 1) : static_cast<size_t>(it - children.begin());
    for (size_t k = 1; k <= n; ++k) {
        // n is added before subtracting because size_t cannot go below zero. With three children,
        // backward from 0 visits 2, 1 and 0. Hidden children are passed over.
        OMdiChildWnd* c = children[backward ? (at + n - k % n) % n : (at + k) % n];
        if (c != after && c->wnd != 0 && native().is_visible(c->wnd)) {
            native().raise(c->wnd);
            return;
        }
    }
}

bool OMdiFrameWnd::on_command(int id, int code, NativeWnd from) {
    if (code == NC_MENU && RunWindowMenuCommand(id)) return true;
    // The toolbar's buttons and its folder combo run in the main frame.
    if (!toolbar || from == 0 || (from != toolbar->bar_wnd && from != toolbar->folder_combo)) return false;
    OFrame* main = gui_state().main_frame;
    if (!main || OFrame::IsDeleted(main)) return false;
    return main->OnCommand(id, code, from);
}

// Minimising and restoring arrive as size changes, and the title has another form for each.
void OMdiFrameWnd::on_size(int, int, int) { UpdateTitle(); }

void OMdiFrameWnd::on_close() {
    // Nothing is destroyed here: closing is a request that the quit command carries out, and
    // without a live main frame it does nothing.
    if (OFrame* main = gui_state().main_frame; main && !OFrame::IsDeleted(main)) (void)main->ExecCommand("quit", 0);
}

void OMdiFrameWnd::on_activate(bool active) {
    if (!active) {
        restore_focus = native().focus();
        return;
    }
    if (restore_focus != 0 && native().exists(restore_focus)) native().set_focus(restore_focus);
    UpdateTitle();
}

void OMdiFrameWnd::on_drop_files(const std::vector<std::string>& paths) { MailDroppedFiles(paths); }

OMdiFrameWnd* CreateMainMdiWindow() {
    GuiState& g = gui_state();
    if (g.main_window) return g.main_window;
    auto* m = new OMdiFrameWnd;
    NativeCreate c;
    c.kind = NativeKind::main_window;
    c.text = "Orvex";
    c.name = "OrvexMdiWnd";
    m->wnd = native().create(c);
    native().set_events(m->wnd, m);
    g.main_window = m;
    m->toolbar = std::make_unique<OToolBar>();
    // The main window works without its toolbar; when creation fails the pointer is reset, and
    // on_command tests for that.
    if (m->toolbar->Create(m->wnd, m, MAIN_TOOLBAR_SLOT)) m->toolbar->PlaceInBand(m->wnd);
    else m->toolbar.reset();
    if (!RestoreWindowPlacement(m->wnd, "MainWindowPos")) {
        native().set_geometry(m->wnd, DefaultMainPlacement(native().screen_size()));
        native().show(m->wnd, SHOW_NORMAL);
    }
    native().repaint(m->wnd);
    m->UpdateTitle();
    (void)BuildWindowMenu();
    return m;
}

void SaveWindowPlacement(NativeWnd w, std::string_view key) {
    if (w == 0 || !native().exists(w)) return;
    // Without a state file nothing is kept, and the next start uses the default placement.
    const std::optional<std::string> file = GetStateFile();
    if (!file) return;
    WindowPlacement p;
    p.show = native().is_minimized(w)   ? SHOW_MINIMIZED
             : native().is_maximized(w) ? SHOW_MAXIMIZED
                                        : SHOW_NORMAL;
    // The rectangle it goes back to, not the maximised one.
    const NativeRect r = native().normal_geometry(w);
    p.left = r.left;
    p.top = r.top;
    p.right = r.right;
    p.bottom = r.bottom;
    (void)WriteWindowPlacement(*file, key, p);
}

bool RestoreWindowPlacement(NativeWnd w, std::string_view key) {
    const std::optional<std::string> file = GetStateFile();
    if (!file) return false;
    const std::optional<WindowPlacement> p = ReadWindowPlacement(*file, key);
    // A missing file and a missing entry answer alike, so the caller falls back to its default
    // placement.
    if (!p) return false;
    // Setting the geometry of a maximised window would disturb that state, so only its show state
    // is applied.
    if (!native().is_maximized(w)) native().set_geometry(w, {p->left, p->top, p->right, p->bottom});
    // A placement kept while hidden would show nothing.
    native().show(w, p->show != SHOW_HIDE ? static_cast<int>(p->show) : SHOW_SHOW);
    return true;
}

void DestroyMainMdiWindow() {
    GuiState& g = gui_state();
    // The Window menu goes first, while the main window still exists. The pointer is cleared at
    // the end so that CreateMainMdiWindow can build a new one.
    DestroyWindowMenu();
    delete g.main_window;
    g.main_window = nullptr;
}

void UpdateMainTitle() {
    if (OMdiFrameWnd* m = gui_state().main_window) m->UpdateTitle();
}

// --- the wait cursor ------------------------------------------------------

void window_wait_cursor(bool on) {
    GuiState& g = gui_state();
    if (on) {
        // Calls nest: two "on" calls set the cursor once, and the arrow returns with the second
        // "off".
        if (g.busy_count++ == 0) native().set_cursor(NativeCursor::wait);
        return;
    }
    // An "off" without its "on" is ignored, so the count cannot fall below 0 and upset later
    // pairs.
    if (g.busy_count == 0) return;
    if (--g.busy_count == 0) {
        native().set_cursor(NativeCursor::arrow);
        DrainMessages();
    }
}

void DrainMessages() {
    native().push_input_mode(InputMode::drain);
    // Runs until no message is left. The input mode is pushed around the loop so that the mode in
    // force before comes back afterwards.
    while (native().pump()) {
    }
    native().pop_input_mode();
}

bool PeriodicCheckMayRun() {
    const GuiState& g = gui_state();
    // Both are needed: inside a modal loop the busy count is 0 although the outer command is still
    // running, and only the depth shows that.
    return g.command_depth == 0 && g.busy_count == 0;
}
