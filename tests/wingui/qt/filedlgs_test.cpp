// The folder, save and print dialogs on the real window system, offscreen:
// each is the file dialog (or the print dialog) with its own controls
// beside it, used with the keyboard; a refused name keeps it open as typed;
// printing goes to a PDF file read back with poppler.  A picture of each
// is kept in the test's output directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include <regex>

#include "qt_frames_fixture.h"
#include "msgs/cmds/lpr.h"
#include "msgs/cmds/save_cmds.h"
#include "wingui/frames/pager.h"
#include "wingui/windows/filedlgs.h"

namespace {

// Gives the active modal widget only when it is visible and bears this object name, otherwise
// null. The steps below poll it both ways: non-null means the dialog has come up, null that it has
// gone. It is also null while another modal widget lies on top.
QWidget* modal(const char* name) {
    QWidget* m = QApplication::activeModalWidget();
    return m && m->isVisible() && m->objectName() == QString::fromLatin1(name) ? m : nullptr;
}

// The search goes through all descendants and needs both the name and the type T to match. A null
// dialog gives null, so callers assert the result before using it.
template <typename T>
T* part(QWidget* dlg, const char* name) {
    return dlg ? dlg->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Blocks until the tool ends, for at most 60 seconds. The arguments go as a list without a shell,
// so paths need no quoting. A failure comes back as text such as "(pdfinfo failed)", which
// satisfies none of the searches for expected text and shows up in their messages.
std::string poppler(const char* tool, const QStringList& args) {
    QProcess p;
    p.start(QString::fromLatin1(tool), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return "(" + std::string(tool) + " failed)";
    return p.readAllStandardOutput().toStdString();
}

class QtFileDialogs : public QtFrames {
protected:
    void SetUp() override {
        // The base comes first: the lines after it build on what it prepares, such as the
        // directory that mail is derived from.
        QtFrames::SetUp();
        register_save_commands();
        register_lpr_commands();
        pager_install_window_rows();
        mail = dir.path() + "/Mail";
    }
    std::string mail;
};

TEST_F(QtFileDialogs, NewFolderOpensADirectoryChosenAndMakesTheNameTypedThere) {
    QtFrame& main = Main();
    (void)main;
    // mkdir makes one level only, so the Mail directory must already exist here.
    ASSERT_EQ(::mkdir((mail + "/sub dir").c_str(), 0700), 0);
    UserSteps user;
    QWidget* dlg = nullptr;
    QLineEdit* name = nullptr;
    QFileDialog* files = nullptr;
    // The steps are queued before Run, which does not return until the dialog ends. The condition
    // also stores dlg, which the later steps use. The lambdas capture locals by reference, so
    // these must outlive Run. An ASSERT inside a step leaves only that lambda, not the test.
    user.Then("the dialog is up", [&] { return (dlg = modal("file_dialog")) != nullptr; }, [&] {
        name = part<QLineEdit>(dlg, "fileNameEdit");
        files = part<QFileDialog>(dlg, "file_chooser");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->directory().absolutePath().toStdString(), mail) << "starts in the folder directory";
        ASSERT_NE(part<QRadioButton>(dlg, "create_folder"), nullptr);
        EXPECT_TRUE(part<QRadioButton>(dlg, "create_folder")->isChecked());
        keep_screenshot(dlg, "new-folder");
        // A directory is no mail folder: the dialog goes into it instead.
        name->setText(QString::fromStdString(mail + "/sub dir"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    user.Then("the dialog is in the directory",
              [&] { return files->directory().absolutePath().toStdString() == mail + "/sub dir"; }, [&] {
                  // The same widget must still be up: entering the directory may not close the
                  // dialog and open another.
                  EXPECT_EQ(modal("file_dialog"), dlg);
                  QTest::mouseClick(part<QRadioButton>(dlg, "create_directory"), Qt::LeftButton);
                  EXPECT_FALSE(part<QRadioButton>(dlg, "create_folder")->isChecked()) << "one of the two";
                  // A relative name, so it has to land in the directory just entered; the stat
                  // after Run looks for it there.
                  name->setText(QStringLiteral("new dir"));
                  keep_screenshot(dlg, "new-directory");
                  QTest::keyClick(name, Qt::Key_Return);
              });
    // A dialog that stays open after that is a fault: it is cancelled.
    user.Then("the dialog closed", [&] { return modal("file_dialog") == nullptr; }, [] {});
    // Rejecting the dialog ends its modal loop, so that Run can return and the test fails instead
    // of hanging.
    user.stuck = [&] {
        if (QWidget* m = QApplication::activeModalWidget()) static_cast<QDialog*>(m)->reject();
    };
    EXPECT_EQ(ONewFolderDialog::Run(), 0) << testing::PrintToString(user.done);
    pump_events();
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    struct stat st {};
    ASSERT_EQ(::stat((mail + "/sub dir/new dir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits. A directory made with 0777 under a umask of 022 would
    // show 0755 and fail.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(QtFileDialogs, TheMessagesPrintOnThePdfPrinterChosenWithTheirFormFeeds) {
    // Two messages, the first with a form feed in its body. Printing the first alone should
    // therefore give two pages, split between "before the feed" and "after the feed".
    const std::string box = dir.write("ff", "From a@b Mon Jan  1 09:00:00 2024\nFrom: a@b\nSubject: paged\n"
                                            "Message-Id: <ff@test>\n\nbefore the feed\n\fafter the feed\n\n"
                                            "From a@b Mon Jan  1 09:00:00 2024\nFrom: a@b\nSubject: other\n\nnot me\n\n");
    ASSERT_EQ(cmd_line("folder -N " + box, nullptr), 0);
    QtFrame& main = Main();
    // Message 2 is selected so that the field starts with "2". The step then types 1 over it,
    // which lets the output show that the field decides and not the selection.
    main.SetSelection("2");
    const std::string pdf = dir.path() + "/out.pdf";
    UserSteps user;
    QWidget* dlg = nullptr;
    user.Then("the dialog is up", [&] { return (dlg = modal("print_messages")) != nullptr; }, [&] {
        auto* printers = part<QComboBox>(dlg, "printer");
        ASSERT_NE(printers, nullptr);
        printers->setCurrentIndex(printers->count() - 1);
        EXPECT_EQ(printers->currentText().toStdString(), "PDF file");
        auto* file = part<QLineEdit>(dlg, "pdf_file");
        ASSERT_NE(file, nullptr);
        file->setText(QString::fromStdString(pdf));
        auto* messages = part<QLineEdit>(dlg, "messages");
        ASSERT_NE(messages, nullptr);
        EXPECT_EQ(messages->text().toStdString(), "2");
        // Without selecting first, the typed 1 would be added to the 2 instead of replacing it.
        messages->selectAll();
        QTest::keyClicks(messages, "1");
        QTest::keyClick(dlg, Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(part<QRadioButton>(dlg, "all_headers")->isChecked()) << "Alt+A";
        keep_screenshot(dlg, "print");
        QTest::keyClick(messages, Qt::Key_Return);
    });
    user.stuck = [&] {
        if (QWidget* m = QApplication::activeModalWidget()) static_cast<QDialog*>(m)->reject();
    };
    EXPECT_EQ(OPrinterDialog::Run(), 0) << printed() << testing::PrintToString(boxes_shown());
    EXPECT_TRUE(user.Finished()) << testing::PrintToString(user.done);
    const std::string info = poppler("pdfinfo", {QString::fromStdString(pdf)});
    // The newlines on both sides pin the whole line, so a count of 12 or 20 does not match.
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +2\n"))) << info;
    // The options -f and -l limit the text to one page, and the final "-" sends it to standard
    // output, where poppler() reads it.
    const std::string one = poppler("pdftotext", {"-layout", "-f", "1", "-l", "1", QString::fromStdString(pdf), "-"});
    EXPECT_NE(one.find("Message-Id: <ff@test>"), std::string::npos) << one;
    EXPECT_NE(one.find("before the feed"), std::string::npos) << one;
    // An absence check would also pass on the failure text, so it counts only together with the
    // presence checks on the same string above.
    EXPECT_EQ(one.find("after the feed"), std::string::npos) << one;
    EXPECT_EQ(one.find("not me"), std::string::npos) << "the Messages field chose message 1\n" << one;
    const std::string two = poppler("pdftotext", {"-f", "2", "-l", "2", QString::fromStdString(pdf), "-"});
    EXPECT_NE(two.find("after the feed"), std::string::npos) << two;
    EXPECT_EQ(gui_state().print_printer, 0u);
}

}  // namespace
