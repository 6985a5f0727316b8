#pragma once
// The setup dialog: one user's configuration (connection, directories,
// incoming and outgoing mail, user information, O-POP services, fonts,
// modem and the dial-up login script), a page at a time.  A page is no
// window of its own: its template's controls are made as the setup
// dialog's own (ODialog::CreatePageControls) at a placeholder, and a page
// switch destroys them and makes the next page's.  Every notification of
// every page therefore reaches CParentDlg, and one data exchange moves the
// values of the page shown to and from the dialog's members.
//
// The frame (setupdlg.cpp): the dialog, the pages, Prev and Next, OK,
// Cancel and Help.  The pages' values (setuppages.cpp): what each page
// edits, where it is loaded from and stored to, the checks, the user's
// profile file and directories, fonts and modems.  The login script page
// (loginscr.cpp): the script's rows.

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/dlgtmpl.h"
#include "wingui/frames/usersett.h"

class OFontSettings;

// Template ids.
enum : int {
    IDD_SETUP = 102,
    IDD_PREVNEXT = 1022,
    IDD_SETUP_CONNECTION = 129,
    IDD_SETUP_DIRECTORIES = 130,
    IDD_SETUP_INCOMING = 131,
    IDD_SETUP_OUTGOING = 132,
    IDD_SETUP_USERINFO = 133,
    IDD_SETUP_OPOP = 134,
    IDD_SETUP_FONTS = 135,
    IDD_SETUP_MODEM = 136,
    IDD_SETUP_SCRIPT = 137,
};

// Controls of the frame.
enum : int {
    IDC_SETUP_PAGES = 900,
    IDC_SETUP_OK = 902,
    IDC_SETUP_CANCEL = 903,
    IDC_SETUP_HELP = 904,
    IDC_SETUP_NEXT = 905,
    IDC_SETUP_PREV = 906,
    IDC_SETUP_PAGE_AT = 908,      // placeholder: the page area's top left corner
    IDC_SETUP_PREVNEXT_AT = 909,  // placeholder: the Prev/Next strip's
};

// Controls of the login script page.
enum : int {
    IDC_SCRIPT_HIDE = 1178,      // + row, rows 0 to 4
    IDC_SCRIPT_ACTION = 1041,
    IDC_SCRIPT_TEXT = 1047,
    IDC_SCRIPT_CR = 1054,
    IDC_SCRIPT_SCROLL = 1025,
    IDC_SCRIPT_INSERT_AFTER = 1010,
    IDC_SCRIPT_INSERT_BEFORE = 1011,
    IDC_SCRIPT_DELETE = 1012,
    IDC_SCRIPT_LOG = 1087,
    IDC_SCRIPT_TIMEOUT = 1088,
    IDC_SCRIPT_HOST_PROMPT = 1052,
};

// Who hears what the dialog's controls say.  A page's controls are the
// dialog's own and ids repeat between pages, so an entry names the page
// whose control it is for (0: the frame's, IDD_PREVNEXT: the strip's) and
// is heard only while that page is shown; and the entries that share an id
// differ in their notification code, so that no page's control can reach
// another page's handler (the template lint checks this against the
// controls' kinds).
enum class SetupHandler {
    page_list, ok, cancel, help, next, prev,
    hide_clicked, select_row, action_changed, insert_after, insert_before, delete_statement, clear_row,
    font_list, choose_font, modem,
};
struct SetupMapEntry {
    int code;               // NC_...
    int first_id, last_id;  // the row is first_id + its offset
    int page;               // template id; 0 the frame
    SetupHandler handler;
};
inline constexpr SetupMapEntry kSetupMessageMap[] = {
    {NC_SELCHANGE, 900, 900, 0, SetupHandler::page_list},
    {NC_CLICKED, 902, 902, 0, SetupHandler::ok},
    {NC_CLICKED, 903, 903, 0, SetupHandler::cancel},
    {NC_CLICKED, 904, 904, 0, SetupHandler::help},
    {NC_CLICKED, 905, 905, IDD_PREVNEXT, SetupHandler::next},
    {NC_CLICKED, 906, 906, IDD_PREVNEXT, SetupHandler::prev},
    {NC_CLICKED, 1178, 1182, IDD_SETUP_SCRIPT, SetupHandler::hide_clicked},
    {NC_COMBO_SETFOCUS, 1041, 1045, IDD_SETUP_SCRIPT, SetupHandler::select_row},
    {NC_SELCHANGE, 1041, 1045, IDD_SETUP_SCRIPT, SetupHandler::action_changed},
    {NC_SETFOCUS, 1047, 1051, IDD_SETUP_SCRIPT, SetupHandler::select_row},
    {NC_CLICKED, 1054, 1058, IDD_SETUP_SCRIPT, SetupHandler::select_row},
    {NC_CLICKED, 1010, 1010, IDD_SETUP_SCRIPT, SetupHandler::insert_after},
    {NC_CLICKED, 1011, 1011, IDD_SETUP_SCRIPT, SetupHandler::insert_before},
    {NC_CLICKED, 1012, 1012, IDD_SETUP_SCRIPT, SetupHandler::delete_statement},
    {NC_SETFOCUS, 1088, 1088, IDD_SETUP_SCRIPT, SetupHandler::clear_row},
    {NC_CLICKED, 1087, 1087, IDD_SETUP_SCRIPT, SetupHandler::clear_row},
    {NC_SELCHANGE, 104, 104, IDD_SETUP_FONTS, SetupHandler::font_list},
    {NC_CLICKED, 102, 102, IDD_SETUP_FONTS, SetupHandler::choose_font},
    {NC_SELCHANGE, 1056, 1056, IDD_SETUP_MODEM, SetupHandler::modem},
};

class CParentDlg;

// The controls of one template made inside a parent dialog.
class CChildDlg {
public:
    CChildDlg(int template_id, CParentDlg* parent) : template_id_(template_id), parent_(parent) {}
    virtual ~CChildDlg() { DestroyControls(); }
    CChildDlg(const CChildDlg&) = delete;
    CChildDlg& operator=(const CChildDlg&) = delete;

    // Makes the controls at the top left corner of the parent's control
    // `placeholder_id`; a parent given replaces the stored one.  1, or 0
    // when the template is missing (nothing made).
    int CreateAt(int placeholder_id, CParentDlg* parent = nullptr);
    int Create(int x, int y, CParentDlg* parent = nullptr);
    // Destroys the controls that still exist.  Always 1.
    int DestroyControls();

    [[nodiscard]] int TemplateId() const { return template_id_; }
    [[nodiscard]] const std::vector<NativeWnd>& Controls() const { return controls_; }

protected:
    int template_id_;
    CParentDlg* parent_;
    std::vector<NativeWnd> controls_;
};

// The Prev and Next buttons.
class CPrevNextDlg : public CChildDlg {
public:
    CPrevNextDlg() : CChildDlg(IDD_PREVNEXT, nullptr) {}
    void OnNext();
    void OnPrev();
};

// The page list: list text and template (0 for the separator).
struct SetupPageEntry {
    const char* text;
    int template_id;
};
[[nodiscard]] const std::array<SetupPageEntry, 10>& SetupPageList();
// The list index of a page's template, -1 for none.
[[nodiscard]] int SetupPageIndex(int template_id);

// The values the pages show (members of the dialog; the data exchange
// moves the shown page's between them and the controls).
struct SetupValues {
    // Directories
    std::string detach_dir, folder_dir, home_dir, temp_dir;
    // Connection: 0 network, 1 serial
    int connect_mode = 0;
    // Incoming Mail
    int init_check = 0, use_sync = 0;
    std::string inbox;
    int preserve = 0;
    std::string mail_host, mail_port;
    // Outgoing Mail
    std::string address_book_host, address_book_port;
    std::string outbox;
    std::string smtp_host, smtp_port;
    std::string pc_host;
    int time_zone = 0;
    // User Info: 0 set by the O-POP host, 1 set here
    int realname_source = 1;
    std::string real_name;
    int remember_password = 0;
    // Fonts
    int font_selection = 0;
    // O-POP Services
    int download_config = 0;
    std::string opop_host, opop_port;
    int remote_prefs = 0;
    // Modem Settings
    int data_bits = 0;
    std::string redial_delay;
    int parity = 0;
    std::string phone;
    int port = 1;
    int handshaking = 2;
    std::string redial_tries;
    int baud = 6;
    int stop_bits = 0;
    int terminal_emulation = 0;
    std::string dial_timeout;
    int modem = 0;
    std::string serial_timeout;
    // Login Script's additional settings
    int log_login = 0;
    std::string script_timeout;
    std::string host_prompt;
};

// The five visible rows of the login script page.
struct ScriptRows {
    std::array<int, 5> hide{};
    std::array<int, 5> action{};
    std::array<std::string, 5> text;
    std::array<int, 5> cr{};
};

class CParentDlg : public ODialog {
public:
    explicit CParentDlg(NativeWnd owner);
    ~CParentDlg() override;

    // --- the frame (setupdlg.cpp) ---------------------------------------
    // Runs the dialog: 902 after OK, 903 after Cancel or closing, 3 when
    // initialisation ended it.  (ODialog::DoModal.)
    void OnSelchangePageList();
    // Shows page `index` (selects it in the list and switches).
    void ShowPage(int index);
    [[nodiscard]] int CurrentIndex() const { return current_index_; }
    [[nodiscard]] int CurrentTemplate() const { return current_template_; }
    // Exchanges the shown page's controls with the members; false when a
    // length check failed while saving.
    bool DoDataExchange(bool save);

    // --- the pages' values (setuppages.cpp) ------------------------------
    void LoadPages(OUserSettings& system, OUserSettings& user);
    void StorePages(OUserSettings& system, OUserSettings& user);
    // The user's profile at initialisation: the one [Users] names when it
    // exists, else <users directory>/<base>/<base>.ini, the base made of
    // the name by SafeBaseName and numbered past existing directories.
    // Empty for an empty name, and after a message for a name that cannot
    // name a file.
    [[nodiscard]] std::string FindUserIni(const std::string& user_name);
    // At OK: checks and makes the four directories, then finds or makes
    // the user's profile (mode 0600) in the home directory (a copy of the
    // user's old profile when it lay elsewhere) and names it in [Users].
    // Empty on any failure, after a message that names what failed, with
    // the Directories page shown and the field at fault focused: OnOK then
    // returns with the dialog open, the settings kept and nothing written
    // (never the end with 902), so that no edit is lost.
    [[nodiscard]] std::string CreateUserIni(const std::string& user_name);
    // 1 for an absolute path of valid names without an empty component;
    // else 0 after a message.
    int ValidatePath(const std::string& path);
    // Makes every missing directory of the path (mode 0700); 0 after a
    // message naming the directory and the system's reason.
    int MakeDirectories(const std::string& path);
    // Reads the page shown, then checks every page; 0 after a message,
    // the page and field at fault shown.
    int ValidateAll();
    // The Fonts page's list 104 (selection changed) and button 102, the
    // Modem page's drop-down list 1056 (selection changed).  The font
    // chooser's Cancel changes nothing.
    void OnSelchangeFontList();
    void OnChooseFont();
    void OnSelchangeModem();
    // The bindings of pages 129 to 136.
    void ExchangeSettingsPage(DataExchange& dx);
    // After a page was made and loaded: the modem list, the User Info's
    // hidden controls.
    void FillSettingsPage();
    // Opens the modem list; the message when it cannot.
    void OpenModemList();

    // --- the login script page (loginscr.cpp) ----------------------------
    void LoadScriptRows(size_t top);
    void StoreScriptRows(size_t top);
    void RefreshScriptRows();
    void OnHideClicked(int row);
    void SelectRow(int row) { selected_row_ = row; }
    void OnActionChanged(int row);
    void OnInsertAfter();
    void OnInsertBefore();
    void OnDeleteStatement();
    // `code` a scroll code of the seam; `position` the thumb's.
    void OnVScroll(int code, int position);
    // The bindings of page 137.
    void ExchangeScriptPage(DataExchange& dx);
    // Initialisation's part: the rows from the head of the script.
    void InitScriptRows();
    // The rows back into the script list before storing (OK).
    void FinishScriptRows();

    // For tests: the values, the settings.
    [[nodiscard]] SetupValues& Values() { return values_; }
    [[nodiscard]] ScriptRows& Rows() { return rows_; }
    [[nodiscard]] int SelectedRow() const { return selected_row_; }
    [[nodiscard]] size_t Top() const { return top_; }
    [[nodiscard]] OUserSettings* UserSettings() { return user_.get(); }
    [[nodiscard]] OUserSettings* SystemSettings() { return system_.get(); }
    [[nodiscard]] const std::string& UserName() const { return user_name_; }

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp();
    void on_vscroll(int id, int code, int pos, NativeWnd from) override;

private:
    friend class CPrevNextDlg;
    // Shows the page of a template (unless shown) and focuses a control.
    void ShowPageControl(int template_id, int control_id);
    // Releases the settings, fonts, modem list and page (OK and Cancel).
    void Release(bool write);

    CPrevNextDlg prevnext_;
    int current_template_ = 0;
    int current_index_ = 0;
    std::unique_ptr<CChildDlg> page_;
    std::unique_ptr<OUserSettings> system_;
    std::unique_ptr<OUserSettings> user_;
    CScriptList* script_ = nullptr;
    std::string user_name_;

    SetupValues values_;
    std::unique_ptr<OFontSettings> fonts_;
    std::FILE* modem_list_ = nullptr;   // open from initialisation to OK or Cancel

    ScriptRows rows_;
    size_t top_ = 0;
    int selected_row_ = -1;
};

// The time-zone page's lines, index for index the settings' zones.
[[nodiscard]] std::vector<std::string> SetupTimeZoneLines();
// The modems of a modem list file's text: each line's text before its
// first TAB (a CR before the line end dropped).
[[nodiscard]] std::vector<std::string> ModemListNames(std::string_view text);
// The base of a user's directory and profile file: up to 8 characters of
// the name, every byte but letters, digits, "_", "-" and "." made "_", and
// no "." or "-" first.  Nothing for a name that holds "/", "..", "=" or a
// control character, or is empty or only dots: such a name is refused,
// not mended (it is also the key of the user's profile in [Users]).
[[nodiscard]] std::optional<std::string> SafeBaseName(std::string_view name);
// A component of a path or a file name the pages accept: 1 to 255 bytes,
// no "/", no control character, not "." or "..".
[[nodiscard]] bool ValidPathName(std::string_view name);

// Runs the setup dialog for the application's user (the login dialog's
// Setup); registered with the login dialog by windows_install.
int RunSetupDialog(NativeWnd owner);
