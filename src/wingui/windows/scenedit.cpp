/*
 * Runs the dialogs in which the user picks, makes, copies, deletes and edits synchronisation
 * scenarios. The list dialog changes its ScenarioList in place and keeps one row per scenario, so
 * a row number is also an index into the list. To edit, it records list and index in a shared
 * context and calls EditScenario; run_editor, installed as a hook, reads that context and opens
 * the editor. The editor holds one page at a time, which is created, filled, validated, stored and
 * destroyed in that order. Validate has to come before Store, and Store while the page's controls
 * still exist.
 */
#include "wingui/windows/scenedit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "shell/front_end.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/gui_state.h"

namespace {

constexpr const char* kErrorCaption = "Error";

// Which scenario of which list the list dialog has the editor working on:
// the engine hands the editor only a copy of it, and the name page needs
// the others' names.
struct ScenarioEditContext {
    const ScenarioList* list = nullptr;
    int index = -1;
};
// EditAndShow fills this state around an edit and puts the former values back, and run_editor
// reads it. A null list means that names cannot be compared with others.
ScenarioEditContext& edit_context() { return ov_state<ScenarioEditContext>(); }

// A null or deleted frame gives owner 0, and GetWnd is not called on it.
NativeWnd owner_of(OFrame* frame) { return frame && !OFrame::IsDeleted(frame) ? frame->GetWnd() : 0; }

// The editors show a line end as LF; the scenario keeps CR LF.
std::string to_field(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb" while a lone CR
        // stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}
std::string from_field(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An LF that already has its CR is left alone, so text that comes back with CR LF does not
        // get a second CR.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// A field's text as a whole decimal number (blanks around it allowed).
std::optional<int> whole_number(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that is not part of the number, so the end must be
    // checked too: " 12 " gives 12, while "12x", "+5", blank text and a number too large for int
    // give nothing. "-5" does parse, so callers that need a positive number must test for it.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// ---- the pages -------------------------------------------------------------

class OSync6NamePage : public OSync6ChildDialog {
public:
    static constexpr int kName = 1064;
    static constexpr int kDescription = 1068;
    OSync6NamePage(OSyncScenarioDialog& editor, SyncScenario& s, const ScenarioList* list, int index)
        : OSync6ChildDialog(IDD_SCENARIO_NAME, editor), scenario_(s), list_(list), index_(index) {}

    void Fill() override {
        native().set_text(Control(kName), scenario_.Name);
        native().set_text(Control(kDescription), to_field(scenario_.Description));
    }
    // The controls belong to the editor's window, so the exchange runs on parent_. The description
    // read here is not kept; Store reads the control again.
    bool Validate() override {
        std::string name, description;
        DataExchange dx(parent_, true);
        dx.Text(kName, name, 255);
        dx.Text(kDescription, description, 1023);
        if (!dx.Ok()) return false;
        // index_ goes along so that the scenario's own unchanged name does not count as a
        // duplicate.
        if (std::string refusal = ScenarioNameRefusal(name, list_, index_); !refusal.empty()) {
            Refuse(refusal);
            native().set_focus(Control(kName));
            return false;
        }
        // The caption takes the new name once it is accepted, before Store writes it to the
        // scenario.
        parent_.SetScenarioCaption(name);
        return true;
    }
    void Store() override {
        scenario_.Name = native().text(Control(kName));
        scenario_.Description = from_field(native().text(Control(kDescription)));
    }

private:
    // A reference to the scenario the editor was given, so Store changes it directly and it must
    // outlive the page.
    SyncScenario& scenario_;
    // May be null; then only the form of the name is checked, not whether it is taken.
    const ScenarioList* list_;
    int index_;
};

// A page of radio buttons for one value: each button's value in list
// order; with none checked the last button's value is stored.
class OSync6RadioPage : public OSync6ChildDialog {
public:
    struct Button {
        int id;
        int value;
    };
    // `field` is a reference into the scenario and is written by Store. `buttons` must not be
    // empty, because Store falls back on its last element.
    OSync6RadioPage(int template_id, OSyncScenarioDialog& editor, int& field, std::vector<Button> buttons)
        : OSync6ChildDialog(template_id, editor), field_(field), buttons_(std::move(buttons)) {}

    void Fill() override {
        // A value that no button stands for leaves them all unchecked, and Store then takes the
        // last button's value.
        for (const Button& b : buttons_) native().set_check(Control(b.id), b.value == field_);
    }
    bool Validate() override { return true; }
    void Store() override {
        for (const Button& b : buttons_)
            if (native().checked(Control(b.id))) {
                field_ = b.value;
                return;
            }
        field_ = buttons_.back().value;
    }

private:
    int& field_;
    std::vector<Button> buttons_;
};

// Messages on one side only: a handling, an age filter and a size filter
// for the read ones and for the unread ones.
class OSync6OnlyPage : public OSync6ChildDialog {
public:
    // The control ids of one group of messages, with a pointer to the SyncScenario member they
    // edit. This lets the same code serve the read and the unread row on both pages.
    struct Row {
        int list, age_check, age_edit, size_check, size_edit;
        SyncGroup SyncScenario::*group;
    };
    // The order of the three texts is the one entry_of and handling_of count on: copy 0, nothing
    // 1, delete 2.
    OSync6OnlyPage(int template_id, OSyncScenarioDialog& editor, SyncScenario& s, const char* copy_text,
                   const char* delete_text, Row read, Row unread)
        : OSync6ChildDialog(template_id, editor), scenario_(s), texts_{copy_text, "Do nothing", delete_text},
          rows_{read, unread} {}

    void Fill() override {
        NativeSystem& ns = native();
        for (const Row& r : rows_) {
            const SyncGroup& g = scenario_.*r.group;
            ns.list_set_items(Control(r.list), {texts_.begin(), texts_.end()});
            ns.list_set_current(Control(r.list), entry_of(g.Handling));
            FillFilter(r.age_check, r.age_edit, g.AgeFilter, g.AgeLimit);
            FillFilter(r.size_check, r.size_edit, g.SizeFilter, g.SizeLimit);
        }
    }
    // A limit whose filter is off is still stored, so it must be sound too.
    bool Validate() override {
        for (const Row& r : rows_)
            for (const int edit : {r.age_edit, r.size_edit}) {
                const std::optional<int> v = whole_number(native().text(Control(edit)));
                // Blank text, "0", "-3" and "7 days" are all refused. Store does not repeat the
                // test for a positive number, so it relies on this one.
                if (!v || *v <= 0) {
                    Refuse("Invalid numeric value specified.  Please re-enter.");
                    native().set_focus(Control(edit));
                    // The range from 0 to -1 selects the whole text, so that typing replaces the
                    // refused value.
                    native().select_text(Control(edit), 0, -1);
                    return false;
                }
            }
        return true;
    }
    void Store() override {
        NativeSystem& ns = native();
        for (const Row& r : rows_) {
            SyncGroup& g = scenario_.*r.group;
            // With no current entry the handling keeps its old value. The range check matters
            // because handling_of turns every entry other than 0 and 1 into SYNC_DELETE.
            if (const int entry = ns.list_current(Control(r.list)); entry >= 0 && entry < 3) g.Handling = handling_of(entry);
            g.AgeFilter = ns.checked(Control(r.age_check));
            g.SizeFilter = ns.checked(Control(r.size_check));
            if (const std::optional<int> v = whole_number(ns.text(Control(r.age_edit)))) g.AgeLimit = *v;
            if (const std::optional<int> v = whole_number(ns.text(Control(r.size_edit)))) g.SizeLimit = *v;
        }
    }
    // A filter's box enables its limit.
    bool OnControl(int id, int code) override {
        if (code != NC_CLICKED) return false;
        // Finds the limit that belongs to the clicked box: on the host page, box 1087 switches
        // field 1093. Clicks on other controls are reported as not handled.
        for (const Row& r : rows_)
            for (const auto& [check, edit] : {std::pair{r.age_check, r.age_edit}, std::pair{r.size_check, r.size_edit}})
                if (id == check) {
                    // Disabling the field leaves its text in place, so the limit is still there to
                    // validate and store.
                    native().enable(Control(edit), native().checked(Control(check)));
                    return true;
                }
        return false;
    }

private:
    // The lists show Copy first, then "Do nothing", then Delete.
    static int entry_of(int handling) {
        switch (handling) {
        case SYNC_COPY: return 0;
        case SYNC_DELETE: return 2;
        // Any other handling is shown as "Do nothing", and Store then writes it back as
        // SYNC_IGNORE.
        default: return 1;
        }
    }
    static int handling_of(int entry) {
        if (entry == 0) return SYNC_COPY;
        if (entry == 1) return SYNC_IGNORE;
        return SYNC_DELETE;
    }

    // The limit is shown even when its filter is off, since Validate wants a number in both
    // fields.
    void FillFilter(int check, int edit, bool on, int limit) const {
        native().set_check(Control(check), on);
        native().enable(Control(edit), on);
        native().set_text(Control(edit), std::to_string(limit));
    }

    SyncScenario& scenario_;
    std::array<std::string, 3> texts_;
    std::array<Row, 2> rows_;
};

// `category` is the row number in ScenarioCategories, so the cases here must keep the order of
// that table, and each template id must match the one in its row. The page gets references into
// `s`, not copies.
std::unique_ptr<OSync6ChildDialog> make_page(int category, OSyncScenarioDialog& editor, SyncScenario& s,
                                             const ScenarioList* list, int index) {
    using Only = OSync6OnlyPage;
    switch (category) {
    case 0: return std::make_unique<OSync6NamePage>(editor, s, list, index);
    case 1:
        // The order of the buttons matters: the last one, here SYNC_IGNORE, is stored when none is
        // checked.
        return std::make_unique<OSync6RadioPage>(
            IDD_SCENARIO_COMMON, editor, s.CommonHandling,
            std::vector<OSync6RadioPage::Button>{
                {1073, SYNC_COPY_TO_FOLDER2}, {1074, SYNC_COPY_TO_FOLDER1}, {1075, SYNC_IGNORE}});
    case 2:
        // Host messages are in the engine's folder 2, so this page edits the Folder2 groups and
        // the PC page the Folder1 groups. Swapping them would apply the user's choice to the wrong
        // mailbox.
        return std::make_unique<Only>(IDD_SCENARIO_HOST_ONLY, editor, s, "Copy from host to PC", "Delete from host",
                                      Only::Row{1091, 1087, 1093, 1088, 1095, &SyncScenario::Folder2Read},
                                      Only::Row{1092, 1089, 1097, 1090, 1098, &SyncScenario::Folder2Unread});
    case 3:
        return std::make_unique<Only>(IDD_SCENARIO_PC_ONLY, editor, s, "Copy from PC to host", "Delete from PC",
                                      Only::Row{1103, 1104, 1105, 1107, 1108, &SyncScenario::Folder1Read},
                                      Only::Row{1111, 1112, 1113, 1115, 1116, &SyncScenario::Folder1Unread});
    case 4:
        // Messages the PC deleted are found on the host's side.
        return std::make_unique<OSync6RadioPage>(
            IDD_SCENARIO_DELETED, editor, s.Folder2DeletedHandling,
            std::vector<OSync6RadioPage::Button>{{1077, SYNC_REMOVE}, {1078, SYNC_IGNORE}, {1079, SYNC_RESTORE}});
    // Takes category 5, the preview page, and would take any number beyond it.
    default:
        return std::make_unique<OSync6RadioPage>(
            IDD_SCENARIO_PREVIEW, editor, s.PreviewHandling,
            std::vector<OSync6RadioPage::Button>{
                {1081, SYNC_PREVIEW_ALWAYS}, {1082, SYNC_PREVIEW_NEVER}, {1083, SYNC_PREVIEW_INQUIRE}});
    }
}

// `parent` must have been an OFrame* before it became void*, because the cast back is not checked.
// Only ID_OK counts as confirmed.
bool run_editor(SyncScenario& scenario, void* parent) {
    const ScenarioEditContext& ctx = edit_context();
    // The parent the list dialog passes is its frame.
    OSyncScenarioDialog editor(static_cast<OFrame*>(parent), scenario, ctx.list, ctx.index);
    return editor.DoModal() == ID_OK;
}

}  // namespace

const std::vector<ScenarioCategory>& ScenarioCategories() {
    // Built once and then shared. The position of a row is its category number, used by the
    // editor's list, ShowPage and make_page alike.
    static const std::vector<ScenarioCategory> rows = {
        {"Name and Description", IDD_SCENARIO_NAME},
        {"Messages Common to Both Systems", IDD_SCENARIO_COMMON},
        {"Messages on Host Only", IDD_SCENARIO_HOST_ONLY},
        {"Messages on PC Only", IDD_SCENARIO_PC_ONLY},
        {"Deleted Messages", IDD_SCENARIO_DELETED},
        {"Preview Preference", IDD_SCENARIO_PREVIEW},
    };
    return rows;
}

std::string ScenarioNameRefusal(const std::string& name, const ScenarioList* list, int own) {
    // Only ASCII letters and digits count, whatever the locale: "A-1" passes, while "--" or a name
    // made up wholly of non-ASCII letters is refused.
    const bool named = std::any_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    // The name is part of the scenario's section header in the profile,
    // which ends at the first "]": such a name could not be saved.
    if (!named || name.find(']') != std::string::npos) return "Invalid scenario name.  Please choose another.";
    if (list)
        for (size_t i = 0; i < list->size(); ++i)
            if (static_cast<int>(i) != own && ci_equal((*list)[i].Name, name))
                return "Duplicate scenario name.  Please choose another.";
    return {};
}

// ---- the page base ---------------------------------------------------------

bool OSync6ChildDialog::CreateAt(int placeholder_id) {
    const NativePoint at = parent_.ControlOrigin(placeholder_id);
    return Create(at.x, at.y);
}

bool OSync6ChildDialog::Create(int x, int y) {
    // Controls from an earlier call go first; otherwise their handles would be overwritten and
    // they would stay in the editor.
    DestroyControls();
    controls_ = parent_.CreatePageControls(template_id_, {x, y}, OSyncScenarioDialog::kCategories);
    return !controls_.empty();
}

// Clearing the handles makes a repeated call harmless, so the destructor may run after an explicit
// call. It needs the editor to be still there.
void OSync6ChildDialog::DestroyControls() {
    if (controls_.empty()) return;
    parent_.DestroyPageControls(controls_);
    controls_.clear();
}

// The page has no window of its own, so its controls are looked up in the editor by id.
NativeWnd OSync6ChildDialog::Control(int id) const { return parent_.Control(id); }

void OSync6ChildDialog::Refuse(const std::string& text) const {
    (void)native().message_box(parent_.Wnd(), text, kErrorCaption, MB_OK);
}

// ---- the list --------------------------------------------------------------

OSyncScenariosDialog::OSyncScenariosDialog(OFrame* parent, ScenarioList& list, int initial)
    : ODialog(IDD_SYNC_SCENARIOS, owner_of(parent)), parent_(parent), list_(list), initial_(initial) {}

bool OSyncScenariosDialog::OnInitDialog() {
    std::vector<std::string> names;
    names.reserve(list_.size());
    for (const SyncScenario& s : list_) names.push_back(s.Name);
    native().list_set_items(Control(kList), names);
    // An `initial` outside the list selects nothing instead of naming a row that does not exist.
    native().list_set_current(Control(kList), initial_ >= 0 && initial_ < static_cast<int>(list_.size()) ? initial_ : -1);
    UpdateControls();
    return true;
}

// Gives an index that is valid in list_, or -1. This holds only while rows and scenarios match, so
// each insertion or removal must be made in both.
int OSyncScenariosDialog::Selected() const {
    const int sel = native().list_current(Control(kList));
    return sel >= 0 && sel < static_cast<int>(list_.size()) ? sel : -1;
}

void OSyncScenariosDialog::UpdateControls() {
    NativeSystem& ns = native();
    const int sel = Selected();
    ns.set_text(Control(kDescription), sel < 0 ? std::string() : to_field(list_[static_cast<size_t>(sel)].Description));
    ns.enable(Control(kCopy), sel >= 0);
    ns.enable(Control(kEdit), sel >= 0);
    // A Hidden scenario, one from the shared profile, can still be copied, and Edit stays enabled
    // because OnEdit offers a copy.
    ns.enable(Control(kDelete), sel >= 0 && !list_[static_cast<size_t>(sel)].Hidden);
}

void OSyncScenariosDialog::OnDelete() {
    const int sel = Selected();
    // A scenario of the shared profile is not the user's to delete, even
    // when the click came before Delete was disabled.
    if (sel < 0 || list_[static_cast<size_t>(sel)].Hidden) return;
    NativeSystem& ns = native();
    ns.beep();
    if (ns.message_box(Wnd(), "Really delete scenario?", "Delete Scenario", MB_OKCANCEL | MB_ICONQUESTION) != ID_OK)
        return;
    DeleteScenario(list_, static_cast<size_t>(sel));
    // The row goes together with the scenario to keep the indices equal. The selection is then
    // cleared, so another Delete does nothing until the user picks a row again.
    ns.list_remove(Control(kList), sel);
    ns.list_set_current(Control(kList), -1);
    UpdateControls();
}

void OSyncScenariosDialog::OnNew() {
    const size_t made = NewScenario(list_);
    // The row must exist before the editor opens, because EditAndShow removes and reinserts the
    // row at this index.
    native().list_insert(Control(kList), static_cast<int>(made), list_[made].Name);
    EditAndShow(made);
}

void OSyncScenariosDialog::OnCopy() {
    const int sel = Selected();
    if (sel < 0) return;
    const size_t made = CopyScenario(list_, static_cast<size_t>(sel));
    native().list_insert(Control(kList), static_cast<int>(made), list_[made].Name);
    EditAndShow(made);
}

void OSyncScenariosDialog::OnEdit() {
    int sel = Selected();
    if (sel < 0) return;
    // The shared scenario itself is never passed to the editor from here. Unless the notice ends
    // with Copy nothing happens; otherwise `sel` moves on to the copy, and that is what gets
    // edited.
    if (list_[static_cast<size_t>(sel)].Hidden) {
        OSyncSystemScenarioDialog notice(parent_);
        if (notice.DoModal() != OSyncSystemScenarioDialog::kCopy) return;
        const size_t made = CopyScenario(list_, static_cast<size_t>(sel));
        native().list_insert(Control(kList), static_cast<int>(made), list_[made].Name);
        sel = static_cast<int>(made);
    }
    EditAndShow(static_cast<size_t>(sel));
}

void OSyncScenariosDialog::EditAndShow(size_t index) {
    {
        ScenarioEditContext& ctx = edit_context();
        // Keeps the former context, so that an edit started inside another one hands the outer
        // edit its own list and index back.
        const ScenarioEditContext before = ctx;
        // Has to be set before EditScenario, since run_editor takes the list and index from here
        // and not as arguments.
        ctx = {&list_, static_cast<int>(index)};
        (void)EditScenario(list_, index, parent_);
        // Once the edit is over, the context no longer points to this dialog's list, which may not
        // live as long.
        edit_context() = before;
    }
    if (Wnd() == 0) return;   // the program is ending under the editor
    NativeSystem& ns = native();
    const int row = static_cast<int>(index);
    // The row's text is renewed by taking it out and putting it back at the same place. That loses
    // the selection, so it is set again before UpdateControls reads it.
    ns.list_remove(Control(kList), row);
    ns.list_insert(Control(kList), row, list_[index].Name);
    ns.list_set_current(Control(kList), row);
    UpdateControls();
}

void OSyncScenariosDialog::OnHelp() { (void)gui_show_help(kScenarioHelpTopic, 2); }

bool OSyncScenariosDialog::OnControl(int id, int code) {
    if (id == kList) {
        // A click counts too: a list that took the focus may have made its
        // first line current unasked, and a click on that line changes
        // nothing the toolkit reports as a new selection.
        if (code == NC_SELCHANGE || code == NC_CLICKED) UpdateControls();
        else if (code == NC_DBLCLK) OnEdit();
        // Every notification of the list ends here, including those that cause no action.
        return true;
    }
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    case kHelp: OnHelp(); return true;
    case kDelete: OnDelete(); return true;
    case kNew: OnNew(); return true;
    case kCopy: OnCopy(); return true;
    case kEdit: OnEdit(); return true;
    default: return ODialog::OnControl(id, code);
    }
}

// ---- the notice ------------------------------------------------------------

OSyncSystemScenarioDialog::OSyncSystemScenarioDialog(OFrame* parent)
    : ODialog(IDD_SYSTEM_SCENARIO, owner_of(parent)) {}

bool OSyncSystemScenarioDialog::OnInitDialog() {
    NativeSystem& ns = native();
    // The toolkit's labels keep to one line unless told where to break:
    // the notice's second sentence, the one that says what to do, goes on
    // the label's second line.
    if (const NativeWnd text = Control(1060)) {
        std::string shown = ns.text(text);
        // Replaces the first full stop followed by two blanks: "One.  Two." becomes "One.\nTwo.".
        // Text without that sequence is shown unchanged.
        if (const size_t at = shown.find(".  "); at != std::string::npos) shown.replace(at, 3, ".\n");
        ns.set_text(text, shown);
    }
    // Over the desktop, not over its owner.
    const NativeRect r = ns.geometry(Wnd());
    const NativeSize screen = ns.screen_size();
    // A dialog 400 wide on a screen 1000 wide starts at 300. One larger than the screen starts at
    // 0, so that its top left corner stays visible.
    const int left = std::max(0, (screen.cx - r.width()) / 2);
    const int top = std::max(0, (screen.cy - r.height()) / 2);
    ns.set_geometry(Wnd(), {left, top, left + r.width(), top + r.height()});
    return true;
}

bool OSyncSystemScenarioDialog::OnControl(int id, int code) {
    if (id == kCopy && code == NC_CLICKED) {
        // The dialog's result is the button's own id, which OnEdit compares with kCopy.
        EndDialog(kCopy);
        return true;
    }
    return ODialog::OnControl(id, code);
}

// ---- the editor ------------------------------------------------------------

OSyncScenarioDialog::OSyncScenarioDialog(OFrame* parent, SyncScenario& scenario, const ScenarioList* list,
                                         int index)
    : ODialog(IDD_SYNC_SCENARIO, owner_of(parent)), scenario_(scenario), list_(list), index_(index) {}

// A page still held is destroyed with the members, before the ODialog base that it needs to remove
// its controls.
OSyncScenarioDialog::~OSyncScenarioDialog() = default;

void OSyncScenarioDialog::SetScenarioCaption(const std::string& name) {
    native().set_text(Wnd(), "Scenario \"" + name + "\"");
}

bool OSyncScenarioDialog::OnInitDialog() {
    NativeSystem& ns = native();
    SetScenarioCaption(scenario_.Name);
    std::vector<std::string> texts;
    for (const ScenarioCategory& c : ScenarioCategories()) texts.emplace_back(c.text);
    ns.list_set_items(Control(kCategories), texts);
    ns.list_set_current(Control(kCategories), 0);
    // The placeholder only marks where pages go. It is hidden, but CreateAt still asks for its
    // position.
    ns.show(Control(kPageAt), SHOW_HIDE);
    // Called directly because template_id_ already starts as the name page's, so
    // OnSelchangeCategory would see no change and return without making a page.
    ShowPage(0);
    return true;
}

// Drops the current page without storing it, so the caller must validate and store first.
// `category` must be a valid row of ScenarioCategories.
void OSyncScenarioDialog::ShowPage(int category) {
    category_ = category;
    template_id_ = ScenarioCategories()[static_cast<size_t>(category)].template_id;
    // The old page's controls are gone before CreateAt makes the new ones at the same corner.
    page_.reset();
    page_ = make_page(category, *this, scenario_, list_, index_);
    (void)page_->CreateAt(kPageAt);
    // Fill writes into the controls, so it can only follow CreateAt.
    page_->Fill();
}

void OSyncScenarioDialog::OnSelchangeCategory() {
    NativeSystem& ns = native();
    const int sel = ns.list_current(Control(kCategories));
    if (sel < 0 || sel >= static_cast<int>(ScenarioCategories().size())) return;
    // Choosing the category already shown keeps the page and what has been typed in it.
    if (ScenarioCategories()[static_cast<size_t>(sel)].template_id == template_id_) return;
    if (page_ && !page_->Validate()) {
        // The old page stays, so the list must show its category again. If the name is refused
        // when the user moves from row 0 to row 2, the selection returns to row 0.
        ns.list_set_current(Control(kCategories), category_);
        return;
    }
    // Store reads the controls, and ShowPage destroys them.
    if (page_) page_->Store();
    ShowPage(sel);
}

void OSyncScenarioDialog::OnOK() {
    if (page_) {
        // Only the current page needs checking, because earlier ones were validated when the user
        // left them. A refusal leaves the editor open.
        if (!page_->Validate()) return;
        page_->Store();
        // The page removes its controls while the editor's window is still there, that is, before
        // EndDialog.
        page_.reset();
    }
    EndDialog(ID_OK);
}

void OSyncScenarioDialog::OnCancel() {
    // Goes without Validate or Store, so bad input cannot keep the user from cancelling.
    page_.reset();
    EndDialog(ID_CANCEL);
}

void OSyncScenarioDialog::OnHelp() { (void)gui_show_help(kScenarioHelpTopic, 2); }

bool OSyncScenarioDialog::OnControl(int id, int code) {
    if (id == kCategories) {
        if (code == NC_SELCHANGE) OnSelchangeCategory();
        return true;
    }
    if (id == kHelp && code == NC_CLICKED) {
        OnHelp();
        return true;
    }
    // The page sees only what the base class did not handle. This is how a click on a filter's box
    // reaches OSync6OnlyPage::OnControl.
    if (ODialog::OnControl(id, code)) return true;
    return page_ && page_->OnControl(id, code);
}

// ---- installing ------------------------------------------------------------

void RunScenarioListWindow(ScenarioList& list, int initial, void* parent) {
    // The dialog holds a reference to `list`, so the changes are already in the caller's list when
    // DoModal returns, however the dialog was closed.
    OSyncScenariosDialog dialog(static_cast<OFrame*>(parent), list, initial);
    (void)dialog.DoModal();
}

void scenedit_install() {
    // Until this hook is set, the engine has no way to reach run_editor, so installation must come
    // before the first edit.
    gui_state().dialogs.sync_edit = run_editor;
    // The maker passes RunScenarioListWindow as a callback, so SyncScenariosDialog decides on the
    // list and the selected row. The frame current at the time of the call becomes the parent.
    frame_db().RegisterMaker(FT_SYNC_EDIT, DialogMaker{{}, []() -> int {
                                                           return SyncScenariosDialog(OFrame::GetCurrent(),
                                                                                      RunScenarioListWindow);
                                                       }});
}
