#pragma once
// The synchronisation scenarios in windows: the list of the user's
// scenarios (OSyncScenariosDialog) with New, Copy, Delete and Edit; the
// notice that a scenario of the shared profile is only edited as a copy
// (OSyncSystemScenarioDialog); and the editor (OSyncScenarioDialog), which
// shows one category of a scenario at a time.  A category's page is no
// window of its own: its template's controls are made as the editor's
// (ODialog::CreatePageControls) at the placeholder's corner, so that their
// notifications reach the editor, which hands them on to the page.
//
// The pages speak of the "PC" and the "host": for the engine the PC's
// mailbox is folder 1 and the host's folder 2.
//
// The editor works on the scenario it is given (the engine's copy) and
// says whether the user confirmed; values stored from pages visited before
// a Cancel are in that copy, which the engine then throws away.

#include <memory>
#include <string>
#include <vector>

#include "syncstore/sync_scenario.h"
#include "wingui/items/dlgtmpl.h"

class OFrame;

// Template ids.
enum : int {
    IDD_SYNC_SCENARIOS = 113,
    IDD_SYSTEM_SCENARIO = 114,
    IDD_SYNC_SCENARIO = 115,
    IDD_SCENARIO_NAME = 118,
    IDD_SCENARIO_COMMON = 119,
    IDD_SCENARIO_HOST_ONLY = 120,
    IDD_SCENARIO_PC_ONLY = 121,
    IDD_SCENARIO_DELETED = 122,
    IDD_SCENARIO_PREVIEW = 123,
};

// The frame type of the list dialog ("dialog SyncEdit").
inline constexpr int FT_SYNC_EDIT = 57;

// The help topic of all three dialogs.
inline constexpr const char* kScenarioHelpTopic = "Editing synchronization scenarios";

class OSyncScenariosDialog : public ODialog {
public:
    static constexpr int kEdit = 1049;
    static constexpr int kCopy = 1050;
    static constexpr int kDelete = 1051;
    static constexpr int kNew = 1052;
    static constexpr int kList = 1054;
    static constexpr int kDescription = 1055;
    static constexpr int kHelp = 1057;

    // Edits `list` in place, owned by the parent frame's window (none: the
    // screen); `initial` is the index selected at the start, -1 none.
    OSyncScenariosDialog(OFrame* parent, ScenarioList& list, int initial);

    // The description of the selection, and which buttons may act on it.
    void UpdateControls();
    void OnDelete();
    void OnNew();
    void OnCopy();
    void OnEdit();
    void OnHelp();

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;

private:
    [[nodiscard]] int Selected() const;
    // Runs the editor on scenario `index`, then shows its name as it now
    // stands, selected.
    void EditAndShow(size_t index);

    OFrame* parent_;
    ScenarioList& list_;
    int initial_;
};

// 1059 Copy, 2 Cancel.
class OSyncSystemScenarioDialog : public ODialog {
public:
    static constexpr int kCopy = 1059;
    explicit OSyncSystemScenarioDialog(OFrame* parent);

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
};

class OSyncScenarioDialog;

// One category's controls inside the editor, and the values they show.
class OSync6ChildDialog {
public:
    OSync6ChildDialog(int template_id, OSyncScenarioDialog& parent) : template_id_(template_id), parent_(parent) {}
    virtual ~OSync6ChildDialog() { DestroyControls(); }
    OSync6ChildDialog(const OSync6ChildDialog&) = delete;
    OSync6ChildDialog& operator=(const OSync6ChildDialog&) = delete;

    // Makes the controls at the corner of the editor's control
    // `placeholder_id`, or at (x, y) pixels of its client area, in the tab
    // order after the category list.  False when nothing could be made.
    bool CreateAt(int placeholder_id);
    bool Create(int x, int y);
    // Destroys those that still exist.
    void DestroyControls();

    // Shows the scenario's values.
    virtual void Fill() = 0;
    // True when the controls hold acceptable values; else the user was
    // told why.
    virtual bool Validate() = 0;
    // Writes the values into the scenario.
    virtual void Store() = 0;
    // A notification of one of its controls; true when handled.
    virtual bool OnControl(int /*id*/, int /*code*/) { return false; }

    [[nodiscard]] int TemplateId() const { return template_id_; }
    [[nodiscard]] const std::vector<NativeWnd>& Controls() const { return controls_; }

protected:
    [[nodiscard]] NativeWnd Control(int id) const;
    // The editor's message box: caption "Error", no icon.
    void Refuse(const std::string& text) const;

    int template_id_;
    OSyncScenarioDialog& parent_;
    std::vector<NativeWnd> controls_;
};

class OSyncScenarioDialog : public ODialog {
public:
    static constexpr int kCategories = 1061;
    static constexpr int kHelp = 1122;
    static constexpr int kPageAt = 1177;

    // Edits `scenario`, scenario `index` of `list` (the list may be null:
    // then no other names are known); owned by the parent frame's window.
    // DoModal: ID_OK when the user confirmed, else ID_CANCEL.
    OSyncScenarioDialog(OFrame* parent, SyncScenario& scenario, const ScenarioList* list, int index);
    ~OSyncScenarioDialog() override;

    void OnSelchangeCategory();
    void OnHelp();
    // The caption for a scenario name.
    void SetScenarioCaption(const std::string& name);

    [[nodiscard]] int Category() const { return category_; }
    [[nodiscard]] OSync6ChildDialog* Page() const { return page_.get(); }

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ShowPage(int category);

    SyncScenario& scenario_;
    const ScenarioList* list_;
    int index_;
    int category_ = 0;
    int template_id_ = IDD_SCENARIO_NAME;
    std::unique_ptr<OSync6ChildDialog> page_;
};

// The categories in list order: list text and template.
struct ScenarioCategory {
    const char* text;
    int template_id;
};
[[nodiscard]] const std::vector<ScenarioCategory>& ScenarioCategories();

// Whether a scenario may be named `name`: it holds a letter or a digit
// and no other scenario of `list` than `own` (-1: none) has it, case
// ignored.  Empty when it may; else what the user is told.
[[nodiscard]] std::string ScenarioNameRefusal(const std::string& name, const ScenarioList* list, int own);

// The list dialog on `list` (the engine's ScenarioListDialog runs it).
void RunScenarioListWindow(ScenarioList& list, int initial, void* parent);

// The editor for the engine's gui_sync_edit (GuiState::dialogs.sync_edit)
// and the list dialog as the frame type "SyncEdit".
void scenedit_install();
