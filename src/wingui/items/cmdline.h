#pragma once
// The command line: a label and a one-line field in which the user types
// an engine command line.  Return in the field echoes the line to the
// output and runs it in the pane's frame; the field is then emptied for
// the next line.

#include <cstdint>
#include <memory>
#include <string_view>

#include "wingui/items/frameitem.h"

class OLabelText;
class OManager;
class OWinEdit;
class ORowColumn;

// The fixed id of the command-line field.
inline constexpr int ID_COMMAND_LINE = 2510;

class OCommandLine : public OFrameItem {
public:
    // Joins the frame of `parent`; the label and field in a row-column
    // made with `rc_flags` (its high word: the row-column's attachments in
    // `parent`).  The row-column takes the item id reserved first.
    OCommandLine(OManager* parent, std::uint32_t rc_flags);
    ~OCommandLine() override;

    // Return in the field (NC_ACCEPT from ID_COMMAND_LINE).
    bool OnCmdMsg(int id, int code) override;
    void Accept();
    void SetLabel(std::string_view text);

    [[nodiscard]] OWinEdit* Field() const;
    [[nodiscard]] ORowColumn* RowColumn() const;

private:
    // Not a pane of the frame on its own: the command line holds it.
    std::unique_ptr<OLabelText> label_text_;
};
