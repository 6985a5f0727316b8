#pragma once
// The Choose Aliases dialog of a compose window: the user's mail aliases
// in a list, and buttons that add the chosen ones to the To, Cc or Bcc
// field.  It adds them through the engine: the command "builtin compcmd
// % <composition> <field> <aliases>" runs in the compose frame, whose
// compose escape adds the addresses and reloads the window.  Every alias
// name goes into the command quoted as one word.

#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/dlgtmpl.h"

class OFrame;

inline constexpr int FT_COMP_ALIASES = 4;

// The list's entries, in the alias list's order: "name  value" with the
// values lined up (the longest name + 5 wide), or the name alone for an
// alias without a value.
[[nodiscard]] std::vector<std::string> CompAliasEntries();
// The alias name of an entry: its text up to the first blank.
[[nodiscard]] std::string_view CompAliasName(std::string_view entry);
// The command that adds `names` to `field` ("to", "cc" or "bcc") of the
// composition named `composition`.
[[nodiscard]] std::string CompAliasCommand(std::string_view composition, std::string_view field,
                                           const std::vector<std::string>& names);

class OCompAliasesDialog : public ODialog {
public:
    static constexpr int kTemplate = 142;
    static constexpr int kList = 1021;
    static constexpr int kClose = 1;
    static constexpr int kTo = 1027;
    static constexpr int kCc = 1025;
    static constexpr int kBcc = 1026;
    static constexpr int kHelp = 99;

    // Owned by the compose frame's window.
    explicit OCompAliasesDialog(OFrame& compose);

    // Fills the list from the alias list.
    void FillList();
    // Runs the command for the selected aliases in the compose frame
    // (no alias selected: the command only moves the focus to the field);
    // false when the list is empty, the frame is gone or the command failed.
    bool AddToField(std::string_view field);

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    // After a command that succeeded; nothing here.
    virtual void AfterCommand() {}
    // A typed text for an empty list; this dialog has none.
    virtual bool TypedText(std::string& text) {
        (void)text;
        return false;
    }

private:
    OFrame* frame_;
};

// Registers the dialog with the frame database (type 4, from a compose
// frame only).
void compalias_install();
