/*
 * Wraps one large-text pane in a window whose menu commands open, insert, save, print and edit its
 * text. BuildPanes makes the window, the pane and the menu bar in that order, and Setup then
 * applies a pager's editable flag and file name. One static table drives both the building of the
 * menu and the later lookup of an item, so both count positions the same way. The editable flag,
 * the file name and the pane's modified mark are the shared state: the setters keep menu, title
 * and pane in step with the first two, and the save question depends on the mark.
 */
#include "wingui/windows/pagerdlg.h"

#include <sys/stat.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "general/dynstr.h"
#include "general/report.h"
#include "general/strvec.h"
#include "shell/ask.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/pager.h"
#include "shell/paths.h"
#include "shell/print_cmd.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/items/bigedit.h"
#include "wingui/items/manager.h"
#include "wingui/items/paned.h"
#include "wingui/items/rowcol.h"

namespace {

// Flags of the file questions: a file chooser whose name may be new, and
// one whose file must exist.
constexpr std::uint32_t ASK_FILE = 66;
constexpr std::uint32_t ASK_EXISTING_FILE = 98;

// Question types (ask_confirm): Yes/No/Cancel, and Yes/No with No the
// default.
constexpr int ASK_YES_NO_CANCEL = 1;
constexpr int ASK_OVERWRITE = 6;
constexpr int ANSWER_YES = 1;
constexpr int ANSWER_CANCEL = 4;

// One item of a popup. The order of the rows that share a popup index is the order of the items on
// screen.
struct MenuRow {
    int popup;          // index into kPopups
    int id;             // 0: a separator
    const char* text;
};

// BuildMenuBar writes one handle into popups_ for each entry here, so a further popup also needs a
// larger popups_ in the class.
constexpr const char* kPopups[] = {"&File", "&Edit", "&Help"};

// An item's position is the number of earlier rows with the same popup index, separators included.
// Close follows five commands and one separator of popup 0, so its position is 6.
constexpr MenuRow kMenu[] = {
    {0, PAGER_CMD_OPEN, "&Open ..."},
    {0, PAGER_CMD_INSERT, "&Insert ..."},
    {0, PAGER_CMD_SAVE, "&Save"},
    {0, PAGER_CMD_SAVE_AS, "Save &As ..."},
    {0, PAGER_CMD_PRINT, "&Print ..."},
    {0, 0, nullptr},
    {0, PAGER_CMD_CLOSE, "&Close"},
    {1, PAGER_CMD_CUT, "Cu&t"},
    {1, PAGER_CMD_COPY, "&Copy"},
    {1, PAGER_CMD_PASTE, "&Paste"},
    {1, PAGER_CMD_SELECT_ALL, "Select &All"},
    {1, PAGER_CMD_CLEAR, "C&lear"},
    {1, 0, nullptr},
    {1, PAGER_CMD_SEARCH, "Search/&Replace ..."},
    {1, 0, nullptr},
    {1, PAGER_CMD_EDITABLE, "&Editable"},
    {2, PAGER_CMD_HELP_PAGER, "&About the Text Pager"},
    {2, PAGER_CMD_HELP_SIGNATURE, "Creating a &Signature"},
    {2, PAGER_CMD_HELP_ATTACHMENTS, "Displaying &Text Attachments"},
    {2, 0, nullptr},
    {2, PAGER_CMD_HELP_CONTENTS, "&Contents"},
};

// The text pane: both scroll bars, multi-line, read-only until the page is
// made editable; it takes the free height of the window.
constexpr std::uint32_t TEXT_STYLE = WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_NOHIDESEL | ES_READONLY;
constexpr std::uint32_t TEXT_PLACEMENT = PANE_STRETCH;
constexpr int TEXT_OFFSET = 5;

// Line ends as the fields keep them (LF).
std::string field_text(std::string_view bytes) {
    OTextBuffer b;
    b.AppendText(bytes);
    return b.Text();
}

// Asks for a file name: the expanded path, or nothing when the user gave
// none (or it cannot be expanded: reported).
std::optional<ExpandedPath> ask_file(const char* prompt, const char* deflt, std::uint32_t flags) {
    dynstr answer;
    // A negative result and an empty answer both count as no choice and end quietly; a name that
    // cannot be expanded gets a message.
    if (choose_one_dyn(&answer, prompt, deflt, strvec(), 0, flags) < 0 || answer.text.empty()) return std::nullopt;
    // A name that does not exist yet is accepted, because Save As and Open may both name a new
    // file.
    ExpandedPath p = expand_path(answer.text, IfMissing::accept);
    if (p.kind == PathKind::error) {
        // For the error kind, p.text holds the reason and not a path, so the name shown is the one
        // the user typed.
        error_message(MSG_WARNING, "%s: %s", answer.text.c_str(), p.text.c_str());
        return std::nullopt;
    }
    return p;
}

// Any failure of stat counts as absent, not just a missing file. A directory would count as
// existing, so the callers turn directories away before they ask.
bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

OPagerDialog::OPagerDialog(int frame_type, int resource) : OPagerFrame(frame_type, resource) {}

OPagerDialog::~OPagerDialog() {
    // The window goes with the frame; its menu bar and popups are ours.
    if (window && window->wnd) native().set_menu(window->wnd, 0);
    // The handles are still 0 when BuildPanes stopped before it reached the menu.
    if (menu_bar_) native().menu_destroy(menu_bar_);
    for (NativeMenu popup : popups_)
        if (popup) native().menu_destroy(popup);
}

// The cast relies on BuildPanes storing an OBigEdit in text_pane. Null stays null, and SetEditable
// tests for it.
OBigEdit* OPagerDialog::TextPane() const { return static_cast<OBigEdit*>(text_pane); }

void OPagerDialog::BuildPanes() {
    CreateWindowObject();
    // Without a window nothing further is built; pager_dialog_install checks for this after
    // EnsurePanes.
    if (!window) return;
    CreatePaneManager();
    // The id goes to the item created next, so each of these calls has to stay directly ahead of
    // the creation it is meant for.
    WinItem::SetNextItemId(PAGER_ID_FOLDER_PANE);
    (void)BuildStandardPanes(SP_STATUS_LINE, 0);
    WinItem::SetNextItemId(PAGER_ID_TEXT);
    auto* pane = new OBigEdit(pane_parent, TEXT_STYLE, 0, TEXT_PLACEMENT);
    for (const char* side : {"LeftOffset", "TopOffset", "RightOffset", "BottomOffset"})
        pane->SetOption(side, TEXT_OFFSET);
    text_pane = pane;
    focus_item = pane;
    BuildMenuBar();
    WinItem::SetNextItemId(PAGER_ID_STATUS_BAR);
    CreateStatusBar("");
    // Both setters push values the object already holds into the pane, the menu and the title, so
    // they run once all of these exist.
    SetEditable(editable);
    SetFileName(file_name);
    // A freshly built pane starts unmodified, so closing it untouched asks nothing.
    pane->SetModified(false);
    AddPendingUpdate(FU_RELAYOUT);
}

void OPagerDialog::BuildMenuBar() {
    menu_bar_ = native().menu_create(true);
    for (size_t i = 0; i < std::size(kPopups); ++i) {
        popups_[i] = native().menu_create(false);
        native().menu_insert(menu_bar_, static_cast<int>(i), MF_POPUP, 0, kPopups[i], popups_[i]);
    }
    // One running position per popup, since the rows of all popups share a single table.
    int position[std::size(kPopups)] = {0, 0, 0};
    for (const MenuRow& row : kMenu) {
        const NativeMenu popup = popups_[row.popup];
        int& pos = position[row.popup];
        if (row.id == 0) native().menu_insert(popup, pos++, MF_SEPARATOR, 0, "");
        else native().menu_insert(popup, pos++, 0, row.id, row.text);
    }
    native().set_menu(window->wnd, menu_bar_);
}

// Counts positions just as BuildMenuBar assigned them. Editable has eight rows of popup 1 before
// it, two of them separators, so it is found at position 8. When nothing is found, popup and
// position keep the caller's values.
bool OPagerDialog::FindMenuItem(int command_id, NativeMenu& popup, int& position) const {
    int pos[std::size(kPopups)] = {0, 0, 0};
    for (const MenuRow& row : kMenu) {
        // The handle test makes the lookup fail while the menu has not been built.
        if (row.id == command_id && popups_[row.popup]) {
            popup = popups_[row.popup];
            position = pos[row.popup];
            return true;
        }
        ++pos[row.popup];
    }
    return false;
}

// Does nothing when the item is not found, which lets the setters run before there is a menu.
void OPagerDialog::EnableItem(int command_id, bool on) {
    NativeMenu popup = 0;
    int pos = 0;
    if (FindMenuItem(command_id, popup, pos)) native().menu_enable(popup, pos, on);
}

void OPagerDialog::CheckItem(int command_id, bool on) {
    NativeMenu popup = 0;
    int pos = 0;
    if (FindMenuItem(command_id, popup, pos)) native().menu_check(popup, pos, on);
}

bool OPagerDialog::Modified() const { return text_pane && text_pane->IsModified(); }

void OPagerDialog::Setup(const Pager& pager) {
    SetEditable((pager.flags & PAGER_EDITABLE) != 0);
    SetFileName(pager.file);
}

void OPagerDialog::SetEditable(bool on) {
    editable = on;
    for (int id : {PAGER_CMD_CUT, PAGER_CMD_PASTE, PAGER_CMD_INSERT}) EnableItem(id, on);
    CheckItem(PAGER_CMD_EDITABLE, on);
    // Before the pane exists only the flag is stored; BuildPanes applies it later.
    if (OBigEdit* pane = TextPane()) pane->SetReadOnly(!on);
}

void OPagerDialog::SetFileName(std::string_view name) {
    // The temporary copy matters: BuildPanes passes file_name itself, so name may be a view of the
    // very string being assigned.
    file_name = std::string(name);
    EnableItem(PAGER_CMD_SAVE, !file_name.empty());
    if (window) window->SetTitle(file_name.empty() ? std::string("untitled") : abbrev_path(file_name));
}

// The result says whether the id belongs to this menu, not whether the operation worked: a
// cancelled Open still returns true. Unknown ids return false.
bool OPagerDialog::OnCmdMsg(int id, int code) {
    (void)code;
    const NativeWnd text = text_pane ? text_pane->GetWnd() : 0;
    switch (id) {
    case PAGER_CMD_OPEN: (void)Open(); return true;
    case PAGER_CMD_INSERT: (void)Insert(); return true;
    case PAGER_CMD_SAVE: (void)Save(); return true;
    case PAGER_CMD_SAVE_AS: (void)SaveAs(); return true;
    case PAGER_CMD_PRINT: (void)PrintText(); return true;
    case PAGER_CMD_CLOSE: (void)Close(); return true;
    case PAGER_CMD_CUT:
        // The flag is tested here as well, so a command that arrives by another way than the menu
        // item cannot change read-only text.
        if (editable && text) (void)native().text_op(text, NativeTextOp::cut);
        return true;
    case PAGER_CMD_COPY:
        if (text) (void)native().text_op(text, NativeTextOp::copy);
        return true;
    case PAGER_CMD_PASTE:
        if (editable && text) (void)native().text_op(text, NativeTextOp::paste);
        return true;
    case PAGER_CMD_SELECT_ALL:
        if (text_pane) text_pane->SelectAll();
        return true;
    case PAGER_CMD_CLEAR:
        if (editable && text) (void)native().text_op(text, NativeTextOp::clear);
        return true;
    case PAGER_CMD_SEARCH:
        if (text) native().text_find_dialog(text, true);
        return true;
    case PAGER_CMD_EDITABLE:
        // A search frame of the old state goes first.
        DestroyChildren();
        SetEditable(!editable);
        return true;
    case PAGER_CMD_HELP_PAGER: (void)gui_show_help("Text Pager", HELP_PROGRAM); return true;
    case PAGER_CMD_HELP_SIGNATURE: (void)gui_show_help("Creating a Signature", HELP_PROGRAM); return true;
    case PAGER_CMD_HELP_ATTACHMENTS: (void)gui_show_help("Displaying Text Attachments", HELP_PROGRAM); return true;
    case PAGER_CMD_HELP_CONTENTS: (void)gui_show_help("", HELP_INDEX); return true;
    default: return false;
    }
}

bool OPagerDialog::Save() {
    // SaveAs calls back into Save once it has set a name.
    if (file_name.empty()) return SaveAs();
    if (!text_pane) return false;
    // The pane writes a new file beside the old and renames it over it: a
    // failure leaves the old file as it was.
    errno = 0;
    if (!text_pane->SaveToFile(file_name)) {
        error_message(MSG_SYS_ERROR, "%s", file_name.c_str());
        return false;
    }
    print("Saved to %s.\n", file_name.c_str());
    // The mark is cleared only after a successful write, so a failed save still leads to the
    // question on closing.
    text_pane->SetModified(false);
    return true;
}

bool OPagerDialog::SaveAs() {
    const std::string deflt = file_name.empty() ? std::string("untitled") : file_name;
    const std::optional<ExpandedPath> p = ask_file("Save file as:", deflt.c_str(), ASK_FILE);
    if (!p) return false;
    if (p->kind == PathKind::directory) {
        error_message(MSG_WARNING, "\"%s\" is a directory.", p->text.c_str());
        return false;
    }
    // The question comes up only for an existing file, and any answer but Yes abandons the save.
    if (file_exists(p->text) && ask_confirm(ASK_OVERWRITE, "%s already exists.  Overwrite?", p->text.c_str()) != ANSWER_YES)
        return false;
    // The name is set first because Save writes to file_name; this also updates the title and
    // enables the Save item.
    SetFileName(p->text);
    return Save();
}

bool OPagerDialog::Open() {
    if (!file_name.empty() && Modified()) {
        const int answer = ask_confirm(ASK_YES_NO_CANCEL, "Save changes to %s?", file_name.c_str());
        if (answer == ANSWER_CANCEL) return false;
        // No falls through and gives up the changes; Yes goes on only if the save worked.
        if (answer == ANSWER_YES && !Save()) return false;
    }
    // The file need not exist: a new name starts an empty text under that name.
    const std::optional<ExpandedPath> p = ask_file("File to open:", nullptr, ASK_FILE);
    if (!p || !text_pane) return false;
    if (p->kind == PathKind::directory) {
        error_message(MSG_WARNING, "\"%s\" is a directory.", p->text.c_str());
        return false;
    }
    if (file_exists(p->text)) {
        if (!LoadFile(p->text, false)) return false;   // the old text stays
    } else {
        text_pane->DeleteAll();   // a new file
    }
    // Comes after the text was replaced, so that the replacement itself does not count as a change
    // by the user.
    text_pane->SetModified(false);
    SetFileName(p->text);
    return true;
}

// Leaves the file name and the modified mark alone, since the text still belongs to the same file.
bool OPagerDialog::Insert() {
    if (!editable || !text_pane) return false;
    const std::optional<ExpandedPath> p = ask_file("File to insert:", nullptr, ASK_EXISTING_FILE);
    if (!p) return false;
    if (p->kind == PathKind::directory) {
        error_message(MSG_WARNING, "\"%s\" is a directory.", p->text.c_str());
        return false;
    }
    return LoadFile(p->text, true);
}

// Callers check text_pane first; it is used here without a test.
bool OPagerDialog::LoadFile(const std::string& path, bool at_caret) {
    // Cleared so that an error number left by an earlier call is not reported as the cause of this
    // one.
    errno = 0;
    const int done = text_pane->InsertFile(path, at_caret);
    if (done == EDIT_FILE_UNREADABLE) {
        error_message(MSG_SYS_ERROR, "%s", path.c_str());
        return false;
    }
    // A truncated file still counts as loaded: the user is warned, and Open goes on to take over
    // the name.
    if (done == EDIT_FILE_TRUNCATED) error_message(MSG_WARNING, "File was truncated.");
    return true;
}

bool OPagerDialog::PrintText() {
    if (!text_pane) return false;
    GuiWaitCursor wait;
    const std::string text = field_text(text_pane->GetText());
    std::unique_ptr<Pager> job = print_command(PrintRequest{});
    if (!job) return false;   // no printer chosen
    pager_write(*job, text);
    // The job is handed over here and must not be used afterwards. Any nonzero result counts as a
    // failed print.
    const bool failed = pager_end(std::move(job)) != 0;
    print("%s", failed ? "Print failed.\n" : "Printed.\n");
    return !failed;
}

// Returns 0 when the window stays open. The question is skipped for a hidden window, for
// unmodified text and while the program is exiting; No goes straight on to the base class.
int OPagerDialog::Close() {
    if (IsShown() && Modified() && !gui_state().exiting) {
        const int answer = ask_confirm(ASK_YES_NO_CANCEL, "Save changes before closing?");
        if (answer == ANSWER_CANCEL) return 0;
        if (answer == ANSWER_YES && !Save()) return 0;
    }
    return OPagerFrame::Close();
}

void pager_dialog_install() {
    pager_window_makers().text_window = [](const Pager& pager) -> OPagerFrame* {
        auto* d = new OPagerDialog(FT_PAGER, PAGER_RESOURCE);
        d->EnsurePanes();
        // The window is created inside EnsurePanes, so it can be tested only now. On failure the
        // frame is destroyed and the caller gets null.
        if (!d->window) {
            d->Destroy();
            return nullptr;
        }
        d->Setup(pager);
        return d;
    };
    // This maker has no pager to take settings from, so the page keeps its defaults: read-only and
    // untitled.
    frame_db().RegisterMaker(FT_PAGER, {[]() -> OFrame* {
                                            auto* d = new OPagerDialog(FT_PAGER, PAGER_RESOURCE);
                                            d->EnsurePanes();
                                            return d;
                                        },
                                        nullptr});
}
