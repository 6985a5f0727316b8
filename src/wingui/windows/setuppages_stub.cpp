// Stand-ins for the pages' values until their unit is here: the profile
// is the one [Users] names, and nothing is loaded, checked or stored.
#include "wingui/frames/profhelp.h"
#include "wingui/windows/setupdlg.h"

void CParentDlg::LoadPages(OUserSettings& system, OUserSettings& user) { (void)system, (void)user; }
void CParentDlg::StorePages(OUserSettings& system, OUserSettings& user) { (void)system, (void)user; }
std::string CParentDlg::FindUserIni(const std::string& user_name) {
    user_name_ = user_name;
    return user_name.empty() ? std::string() : FindUserIniFile(user_name).value_or("");
}
std::string CParentDlg::CreateUserIni(const std::string& user_name) { return FindUserIni(user_name); }
int CParentDlg::ValidatePath(const std::string& path) { return path.empty() ? 0 : 1; }
int CParentDlg::MakeDirectories(const std::string& path) { return path.empty() ? 0 : 1; }
int CParentDlg::ValidateAll() { return 1; }
void CParentDlg::OnSelchangeFontList() {}
void CParentDlg::OnChooseFont() {}
void CParentDlg::OnSelchangeModem() {}
void CParentDlg::ExchangeSettingsPage(DataExchange& dx) { (void)dx; }
void CParentDlg::FillSettingsPage() {}
void CParentDlg::OpenModemList() {}
