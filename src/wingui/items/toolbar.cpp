/*
 * Builds a toolbar from a button list, paints it and runs its buttons. Build turns the buttons
 * into entries in list order, then ApplyButtons places the combo, sets the band's height and
 * repaints. RefreshEntry judges whether a changed button needs a repaint or a full Rebuild. A
 * mouse press remembers an entry's index, and a release over the same button sends its command id
 * to the owner. Entries hold raw pointers to their buttons, so an entry must go before its button
 * does. OShittyToolBar places the same bar in a frame's layout and refreshes buttons with that
 * frame's folder current.
 */
#include "wingui/items/toolbar.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "general/engine_record.h"
#include "msgs/folder/folder_state.h"
#include "shell/dyncond.h"
#include "shell/option_list.h"
#include "uidefs/buttons.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/cmdids.h"
#include "wingui/items/gdicache.h"
#include "wingui/items/images.h"
#include "wingui/items/manager.h"

namespace {

// The control ids of the bars, one per bar made.
struct ToolbarIds {
    int next = TOOLBAR_FIRST_ID;
};

constexpr int kLeft = 4;   // the first entry's left edge
constexpr int kTop = 2;    // the buttons' top edge
constexpr int kSeparatorWidth = 8;
constexpr int kComboWidth = 100;
constexpr int kComboMinHeight = 22;

// COLORREF keeps red in its low byte, NativeColor in bits 16 to 23, so the bytes are put in the
// other order: 0x0000FF becomes 0xFF0000.
NativeColor native_color(COLORREF c) {
    return static_cast<NativeColor>(RedOf(c)) << 16 | static_cast<NativeColor>(GreenOf(c)) << 8 |
           static_cast<NativeColor>(BlueOf(c));
}

// A condition's truth; a condition that fails to evaluate counts as true,
// as everywhere buttons read their conditions, and is reported once.
std::optional<bool> holds(const std::unique_ptr<DyncondWatch>& watch) {
    if (!watch) return std::nullopt;
    return EvalButtonCondition(*watch) != 0;
}

void run_button(void* button, ItemFrame& frame) { frame.RunButton(*static_cast<const ButtonItem*>(button)); }

int index_in(const ButtonList& list, const ButtonItem* button) {
    for (size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i].get() == button) return static_cast<int>(i);
    return -1;
}

bool contains(const NativeRect& r, NativePoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

const std::string& slot_name(int slot) {
    // The empty string is static because a reference to it is returned.
    static const std::string none;
    if (slot < 0 || static_cast<size_t>(slot) >= button_slot_count) return none;
    return button_state().slots[static_cast<size_t>(slot)];
}

}  // namespace

// --- making and building ----------------------------------------------------

OToolBar::~OToolBar() {
    // The bar leaves the list's views first, so no change to the list can reach it while it is
    // taken apart. Events are detached before the window is destroyed, which keeps on_destroy from
    // being called on a half-destroyed object.
    destroying = true;
    Unregister();
    StopTracking();
    ClearEntries();
    const NativeWnd w = bar_wnd;
    bar_wnd = 0;
    if (w != 0 && native().exists(w)) {
        native().set_events(w, nullptr);
        native().destroy(w);
    }
}

bool OToolBar::MakeBarWindow(NativeWnd parent) {
    NativeCreate params;
    params.kind = NativeKind::item;
    params.parent = parent;
    params.control_id = ov_state<ToolbarIds>().next++;
    params.style = NS_MOUSE;
    params.name = slot_name(slot).empty() ? std::string("toolbar") : slot_name(slot);
    bar_wnd = native().create(params);
    if (bar_wnd == 0) return false;
    native().set_events(bar_wnd, this);
    return true;
}

bool OToolBar::Create(NativeWnd parent, NativeEvents* owner, int bar_slot) {
    slot = bar_slot;
    owner_ = owner;
    if (!MakeBarWindow(parent)) return false;
    Build(get_button_list(slot_name(slot)), slot);
    return true;
}

void OToolBar::PlaceInBand(NativeWnd main) {
    band_main_ = main;
    if (bar_wnd != 0 && main != 0) native().set_top_band(main, bar_wnd, entries.empty() ? 0 : BarHeight());
}

void OToolBar::ComputeImageSize(const ButtonList& shown) {
    const std::string& name = slot_name(slot).empty() ? shown.name : slot_name(slot);
    const char* size = get_var(name + "_size");
    std::string chosen = prefix;
    for (const auto& b : shown.items) {
        // A file's image, a gap and the combo ask for no size.
        if (!b->icon || b->icon->find('.', 1) != std::string::npos || b->type == 4 || b->type == BTN_TYPE_SEPARATOR)
            continue;
        // The cell only grows and is kept between builds. An unset variable asks for 16 by 15 with
        // the prefix unchanged, "small" for the same cell with "sm_", "medium" for 24 by 24 with
        // "md_", and another value for 32 by 32 with the prefix unchanged.
        NativeSize& s = image_size;
        if (size == nullptr || std::strncmp(size, "small", 5) == 0) {
            if (s.cx < 16 || s.cy < 15) s = {16, 15};
            if (size != nullptr) chosen = "sm_";
        } else if (std::strncmp(size, "medium", 6) == 0) {
            if (s.cx < 24 || s.cy < 24) s = {24, 24};
            chosen = "md_";
        } else if (s.cx < 32 || s.cy < 32) {
            s = {32, 32};
        }
    }
    if (image_size == NativeSize{0, 0}) image_size = {32, 32};
    // The prefix is the one of the first build for the bar's life: images
    // of one bar never mix two sizes' files.
    if (!prefix_fixed) prefix = chosen;
}

void OToolBar::Build(ButtonList* shown, int bar_slot) {
    list = shown;
    slot = bar_slot;
    if (list && !list->items.empty()) {
        ComputeImageSize(*list);
        for (const auto& item : list->items) AddEntry(*item, *list);
    }
    prefix_fixed = true;
    ApplyButtons();
    Register(list);
}

void OToolBar::Register(ButtonList* shown) {
    // A bar is registered with at most one list; a different list replaces the old registration.
    // The views hold a plain pointer to the bar, so Unregister has to run before it dies.
    if (!shown || registered_ == shown) return;
    Unregister();
    std::vector<ButtonListView*>& views = GetListViews(*shown).toolbars;
    if (std::find(views.begin(), views.end(), this) == views.end()) views.push_back(this);
    registered_ = shown;
}

void OToolBar::Unregister() {
    if (!registered_) return;
    if (ButtonListViews* v = FindListViews(*registered_)) std::erase(v->toolbars, static_cast<ButtonListView*>(this));
    registered_ = nullptr;
}

void OToolBar::AddButton(ButtonItem& button, ButtonList& owning) {
    if (FindEntryByButton(&button)) return;
    AddEntry(button, owning);
    ApplyButtons();
}

void OToolBar::ButtonChanged(ButtonItem& button, const ButtonItem& old) {
    ToolbarEntry* e = FindEntryByButton(&button);
    // A new kind of entry, or a button that had none (its image had
    // failed), is built anew.
    if (!e || old.type != button.type) {
        Rebuild();
        return;
    }
    e->text = button.label.value_or(button.name);
    // An answer of 2 means another image is due and the entries are made again, which frees `e`;
    // it must not be used after that.
    if (RefreshEntry(e) == 2) Rebuild();
    else ApplyButtons();
}

void OToolBar::AddButton(ButtonItem& button) {
    if (FindEntryByButton(&button)) return;
    ButtonList* owning = get_button_list(button.list_name);
    if (!owning) return;
    AddEntry(button, *owning);
    ApplyButtons();
}

std::unique_ptr<ToolbarEntry> OToolBar::MakeEntry(ButtonItem& button, int id) {
    if (id == 0) {
        // The command table is given the button's address for run_button, so the id has to be
        // freed before the button goes away. A full table gives -1, which the mouse code does not
        // send.
        id = command_ids().Allocate(run_button, &button);
        // The button is shown and does nothing.
        if (id == -1) ReportCommandIdsFull();
    }
    auto e = std::make_unique<ToolbarEntry>();
    e->command_id = id;
    e->button = &button;
    return e;
}

std::string OToolBar::ImageNameFor(const ButtonItem& button) {
    const std::optional<bool> value = holds(button.value);
    if (value && *value && button.on_icon) return *button.on_icon;
    return button.icon.value_or(std::string());
}

NativeImage OToolBar::LoadButtonImage(std::string_view name) const {
    if (!name.empty()) {
        std::string full(name);
        // A file is read at its own size; the program's and the theme's
        // images are drawn for the cell.
        const bool file = full.find('.') != std::string::npos;
        if (!file) full = prefix + full;
        if (NativeImage img = LoadNamedImage(full, file ? NativeSize{} : image_size)) return img;
    }
    // Reached with no name or when the named image does not load; if this one fails too, the
    // caller gets 0 and makes no entry.
    return LoadNamedImage(prefix + "HELP_BMP", image_size);
}

void OToolBar::AddEntry(ButtonItem& button, ButtonList& owning) {
    std::unique_ptr<ToolbarEntry> e;
    if (button.type == BTN_TYPE_SEPARATOR) {
        e = std::make_unique<ToolbarEntry>();
        e->style = TBS_SEPARATOR;
        // For separators `image` holds a width in pixels, which GetItemRect reads; for buttons it
        // is a running number.
        e->image = kSeparatorWidth;
        e->button = &button;
    } else if (button.type == 4) {
        // One folder combo a bar; a second folder-popup is not shown.
        if (folder_combo != 0) return;
        e = std::make_unique<ToolbarEntry>();
        e->command_id = TOOLBAR_COMBO_ID;
        // The combo counts as a separator, so painting and hit testing pass over it and
        // GetItemRect takes its width from `image`.
        e->style = TBS_SEPARATOR;
        e->image = kComboWidth;
        e->button = &button;
        NativeCreate params;
        params.kind = NativeKind::combo;
        params.parent = bar_wnd;
        params.control_id = TOOLBAR_COMBO_ID;
        params.name = "folder-combo";
        folder_combo = native().create(params);
    } else {
        e = MakeEntry(button, 0);
        const std::string name = ImageNameFor(button);
        const NativeImage img = LoadButtonImage(name);
        if (img == 0) {
            // MakeEntry has asked for a command id by now; it is given back, or each failed build
            // would use one up.
            FreeEntry(*e);
            return;
        }
        e->bitmap = img;
        e->image = next_image++;
        e->image_name = name;
        if (std::optional<bool> on = holds(button.sensitivity); on && !*on) e->style |= TBS_DISABLED;
    }
    e->text = button.label.value_or(button.name);
    InsertEntry(std::move(e), button, owning);
}

void OToolBar::InsertEntry(std::unique_ptr<ToolbarEntry> entry, const ButtonItem& button, const ButtonList& owning) {
    // Before the first entry of a button that comes later in the list: a
    // button that has no entry shifts nothing.
    const int at = index_in(owning, &button);
    // In a list A, B, C with entries for A and C, B has index 1, C's 2 is the first above it, and
    // B goes between them. With no later entry the new one goes to the end.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e->button && index_in(owning, e->button) > at; });
    entries.insert(it, std::move(entry));
}

void OToolBar::FreeEntry(ToolbarEntry& e) {
    if (e.bitmap != 0) native().free_image(e.bitmap);
    e.bitmap = 0;
    // Only ids in the table's range go back to it. With both fields cleared, a second call does
    // nothing.
    if (e.command_id >= COMMAND_ID_FIRST && e.command_id < COMMAND_ID_END) (void)command_ids().Free(e.command_id);
    e.command_id = 0;
}

void OToolBar::ClearEntries() {
    if (folder_combo != 0) native().destroy(folder_combo);
    folder_combo = 0;
    for (auto& e : entries) FreeEntry(*e);
    entries.clear();
    next_image = 0;
    // The entries are gone, so an index kept from before would point at nothing, or at another
    // button after a rebuild.
    pressed = -1;
    pressed_in = false;
}

void OToolBar::Rebuild() {
    ClearEntries();
    // Build adds to the entries it finds, hence the clearing first. The stored list and slot are
    // used again, and the bar stays registered.
    Build(list, slot);
}

void OToolBar::ApplyButtons() {
    if (bar_wnd == 0) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ToolbarEntry& e = *entries[i];
        if (e.command_id != TOOLBAR_COMBO_ID || folder_combo == 0) continue;
        const NativeRect r = GetItemRect(static_cast<int>(i));
        // The combo sits a fifth of the image height down, 3 for an image 15 high, and is at least
        // kComboMinHeight tall.
        const int top = image_size.cy / 5;
        native().set_geometry(folder_combo,
                              {r.left, top, r.left + e.image, top + std::max(ButtonSize().cy, kComboMinHeight)});
        native().enable(folder_combo, (e.style & TBS_DISABLED) == 0);
    }
    // A bar with nothing to show takes no room above the child area.
    if (band_main_ != 0) native().set_top_band(band_main_, bar_wnd, entries.empty() ? 0 : BarHeight());
    native().repaint(bar_wnd);
}

void OToolBar::RemoveButton(ButtonItem& button) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->button == &button; });
    if (it == entries.end()) return;
    if ((*it)->command_id == TOOLBAR_COMBO_ID && folder_combo != 0) {
        native().destroy(folder_combo);
        folder_combo = 0;
    }
    FreeEntry(**it);
    entries.erase(it);
    // Later entries have moved down by one, so a remembered index could name the wrong button.
    pressed = -1;
    ApplyButtons();
}

void OToolBar::UpdateButton(ButtonItem& button) { ActOnRefresh(FindEntryByButton(&button)); }

// --- refreshing ---------------------------------------------------------------

int OToolBar::RefreshEntry(ToolbarEntry* e) {
    if (!e || !e->button) return 0;
    // The answer is 0 for no change, 1 when only the disabled bit flipped and 2 when another image
    // is due. The bit is updated in place even with 2, which is not lowered to 1, since a rebuild
    // covers both.
    int answer = 0;
    if (!(e->style & TBS_SEPARATOR) && !e->image_name.empty() && e->image_name != ImageNameFor(*e->button)) answer = 2;
    if (std::optional<bool> on = holds(e->button->sensitivity)) {
        const bool disabled = (e->style & TBS_DISABLED) != 0;
        // `on` and `disabled` are opposites when the entry is up to date, so equal values mean the
        // bit is stale.
        if (*on == disabled) {
            e->style ^= TBS_DISABLED;
            if (answer != 2) answer = 1;
        }
    }
    return answer;
}

void OToolBar::ActOnRefresh(ToolbarEntry* e) {
    switch (RefreshEntry(e)) {
    case 1: ApplyButtons(); break;
    case 2: Rebuild(); break;
    default: break;
    }
}

ToolbarEntry* OToolBar::FindEntryById(int id) const {
    for (const auto& e : entries)
        if (e->command_id == id) return e.get();
    return nullptr;
}

ToolbarEntry* OToolBar::FindEntryByButton(const ButtonItem* button) const {
    for (const auto& e : entries)
        if (e->button == button) return e.get();
    return nullptr;
}

// --- geometry -------------------------------------------------------------------

NativeRect OToolBar::GetItemRect(int index) const {
    // Entries lie side by side from kLeft without gaps, so the left edge is the sum of the widths
    // before it. With buttons 24 wide, the entry after a button and a separator starts at 4 + 24 +
    // 8 = 36. `index` must be valid; it is not tested.
    const NativeSize b = ButtonSize();
    auto width = [&](const ToolbarEntry& e) { return (e.style & TBS_SEPARATOR) ? e.image : b.cx; };
    int x = kLeft;
    for (int j = 0; j < index; ++j) x += width(*entries[static_cast<size_t>(j)]);
    const int w = width(*entries[static_cast<size_t>(index)]);
    return {x, kTop, x + w, kTop + b.cy};
}

int OToolBar::HitTest(NativePoint p) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!(entries[i]->style & TBS_SEPARATOR) && contains(GetItemRect(static_cast<int>(i)), p))
            return static_cast<int>(i);
    return -1;
}

int OToolBar::GetItemID(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return 0;
    return entries[static_cast<size_t>(index)]->command_id;
}

bool OToolBar::OverChild(NativePoint p) const {
    if (folder_combo == 0) return false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->command_id == TOOLBAR_COMBO_ID) return contains(GetItemRect(static_cast<int>(i)), p);
    return false;
}

std::string OToolBar::GetTipText(int id) const {
    if (id == 0) return {};
    const ToolbarEntry* e = FindEntryById(id);
    return e ? e->text : std::string();
}

// --- painting and the mouse -------------------------------------------------------

void OToolBar::on_paint(NativePainter& painter) {
    if (bar_wnd == 0) return;
    const NativeSize c = native().client_size(bar_wnd);
    const NativeColor face = native_color(GetSysColor(COLOR_BTNFACE));
    constexpr NativeColor light = 0xFFFFFF, shadow = 0x808080, dark = 0x000000;
    painter.fill_rect({0, 0, c.cx, c.cy}, face);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ToolbarEntry& e = *entries[i];
        if (e.style & TBS_SEPARATOR) continue;
        const NativeRect r = GetItemRect(static_cast<int>(i));
        // Dragging off the held button draws it raised again, while `pressed` still remembers it.
        const bool down = static_cast<int>(i) == pressed && pressed_in;
        const NativeColor tl = down ? shadow : light;
        const NativeColor br = down ? light : dark;
        painter.line(r.left, r.top, r.right - 1, r.top, tl);
        painter.line(r.left, r.top, r.left, r.bottom - 1, tl);
        painter.line(r.left, r.bottom - 1, r.right, r.bottom - 1, br);
        painter.line(r.right - 1, r.top, r.right - 1, r.bottom - 1, br);
        if (!down) {
            painter.line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, shadow);
            painter.line(r.right - 2, r.top + 1, r.right - 2, r.bottom - 2, shadow);
        }
        // Each image centred in its button, whatever size its file had.
        const NativeSize s = native().image_size(e.bitmap);
        const int shift = down ? 1 : 0;
        // An image 16 wide in a button 24 wide is drawn 4 in, or 5 while pressed, so it sinks with
        // the button.
        painter.image(e.bitmap, r.left + (r.width() - s.cx) / 2 + shift, r.top + (r.height() - s.cy) / 2 + shift);
        if (e.style & TBS_DISABLED) {
            // Greyed: every other line of the face veiled in its colour.
            for (int y = r.top + 2; y < r.bottom - 2; y += 2) painter.line(r.left + 2, y, r.right - 2, y, face);
        }
    }
}

NativeWnd OToolBar::StatusWindow() const {
    for (NativeWnd w = bar_wnd; w != 0 && native().exists(w); w = native().parent(w))
        if (native().kind(w) == NativeKind::main_window) return w;
    return 0;
}

bool OToolBar::on_mouse(const NativeMouse& m) {
    const NativePoint p{m.x, m.y};
    switch (m.kind) {
    case NativeMouse::down:
    case NativeMouse::double_click: {
        StopTracking();
        if (m.button != 1) return true;
        // OnPressStart may raise the frame, and what that sets off may destroy the bar, so its
        // life is checked before a member is touched again. The hit test comes afterwards, to work
        // on the entries as they are then.
        const std::weak_ptr<int> alive = Alive();
        OnPressStart();
        if (alive.expired() || destroying) return true;
        const int idx = HitTest(p);
        if (idx < 0) return true;
        const ToolbarEntry& e = *entries[static_cast<size_t>(idx)];
        if (e.style & TBS_DISABLED) return true;
        pressed = idx;
        pressed_in = true;
        native().capture_mouse(bar_wnd);
        if (const NativeWnd main = StatusWindow()) {
            // Put back by the `up` case, whether or not the pointer is still on the button.
            saved_status_ = native().status_text(main, 0);
            std::string status = e.text;
            if (e.button && e.button->script) status += " (" + *e.button->script + ")";
            native().set_status_text(main, 0, status);
        }
        native().repaint(bar_wnd);
        return true;
    }
    case NativeMouse::move: {
        if (pressed >= 0) {
            const bool in = contains(GetItemRect(pressed), p);
            if (in != pressed_in) {
                pressed_in = in;
                native().repaint(bar_wnd);
            }
            return true;
        }
        TrackMove(p);
        return true;
    }
    case NativeMouse::up: {
        if (pressed < 0 || m.button != 1) return true;
        const int idx = pressed;
        const bool in = pressed_in && contains(GetItemRect(idx), p);
        // The press is ended before the command is sent, so a command that leads back into the bar
        // finds no button held.
        pressed = -1;
        pressed_in = false;
        native().release_mouse();
        if (const NativeWnd main = StatusWindow()) native().set_status_text(main, 0, saved_status_);
        native().repaint(bar_wnd);
        if (destroying || !in) return true;
        // Copied out now, because the command may free the entry.
        const int id = entries[static_cast<size_t>(idx)]->command_id;
        if (id <= 0) return true;
        const std::weak_ptr<int> alive = Alive();
        if (NativeEvents* o = Owner()) (void)o->on_command(id, NC_CLICKED, bar_wnd);
        // The command may have closed the bar's frame, or rebuilt the bar.
        if (alive.expired() || destroying) return true;
        // Looked up again by id; a missing entry gives null, which RefreshEntry answers with 0.
        ActOnRefresh(FindEntryById(id));
        return true;
    }
    }
    return false;
}

bool OToolBar::on_command(int id, int code, NativeWnd from) {
    // The folder combo's selection goes where the bar's buttons go.
    NativeEvents* o = Owner();
    return o ? o->on_command(id, code, from) : false;
}

void OToolBar::on_destroy() {
    bar_wnd = 0;
    // The combo is a child of the bar's window and goes with it; with its handle cleared,
    // ClearEntries does not destroy it a second time.
    folder_combo = 0;
}

// --- the pane -----------------------------------------------------------------------

OShittyToolBar::OShittyToolBar(OManager& parent, int bar_slot, std::uint32_t add_flags) {
    id = 2;
    flags |= WI_NO_TABSTOP;
    margin = {0, 0};
    slot = bar_slot;
    // `slot` is set just above because the window's name comes from it. Parent and frame are
    // joined before Build, since MakeEntry looks at WinItem::frame and ApplyButtons asks the
    // parent for a new layout.
    if (MakeBarWindow(parent.GetWnd())) wnd = bar_wnd;
    parent.AddChild(this, add_flags);
    AttachToFrame(*this);
    Build(get_button_list(slot_name(slot)), slot);
}

OShittyToolBar::~OShittyToolBar() {
    // The whole teardown runs here, while this class's overrides still apply, and the base
    // destructor then finds no window and no entries left.
    destroying = true;
    Unregister();
    StopTracking();
    ClearEntries();
    const NativeWnd w = bar_wnd;
    bar_wnd = 0;
    wnd = 0;
    if (w != 0 && native().exists(w)) {
        native().set_events(w, nullptr);
        native().destroy(w);
    }
}

void OShittyToolBar::on_destroy() {
    OToolBar::on_destroy();
    wnd = 0;
}

std::unique_ptr<ToolbarEntry> OShittyToolBar::MakeEntry(ButtonItem& button, int cmd_id) {
    std::unique_ptr<ToolbarEntry> e = OToolBar::MakeEntry(button, cmd_id);
    // The frame's edit commands, as its menus record theirs.
    static constexpr const char* edit_names[] = {"cut", "copy", "paste"};
    // The frame gets 0, 1 or 2 for cut, copy or paste, by the name's place in edit_names. A button
    // without a positive command id is not recorded.
    for (int which = 0; which < 3; ++which)
        if (button.name == edit_names[which] && WinItem::frame && e->command_id > 0)
            WinItem::frame->RecordEditId(which, e->command_id);
    return e;
}

void OShittyToolBar::ApplyButtons() {
    OToolBar::ApplyButtons();
    // A pane with nothing to show takes no room in its frame.
    const NativeSize min = entries.empty() ? NativeSize{0, 0} : NativeSize{image_size.cx + 11, image_size.cy + 11};
    // Comparing first avoids a new layout when only a repaint was due. Images of 16 by 15 ask for
    // 27 by 26.
    if (min != min_size) {
        min_size = min;
        InvalidatePreferredSize();
        if (OManager* p = GetParent()) p->InvalidateLayout();
    }
}

void OShittyToolBar::UpdateButton(ButtonItem& button) {
    WithFrameCurrent([&] { OToolBar::UpdateButton(button); });
}

void OShittyToolBar::ButtonChanged(ButtonItem& button, const ButtonItem& old) {
    // Read in the frame's folder, without taking the current frame away
    // from the command that redefined the button.
    ItemFrame* f = WinItem::frame;
    if (msg_folder* folder = f ? f->GetFolder() : nullptr)
        with_current_folder(*folder, [&] { OToolBar::ButtonChanged(button, old); });
    else OToolBar::ButtonChanged(button, old);
}

NativeSize OShittyToolBar::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    return {0, entries.empty() ? 0 : BarHeight()};
}

void OShittyToolBar::SetGeometry(const NativeRect& cell) {
    if (bar_wnd != 0) native().set_geometry(bar_wnd, ApplyMargins(cell));
}

void OShittyToolBar::Show(int show_command) {
    if (bar_wnd != 0) native().show(bar_wnd, show_command);
}

void OShittyToolBar::OnPressStart() {
    // A click on the toolbar of an MDI child brings that child forward before the button is looked
    // up.
    ItemFrame* f = WinItem::frame;
    if (f && f->IsMdiChild() && f->FrameWnd() != 0) native().raise(f->FrameWnd());
}

void OShittyToolBar::WithFrameCurrent(const std::function<void()>& fn) {
    // `fn` runs once on each path: directly when there is no frame, otherwise with the frame made
    // current and, if it has a folder, with that folder current too.
    ItemFrame* f = WinItem::frame;
    if (!f) {
        fn();
        return;
    }
    f->MakeCurrent();
    if (msg_folder* folder = f->GetFolder()) with_current_folder(*folder, fn);
    else fn();
}
