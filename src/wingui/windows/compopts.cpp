/*
 * Keeps two views of a composition, a frame of check buttons with file fields and a priority combo
 * box, in step with the composition itself. Neither view stores a Composition pointer: each looks
 * it up through FrameComposition when needed and does nothing if there is none. A flag change is
 * written to the composition first and then announced through "compose_state", whose callbacks run
 * Sync and ShowPriority to read the state back. The record and log file names travel only in Sync,
 * in either direction. Both views register themselves as raw callback data and so must remove
 * their watch when destroyed.
 */
#include "wingui/windows/compopts.h"

#include <stdexcept>
#include <vector>

#include "general/callback.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "shell/front_end.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/pager.h"
#include "wingui/items/button.h"
#include "wingui/items/combo.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"

namespace {

constexpr const char* kDirections =
    "Settings made here affect only the current composition.\r\n"
    "Use the variables dialog to make permanent settings.";
constexpr const char* kPriorities[] = {"Low", "Medium", "High", "Normal", nullptr};
constexpr const char* kNormal = "Normal";
constexpr int kFileColumns = 30;

void raise_compose_state() { (void)call_callbacks("compose_state", CB_VARIABLE, 1, nullptr); }

// `data` is the frame that BuildPanes passed to add_callback; the destructor removes the record,
// so the pointer doesn't outlive the frame.
int options_state_changed(void* data, callback_event*) {
    static_cast<OCompOptionsFrame*>(data)->Sync();
    return 0;
}

int selector_state_changed(void* data, callback_event*) {
    static_cast<OPrioritySelector*>(data)->ShowPriority();
    return 0;
}

}  // namespace

// The row number is also the button's index in the toggle group, so the order here ties labels,
// checks and SetOption together. The ids must run on without gaps from the first, as only that one
// is used to number the buttons. A zero mask is harmless: Sync finds it always set, and SetOption
// changes nothing with it.
const std::array<CompOption, 11> kCompOptions = {{
    {695, "&Autosign", 0, CF2_AUTOSIGN, false},
    {696, "&Edit Headers", CF_EDIT_HEADERS, 0, true},
    {697, "Autoclear", CF_AUTOCLEAR, 0, true},
    {698, "A&ddress Book", CF_DIRECTORY_CHECK, 0, false},
    {699, "Auto&format", CF_AUTOFORMAT, 0, true},
    {700, "Verbose", 0, CF2_VERBOSE, true},
    {701, "Record &User", 0, CF2_RECORD_USER, false},
    {702, "&Send-Time Check", CF_SENDTIME_CHECK, 0, false},
    {703, "Return-Recei&pt", 0, CF2_RETURN_RECEIPT, false},
    {704, "Sor&t Addresses", CF_SORT_ADDRESSES, 0, false},
    {705, "Confir&m Send", CF_CONFIRM_SEND, 0, false},
}};

// --- compose frames -----------------------------------------------------------

Composition* FrameComposition(const OFrame* frame) {
    if (!frame || frame->type != FT_COMPOSE || OFrame::IsDeleted(frame)) return nullptr;
    // The match is by address alone, so a composition not tied to this frame is never returned.
    for (const auto& c : compose_state().comp_list)
        if (c->window == static_cast<const void*>(frame)) return c.get();
    return nullptr;
}

OFrame* ComposeFrameOf(OFrame* frame) {
    if (!frame || OFrame::IsDeleted(frame)) return nullptr;
    if (frame->type == FT_COMPOSE) return frame;
    // Only one level up is examined; a companion of a companion gets null.
    OFrame* p = frame->parent_frame;
    return p && !OFrame::IsDeleted(p) && p->type == FT_COMPOSE ? p : nullptr;
}

// A null from ComposeFrameOf passes through the dynamic_cast as null, so callers need only test
// the result.
OEdit* ComposeBody(OFrame* frame) {
    auto* pager = dynamic_cast<OPagerFrame*>(ComposeFrameOf(frame));
    return pager ? pager->text_pane : nullptr;
}

// --- Compose Options ----------------------------------------------------------

OCompOptionsFrame::OCompOptionsFrame() : OFrame(FT_COMP_OPTIONS, kResource) { caption = "Compose Options"; }

OCompOptionsFrame::~OCompOptionsFrame() {
    if (state_watch) remove_callback(state_watch);
}

Composition* OCompOptionsFrame::GetComposition() const { return FrameComposition(ComposeFrameOf(parent_frame)); }

void OCompOptionsFrame::BuildPanes() {
    if (!ComposeFrameOf(parent_frame)) throw std::logic_error("the compose options belong to a compose window");
    CreateWindowObject();
    SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
    pane_parent = new ORowColumn(root_pane, RC_VERTICAL | RC_NO_WRAP);

    WinItem::SetNextItemId(kResource + 1);
    (void)BuildStandardPanes(SP_LABEL | SP_STATUS_LINE, ADD_FILL_WIDTH);
    if (static_pane) static_pane->SetText(kDirections);

    // Item ids follow creation order. The counter is set back before each group of controls so
    // that containers made in between can't shift the ids that OnCmdMsg switches on. Record
    // toggle, record field, log toggle and log field must be made in this order to get 690 to 693.
    WinItem::SetNextItemId(kRecordToggle - 1);
    auto* box = new OGroupBox(pane_parent, ADD_FILL_WIDTH);
    auto* rows = new ORowColumn(box, RC_VERTICAL | RC_NO_WRAP);
    auto* record_row = new ORowColumn(rows, RC_NO_WRAP | ADD_FILL_WIDTH);
    auto* log_row = new ORowColumn(rows, RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(kRecordToggle);
    record_toggle = new OToggleButton(record_row, 0, 0, 0);
    record_field = new OWinEdit(record_row, 0, 0, 0);
    log_toggle = new OToggleButton(log_row, 0, 0, 0);
    log_field = new OWinEdit(log_row, 0, 0, 0);
    record_toggle->SetText("&Record File:");
    log_toggle->SetText("&Log File:");
    for (OWinEdit* f : {record_field, log_field}) {
        f->SetColumns(kFileColumns);
        f->SetWidthAttach(ATTACH_FILL);
    }

    WinItem::SetNextItemId(kCompOptions.front().item_id - 1);
    options = new OToggleGroup(pane_parent, static_cast<int>(kCompOptions.size()), TG_ROWCOL_200, 0);
    for (size_t i = 0; i < kCompOptions.size(); ++i) {
        OButton* b = options->GetButton(static_cast<int>(i));
        b->SetText(kCompOptions[i].label);
        // A hidden option keeps its button, since removing it would shift the indexes of those
        // after it.
        if (kCompOptions[i].hidden) b->SetShown(false);
    }

    WinItem::SetNextItemId(kClose - 1);
    OActionArea* area = CreateActionArea(2, kClose);
    if (WinItem* b = area->FindChildById(kClose)) b->SetText("&Close");
    if (WinItem* b = area->FindChildById(kHelp)) b->SetText("&Help");
    focus_item = record_toggle;

    // On this first call the remembered names are still empty, so a file name the composition
    // already has goes into its field.
    Sync();
    // The test keeps a repeated build from registering the frame twice, which would leave one
    // record behind in the destructor.
    if (!state_watch) state_watch = add_callback("compose_state", CB_VARIABLE, options_state_changed, this);
}

void OCompOptionsFrame::Sync() {
    Composition* c = GetComposition();
    // Also covers a call before BuildPanes has made the controls.
    if (!c || !options) return;
    std::vector<bool> checks;
    checks.reserve(kCompOptions.size());
    for (const CompOption& o : kCompOptions)
        checks.push_back((c->comp_flags & o.flags) == o.flags && (c->comp_flags2 & o.flags2) == o.flags2);
    options->SetChecks(checks);
    log_toggle->SetCheck((c->comp_flags2 & CF2_LOG_MSG) ? 1 : 0);
    record_toggle->SetCheck((c->comp_flags2 & CF2_RECORD_MSG) ? 1 : 0);
    // A name the engine changed since the last look wins over the field;
    // otherwise what the user typed becomes the composition's.
    const auto follow = [](std::string& name, const std::string& last, OWinEdit& field) {
        // Say both sides last agreed on "a.log". If the user types "b.log", the name still equals
        // `last` and becomes "b.log". If the engine sets "c.log" instead, the name differs and the
        // field is overwritten, typed text included.
        if (name.empty() || name == last) name = field.GetText();
        else field.SetText(name);
    };
    follow(c->log_file, last_log, *log_field);
    follow(c->record_file, last_record, *record_field);
    // These must be stored after both names are settled, because the next Sync detects an engine
    // change by comparing with them.
    last_log = c->log_file;
    last_record = c->record_file;
}

void OCompOptionsFrame::SetOption(int index, bool on) {
    Composition* c = GetComposition();
    // An index outside the table or a missing composition changes nothing and raises no callback.
    if (!c || index < 0 || index >= static_cast<int>(kCompOptions.size())) return;
    const CompOption& o = kCompOptions[static_cast<size_t>(index)];
    if (on) {
        c->comp_flags |= o.flags;
        c->comp_flags2 |= o.flags2;
    } else {
        c->comp_flags &= ~o.flags;
        c->comp_flags2 &= ~o.flags2;
    }
    // Raised after the flags are written, because this frame's own watch runs Sync, which sets the
    // checks from them.
    raise_compose_state();
}

void OCompOptionsFrame::SetFlags2(std::uint32_t bits, bool on) {
    Composition* c = GetComposition();
    if (!c) return;
    if (on) c->comp_flags2 |= bits;
    else c->comp_flags2 &= ~bits;
    raise_compose_state();
}

bool OCompOptionsFrame::OnCommand(int id, int code, NativeWnd from) {
    // While the program is busy the command is swallowed: true reports it as handled though
    // nothing is done.
    if (gui_state().busy_count > 0) return true;
    // The range is half open: end_id is the first id past the group.
    if (options && id >= options->first_id && id < options->end_id) {
        CurrentFrameGuard guard(*this);
        ToggleClick click;
        if (!options->OnButtonCommand(id, code, &click)) return false;
        SetOption(click.index, click.checked);
        return true;
    }
    return OFrame::OnCommand(id, code, from);
}

bool OCompOptionsFrame::OnCmdMsg(int id, int code) {
    if (code != NC_CLICKED) return false;
    switch (id) {
    case kRecordToggle:
        // The button is flipped first, so GetCheck then gives the new state to store.
        record_toggle->Toggle();
        SetFlags2(CF2_RECORD_MSG, record_toggle->GetCheck() > 0);
        return true;
    case kLogToggle:
        log_toggle->Toggle();
        SetFlags2(CF2_LOG_MSG, log_toggle->GetCheck() > 0);
        return true;
    // Clicks on the fields are claimed without action; typed text reaches the composition at the
    // next Sync.
    case kRecordField:
    case kLogField: return true;
    case kClose: (void)Close(); return true;
    case kHelp: (void)gui_show_help("Compose Options", 2); return true;
    default: return false;
    }
}

void SyncCompOptionsOf(const OFrame& compose) {
    // No open options frame, or one of another class, gives null and ends here.
    if (auto* f = dynamic_cast<OCompOptionsFrame*>(frame_db().FindByParent(FT_COMP_OPTIONS, &compose)))
        if (!OFrame::IsDeleted(f)) f->Sync();
}

// --- the priority selector ----------------------------------------------------

OPrioritySelector::OPrioritySelector(OManager& parent, std::uint32_t add_flags) {
    AttachToFrame(parent);
    combo = new OComboBox(&parent, CBS_DROPDOWNLIST, kComboId, add_flags);
    (void)combo->AddStrings(kPriorities);
    combo->FitDropDown();
    // Only this combo's choices: another selector in the frame has the
    // same control id.
    accept_wnd = combo->GetWnd();
    // Registered only once the combo box is filled, since the callback reads its entries.
    state_watch = add_callback("compose_state", CB_VARIABLE, selector_state_changed, this);
    ShowPriority();
}

OPrioritySelector::~OPrioritySelector() {
    if (state_watch) remove_callback(state_watch);
    // Clears the holder's pointer, so whichever of the two goes first, the selector is deleted
    // once.
    if (owner_slot) *owner_slot = nullptr;
}

Composition* OPrioritySelector::Target() const {
    auto* f = dynamic_cast<OFrame*>(frame);
    return f && f->type == FT_COMPOSE ? FrameComposition(f) : nullptr;
}

void OPrioritySelector::ShowPriority() {
    const Composition* c = Target();
    if (!c || !combo) return;
    std::string text = get_priority(c);
    if (text.empty()) text = kNormal;
    int index = -1;
    for (int i = 0; i < combo->GetCount() && index < 0; ++i)
        if (combo->GetText(i) == text) index = i;
    // A priority outside the four, such as "Urgent", is appended and selected; later calls find it
    // in the list, so it is added once. The drop-down is refitted for the longer list.
    if (index < 0) {
        index = combo->AddString(text);
        combo->FitDropDown();
    }
    combo->SetCurSel(index);
}

void OPrioritySelector::SetPriority() {
    Composition* c = Target();
    std::string text;
    if (!c || !combo || !combo->GetSelectedText(text)) return;
    // "Normal" is stored as an empty priority, the reverse of the mapping in ShowPriority.
    set_priority(c, text == kNormal ? std::string_view() : std::string_view(text));
}

bool OPrioritySelector::OnCmdMsg(int id, int code) {
    if (id != kComboId || code != NC_SELCHANGE) return false;
    SetPriority();
    return true;
}

// The selector's destructor writes null through owner_slot into this object's member, which still
// exists while this body runs.
OPriorityPopupItem::~OPriorityPopupItem() { delete selector; }

WinItem* OPriorityPopupItem::CreateWidget(const ButtonItem& button, OManager& container, int id) {
    (void)button, (void)id;
    // A repeated call replaces the earlier selector. Deleting it nulls `selector` through the
    // slot, so the new one must be assigned afterwards.
    delete selector;
    selector = new OPrioritySelector(container, 0);
    // The slot holds the address of this item's member, so the item must stay at the same address
    // while the selector lives.
    selector->owner_slot = &selector;
    return selector->combo;
}

void OPriorityPopupItem::Update(ButtonItem& button, WinItem& widget) { CommonUpdate(button, widget); }

int OPriorityPopupItem::AllocateCommandId(const ButtonItem& button) {
    // The combo box's own id carries its commands.
    (void)button;
    return 0;
}

std::string OPriorityPopupItem::GetLabel(const ButtonItem& button) const {
    (void)button;
    return {};
}

void OPriorityPopupItem::Relabel(const ButtonItem& button, WinItem& widget, std::string_view label) {
    (void)button, (void)widget, (void)label;
}

NativeWnd OPriorityPopupItem::GetWindow(const WinItem& widget) const {
    (void)widget;
    return 0;
}

// --- registration -------------------------------------------------------------

void compopts_install() {
    frame_db().RegisterMaker(35, DialogMaker{[]() -> OFrame* {
                                                 auto* f = new OCompOptionsFrame;
                                                 // The parent can be read only once the frame object
                                                 // exists, so it is made first and deleted again when
                                                 // it has no compose frame. The check also keeps
                                                 // BuildPanes from throwing for a frame made here.
                                                 if (ComposeFrameOf(f->parent_frame)) return f;
                                                 delete f;
                                                 return nullptr;
                                             },
                                             {}});
    // Each call makes a separate item, so every priority button has its own selector.
    item_state().button_item_makers.priority_popup = [] { return std::make_unique<OPriorityPopupItem>(); };
}
