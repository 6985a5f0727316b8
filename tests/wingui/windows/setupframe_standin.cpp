// Stands in for the setup dialog's frame (the dialog, its page list and
// buttons) while that unit is not in the tree, so that the pages' tests
// run: a window whose page area is its top left corner, one page at a
// time made there by the same page mechanism, loaded and saved by the
// pages' own exchange.  CMake links it only while
// src/wingui/windows/setupdlg.cpp does not exist.

#include <cstdio>

#include "wingui/frames/gui_state.h"
#include "wingui/frames/profhelp.h"
#include "wingui/items/fontset.h"
#include "wingui/windows/setupdlg.h"

namespace {
constexpr std::array<SetupPageEntry, 10> kPages = {{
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
}  // namespace

const std::array<SetupPageEntry, 10>& SetupPageList() { return kPages; }

int SetupPageIndex(int template_id) {
    for (size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i].template_id == template_id && template_id != 0) return static_cast<int>(i);
    return -1;
}

int CChildDlg::CreateAt(int placeholder_id, CParentDlg* parent) {
    if (parent) parent_ = parent;
    const NativePoint at = parent_->ControlOrigin(placeholder_id);
    return Create(at.x, at.y);
}

int CChildDlg::Create(int x, int y, CParentDlg* parent) {
    if (parent) parent_ = parent;
    controls_ = parent_->CreatePageControls(template_id_, {x, y}, 0);
    return controls_.empty() ? 0 : 1;
}

int CChildDlg::DestroyControls() {
    if (parent_ && !controls_.empty()) parent_->DestroyPageControls(controls_);
    controls_.clear();
    return 1;
}

void CPrevNextDlg::OnNext() {}
void CPrevNextDlg::OnPrev() {}

// The window is made from the Connection page's template; its own
// controls are dropped at once, so that only the page shown has any.
CParentDlg::CParentDlg(NativeWnd owner) : ODialog(IDD_SETUP_CONNECTION, owner) {}

CParentDlg::~CParentDlg() { Release(false); }

bool CParentDlg::OnInitDialog() {
    DestroyPageControls(native().children(Wnd()));
    const std::string path = FindUserIni(gui_state().user_name);
    system_ = std::make_unique<OUserSettings>(app_ini_system());
    user_ = std::make_unique<OUserSettings>(path);
    OpenModemList();
    LoadPages(*system_, *user_);
    ShowPage(0);
    return true;
}

bool CParentDlg::OnControl(int id, int code) { return ODialog::OnControl(id, code); }

void CParentDlg::OnOK() {}
void CParentDlg::OnCancel() {
    Release(false);
    EndDialog(IDC_SETUP_CANCEL);
}
void CParentDlg::OnHelp() {}
void CParentDlg::OnSelchangePageList() {}

void CParentDlg::ShowPage(int index) {
    const int id = index >= 0 && index < static_cast<int>(kPages.size()) ? kPages[index].template_id : 0;
    if (id == 0 || id == current_template_) return;
    if (page_) (void)DoDataExchange(true);
    page_.reset();
    current_index_ = index;
    current_template_ = id;
    page_ = std::make_unique<CChildDlg>(id, this);
    (void)page_->CreateAt(IDC_SETUP_PAGE_AT);
    (void)DoDataExchange(false);
    FillSettingsPage();
}

bool CParentDlg::DoDataExchange(bool save) {
    DataExchange dx(*this, save);
    if (current_template_ != IDD_SETUP_SCRIPT) ExchangeSettingsPage(dx);
    return dx.Ok();
}

void CParentDlg::Release(bool write) {
    if (system_) system_->SetModified(write);
    if (user_) user_->SetModified(write);
    system_.reset();
    user_.reset();
    fonts_.reset();
    if (modem_list_) std::fclose(modem_list_);
    modem_list_ = nullptr;
    page_.reset();
}
