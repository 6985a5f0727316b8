/*
 * Keeps the state of a row of check boxes or radio buttons and shows it on them. The stored value
 * (radio_value_ or checks_) is what the getters read; the setters change it and then push it to
 * the buttons through ShowValue, while a click reaches OnButtonCommand, which changes value and
 * buttons together. The buttons' item ids form one run from first_id to end_id - 1, so an id less
 * first_id is a button's index.
 */
#include "wingui/items/togglegrp.h"

#include <algorithm>

#include "wingui/items/button.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

OToggleGroup::OToggleGroup(OManager* parent, int count, std::uint16_t flags_word, std::uint32_t options)
    : group_flags(flags_word) {
    if (parent) AttachToFrame(*parent);
    std::uint32_t rc_options = 0;
    if (group_flags & TG_ROWCOL_200) rc_options |= 0x200;
    if (group_flags & TG_ROWCOL_100) rc_options |= 0x100;
    OManager* holder = parent;
    if (group_flags & TG_GROUP_BOX) {
        auto* box = new OGroupBox(parent, options);
        outer = box;
        holder = box;
    } else {
        rc_options |= options;
    }
    buttons = new ORowColumn(holder, rc_options);
    if (!(group_flags & TG_GROUP_BOX)) {
        outer = buttons;
        buttons->AddFlags(WI_TAB_GROUP);
        buttons->AssignItemId();
        buttons->SetResourceClass(holder, IsRadioGroup() ? RC_RADIOGROUP : RC_TOGGLEGROUP);
    }
    // The next free id is read before and after the loop to bracket the buttons. The row-column
    // must already have its own id, and nothing else may take one in between, or Count and
    // IsChecked would be off.
    first_id = WinItem::GetNextItemId();
    for (int i = 0; i < count; ++i) {
        if (IsRadioGroup()) new ORadioButton(buttons, 0, 0, 0);
        else new OToggleButton(buttons, 0, 0, 0);
    }
    end_id = WinItem::GetNextItemId();
    if (!IsRadioGroup()) checks_.assign(static_cast<size_t>(std::max(count, 0)), false);
}

OToggleGroup::~OToggleGroup() = default;

OButton* OToggleGroup::GetButton(int i) const {
    if (!buttons || i < 0 || i >= buttons->GetChildCount()) return nullptr;
    return dynamic_cast<OButton*>(buttons->GetChild(i));
}

void OToggleGroup::SetValue(std::uint32_t value) {
    if (IsRadioGroup()) {
        radio_value_ = static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
    } else {
        // A shift by 32 or more is undefined, so later buttons are unchecked without it. In a
        // group of three, 5 checks buttons 0 and 2.
        for (size_t i = 0; i < checks_.size(); ++i) checks_[i] = i < 32 && ((value >> i) & 1u) != 0;
    }
    ShowValue();
}

void OToggleGroup::SetChecks(const std::vector<bool>& checks) {
    if (IsRadioGroup()) {
        auto it = std::find(checks.begin(), checks.end(), true);
        // Radio values are 1-based: a first checked entry at index 2 is stored as 3, and no
        // checked entry as 0.
        radio_value_ = it == checks.end() ? 0 : static_cast<int>(it - checks.begin()) + 1;
    } else {
        for (size_t i = 0; i < checks_.size(); ++i) checks_[i] = i < checks.size() && checks[i];
    }
    ShowValue();
}

std::uint32_t OToggleGroup::GetValue() const {
    if (IsRadioGroup()) return static_cast<std::uint32_t>(radio_value_);
    std::uint32_t mask = 0;
    for (size_t i = 0; i < checks_.size() && i < 32; ++i)
        if (checks_[i]) mask |= 1u << i;
    return mask;
}

std::vector<bool> OToggleGroup::GetChecks() const {
    if (!IsRadioGroup()) return checks_;
    std::vector<bool> out(static_cast<size_t>(Count()), false);
    // SetValue stores a radio value past the last button as it is, so the range is tested before
    // it is used as an index.
    if (radio_value_ >= 1 && radio_value_ <= Count()) out[static_cast<size_t>(radio_value_ - 1)] = true;
    return out;
}

void OToggleGroup::ShowValue() {
    for (int i = 0; buttons && i < buttons->GetChildCount(); ++i) {
        OButton* b = GetButton(i);
        if (!b) continue;
        const bool on = IsRadioGroup() ? radio_value_ == i + 1
                                       : static_cast<size_t>(i) < checks_.size() && checks_[static_cast<size_t>(i)];
        b->SetCheck(on ? 1 : 0);
    }
}

bool OToggleGroup::IsChecked(int item_id) const {
    if (item_id < first_id || item_id >= end_id) return false;
    const int i = item_id - first_id;
    if (IsRadioGroup()) return radio_value_ == i + 1;
    return static_cast<size_t>(i) < checks_.size() && checks_[static_cast<size_t>(i)];
}

bool OToggleGroup::OnButtonCommand(int item_id, int code, ToggleClick* out) {
    (void)code;
    if (item_id < first_id || item_id >= end_id || !buttons) return false;
    OButton* clicked = nullptr;
    int index = -1;
    for (int i = 0; i < buttons->GetChildCount(); ++i)
        if (buttons->GetChild(i)->id == item_id) {
            clicked = GetButton(i);
            index = i;
            break;
        }
    if (!clicked) return false;
    if (out) *out = {index, clicked->GetCheck() == 0};
    if (IsRadioGroup()) {
        radio_value_ = index + 1;
        for (int i = 0; i < buttons->GetChildCount(); ++i)
            if (OButton* b = GetButton(i); b && b->IsRadio()) b->SetCheck(i == index ? 1 : 0);
    } else {
        const auto at = static_cast<size_t>(index);
        // The stored flag and the button flip together; they stay alike only if nothing else
        // changes the button.
        if (at < checks_.size()) checks_[at] = !checks_[at];
        clicked->Toggle();
    }
    return true;
}

bool OToggleGroup::OnCmdMsg(int item_id, int code) {
    // Codes other than a click are answered as not handled.
    if (code != NC_CLICKED) return false;
    return OnButtonCommand(item_id, code);
}

void OToggleGroup::SetMaxPerLine(int n) {
    if (buttons) buttons->SetMaxPerLine(n);
}
