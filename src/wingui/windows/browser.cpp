/*
 * Runs a modal dialog that looks a pattern up in an address service and hands the rows chosen from
 * the answer to a mail command, a compose command or the cache of remembered choices. OnSearch
 * stores two parallel vectors, and the list shows one or the other, so a row number means the same
 * match in both. Handlers read the selection from the list when they need it and turn rows into
 * addresses through addresses_, even while descriptions are on view. OnControl dispatches buttons
 * and menu entries, and commands run in the owner frame, which is tested for deletion before use.
 */
#include "wingui/windows/browser.h"

#include "general/catalog.h"
#include "general/strfmt.h"
#include "general/quote.h"
#include "general/report.h"
#include "msgs/addr/addr_cache.h"
#include "msgs/addr/dirserv.h"
#include "msgs/addr/lookup_client.h"
#include "msgs/compose/composition.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/windows/aliasdlg.h"
#include "wingui/windows/compopts.h"

OIndexArray::OIndexArray(NativeWnd list) {
    // Without a list the vector stays empty, so Count() is 0 and callers take their
    // nothing-selected path. operator[] does not check its argument: test Count() before reading
    // an index.
    if (list != 0) indexes_ = native().list_selection(list);
}

int FillListFromVector(NativeWnd list, const std::vector<std::string>& texts) {
    if (list == 0) return -1;
    int last = -1;
    for (const std::string& t : texts) {
        native().list_insert(list, -1, t);
        // The count is read back after the insert, so the result is a row of the whole list, not
        // of `texts`: two texts added to a list of three rows return 4.
        last = native().list_count(list) - 1;
    }
    return last;
}

std::string BrowserAddressWords(const std::vector<std::string>& addresses, const std::vector<int>& rows) {
    std::string out;
    for (const int r : rows) {
        if (r < 0 || static_cast<size_t>(r) >= addresses.size()) continue;
        const std::string& a = addresses[static_cast<size_t>(r)];
        if (a.empty()) continue;
        // The separator depends on what is already written, not on the row's place, so a skipped
        // row leaves no stray comma: rows 0, 1 and 2 with an empty address at 1 give two words and
        // one ", ".
        if (!out.empty()) out += ", ";
        out += command_word(a);
    }
    return out;
}

std::string ForgottenNote(std::string_view pattern, std::string_view address) {
    std::string shown(address);
    // 47 characters and three dots make 50 again, so a cut address is as long as the longest uncut
    // one: 50 stays whole, 51 is cut.
    if (shown.size() > 50) shown = shown.substr(0, 47) + "...";
    // The copy of `pattern` is needed because a string_view need not end in a NUL, which "%s"
    // relies on.
    return str_format(CATMSG(41921), std::string(pattern).c_str(), shown.c_str());
}

namespace {

// `popup` is an index into kPopups. Rows of one popup appear in the order they have in kMenu.
struct MenuRow {
    int popup;
    int id;   // 0: a separator
    const char* text;
};
constexpr const char* kPopups[] = {"&Edit", "&Options", "&Help"};
constexpr MenuRow kMenu[] = {
    {0, OBrowserDialog::kRemember, "&Remember"},
    {0, OBrowserDialog::kForget, "&Forget"},
    {0, 0, ""},
    {0, OBrowserDialog::kForgetAll, "Forget &All"},
    {1, OBrowserDialog::kAliases, "&Aliases ..."},
    {2, OBrowserDialog::kHelpBrowser, "&Address Browser"},
    {2, OBrowserDialog::kHelpContents, "&Contents"},
};

// An unset variable reads as an empty string, so callers treat unset and empty alike.
std::string var_text(const char* name) {
    const char* v = get_var(name);
    return v ? v : "";
}

}  // namespace

OBrowserDialog::OBrowserDialog(OFrame& owner, bool compose_form)
    : ODialog(compose_form ? kComposeTemplate : kTemplate, 0), owner_(&owner), compose_form_(compose_form) {}

// In the compose form MakeMenu does not run: menu_bar_ stays 0, popups_ stays empty, and nothing
// is destroyed here.
OBrowserDialog::~OBrowserDialog() {
    if (menu_bar_) native().menu_destroy(menu_bar_);
    for (const NativeMenu popup : popups_) native().menu_destroy(popup);
}

void OBrowserDialog::MakeMenu() {
    NativeSystem& ns = native();
    menu_bar_ = ns.menu_create(true);
    for (size_t i = 0; i < std::size(kPopups); ++i) {
        popups_.push_back(ns.menu_create(false));
        ns.menu_insert(menu_bar_, static_cast<int>(i), MF_POPUP, 0, kPopups[i], popups_.back());
    }
    // Positions run separately in each popup, and a separator uses one up: under Edit, Remember is
    // 0, Forget 1, the separator 2 and Forget All 3.
    int position[std::size(kPopups)] = {};
    for (const MenuRow& row : kMenu) {
        const NativeMenu popup = popups_[static_cast<size_t>(row.popup)];
        int& pos = position[row.popup];
        if (row.id == 0) ns.menu_insert(popup, pos++, MF_SEPARATOR, 0, "");
        else ns.menu_insert(popup, pos++, 0, row.id, row.text);
    }
    ns.set_menu(Wnd(), menu_bar_);
    // The bar takes its room from the client area: the window grows by it
    // so that the template's controls keep theirs.
    if (const DialogTemplate* t = Template()) {
        const NativeRect client = MapDialogRect(0, 0, t->width, t->height);
        const NativeSize size = ns.window_size_for(Wnd(), {client.width(), client.height()});
        const NativeRect at = ns.geometry(Wnd());
        // The top left corner stays where it was; the right and bottom edges move.
        ns.set_geometry(Wnd(), {at.left, at.top, at.left + size.cx, at.top + size.cy});
    }
}

// The handlers use these four controls without testing them, so a dialog that lacks one ends with
// 0 before it can be used.
bool OBrowserDialog::OnInitDialog() {
    for (const int id : {kPattern, kMatches, kShowDescription, kShowAddresses})
        if (Control(id) == 0) {
            EndDialog(0);
            return false;
        }
    native().set_check(Control(kShowDescription), true);
    if (!compose_form_) MakeMenu();
    return true;
}

// Null until a search has succeeded, and again after OnClear. The pointer leads into a member, so
// it must not be kept across FreeMatches.
const std::vector<std::string>* OBrowserDialog::AddressesShown() const {
    const auto& v = native().checked(Control(kShowAddresses)) ? addresses_ : descriptions_;
    return v ? &*v : nullptr;
}

void OBrowserDialog::SelectOnly(int row) {
    const NativeWnd list = Control(kMatches);
    // The old selection is dropped before the range test, so a row out of range leaves the list
    // with nothing selected.
    native().list_set_selected(list, -1, false);
    if (row < 0 || row >= native().list_count(list)) return;
    native().list_set_selected(list, row, true);
    native().list_set_current(list, row);
    native().list_set_top(list, row);
}

void OBrowserDialog::ShowMatches() {
    const std::vector<std::string>* shown = AddressesShown();
    if (!shown) return;
    NativeSystem& ns = native();
    const NativeWnd list = Control(kMatches);
    // The selection has to be read before the list is emptied below, as it goes with the rows. The
    // first selected row is carried over when the view switches between descriptions and
    // addresses; if the new content is shorter, say row 5 of a list now holding three, row 0 is
    // taken.
    const OIndexArray before(list);
    const int keep = before.Count() > 0 ? before[0] : 0;
    ns.list_set_items(list, {});
    (void)FillListFromVector(list, *shown);
    SelectOnly(keep < ns.list_count(list) ? keep : 0);
}

// Resets to "no matches stored", after which ShowMatches returns without touching the list. A
// caller that wants the list emptied does so itself, as OnClear does.
void OBrowserDialog::FreeMatches() {
    descriptions_.reset();
    addresses_.reset();
}

// True when matches are on show. The answer is built in locals and moved into the members after
// the last failing return, so a failed search leaves the earlier matches and their list in place.
bool OBrowserDialog::OnSearch() {
    NativeSystem& ns = native();
    const std::string pattern = ns.text(Control(kPattern));
    if (pattern.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(41910));
        return false;
    }
    const std::string book = var_text("address_book");
    LookupAnswer answer;
    {
        // The inner block ends the wait cursor before a message box can come up.
        const GuiWaitCursor busy;
        if (!book.empty()) answer = address_server_lookup(book, -1, pattern);
    }
    switch (answer.status) {
    // Status 5 goes on like 0: its lines are split below and may still give matches.
    case 0:
    case 5: break;
    case 4: error_message(MSG_WARNING, "%s", CATMSG(41911)); return false;
    case -1:
        if (book.empty()) error_message(MSG_WARNING, "%s", CATMSG(41913));
        else error_message(MSG_WARNING, CATMSG(41912), pattern.c_str());
        return false;
    // Other statuses are explained by the lines of the answer, shown as one message. Passing them
    // through "%s" keeps a percent sign in them from being read as a format.
    default: {
        std::string joined;
        for (const std::string& l : answer.lines) joined += (joined.empty() ? "" : "\n") + l;
        error_message(MSG_WARNING, "%s", joined.c_str());
        return false;
    }
    }
    LookupChoices choices = split_lookup_choices(var_text("lookup_sep"), answer.lines);
    std::vector<std::string> descriptions = std::move(choices.shown);
    // When the split gives no separate addresses, the shown texts serve as addresses too. This
    // copies `descriptions`, so it has to come after the line that fills it.
    std::vector<std::string> addresses = choices.addresses.empty() ? descriptions : std::move(choices.addresses);
    // What the user remembered for the pattern is among the matches even
    // when the service does not answer it (or answers nothing).
    const int remembered = cached_choice_index(pattern, descriptions, addresses);
    // Tested after the cache lookup, so a remembered address is enough to give a list when the
    // answer itself was empty.
    if (descriptions.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(41911));
        return false;
    }
    FreeMatches();
    descriptions_ = std::move(descriptions);
    addresses_ = std::move(addresses);
    ShowMatches();
    // Must follow ShowMatches, which makes a selection of its own from the earlier row; with
    // nothing remembered that one stands.
    if (remembered >= 0) SelectOnly(remembered);
    return true;
}

// List and vectors are emptied together, so no row is left without an address behind it.
void OBrowserDialog::OnClear() {
    native().set_text(Control(kPattern), "");
    native().list_set_items(Control(kMatches), {});
    FreeMatches();
}

// Rows with no stored address are dropped, so the result can be shorter than `rows`, or empty.
std::vector<std::string> OBrowserDialog::SelectedAddresses(const OIndexArray& rows) const {
    std::vector<std::string> out;
    for (const int r : rows.Indexes())
        if (addresses_ && r >= 0 && static_cast<size_t>(r) < addresses_->size())
            out.push_back((*addresses_)[static_cast<size_t>(r)]);
    return out;
}

bool OBrowserDialog::SendSelected(std::string_view prefix) {
    const OIndexArray rows(Control(kMatches));
    if (rows.Count() == 0) {
        // Two cases get their own message: no matches to choose from, and matches with none
        // selected.
        if (!addresses_ || addresses_->empty()) error_message(MSG_WARNING, "%s", CATMSG(41917));
        else error_message(MSG_WARNING, "%s", CATMSG(41918));
        return false;
    }
    // An answer of the service that names a program or a file is never
    // handed to mail as a recipient.
    for (const std::string& a : SelectedAddresses(rows))
        if (!a.empty() && !lookup_line_acceptable(a)) {
            error_message(MSG_ERROR, CATMSG(23864), a.c_str());
            // One refused address stops the whole command, even if the other rows are acceptable.
            // Empty ones skip the test, since BrowserAddressWords leaves them out.
            return false;
        }
    if (OFrame::IsDeleted(owner_)) return false;
    // The dereference relies on the list having rows only while addresses_ is set: ShowMatches
    // fills it from stored matches, and OnClear empties both.
    const std::string words = BrowserAddressWords(*addresses_, rows.Indexes());
    return owner_->ExecCommand(std::string(prefix) + words, 0) == 0;
}

// False without a message when the frame is gone or holds no composition. The deletion test is
// needed here as well as in SendSelected, because the owner is used before that call.
bool OBrowserDialog::AddToCompose(std::string_view field) {
    if (OFrame::IsDeleted(owner_)) return false;
    const Composition* comp = FrameComposition(owner_);
    if (!comp) return false;
    // compcmd takes "%" and the composition's name as two words.
    std::string prefix = "builtin compcmd % ";
    AppendQuotedWord(prefix, comp->name);
    prefix.append(field);
    prefix += ' ';
    return SendSelected(prefix);
}

void OBrowserDialog::OnRemember() {
    NativeSystem& ns = native();
    const std::string pattern = ns.text(Control(kPattern));
    const NativeWnd list = Control(kMatches);
    if (pattern.empty() || ns.list_count(list) == 0 || !addresses_) {
        error_message(MSG_WARNING, "%s", CATMSG(41919));
        return;
    }
    const OIndexArray rows(list);
    // With nothing selected the first match is the one remembered.
    const int row = rows.Count() > 0 ? rows[0] : 0;
    if (static_cast<size_t>(row) >= addresses_->size()) return;
    (void)addr_cache_forget(pattern);
    // The earlier choice for the pattern is forgotten first, so that the new address replaces it.
    addr_cache_add(pattern, (*addresses_)[static_cast<size_t>(row)], true);
}

// Works in two directions. With a pattern typed, the cache gives back the address it stood for;
// with the field empty, the first selected address is forgotten and the cache gives back its
// pattern. Either way both names are known for the closing note.
void OBrowserDialog::OnForget() {
    NativeSystem& ns = native();
    std::string pattern = ns.text(Control(kPattern));
    std::string address;
    if (pattern.empty()) {
        const OIndexArray rows(Control(kMatches));
        const std::vector<std::string> chosen = SelectedAddresses(rows);
        if (chosen.empty()) {
            error_message(MSG_WARNING, "%s", CATMSG(41920));
            return;
        }
        address = chosen.front();
        const std::optional<std::string> was = addr_cache_forget_value(address);
        // Nothing stood for the address: saying it was forgotten would
        // leave the user guessing for what.
        if (!was) {
            error_message(MSG_NOTE, CATMSG(41922), address.c_str());
            return;
        }
        pattern = *was;
    } else {
        const std::optional<std::string> was = addr_cache_forget(pattern);
        if (!was) {
            error_message(MSG_NOTE, CATMSG(41922), pattern.c_str());
            return;
        }
        address = *was;
    }
    error_message(MSG_NOTE, "%s", ForgottenNote(pattern, address).c_str());
}

void OBrowserDialog::OnForgetAll() {
    addr_cache_clear();
    // Remembered addresses may have been merged into the matches on show, so these go too.
    OnClear();
}

void OBrowserDialog::OnOK() {
    // Every entry can be the one chosen, the first as well as the others.
    const OIndexArray rows(Control(kMatches));
    // No selection, or several rows, leaves result_ empty.
    if (rows.Count() == 1) {
        const std::vector<std::string> chosen = SelectedAddresses(rows);
        if (!chosen.empty()) result_ = chosen.front();
    }
    // Close gives ID_CANCEL even when an address was chosen; ID_OK is kept for a mail command that
    // succeeded. The choice is read through Result(), not from the return code.
    EndDialog(ID_CANCEL);
}

bool OBrowserDialog::OnControl(int id, int code) {
    if (code == NC_MENU) {
        switch (id) {
        case kRemember: OnRemember(); return true;
        case kForget: OnForget(); return true;
        case kForgetAll: OnForgetAll(); return true;
        case kAliases: (void)frame_db().OpenDialog(FT_ALIASES); return true;
        case kHelpBrowser: (void)gui_show_help("Address Browser", 2); return true;
        case kHelpContents: (void)gui_show_help(nullptr, 0x10); return true;
        default: return false;
        }
    }
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    case kShowDescription:
    case kShowAddresses: ShowMatches(); return true;
    case kSearch: (void)OnSearch(); return true;
    case kClear: OnClear(); return true;
    case kMail:
        // A refused address or a failed command keeps the dialog open so the selection can be
        // changed. To, Cc and Bcc leave it open in either case, so several fields can be filled in
        // turn.
        if (SendSelected("mail ")) EndDialog(ID_OK);
        return true;
    case kTo: (void)AddToCompose("to"); return true;
    case kCc: (void)AddToCompose("cc"); return true;
    case kBcc: (void)AddToCompose("bcc"); return true;
    case kHelp: (void)gui_show_help("Address Browser", 2); return true;
    default: return ODialog::OnControl(id, code);
    }
}

void browser_install() {
    frame_db().RegisterMaker(FT_BROWSER, DialogMaker{{}, []() -> int {
                                                         // The current frame becomes the owner and its type
                                                         // picks the form; without one there is nowhere to
                                                         // run commands, and the maker gives -1.
                                                         OFrame* cur = OFrame::GetCurrent();
                                                         if (!cur) return -1;
                                                         OBrowserDialog dialog(*cur, cur->type == FT_COMPOSE);
                                                         return dialog.DoModal();
                                                     }});
}
