/*
 * Keeps the registered frames in one list per type and opens, finds, updates and closes them
 * through those lists. Engine events and commands collect update bits with AddUpdate; UpdateAll
 * then shows them to the live frames in one pass, switching the engine's current folder to the
 * folder of the frame being drawn. OpenDialog goes from the type table to an open frame, then to
 * the precondition, and last to the registered maker. Loops that may close frames run over a
 * copied list and ask OFrame::IsDeleted before touching an entry.
 */
#include "wingui/frames/framedb.h"

#include <algorithm>
#include <array>
#include <vector>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/folder/folder_state.h"
#include "shell/option_list.h"
#include "shell/transport_env.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/profhelp.h"
#include "wingui/items/manager.h"

namespace {

// What must hold before a dialog of a type opens.
enum class Needs {
    nothing,
    current_frame,
    compose_or_message,
    compose,
    online_book,   // connected, no UUCP, then a current frame
    main_frame,
};

struct TypeRow {
    int type;
    const char* name;
    Needs needs;
    int registers_as;   // the type its frames register under (0: its own)
};

// The types the "dialog" command knows by name.
constexpr TypeRow type_rows[] = {
    {1, "Aliases", Needs::current_frame, 0},
    {2, "Attachments", Needs::compose_or_message, 0},
    {3, "Browser", Needs::online_book, 0},
    {4, "CompAliases", Needs::compose, 0},
    {7, "Compose", Needs::nothing, 0},
    {9, "Envelope", Needs::current_frame, 0},
    {12, "Fonts", Needs::nothing, 0},
    {13, "Headers", Needs::current_frame, 0},
    {14, "Help", Needs::nothing, 0},
    {15, "Main", Needs::nothing, 0},
    {17, "Variables", Needs::nothing, 0},
    {18, "Message", Needs::nothing, 0},
    {20, "Colors", Needs::nothing, 0},
    {21, "Dates", Needs::main_frame, 0},
    {22, "Search", Needs::main_frame, 0},
    {23, "Pinup Message", Needs::nothing, 0},
    {24, "Printer", Needs::nothing, 0},
    {25, "Save", Needs::nothing, 0},
    {27, "SearchReplace", Needs::compose, 0},
    {28, "Sort", Needs::nothing, 0},
    {30, "Templates", Needs::nothing, 0},
    {31, "Toolbox", Needs::nothing, 0},
    {33, "AddFolder", Needs::nothing, 0},
    {34, "RemoveFolder", Needs::nothing, 0},
    // The compose options frame registers under type 6: the search for an
    // open one looks there, so that a second "dialog CompOptions" raises it.
    {35, "CompOptions", Needs::compose, 6},
    {36, "DynamicHdrs", Needs::nothing, 0},
    {37, "ReopenFolders", Needs::nothing, 0},
    {38, "NewFolder", Needs::nothing, 0},
    {40, "RenameFolder", Needs::nothing, 0},
    {41, "Filters", Needs::nothing, 0},
    {42, "Functions", Needs::nothing, 0},
    {46, "FunctionsHelp", Needs::nothing, 0},
    {54, "About", Needs::current_frame, 0},
    {56, "SyncSpools", Needs::nothing, 0},
    {57, "SyncEdit", Needs::nothing, 0},
    {58, "Signature", Needs::nothing, 0},
};

// Null for a type without a name, such as FT_PAGER (19). OpenDialog then skips the precondition
// and goes by the registered maker alone.
const TypeRow* row_of(int type) {
    for (const TypeRow& r : type_rows)
        if (r.type == type) return &r;
    return nullptr;
}

bool opens_nothing(int type) {
    switch (type) {
    case 7: case 12: case 14: case 15: case 18: case 20: case 23: case 36: case 37: case 46: return true;
    default: return false;
    }
}

// A null frame is in no type list, so the result of GetCurrent can be passed unchecked.
bool in_types(const OFrame* f, std::initializer_list<int> types) {
    return f && std::find(types.begin(), types.end(), f->type) != types.end();
}

// Whether the type's precondition holds; shows its message when not.
bool precondition_holds(Needs needs) {
    OFrame* cur = OFrame::GetCurrent();
    switch (needs) {
    case Needs::nothing: return true;
    // This refusal shows no message; OpenDialog just answers -1.
    case Needs::current_frame: return cur != nullptr;
    case Needs::compose_or_message:
        if (in_types(cur, {FT_COMPOSE, FT_MESSAGE})) return true;
        error_message(MSG_ERROR, "This dialog is only available from a Compose or Message Window");
        return false;
    case Needs::compose:
        if (in_types(cur, {FT_COMPOSE})) return true;
        error_message(MSG_ERROR, "This dialog is only available from a Compose Window");
        return false;
    case Needs::online_book:
        // Only the presence of the variable counts here; an empty value passes.
        if (get_var("connected") == nullptr || using_uucp()) {
            error_message(MSG_ERROR, "Cannot access address browser when disconnected.");
            return false;
        }
        return cur != nullptr;
    case Needs::main_frame:
        if (gui_state().main_frame) return true;
        error_message(MSG_WARNING, "There is no open mail folder to search ");
        return false;
    }
    return false;
}

// Runs a frame that is shown modally when it is modal or a modal loop
// already runs; its modal result, else 0.
int run_if_modal(OFrame* f) {
    if (OFrame::IsDeleted(f) || !f->window) return 0;
    // While a modal loop runs, input is limited to its window. A frame opened from there needs a
    // loop of its own to get input, even when it is not modal itself.
    if (f->IsModal() || gui_state().modal_window) return f->window->RunModalLoop();
    return 0;
}

}  // namespace

OFrameDb::OFrameDb() : folder(folder_state().current_folder) {}

void OFrameDb::Register(int type, OFrame* frame) {
    if (type < 0 || type >= FRAME_TYPES) return;
    std::list<OFrame*>& l = slots_[type];
    // A second registration is ignored, so a frame keeps its place in the order, which FrameTitle
    // turns into its number.
    if (std::find(l.begin(), l.end(), frame) == l.end()) l.push_back(frame);
}

void OFrameDb::Unregister(OFrame* frame) {
    // Looks through all slots because a frame may be registered under another type number than the
    // one it was opened by, as type 35 is under 6.
    for (auto& l : slots_) l.remove(frame);
}

OFrame* OFrameDb::FindByParent(int type, const OFrame* parent) const {
    // A null parent is a valid key: it finds the first frame of the type that has no parent.
    for (OFrame* f : Frames(type))
        if (f->parent_frame == parent) return f;
    return nullptr;
}

int OFrameDb::FindType(std::string_view name) const {
    for (const TypeRow& r : type_rows)
        if (ci_strcmp(r.name, name) == 0) return r.type;
    return 0;
}

std::string_view OFrameDb::TypeName(int type) const {
    const TypeRow* r = row_of(type);
    return r ? r->name : "";
}

std::string OFrameDb::FrameTitle(const OFrame& frame) const {
    std::string title(TypeName(frame.type));
    if (title.empty() || frame.type < 0 || frame.type >= FRAME_TYPES) return title;
    const std::list<OFrame*>& l = slots_[frame.type];
    // A lone frame gets the bare name. With three compose frames registered, the second is
    // "Compose <2>"; when the first one goes, the same frame becomes "Compose <1>".
    if (l.size() >= 2) {
        int pos = 1;
        for (OFrame* f : l) {
            if (f == &frame) break;
            ++pos;
        }
        title += " <" + std::to_string(pos) + ">";
    }
    return title;
}

WinItem* OFrameDb::FindItem(int item_id) const {
    OFrame* cur = OFrame::GetCurrent();
    // Item ids are counted from the resource id, so two frames of one resource can hold the same
    // id. The current frame is searched first so that its own item wins.
    if (cur && cur->root_pane)
        if (WinItem* item = cur->root_pane->FindChildById(item_id)) return item;
    for (OFrame* f : Frames(0))
        if (f != cur && f->root_pane)
            if (WinItem* item = f->root_pane->FindChildById(item_id)) return item;
    return nullptr;
}

void OFrameDb::AddUpdate(std::uint32_t bits, msg_folder* f) {
    pending_ |= bits;
    if (f) folder = f;
}

void OFrameDb::UpdateAll(std::uint32_t bits) {
    // The bits stay in pending_ over restarts, so frames drawn before a bit was added get it in
    // the next pass.
    pending_ |= bits;
    if (passes_running_ > 0) {
        // Asked from inside a pass (a pane that ran a command): the pass
        // starts again with the new bits rather than a pass inside a pass.
        updating_ = false;
        return;
    }
    ++passes_running_;
    FolderState& fs = folder_state();
    // With UPDATE_RESTARTS at 3 the frames are gone through at most four times; the fourth pass
    // ignores restart requests, which keeps two frames that keep asking from looping forever.
    for (int restarts = 0;; ++restarts) {
        updating_ = true;
        const bool last = restarts == UPDATE_RESTARTS;
        bool restart = false;
        // Frames deleted during the pass stay valid memory until the next
        // refresh; those no longer live are passed over.
        for (OFrame* f : Frames(0)) {
            if (OFrame::IsDeleted(f)) continue;
            // Done before UpdateDisplay, so IsFolderChanged tells the frame there that the
            // database's folder has moved on.
            if (!(f->flags & FF_OWN_FOLDER)) f->folder = folder;
            if (msg_folder* shown = f->GetFolder()) {
                fs.current_folder = shown;
                folder_data().UpdateTitleIfFlagged(*shown);
            }
            f->UpdateDisplay(pending_);
            // UpdateDisplay may have destroyed the frame. For a live one the new folder_shown
            // makes IsFolderChanged false until the folder changes again.
            if (!OFrame::IsDeleted(f)) {
                f->pending = 0;
                f->folder_shown = f->folder;
            }
            if (!updating_ && !last) {
                restart = true;
                break;
            }
        }
        if (!restart) break;
    }
    pending_ = 0;
    // Stands after the loop, so that a restarted pass still finds the collected folder data.
    folder_data().ClearAll();
    updating_ = false;
    --passes_running_;
    // The pass left the current folder at that of the last frame drawn; the main frame's folder is
    // put back.
    if (OFrame* main = gui_state().main_frame)
        if (msg_folder* f = main->GetFolder()) fs.current_folder = f;
}

void OFrameDb::BroadcastSelection(const OFrame* from, std::string_view text) {
    // A copy, since following the selection may close frames and change the original list.
    const std::list<OFrame*> live = gui_state().frames;
    for (OFrame* f : live)
        if (f != from && !OFrame::IsDeleted(f)) f->FollowSelection(text);
}

void OFrameDb::NotifyFolderChanged(const msg_folder* f) {
    const std::list<OFrame*> live = gui_state().frames;
    for (OFrame* fr : live)
        if (!OFrame::IsDeleted(fr) && fr->GetFolder() == f) fr->OnFolderChanged();
}

void OFrameDb::CloseAll() {
    // Destroy only queues the deletion, so the pointers in the copy stay valid; the check passes
    // over frames that an earlier Destroy took along.
    for (OFrame* f : Frames(0))
        if (!OFrame::IsDeleted(f)) f->Destroy();
}

void OFrameDb::InvalidateAll() {
    for (OFrame* f : Frames(0))
        if (!OFrame::IsDeleted(f) && f->IsShown() && f->window && !f->window->mdi && f->window->wnd)
            native().repaint(f->window->wnd);
    if (OMdiFrameWnd* m = gui_state().main_window; m && m->wnd) native().repaint(m->wnd);
}

int OFrameDb::OpenDialog(int type) {
    if (type <= 0 || type >= FRAME_TYPES) return -1;
    OFrame* cur = OFrame::GetCurrent();
    OFrame* parent = cur && cur->OwnsFrameType(type) ? cur : nullptr;
    const TypeRow* row = row_of(type);
    const int search = row && row->registers_as ? row->registers_as : type;
    // The search comes before the precondition, so a dialog already open is raised even where a
    // new one would be refused. For type 35 it looks in slot 6. The parent is part of the key: two
    // frames that own the type can each have their own dialog.
    if (OFrame* existing = FindByParent(search, parent)) {
        existing->Show();
        return run_if_modal(existing);
    }
    if (row && !precondition_holds(row->needs)) return -1;
    // These names only raise a frame that other code made.
    if (row && opens_nothing(type)) return 0;
    const DialogMaker& maker = makers_[type];
    // A maker with run handles its dialog to the end, so no frame is shown here and its result is
    // passed on.
    if (maker.run) return maker.run();
    if (!maker.make_frame) return 0;
    OFrame* made = maker.make_frame();
    if (!made) return 0;
    made->Show();
    return run_if_modal(made);
}

void OFrameDb::RegisterMaker(int type, DialogMaker maker) {
    if (type > 0 && type < FRAME_TYPES) makers_[type] = std::move(maker);
}

std::list<OFrame*> OFrameDb::Frames(int type) const {
    // Any type outside 1 to 59 gives all frames. The list is a copy, so callers may register or
    // remove frames while they walk it.
    if (type > 0 && type < FRAME_TYPES) return slots_[type];
    std::list<OFrame*> all;
    for (const auto& l : slots_) all.insert(all.end(), l.begin(), l.end());
    return all;
}

OFrameDb& frame_db() { return ov_state<OFrameDb>(); }
