/*
 * Runs the folder, save and print dialogs on top of the platform's own file and print dialogs.
 * OFolderFileDialog keeps the query, the extra controls and the callbacks in dlg_; when the user
 * accepts a name, the check callback hands it to the derived class's OnFileNameOK, and false keeps
 * the dialog open. Creating, opening, removing and renaming happen inside that check, while saving
 * runs its command after the dialog has closed. Each Run gives -1 when the user cancels, and the
 * open and remove dialogs remember their last directory in the shared windows state.
 */
#include "wingui/windows/filedlgs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "general/catalog.h"
#include "general/report.h"
#include "shell/delivery.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/paths.h"
#include "shell/option_list.h"
#include "uisupp/uiprint.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/fldrlabel.h"
#include "wingui/windows/windows_state.h"

// "/mail/in" gives "/mail", and "in" gives an empty string. "/in" needs its own case: cutting at
// slash 0 would also give an empty string, which reads as no directory.
std::string folder_dir_part(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

namespace {

NativeFileExtra extra(NativeFileExtra::Kind kind, int id, const char* text, const char* name, bool on = false) {
    NativeFileExtra e;
    e.kind = kind;
    e.id = id;
    e.text = text;
    e.name = name;
    e.checked = on;
    return e;
}

NativeFileExtra help_button(int id) { return extra(NativeFileExtra::button, id, "&Help", "help"); }

// The main frame made current and shown, as the folder commands that
// change what it shows want it.
OFrame* current_main_frame() {
    // Null when there is no main frame; callers must test for it before running a command.
    OFrame* main = gui_state().main_frame;
    if (!main) return nullptr;
    main->MakeCurrent();
    // Shown when it is not to be seen; a main frame in view keeps its size
    // (a maximised one is not put back to its normal size) and comes up.
    const NativeWnd w = main->GetWnd();
    if (!w || !native().is_visible(w) || native().is_minimized(w)) main->Show();
    else native().raise(w);
    return main;
}

}  // namespace

OFolderFileDialog::OFolderFileDialog(std::string title, std::string help_topic, const std::string& remembered)
    : help_topic_(std::move(help_topic)) {
    dlg_.query.title = std::move(title);
    dlg_.query.filters = {{"All Files", {"*"}}};
    // The remembered directory comes first, then the one the folder variable names. If neither can
    // be used, the query's start is left as it was.
    if (!remembered.empty()) {
        dlg_.query.start = remembered;
    } else {
        const char* folder = get_var("folder");
        if (std::optional<std::string> dir = ensure_dir(folder ? folder : "", false)) dlg_.query.start = *dir;
    }
    // The callback runs only once the dialog is up, when the object is fully built, so it reaches
    // the derived class's OnFileNameOK although the base constructor sets it. It holds this, so
    // the object must stay where it is while the dialog runs.
    dlg_.check = [this](const std::string& path) { return OnFileNameOK(path); };
    // The one button of each is its Help.
    dlg_.on_click = [this](int) { (void)gui_show_help(help_topic_.c_str(), 2); };
}

// An empty string means that no file was chosen; the Run functions test for that.
std::string OFolderFileDialog::DoModal() {
    std::optional<std::string> chosen = native().file_dialog_with(Owner(), dlg_);
    return chosen ? std::move(*chosen) : std::string();
}

NativeWnd OFolderFileDialog::Owner() const {
    const OFrame* cur = OFrame::GetCurrent();
    return cur ? cur->GetWnd() : 0;
}

// Reads the state kept in dlg_.extras, not a control on the screen, so it serves both inside the
// check callback and after DoModal, as OSaveDialog::Command uses it. An unknown id, or a button's,
// counts as unchecked.
bool OFolderFileDialog::Checked(int id) const {
    for (const NativeFileExtra& e : dlg_.extras)
        if (e.id == id && e.kind != NativeFileExtra::button) return e.checked;
    return false;
}

std::string OFolderFileDialog::Value(int id) const {
    for (const NativeFileExtra& e : dlg_.extras)
        if (e.id == id && e.kind == NativeFileExtra::edit) return e.value;
    return {};
}

void OFolderFileDialog::SetChecked(int id, bool on) {
    for (NativeFileExtra& e : dlg_.extras)
        if (e.id == id) e.checked = on;
}

// New Mail Folder.

ONewFolderDialog::ONewFolderDialog() : OFolderFileDialog("New Mail Folder", "Creating Folders", {}) {
    dlg_.extras = {help_button(kHelp),
                   extra(NativeFileExtra::radio, kCreateFolder, "Create Mail &Folder", "create_folder", true),
                   extra(NativeFileExtra::radio, kCreateDirectory, "Create D&irectory", "create_directory")};
}

bool ONewFolderDialog::OnFileNameOK(const std::string& path) {
    // The two radio buttons share this check: the directory case is finished here, and what
    // follows makes an empty folder file.
    if (Checked(kCreateDirectory)) {
        if (!ensure_dir(path, true)) {
            error_message(MSG_SYS_ERROR, CATMSG(22779), path.c_str());
            return false;
        }
        return true;
    }
    const ExpandedPath what = expand_path(path);
    // A directory is no mail folder: the dialog stays, with nothing made.
    if (what.kind == PathKind::directory) return false;
    // The question has to come before the open below: mode "w" empties a file that is already
    // there. Any answer but 1 keeps the dialog open with the file untouched.
    if (what.kind == PathKind::other && ask_confirm(6, CATMSG(42050), path.c_str()) != 1) return false;
    FILE* f = open_update(path, "w");
    if (!f) {
        error_message(MSG_SYS_ERROR, "%s", path.c_str());
        return false;
    }
    // A close can fail even after the open worked, so the folder counts as made only when both
    // succeed.
    if (std::fclose(f) != 0) {
        error_message(MSG_SYS_ERROR, "%s", path.c_str());
        return false;
    }
    return true;
}

int ONewFolderDialog::Run() {
    // The work was done in OnFileNameOK before the dialog closed; only whether a name was accepted
    // is left to report.
    ONewFolderDialog dialog;
    return dialog.DoModal().empty() ? -1 : 0;
}

// Open Mail Folder.

OAddFolderDialog::OAddFolderDialog()
    : OFolderFileDialog("Open Mail Folder", "Opening Folders", windows_state().last_open_folder_dir) {
    dlg_.extras = {help_button(kHelp), extra(NativeFileExtra::check, kReadOnly, "&Read Only", "read_only")};
}

// A folder can be opened with no frame current, so the main window then owns the dialog, or
// nothing does when that is missing too.
NativeWnd OAddFolderDialog::Owner() const {
    if (NativeWnd cur = OFolderFileDialog::Owner()) return cur;
    const OMdiFrameWnd* main = gui_state().main_window;
    return main ? main->wnd : 0;
}

bool OAddFolderDialog::OnFileNameOK(const std::string& path) {
    std::string line = "open ";
    if (Checked(kReadOnly)) line += "-r ";
    // The name is added as a quoted word so that blanks in it do not split it into several
    // arguments.
    AppendQuotedWord(line, path);
    OFrame* main = current_main_frame();
    // Without a main frame there is nowhere to run the command; the name is accepted and the
    // dialog closes with nothing opened.
    if (!main) return true;
    frame_db().UpdateAll(0x405);
    if (const OMdiFrameWnd* mdi = gui_state().main_window; mdi && mdi->wnd) native().repaint(mdi->wnd);
    // The folder's own messages say how the open went: the dialog closes.
    (void)main->ExecCommand(line, 0);
    return true;
}

int OAddFolderDialog::Run() {
    OAddFolderDialog dialog;
    const std::string path = dialog.DoModal();
    // Only an accepted name changes the remembered directory: "/home/mail/in" leaves "/home/mail"
    // for next time, and a cancelled dialog leaves the old one.
    if (!path.empty()) windows_state().last_open_folder_dir = folder_dir_part(path);
    return path.empty() ? -1 : 0;
}

// Remove Mail Folder.

ORemoveFolderDialog::ORemoveFolderDialog()
    : OFolderFileDialog("Remove Mail Folder", "Removing Folders", windows_state().last_remove_folder_dir) {
    dlg_.extras = {help_button(kHelp)};
}

bool ORemoveFolderDialog::OnFileNameOK(const std::string& path) {
    std::string line = "rmfolder ";
    AppendQuotedWord(line, path);
    // The command's result is dropped, so the dialog closes whether or not the folder was removed.
    if (OFrame* main = current_main_frame()) (void)main->ExecCommand(line, 0);
    return true;
}

int ORemoveFolderDialog::Run() {
    ORemoveFolderDialog dialog;
    const std::string path = dialog.DoModal();
    if (!path.empty()) windows_state().last_remove_folder_dir = folder_dir_part(path);
    return path.empty() ? -1 : 0;
}

// Rename Mail Folder.

ORenameFolderDialog::ORenameFolderDialog() : OFolderFileDialog("Rename Mail Folder", "Renaming Folders", {}) {
    dlg_.name_label = "Old File &Name:";
    NativeFileExtra name = extra(NativeFileExtra::edit, kNewName, "Ne&w File Name:", "new_name");
    dlg_.extras = {help_button(kHelp), std::move(name)};
}

// With the old path "/mail/in", the name "old" gives "/mail/old" and "=old" stays "=old". Only the
// first character counts: "a/b" has its slash later and gives "/mail/a/b".
std::string ORenameFolderDialog::NewPath(const std::string& old_path, const std::string& name) {
    // A path of the user's own, or a folder prefix, stands as given; a bare
    // name (even one that looks like an option or "#") goes beside the old.
    if (name.find_first_of("/~+%&=") == 0) return name;
    const std::string dir = folder_dir_part(old_path);
    if (dir.empty()) return name;
    // The root already ends in a slash, so it is joined without another: "/in" renamed to "old"
    // gives "/old", not "//old".
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool ORenameFolderDialog::OnFileNameOK(const std::string& path) {
    const std::string name = Value(kNewName);
    if (name.empty()) {
        error_message(MSG_WARNING, "%s", CATMSG(42051));
        return false;
    }
    OFrame* cur = OFrame::GetCurrent();
    if (!cur) return false;
    std::string line = "rename ";
    AppendQuotedWord(line, path);
    AppendQuotedWord(line, NewPath(path, name));
    // A result other than 0 keeps the dialog open, with both names still there to be corrected.
    // The command runs in the current frame, not in the main one as opening and removing do.
    return cur->ExecCommand(line, 0) == 0;
}

int ORenameFolderDialog::Run() {
    ORenameFolderDialog dialog;
    return dialog.DoModal().empty() ? -1 : 0;
}

// Save Mail Messages.

OSaveDialog::OSaveDialog() : OFolderFileDialog("Save Mail Messages", "Saving Messages", {}) {
    dlg_.extras = {help_button(kSaveHelp),
                   extra(NativeFileExtra::check, kTextOnly, "Save Text &Only", "text_only"),
                   extra(NativeFileExtra::check, kOverwrite, "Over&write File", "overwrite"),
                   extra(NativeFileExtra::check, kAsCopy, "As Cop&y", "as_copy")};
}

std::string OSaveDialog::Command(const std::string& path) const {
    // Save Text Only wins when As Copy is checked as well: both together with Overwrite start the
    // line with "write  -f ".
    std::string line = Checked(kTextOnly) ? "write " : Checked(kAsCopy) ? "copy " : "save ";
    if (Checked(kOverwrite)) line += " -f ";
    AppendQuotedWord(line, path);
    return line;
}

// The name is taken as it is: the command runs after the dialog.
bool OSaveDialog::OnFileNameOK(const std::string&) { return true; }

int OSaveDialog::Run() {
    OSaveDialog dialog;
    const std::string path = dialog.DoModal();
    if (path.empty()) return -1;
    // The current frame is looked up after the dialog has closed, and the command's own result is
    // returned. The dialog object still exists here, so Command can read its checks.
    OFrame* cur = OFrame::GetCurrent();
    if (!cur) return -1;
    return cur->ExecCommand(dialog.Command(path), 0);
}

// Print Messages.

OPrinterDialog::OPrinterDialog(OFrame& frame) : frame_(&frame) {
    dlg_.title = "Print Messages";
    dlg_.header_mode = uiprint_ignores_headers() ? 1 : 0;
    dlg_.messages = frame.GetSelection();
    dlg_.folder = FormatFolderLabel(&frame);
    // Messages typed in the dialog become the frame's selection; an empty text is ignored, so the
    // selection in place stays.
    dlg_.on_messages = [this](const std::string& text) {
        if (!text.empty()) frame_->SetSelection(text);
    };
    dlg_.on_help = [] { (void)gui_show_help("Printing Messages", 2); };
}

int OPrinterDialog::DoModal() {
    // No printer means nothing is printed; the return comes before the shared state is touched,
    // and there is no handle to free.
    const NativePrinter printer = native().print_dialog(frame_->GetWnd(), dlg_);
    if (!printer) return -1;
    // The job set up below names neither a frame nor messages, so the dialog's frame is made
    // current before it runs.
    frame_->MakeCurrent();
    // The printer is shared through the GUI state for the length of this one job. It is cleared
    // before the handle is freed, whether or not printing worked, so no later job finds a freed
    // handle there.
    gui_state().print_printer = printer;
    PrintOptions job;
    job.header_mode = dlg_.header_mode;
    job.options = PRINT_ONE_JOB;
    const bool printed = uiprint_run(job);
    // Unused when print_cmd prints instead, or the command failed first.
    gui_state().print_printer = 0;
    native().printer_free(printer);
    return printed ? 0 : -1;
}

int OPrinterDialog::Run() {
    OFrame* cur = OFrame::GetCurrent();
    if (!cur) return -1;
    OPrinterDialog dialog(*cur);
    return dialog.DoModal();
}

void filedlgs_install() {
    struct Row {
        int type;
        int (*run)();
    };
    static constexpr Row kRows[] = {
        {FT_NEW_FOLDER, &ONewFolderDialog::Run},        {FT_ADD_FOLDER, &OAddFolderDialog::Run},
        {FT_REMOVE_FOLDER, &ORemoveFolderDialog::Run},  {FT_RENAME_FOLDER, &ORenameFolderDialog::Run},
        {FT_SAVE, &OSaveDialog::Run},                   {FT_PRINTER, &OPrinterDialog::Run},
    };
    // Each Run builds its dialog anew on the stack, so checks and typed names start afresh every
    // time; only what is kept in the windows state carries over.
    for (const Row& r : kRows) frame_db().RegisterMaker(r.type, DialogMaker{{}, r.run});
}
