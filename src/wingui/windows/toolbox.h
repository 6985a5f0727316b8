#pragma once
// The Toolbox frame: the script-defined button list as a grid of
// buttons in a small window kept on top.
//
// The frame shows the list bound to the toolbox's context slot
// ("ToolboxItems" unless a script rebinds it) and follows it while it is
// open: each button added or removed by the button command makes or
// takes away its widget, and the grid is balanced again, as square as
// the number of buttons allows with full lines.  A click on a button runs
// its script in the toolbox's frame, as every script button does.

#include <cstdint>

#include "wingui/frames/frame.h"
#include "wingui/items/btnpanel.h"

class ORowColumn;

inline constexpr int FT_TOOLBOX = 31;
// The context slot of the toolbox's list.
inline constexpr int SLOT_TOOLBOX_ITEMS = 8;

// The buttons a line of a toolbox of `buttons` buttons holds: the least
// c with c * c at least 4/3 of the count, brought down to a divisor of the
// count where there is one (from c down to 2), else one more when that
// divides the count.  6 buttons make 2 lines of 3, 7 lines of 3, 10 five
// lines of 2.
[[nodiscard]] int ToolboxColumns(int buttons);

// The toolbox's button panel: a tool button panel that balances its grid
// after every button added or removed.
class OToolboxPanel : public OToolButtonPanel {
public:
    void AddButton(ButtonItem& button, ButtonList& list) override;
    void RemoveButton(ButtonItem& button) override;
    // Sets the container's buttons per line from the buttons it holds.
    void Rebalance();
};

class OToolboxFrame : public OFrame {
public:
    static constexpr int kResource = 440;
    static constexpr int kButtonPanel = 441;

    OToolboxFrame();

    // A paned window sized by its panes, holding one same-size row of the
    // list's buttons; laid out at once.
    void BuildPanes() override;

    ORowColumn* buttons = nullptr;     // owned by the pane parent
    OToolboxPanel* panel = nullptr;    // owned by the frame's panes
};

// Registers the unit's makers with the frame database.
void toolbox_install();
