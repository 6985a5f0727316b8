#pragma once
// The folder, save and print dialogs: folders made, opened, removed
// and renamed, messages saved and printed.
//
// The five folder and save dialogs are the file dialog with controls of
// their own (NativeFileDialog): the name is checked when the user accepts
// it, and a refused name keeps the dialog open as typed.  Every word the
// user chose goes into the command line quoted as one word.  The print
// dialog chooses the printer that the one print command it runs prints on.
//
// What the end-to-end runs and accessibility tools rely on (keep stable):
//  - file dialogs: the window "file_dialog", Qt's file name field
//    "fileNameEdit" (it has the focus at start; Return accepts, Escape
//    cancels); the controls beside it by name: "help" (all),
//    "create_folder" and "create_directory" (New Mail Folder, radio
//    buttons, Alt+F and Alt+I), "read_only" (Open, Alt+R), "new_name"
//    (Rename, Alt+W), "text_only", "overwrite", "as_copy" (Save, Alt+O,
//    Alt+W, Alt+Y).
//  - print dialog: the window "print_messages"; "printer" (a list whose
//    last entry is "PDF file"), "pdf_file", "folder", "standard_headers",
//    "all_headers", "body_only" (Alt+T, Alt+A, Alt+B), "messages" (Alt+M),
//    "quality", "copies" (Alt+C), "ok" (Return), "cancel" (Escape),
//    "setup", "help".

#include <string>

#include "platform/qt/native.h"

class OFrame;

inline constexpr int FT_PRINTER = 24;
inline constexpr int FT_SAVE = 25;
inline constexpr int FT_ADD_FOLDER = 33;
inline constexpr int FT_REMOVE_FOLDER = 34;
inline constexpr int FT_NEW_FOLDER = 38;
inline constexpr int FT_RENAME_FOLDER = 40;

// The directory part of a chosen path: the text before its last "/" (the
// root for a name right below it); "" when it has none.
[[nodiscard]] std::string folder_dir_part(const std::string& path);

// What the folder and save dialogs have in common: the file dialog with the
// controls of each, started in the folder directory.
class OFolderFileDialog {
public:
    static constexpr int kHelp = 2600;

    virtual ~OFolderFileDialog() = default;
    OFolderFileDialog(const OFolderFileDialog&) = delete;
    OFolderFileDialog& operator=(const OFolderFileDialog&) = delete;

    // Runs the dialog modally: the path accepted, "" on Cancel.
    std::string DoModal();
    [[nodiscard]] NativeFileDialog& Dialog() { return dlg_; }

protected:
    // `remembered`: the directory to start in when not empty.
    OFolderFileDialog(std::string title, std::string help_topic, const std::string& remembered);
    // The user accepted `path`: true closes the dialog.
    virtual bool OnFileNameOK(const std::string& path) = 0;
    [[nodiscard]] bool Checked(int id) const;
    [[nodiscard]] std::string Value(int id) const;
    void SetChecked(int id, bool on);
    virtual NativeWnd Owner() const;

    NativeFileDialog dlg_;

private:
    std::string help_topic_;
};

// "New Mail Folder": makes an empty mail folder file, or a directory.
class ONewFolderDialog final : public OFolderFileDialog {
public:
    static constexpr int kCreateFolder = 2601;
    static constexpr int kCreateDirectory = 2602;

    ONewFolderDialog();
    static int Run();

protected:
    bool OnFileNameOK(const std::string& path) override;
};

// "Open Mail Folder": opens the folder in the main frame ("open", "-r"
// when Read Only is checked).
class OAddFolderDialog final : public OFolderFileDialog {
public:
    static constexpr int kReadOnly = 2602;

    OAddFolderDialog();
    static int Run();

protected:
    bool OnFileNameOK(const std::string& path) override;
    NativeWnd Owner() const override;
};

// "Remove Mail Folder": removes the folder ("rmfolder") from the main frame.
class ORemoveFolderDialog final : public OFolderFileDialog {
public:
    ORemoveFolderDialog();
    static int Run();

protected:
    bool OnFileNameOK(const std::string& path) override;
};

// "Rename Mail Folder": renames the chosen folder to the new name ("rename"
// in the current frame); a failed rename keeps the dialog open.  A new name
// that is not a path of its own (no leading "/" nor a folder prefix) names
// a folder beside the old one.
class ORenameFolderDialog final : public OFolderFileDialog {
public:
    static constexpr int kNewName = 2601;

    ORenameFolderDialog();
    static int Run();
    // The path the new name stands for, beside `old_path`.
    [[nodiscard]] static std::string NewPath(const std::string& old_path, const std::string& name);

protected:
    bool OnFileNameOK(const std::string& path) override;
};

// "Save Mail Messages": the current frame's selected messages saved,
// copied, or written as text only, to the chosen file.
class OSaveDialog final : public OFolderFileDialog {
public:
    static constexpr int kTextOnly = 2600;
    static constexpr int kOverwrite = 2601;
    static constexpr int kAsCopy = 2602;
    static constexpr int kSaveHelp = 2604;

    OSaveDialog();
    static int Run();
    // The command line for `path` with the dialog's three choices.
    [[nodiscard]] std::string Command(const std::string& path) const;

protected:
    bool OnFileNameOK(const std::string& path) override;
};

// "Print Messages": the current frame's messages printed ("lpr" with the
// header choice and one job) on the printer chosen in the dialog.
class OPrinterDialog {
public:
    // Prints in `frame` (which must outlive the dialog's run).
    explicit OPrinterDialog(OFrame& frame);
    // Runs the dialog and, unless it was cancelled, the print command: 0
    // printed, -1 cancelled or failed.
    int DoModal();
    static int Run();
    [[nodiscard]] NativePrintDialog& Dialog() { return dlg_; }

private:
    OFrame* frame_;
    NativePrintDialog dlg_;
};

// Registers the unit's makers with the frame database.
void filedlgs_install();
