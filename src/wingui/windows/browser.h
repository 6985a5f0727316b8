#pragma once
// The Address Browser: names looked up in the address-lookup service,
// remembered, forgotten, and handed to a message, a compose window or the
// Mail Aliases dialog.
//
// What the service answers is data from outside: it is shown as it came,
// and an address chosen from it reaches a command only as one quoted word
// and only when it reads as a mailbox (never a program or a file).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/dlgtmpl.h"

class OFrame;

inline constexpr int FT_BROWSER = 3;

// The selected lines of a list, in rising order (what the list's query of
// its selection gives); shared by the dialogs with multi-selection lists.
class OIndexArray {
public:
    explicit OIndexArray(NativeWnd list);
    [[nodiscard]] int Count() const { return static_cast<int>(indexes_.size()); }
    [[nodiscard]] int operator[](int i) const { return indexes_[static_cast<size_t>(i)]; }
    [[nodiscard]] const std::vector<int>& Indexes() const { return indexes_; }

private:
    std::vector<int> indexes_;
};

// Appends every text of `texts` to the end of `list`, in their order (no
// sorting); the index of the last one added, -1 when there is no list or
// nothing to add.
int FillListFromVector(NativeWnd list, const std::vector<std::string>& texts);

// The addresses at `rows` of `addresses`, each quoted as one word, joined
// by ", "; rows past the end and empty addresses are left out.
[[nodiscard]] std::string BrowserAddressWords(const std::vector<std::string>& addresses,
                                              const std::vector<int>& rows);

// The note after a Forget: the pattern and the address it stood for, an
// address longer than 50 characters cut to 47 and "...".
[[nodiscard]] std::string ForgottenNote(std::string_view pattern, std::string_view address);

class OBrowserDialog : public ODialog {
public:
    static constexpr int kTemplate = 101;
    static constexpr int kComposeTemplate = 104;
    static constexpr int kPattern = 1014;
    static constexpr int kMatches = 1013;
    static constexpr int kShowDescription = 1023;
    static constexpr int kShowAddresses = 1024;
    static constexpr int kSearch = 10000;
    static constexpr int kClear = 30;
    static constexpr int kClose = 1;
    static constexpr int kMail = 4;
    static constexpr int kTo = 1027;
    static constexpr int kCc = 1025;
    static constexpr int kBcc = 1026;
    static constexpr int kHelp = 99;
    // The menu of the form opened outside a compose window.
    static constexpr int kRemember = 2600;
    static constexpr int kForget = 2601;
    static constexpr int kForgetAll = 2602;
    static constexpr int kAliases = 2603;
    static constexpr int kHelpBrowser = 2604;
    static constexpr int kHelpContents = 2605;

    // Commands run in `owner` (which must outlive the dialog's run); with
    // `compose_form` it is a compose frame whose fields To, Cc and Bcc fill.
    OBrowserDialog(OFrame& owner, bool compose_form);
    ~OBrowserDialog() override;
    OBrowserDialog(const OBrowserDialog&) = delete;
    OBrowserDialog& operator=(const OBrowserDialog&) = delete;

    // The address chosen when the dialog was closed with Close (empty
    // otherwise).
    [[nodiscard]] const std::string& Result() const { return result_; }

    bool OnSearch();
    void ShowMatches();
    void OnClear();
    // Runs `prefix` + the selected addresses; true when the command gave 0.
    bool SendSelected(std::string_view prefix);
    bool AddToCompose(std::string_view field);
    void OnRemember();
    void OnForget();
    void OnForgetAll();

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    // Close (id 1): the one selected address becomes the result.
    void OnOK() override;

private:
    [[nodiscard]] const std::vector<std::string>* AddressesShown() const;
    [[nodiscard]] std::vector<std::string> SelectedAddresses(const OIndexArray& rows) const;
    void SelectOnly(int row);
    void FreeMatches();
    void MakeMenu();

    OFrame* owner_;
    bool compose_form_;
    std::optional<std::vector<std::string>> descriptions_;
    std::optional<std::vector<std::string>> addresses_;   // parallel to descriptions_
    std::string result_;
    NativeMenu menu_bar_ = 0;
    std::vector<NativeMenu> popups_;
};

// Registers the dialog with the frame database (type 3).
void browser_install();
