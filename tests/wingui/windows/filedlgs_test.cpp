// The folder, save and print dialogs on the fake window system: what the
// user chooses in each reaches the disk through the engine's commands, every
// chosen name as one word whatever it holds, a refused name keeps the dialog
// open, and printing uses the printer chosen in the dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "msgs/cmds/folder_rename.h"
#include "msgs/cmds/lpr.h"
#include "msgs/cmds/remove_cmd.h"
#include "msgs/cmds/save_cmds.h"
#include "shell/option_list.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/pager.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/windows/filedlgs.h"
#include "wingui/windows/windows.h"

namespace {

// Names a user may give a folder that a command line must not split, run
// or read as an option.
const char* const kHostileName = "-x a b;$(touch pwned)'\"q";

// The defaults let a table row give only what it needs: {{"old"}} is one name with no controls
// touched, and {{}} is a user who chooses no name at all, which the tests below expect Open() to
// report as -1.
struct Choice {
    Choice(std::vector<std::string> t = {}, std::map<int, bool> c = {}, std::map<int, std::string> e = {})
        : tries(std::move(t)), checks(std::move(c)), edits(std::move(e)) {}
    std::vector<std::string> tries;          // the names typed, in turn
    std::map<int, bool> checks;              // check boxes and radio buttons set
    std::map<int, std::string> edits;        // fields filled
};

// The user of one file dialog: the controls set, then the names tried.
std::function<std::vector<std::string>(NativeFileDialog&)> user(Choice c) {
    // The choice is moved into the returned function, so that function can be queued in
    // fake.file_steps and outlive the row or temporary it was built from.
    return [c = std::move(c)](NativeFileDialog& d) {
        for (const auto& [id, on] : c.checks)
            for (NativeFileExtra& e : d.extras) {
                // Switching any control on also clears every radio button with another id, as a
                // real group would. The map is walked in id order, so of two radio buttons set to
                // true the one with the higher id stays on.
                if (e.id == id) e.checked = on;
                else if (on && e.kind == NativeFileExtra::radio) e.checked = false;
            }
        // An id that no control of the dialog has is passed over silently; a misspelt id shows up
        // only through the results the test checks afterwards.
        for (const auto& [id, text] : c.edits)
            for (NativeFileExtra& e : d.extras)
                if (e.id == id) e.value = text;
        return c.tries;
    };
}

// Creates or truncates the file and returns its path, so a call can stand where the name is
// needed.
std::string put(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "w");
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_NE(f, nullptr) << path;
    if (!f) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// lstat() does not follow links, so a dangling symbolic link still counts as existing; is_dir()
// uses stat() and judges what a link points to.
bool exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}
bool is_dir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class FileDialogs : public GuiApiTest {
protected:
    // The base SetUp() runs first, since the scratch directory is used here. The four register
    // calls supply the engine commands the dialogs act through. The mail directory is only named
    // here, not made; the tests create files and subdirectories straight below it.
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
        register_save_commands();
        register_lpr_commands();
        register_remove_commands();
        register_folder_rename_commands();
        MakeMain();
        mail = dir.path() + "/Mail";
    }
    // Usable only after MakeMain() has run in SetUp(), since the pointer is dereferenced
    // unchecked.
    OFrame& MainFrame() { return *gui_state().main_frame; }
    // Runs the dialog to its end and gives the result of its command: 0 when a choice was carried
    // out, -1 when it was cancelled or no name was accepted.
    int Open(int type) { return frame_db().OpenDialog(type); }
    // Flattens all recorded boxes into one string, which serves both as failure text and for
    // substring searches, so a test need not know which box held the words.
    std::string Boxes() const { return testing::PrintToString(fake.boxes); }
    static std::string Read(const std::string& p) { return ScratchDir::read(p); }

    std::string mail;
};

// --- New Mail Folder -----------------------------------------------------

TEST_F(FileDialogs, NewFolderMakesAnEmptyFolderOrADirectoryAndRefusesWhatItCannotMake) {
    struct Row {
        // The text fields are never null: an empty string means "none" and is tested through its
        // first character.
        const char* what;
        std::function<void(const std::string& mail)> before;
        Choice choice;                 // names relative to the mail directory
        std::vector<int> answers;      // to the questions asked
        int result;                    // of the dialog command
        const char* made;              // the name accepted ("" none)
        bool directory;
        const char* kept;              // a file whose bytes stay, "" none
        const char* told;              // in a box, "" none
    } rows[] = {
        {"a new folder with a hostile name", {}, {{kHostileName}}, {}, 0, kHostileName, false, "", ""},
        {"an existing file emptied after Yes",
         [](const std::string& m) { put(m + "/old", "From a Mon Jan  1 00:00:00 2024\n\nx\n"); },
         {{"old"}}, {ID_YES}, 0, "old", false, "", "already exists"},
        {"an existing file kept after No",
         [](const std::string& m) { put(m + "/old", "keep me\n"); }, {{"old"}}, {ID_NO}, -1, "",
         false, "old", "already exists"},
        {"a directory is no folder: refused without a word, the next name taken",
         [](const std::string& m) { ::mkdir((m + "/sub").c_str(), 0700); }, {{"sub", "sub/inner"}}, {}, 0,
         "sub/inner", false, "", ""},
        {"a folder where no directory is", {}, {{"nowhere/f"}}, {}, -1, "", false, "", "nowhere/f"},
        {"a directory", {}, {{"Projects dir"}, {{ONewFolderDialog::kCreateDirectory, true}}}, {}, 0, "Projects dir",
         true, "", ""},
        {"a directory under a file",
         [](const std::string& m) { put(m + "/plain", "x"); },
         {{"plain/d"}, {{ONewFolderDialog::kCreateDirectory, true}}}, {}, -1, "", false, "plain", "cannot be made"},
    };
    // Each row gets a fresh directory and points the folder variable at it, so files left by one
    // row cannot decide the outcome of the next.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScratchDir scratch;
        const std::string m = scratch.path();
        ASSERT_EQ(set_var("folder", "=", m), 0);
        // Calling an empty std::function throws, so rows without preparation must be skipped here.
        if (r.before) r.before(m);
        // Read after the preparation and before the dialog, so the later comparison shows whether
        // the dialog itself changed the file.
        const std::string kept_bytes = *r.kept ? Read(m + "/" + r.kept) : "";
        // A copy, because the row is const and its relative names are made absolute: "sub/inner"
        // becomes the scratch path followed by "/sub/inner".
        Choice c = r.choice;
        for (std::string& t : c.tries) t = m + "/" + t;
        fake.boxes.clear();
        // Assigning replaces any answers an earlier row left unused.
        fake.box_answers.assign(r.answers.begin(), r.answers.end());
        fake.file_steps.push_back(user(c));
        EXPECT_EQ(Open(FT_NEW_FOLDER), r.result) << Boxes();
        // Fatal, because back() on an empty container is undefined.
        ASSERT_FALSE(fake.file_dialogs.empty());
        EXPECT_EQ(fake.file_dialogs.back().query.start, m) << "starts in the folder directory";
        if (*r.made) {
            const std::string made = m + "/" + r.made;
            // Existence is settled first, so the empty text expected below means an empty file and
            // not a missing one.
            ASSERT_TRUE(exists(made));
            EXPECT_EQ(is_dir(made), r.directory);
            if (!r.directory) {
                EXPECT_EQ(Read(made), "");
            }
        }
        if (*r.kept) {
            EXPECT_EQ(Read(m + "/" + r.kept), kept_bytes);
        }
        EXPECT_FALSE(exists(m + "/pwned")) << "nothing of the name ran";
        // A row without expected words demands that no box appeared at all; this is what proves
        // that "sub" was refused silently before "sub/inner" was taken.
        if (*r.told) {
            EXPECT_NE(Boxes().find(r.told), std::string::npos) << Boxes();
        } else {
            EXPECT_TRUE(fake.boxes.empty()) << Boxes();
        }
    }
}

// --- Open, Remove, Rename ------------------------------------------------

TEST_F(FileDialogs, OpenAndRemoveTakeTheNameAsOneWordAndStartWhereTheyLastChose) {
    // The space in the directory name checks that the whole path stays one word, not just its last
    // part.
    const std::string sub = mail + "/in sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    const std::string hostile = put(sub + "/" + kHostileName, five_messages());
    fake.file_steps.push_back(user({{hostile}, {{OAddFolderDialog::kReadOnly, true}}}));
    EXPECT_EQ(Open(FT_ADD_FOLDER), 0) << Boxes() << pane;
    EXPECT_EQ(fake.file_dialogs.back().query.start, mail);
    EXPECT_EQ(folder_state().current_folder->mf_name, hostile) << pane;
    EXPECT_NE(folder_state().current_folder->mf_flags & MF_READONLY, 0u) << "Read Only gave -r";
    EXPECT_EQ(OFrame::GetCurrent(), &MainFrame());

    // Opened again: it starts in the directory chosen; Remove has its own.
    fake.file_steps.push_back(user({{}}));
    EXPECT_EQ(Open(FT_ADD_FOLDER), -1);
    // The start directory is now that of the folder opened above, although this second dialog was
    // cancelled.
    EXPECT_EQ(fake.file_dialogs.back().query.start, sub);
    const std::string doomed = put(mail + "/$(doomed) x", five_messages());
    fake.file_steps.push_back(user({{doomed}}));
    fake.box_answers = {ID_YES, ID_YES};
    EXPECT_EQ(Open(FT_REMOVE_FOLDER), 0) << Boxes() << pane;
    // The Add dialog last chose "in sub", yet Remove still starts in the mail directory: the two
    // remember their places separately.
    EXPECT_EQ(fake.file_dialogs.back().query.start, mail);
    EXPECT_FALSE(exists(doomed)) << Boxes() << pane;
    fake.file_steps.push_back(user({{}}));
    (void)Open(FT_REMOVE_FOLDER);
    EXPECT_EQ(fake.file_dialogs.back().query.start, mail);
    // Only the chosen folder went; the one opened earlier is untouched.
    EXPECT_TRUE(exists(hostile));
    EXPECT_FALSE(exists(mail + "/pwned"));
}

TEST_F(FileDialogs, RenameNeedsANewNameAndStaysOpenUntilARenameSucceeds) {
    const std::string old = put(mail + "/old box", five_messages());
    put(mail + "/taken", "x");
    // No name, then a name that is taken, then a hostile one: each refused
    // try keeps the dialog open; the last is made beside the old folder.
    struct Try {
        const char* new_name;
        bool accepted;
        const char* told;
    } tries[] = {{"", false, "select a new name"}, {"taken", false, "taken"}, {kHostileName, true, ""}};
    for (const Try& t : tries) {
        SCOPED_TRACE(t.new_name);
        fake.boxes.clear();
        // The old folder is the name picked in the dialog, while the new name goes in through its
        // extra field. With a single name to try, a refusal uses up the list and Open() ends with
        // -1.
        fake.file_steps.push_back(user({{old}, {}, {{ORenameFolderDialog::kNewName, t.new_name}}}));
        EXPECT_EQ(Open(FT_RENAME_FOLDER), t.accepted ? 0 : -1);
        // A refused try must leave the old folder in place, and the next round depends on it as
        // its source.
        EXPECT_EQ(exists(old), !t.accepted);
        if (*t.told) {
            EXPECT_NE(Boxes().find(t.told), std::string::npos) << Boxes() << pane;
        }
    }
    // The same bytes under the new name show that the folder was moved whole.
    EXPECT_EQ(Read(mail + "/" + kHostileName), five_messages());
    EXPECT_FALSE(exists(mail + "/pwned"));
}

TEST_F(FileDialogs, ARenamedFolderGoesBesideTheOldUnlessTheNameIsAPathOfItsOwn) {
    struct Row {
        const char* old_path;
        const char* name;
        const char* want;
    } rows[] = {
        {"/m/a", "b", "/m/b"},       {"/m/a", "-r", "/m/-r"},           {"/m/a", "#1", "/m/#1"},
        {"/a", "b", "/b"},           {"/m/a", "/elsewhere/b", "/elsewhere/b"},
        {"/m/a", "+b", "+b"},        {"/m/a", "~/b", "~/b"},            {"/m/a", "sub/b", "/m/sub/b"},
    };
    // Names starting with "/", "+" or "~" come back unchanged; all others, even "-r", "#1" and
    // "sub/b", are put after the old folder's directory. For "/a" that directory is the root,
    // giving "/b" and not "//b".
    for (const Row& r : rows) EXPECT_EQ(ORenameFolderDialog::NewPath(r.old_path, r.name), r.want) << r.name;
}

// --- Save ----------------------------------------------------------------

TEST_F(FileDialogs, SaveWritesTheSelectedMessagesAsTheChecksSay) {
    struct Row {
        const char* what;
        std::map<int, bool> checks;
        bool existing;           // the file holds a message before
        // Counts messages already there too: appending two to one gives 3, overwriting gives 2,
        // and text only writes no "From " line, hence 0.
        int messages_after;      // "From " lines in the file
        bool headers;            // the messages' headers written
        bool kept_in_folder;     // the messages are not marked saved
    } rows[] = {
        {"save", {}, false, 2, true, false},
        {"save appends", {}, true, 3, true, false},
        {"overwrite", {{OSaveDialog::kOverwrite, true}}, true, 2, true, false},
        {"as copy", {{OSaveDialog::kAsCopy, true}}, false, 2, true, true},
        {"text only wins over as copy", {{OSaveDialog::kTextOnly, true}, {OSaveDialog::kAsCopy, true}}, false, 0,
         false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows share one open folder, so marks set by an earlier save must go, or the rows
        // that expect unmarked messages would fail.
        for (msg_rec& m : folder_state().current_folder->mf_msgs) m.m_flags &= ~SAVED;
        ScratchDir scratch;
        const std::string target = scratch.path() + "/" + kHostileName;
        if (r.existing) put(target, "From a@b Mon Jan  1 00:00:00 2024\nSubject: before\n\nold\n\n");
        MainFrame().SetSelection("2-3");
        fake.file_steps.push_back(user({{target}, r.checks}));
        EXPECT_EQ(Open(FT_SAVE), 0) << Boxes() << pane;
        const std::string saved = Read(target);
        size_t froms = 0;
        // Only a "From " at the very start or right after a newline begins a message; the same
        // word inside a line is not counted.
        for (size_t at = 0; (at = saved.find("From ", at)) != std::string::npos; ++at)
            if (at == 0 || saved[at - 1] == '\n') ++froms;
        EXPECT_EQ(static_cast<int>(froms), r.messages_after) << saved;
        EXPECT_EQ(saved.find("Subject: ") != std::string::npos, r.headers) << saved;
        EXPECT_NE(saved.find("Body."), std::string::npos) << saved;
        const msg_folder& f = *folder_state().current_folder;
        // The array counts from zero, so index 1 is message 2, the first of the selection "2-3".
        EXPECT_EQ((f.mf_msgs[1].m_flags & SAVED) == 0, r.kept_in_folder) << "a copy leaves the message unmarked";
    }
    EXPECT_FALSE(exists(dir.path() + "/pwned"));
}

// --- Print ---------------------------------------------------------------

class PrintDialog : public FileDialogs {
protected:
    void SetUp() override {
        FileDialogs::SetUp();
        pager_install_window_rows();
        // Without an ignored header, printing all headers and printing the standard ones would
        // give the same text, and the Message-Id checks could not tell them apart.
        ASSERT_EQ(cmd_line("ignore message-id", nullptr), 0) << seen().printed;
    }
    // The text the one job printed, its pages joined by form feeds.
    std::string Printed() {
        EXPECT_EQ(fake.print_jobs.size(), 1u);
        // The expectation above does not stop the function, so an empty map must be caught before
        // begin() is dereferenced.
        if (fake.print_jobs.empty()) return {};
        std::string out;
        for (const auto& page : fake.print_jobs.begin()->second.pages) {
            if (!out.empty()) out += '\f';
            // Cuts each line up to and including its first space. In a line without a space find()
            // gives npos, and npos + 1 wraps to 0, so the line is kept whole.
            for (const std::string& line : page) out += line.substr(line.find(' ') + 1) + "\n";
        }
        return out;
    }
};

TEST_F(PrintDialog, TheHeaderChoiceAndTheMessagesFieldDecideWhatIsPrinted) {
    struct Row {
        const char* what;
        const char* alwaysignore;   // nullptr unset
        // As the rows use it, 0 prints all headers, 1 the standard ones and 2 the body only.
        int shown_mode;             // the choice the dialog opens with
        // Stands for the user's action, empty to accept the dialog as it opened. Rows that alter
        // the messages field call on_messages themselves, since assigning the string notifies
        // nobody.
        std::function<void(NativePrintDialog&)> choose;
        std::vector<const char*> in, out;
    } rows[] = {
        {"all headers by default", nullptr, 0, {}, {"Subject: delta", "Message-Id: <m2@test>"}, {"Subject: echo"}},
        {"standard headers when printing ignores them", "print", 1, {}, {"Subject: delta"}, {"Message-Id"}},
        {"the body only", nullptr, 0, [](NativePrintDialog& d) { d.header_mode = 2; }, {"Body."}, {"Subject:"}},
        {"other messages typed",  nullptr, 0,
         [](NativePrintDialog& d) { d.messages = "4"; d.on_messages(d.messages); }, {"Subject: bravo"},
         {"Subject: delta"}},
        {"an emptied field leaves the selection", nullptr, 0,
         [](NativePrintDialog& d) { d.messages.clear(); d.on_messages(d.messages); }, {"Subject: delta"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fake.print_jobs.clear();
        // Set or unset in every row, so a value from the row before does not linger and change the
        // mode the dialog opens with.
        if (r.alwaysignore) ASSERT_EQ(set_var("alwaysignore", "=", r.alwaysignore), 0);
        else (void)cmd_line("unset alwaysignore", nullptr);
        MainFrame().SetSelection("2");
        // Capturing the row by reference works because Open() runs this step before the iteration
        // ends. Returning true accepts the dialog, false cancels it.
        fake.print_steps.push_back([&](NativePrintDialog& d) {
            EXPECT_EQ(d.header_mode, r.shown_mode);
            EXPECT_EQ(d.messages, "2");
            EXPECT_NE(d.folder.find("box"), std::string::npos) << d.folder;
            if (r.choose) r.choose(d);
            return true;
        });
        EXPECT_EQ(Open(FT_PRINTER), 0) << Boxes() << pane;
        const std::string printed = Printed();
        for (const char* s : r.in) EXPECT_NE(printed.find(s), std::string::npos) << s << "\n" << printed;
        for (const char* s : r.out) EXPECT_EQ(printed.find(s), std::string::npos) << s << "\n" << printed;
        ASSERT_FALSE(fake.print_jobs.empty());
        EXPECT_NE(fake.print_jobs.begin()->second.printer, 0u) << "printed on the dialog's printer";
        EXPECT_TRUE(fake.printers.empty()) << "the printer is given back";
        // A printer left here could be picked up by a later print command that never went through
        // the dialog.
        EXPECT_EQ(gui_state().print_printer, 0u);
    }
}

TEST_F(PrintDialog, ACancelledDialogPrintsNothingAndTheNextPrintAsksAgain) {
    MainFrame().SetSelection("1");
    fake.print_steps.push_back([](NativePrintDialog&) { return false; });
    EXPECT_EQ(Open(FT_PRINTER), -1);
    EXPECT_TRUE(fake.print_jobs.empty());
    // A print command of its own asks for its printer (print_begin).
    ASSERT_EQ(MainFrame().ExecCommand("lpr -s", 0), 0) << pane;
    ASSERT_EQ(fake.print_jobs.size(), 1u);
    // Zero here, against the nonzero printer of a job started from the dialog, shows that the
    // cancelled dialog left no printer behind for this job.
    EXPECT_EQ(fake.print_jobs.begin()->second.printer, 0u);
}

}  // namespace
