#pragma once
// A toggle group: a row of check boxes or radio buttons whose state is one
// value.  A radio group's value is the 1-based index of its checked button
// (0 none); a check group's is a set of checked buttons, as wide as the
// group (its first 32 also read and written as a bit mask: bit i is button
// i).  The group is a pane of its frame: the clicks of its buttons that the
// frame offers its panes change the value.

#include <cstdint>
#include <vector>

#include "wingui/items/frameitem.h"

class OButton;
class OManager;
class ORowColumn;

// Bits of the group's flags.
inline constexpr std::uint16_t TG_ROWCOL_200 = 0x1;   // the row-column gets option 0x200
inline constexpr std::uint16_t TG_GROUP_BOX = 0x2;    // inside a group box
inline constexpr std::uint16_t TG_RADIO = 0x4;        // radio buttons, else check boxes
inline constexpr std::uint16_t TG_ROWCOL_100 = 0x8;   // the row-column gets option 0x100

// What a click on a group's button did.
struct ToggleClick {
    int index = 0;     // the button's 0-based index
    bool checked = false;   // its state after the click
};

class OToggleGroup : public OFrameItem {
public:
    // Makes `count` buttons (style 0, id 0, automatic item ids) in a
    // row-column inside `parent`, or inside a group box made there with
    // `options` (TG_GROUP_BOX); without a box the row-column is the group's
    // item in the parent, a tab group of class Radiogroup or Togglegroup.
    OToggleGroup(OManager* parent, int count, std::uint16_t group_flags, std::uint32_t options);
    ~OToggleGroup() override;
    OToggleGroup(const OToggleGroup&) = delete;
    OToggleGroup& operator=(const OToggleGroup&) = delete;

    // A radio group checks button value - 1 alone (none for 0 or past the
    // end); a check group checks the buttons of the mask's bits and
    // unchecks every other (those past the 32nd too).
    void SetValue(std::uint32_t value);
    // A check group's whole set (button i checked when checks[i]; missing
    // entries unchecked).  A radio group takes the first checked entry.
    void SetChecks(const std::vector<bool>& checks);
    // A radio group's index; a check group's first 32 buttons as a mask.
    [[nodiscard]] std::uint32_t GetValue() const;
    [[nodiscard]] std::vector<bool> GetChecks() const;
    // The state of the button of `item_id` (false for an id of another).
    [[nodiscard]] bool IsChecked(int item_id) const;
    // A notification of a button: ids outside the group's are not handled
    // (false).  A radio group checks the clicked button alone, a check
    // group flips it; `out` (when given) gets its index and new state.
    bool OnButtonCommand(int item_id, int code, ToggleClick* out = nullptr);
    [[nodiscard]] OButton* GetButton(int i) const;
    [[nodiscard]] int Count() const { return end_id - first_id; }
    void SetMaxPerLine(int n);

    // The frame offers every click of the frame's controls.
    bool OnCmdMsg(int item_id, int code) override;

    WinItem* outer = nullptr;          // the item in the parent (box or row-column)
    ORowColumn* buttons = nullptr;     // holds the buttons; owned through `outer`
    std::uint16_t group_flags = 0;
    int first_id = 0, end_id = 0;      // the buttons' item ids: first_id .. end_id - 1

private:
    [[nodiscard]] bool IsRadioGroup() const { return (group_flags & TG_RADIO) != 0; }
    void ShowValue();
    int radio_value_ = 0;
    std::vector<bool> checks_;   // a check group's set, one entry a button
};
