#include "wingui/items/btnviews.h"

#include <algorithm>

#include "general/ov_strings.h"
#include "wingui/items/btnpanel.h"
#include "wingui/items/item_state.h"

namespace {

// The list of `name` when there is one (no list is made for the asking).
ButtonList* existing_list(std::string_view name) {
    for (auto& l : button_state().lists)
        if (ci_equal(l->name, name)) return l.get();
    return nullptr;
}

// A view may leave the record while another one is told (a rebuilt submenu
// takes its pull-right panel away): each is asked whether it is still there.
template <typename View, typename F>
void tell_each(const std::vector<View*>& views, F f) {
    const std::vector<View*> now(views.begin(), views.end());
    for (View* v : now)
        if (std::find(views.begin(), views.end(), v) != views.end()) f(*v);
}

}  // namespace

ButtonListViews* FindListViews(ButtonList& list) { return static_cast<ButtonListViews*>(list.views.get()); }

ButtonListViews& GetListViews(ButtonList& list) {
    if (!list.views) list.views = std::make_unique<ButtonListViews>();
    return *FindListViews(list);
}


void gui_add_button(ButtonItem& button, ButtonList& list) {
    ButtonListViews& views = GetListViews(list);
    tell_each(views.panels, [&](OAbstractButtonPanel& p) { p.AddButton(button, list); });
    tell_each(views.toolbars, [&](ButtonListView& t) { t.AddButton(button, list); });
}

void gui_remove_button(ButtonItem& button) {
    ButtonList* list = get_button_list(button.list_name);
    if (!list) return;
    ButtonListViews& views = GetListViews(*list);
    tell_each(views.panels, [&](OAbstractButtonPanel& p) { p.RemoveButton(button); });
    tell_each(views.toolbars, [&](ButtonListView& t) { t.RemoveButton(button); });
}

void gui_update_button(ButtonItem& button, const ButtonItem* old) {
    ButtonList* list = get_button_list(button.list_name);
    if (!list) return;
    ButtonListViews& views = GetListViews(*list);
    if (!old) {
        tell_each(views.panels, [&](OAbstractButtonPanel& p) { p.UpdateButton(button); });
        tell_each(views.toolbars, [&](ButtonListView& t) { t.UpdateButton(button); });
        return;
    }
    // After a relabelling the engine passes the button itself as the old
    // state: the views compare nothing, so a copy of what they read does.
    ButtonItem before;
    before.flags = old->flags;
    before.mnemonic = old->mnemonic;
    before.accelerator = old->accelerator;
    before.submenu = old->submenu;
    before.type = old->type;
    tell_each(views.panels, [&](OAbstractButtonPanel& p) { p.ButtonChanged(button, before); });
    tell_each(views.toolbars, [&](ButtonListView& t) { t.ButtonChanged(button, before); });
}

void gui_set_context_panel(int slot, const std::string& name) {
    if (slot < 0 || static_cast<size_t>(slot) >= button_slot_count) return;
    const std::string old = button_state().slots[static_cast<size_t>(slot)];
    set_button_slot(slot, name);
    ButtonList* was = existing_list(old);
    ButtonListViews* views = was ? FindListViews(*was) : nullptr;
    if (!views) return;
    // Toolbars stay on the list they show.
    const std::vector<OAbstractButtonPanel*> panels = views->panels;
    for (auto p = panels.rbegin(); p != panels.rend(); ++p) {
        OAbstractButtonPanel* panel = *p;
        if (std::find(views->panels.begin(), views->panels.end(), panel) == views->panels.end()) continue;
        if (panel->context_slot != slot) continue;
        panel->Clear();
        if (ButtonList* now = get_button_list(name)) panel->Build(*now, slot);
    }
}

// --- what every panel does -------------------------------------------------

void OAbstractButtonPanel::AttachTo(ItemFrame& owner) {
    if (frame == &owner) return;
    frame = &owner;
    owner.AddPane(this);
}

ButtonList* OAbstractButtonPanel::ShownList() const {
    return built_ ? get_button_list(list_name) : nullptr;
}

void OAbstractButtonPanel::Build(ButtonList& list, int slot) {
    context_slot = slot;
    list_name = list.name;
    built_ = true;
    ButtonListViews& views = GetListViews(list);
    if (std::find(views.panels.begin(), views.panels.end(), this) == views.panels.end())
        views.panels.push_back(this);
    // A button's own callbacks may change the list while it is shown: walk
    // a copy of what was there.
    std::vector<ButtonItem*> items;
    items.reserve(list.items.size());
    for (const auto& it : list.items) items.push_back(it.get());
    for (ButtonItem* it : items) AddButton(*it, list);
}

void OAbstractButtonPanel::Unregister() {
    if (!built_) return;
    if (ButtonList* list = get_button_list(list_name))
        if (ButtonListViews* views = FindListViews(*list)) std::erase(views->panels, this);
    built_ = false;
    list_name.clear();
}

void OAbstractButtonPanel::Clear() { Unregister(); }

PanelFrameScope::PanelFrameScope(ItemFrame* frame) : frame_(frame) {
    if (!frame_) return;
    before_ = frame_->CurrentFrame();
    frame_->MakeCurrent();
}

PanelFrameScope::~PanelFrameScope() {
    if (frame_ && before_ && before_ != frame_) before_->MakeCurrent();
}

// --- the hooks --------------------------------------------------------------

void InstallButtonHooks() {
    ButtonHooks& h = button_state().hooks;
    h.add = gui_add_button;
    h.remove = gui_remove_button;
    h.update = gui_update_button;
    h.set_context_panel = gui_set_context_panel;
}
