#pragma once
// A row of a label, a text field and an optional button.

#include <cstdint>
#include <string_view>

#include "wingui/items/frameitem.h"
#include "wingui/items/static.h"
#include "wingui/items/winitem.h"

class OButton;
class OManager;
class ORowColumn;
class OWinEdit;

// Row-column flag: the field has several lines (and the row-column gives
// its parts one length).
inline constexpr std::uint32_t LT_MULTILINE = 0x100;

class OLabelText : public OFrameItem {
public:
    // Joins the frame of `parent`; a row-column with `rc_flags` in it
    // holding a label (its text from its item id) and a field with the
    // control id `field_id` and the style words `style_high`, `style_low`.
    // A field without columns fills the row's width.
    OLabelText(OManager* parent, int field_id, std::uint32_t rc_flags, std::uint32_t style_high,
               std::uint32_t style_low);

    // A push button after the field, as high as the row; the field is then
    // centred in the row's height.
    void AddButton();
    void SetLabel(std::string_view text);
    void SetButtonText(std::string_view text);
    // The two labels share one width, so that their fields line up.
    void LinkLabels(OLabelText& other);

    // Parts, owned by their row-column.
    ORowColumn* row_column = nullptr;
    OButton* button = nullptr;
    OWinEdit* field = nullptr;
    OStatic* label = nullptr;
};
