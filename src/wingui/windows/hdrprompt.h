#pragma once
// The recipients pane of the compose window: it shows the To, Cc and Bcc
// fields of the bound composition and writes what the user typed back into
// it, each typed address passed through alias expansion or the directory
// check.  It also keeps the link to the window's Subject field, which it
// loads from and stores into the composition.
//
// Two layouts, chosen by the variable alternate_compose when the pane is
// built:
//  - standard: a type selector ("To", "Cc", "Bcc"), one address field, a
//    "Delete" button and a multi-selection list of every recipient, each
//    entry "To: address" (Cc, Bcc, Fcc likewise), grouped by field in
//    that order, each group sorted;
//  - alternate: three labelled one-line fields To, Cc and Bcc, each
//    holding the whole list of its field.
//
// Typed text may name fields itself: "cc:a@x, b@y" with a leading prefix
// (To:, Cc:, Bcc:, letter case ignored) sends every address of the text to
// that field; a prefix in front of one element sends that element (and
// what it expands to) there; the rest goes to the field the selector
// shows, else To.

#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/frameitem.h"

struct Composition;
class OComboBox;
class OLabelText;
class OListBox;
class OManager;
class OActionArea;
class ORowColumn;
class OWinEdit;

// Control ids of the pane (and of the compose window's Subject field).
inline constexpr int ID_HP_DELETE = 2500;
inline constexpr int ID_HP_EXPAND = 2501;
inline constexpr int ID_HP_ADDRESS = 2502;
inline constexpr int ID_HP_LIST = 2503;
inline constexpr int ID_HP_SUBJECT = 2504;
inline constexpr int ID_HP_TYPE = 2505;
inline constexpr int ID_HP_ALT_TO = 2506;
inline constexpr int ID_HP_ALT_CC = 2507;
inline constexpr int ID_HP_ALT_BCC = 2508;

// One address of a typed text and the field it goes to (1 To, 2 Cc, 3 Bcc;
// -1 when the text did not say).
struct TypedAddress {
    int field = -1;
    std::string address;
};

// The field a prefix at the start of `text` names ("To:", "Cc:", "Bcc:",
// letter case ignored), with the length of the prefix and the blanks after
// it in `length`; -1 when there is none.
[[nodiscard]] int AddressPrefixField(std::string_view text, std::size_t* length = nullptr);

// The addresses of a typed list: split at the commas between entries (not
// inside quotes, angle brackets or comments); a prefix in front of an entry
// gives it its field, an entry that is only a prefix gives its field to the
// next one; each entry is checked against the directory (`directory_check`,
// aliases expanded with `expand`), else with `expand` its aliases are
// expanded, and the result split into single addresses.  An entry that
// expands to nothing gives nothing.
[[nodiscard]] std::vector<TypedAddress> TypedAddresses(std::string_view text, bool expand, bool directory_check);

class OHeaderPrompt : public OFrameItem {
public:
    // Builds the layout alternate_compose chooses in `container`'s frame;
    // `subject_link` is where the frame keeps its Subject field, which it
    // makes after this pane.
    OHeaderPrompt(OManager* container, OLabelText** subject_link);
    ~OHeaderPrompt() override;

    // Binds the composition (none: unbound): the fields emptied, then the
    // composition's addresses shown.
    void Bind(Composition* comp);
    // Shows the composition's addresses and Subject again.
    void Load();
    // Writes what was typed into the composition: in the standard layout
    // the address field's addresses (only when it was changed, unless
    // `add`), in the alternate one each field's list in place of what its
    // field held, and the Subject.
    void Store(bool add);
    // The keyboard focus on field n (0 Subject, 1 To, 2 Cc, 3 Bcc); the
    // standard layout stores what was typed first and shows type n.
    void FocusField(int n);
    void Enable(bool on);
    void SetExpandAliases(bool on) { expand_aliases = on; }
    void SetDirectoryCheck(bool on) { directory_check = on; }
    // Empties To, Cc, Bcc and Fcc of the composition.
    void EmptyAddressFields();

    // The address into field f (1-3): the standard layout takes it out of
    // the other address fields first; the alternate one adds nothing that
    // is there already.
    void AddAddress(int f, const std::string& address);
    [[nodiscard]] bool HasAddress(int f, std::string_view address) const;
    void RemoveAddress(int f, std::string_view address);
    // Fills the list (standard) or the three fields (alternate) from the
    // composition; list entries whose text stays keep their selection.
    void ShowAddresses();

    // The operations of the pane's controls.
    void SelectType();
    void EditSelected();
    void TakeSelected();
    void RemoveSelected();
    void DeleteSelected();
    void AcceptAddress();
    void StoreSubject();

    bool OnCommand(int id, int code, NativeWnd from) override;

    [[nodiscard]] bool IsAlternate() const { return alternate; }
    [[nodiscard]] OLabelText* SubjectField() const { return subject_link ? *subject_link : nullptr; }

    bool alternate = false;
    OLabelText* items[5] = {};                // alternate: 1-3 To, Cc, Bcc
    OWinEdit* address_field = nullptr;        // standard layout
    OComboBox* type_selector = nullptr;
    OListBox* address_list = nullptr;
    OLabelText** subject_link = nullptr;
    ORowColumn* container = nullptr;          // the pane's widget
    OActionArea* action_area = nullptr;
    Composition* comp = nullptr;
    bool expand_aliases = false;
    bool directory_check = false;

private:
    [[nodiscard]] bool WindowActive() const;
    void BuildStandard(OManager* parent);
    void BuildAlternate(OManager* parent);
    // The selected list entries as (field, address).
    [[nodiscard]] std::vector<TypedAddress> SelectedEntries() const;
};
