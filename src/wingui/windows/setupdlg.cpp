/*
 * Drives the setup dialog from opening to close. OnInitDialog loads the shared and the user's
 * settings into the dialog's members and builds the first page. Later page changes, from the list
 * or from Prev and Next, meet in OnSelchangePageList, which saves the shown controls to the
 * members before it replaces them. OnControl finds the handler for a notification in
 * kSetupMessageMap, using the current template. OK and Cancel both finish through Release and then
 * EndDialog; only OK first stores the members into the settings objects.
 */
#include "wingui/windows/setupdlg.h"

#include <new>

#include "general/catalog.h"
#include "shell/front_end.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/profhelp.h"
#include "wingui/items/fontset.h"

namespace {

// This and kLastPage are row numbers in SetupPageList, so adding or moving a row there means
// changing them too.
constexpr int kSeparator = 7;
constexpr int kLastPage = 9;

void stop_box(NativeWnd owner, const char* text, const char* caption) {
    (void)native().message_box(owner, text, caption, MB_OK | MB_ICONSTOP);
}

}  // namespace

const std::array<SetupPageEntry, 10>& SetupPageList() {
    static const std::array<SetupPageEntry, 10> list = {{
        {"Connection", IDD_SETUP_CONNECTION},
        {"Directories", IDD_SETUP_DIRECTORIES},
        {"Incoming Mail", IDD_SETUP_INCOMING},
        {"Outgoing Mail", IDD_SETUP_OUTGOING},
        {"User Info", IDD_SETUP_USERINFO},
        {"O-POP Services", IDD_SETUP_OPOP},
        {"Fonts", IDD_SETUP_FONTS},
        {"----------------------", 0},
        {"Modem Settings", IDD_SETUP_MODEM},
        {"Login Script", IDD_SETUP_SCRIPT},
    }};
    return list;
}

int SetupPageIndex(int template_id) {
    // The separator's template is 0 as well, so without this test a 0 would be answered with row
    // 7.
    if (template_id == 0) return -1;
    const auto& list = SetupPageList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].template_id == template_id) return static_cast<int>(i);
    return -1;
}

// --- pages ---------------------------------------------------------------

int CChildDlg::CreateAt(int placeholder_id, CParentDlg* parent) {
    if (parent) parent_ = parent;
    if (!parent_) return 0;
    const NativePoint at = parent_->ControlOrigin(placeholder_id);
    return Create(at.x, at.y);
}

int CChildDlg::Create(int x, int y, CParentDlg* parent) {
    if (parent) parent_ = parent;
    if (!parent_) return 0;
    // Create may be called again on the same object; the old controls go first, because the
    // assignment below overwrites the only list of them kept here.
    DestroyControls();
    // The pages come after the page list in the tab order, the strip after
    // the frame's buttons.
    const int after = template_id_ == IDD_PREVNEXT ? IDC_SETUP_HELP : IDC_SETUP_PAGES;
    controls_ = parent_->CreatePageControls(template_id_, {x, y}, after);
    return controls_.empty() ? 0 : 1;
}

int CChildDlg::DestroyControls() {
    // The Prev/Next strip is constructed without a parent, so this can run before it has one.
    if (parent_ && !controls_.empty()) parent_->DestroyPageControls(controls_);
    controls_.clear();
    return 1;
}

void CPrevNextDlg::OnNext() {
    if (!parent_) return;
    const int i = parent_->CurrentIndex();
    // Steps over the separator and wraps at the end: 6 goes to 8, 9 goes to 0. An index of 7, left
    // when the separator stays selected, goes to 8.
    parent_->ShowPage(i < kLastPage ? (i == kSeparator - 1 ? i + 2 : i + 1) : 0);
}

void CPrevNextDlg::OnPrev() {
    if (!parent_) return;
    const int i = parent_->CurrentIndex();
    // The mirror of OnNext: 8 goes to 6, 7 goes to 6, and 0 wraps to 9.
    parent_->ShowPage(i > 0 ? (i == kSeparator + 1 ? i - 2 : i - 1) : kLastPage);
}

// --- the dialog ----------------------------------------------------------

CParentDlg::CParentDlg(NativeWnd owner) : ODialog(IDD_SETUP, owner) {}

CParentDlg::~CParentDlg() {
    // Closed without OK or Cancel (the program ending under it): nothing
    // is written.
    if (system_ || user_) Release(false);
    page_.reset();
    // This also empties the strip's control list, so the member's own destructor finds nothing
    // left to destroy.
    prevnext_.DestroyControls();
}

bool CParentDlg::OnInitDialog() {
    NativeSystem& ns = native();
    const std::string user = gui_state().user_name;
    ns.set_text(Wnd(), "Orvex Setup - " + user);
    if (user.empty()) {
        stop_box(Wnd(), CATMSG(41700), "Orvex");
        EndDialog(3);
        return false;
    }
    // Must come before LoadPages: it also sets user_name_, from which LoadPages builds the default
    // home directory.
    const std::string ini = FindUserIni(user);
    if (ini.empty()) {
        stop_box(Wnd(), CATMSG(41701), "Orvex");
        EndDialog(3);
        return false;
    }
    system_ = std::make_unique<OUserSettings>(app_ini_system());
    user_ = std::make_unique<OUserSettings>(ini);
    // Borrowed from user_, so it must not be used once user_ is gone; Release clears it first.
    script_ = &user_->GetLoginScript();
    try {
        // A null fonts_ is later the sign of a failed start: OnOK and OnSelchangePageList test it
        // and do nothing more.
        fonts_ = std::make_unique<OFontSettings>();
    } catch (const std::bad_alloc&) {
        // The dialog stays, without a page: Cancel is the way out.
        stop_box(Wnd(), CATMSG(41702), "Orvex Setup");
        return true;
    }
    OpenModemList();
    LoadPages(*system_, *user_);
    InitScriptRows();

    std::vector<std::string> texts;
    for (const SetupPageEntry& e : SetupPageList()) texts.emplace_back(e.text);
    const NativeWnd list = Control(IDC_SETUP_PAGES);
    // The rows keep the order of SetupPageList, which lets a list selection serve directly as an
    // index into it.
    ns.list_set_items(list, texts);
    ns.list_set_current(list, 0);

    prevnext_.CreateAt(IDC_SETUP_PREVNEXT_AT, this);
    current_template_ = IDD_SETUP_CONNECTION;
    current_index_ = 0;
    page_ = std::make_unique<CChildDlg>(current_template_, this);
    page_->CreateAt(IDC_SETUP_PAGE_AT);
    (void)DoDataExchange(false);
    return true;
}

void CParentDlg::ShowPage(int index) {
    // The selection is set first because the handler reads the wanted page from the list.
    native().list_set_current(Control(IDC_SETUP_PAGES), index);
    OnSelchangePageList();
}

void CParentDlg::OnSelchangePageList() {
    NativeSystem& ns = native();
    // The selected row belongs to the script page's visible rows and does not outlast a selection
    // in the page list, even one that leaves the same page up.
    selected_row_ = -1;
    const NativeWnd list = Control(IDC_SETUP_PAGES);
    const int sel = ns.list_current(list);
    if (sel < 0 || sel >= static_cast<int>(SetupPageList().size())) return;
    current_index_ = sel;
    // Without a page (the fonts could not be made) there is nothing to
    // leave or to show.
    if (!user_ || !fonts_) return;
    if (page_ && !DoDataExchange(true)) {
        // A value too long for its field: the page stays, with the field
        // focused, as OK keeps it; the list says so too.
        current_index_ = SetupPageIndex(current_template_);
        ns.list_set_current(list, current_index_);
        return;
    }
    const int wanted = SetupPageList()[static_cast<size_t>(sel)].template_id;
    if (wanted == 0) {
        // The separator is never a page: from the pages next to it the
        // user crosses it, elsewhere it stays selected over the page shown.
        if (current_template_ == IDD_SETUP_FONTS) ShowPage(SetupPageIndex(IDD_SETUP_MODEM));
        else if (current_template_ == IDD_SETUP_MODEM) ShowPage(SetupPageIndex(IDD_SETUP_FONTS));
        return;
    }
    if (wanted == current_template_) return;
    // The old controls go before the new ones are made, because ids repeat between pages and a
    // lookup by id must find the shown page's.
    page_.reset();
    // Set before the exchange below, which picks its bindings by this value.
    current_template_ = wanted;
    page_ = std::make_unique<CChildDlg>(wanted, this);
    page_->CreateAt(IDC_SETUP_PAGE_AT);
    (void)DoDataExchange(false);
    if (wanted == IDD_SETUP_SCRIPT) OnVScroll(SB_ENDSCROLL, 0);
    else FillSettingsPage();
}

bool CParentDlg::DoDataExchange(bool save) {
    DataExchange dx(*this, save);
    // Relies on the settings pages having consecutive template ids, 129 to 136. With no page yet
    // (0) nothing is exchanged.
    if (current_template_ >= IDD_SETUP_CONNECTION && current_template_ <= IDD_SETUP_MODEM)
        ExchangeSettingsPage(dx);
    else if (current_template_ == IDD_SETUP_SCRIPT)
        ExchangeScriptPage(dx);
    return dx.Ok();
}

bool CParentDlg::OnControl(int id, int code) {
    // The first entry that fits code, id and page wins. Id 1056 shows why all three count: clicked
    // on the script page it is row 1056 - 1054 = 2, while a selection change on the modem page is
    // the modem list.
    for (const SetupMapEntry& e : kSetupMessageMap) {
        if (e.code != code || id < e.first_id || id > e.last_id) continue;
        // Entries of the frame and the strip skip the page test, as their controls stay while
        // pages change.
        if (e.page != 0 && e.page != IDD_PREVNEXT && e.page != current_template_) continue;
        const int row = id - e.first_id;
        switch (e.handler) {
        case SetupHandler::page_list: OnSelchangePageList(); break;
        case SetupHandler::ok: OnOK(); break;
        case SetupHandler::cancel: OnCancel(); break;
        case SetupHandler::help: OnHelp(); break;
        case SetupHandler::next: prevnext_.OnNext(); break;
        case SetupHandler::prev: prevnext_.OnPrev(); break;
        case SetupHandler::hide_clicked: OnHideClicked(row); break;
        case SetupHandler::select_row: SelectRow(row); break;
        case SetupHandler::action_changed: OnActionChanged(row); break;
        case SetupHandler::insert_after: OnInsertAfter(); break;
        case SetupHandler::insert_before: OnInsertBefore(); break;
        case SetupHandler::delete_statement: OnDeleteStatement(); break;
        case SetupHandler::clear_row: SelectRow(-1); break;
        case SetupHandler::font_list: OnSelchangeFontList(); break;
        case SetupHandler::choose_font: OnChooseFont(); break;
        case SetupHandler::modem: OnSelchangeModem(); break;
        }
        return true;
    }
    // Escape comes as Cancel's click (ODialog).
    return ODialog::OnControl(id, code);
}

void CParentDlg::on_vscroll(int id, int code, int pos, NativeWnd from) {
    (void)from;
    if (id == IDC_SCRIPT_SCROLL && current_template_ == IDD_SETUP_SCRIPT) OnVScroll(code, pos);
}

void CParentDlg::OnOK() {
    if (!user_ || !fonts_) return;
    // A value too long for its field keeps the dialog on it.
    if (!DoDataExchange(true)) return;
    if (!ValidateAll()) return;
    // Must precede StorePages: edits in the visible rows reach the script list only here.
    FinishScriptRows();
    StorePages(*system_, *user_);
    const std::string user = gui_state().user_name;
    // Runs after ValidateAll and works from the same members; it makes the directories and the
    // profile file, so a failure can still be reported with the dialog open.
    const std::string ini = CreateUserIni(user);
    if (ini.empty()) {
        // The user's directories could not be made (said): nothing is
        // written and nothing typed is lost; the user may mend the paths.
        ShowPage(SetupPageIndex(IDD_SETUP_DIRECTORIES));
        return;
    }
    // The file name found at the start may differ from the one just made, so the settings are
    // pointed at the new file before Release lets them go.
    user_->SetFileName(ini);
    user_->SetUser(user);
    system_->SetModified(true);
    user_->SetModified(true);
    Release(true);
    EndDialog(IDC_SETUP_OK);
}

void CParentDlg::OnCancel() {
    Release(false);
    EndDialog(IDC_SETUP_CANCEL);
}

void CParentDlg::Release(bool write) {
    for (OUserSettings* s : {system_.get(), user_.get()}) {
        // When writing, the modified marks set by OnOK are left standing; otherwise they are
        // cleared before the objects are destroyed. Either pointer may be null.
        if (!s || write) continue;
        s->SetModified(false);
    }
    script_ = nullptr;
    user_.reset();
    system_.reset();
    fonts_.reset();
    if (modem_list_) {
        std::fclose(modem_list_);
        // Nulled so that a second Release cannot close the file twice.
        modem_list_ = nullptr;
    }
    page_.reset();
}

void CParentDlg::OnHelp() { (void)gui_show_help("Setting up Orvex", 2); }

int RunSetupDialog(NativeWnd owner) {
    CParentDlg dlg(owner);
    return dlg.DoModal();
}
