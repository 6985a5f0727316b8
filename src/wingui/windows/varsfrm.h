#pragma once
// The Variables frame: the engine's variables browsed with their
// descriptions, and set or unset by their kind.  The list holds the
// variables the library file "variable" describes for this interface;
// beside it the selected one's description, a search through the
// descriptions, and the controls of its kind: an On/Set toggle for every
// variable, a value field for text values, a slider for numbers, and one
// button per choice word for the variables that take words from a list
// (radio buttons when one word is taken, check buttons when several are).
//
// Every change is an assignment in the engine's set variables, made
// directly with the text the user gave as the value (never as a command
// line to be read again), and the frame follows the shown variable
// through a callback on its name, however the change was made.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uisupp/uivars.h"
#include "wingui/frames/frame.h"

struct callback_record;
class OButton;
class OLabelText;
class OListBox;
class OSlider;
class OStatic;
class OToggleGroup;
class OWinEdit;

inline constexpr int FT_VARIABLES = 17;

class OVariablesFrame : public OFrame {
public:
    static constexpr int kResource = 640;
    static constexpr int kList = 644;
    static constexpr int kDescription = 646;
    static constexpr int kSearchField = 648;
    static constexpr int kValueDirections = 649;
    static constexpr int kValueField = 651;
    static constexpr int kValueButton = 652;
    static constexpr int kSliderLabel = 653;
    static constexpr int kSlider = 654;
    static constexpr int kOnOff = 655;
    static constexpr int kExpand = 657;
    static constexpr int kActionArea = 659;
    static constexpr int kClose = 660;
    static constexpr int kSave = 661;
    static constexpr int kLoad = 662;
    static constexpr int kSearch = 663;
    static constexpr int kHelp = 664;
    // Command ids of the choice buttons: check buttons from kToggleBase,
    // radio buttons from kRadioBase, one a choice of the shown variable.
    // Only the shown variable's kind has buttons, so the two runs never
    // meet however many choices a variable has.
    static constexpr int kToggleBase = 3000;
    static constexpr int kRadioBase = 3016;

    OVariablesFrame();
    ~OVariablesFrame() override;

    // The list of the variables, the description with the search field,
    // the value controls and the action area; the first row is shown.
    void BuildPanes() override;
    // The choice buttons, then the On/Set toggle, then the frame's own.
    bool OnCommand(int id, int code, NativeWnd from) override;
    bool OnCmdMsg(int id, int code) override;
    // Each time the frame is shown, the first row is selected and shown.
    void OnShow() override;

    // Makes `row` the current row, selected in the list, and shows it;
    // nothing when it is already the current row.
    void SelectRow(int row);
    // The list's selection changed: its row becomes the current one.
    void OnListSelect();
    // Puts the current row's variable into the controls of its kind and
    // watches its name.
    void ShowVariable();
    // Reads the shown variable from the engine into the controls, and
    // sets which of them may be used.
    void Refresh();
    // The value field's text becomes the variable's value.
    void OnSetValue();
    // The slider's number becomes the variable's value.
    void OnSlider();
    // Adds choice word `index` to the value, or takes it out when it is
    // there.
    void OnChoice(size_t index);
    // The On/Set toggle after a click: off unsets the variable, keeping
    // its value; on puts the kept value back (else sets it with none).
    void OnOnOff(bool on);
    // Looks for the search field's text in the descriptions.
    void OnSearch();

    // The description of the list's selected row; null.
    [[nodiscard]] const VariableInfo* CurrentInfo() const;
    // The buttons of the shown variable's choices, in choice order.
    [[nodiscard]] const std::vector<OButton*>& ChoiceButtons() const { return choice_buttons; }

    OListBox* list = nullptr;
    OWinEdit* description = nullptr;
    OToggleGroup* onoff = nullptr;
    OToggleGroup* expand = nullptr;
    OLabelText* search_field = nullptr;
    OLabelText* value_field = nullptr;
    OSlider* slider = nullptr;
    ORowColumn* slider_row = nullptr;
    ORowColumn* radio_choices = nullptr;    // single-value choices
    ORowColumn* toggle_choices = nullptr;   // multi-value choices
    OStatic* value_directions = nullptr;
    OStatic* slider_label = nullptr;

    VariableList listed;
    VariableEdit edit;                    // the shown variable as last read
    std::optional<VariableEdit> saved;    // its value before the toggle went off
    VariableSearch search;
    int current_row = -1;
    callback_record* watch = nullptr;
    std::string watched;                  // the name `watch` is on

private:
    void FillList();
    void Watch(const std::string& name);
    void Unwatch();
    // Replaces the choice buttons by one a choice of `info` in the
    // container of its kind (none for another kind).
    void MakeChoiceButtons(const VariableInfo& info);
    // The controls from `edit`, and their enabling.
    void ShowValue();
    static int OnVariableChanged(void* data, struct callback_event* event);

    std::vector<OButton*> choice_buttons;
    int choice_base = 0;   // the command id of choice_buttons[0]
};

// Registers the frame with the frame database (type 17).
void varsfrm_install();
