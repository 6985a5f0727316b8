#pragma once
// The Mail Headers and Custom Headers dialogs: the ignored, retained
// and custom header lists edited by running the engine's commands.
//
// Mail Headers edits which headers a message shows when it is read: the
// ignored headers, or the headers shown alone (retain), chosen by two
// radio buttons; Apply runs "ignore" or "retain" with the header named in
// the field, Delete "unignore" or "unretain".  Custom Headers edits the
// user's own headers of every outgoing message through "my_hdr" and
// "un_hdr".  Both run their commands in the frame that opened them and
// show the engine's lists again after each command, so what they list is
// what the listing commands print.
//
// What the user typed reaches a command only as one quoted word, and only
// when it is a header name the engine keeps as it was typed: a name holding
// a blank, a control character, "=" (which the engine reads as the start of
// a value) or a colon inside it, and the name "*" (which the removing
// commands read as every header), are refused with a warning, and so is a
// header text holding a line break or another control character (it would
// start a header of its own in every message sent).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/option_list.h"
#include "wingui/items/dlgtmpl.h"

class OFrame;

inline constexpr int FT_ENVELOPE = 9;
inline constexpr int FT_HEADERS = 13;

// The lines a dialog lists for an option list: sorted by name (the list
// itself keeps its order), each "name" alone when it has no value, else the
// name padded to the longest name's length + 5, a blank and the value.
[[nodiscard]] std::vector<std::string> HeaderListLines(OptionListId list);

// The header names the Mail Headers dialog offers, in their order.
[[nodiscard]] const std::vector<std::string>& AvailableHeaderNames();

// The command of Mail Headers' Apply (`remove` false) or Delete for the
// name field's text `field`: "ignore " (ignored) or "retain " with a "un"
// before it for Delete, then the field's first word (a colon after it
// dropped) as a quoted word.  Nothing, after a warning, when the field names
// no header.
[[nodiscard]] std::optional<std::string> HeadersCommand(bool remove, bool ignored, std::string_view field);

// The header name of the Custom Headers' name field, ending in ":" (added
// unless typed); nothing, after a warning, when it is empty or no header
// name.
[[nodiscard]] std::optional<std::string> CustomHeaderName(std::string_view field);
// "my_hdr " + the quoted name + the quoted text; nothing, after a warning,
// when the name or the text cannot be sent as typed.
[[nodiscard]] std::optional<std::string> CustomHeaderCommand(std::string_view name_field, std::string_view text);

// A Custom Headers line split back into the header's name (up to the first
// blank) and its text (after the blanks that follow).
struct CustomHeaderEntry {
    std::string name;
    std::string text;
};
[[nodiscard]] CustomHeaderEntry ParseCustomHeaderLine(std::string_view line);

class OHeadersDialog : public ODialog {
public:
    static constexpr int kTemplate = 107;
    static constexpr int kName = 1004;
    static constexpr int kIgnored = 1005;
    static constexpr int kShowOnly = 1006;
    static constexpr int kCurrent = 1007;
    static constexpr int kAvailable = 1008;
    static constexpr int kClose = 1;
    static constexpr int kApply = 10;
    static constexpr int kDelete = 20;
    static constexpr int kSave = 90;
    static constexpr int kHelp = 99;

    // Runs its commands in `frame` (which must outlive the dialog's run).
    explicit OHeadersDialog(OFrame& frame);

    // Apply (`remove` false) or Delete with the name field's header: true
    // when the command ran and succeeded (the field is then emptied and the
    // list shown again).
    bool ApplyNames(bool remove);
    // Lists the engine list the radio buttons choose.
    void FillSettings();

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;

private:
    void TakeEntry(int list_id);
    OFrame* frame_;
};

class OEnvelopeDialog : public ODialog {
public:
    static constexpr int kTemplate = 108;
    static constexpr int kName = 1009;
    static constexpr int kText = 1010;
    static constexpr int kList = 1194;
    static constexpr int kClose = 1;
    static constexpr int kApply = 10;
    static constexpr int kDelete = 20;
    static constexpr int kClear = 30;
    static constexpr int kSave = 90;
    static constexpr int kHelp = 99;

    explicit OEnvelopeDialog(OFrame& frame);

    // Defines the header of the fields; true when the command succeeded
    // (the fields are then cleared).
    bool Apply();
    // Removes the header named in the name field; the fields are cleared
    // whatever the engine said.  True when the command succeeded.
    bool Delete();
    // Empties the fields and lists the headers again.
    void Clear();
    void FillList();
    // The selected line, split into the fields.
    void ParseEntry();

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;

private:
    OFrame* frame_;
};

// Registers both dialogs with the frame database (types 13 and 9).
void hdrdlgs_install();
