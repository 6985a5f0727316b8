/*
 * Lists the variables of the graphical interface and lets the user read, search and change them. A
 * row number in the list box is also the index into `listed`; choosing a row goes through
 * ShowVariable, which sets up the controls for that variable and watches it. Each change by the
 * user goes to the engine first, and Refresh then reads the variable back into `edit`, from which
 * ShowValue fills the controls. The watch does the same for changes made elsewhere. `saved` keeps
 * the last value while a variable is switched off.
 */
#include "wingui/windows/varsfrm.h"

#include <algorithm>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/report.h"
#include "shell/front_end.h"
#include "shell/var_desc.h"
#include "shell/vartab.h"
#include "uisupp/uiprint.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/button.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/slider.h"
#include "wingui/items/static.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"

namespace {

constexpr int kStandardPanes = 641;
constexpr int kDescriptionLabel = 645;
constexpr int kSearchLabel = 647;
constexpr int kValueLabel = 650;

constexpr std::uint32_t LIST_STYLE = WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY;
constexpr std::uint32_t DESCRIPTION_STYLE = WS_VSCROLL | ES_READONLY | ES_MULTILINE;
constexpr int kListColumns = 24;
constexpr int kListRows = 16;
constexpr int kDescriptionLines = 8;
constexpr int kChoicesPerLine = 3;

constexpr const char* kHelpTopic = "Variables";
constexpr std::uint32_t kHelpKeyword = 2;

// A variable with either flag gets choice buttons: radio buttons for VAR_SINGLEVALUE, toggles
// otherwise.
constexpr std::uint32_t kChoiceKinds = VAR_MULTIVALUE | VAR_SINGLEVALUE;

// The variables nobody may change here: the user cannot set them with
// "set" either.
bool locked(const VariableInfo& info) { return (info.flags & (VAR_READONLY | VAR_ADMIN)) != 0; }

std::string prompt_of(const VariableInfo& info) { return info.help.label.value_or(""); }

}  // namespace

// The window program is this system's windowed interface on X as well as
// its Windows one: the variables described for either are its own, and
// only those bound to other interfaces alone stay out of the list.
OVariablesFrame::OVariablesFrame() : OFrame(FT_VARIABLES, kResource), listed(uivars_filter(VAR_GUI, true)) {
    caption = "Variables";
    // The search walks the same list as the list box, so a row it finds can be passed straight to
    // SelectRow. The pointer leads into this object.
    search.list = &listed;
}

// The callback holds a pointer to this frame and must go before it does.
OVariablesFrame::~OVariablesFrame() { Unwatch(); }

void OVariablesFrame::BuildPanes() {
    flags |= FF_FIX_MIN_WIDTH | FF_FIX_MIN_HEIGHT;
    CreateWindowObject();
    if (!window) return;
    SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
    pane_parent = new ORowColumn(root_pane, RC_VERTICAL | RC_NO_WRAP);

    WinItem::SetNextItemId(kStandardPanes);
    (void)BuildStandardPanes(SP_LABEL | SP_STATUS_LINE, ADD_FILL_WIDTH);
    if (static_pane) static_pane->SetText(static_pane->GetItemText());

    auto* body = new ORowColumn(pane_parent, RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    WinItem::SetNextItemId(kList);
    list = new OListBox(body, LIST_STYLE, 0, ADD_FILL_HEIGHT);
    list->columns = kListColumns;
    list->rows = kListRows;
    list->InvalidatePreferredSize();
    auto* right = new ORowColumn(body, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);

    WinItem::SetNextItemId(kDescriptionLabel);
    (void)new OStatic(right, nullptr, SS_LEFT, 0, 0);
    description = new OWinEdit(right, DESCRIPTION_STYLE, 0, ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    description->SetVisibleLines(kDescriptionLines);
    description->SetHeightAttach(ATTACH_FILL);
    WinItem::SetNextItemId(kSearchLabel);
    search_field = new OLabelText(right, 0, ADD_FILL_WIDTH, 0, 0);

    auto* value_area = new ORowColumn(right, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(kValueDirections);
    value_directions = new OStatic(value_area, nullptr, SS_LEFT, 0, ADD_FILL_WIDTH);
    value_directions->SetWidthAttach(ATTACH_CENTER);
    WinItem::SetNextItemId(kValueLabel);
    value_field = new OLabelText(value_area, 0, ADD_FILL_WIDTH, 0, 0);
    // ShowValue enables and disables this button with the field, so it has to exist before the
    // first variable is shown.
    value_field->AddButton();
    slider_row = new ORowColumn(value_area, RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(kSliderLabel);
    slider_label = new OStatic(slider_row, std::string_view(), SS_LEFT, 0, 0);
    slider = new OSlider(slider_row, 0, 0);
    slider->SetWidthAttach(ATTACH_FILL);
    WinItem::SetNextItemId(kOnOff);
    onoff = new OToggleGroup(value_area, 1, 0, 0);
    toggle_choices = new ORowColumn(value_area, ADD_FILL_WIDTH);
    toggle_choices->SetMaxPerLine(kChoicesPerLine);
    radio_choices = new ORowColumn(value_area, ADD_FILL_WIDTH);
    radio_choices->SetMaxPerLine(kChoicesPerLine);
    WinItem::SetNextItemId(kExpand);
    expand = new OToggleGroup(value_area, 1, 0, 0);
    expand->outer->SetWidthAttach(ATTACH_CENTER);
    expand->outer->SetShown(false);

    WinItem::SetNextItemId(kActionArea);
    OActionArea* area = CreateActionArea(5, kClose);
    for (int id = kClose; id <= kHelp; ++id)
        if (WinItem* b = area->FindChildById(id)) b->SetText(b->GetItemText());

    // The list must be filled before SelectRow, which refuses rows beyond its count. All controls
    // must exist by then too, as showing a variable touches nearly all of them.
    FillList();
    focus_item = list;
    SelectRow(0);
}

void OVariablesFrame::FillList() {
    list->ResetContent();
    // uivars_nth gives null past the end, which ends the loop. The list's style does not ask for
    // sorting, so row i stays variable i.
    for (size_t i = 0; const VariableInfo* info = uivars_nth(listed, i); ++i) (void)list->AddString(info->name);
}

const VariableInfo* OVariablesFrame::CurrentInfo() const {
    const int row = list ? list->GetSelectedIndex() : -1;
    // Null when no row is selected or the list is not built yet.
    return row < 0 ? nullptr : uivars_nth(listed, static_cast<size_t>(row));
}

void OVariablesFrame::OnShow() {
    // Does nothing when row 0 is already the current one.
    SelectRow(0);
    OFrame::OnShow();
}

void OVariablesFrame::SelectRow(int row) {
    // Selecting the current row again is no change, so the controls and the value kept in `saved`
    // are left alone.
    if (row == current_row || !list || row < 0 || row >= list->GetCount()) return;
    list->SelectIndex(row);
    current_row = row;
    ShowVariable();
}

void OVariablesFrame::OnListSelect() {
    const int row = list->GetSelectedIndex();
    if (row == current_row || row < 0) return;
    current_row = row;
    Unwatch();
    // A row picked by the user starts the search afresh. SelectRow leaves the search state alone,
    // because OnSearch calls it in the middle of a search.
    uivsrch_reset(search);
    ShowVariable();
}

// The watch follows the shown variable wherever the row came from (a
// selection, a search, the frame shown again): the controls must follow
// the variable they show.
void OVariablesFrame::Watch(const std::string& name) {
    // Showing the same variable again keeps the callback it already has; there is at most one per
    // frame.
    if (watch && watched == name) return;
    Unwatch();
    watch = add_callback(name.c_str(), CB_VARIABLE, OnVariableChanged, this);
    watched = name;
}

void OVariablesFrame::Unwatch() {
    if (watch) remove_callback(watch);
    // Cleared so that a second call, such as the destructor's, removes nothing twice.
    watch = nullptr;
    watched.clear();
}

int OVariablesFrame::OnVariableChanged(void* data, callback_event*) {
    auto* self = static_cast<OVariablesFrame*>(data);
    // The callback can come before a variable is shown or while the frame is being closed.
    if (IsDeleted(self) || !self->edit.info) return 0;
    // The engine is inside the assignment: the controls follow now, the
    // layout at the update pass that ends the command.
    self->edit = uivars_edit_init(*self->edit.info);
    self->ShowValue();
    self->AddPendingUpdate(FU_RELAYOUT);
    return 0;
}

void OVariablesFrame::MakeChoiceButtons(const VariableInfo& info) {
    // The buttons belong to the variable shown before; they go even when the new one has no
    // choices.
    for (OButton* b : choice_buttons) delete b;
    choice_buttons.clear();
    // 0 means there are no choice buttons, which OnCommand tests before comparing ids.
    choice_base = 0;
    const bool single = (info.flags & VAR_SINGLEVALUE) != 0;
    if (!(info.flags & kChoiceKinds)) return;
    ORowColumn* holder = single ? radio_choices : toggle_choices;
    choice_base = single ? kRadioBase : kToggleBase;
    // The buttons take the command ids of their choices, not item ids.
    const int next_id = WinItem::GetNextItemId();
    WinItem::SetNextItemId(-1);
    choice_buttons.reserve(info.choices.size());
    for (size_t i = 0; i < info.choices.size(); ++i) {
        // The id carries the choice's index, and OnCommand subtracts choice_base to get it back.
        const int id = choice_base + static_cast<int>(i);
        OButton* b = single ? static_cast<OButton*>(new ORadioButton(holder, 0, id, 0))
                            : static_cast<OButton*>(new OToggleButton(holder, 0, id, 0));
        b->SetText(info.choices[i].label.value_or(""));
        choice_buttons.push_back(b);
    }
    WinItem::SetNextItemId(next_id);
}

void OVariablesFrame::ShowVariable() {
    // A current_row of -1 cast to size_t would be a huge index, so it is raised to 0 for the
    // lookup; the next line then returns for it.
    const VariableInfo* info = uivars_nth(listed, static_cast<size_t>(std::max(current_row, 0)));
    if (!info || current_row < 0) return;
    edit = VariableEdit{};
    edit.info = info;
    description->SetText(uivars_help_text(*info));
    Watch(info->name);
    // The kept value belongs to the variable shown before and must not be given to this one.
    saved.reset();

    const bool is_string = (info->flags & VAR_STRING) != 0;
    const bool is_number = (info->flags & VAR_NUMERIC) != 0;
    if (is_string) {
        value_field->SetLabel(prompt_of(*info));
        value_directions->SetText(CATMSG(32502));
    }
    if (is_number) {
        slider->SetRange(0, info->gui_max);
        slider_label->SetText(prompt_of(*info));
        value_directions->SetText(CATMSG(32503));
    }
    value_field->row_column->SetVisibility(is_string, true);
    slider_row->SetShown(is_number);
    value_directions->SetShown(is_string || is_number);
    // A boolean is switched "On"; for other kinds the same button says whether the variable is set
    // at all.
    onoff->GetButton(0)->SetText((info->flags & VAR_BOOLEAN) ? "On" : "Set");

    MakeChoiceButtons(*info);
    const bool single = (info->flags & VAR_SINGLEVALUE) != 0;
    const bool choices = (info->flags & kChoiceKinds) != 0;
    // At most one of the two holders is shown, and both are laid out again because
    // MakeChoiceButtons may have emptied either.
    radio_choices->SetShown(choices && single);
    toggle_choices->SetShown(choices && !single);
    radio_choices->InvalidateLayout();
    toggle_choices->InvalidateLayout();
    expand->outer->SetShown(false);
    // The controls are only labelled and shown so far; this reads the value and fills them.
    Refresh();
}

void OVariablesFrame::Refresh() {
    if (!edit.info) return;
    edit = uivars_edit_init(*edit.info);
    ShowValue();
    AddPendingUpdate(FU_RELAYOUT);
    // Runs the update pass now, so the layout asked for on the line before is done without waiting
    // for another command.
    frame_db().UpdateAll(0);
}

void OVariablesFrame::ShowValue() {
    const VariableInfo& info = *edit.info;
    const bool set = edit.value.has_value();
    onoff->SetValue(set ? 1 : 0);
    // While a variable is off with its value kept, the controls go on showing the old value,
    // disabled. With a value of "abc" switched off, the field still reads "abc", and switching on
    // sets it again.
    if (set || !saved) {
        if (info.flags & VAR_STRING) value_field->field->SetText(edit.value.value_or(""));
        if (info.flags & VAR_NUMERIC) slider->SetValue(static_cast<int>(uivars_number_value(edit)));
        for (size_t i = 0; i < choice_buttons.size(); ++i)
            choice_buttons[i]->SetCheck(i < edit.choices.size() && edit.choices[i] ? 1 : 0);
    }
    const bool changeable = !locked(info);
    onoff->GetButton(0)->Enable(changeable);
    // The value can be edited only while the variable is set; a locked one has even its on/off
    // button disabled.
    const bool usable = changeable && set;
    value_field->field->Enable(usable);
    value_field->button->Enable(usable);
    slider->Enable(usable);
    for (OButton* b : choice_buttons) b->Enable(usable);
}

void OVariablesFrame::OnSetValue() {
    const VariableInfo* info = CurrentInfo();
    if (!info || locked(*info)) return;
    // The text is the value as typed: spaces, quotes, ";" and "$(...)" are
    // the value's own characters, never read again as a command line.
    const std::string text = value_field->field->GetText();
    (void)uivars_set_text(*info, text);
    value_field->field->SelectAll();
    // The setter's result is not looked at: reading the variable back shows what it really holds,
    // whether or not the text was taken.
    Refresh();
}

void OVariablesFrame::OnSlider() {
    const VariableInfo* info = CurrentInfo();
    if (!info || locked(*info)) return;
    (void)uivars_set_number(*info, slider->GetValue());
    Refresh();
}

void OVariablesFrame::OnChoice(size_t index) {
    if (!edit.info || locked(*edit.info) || index >= choice_buttons.size()) return;
    // Whether the choice is on is taken from the last value read, not from the button's check,
    // which the click may have changed already. The click then asks for the opposite, so a choice
    // that is on is asked to go off, for radio buttons as well.
    const bool present = index < edit.choices.size() && edit.choices[index];
    (void)uivars_set_choice(*edit.info, index, !present);
    Refresh();
}

void OVariablesFrame::OnOnOff(bool on) {
    if (!edit.info || locked(*edit.info)) return;
    // Refers to the engine's description and not into `edit`, so it stays good when the callback
    // replaces `edit` during the setters below.
    const VariableInfo& info = *edit.info;
    if (!on) {
        // Must come before the flag is cleared: the callback runs inside that call and replaces
        // `edit` with one that has no value.
        saved = edit;
        (void)uivars_set_flag(info.name, false);
    } else if (saved && saved->value) {
        // Copied out first, since the reset on the next line destroys the kept edit.
        const std::string value = *saved->value;
        saved.reset();
        (void)uivars_set_text(info, value);
    } else {
        // Nothing was kept, or what was kept had no value, so the variable is just set without a
        // text.
        saved.reset();
        (void)uivars_set_flag(info.name, true);
    }
    Refresh();
}

void OVariablesFrame::OnSearch() {
    const std::string text = search_field->field->GetText();
    if (text.empty()) {
        error_message(MSG_WARNING, CATMSG(32505));
        return;
    }
    // The start of the description's selection is where the search goes on from; a negative
    // position counts as 0.
    const long from = std::max(description->Selection().start, 0);
    if (!uivsrch_next(search, text, from, current_row)) {
        uivsrch_not_found(search);
        return;
    }
    // The row comes first, because showing the variable replaces the description that the offsets
    // below refer to. For a hit in the current row this does nothing and only the selection moves.
    SelectRow(static_cast<int>(search.found_row));
    description->SetFocus();
    // The field keeps the description's line ends as they are: the
    // offsets in the text are the field's.
    description->SetSelectionRange(static_cast<int>(search.offset), static_cast<int>(search.end));
}

bool OVariablesFrame::OnCommand(int id, int code, NativeWnd from) {
    // While the program is busy, commands are swallowed and reported as handled, so no variable
    // changes in the middle of another operation.
    if (gui_state().busy_count > 0) return true;
    // The choice ids depend on the variable shown, so they are matched by range before the fixed
    // ids. With four buttons, choice_base + 2 is choice 2, and choice_base + 4 is no longer one of
    // them.
    if (choice_base != 0 && id >= choice_base && id < choice_base + static_cast<int>(choice_buttons.size())) {
        if (code != NC_CLICKED) return true;
        CurrentFrameGuard guard(*this);
        OnChoice(static_cast<size_t>(id - choice_base));
        return true;
    }
    // The group may not be built yet, and its ids are the half-open range from first_id to end_id.
    if (onoff && id >= onoff->first_id && id < onoff->end_id) {
        CurrentFrameGuard guard(*this);
        ToggleClick click;
        if (!onoff->OnButtonCommand(id, code, &click)) return false;
        OnOnOff(click.checked);
        return true;
    }
    return OFrame::OnCommand(id, code, from);
}

bool OVariablesFrame::OnCmdMsg(int id, int code) {
    switch (id) {
    case kList:
        if (code != NC_SELCHANGE) return false;
        OnListSelect();
        return true;
    case kSearchField:
        if (code != NC_ACCEPT) return false;
        OnSearch();
        return true;
    case kValueField:
        if (code != NC_ACCEPT) return false;
        OnSetValue();
        return true;
    case kSlider:
        // The slider's value is taken on this code alone; its other notifications are left
        // unhandled.
        if (code != NC_SETFOCUS) return false;
        OnSlider();
        return true;
    default: break;
    }
    // The remaining ids are buttons, for which only a click counts.
    if (code != NC_CLICKED) return false;
    switch (id) {
    case kValueButton: OnSetValue(); return true;
    case kSearch: OnSearch(); return true;
    case kClose: (void)Close(); return true;
    case kSave: (void)ui_prefs(true); return true;
    case kLoad:
        (void)ui_prefs(false);
        // Loading can set many variables while the watch covers only the one shown, so all frames
        // get an update pass.
        frame_db().UpdateAll(0);
        return true;
    case kHelp: (void)gui_show_help(kHelpTopic, kHelpKeyword); return true;
    default: return false;
    }
}

void varsfrm_install() {
    frame_db().RegisterMaker(FT_VARIABLES, DialogMaker{[]() -> OFrame* { return new OVariablesFrame; }, {}});
}
