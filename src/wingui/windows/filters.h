#pragma once
// The Filters frame: the engine's filters listed, shown for editing,
// installed, replaced and removed through the engine's filter commands.
//
// The frame keeps no filters of its own.  A filter chosen in the list is
// read back from the engine's definition (uifilter_load) into the controls;
// Install builds a FilterEdit from the controls and runs the "filter"
// command that uifilter_save makes of it, Delete runs "unfilter" with the
// filter's name.  Every word the user typed reaches those command lines as
// one quoted word: the name, the pattern, the header name and the action's
// argument (a file, directory or address becomes one word of the action's
// command; an O-Script command is the action itself, one word of the
// filter line).  A file or directory beginning with "-" is written "./-..."
// so that the action's command never reads it as an option, and an
// address beginning with "-" is refused.
//
// The list follows the engine: the filter-change callback refills it after
// every definition or removal, whoever made it.  While the action is
// "O-Script", a function defined or chosen in the Functions frame becomes
// the command field's text.

#include <cstdint>
#include <optional>
#include <string>

#include "uisupp/uifilter.h"
#include "wingui/frames/frame.h"

struct callback_event;
struct callback_record;
class OComboBox;
class OLabelText;
class OListBox;
class OStatic;
class OToggleButton;
class OToggleGroup;
class OWinEdit;

inline constexpr int FT_FILTERS = 41;

class OFiltersFrame : public OFrame {
public:
    static constexpr int kResource = 225;
    // Item ids (command id = item id).
    static constexpr int kList = 230;
    static constexpr int kWhere = 237;
    static constexpr int kOlderToggle = 240;
    static constexpr int kNewerToggle = 243;
    static constexpr int kTypeGroup = 246;
    static constexpr int kNewMail = 249;
    static constexpr int kAction = 251;
    static constexpr int kBrowse = 254;
    static constexpr int kClose = 258;
    static constexpr int kInstall = 259;
    static constexpr int kDelete = 260;
    static constexpr int kSave = 261;
    static constexpr int kClear = 262;
    static constexpr int kHelp = 263;
    // Bits of the options group's value.
    static constexpr std::uint32_t kIgnoreCase = 0x1;
    static constexpr std::uint32_t kInvert = 0x2;
    // Values of the type group.
    static constexpr std::uint32_t kByPattern = 1;
    static constexpr std::uint32_t kByDate = 2;
    // Entries of the where list.
    enum Where { kEntireMessage = 0, kTo = 1, kFrom = 2, kSubject = 3, kOtherHeader = 4 };

    OFiltersFrame();
    ~OFiltersFrame() override;
    OFiltersFrame(const OFiltersFrame&) = delete;
    OFiltersFrame& operator=(const OFiltersFrame&) = delete;

    void BuildPanes() override;
    // Offers a click to the type group first (showing the rows of the
    // chosen type), then to the frame's own commands.
    bool OnCommand(int id, int code, NativeWnd from) override;
    bool OnCmdMsg(int id, int code) override;

    // The defined filters, "%2d %s" with their number from 1, in the
    // engine's order (the list's index is the filter's position).
    void FillFilterList();
    // Shows a filter in the controls.
    void LoadFilter(const FilterEdit& filter);
    // Fills `filter` from the controls; false (with a warning said) when
    // they describe no filter.  Asks for a name when the name field is
    // empty.
    bool BuildFilter(FilterEdit& filter);
    // Builds the filter and runs the filter command; true when it ran.
    bool Install();
    // Removes the filter selected in the list; true when it was removed.
    bool Delete();
    void Clear();
    void Browse();
    // The pattern rows (type 1) or the date rows (else) shown.
    void ShowTypeRows();
    void UpdateWhere();
    void UpdateAction();
    // Makes `action` (a row of the filter action table) the current one.
    void SetAction(int action);

    // The action list's rows, in the order the list shows them.
    static const int kActionOrder[action_count];

    struct DateRow {
        WinItem* toggle_row = nullptr;   // the container of the toggle
        WinItem* field_row = nullptr;    // the container of the count and unit
        OToggleButton* toggle = nullptr;
        OWinEdit* count = nullptr;
        OComboBox* unit = nullptr;
    };

    OStatic* list_label = nullptr;
    OListBox* list = nullptr;
    OToggleGroup* options = nullptr;
    OToggleGroup* type_group = nullptr;
    OLabelText* pattern_field = nullptr;
    OLabelText* header_field = nullptr;
    OLabelText* argument_field = nullptr;
    OLabelText* name_field = nullptr;
    OComboBox* action_list = nullptr;
    OComboBox* where_list = nullptr;
    OToggleButton* new_mail = nullptr;
    ORowColumn* criteria = nullptr;
    DateRow older, newer;
    callback_record* filters_watch = nullptr;
    callback_record* functions_watch = nullptr;
    int current_action = 2;
    int argument_kind = 0;

private:
    void SelectFilter();
    void EnableDateRow(DateRow& row);
    // The count of a date row that is on: its unit's slot filled in `c`;
    // false (warned) when the count is missing or no number above 0.
    bool ReadDateRow(const DateRow& row, Criterion& c, bool older_row);
    // The action's argument from the argument field made safe for the
    // action's command; nothing (warned) when it cannot be.
    std::optional<std::string> ReadArgument();
    static int FiltersChanged(void* data, callback_event* event);
    static int FunctionEvent(void* data, callback_event* event);
};

// Registers the frame with the frame database (type 41, "Filters").
void filters_install();
