/*
 * Edits the recipients and subject of a composition through a pane that has one of two layouts,
 * picked in the constructor. In the standard layout a type selector and one address field feed a
 * list: Store has TypedAddresses split the text, files each address with AddAddress, and
 * ShowAddresses rebuilds the list. In the alternate layout To, Cc and Bcc have a text field each,
 * and Store writes its whole text back. The composition given to Bind holds the addresses and the
 * controls only show them, so code that changes the composition directly has to call ShowAddresses
 * afterwards. Until a composition is bound, storing and removing do nothing.
 */
#include "wingui/windows/hdrprompt.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "msgs/addr/aliases.h"
#include "msgs/addr/dirserv.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/recipients.h"
#include "shell/option_list.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/profhelp.h"
#include "wingui/items/button.h"
#include "wingui/items/combo.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/compose.h"

namespace {

// Item ids of the pane (the compose window's resource numbers them).
constexpr int ITEM_PROMPT = 32;
constexpr int ITEM_ALT_TO = 33;
constexpr int ITEM_ALT_CC = 36;
constexpr int ITEM_ALT_BCC = 39;
constexpr int ITEM_TYPE = 42;
constexpr int ITEM_DELETE = 45;

struct Prefix {
    std::string_view text;
    int field;
};
constexpr Prefix kPrefixes[] = {{"To:", FIELD_TO}, {"Cc:", FIELD_CC}, {"Bcc:", FIELD_BCC}};

// Ignores case, so "CC:" and "cc:" are both taken as prefixes.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The entries of an address list: the text between the commas that stand
// outside quotes, angle brackets and comments.
std::vector<std::string_view> split_entries(std::string_view text) {
    // The entries are views into `text`, which has to outlive them. For example, "Doe, Jo" <jo>,
    // bob gives two entries, since the first comma stands inside quotes; the second keeps its
    // leading blank for the caller to trim.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    int angle = 0, comment = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash in quotes or a comment hides the next character, so \" does not end the
        // quotes and \) does not close the comment. A backslash at the very end just moves the
        // index past the text and ends the loop.
        if (c == '\\' && (quoted || comment > 0)) {
            ++i;
            continue;
        }
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"' && comment == 0) {
            quoted = true;
        } else if (c == '(') {
            // Comments nest, so they are counted: in "(a (b), c)" the comma is still at depth 1
            // and does not split.
            ++comment;
        } else if (c == ')' && comment > 0) {
            --comment;
        } else if (comment == 0 && c == '<') {
            ++angle;
        } else if (comment == 0 && c == '>' && angle > 0) {
            --angle;
        } else if (comment == 0 && angle == 0 && c == ',') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last entry has no comma after it and is added here, even when empty: "bob," gives "bob"
    // and "". An unclosed quote, bracket or comment makes the remaining text one entry.
    out.push_back(text.substr(std::min(start, text.size())));
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// An absent field gives an empty vector, so callers need not tell the two apart.
std::vector<std::string> field_addresses(const Composition& comp, int f) {
    std::vector<std::string> out;
    if (std::optional<strvec> v = get_compose_field(comp, f))
        for (const Word& w : *v) out.emplace_back(w);
    return out;
}

void set_field(Composition& comp, int f, const std::vector<std::string>& addresses) {
    // The last address removed makes the field absent instead of present with an empty list.
    if (addresses.empty()) {
        set_compose_field(comp, f, std::nullopt);
        return;
    }
    strvec v;
    for (const std::string& a : addresses) v.emplace_back(a);
    set_compose_field(comp, f, v);
}

}  // namespace

// For "cc:  bob" this returns FIELD_CC and a length of 5, the prefix and the two blanks after it.
// The prefix must stand at the very start, so callers trim first. Without a match the result is -1
// and `*length` is not written, which is why callers start it at 0.
int AddressPrefixField(std::string_view text, std::size_t* length) {
    for (const Prefix& p : kPrefixes) {
        if (!starts_with_nocase(text, p.text)) continue;
        std::size_t n = p.text.size();
        while (n < text.size() && (text[n] == ' ' || text[n] == '\t')) ++n;
        if (length) *length = n;
        return p.field;
    }
    return -1;
}

// The field of a result is -1 when no prefix named one; the caller then chooses. In "Cc:, bob,
// amy" the first entry is only a prefix and carries to bob, while amy gets -1.
std::vector<TypedAddress> TypedAddresses(std::string_view text, bool expand, bool directory_check) {
    std::vector<TypedAddress> out;
    int carried = -1;   // the field of an entry that was only a prefix
    for (std::string_view entry : split_entries(text)) {
        entry = trim(entry);
        int field = carried;
        // Cleared at once, so a lone prefix reaches the next entry and no further, even if that
        // entry is empty.
        carried = -1;
        std::size_t skip = 0;
        if (const int f = AddressPrefixField(entry, &skip); f > 0) {
            field = f;
            entry = trim(entry.substr(skip));
            if (entry.empty()) {
                carried = f;
                continue;
            }
        }
        if (entry.empty()) continue;
        std::string result(entry);
        if (directory_check) {
            // With the directory check on, `expand` is handed to the directory lookup and
            // expand_aliases is not called. An entry that fails the check or the expansion yields
            // no address, and the others go on.
            DirservResult r = dirserv_check(entry, expand, false);
            if (!r.ok) continue;
            result = std::move(r.list);
        } else if (expand) {
            std::optional<std::string> e = expand_aliases(entry);
            if (!e) continue;
            result = std::move(*e);
        }
        // One entry can expand to several addresses; each of them gets the field of that entry.
        for (const Word& a : address_list_to_vec(result))
            if (!trim(a).empty()) out.push_back({field, std::string(trim(a))});
    }
    return out;
}

// --- building ---------------------------------------------------------------

namespace {

constexpr int kAddressColumns = 40;
constexpr int kRecipientRows = 4;

}  // namespace

OHeaderPrompt::OHeaderPrompt(OManager* parent, OLabelText** subject) : subject_link(subject) {
    if (parent) AttachToFrame(*parent);
    // Only whether the variable yields a pointer matters, not its text. The choice decides which
    // members get built: the type selector, address field and list exist in the standard layout
    // alone, the `items` fields in the alternate one.
    const char* alt = get_var("alternate_compose");
    alternate = alt != nullptr;
    // The starting id has to be set before the item that takes it is made or assigned; the
    // builders do the same before their own items.
    WinItem::SetNextItemId(ITEM_PROMPT);
    container = new ORowColumn(parent, RC_VERTICAL | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    container->AssignItemId();
    if (alternate) BuildAlternate(container);
    else BuildStandard(container);
}

OHeaderPrompt::~OHeaderPrompt() = default;

void OHeaderPrompt::BuildStandard(OManager* parent) {
    auto* row = new ORowColumn(parent, RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(ITEM_TYPE);
    type_selector = new OComboBox(row, CBS_DROPDOWNLIST, ID_HP_TYPE, 0);
    // Added in field order from FIELD_TO, so entry 0 is To, 1 is Cc and 2 is Bcc. Store and
    // FocusField convert between index and field by adding or taking 1, and depend on this order.
    for (int f = FIELD_TO; f <= FIELD_BCC; ++f) (void)type_selector->AddString(field_names[static_cast<std::size_t>(f)]);
    type_selector->SetCurSel(0);
    address_field = new OWinEdit(row, WS_BORDER, ID_HP_ADDRESS, ADD_FILL_WIDTH);
    address_field->SetWidthAttach(ATTACH_FILL);
    address_field->AddOptions(EO_FOCUS_NOTIFY);
    action_area = new OActionArea(row, 0, 0);
    WinItem::SetNextItemId(ITEM_DELETE);
    auto* del = new OButton(action_area, 0, ID_HP_DELETE, 0);
    if (del->GetItemText().empty()) del->SetText("Delete");
    // Item 46 is kept for an Expand button, which is not made.
    WinItem::SetNextItemId(ITEM_DELETE + 2);
    address_list = new OListBox(parent, LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL, ID_HP_LIST,
                                ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    // Room for an address and a few recipients where the resources give
    // no size: the window's first size follows from it.
    if (address_field->fill_width <= 0) address_field->SetColumns(kAddressColumns);
    if (address_list->rows <= 0) address_list->rows = kRecipientRows;
    if (address_list->columns <= 0) address_list->columns = kAddressColumns;
}

void OHeaderPrompt::BuildAlternate(OManager* parent) {
    struct Row {
        int item, control, field;
        const char* label;
    };
    const Row rows[] = {{ITEM_ALT_TO, ID_HP_ALT_TO, FIELD_TO, "&To:  "},
                        {ITEM_ALT_CC, ID_HP_ALT_CC, FIELD_CC, "Cc:  "},
                        {ITEM_ALT_BCC, ID_HP_ALT_BCC, FIELD_BCC, "Bcc: "}};
    for (const Row& r : rows) {
        WinItem::SetNextItemId(r.item);
        auto* lt = new OLabelText(parent, r.control, RC_NO_WRAP | ADD_FILL_WIDTH, WS_BORDER >> 16, 0);
        // The built-in label is used only where the item came up without a text of its own.
        if (lt->label->GetItemText().empty()) lt->SetLabel(r.label);
        items[r.field] = lt;
    }
    if (items[FIELD_TO] && items[FIELD_CC]) items[FIELD_TO]->LinkLabels(*items[FIELD_CC]);
    if (items[FIELD_CC] && items[FIELD_BCC]) items[FIELD_CC]->LinkLabels(*items[FIELD_BCC]);
}

// --- the composition --------------------------------------------------------

void OHeaderPrompt::Bind(Composition* c) {
    // Set first, because ShowAddresses reads it; null leaves the address controls blank. Address
    // text typed but not stored is dropped here, so a caller that wants it has to call Store
    // before binding another composition.
    comp = c;
    if (!alternate) {
        address_field->SetText("");
        address_field->SetModified(false);
        address_list->ResetContent();
    }
    if (OLabelText* s = SubjectField()) s->field->SetText("");
    ShowAddresses();
}

void OHeaderPrompt::Load() {
    // The alternate fields too: whatever the engine changed shows, and a
    // store afterwards keeps it.
    ShowAddresses();
    OLabelText* s = SubjectField();
    if (!s) return;
    std::string subject;
    // The subject is the first word of its field; no composition, or an absent or empty field,
    // shows as an empty text.
    if (comp)
        if (std::optional<strvec> v = get_compose_field(*comp, FIELD_SUBJECT); v && !v->empty()) subject = v->front();
    s->field->SetText(subject);
    s->field->SetModified(false);
}

void OHeaderPrompt::Store(bool add) {
    if (!comp) return;
    if (alternate) {
        // Each field's text is the whole list of its field: it takes the
        // field's place, so a store repeated (a send tried again, a dead
        // letter after a failed send) never adds an address twice and an
        // address taken out of the text leaves the field.
        for (int f = FIELD_TO; f <= FIELD_BCC; ++f) {
            const std::string text(trim(items[f]->field->GetText()));
            std::vector<std::string> addresses;
            for (const Word& a : address_list_to_vec(text))
                if (!trim(a).empty()) addresses.emplace_back(trim(a));
            set_field(*comp, f, addresses);
        }
        StoreSubject();
        return;
    }
    std::string text = address_field->GetText();
    bool check = directory_check;
    // The check is left out for this store when there is neither a connection nor a local book;
    // the member keeps its setting.
    if (!is_connected() && !local_book_available()) check = false;
    std::size_t skip = 0;
    const int forced = AddressPrefixField(trim(text), &skip);
    if (forced > 0) text = std::string(trim(text).substr(skip));
    const int sel = type_selector->GetCurSel();
    // Index 0 is FIELD_TO, so index 1 gives field 2, Cc. With nothing selected the value is -1 and
    // names no field.
    const int deflt = sel >= 0 ? sel + 1 : -1;
    // With `add` false, text that was not modified stays in the field and is not filed. This keeps
    // the copy that EditSelected puts there from being stored just because something else calls
    // Store.
    if (!add && !address_field->IsModified()) return;
    for (const TypedAddress& a : TypedAddresses(text, expand_aliases, check)) {
        const int f = forced > 0 ? forced : a.field > 0 ? a.field : deflt > 0 ? deflt : FIELD_TO;
        AddAddress(f, a.address);
    }
    address_field->SetText("");
    address_field->SetModified(false);
    ShowAddresses();
}

void OHeaderPrompt::AddAddress(int f, const std::string& address) {
    // Also drops a field of -1, as an entry without a known field has.
    if (!comp || f < FIELD_TO || f > FIELD_FCC) return;
    if (alternate) {
        if (HasAddress(f, address)) return;
    } else {
        // Adding an address moves it in the standard layout: one that stands in To and is added to
        // Cc leaves To first. Fcc is not searched.
        for (int g = FIELD_TO; g <= FIELD_BCC; ++g)
            if (g != f && HasAddress(g, address)) RemoveAddress(g, address);
    }
    std::vector<std::string> v = field_addresses(*comp, f);
    v.push_back(address);
    // Only the composition changes. In the alternate layout a Store before the next ShowAddresses
    // would write the old text of the field over it.
    set_field(*comp, f, v);
}

bool OHeaderPrompt::HasAddress(int f, std::string_view address) const {
    if (!comp) return false;
    const std::vector<std::string> v = field_addresses(*comp, f);
    // Compares the exact text, so "Bob" and "bob" are two addresses.
    return std::find(v.begin(), v.end(), address) != v.end();
}

void OHeaderPrompt::RemoveAddress(int f, std::string_view address) {
    if (!comp) return;
    std::vector<std::string> v = field_addresses(*comp, f);
    // Takes out every copy of the address, which matters because the list shows duplicates as one
    // entry. When nothing matched, the field is not written.
    const auto end = std::remove(v.begin(), v.end(), address);
    if (end == v.end()) return;
    v.erase(end, v.end());
    set_field(*comp, f, v);
}

void OHeaderPrompt::EmptyAddressFields() {
    if (!comp) return;
    // Fcc is emptied along with To, Cc and Bcc. The controls are not touched, so they show the old
    // addresses until ShowAddresses runs.
    for (int f = FIELD_TO; f <= FIELD_FCC; ++f) set_compose_field(*comp, f, std::nullopt);
}

void OHeaderPrompt::ShowAddresses() {
    if (alternate) {
        for (int f = FIELD_TO; f <= FIELD_BCC; ++f)
            items[f]->field->SetText(comp ? join(field_addresses(*comp, f), ", ") : std::string());
        return;
    }
    // The selection is remembered by entry text, since indexes shift when the list is rebuilt.
    // EditSelected relies on this: its Store may rebuild the list just before it reads the
    // selection.
    std::vector<std::string> remembered;
    for (int i : address_list->GetSelectedIndexes()) remembered.push_back(address_list->GetText(i));
    address_list->ResetContent();
    address_list->ClearSelection();
    if (!comp) return;
    for (int f = FIELD_TO; f <= FIELD_FCC; ++f) {
        for (const std::string& a : unique_words(field_addresses(*comp, f))) {
            // The form "To: bob" is what SelectedEntries takes apart again, so both have to change
            // together.
            const std::string entry = std::string(field_names[static_cast<std::size_t>(f)]) + ": " + a;
            const int index = address_list->AddString(entry);
            if (std::find(remembered.begin(), remembered.end(), entry) != remembered.end())
                address_list->SetSel(index, true);
        }
    }
}

std::vector<TypedAddress> OHeaderPrompt::SelectedEntries() const {
    std::vector<TypedAddress> out;
    if (!address_list) return out;
    for (int i : address_list->GetSelectedIndexes()) {
        const std::string entry = address_list->GetText(i);
        // In "To: bob" the separator is at 2, which gives the name "To" and, from position 4, the
        // address "bob". Only the first ": " splits, so a later one stays in the address.
        const std::size_t colon = entry.find(": ");
        if (colon == std::string::npos) continue;
        const std::string_view name(entry.data(), colon);
        // Stays -1 when the name matches no field; RemoveSelected passes over such an entry.
        int field = -1;
        for (int f = FIELD_TO; f <= FIELD_FCC; ++f)
            if (name == field_names[static_cast<std::size_t>(f)]) field = f;
        out.push_back({field, entry.substr(colon + 2)});
    }
    return out;
}

// --- the controls -------------------------------------------------------------

void OHeaderPrompt::SelectType() {
    // What the field holds goes into the newly chosen field at the next
    // store.
    if (address_field) address_field->SetModified(true);
}

void OHeaderPrompt::EditSelected() {
    if (alternate) return;
    // Files modified text first, because the address field is about to be overwritten.
    Store(false);
    const std::vector<TypedAddress> entries = SelectedEntries();
    if (entries.empty()) return;
    const bool one_field = std::all_of(entries.begin(), entries.end(),
                                       [&](const TypedAddress& e) { return e.field == entries.front().field; });
    std::string text;
    for (const TypedAddress& e : entries) {
        if (!text.empty()) text += ", ";
        if (!one_field) {
            for (const Prefix& p : kPrefixes)
                if (p.field == e.field) text += p.text;
        }
        text += e.address;
    }
    address_field->SetText(text);
    if (one_field) {
        const int f = entries.front().field;
        type_selector->SetCurSel(f >= FIELD_TO && f <= FIELD_BCC ? f - 1 : 0);
    } else {
        type_selector->SetCurSel(-1);
    }
    // The text is only a copy of entries that are still in the composition, so it counts as
    // unmodified. Choosing another type marks it modified through SelectType, and the next store
    // then moves the address to that field.
    address_field->SetModified(false);
}

void OHeaderPrompt::TakeSelected() {
    if (alternate) return;
    // The text is not copied here: EditSelected does that when the selection changes.
    RemoveSelected();
    address_field->SetFocus();
}

void OHeaderPrompt::RemoveSelected() {
    // SelectedEntries returns copies, so removing addresses does not disturb the loop. The list is
    // rebuilt once, after the last removal.
    for (const TypedAddress& e : SelectedEntries())
        if (e.field > 0) RemoveAddress(e.field, e.address);
    ShowAddresses();
}

void OHeaderPrompt::DeleteSelected() {
    if (alternate) return;
    // With no list entry selected, Delete applies to the address field's own text, provided its
    // window exists.
    if (address_list->GetSelectedIndexes().empty()) {
        if (address_field->GetWnd() != 0) (void)native().text_op(address_field->GetWnd(), NativeTextOp::clear);
        return;
    }
    RemoveSelected();
    // The field may still hold the copy EditSelected made of the removed entries; left there, it
    // could be added again.
    address_field->SetText("");
    address_field->SetModified(false);
}

void OHeaderPrompt::AcceptAddress() {
    // Passing true files the text even if it was not modified, such as entries copied in by
    // EditSelected.
    if (!alternate) Store(true);
}

void OHeaderPrompt::StoreSubject() {
    OLabelText* s = SubjectField();
    if (!comp || !s) return;
    strvec v;
    // Stores exactly one word, even for an empty text, so an emptied subject is present but empty,
    // unlike an emptied address field.
    v.emplace_back(s->field->GetText());
    set_compose_field(*comp, FIELD_SUBJECT, v);
}

bool OHeaderPrompt::WindowActive() const {
    return frame && frame->CurrentFrame() == frame;
}

void OHeaderPrompt::FocusField(int n) {
    if (n == FIELD_SUBJECT) {
        if (OLabelText* s = SubjectField(); s && WindowActive()) s->field->SetFocus();
        return;
    }
    if (alternate || n < FIELD_TO || n > FIELD_BCC) return;
    // Has to run before the selector changes, or modified text would be filed under the new field
    // instead of the one it was typed for.
    Store(false);
    type_selector->SetCurSel(n - 1);
    address_field->SetText("");
    address_field->SetModified(false);
    if (WindowActive()) address_field->SetFocus();
}

void OHeaderPrompt::Enable(bool on) {
    if (container) container->Enable(on);
    if (OLabelText* s = SubjectField()) s->field->Enable(on);
}

// The result tells whether the notification was used: a code that a known control does not handle
// gives false, just as an unknown id does.
bool OHeaderPrompt::OnCommand(int id, int code, NativeWnd from) {
    (void)from;
    switch (id) {
    case ID_HP_TYPE:
        if (code == NC_SELCHANGE) SelectType();
        return code == NC_SELCHANGE;
    case ID_HP_DELETE:
        if (code == NC_CLICKED) DeleteSelected();
        return code == NC_CLICKED;
    case ID_HP_EXPAND:
        return code == NC_CLICKED;
    // Focus on the address field clears the list selection, so a Delete that follows acts on the
    // typed text and not on list entries.
    case ID_HP_ADDRESS:
        // Return in the one-line field: the accept notification (the
        // field's own) or the Enter one.
        if (code == NC_ACCEPT || code == NC_RETURN) AcceptAddress();
        else if (code == NC_SETFOCUS && address_list) address_list->ClearSelection();
        return code == NC_ACCEPT || code == NC_RETURN || code == NC_SETFOCUS;
    case ID_HP_LIST:
        if (code == NC_DELETE) DeleteSelected();
        else if (code == NC_SELCHANGE) EditSelected();
        else if (code == NC_DBLCLK) TakeSelected();
        return code == NC_DELETE || code == NC_SELCHANGE || code == NC_DBLCLK;
    case ID_HP_SUBJECT:
        if (code == NC_CHANGE) {
            // The subject is stored at each change, so unlike the addresses it needs no Store in
            // the standard layout.
            StoreSubject();
            return true;
        }
        if (code == NC_ACCEPT) {
            // Return in the subject moves on to the message body. Outside a compose frame, or
            // without a body, nothing moves but the notification still counts as handled.
            if (auto* f = dynamic_cast<OComposeFrame*>(frame); f && f->Body()) f->Body()->SetFocus();
            return true;
        }
        return code == NC_SETFOCUS;
    default:
        return false;
    }
}
