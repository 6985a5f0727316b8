#pragma once
// The Mail Aliases dialog: the engine's aliases listed, defined,
// removed and mailed to, every change an engine command line.
//
// The dialog keeps no alias of its own: its lists are read from the
// engine's alias list, and it changes aliases only through the "alias" and
// "unalias" commands, run in the main frame.  Every word the user typed
// reaches a command as one quoted word (the name, the addresses, the value
// mailed to), so that blanks, quotes, ";" or "$(...)" in them stay data.

#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/dlgtmpl.h"

class OFrame;

inline constexpr int FT_ALIASES = 1;

// The command lines the dialog runs.
[[nodiscard]] std::string AliasDefineCommand(std::string_view name, std::string_view addresses);
[[nodiscard]] std::string AliasRemoveCommand(std::string_view name);
[[nodiscard]] std::string AliasMailCommand(std::string_view value);

// The addresses a Define sends when the alias's list holds `listed`: the
// listed ones joined by ", ", and the typed text after them unless the
// joined text holds it already.
[[nodiscard]] std::string JoinAliasAddresses(const std::vector<std::string>& listed, std::string_view typed);

// Whether the alias command takes `name` as one whole alias name.
[[nodiscard]] bool AliasNameUsable(std::string_view name);

// The value of the alias named exactly `name` (case counts); empty when
// there is none.
[[nodiscard]] std::string LookupAlias(std::string_view name);

// Saves the user's settings, the aliases among them: to the mail host when
// the settings are kept there (and the engine is online), else through
// "saveopts" into the user's start-up file.  True when that succeeded.
bool SaveUserPrefs(OFrame& frame);

class OAliasesDialog : public ODialog {
public:
    static constexpr int kTemplate = 103;
    static constexpr int kName = 1017;
    static constexpr int kAdd = 1020;
    static constexpr int kAliases = 1021;
    static constexpr int kAddresses = 1016;
    static constexpr int kDefine = 91;
    static constexpr int kDeleteAlias = 20;
    static constexpr int kDeleteAddr = 21;
    static constexpr int kMail = 4;
    static constexpr int kBrowser = 1022;
    static constexpr int kExpand = 1019;
    static constexpr int kUseBook = 1018;
    static constexpr int kClear = 30;
    static constexpr int kSave = 90;
    static constexpr int kClose = 2;
    static constexpr int kHelp = 99;

    // Owned by `owner`'s window; every command runs in the main frame.
    explicit OAliasesDialog(OFrame& owner);

    void ClearFields();
    // The name field's text; nothing but a warning (and the focus in the
    // field) when it is empty.
    [[nodiscard]] bool GetAliasName(std::string& name);
    void FillAliasList();
    void FillAddressList(std::string_view value);
    // The selected alias into the fields, its addresses into their list.
    void OnAliasSelected();
    // The name field was left: its addresses go when they are no longer
    // the named alias's.
    void OnNameLeft();
    void OnAddressSelected();
    void OnAddressDoubleClick();
    void OnDeleteAddress();
    bool OnDefine();
    bool OnDeleteAlias();
    bool OnMail();
    // The address browser's choice into the add-address field.
    void OnBrowser();
    void OnClear();

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    // Return presses Define Alias: the dialog ends only by Close.
    void OnOK() override {}
    // Runs the address browser (modal) and answers its choice; a test
    // stands in for it.
    virtual std::string RunBrowser(OFrame& owner, bool compose_form);

private:
    [[nodiscard]] std::vector<std::string> ListedAddresses() const;
    [[nodiscard]] std::string SelectedAlias() const;
    void SelectAlias(int index);
    int Run(const std::string& line);

    OFrame* owner_;
    std::string picked_;   // what the address browser gave
};

// Registers the dialog with the frame database (type 1).
void aliasdlg_install();
