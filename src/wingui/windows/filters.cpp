/*
 * Builds the Filters window and moves filter definitions between its controls and the engine. A
 * selected list row goes through uifilter_load into LoadFilter; Install goes the other way,
 * through BuildFilter into uifilter_save. Clicks and selections arrive in OnCommand and are sorted
 * out in OnCmdMsg. The methods share current_action and argument_kind: UpdateAction derives the
 * second from the first and also overwrites the argument text, so an argument has to be put in
 * after the action is set. Callbacks registered in BuildPanes refill the list and carry function
 * names in, until the destructor removes them.
 */
#include "wingui/windows/filters.h"

#include "general/callback.h"
#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/ask.h"
#include "shell/front_end.h"
#include "uisupp/uiprint.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/button.h"
#include "wingui/items/combo.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/funcfrm.h"

namespace {

// These ids are handed to SetNextItemId before the items they number are created. OnCmdMsg
// compares against fixed ids, so creation order matters: the where label starts at 236 and the
// list made right after it has to answer to kWhere, 237.
constexpr int kPatternLabel = 231;
constexpr int kOptions = 233;
constexpr int kWhereLabel = 236;
constexpr int kOtherLabel = 238;
constexpr int kArgumentLabel = 252;
constexpr int kNameLabel = 255;
constexpr int kActionArea = 257;
constexpr const char* kHelpTopic = "Filters Dialog";
constexpr int kListColumns = 22;
constexpr int kListRows = 6;

// Row numbers here are the Where values and also the index into kWhereBits, so a row that is added
// or moved has to change in all three places.
constexpr const char* kWhereNames[] = {"Entire Message", "To: header", "From: header", "Subject: header",
                                       "Other header (specify)"};

// The where entry's criterion bit (0 for the other header, which takes
// CRIT_HEADER with its name).
constexpr std::uint32_t kWhereBits[] = {CRIT_ANY_FIELD, CRIT_TO, CRIT_FROM, CRIT_SUBJECT, 0};

// The largest count a date row takes: more than any mail is old, and far
// below what the pick command's reading of it can hold.
constexpr long kMaxCount = 99999;

// Accepts plain digits only: "12" and "00012" both give 12, while "", "-3", " 7" and "123456" give
// nothing.
std::optional<int> parse_count(const std::string& text) {
    // The length and digit tests come before std::stol because it throws on text without a number
    // or out of range, and would quietly stop at trailing letters.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long n = std::stol(text);
    // Zero, written "0" or "00000", is turned away here. Five digits reach 99999 at most, so a
    // larger kMaxCount has no effect unless the length limit above grows with it.
    if (n <= 0 || n > kMaxCount) return std::nullopt;
    return static_cast<int>(n);
}

void update_all() { frame_db().UpdateAll(0); }

}  // namespace

// Maps a row of the action list to an action number: row 0 is action 2, row 4 is action 6.
// OnCmdMsg reads it in that direction, and UpdateAction searches it for the row of an action.
const int OFiltersFrame::kActionOrder[action_count] = {2, 0, 1, 3, 6, 7, 4, 5, 8, 9, 10};

OFiltersFrame::OFiltersFrame() : OFrame(FT_FILTERS, kResource) {
    flags |= FF_FIX_MIN_WIDTH | FF_FIX_MIN_HEIGHT | FF_POPUP;
    caption = "Filters";
}

// Both callbacks hold a plain pointer to this frame, so they have to be gone before it is; a later
// filter or function event would otherwise reach a destroyed object.
OFiltersFrame::~OFiltersFrame() {
    remove_callback(filters_watch);
    remove_callback(functions_watch);
}

// Creates all controls first, then sets their starting values, then registers the callbacks and
// runs the update methods. Those methods use the controls without testing most of them for null,
// so they cannot be called earlier.
void OFiltersFrame::BuildPanes() {
    CreateWindowObject();
    SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
    pane_parent = new ORowColumn(root_pane, RC_VERTICAL | RC_NO_WRAP);

    // Items take their ids from this counter as they are created. An item inserted in the middle
    // shifts the ids after it up to the next SetNextItemId, and OnCmdMsg would then answer the
    // wrong control.
    WinItem::SetNextItemId(kResource + 1);
    (void)BuildStandardPanes(SP_LABEL | SP_STATUS_LINE, ADD_FILL_WIDTH);
    if (static_pane) static_pane->SetText(static_pane->GetItemText());
    // The frame's own icon has no image of its own: the theme's information
    // icon stands for it.
    if (auto* icon = dynamic_cast<OStatic*>(status_line)) (void)icon->SetStandardIcon("asterisk");

    auto* top = new ORowColumn(pane_parent, RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    auto* list_column = new ORowColumn(top, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_HEIGHT);
    list_label = new OStatic(list_column, std::nullopt, SS_LEFT, 0, ADD_FILL_WIDTH);
    list_label->SetWidthAttach(ATTACH_CENTER);
    // Not sorted by the control: the engine's order is the filters'
    // positions, which Load and Delete go by.
    list = new OListBox(list_column, WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, ADD_FILL_HEIGHT);
    // Wide enough for a number and a name, unless the resources say.
    if (list->columns == 0) list->columns = kListColumns;
    // A row count of 0 or 1 is taken as not set and replaced, so the list shows several filters.
    if (list->rows <= 1) list->rows = kListRows;

    criteria = new ORowColumn(top, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(kPatternLabel);
    pattern_field = new OLabelText(criteria, 0, RC_NO_WRAP | ADD_FILL_WIDTH, 0, ES_AUTOHSCROLL);
    WinItem::SetNextItemId(kOptions);
    options = new OToggleGroup(criteria, 2, 0, 0);
    WinItem::SetNextItemId(kWhereLabel);
    auto* where_row = new ORowColumn(criteria, RC_NO_WRAP | ADD_FILL_WIDTH);
    (void)new OStatic(where_row, std::nullopt, SS_LEFT, 0, 0);
    where_list = new OComboBox(where_row, CBS_DROPDOWNLIST, 0, 0);
    for (const char* w : kWhereNames) (void)where_list->AddString(w);
    WinItem::SetNextItemId(kOtherLabel);
    header_field = new OLabelText(criteria, 0, RC_NO_WRAP | ADD_FILL_WIDTH, 0, ES_AUTOHSCROLL);
    pattern_field->LinkLabels(*header_field);

    // The position of a unit in this list is also the index into a criterion's four counts, both
    // in LoadFilter and in ReadDateRow, so the order of the names has to match that of the counts.
    const strvec units = uipick_unit_names();
    // Each pass makes a toggle, a count and a unit, which is the distance of three between
    // kOlderToggle (240) and kNewerToggle (243). The older row has to come first, because
    // ShowTypeRows takes its toggle row as the start of the date part.
    for (DateRow* row : {&older, &newer}) {
        auto* toggle_row = new ORowColumn(criteria, RC_NO_WRAP | ADD_FILL_WIDTH);
        auto* field_row = new ORowColumn(criteria, RC_NO_WRAP | ADD_FILL_WIDTH);
        row->toggle_row = toggle_row;
        row->field_row = field_row;
        row->toggle = new OToggleButton(toggle_row, 0, 0, 0);
        row->count = new OWinEdit(field_row, WS_BORDER, 0, 0);
        row->count->SetColumns(6);
        row->unit = new OComboBox(field_row, CBS_DROPDOWNLIST, 0, 0);
        for (const std::string& u : units) (void)row->unit->AddString(u);
        row->unit->SetCurSel(0);
    }

    auto* type_row = new ORowColumn(pane_parent, RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(kTypeGroup);
    type_group = new OToggleGroup(type_row, 2, TG_RADIO, 0);
    new_mail = new OToggleButton(type_row, 0, 0, 0);

    auto* action_row = new ORowColumn(pane_parent, RC_NO_WRAP | ADD_FILL_WIDTH);
    (void)new OStatic(action_row, std::nullopt, SS_LEFT, 0, 0);
    action_list = new OComboBox(action_row, CBS_DROPDOWNLIST, 0, 0);
    // Names are added in kActionOrder, so that a selected row can be turned back into its action
    // through the same table.
    for (const int a : kActionOrder) (void)action_list->AddString(filter_action(a).name);

    WinItem::SetNextItemId(kArgumentLabel);
    argument_field = new OLabelText(pane_parent, 0, RC_NO_WRAP | ADD_FILL_WIDTH, 0, ES_AUTOHSCROLL);
    // UpdateAction uses this button without a null check, so it has to exist before the first call
    // there.
    argument_field->AddButton();
    WinItem::SetNextItemId(kNameLabel);
    name_field = new OLabelText(pane_parent, 0, RC_NO_WRAP | ADD_FILL_WIDTH, 0, ES_AUTOHSCROLL);
    argument_field->LinkLabels(*name_field);

    WinItem::SetNextItemId(kActionArea);
    (void)CreateActionArea(6, kClose);

    focus_item = pattern_field->field;
    where_list->SetCurSel(0);
    options->SetValue(0);
    type_group->SetValue(kByPattern);
    // Action 2 is the first row of kActionOrder, so a new frame starts with the top entry of the
    // action list.
    current_action = 2;
    // The tests keep a second run of BuildPanes from registering the same frame twice, which would
    // leave one registration that the destructor does not know of.
    if (!filters_watch) filters_watch = add_callback("", CB_FILTER, FiltersChanged, this);
    if (!functions_watch) functions_watch = add_callback("", CB_FUNCTION, FunctionEvent, this);

    FillFilterList();
    UpdateWhere();
    for (DateRow* row : {&older, &newer}) EnableDateRow(*row);
    ShowTypeRows();
    UpdateAction();
}

int OFiltersFrame::FiltersChanged(void* data, callback_event*) {
    static_cast<OFiltersFrame*>(data)->FillFilterList();
    return 0;
}

// Takes over a function name only while the frame is shown and the action wants argument kind 4.
// Event 1 comes with a defined function and event 3 with one double-clicked in the Functions
// frame; a deletion, event 2, leaves the field as it is.
int OFiltersFrame::FunctionEvent(void* data, callback_event* event) {
    auto* f = static_cast<OFiltersFrame*>(data);
    if (!f->IsShown() || !event || (event->event != 1 && event->event != 3) || f->argument_kind != 4) return 0;
    if (const auto* name = static_cast<const char*>(event->data); name && f->argument_field)
        f->argument_field->field->SetText(name);
    return 0;
}

// Refills the list from scratch, so it can run after any change to the filters. The number shown
// is the index plus one: the row at index 0 reads " 1 " and the name. With no filters the list is
// disabled until a later fill finds some.
void OFiltersFrame::FillFilterList() {
    if (!list) return;
    const strvec names = uifilter_names();
    list->Enable(!names.empty());
    list->ResetContent();
    for (size_t i = 0; i < names.size(); ++i)
        (void)list->AddString(str_format("%2d %s", static_cast<int>(i + 1), names[i].c_str()));
}

// The row index is passed on as the filter's position. Without a selection, or when the engine
// returns no filter, the controls keep what they show.
void OFiltersFrame::SelectFilter() {
    const int index = list->GetSelectedIndex();
    if (index < 0) return;
    if (const std::optional<FilterEdit> f = uifilter_load(static_cast<size_t>(index))) {
        LoadFilter(*f);
        update_all();
    }
}

// Folds all criteria of a filter into the one set of controls. Option bits add up over the
// criteria, while for the where entry, the pattern and each date row the last criterion that sets
// it wins.
void OFiltersFrame::LoadFilter(const FilterEdit& filter) {
    name_field->field->SetText(filter.name);
    new_mail->SetCheck((filter.flags & FILTER_NEW_MAIL) ? 1 : 0);
    header_field->field->SetText("");

    std::uint32_t option_bits = 0;
    // Stays -1 when no criterion names a place to search; that is how a filter by date alone is
    // recognised below.
    int where = -1;
    std::string pattern;
    struct Slot {
        int count = 0;
        int unit = 0;
    };
    std::optional<Slot> slots[2];   // older, newer
    for (const auto& c : filter.criteria.items) {
        if (c->flags & CRIT_INVERT) option_bits |= kInvert;
        if (c->flags & CRIT_ICASE) option_bits |= kIgnoreCase;
        if (c->flags & CRIT_TO) where = kTo;
        if (c->flags & CRIT_FROM) where = kFrom;
        if (c->flags & CRIT_SUBJECT) where = kSubject;
        if (c->flags & CRIT_ANY_FIELD) where = kEntireMessage;
        if (c->flags & CRIT_HEADER) {
            where = kOtherHeader;
            header_field->field->SetText(c->header);
        }
        if (c->pattern) pattern = *c->pattern;
        if (c->flags & (CRIT_BACKWARD | CRIT_FORWARD | CRIT_PARSED_AGE)) {
            // The first count that is not zero decides both number and unit: counts of 0, 2, 0, 0
            // give a count of 2 and unit row 1. If all four are zero the slot stays empty and the
            // row loads switched off.
            for (int u = 0; u < 4; ++u) {
                if (c->n[static_cast<size_t>(u)] == 0) continue;
                slots[(c->flags & CRIT_FORWARD) ? 1 : 0] = Slot{c->n[static_cast<size_t>(u)], u};
                break;
            }
        }
    }
    pattern_field->field->SetText(pattern);
    where_list->SetCurSel(where);
    options->SetValue(option_bits);
    UpdateWhere();

    DateRow* rows[2] = {&older, &newer};
    for (int i = 0; i < 2; ++i) {
        DateRow& row = *rows[i];
        row.toggle->SetCheck(slots[i] ? 1 : 0);
        if (slots[i]) {
            row.count->SetText(std::to_string(slots[i]->count));
            row.unit->SetCurSel(slots[i]->unit);
        } else {
            row.count->SetText("");
        }
        EnableDateRow(row);
    }
    const bool dated = slots[0] || slots[1];
    // The date rows are shown only for a filter that has a date and no where entry; in every other
    // case the pattern rows are.
    const std::uint32_t type = dated && where < 0 ? kByDate : kByPattern;

    // Has to precede the argument text: SetAction runs UpdateAction, which sets argument_kind for
    // the test below and replaces the field's text with the kind's prefix.
    SetAction(filter.action.action);
    if (argument_kind != 0) argument_field->field->SetText(filter.action.argument.value_or(""));
    type_group->SetValue(type);
    ShowTypeRows();
}

// Relies on the order in which BuildPanes added the children: those before older.toggle_row belong
// to the pattern, that row and those after it to the date.
void OFiltersFrame::ShowTypeRows() {
    if (!criteria) return;
    const bool by_pattern = type_group->GetValue() == kByPattern;
    bool date_part = false;
    for (WinItem* child : criteria->children) {
        if (child == older.toggle_row) date_part = true;
        // With the pattern type chosen, a child before the date part compares false with true and
        // is shown, and a date child compares true with true and is hidden. With the date type
        // both results turn round.
        child->SetShown(date_part != by_pattern);
    }
    pending |= FU_RELAYOUT;
}

// Has to be called after each change of the where list made in code. The header name can be edited
// only for the other header, and with no entry selected (-1) the options are disabled too.
void OFiltersFrame::UpdateWhere() {
    const int where = where_list->GetCurSel();
    header_field->field->Enable(where == kOtherHeader);
    options->outer->Enable(where >= 0);
    for (int i = 0; i < options->Count(); ++i) options->GetButton(i)->Enable(where >= 0);
}

// Follows the toggle's present state, so the toggle has to be changed first. The count's text is
// not touched; LoadFilter and Clear empty it themselves.
void OFiltersFrame::EnableDateRow(DateRow& row) {
    const bool on = row.toggle->GetCheck() > 0;
    row.count->Enable(on);
    row.unit->Enable(on);
}

void OFiltersFrame::SetAction(int action) {
    current_action = action;
    UpdateAction();
}

// Brings the action list, the argument field and its button in line with current_action. Kind 0
// means the action takes no argument, so the field is disabled and keeps its last label.
void OFiltersFrame::UpdateAction() {
    std::vector<int> order(std::begin(kActionOrder), std::end(kActionOrder));
    action_list->SetCurSel(uiact_index(order, current_action));
    argument_kind = uiact_arg_type(current_action);
    argument_field->field->Enable(argument_kind != 0);
    if (argument_kind != 0) argument_field->SetLabel(action_kind(argument_kind).label);
    OButton* button = argument_field->button;
    // These three kinds are the ones Browse has a case for; a new kind that can be browsed has to
    // be added in both places.
    const bool browse = argument_kind == 1 || argument_kind == 3 || argument_kind == 4;
    button->Enable(browse);
    if (browse) {
        argument_field->SetButtonText(argument_kind == 4 ? std::string_view(CATMSG(22833)) : ItemDefaultLabel(kBrowse));
        pending |= FU_RELAYOUT;
        update_all();
    }
    const char* prefix = action_kind(argument_kind).prefix;
    // Replaces whatever was typed, even if the new action has the same kind of argument. A caller
    // that has an argument to show sets it after this.
    argument_field->field->SetText(prefix ? prefix : "");
}

// Kinds 1 and 3 ask for a file, with different prompts, and start from the text already in the
// field. Kind 4 only opens the Functions frame; the name arrives later through FunctionEvent.
void OFiltersFrame::Browse() {
    const GuiWaitCursor wait;
    switch (argument_kind) {
    case 1:
    case 3: {
        const std::string current = argument_field->field->GetText();
        std::string answer;
        const char* prompt = argument_kind == 1 ? CATMSG(22834) : CATMSG(22835);
        // A negative result leaves the field unchanged, so giving up the choice does not lose the
        // text.
        if (choose_one(answer, prompt, current.c_str(), {}, 0, CHOOSE_FILE) >= 0)
            argument_field->field->SetText(answer);
        break;
    }
    case 4:
        (void)frame_db().OpenDialog(FT_FUNCTIONS);
        break;
    default:
        break;
    }
}

// Missing and malformed counts get different warnings, and the criterion is changed only after the
// count has been accepted.
bool OFiltersFrame::ReadDateRow(const DateRow& row, Criterion& c, bool older_row) {
    const std::string text = row.count->GetText();
    if (text.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(22750));
        return false;
    }
    const std::optional<int> count = parse_count(text);
    if (!count) {
        error_message(MSG_WARNING, CATMSG(41940), text.c_str(), static_cast<int>(kMaxCount));
        return false;
    }
    const int unit = row.unit->GetCurSel();
    // The reverse of the loop in LoadFilter: "2" with unit row 1 is stored as n[1] = 2. A unit
    // outside 0 to 3, such as -1 for no selection, goes into slot 3.
    c.n[static_cast<size_t>(unit >= 0 && unit < 4 ? unit : 3)] = *count;
    // The direction flag alone tells the two rows apart when the filter is loaded again:
    // CRIT_FORWARD is the newer row, and without it the date goes to the older one.
    c.flags |= CRIT_PARSED_AGE | CRIT_AGE | (older_row ? CRIT_BACKWARD : CRIT_FORWARD);
    return true;
}

std::optional<std::string> OFiltersFrame::ReadArgument() {
    std::string text = argument_field->field->GetText();
    if (text.empty()) {
        error_message(MSG_WARNING, "%s", action_kind(argument_kind).missing);
        return std::nullopt;
    }
    if (text.front() == '-') {
        // Inside the action's command line a leading "-" would make the
        // word an option of save, copy or mail.
        if (argument_kind == 1 || argument_kind == 3) {
            // "-old" becomes "./-old", which names the same file in the current directory but no
            // longer begins with a dash.
            text.insert(0, "./");
        } else if (argument_kind == 2) {
            error_message(MSG_WARNING, CATMSG(41941), text.c_str());
            return std::nullopt;
        }
    }
    return text;
}

// Fills the filter step by step and stops at the first control that does not fit. After false it
// may be half filled, which is why Install works on a local one and drops it.
bool OFiltersFrame::BuildFilter(FilterEdit& filter) {
    if (new_mail->GetCheck() > 0) filter.flags |= FILTER_NEW_MAIL;
    Criterion* c = uipick_new_criterion(filter.criteria);
    if (type_group->GetValue() != kByPattern) {
        bool used = false;
        for (const auto& [row, is_older] : {std::pair{&older, true}, std::pair{&newer, false}}) {
            if (row->toggle->GetCheck() <= 0) continue;
            // The first date row that is on uses the criterion made above, and a second one gets
            // its own. With both rows on the filter has two criteria, older first.
            if (used) c = uipick_new_criterion(filter.criteria);
            if (!ReadDateRow(*row, *c, is_older)) return false;
            used = true;
        }
        if (!used) {
            // Nothing chosen is no filter by date: the empty criterion
            // would select every message.
            error_message(MSG_WARNING, "%s", CATMSG(22750));
            return false;
        }
    } else {
        const int where = where_list->GetCurSel();
        if (where < 0) {
            error_message(MSG_WARNING, "You must provide a search type.");
            return false;
        }
        // For the other header the table holds 0, and the block below supplies CRIT_HEADER
        // together with the name.
        c->flags |= kWhereBits[where];
        if (where == kOtherHeader) {
            const std::string header = header_field->field->GetText();
            if (header.empty()) {
                error_message(MSG_WARNING, "%s", CATMSG(22749));
                return false;
            }
            c->flags |= CRIT_HEADER;
            c->header = header;
        }
        const std::uint32_t bits = options->GetValue();
        if (bits & kIgnoreCase) c->flags |= CRIT_ICASE;
        if (bits & kInvert) c->flags |= CRIT_INVERT;
        const std::string pattern = pattern_field->field->GetText();
        if (pattern.empty()) {
            error_message(MSG_WARNING, "%s", CATMSG(22751));
            return false;
        }
        c->pattern = pattern;
    }

    filter.action = ActionRecord{current_action, std::nullopt};
    if (argument_kind != 0) {
        std::optional<std::string> arg = ReadArgument();
        if (!arg) return false;
        filter.action.argument = std::move(*arg);
    }
    if (const std::string name = name_field->field->GetText(); !name.empty()) filter.name = name;
    // Comes last, so that the user is asked for a name only after everything else has been
    // accepted.
    return uifilter_need_name(filter);
}

bool OFiltersFrame::Install() {
    FilterEdit filter;
    if (!BuildFilter(filter)) return false;
    // Written back before saving, so a name given during BuildFilter shows in the field even when
    // the save fails.
    name_field->field->SetText(filter.name);
    if (!uifilter_save(filter)) return false;
    CloseOrIconify("filters");
    return true;
}

bool OFiltersFrame::Delete() {
    const int index = list->GetSelectedIndex();
    if (index < 0) {
        error_message(MSG_WARNING, "%s", CATMSG(22754));
        return false;
    }
    if (!uifilter_remove(static_cast<size_t>(index))) return false;
    // Runs only after a successful removal; if it fails, the selection and the controls stay for
    // another try.
    Clear();
    return true;
}

// Empties the filter's contents but leaves the where entry and the action as chosen. The type goes
// back to pattern before ShowTypeRows, which reads it.
void OFiltersFrame::Clear() {
    name_field->field->SetText("");
    list->ClearSelection();
    options->SetValue(0);
    type_group->SetValue(kByPattern);
    pattern_field->field->SetText("");
    header_field->field->SetText("");
    argument_field->field->SetText("");
    new_mail->SetCheck(0);
    for (DateRow* row : {&older, &newer}) {
        row->toggle->SetCheck(0);
        row->count->SetText("");
        EnableDateRow(*row);
    }
    ShowTypeRows();
    UpdateWhere();
    update_all();
}

bool OFiltersFrame::OnCommand(int id, int code, NativeWnd from) {
    // While the program is busy the command counts as handled, so nothing here starts a second
    // operation inside the first.
    if (gui_state().busy_count > 0) return true;
    // The group's ids run from first_id up to but not including end_id. A click it does not accept
    // ends here and is not offered to OFrame.
    if (type_group && id >= type_group->first_id && id < type_group->end_id) {
        CurrentFrameGuard guard(*this);
        if (!type_group->OnButtonCommand(id, code)) return false;
        ShowTypeRows();
        update_all();
        return true;
    }
    return OFrame::OnCommand(id, code, from);
}

bool OFiltersFrame::OnCmdMsg(int id, int code) {
    if (code == NC_SELCHANGE) {
        switch (id) {
        case kList:
            SelectFilter();
            return true;
        case kWhere:
            UpdateWhere();
            update_all();
            return true;
        case kAction:
            // The bounds test keeps -1, the value for no selection, from being used as an index
            // into kActionOrder.
            if (const int at = action_list->GetCurSel(); at >= 0 && at < action_count) SetAction(kActionOrder[at]);
            update_all();
            return true;
        default:
            return false;
        }
    }
    if (code != NC_CLICKED) return false;
    switch (id) {
    case kOlderToggle:
    case kNewerToggle: {
        DateRow& row = id == kOlderToggle ? older : newer;
        // The check mark is changed by this call, and it has to come before EnableDateRow, which
        // reads the new state.
        row.toggle->Toggle();
        EnableDateRow(row);
        return true;
    }
    case kNewMail:
        new_mail->Toggle();
        return true;
    case kBrowse:
        Browse();
        return true;
    case kClose:
        (void)Close();
        return true;
    case kInstall:
        (void)Install();
        return true;
    case kDelete:
        (void)Delete();
        return true;
    case kSave:
        (void)ui_prefs(true);
        return true;
    case kClear:
        Clear();
        return true;
    case kHelp:
        (void)gui_show_help(kHelpTopic, 2);
        return true;
    default:
        return false;
    }
}

// Only a maker is registered here; the frame itself is created when the database calls it.
void filters_install() {
    frame_db().RegisterMaker(FT_FILTERS, DialogMaker{[]() -> OFrame* { return new OFiltersFrame; }, {}});
}
