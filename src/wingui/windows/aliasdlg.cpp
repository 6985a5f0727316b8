/*
 * Lets the user define, delete, save and mail to aliases from a dialog with a name field, an
 * address field and two lists. Changes are not made to the alias table directly: the dialog builds
 * a command line, hands it to Run, and then reads the table again to refill its list. The address
 * list is a working copy, so edits there count for nothing until OnDefine joins them into a
 * command. OnControl routes the notifications, and most paths end in OnAliasSelected, which
 * reloads the fields from the selected alias.
 */
#include "wingui/windows/aliasdlg.h"

#include <algorithm>

#include "custom/opop_client.h"
#include "general/catalog.h"
#include "general/report.h"
#include "msgs/addr/aliases.h"
#include "msgs/addr/dirserv.h"
#include "msgs/compose/recipients.h"
#include "msgs/mime/mail_result.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/profhelp.h"
#include "wingui/windows/browser.h"

std::string AliasDefineCommand(std::string_view name, std::string_view addresses) {
    std::string line = "alias ";
    AppendQuotedWord(line, name);
    // The whole address list goes in as one quoted word, so its blanks and commas do not split it.
    AppendQuotedWord(line, addresses);
    return line;
}

std::string AliasRemoveCommand(std::string_view name) {
    // The name goes in as one quoted word like every other: pasted between
    // single quotes, a name holding one would end the word early and the
    // rest would be read as more names or commands.
    std::string line = "unalias ";
    AppendQuotedWord(line, name);
    return line;
}

std::string AliasMailCommand(std::string_view value) {
    std::string line = "builtin mail ";
    AppendQuotedWord(line, value);
    return line;
}

std::string JoinAliasAddresses(const std::vector<std::string>& listed, std::string_view typed) {
    std::string joined;
    for (const std::string& a : listed) {
        if (!joined.empty()) joined += ", ";
        joined += a;
    }
    // The typed text is added unless the joined text already contains it: "ann" and "bob" with
    // "cy" typed give "ann, bob, cy". An empty typed text counts as found, so no stray comma is
    // left at the end.
    if (joined.find(typed) == std::string::npos) {
        if (!joined.empty()) joined += ", ";
        joined.append(typed);
    }
    return joined;
}

bool AliasNameUsable(std::string_view name) {
    // The alias command ends a name at a blank, a tab or "=" and reads a
    // leading "-q" as its option: such a name would define another alias
    // than the one the user typed, or none.
    return !name.empty() && name.front() != '-' && name.find_first_of(" \t=") == std::string_view::npos;
}

std::string LookupAlias(std::string_view name) {
    const Option* a = find_option(OptionListId::alias_list, name);
    // An unknown alias and one with an empty value look the same to the caller; FillAddressList
    // adds nothing for either.
    return a ? a->value : std::string();
}

// Preferences go through opop_save_prefs when the option asks for it and a connection that is not
// UUCP is up; otherwise the saveopts command stores them. A failed opop save is reported and
// returned as false, without falling back to saveopts.
bool SaveUserPrefs(OFrame& frame) {
    if (var_has_word("oync_options", "prefs") && get_var("connected") && !using_uucp()) {
        const GuiWaitCursor busy;
        return mail_report(opop_save_prefs()) == 0;
    }
    return frame.ExecCommand("saveopts", 0) == 0;
}

namespace {

// Where a text goes in a list kept in byte order.
int SortedPlace(NativeWnd list, std::string_view text) {
    NativeSystem& ns = native();
    const int n = ns.list_count(list);
    int at = 0;
    while (at < n && ns.list_text(list, at) <= text) ++at;
    return at;
}

}  // namespace

OAliasesDialog::OAliasesDialog(OFrame& owner) : ODialog(kTemplate, owner.GetWnd()), owner_(&owner) {}

// The main frame is preferred and the dialog's owner is the fallback, both tested at each call
// because a frame can go away while the dialog is open. A result of -1 also means that no frame
// was left, so callers treat anything below zero as failure.
int OAliasesDialog::Run(const std::string& line) {
    OFrame* main = gui_state().main_frame;
    if (OFrame::IsDeleted(main)) main = owner_;
    if (OFrame::IsDeleted(main)) return -1;
    return main->ExecCommand(line, 0);
}

bool OAliasesDialog::OnInitDialog() {
    for (const int id : {kName, kAdd, kAliases, kAddresses, kExpand, kUseBook, kBrowser})
        if (Control(id) == 0) {
            EndDialog(0);
            return false;
        }
    NativeSystem& ns = native();
    ClearFields();
    const bool online = is_connected();
    if (online) {
        const char* check = get_var("address_check");
        // A variable that is set but empty turns the check on for everything, so it ticks the box
        // just as the word "alias" does; an unset one leaves it clear.
        ns.set_check(Control(kUseBook), check && (!*check || var_has_word("address_check", "alias")));
    } else {
        ns.set_check(Control(kUseBook), false);
        ns.enable(Control(kUseBook), false);
    }
    ns.set_check(Control(kExpand), get_var("alwaysexpand") && !get_var("no_expand"));
    ns.enable(Control(kBrowser), online);
    FillAliasList();
    return true;
}

// The alias list and its selection are left alone, so a caller that wants no alias selected must
// clear that itself, as OnClear does.
void OAliasesDialog::ClearFields() {
    NativeSystem& ns = native();
    ns.set_text(Control(kName), "");
    ns.set_text(Control(kAdd), "");
    ns.list_set_items(Control(kAddresses), {});
}

bool OAliasesDialog::GetAliasName(std::string& name) {
    name = native().text(Control(kName));
    if (name.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(41900));
        native().set_focus(Control(kName));
        return false;
    }
    if (!AliasNameUsable(name)) {
        error_message(MSG_WARNING, CATMSG(41905), name.c_str());
        native().set_focus(Control(kName));
        return false;
    }
    return true;
}

void OAliasesDialog::FillAliasList() {
    // The engine walks its aliases in name order already.
    std::vector<std::string> names;
    // Entries without a name are left out, which lets SelectedAlias use an empty string to mean
    // that nothing is selected.
    for (const Option* a : option_list_entries(OptionListId::alias_list))
        if (!a->name.empty()) names.push_back(a->name);
    native().list_set_items(Control(kAliases), names);
}

// Adds to the address list without emptying it, so callers clear it first. With the address book
// in use, dirserv_check does the expansion as well; otherwise expand_aliases does it if the box is
// ticked. If either fails, nothing is added.
void OAliasesDialog::FillAddressList(std::string_view value) {
    if (value.empty()) return;
    NativeSystem& ns = native();
    std::string list(value);
    const bool expand = ns.checked(Control(kExpand));
    if (ns.checked(Control(kUseBook)) && get_var("connected") && !using_uucp()) {
        const DirservResult checked = dirserv_check(list, expand, false);
        if (!checked.ok) return;
        list = checked.list;
    } else if (expand) {
        const std::optional<std::string> expanded = expand_aliases(list);
        if (!expanded) return;
        list = *expanded;
    }
    const NativeWnd addresses = Control(kAddresses);
    for (const std::string& a : address_list_to_vec(list)) ns.list_insert(addresses, SortedPlace(addresses, a), a);
}

std::string OAliasesDialog::SelectedAlias() const {
    const int at = native().list_current(Control(kAliases));
    return at < 0 ? std::string() : native().list_text(Control(kAliases), at);
}

std::vector<std::string> OAliasesDialog::ListedAddresses() const {
    const NativeWnd list = Control(kAddresses);
    const int n = native().list_count(list);
    std::vector<std::string> out;
    // A negative count turned into size_t would ask for an enormous reserve, hence the floor of
    // zero.
    out.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) out.push_back(native().list_text(list, i));
    return out;
}

// The handler is called directly to bring the fields in line with the new selection; an index of
// -1 selects nothing and empties the address fields.
void OAliasesDialog::SelectAlias(int index) {
    native().list_set_current(Control(kAliases), index);
    OnAliasSelected();
}

void OAliasesDialog::OnAliasSelected() {
    NativeSystem& ns = native();
    ns.set_text(Control(kAdd), "");
    ns.list_set_items(Control(kAddresses), {});
    const std::string name = SelectedAlias();
    // With nothing selected the name field keeps its text, so a name just typed is not lost.
    if (name.empty()) return;
    ns.set_text(Control(kName), name);
    FillAddressList(LookupAlias(name));
}

void OAliasesDialog::OnNameLeft() {
    NativeSystem& ns = native();
    const std::string name = ns.text(Control(kName));
    // A name other than the selected alias is taken as a new one, so the old alias's addresses
    // must not stay listed under it. A matching name reloads the stored addresses instead.
    if (name.empty() || name != SelectedAlias()) {
        ns.list_set_items(Control(kAddresses), {});
        return;
    }
    if (ns.list_count(Control(kAliases)) > 0) OnAliasSelected();
}

void OAliasesDialog::OnAddressSelected() {
    const NativeWnd list = Control(kAddresses);
    const int at = native().list_current(list);
    native().set_text(Control(kAdd), at < 0 ? std::string() : native().list_text(list, at));
}

// Moves the address into the field for editing. The text is copied before the removal, after which
// the index would mean another entry.
void OAliasesDialog::OnAddressDoubleClick() {
    const NativeWnd list = Control(kAddresses);
    const int at = native().list_current(list);
    native().set_text(Control(kAdd), at < 0 ? std::string() : native().list_text(list, at));
    if (at >= 0) native().list_remove(list, at);
}

void OAliasesDialog::OnDeleteAddress() {
    NativeSystem& ns = native();
    const NativeWnd list = Control(kAddresses);
    const int at = ns.list_current(list);
    if (at >= 0) {
        ns.list_remove(list, at);
        if (at > 0) ns.list_set_current(list, at - 1);
    }
    // Selecting the address had copied it into this field; left there, OnDefine would join it back
    // into the alias.
    ns.set_text(Control(kAdd), "");
    if (ns.list_count(list) == 0) {
        ns.list_set_current(list, -1);
        ns.set_focus(Control(kAdd));
    }
}

bool OAliasesDialog::OnDefine() {
    NativeSystem& ns = native();
    std::string name;
    if (!GetAliasName(name)) return false;
    // A new name gets only the addresses typed now, never those of the
    // alias that happens to be selected.
    if (const std::string selected = SelectedAlias(); !selected.empty() && selected != name)
        ns.list_set_items(Control(kAddresses), {});
    const std::string typed = ns.text(Control(kAdd));
    // Read after the clearing above, so that a new name does not take over the selected alias's
    // addresses.
    const std::vector<std::string> listed = ListedAddresses();
    if (typed.empty() && listed.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(41901));
        ns.set_focus(Control(kAdd));
        return false;
    }
    const std::string addresses = listed.empty() ? typed : JoinAliasAddresses(listed, typed);
    const int status = Run(AliasDefineCommand(name, addresses));
    ns.set_focus(Control(kAdd));
    // The list is refilled whether or not the command worked, so it shows what the table really
    // holds. If the name is not in it, found stays -1 and the selection is cleared.
    FillAliasList();
    const NativeWnd aliases = Control(kAliases);
    int found = -1;
    for (int i = 0; i < ns.list_count(aliases) && found < 0; ++i)
        if (ns.list_text(aliases, i) == name) found = i;
    SelectAlias(found);
    ns.set_focus(Control(kAdd));
    return status >= 0;
}

bool OAliasesDialog::OnDeleteAlias() {
    NativeSystem& ns = native();
    // The index is taken before the list is refilled, to find the neighbour afterwards.
    const int was = ns.list_current(Control(kAliases));
    const std::string name = ns.text(Control(kName));
    if (name.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(41902));
        ns.set_focus(Control(kName));
        return false;
    }
    const std::string question = std::string("Are you sure you wish to delete alias '") + name + "' ?";
    if (ns.message_box(Wnd(), question, "Delete Alias", MB_YESNO | MB_ICONQUESTION) != ID_YES) {
        ns.set_focus(Control(kName));
        return false;
    }
    const int status = Run(AliasRemoveCommand(name));
    ns.set_text(Control(kAdd), "");
    // Emptied before SelectAlias, which writes the neighbour's name here if there is one.
    ns.set_text(Control(kName), "");
    FillAliasList();
    const int above = was - 1;
    // The alias above the deleted one is selected: 3 gives 2, while 0 or no selection gives -1.
    // The upper bound is tested against the refilled list, which may be shorter.
    SelectAlias(above >= 0 && above < ns.list_count(Control(kAliases)) ? above : -1);
    return status >= 0;
}

bool OAliasesDialog::OnMail() {
    const std::string name = SelectedAlias();
    if (name.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(41903));
        native().set_focus(Control(kName));
        return false;
    }
    // Mails to the stored value of the alias, not to addresses edited in the list. On failure the
    // fields stay as they were.
    if (Run(AliasMailCommand(LookupAlias(name))) < 0) return false;
    ClearFields();
    FillAliasList();
    OnAliasSelected();
    return true;
}

std::string OAliasesDialog::RunBrowser(OFrame& owner, bool compose_form) {
    OBrowserDialog browser(owner, compose_form);
    (void)browser.DoModal();
    return browser.Result();
}

void OAliasesDialog::OnBrowser() {
    // The button is enabled or disabled once, in OnInitDialog, but the connection can change while
    // the dialog is open, so it is tested again here.
    if (!is_connected() || using_uucp()) {
        error_message(MSG_ERROR, "%s", CATMSG(41904));
        return;
    }
    OFrame* owner = OFrame::GetCurrent();
    if (OFrame::IsDeleted(owner)) owner = owner_;
    if (OFrame::IsDeleted(owner)) return;
    picked_ = RunBrowser(*owner, owner->type == FT_COMPOSE);
    // An empty result means nothing was picked, and the text already typed is kept.
    if (!picked_.empty()) native().set_text(Control(kAdd), picked_);
}

void OAliasesDialog::OnClear() {
    ClearFields();
    // Without this SelectedAlias would still return the old alias, and OnMail would write to it.
    native().list_set_current(Control(kAliases), -1);
    native().set_focus(Control(kName));
}

bool OAliasesDialog::OnControl(int id, int code) {
    if (id == kAliases && code == NC_SELCHANGE) return OnAliasSelected(), true;
    if (id == kAddresses && code == NC_SELCHANGE) return OnAddressSelected(), true;
    if (id == kAddresses && code == NC_DBLCLK) return OnAddressDoubleClick(), true;
    // The name field is left for the field beside it.
    if (id == kAdd && code == NC_SETFOCUS) return OnNameLeft(), true;
    // The notifications that are not clicks have to be handled above, since from here on they go
    // to the base class.
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    case kDefine: (void)OnDefine(); return true;
    case kDeleteAlias: (void)OnDeleteAlias(); return true;
    case kDeleteAddr: OnDeleteAddress(); return true;
    case kMail: (void)OnMail(); return true;
    case kBrowser: OnBrowser(); return true;
    case kClear: OnClear(); return true;
    case kSave: {
        OFrame* main = gui_state().main_frame;
        (void)SaveUserPrefs(OFrame::IsDeleted(main) ? *owner_ : *main);
        return true;
    }
    case kHelp: (void)gui_show_help("Mail Aliases", 2); return true;
    default: return ODialog::OnControl(id, code);
    }
}

void aliasdlg_install() {
    frame_db().RegisterMaker(FT_ALIASES, DialogMaker{{}, []() -> int {
                                                         OFrame* cur = OFrame::GetCurrent();
                                                         // The dialog's constructor takes a reference, so
                                                         // without a current frame no dialog can be built.
                                                         if (!cur) return -1;
                                                         OAliasesDialog dialog(*cur);
                                                         return dialog.DoModal();
                                                     }});
}
