#pragma once
// The command line of the main frame: a single-line field in which the
// user types an engine command line.  Return in it sends the accept
// notification (NC_ACCEPT) with the field's fixed id to the item's parent,
// from where it reaches the frame's commands; the frame takes the text
// (TakeText) and runs it.

#include <string>

#include "wingui/items/winitem.h"

// The fixed id of the command-line field.
inline constexpr int ID_COMMAND_LINE = 2510;

class OCommandLine : public WinItem {
public:
    // Makes the field in `parent`'s window and adds it to `parent` with
    // `add_flags`.
    OCommandLine(OManager& parent, std::uint32_t add_flags);

    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    void Show(int show_command) override;

    // The typed text, and the field emptied for the next line.
    [[nodiscard]] std::string TakeText();
};
