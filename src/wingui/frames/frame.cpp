/*
 * Carries a frame from construction to deferred deletion, with its selection text, the commands
 * run in it, its panes and its Window-menu entry. The constructor puts the frame on the live list
 * in GuiState, and IsDeleted searches that list by address, so a remembered pointer can be tested
 * before it is used. Input enters through OnCommand or a button; ExecCommand turns the selection
 * into a message set, runs the line on it, writes the result back and asks the frame database for
 * an update. Show builds the panes on first use, while Close either hides the frame or destroys
 * it. Destroy takes it off the live list at once, but outside program exit the memory stays until
 * a deferred call deletes it.
 */
#include "wingui/frames/frame.h"

#include <algorithm>
#include <cctype>

#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/report.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_list.h"
#include "shell/dyncond.h"
#include "shell/functions.h"
#include "shell/option_list.h"
#include "shell/refresh.h"
#include "uidefs/buttons.h"
#include "uisupp/ui_cmd.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/winmenu.h"
#include "wingui/items/cmdids.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/fldrlabel.h"
#include "wingui/items/fldrsel.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/manager.h"
#include "wingui/items/menupanel.h"
#include "wingui/items/paned.h"
#include "wingui/items/static.h"
#include "wingui/items/statusbar.h"
#include "wingui/items/rowcol.h"

namespace {

// Keeps a count raised for its lifetime, on every path out.
struct CountScope {
    explicit CountScope(int& n) : n_(n) { ++n_; }
    ~CountScope() { --n_; }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;
    int& n_;
};

// The wait cursor on for a scope.
struct WaitScope {
    WaitScope() { window_wait_cursor(true); }
    ~WaitScope() { window_wait_cursor(false); }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

// The message number the text begins with (its leading digits, or "^",
// "$", "."), 0 when it begins with none.
int leading_msg_number(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '^' || text[0] == '$' || text[0] == '.') return parse_msg_number(text.substr(0, 1));
    // For "12-15" the loop stops at the hyphen with n = 2, so only "12" is parsed. The cast keeps
    // characters above 127 from reaching isdigit as negative values.
    size_t n = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
    return n ? parse_msg_number(text.substr(0, n)) : 0;
}

void delete_frame(void* p) { delete static_cast<OFrame*>(p); }

// The routine of a frame's Window-menu entry: raises the frame.
void show_frame(void* data, ItemFrame&) {
    // The pointer was stored when the menu id was allocated, so it is looked up on the live list
    // before the frame is used.
    auto* f = static_cast<OFrame*>(data);
    if (!OFrame::IsDeleted(f)) f->Show();
}

}  // namespace

// A new frame starts on the engine's current folder and copies the selection of a live main frame.
// It joins the live list last, so GetCurrent below still answers with the frame that was current
// before it.
OFrame::OFrame(int frame_type, int resource) : type(frame_type), resource_id(resource) {
    GuiState& g = gui_state();
    g.dying_frame = nullptr;
    folder = folder_shown = folder_state().current_folder;
    if (g.main_frame && !IsDeleted(g.main_frame)) {
        // With this bit set GetSelection returns the copied text; without it, text standing in the
        // frame's message field would replace the copy.
        if (type == FT_MESSAGE) pending |= FU_SELECTION_SET;
        selection = g.main_frame->GetSelection();
    }
    // Having a parent means that Show centres this frame over it, that the parent's Destroy
    // destroys this frame too, and that no Window-menu entry is made.
    if (OFrame* cur = GetCurrent(); cur && cur->OwnsFrameType(type))
        parent_frame = !IsDeleted(g.active_frame) ? g.active_frame : g.main_frame;
    g.frames.push_back(this);
}

// Destroy has usually run before this, so some steps find their work done: removing an absent
// pointer from the list changes nothing, and a zero menu id ends RemoveWindowMenuItem at once.
OFrame::~OFrame() {
    GuiState& g = gui_state();
    // When deleting one frame leads to the deletion of another, the pointer stays on the outer
    // one, and only that one resets it below.
    if (!g.dying_frame) g.dying_frame = this;
    // The record of a waiting modal loop is reached through the window, so it must be filled in
    // before DestroyPanes deletes the window.
    if (window && window->modal_wait) {
        window->modal_wait->result = modal_result;
        window->modal_wait->deleted = true;
    }
    DestroyPanes();
    RemoveWindowMenuItem();
    frame_db().Unregister(this);
    g.frames.remove(this);
    if (g.active_frame == this) g.active_frame = nullptr;
    if (g.main_frame == this) g.main_frame = nullptr;
    if (g.dying_frame == this) g.dying_frame = nullptr;
    g.closing_by_command = false;
}

bool OFrame::IsMain() const { return gui_state().main_frame == this; }

void OFrame::MakeCurrent() { gui_state().active_frame = this; }

// Returns the active frame if it is live, else the main frame if that is live, else null, which
// callers have to expect.
OFrame* OFrame::GetCurrent() {
    GuiState& g = gui_state();
    if (g.active_frame && !IsDeleted(g.active_frame)) return g.active_frame;
    return g.main_frame && !IsDeleted(g.main_frame) ? g.main_frame : nullptr;
}

// Compares addresses and reads nothing through p, so p may point to a frame that is already gone.
// Null counts as deleted, and so does a frame whose Destroy has run although its memory still
// exists.
bool OFrame::IsDeleted(const OFrame* p) {
    if (!p) return true;
    const std::list<OFrame*>& live = gui_state().frames;
    return std::find(live.begin(), live.end(), p) == live.end();
}

// MakeCurrent comes first so that GetCurrent answers with this very frame; if the frame is no
// longer live, the main frame is remembered instead.
CurrentFrameGuard::CurrentFrameGuard(OFrame& frame) {
    frame.MakeCurrent();
    remembered_ = OFrame::GetCurrent();
}

// Makes the remembered frame active again after a command. If the command destroyed it, the active
// frame stays as it is; if the command only hid it, the main frame takes over when it is live.
CurrentFrameGuard::~CurrentFrameGuard() {
    GuiState& g = gui_state();
    OFrame* f = remembered_;
    if (OFrame::IsDeleted(f)) f = nullptr;
    if (f && !f->IsShown()) f = OFrame::IsDeleted(g.main_frame) ? nullptr : g.main_frame;
    if (f && f != g.active_frame) f->MakeCurrent();
}

// --- selection ------------------------------------------------------------

void OFrame::SetSelection(std::string_view text) {
    selection = std::string(text);
    // Until this bit is cleared, GetSelection ignores the message field, which may still show the
    // previous text.
    pending |= FU_SELECTION_SET;
    if (IsMain()) frame_db().BroadcastSelection(this, text);
}

void OFrame::FollowSelection(std::string_view text) {
    if (!(flags & FF_OWN_SELECTION)) SetSelection(text);
}

// Text typed in the message field replaces the stored selection, but not while a newly set
// selection waits to be displayed, since the old field text would overwrite it. An empty field
// leaves the stored selection alone.
std::string OFrame::GetSelection() {
    if (message_field && !(pending & FU_SELECTION_SET) && message_field->GetWnd() != 0) {
        std::string typed = native().text(message_field->GetWnd());
        if (!typed.empty()) selection = typed;
    }
    return selection;
}

// Indexes count from 0 and message numbers from 1, so index 4 becomes the selection "5".
void OFrame::SetSelectionToMsg(int index) { SetSelection(std::to_string(index + 1)); }

void OFrame::SetSelectionGroup(const msg_group& group) { SetSelection(msg_group_to_str(group)); }

// Fills the caller's set from the stored selection and moves the folder's current message to the
// number the text begins with: "12-15" sets mg_current to 11. An empty selection clears the set
// and leaves the current message where it is.
void OFrame::GetSelectionGroup(msg_group& group) {
    OMsgGroup g(0);
    // Once attached, the wrapper writes straight into the caller's set, so nothing has to be
    // copied back.
    g.Attach(group);
    if (selection.empty()) {
        g.Clear();
        return;
    }
    g.SetFromText(selection);
    if (const int n = leading_msg_number(selection); n > 0)
        if (msg_folder* f = GetFolder()) f->mf_group.mg_current = n - 1;
}

// --- commands -------------------------------------------------------------

bool OFrame::OnCommand(int id, int code, NativeWnd from) {
    // Answering true reports the command as handled, so input that arrives while the program is
    // busy is dropped and not offered elsewhere.
    if (gui_state().busy_count > 0) return true;
    CurrentFrameGuard guard(*this);
    // Callbacks and engine calls work on the global current folder, so it is set to this frame's
    // folder before any of them runs.
    if (msg_folder* f = GetFolder()) folder_state().current_folder = f;
    if (const CommandSlot* slot = command_ids().Find(id)) {
        slot->callback(slot->data, *this);
        return true;
    }
    // A pane's handler may add or remove panes. The loop therefore walks a copy and looks each
    // pointer up in the real list before calling it.
    const std::vector<OFrameItem*> offered = panes;
    for (OFrameItem* pane : offered)
        if (std::find(panes.begin(), panes.end(), pane) != panes.end() && pane->OnCommand(id, code, from))
            return true;
    return OCmdTarget::OnCommand(id, code, from);
}

// Both casts are unchecked: the data must be a ButtonItem and the frame an OFrame.
void OFrame::ButtonRoutine(void* button, ItemFrame& frame) {
    OnButtonCommand(*static_cast<const ButtonItem*>(button), static_cast<OFrame&>(frame));
}

void OFrame::OnButtonCommand(const ButtonItem& button, OFrame& frame) {
    frame.MakeCurrent();
    // The toggle comes before the script, so the script runs with the new state. A value of 0
    // passes 1; anything else, including the -1 of a failed evaluation, passes 0.
    if (button.type == BTN_TYPE_TOGGLE && button.value) {
        // A failed evaluation counts as true, as every condition's does.
        const int64_t v = dyncond_eval(button.value->text).value_or(-1);
        (void)dyncond_toggle(button.value->text, v == 0 ? 1 : 0);
    }
    std::string command = button.script.value_or("");
    // Besides returning the text, this call stores what was typed in the message field, and
    // ExecCommand later builds its message set from that stored text.
    const std::string sel = frame.GetSelection();
    // Only the main frame insists on a selection; another frame goes on without one.
    if (button.flags & BTN_NEEDS_MSGS) {
        if (frame.IsMain() && sel.empty()) {
            error_message(MSG_WARNING, "Select one or more messages.");
            return;
        }
        // A script that names a function gets the selection as its arguments: with "3-5" selected,
        // the function's name is followed by " 3-5". Other scripts run as written and receive the
        // messages through ExecCommand's set.
        if (!command.empty() && !sel.empty() && find_function(command)) command += " " + sel;
    }
    WaitScope wait;
    if (!command.empty()) {
        // EC_NO_REFRESH holds back the update inside ExecCommand, because one pass over all frames
        // follows below, after the folders have been refreshed.
        if (frame.type == FT_COMPOSE) frame.MakeCompositionCurrent();
        (void)frame.ExecCommand(command, EC_NO_REFRESH);
    }
    if (refresh_hooks().refresh_folders) refresh_hooks().refresh_folders();
    if (!IsDeleted(&frame)) frame.folder = folder_state().current_folder;
    frame_db().UpdateAll(UB_SELECTION);
}

// Runs one line with this frame's selection as its input set and returns the status of the run.
// The line may change the set, switch folders or destroy this very frame, so the steps after it
// test for that before they use the frame's data.
int OFrame::ExecCommand(std::string_view text, std::uint32_t exec_flags) {
    GuiState& g = gui_state();
    FolderState& fs = folder_state();
    WaitScope wait;
    SetStatusText("", 0);
    MakeCurrent();
    if (msg_folder* f = GetFolder()) fs.current_folder = f;
    // The current folder must not be null here, since the set is sized from its message count.
    OMsgGroup group(fs.current_folder->mf_group.msg_cnt);
    GetSelectionGroup(group.GetGroup());
    int status;
    {
        // The periodic check looks at this depth: it never refreshes inside
        // a command, even when a modal loop inside it accepts commands.
        CountScope depth(g.command_depth);
        status = ui_guarded_cmd_line(text, &group.GetGroup());
    }
    // A line run in the main frame may have switched folders, and the frame database takes over
    // the new one here. Lines run in other frames leave its folder as it was.
    if (IsMain()) frame_db().folder = fs.current_folder;
    const bool deleted = IsDeleted(this);
    // An empty result leaves the old selection standing unless EC_EMPTY_RESULT is given. A frame
    // of type FT_MESSAGE keeps its selection whatever the result.
    if (!deleted && type != FT_MESSAGE && (!group.IsEmpty() || (exec_flags & EC_EMPTY_RESULT)))
        SetSelectionGroup(group.GetGroup());
    frame_db().AddUpdate(UB_COMMAND_RAN, nullptr);
    if (!(exec_flags & EC_NO_REFRESH)) frame_db().UpdateAll(UB_TITLES);
    // The engine is left on the folder of the frame that remains: this one, or the main frame if
    // the line destroyed this one. With neither live, the folder stays as the line left it.
    OFrame* back = !deleted ? this : (IsDeleted(g.main_frame) ? nullptr : g.main_frame);
    if (back)
        if (msg_folder* f = back->GetFolder()) fs.current_folder = f;
    return status;
}

// An empty optional means that there was no live frame and the line did not run. The mask lets
// only EC_NO_REFRESH through, so EC_EMPTY_RESULT has no effect from here.
std::optional<int> frame_cmd_line(std::string_view line, std::uint32_t flags) {
    OFrame* f = OFrame::GetCurrent();
    if (!f) return std::nullopt;
    return f->ExecCommand(line, flags & EC_NO_REFRESH);
}

// --- display --------------------------------------------------------------

msg_folder* OFrame::GetFolder() const {
    // After Destroy the object may still be in use by a running command; it then answers with the
    // engine's current folder and not with its own stored pointer.
    return IsDeleted(this) ? folder_state().current_folder : folder;
}

void OFrame::UpdateDisplay(std::uint32_t bits) {
    msg_folder& cur = *folder_state().current_folder;
    const int count = cur.mf_group.msg_cnt;
    // After a change of folder or a new sort order the old numbers name other messages, so the
    // selection becomes the current message. Otherwise it is cleared when the folder is empty or
    // the text does not begin with a message number.
    if (count > 0 && (IsFolderChanged() || folder_data().NeedsResort(cur)) && cur.mf_group.mg_current >= 0)
        SetSelectionToMsg(cur.mf_group.mg_current);
    else if (count <= 0 || leading_msg_number(selection) == 0)
        SetSelection("");
    // The new bits join those already waiting, including the FU_SELECTION_SET that SetSelection
    // may have set just above, so the panes see both.
    pending |= bits;
    const std::vector<OFrameItem*> to_update = panes;
    for (OFrameItem* pane : to_update)
        if (std::find(panes.begin(), panes.end(), pane) != panes.end()) pane->Update(pending);
    if (pending & FU_RELAYOUT) RecalcLayout();
}

void OFrame::RecalcLayout() {
    if (window) window->Layout();
}

// The text goes to the main window whichever frame calls this, and is dropped while that window
// does not exist.
void OFrame::SetStatusText(std::string_view text, int pane) {
    OMdiFrameWnd* m = gui_state().main_window;
    if (!m || !m->wnd) return;
    native().set_status_text(m->wnd, pane, text);
}

// Asked by the constructor: a frame of one of these types, created while this frame is current,
// becomes its child.
bool OFrame::OwnsFrameType(int frame_type) const {
    switch (frame_type) {
    case 29: case 38: case 48: case 49: case 50: case 51: return true;
    default: return false;
    }
}

bool OFrame::IsCancellable() const {
    switch (type) {
    case 1: case 3: case 17: case 22: case 42: return true;
    default: return IsModal();
    }
}

// Without a window of its own the frame answers with the main window, so code that must touch only
// this frame's window uses FrameWnd, which gives 0 in that case.
NativeWnd OFrame::GetWnd() const {
    if (window) return window->wnd;
    OMdiFrameWnd* m = gui_state().main_window;
    return m ? m->wnd : 0;
}

NativeWnd OFrame::FrameWnd() const { return window ? window->wnd : 0; }

void OFrame::ClearRestoreState() {
    if (window) window->ClearRestoreState();
}

// For kinds 0 and 1 the result is 1 when next_msg_in_folder, going forward or backward, ends on a
// message other than the starting one, else 0. Kinds 2 to 4 give 0 and unknown kinds -1. With no
// selection the search starts at index 0.
int OFrame::MoveMessage(int kind) {
    if (kind == 2 || kind == 3 || kind == 4) return 0;
    if (kind != 0 && kind != 1) return -1;
    msg_folder* f = GetFolder();
    if (!f) return 0;
    const int start = selection.empty() ? 0 : f->mf_group.mg_current;
    return next_msg_in_folder(*f, start, kind == 0 ? 1 : -1) != start ? 1 : 0;
}

void OFrame::CloseOrIconify(std::string_view name) {
    // When the name stands in both variables, iconifying wins.
    if (var_has_word("autoiconify", name)) Iconify();
    else if (var_has_word("autodismiss", name)) (void)Close();
}

// The resource text comes first, then the caption set on the frame, then the default label of the
// resource id.
std::string OFrame::GetCaption() const {
    if (const ItemResources* r = item_state().item_resources.Get(resource_id); r && r->HasText()) return r->text;
    if (!caption.empty()) return caption;
    return std::string(ItemDefaultLabel(resource_id));
}

// --- showing, closing -----------------------------------------------------

void OFrame::EnsurePanes() {
    // A frame with FF_HIDE_ON_CLOSE keeps its panes when closed, so showing it again stops here.
    if (flags & FF_PANES_BUILT) return;
    BuildPanes();
    RecalcLayout();
    // The layout just done covers any request made by BuildPanes, so Show need not repeat it.
    pending &= ~FU_RELAYOUT;
    flags |= FF_PANES_BUILT;
    RecalcLayout();
    // A child window that the main window cannot show whole starts at the
    // origin of the child area, its size kept.
    OMdiFrameWnd* m = gui_state().main_window;
    if (window && window->mdi && window->wnd && m && m->wnd) {
        const NativeRect area = native().child_area(m->wnd);
        const NativeRect r = native().geometry(window->wnd);
        // In an area 800 wide, a window reaching from 500 to 900 crosses the right edge; it moves
        // to 0,0 and stays 400 wide.
        if (r.right > area.width() || r.bottom > area.height())
            native().set_geometry(window->wnd, {0, 0, r.width(), r.height()});
    }
}

void OFrame::Show() {
    EnsurePanes();
    if (root_pane && root_pane->layout_pending) root_pane->Layout();
    if (parent_frame && !IsDeleted(parent_frame) && window && window->wnd && parent_frame->window &&
        parent_frame->window->wnd) {
        // A child frame is centred at every Show, not just the first, so an earlier position is
        // not kept.
        const NativeRect r = native().geometry(window->wnd);
        native().set_geometry(window->wnd, CenterSizeInRect({r.width(), r.height()},
                                                            native().geometry(parent_frame->window->wnd)));
    }
    if (pending & FU_RELAYOUT) {
        RecalcLayout();
        pending &= ~FU_RELAYOUT;
    }
    // The panes prepare themselves before the window becomes visible.
    OnShow();
    if (window) window->Show();
    flags |= FF_SHOWN;
    AddWindowMenuItem();
}

void OFrame::OnShow() {
    const std::vector<OFrameItem*> shown = panes;
    for (OFrameItem* pane : shown) pane->OnFrameShow();
}

// Returns 1 only when an MDI child was destroyed; a frame that was not shown, was merely hidden or
// had a top-level window gives 0.
int OFrame::Close() {
    if (!IsShown()) return 0;
    GuiState& g = gui_state();
    // With the flag cleared first, a second Close arriving during the steps below returns at once.
    flags &= ~FF_SHOWN;
    RemoveWindowMenuItem();
    if (GetCurrent() == this && g.main_frame && !IsDeleted(g.main_frame)) g.main_frame->MakeCurrent();
    if (flags & FF_HIDE_ON_CLOSE) {
        if (window && window->wnd) native().show(window->wnd, SHOW_HIDE);
        if (window && window->mdi && g.main_window)
            g.main_window->ActivateNext(static_cast<const OMdiChildWnd*>(window));
        return 0;
    }
    // This must be read before Destroy, which deletes the object immediately at program exit.
    const bool was_mdi = window && window->mdi;
    Destroy();
    return was_mdi ? 1 : 0;
}

void OFrame::DestroyChildren() {
    // Destroy takes frames off the live list, and a child destroys its own children in turn, so
    // the loop walks a copy.
    const std::list<OFrame*> live = gui_state().frames;
    for (OFrame* f : live)
        if (f->parent_frame == this && !IsDeleted(f)) f->Destroy();
}

void OFrame::Destroy() {
    // Makes a repeated call do nothing, so the deletion is not scheduled twice.
    if (destroyed_) return;
    destroyed_ = true;
    GuiState& g = gui_state();
    DestroyChildren();
    flags &= ~FF_SHOWN;
    if (window && window->wnd) native().show(window->wnd, SHOW_HIDE);
    if (!g.exiting) RemoveWindowMenuItem();
    frame_db().Unregister(this);
    // No longer live: IsDeleted answers true from here on, while the
    // object stays valid memory for the command that may still run in it.
    g.frames.remove(this);
    // The active frame is cleared, not replaced, and GetCurrent then falls back to the main frame.
    // The main_frame pointer is reset only in the destructor, so its users have to ask IsDeleted
    // first.
    if (g.active_frame == this) g.active_frame = nullptr;
    if (g.exiting) delete this;
    else (void)defer_call(delete_frame, this);
}

// Each pane leaves the list and loses its frame pointer before it is deleted, so its destructor
// has no frame to call back into. The list is tested afresh on each turn, which allows for a
// deletion that removes further panes.
void OFrame::DestroyPanes() {
    while (!panes.empty()) {
        OFrameItem* pane = panes.back();
        panes.pop_back();
        pane->frame = nullptr;
        delete pane;
    }
    if (window) {
        window->Destroy();
        delete window;
        window = nullptr;
    }
    // The pane parent is only reset, as it is either the root itself or a container made under it.
    delete root_pane;
    root_pane = pane_parent = nullptr;
}

void OFrame::Iconify() {
    // Only a frame with a top-level window and no parent is minimized. Any other is closed, and if
    // that merely hid it, its Window-menu entry is put back so that the user can raise it again.
    if (window && !window->mdi && !parent_frame) {
        if (window->wnd) native().show(window->wnd, SHOW_MINIMIZED);
        return;
    }
    (void)Close();
    const std::list<OFrame*> registered = frame_db().Frames(type);
    if (std::find(registered.begin(), registered.end(), this) != registered.end()) AddWindowMenuItem();
}

// Exchanges the frame's window for one of the other kind while the panes live on. False means that
// nothing was exchanged: the main frame, no window, already the wanted kind, or a new window that
// could not be created.
bool OFrame::SetTopLevel(bool top_level) {
    if (type == FT_MAIN || !window) return false;
    if (top_level == !(flags & FF_MDI_CHILD)) return false;
    if (top_level) flags &= ~FF_MDI_CHILD;
    else flags |= FF_MDI_CHILD;
    DestroyChildren();
    OFrameWindow* old = window;
    OFrameWindow* made = top_level ? static_cast<OFrameWindow*>(new OFrameWnd(*this))
                                   : static_cast<OFrameWindow*>(new OMdiChildWnd(*this));
    if (!made->Create()) {
        delete made;
        // Flips the bit back to match the old window, which is still in place.
        flags ^= FF_MDI_CHILD;
        return false;
    }
    // The panes must move before the old window is destroyed, because destroying a native window
    // takes its child windows with it.
    if (root_pane && root_pane->GetWnd()) native().set_parent(root_pane->GetWnd(), made->wnd);
    if (old->wnd) native().set_text(made->wnd, native().text(old->wnd));
    // The destructor reports a modal result through the current window, so the new window has to
    // carry the waiting loop's record.
    made->modal_wait = old->modal_wait;
    // The frame's menu bar follows it to the new window.
    for (OFrameItem* pane : panes)
        if (auto* bar = dynamic_cast<OMenuBarPanel*>(pane)) bar->MoveToWindow(made->wnd);
    old->Destroy();
    delete old;
    window = made;
    if (root_pane) root_pane->command_window = made;
    pending |= FU_RELAYOUT;
    RecalcLayout();
    Show();
    return true;
}

// A failed creation leaves window null and the frame unregistered, so a later call can try again;
// with a window present the call does nothing.
void OFrame::CreateWindowObject() {
    if (window) return;
    // The frame's own record ("Screen" resources under its resource id)
    // says whether it is modal and gives its caption and colours.
    ItemState& items = item_state();
    items.item_resources.Resolve(resource_id, 0, RC_SCREEN, items.resource_data);
    if (ItemResources* r = items.item_resources.Get(resource_id)) {
        r->EnterColors(items.colors);
        if (r->IsModal()) flags |= FF_MODAL;
    }
    // Item ids count on from the frame's own: resource id 100 makes the next item 101. The order
    // in which items are created therefore decides which resources and pane names they match.
    WinItem::SetNextItemId(resource_id + 1);
    if (flags & FF_MDI_CHILD) window = new OMdiChildWnd(*this);
    else window = new OFrameWnd(*this);
    if (!window->Create()) {
        delete window;
        window = nullptr;
        return;
    }
    if (root_pane) root_pane->command_window = window;
    frame_db().Register(type, this);
}

// --- panes ----------------------------------------------------------------

void OFrame::AddPane(OFrameItem* item) {
    // DestroyPanes deletes every pointer in the list, so a pane listed twice would be deleted
    // twice.
    if (std::find(panes.begin(), panes.end(), item) == panes.end()) panes.push_back(item);
}

void OFrame::RecordEditId(int which, int command_id) {
    // Zero means not yet recorded: the first command id for cut, copy or paste stays, and later
    // ones are ignored, as is any other value of which.
    int* slot = which == 0 ? &cut_id : which == 1 ? &copy_id : which == 2 ? &paste_id : nullptr;
    if (slot && *slot == 0) *slot = command_id;
}

bool OFrame::AddAccelerator(std::string_view key, int command_id) {
    return accelerators.AddBinding(key, command_id);
}

void OFrame::RemoveAccelerator(int command_id) { accelerators.RemoveBinding(command_id); }

// Takes the item off the list without deleting it.
void OFrame::RemovePane(OFrameItem* item) {
    auto it = std::find(panes.begin(), panes.end(), item);
    if (it != panes.end()) panes.erase(it);
}

void OFrame::SetRootPane(OManager* container) {
    container->frame = this;
    // The window may be null at this point; CreateWindowObject sets the pointer again once it has
    // made one, and so does SetTopLevel after an exchange.
    container->command_window = window;
    root_pane = pane_parent = container;
}

OActionArea* OFrame::CreateActionArea(int button_count, int first_item_id) {
    ItemState& items = item_state();
    // The id is read before the area exists because the resource under that id decides which
    // container the area is created in.
    const int area_id = WinItem::GetNextItemId();
    bool vertical = false;
    // A vertical area goes under the root, beside the pane parent. When the two are the same
    // container there is no such place, and the area stays horizontal.
    if (pane_parent != root_pane && area_id >= 0) {
        items.item_resources.Resolve(area_id, pane_parent ? pane_parent->id : -1, RC_ACTION_AREA,
                                     items.resource_data);
        const ItemResources* r = items.item_resources.Get(area_id);
        vertical = r && r->IsVertical();
    }
    auto* area = new OActionArea(vertical ? root_pane : pane_parent, 0, vertical ? AA_ONE_PER_ROW : 0);
    if (vertical) area->min_size = {120, 0};
    // Renumbering after the area is created leaves the area's own id alone and affects only the
    // buttons; zero lets the count run on.
    if (first_item_id != 0) WinItem::SetNextItemId(first_item_id);
    area->AddBlankButtons(button_count);
    return area;
}

void OFrame::CreatePaneManager() {
    auto* root = new OFrameManager(this, 0, resource_id, window);
    SetRootPane(root);
    pane_parent = new OPanedWindow(root, 0);
}

// Needs pane_parent to be set, as CreatePaneManager does. The tests run in the order in which the
// panes are added to the column. With both label flags given, static_pane ends up as the one in
// the group box; a message pane without a registered maker is left out.
ORowColumn* OFrame::BuildStandardPanes(std::uint32_t pane_flags, std::uint32_t rc_flags) {
    const PaneMakers& makers = gui_state().pane_makers;
    auto* outer = new ORowColumn(pane_parent, rc_flags | RC_NO_WRAP);
    outer->AssignItemId();
    outer->SetResourceClass(pane_parent, RC_FOLDER_PANE);
    // One column that never wraps: a column offered the row's height would
    // put its second pane beside the first, out of sight.
    auto* inner = new ORowColumn(outer, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH);
    if (pane_flags & SP_LABEL) static_pane = new OStatic(inner, std::nullopt, SS_LEFT, 0, ADD_FILL_WIDTH);
    if (pane_flags & SP_GROUP_LABEL) {
        auto* group = new OGroupBox(inner, ADD_FILL_WIDTH);
        group->SetWidthAttach(ATTACH_FILL);
        static_pane = new OStatic(group, std::nullopt, SS_LEFT, 0, 0);
    }
    if (static_pane) static_pane->SetText("");
    if (pane_flags & SP_FOLDER_LABEL) (void)new OFolderLabel(inner, ADD_FILL_WIDTH);
    if (pane_flags & SP_FOLDER_SELECTOR) {
        auto* selector = new OFolderSelector(inner);
        if (selector->label) selector->label->SetWidthAttach(ATTACH_FILL);
    }
    if ((pane_flags & SP_MESSAGE_FIELD) && makers.message_field) (void)makers.message_field(*inner, ADD_FILL_WIDTH);
    if ((pane_flags & SP_MESSAGE_LABEL) && makers.message_label) (void)makers.message_label(*inner, 0);
    if (pane_flags & SP_STATUS_LINE) status_line = new OStatic(outer, std::string_view(), SS_RIGHT, 0, 0);
    return outer;
}

void OFrame::CreateStatusBar(std::string_view prefix) {
    auto* pane = new OStatusBarPane(root_pane);
    status_bar = pane->Bar();
    // The prefix "main" selects the variable "main_status_bar_fmt".
    pane->SetFormatVariable(prefix.empty() ? std::string("status_bar_fmt") : std::string(prefix) + "_status_bar_fmt");
}

// The pane of a pane-name entry: a child of the pane parent or of the root
// with that id first (items inside panes, such as a panel's buttons, take
// ids of their own that may equal a later pane's), else any item below the
// root.
WinItem* OFrame::FindPane(int item_id) const {
    for (const OManager* m : {static_cast<const OManager*>(pane_parent), static_cast<const OManager*>(root_pane)})
        if (m)
            for (WinItem* c : m->children)
                if (c->id == item_id) return c;
    return root_pane ? root_pane->FindChildById(item_id) : nullptr;
}

// Sets visibility only: panes named in the list are shown and the other entries of pane_names
// hidden, whatever the order of the words. An empty list changes nothing instead of hiding
// everything. The table ends at an entry with a null name.
void OFrame::ApplyPaneOrder(std::string_view list) {
    if (list.empty() || !pane_names || !root_pane) return;
    for (const PaneName* p = pane_names; p->name; ++p)
        if (WinItem* item = FindPane(p->item_id)) item->SetShown(lists_intersect(list, p->name, " ,"));
    pending |= FU_RELAYOUT;
    RecalcLayout();
}

// Moves the named panes to the front in the order of the list and leaves the rest behind them:
// children A B C D with the list "D, B" become D B A C. Unknown words and panes not directly under
// pane_parent are skipped without using up a position.
void OFrame::OrderPanes(std::string_view list) {
    if (!pane_names || !pane_parent) return;
    int position = 0;
    size_t at = 0;
    while (at < list.size()) {
        const size_t start = list.find_first_not_of(" ,", at);
        if (start == std::string_view::npos) break;
        size_t end = list.find_first_of(" ,", start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view word = list.substr(start, end - start);
        at = end;
        const PaneName* p = pane_names;
        while (p->name && word != p->name) ++p;
        if (!p->name) continue;
        WinItem* item = FindPane(p->item_id);
        if (!item || item->GetParent() != pane_parent) continue;
        pane_parent->RemoveChild(item);
        // A repeated word can carry the position past the end: a single child named twice comes
        // back with position 1 when no sibling is left, and the limit makes that 0.
        pane_parent->InsertChild(item, std::min(position, pane_parent->GetChildCount()));
        ++position;
    }
    if (position > 0) {
        pending |= FU_RELAYOUT;
        pane_parent->InvalidateLayout();
    }
}

// --- the Window menu ------------------------------------------------------

void OFrame::AddWindowMenuItem() {
    // A nonzero id means that the entry exists, so repeated calls to Show add no second one.
    if (IsModal() || parent_frame || window_menu_id != 0) return;
    const std::string title = frame_db().FrameTitle(*this);
    if (title.empty()) return;
    // Choosing the entry brings this id to OnCommand, which finds the slot and calls show_frame
    // with this pointer.
    const int id = command_ids().Allocate(show_frame, this);
    if (id < 0) return;
    window_menu_id = id;
    gui_state().window_menu.push_back({title, id, false});
    SyncWindowMenu();
}

void OFrame::RemoveWindowMenuItem() {
    if (window_menu_id == 0) return;
    std::erase_if(gui_state().window_menu,
                  [this](const GuiState::WindowMenuEntry& e) { return e.command_id == window_menu_id; });
    (void)command_ids().Free(window_menu_id);
    // Reset only now, because both the search for the entry and the release of the id need the old
    // value.
    window_menu_id = 0;
    SyncWindowMenu();
}

// Goes through the entries of all frames, so that only this frame's stays checked; a frame without
// an entry unchecks them all.
void OFrame::MarkWindowMenuEntry() {
    for (GuiState::WindowMenuEntry& e : gui_state().window_menu)
        e.checked = window_menu_id != 0 && e.command_id == window_menu_id;
}

// The trailing space lets calls follow one another to build a line word by word.
void AppendQuotedWord(std::string& line, std::string_view word) {
    line += command_word(word);
    line += ' ';
}
