// Qt's dialogs through the seam, driven as a user would by finding their
// parts by name: the file dialog's full paths, the font dialog's font, the
// spell check's answers;
// pictures made of bits; printing into a PDF read back with poppler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "qt_support.h"

namespace {

// Runs `act` on the modal dialog named `name` once it shows (the call
// that opens it returns only when it is closed).
struct WhenShown {
    QTimer timer;
    // Set before act runs. Tests check it after the call, because a dialog that did not show, or
    // showed under another name, would leave their other variables at their defaults.
    bool seen = false;
    // Construct this before the call that opens the dialog: the timer then fires inside the
    // dialog's own event loop, every 5 ms, until the right dialog is up. The callback holds this,
    // so the object must stay where it is until that call returns.
    WhenShown(const char* name, std::function<void(QWidget*)> act) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, n = QString::fromLatin1(name), act = std::move(act)] {
            QWidget* m = QApplication::activeModalWidget();
            // A dialog with another name, or one not visible yet, is left alone and looked at
            // again on the next tick.
            if (!m || m->objectName() != n || !m->isVisible()) return;
            // The timer stops before act, since act may run the event loop itself and a further
            // tick would start it a second time on the same dialog.
            timer.stop();
            seen = true;
            act(m);
        });
        timer.start();
    }
};

// Finds a part at any depth below the dialog by its object name, so those names are a contract
// with the dialogs. A missing part fails the test but still returns null, which callers must
// handle; in the file dialog drivers they reject the dialog so that the blocking call returns.
template <typename T>
T* part(QWidget* dlg, const char* name) {
    T* w = dlg->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A visible window to own the dialogs. Declare it before the call that opens one, as its handle is
// passed as the owner.
struct Top {
    Owned w{window_params(NativeKind::top_level, 0, 0, "Owner")};
    Top() {
        qt().set_geometry(w, {40, 40, 440, 340});
        qt().show(w, SHOW_NORMAL);
    }
};

// Gives the bytes of the name as the file system stores it, the form in which the seam takes and
// answers paths.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A failed ASSERT here leaves only this helper; the calling test goes on with the failure
// recorded.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Each row types a name, or none to cancel, and compares the answer and the way the dialog was set
// up. Spaces, semicolons and $( ) in names must come back unquoted and unescaped.
TEST(QtDialogs, TheFileDialogAnswersFullPathsAndNoneOnCancel) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A directory deep enough that its paths pass 256 bytes.
    const QString dir = scratch.path() + "/" + QString(100, 'd') + "/" + QString(100, QChar(0xE9)) + " x";
    // The character 0xE9 takes two bytes in UTF-8, so the two directories add 1 + 100 + 1 + 200 +
    // 2 = 304 bytes to the scratch path, while each name alone stays below the usual limit of 255
    // bytes.
    ASSERT_TRUE(QDir().mkpath(dir));
    touch(dir + "/a b.txt");
    touch(dir + "/c;d $(e).txt");
    Top top;
    struct Row {
        const char* name;
        NativeFileQuery query;
        QString typed;                    // into the name field; empty: Cancel
        std::vector<std::string> answer;
    };
    const std::string d = local(dir);
    // Several names are typed each in its own quotes, as Qt's name field expects. The second row
    // starts at a file, not a directory, and is cancelled, so only its starting directory matters.
    const Row rows[] = {
        {"several", {"Attach", local(dir), false, true, {}, false}, "\"a b.txt\" \"c;d $(e).txt\"",
         {d + "/a b.txt", d + "/c;d $(e).txt"}},
        {"one, from a file to start at", {"Open", local(dir + "/a b.txt"), false, false, {}, false}, "", {}},
        {"one", {"Open", local(dir), false, false, {}, false}, "c;d $(e).txt", {d + "/c;d $(e).txt"}},
        {"a new name to save as", {"Save As", local(dir), true, false, {}, false}, "new name.txt", {d + "/new name.txt"}},
    };
    for (const Row& r : rows) {
        QString title;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
        QString started;
        WhenShown driver("file_dialog", [&](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            // These are copied while the dialog is open and compared once the call has returned.
            title = dlg->windowTitle();
            mode = dlg->fileMode();
            accept = dlg->acceptMode();
            started = dlg->directory().absolutePath();
            if (r.typed.isEmpty()) {
                dlg->reject();
                return;
            }
            auto* name = part<QLineEdit>(dlg, "fileNameEdit");
            // Without the field there is nothing to drive; rejecting lets file_dialog return, so
            // the test fails instead of hanging.
            if (!name) return dlg->reject();
            name->setText(r.typed);
            auto* box = part<QDialogButtonBox>(dlg, "buttonBox");
            // The accepting button is Save or Open depending on the query, and asking the box for
            // the other one gives null.
            QPushButton* ok = box ? box->button(r.query.save ? QDialogButtonBox::Save : QDialogButtonBox::Open) : nullptr;
            if (!ok) return dlg->reject();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        const std::vector<std::string> got = qt().file_dialog(top.w, r.query);
        ASSERT_TRUE(driver.seen) << r.name;
        EXPECT_EQ(got, r.answer) << r.name;
        EXPECT_EQ(title.toStdString(), r.query.title) << r.name;
        // This holds for the row that starts at a file as well: the dialog opens in the file's
        // directory.
        EXPECT_EQ(started, dir) << r.name;
        EXPECT_EQ(accept, r.query.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen) << r.name;
        // Saving must allow a name that does not exist yet, and takes precedence over multiple;
        // opening accepts only existing files, one or several.
        EXPECT_EQ(mode, r.query.save       ? QFileDialog::AnyFile
                        : r.query.multiple ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile)
            << r.name;
    }
    // The 8 is the length of "/a b.txt", the shorter of the two files' endings, so both full paths
    // are longer than 256 bytes.
    EXPECT_GT(d.size() + 8, 256u);
}

// The file dialog with the caller's controls: they show beside Qt's own
// and keep their records current; a name the check refuses keeps the
// dialog open with the name as typed, the next one it takes is the answer;
// Cancel answers nothing.
TEST(QtDialogs, TheFileDialogWithControlsAsksTheCheckAndStaysOpenWhenItRefuses) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path() + "/in a dir";
    ASSERT_TRUE(QDir().mkpath(dir));
    Top top;
    NativeFileDialog d;
    d.query.title = "Pick One";
    d.query.start = local(dir);
    d.name_label = "Old File &Name:";
    // The order counts: the check below reads these records by position, with 1 and 2 the radio
    // buttons, 3 the check box and 4 the edit field. Each has an id for on_click, a label, the
    // object name the driver looks for, and its starting state.
    d.extras = {{NativeFileExtra::button, 7, "&Help", "help", false, {}},
                {NativeFileExtra::radio, 1, "&One", "one", true, {}},
                {NativeFileExtra::radio, 2, "&Two", "two", false, {}},
                {NativeFileExtra::check, 3, "&Flag", "flag", false, {}},
                {NativeFileExtra::edit, 4, "&Extra:", "extra", false, "start"}};
    std::vector<std::string> asked;
    std::vector<int> clicked;
    d.on_click = [&](int id) { clicked.push_back(id); };
    // Refuses the first path and takes every later one: asked holds one entry on the first call,
    // so size() > 1 is false, and two on the second.
    d.check = [&](const std::string& path) {
        asked.push_back(path);
        // What the user set is there when the check runs.
        EXPECT_TRUE(d.extras[2].checked && !d.extras[1].checked && d.extras[3].checked);
        EXPECT_EQ(d.extras[4].value, "start more");
        return asked.size() > 1;
    };
    QString label;
    QString after_refusal;
    bool open_after_refusal = false;
    WhenShown driver("file_dialog", [&](QWidget* dlg) {
        label = part<QLabel>(dlg, "fileNameLabel") ? part<QLabel>(dlg, "fileNameLabel")->text() : QString();
        auto* name = part<QLineEdit>(dlg, "fileNameEdit");
        auto* two = part<QAbstractButton>(dlg, "two");
        auto* flag = part<QAbstractButton>(dlg, "flag");
        auto* extra = part<QLineEdit>(dlg, "extra");
        auto* help = part<QPushButton>(dlg, "help");
        if (!name || !two || !flag || !extra || !help) return static_cast<QDialog*>(dlg)->reject();
        // Of the controls clicked here only the button reports through on_click, so clicked ends
        // as 7 alone; the radio button and the check box show up in their records instead.
        QTest::mouseClick(help, Qt::LeftButton);
        // Clicked 6 pixels from the left edge, on the indicator: the middle of a wide control may
        // lie beyond its label, where a click does nothing.
        QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(6, two->height() / 2));
        QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(6, flag->height() / 2));
        // Typed at the end of the preset text, so "start" becomes "start more", the value the
        // check expects.
        QTest::keyClicks(extra, " more");
        name->setText("refused; $(x)");
        // The key is handled before keyClick returns, so the check has already refused and the
        // next two lines see the dialog as it was left.
        QTest::keyClick(name, Qt::Key_Return);
        open_after_refusal = dlg->isVisible();
        after_refusal = name->text();
        name->setText("taken");
        // Return on one of the caller's controls accepts too.
        QTest::keyClick(flag, Qt::Key_Return);
    });
    const std::optional<std::string> got = qt().file_dialog_with(top.w, d);
    ASSERT_TRUE(driver.seen);
    EXPECT_EQ(got, local(dir + "/taken"));
    EXPECT_EQ(asked, (std::vector<std::string>{local(dir + "/refused; $(x)"), local(dir + "/taken")}));
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(after_refusal, QString("refused; $(x)"));
    EXPECT_EQ(label, QString("Old File &Name:"));
    EXPECT_EQ(clicked, std::vector<int>{7});

    // The same record is used again, so the locals its callbacks refer to must outlive this call
    // too.
    WhenShown cancel("file_dialog", [](QWidget* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    EXPECT_EQ(qt().file_dialog_with(top.w, d), std::nullopt);
    EXPECT_TRUE(cancel.seen);
}

// The font dialog starts at the font it is given and answers the one
// chosen; Cancel answers nothing.
TEST(QtDialogs, TheFontDialogAnswersTheFontChosenAndNothingOnCancel) {
    Top top;
    NativeFont start;
    start.family = QApplication::font().family().toStdString();
    start.points = 11;
    start.weight = 700;
    // Both passes check that the dialog opened at 11 points and bold; only the accepting one goes
    // on to the answer.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QFont shown;
        WhenShown driver("font_dialog", [&](QWidget* w) {
            auto* dlg = qobject_cast<QFontDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            // Read before the dialog is closed, since it is what the answer is compared with.
            shown = dlg->currentFont();
            if (accept)
                dlg->accept();
            else
                dlg->reject();
        });
        const std::optional<NativeFont> got = qt().font_dialog(top.w, start);
        ASSERT_TRUE(driver.seen);
        EXPECT_EQ(shown.pointSize(), 11);
        EXPECT_TRUE(shown.bold());
        if (!accept) {
            EXPECT_EQ(got, std::nullopt);
            continue;
        }
        ASSERT_TRUE(got.has_value());
        // Compared with the family the dialog showed, not the one passed in, so a family resolved
        // differently by the font system does not fail the test.
        EXPECT_EQ(got->family, shown.family().toStdString());
        EXPECT_EQ(got->points, 11);
        EXPECT_EQ(got->weight, 700);
        EXPECT_FALSE(got->italic);
    }
}

// The names the dialog's list shows now (the directory's rows).
std::vector<std::string> shown_names(QFileDialog* dlg) {
    std::vector<std::string> names;
    auto* view = dlg->findChild<QListView*>(QStringLiteral("listView"));
    // No list or no model gives no names, so a caller polling this simply sees no match yet.
    if (!view || !view->model()) return names;
    const QAbstractItemModel* m = view->model();
    // The model covers more than this directory; the rows on show are those below the view's root
    // index.
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < m->rowCount(root); ++r) names.push_back(m->index(r, 0, root).data().toString().toStdString());
    // Sorted so that the expected lists do not depend on the order of the view.
    std::sort(names.begin(), names.end());
    return names;
}

// The expected lists rest on four files whose names and permissions disagree: tool.txt may run and
// prog.exe may not, so judging by the ending would give the wrong rows.
TEST(QtDialogs, TheFileDialogOffersItsFiltersAndExecutablesByPermission) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    // Names say nothing of what may run: the permission does.
    const struct {
        const char* name;
        QFile::Permissions perms;
    } files[] = {
        {"run-me", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner},
        {"tool.txt", QFile::ReadOwner | QFile::ExeOwner},
        {"notes.txt", QFile::ReadOwner | QFile::WriteOwner},
        {"prog.exe", QFile::ReadOwner | QFile::WriteOwner},
    };
    for (const auto& f : files) {
        touch(dir + "/" + f.name);
        // Set after the file is made, as tool.txt ends up without write permission.
        ASSERT_TRUE(QFile::setPermissions(dir + "/" + f.name, f.perms));
    }
    // A directory must show under every filter, or the user could not walk into it; so "sub" is in
    // each expected list.
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("sub")));
    const std::vector<std::string> all = {"notes.txt", "prog.exe", "run-me", "sub", "tool.txt"};
    Top top;
    struct Row {
        const char* name;
        std::vector<NativeFileFilter> filters;
        bool executables;
        std::vector<std::string> offered;   // the dialog's filters, the first chosen
        std::vector<std::string> first;     // what the first filter shows
        std::vector<std::string> second;    // what the next shows once the user picks it
    };
    // With no filters given the dialog supplies one for all files. Patterns are joined by spaces
    // after the name, so "Text" with two patterns reads "Text (*.txt *.text)". Asking for
    // executables puts a filter of its own ahead of the caller's, and that one is chosen at first.
    const Row rows[] = {
        {"none given", {}, false, {"All files (*)"}, all, {}},
        {"as given", {{"All Files", {"*"}}, {"Text", {"*.txt", "*.text"}}}, false,
         {"All Files (*)", "Text (*.txt *.text)"}, all, {"notes.txt", "sub", "tool.txt"}},
        {"executables first", {{"All Files", {"*"}}}, true, {"Executable files (*)", "All Files (*)"},
         {"run-me", "sub", "tool.txt"}, all},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        NativeFileQuery query;
        query.title = "Pick";
        query.start = local(dir);
        query.filters = r.filters;
        query.executables = r.executables;
        std::vector<std::string> offered, first, second;
        WhenShown driver("file_dialog", [&](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            if (!dlg) {
                w->close();
                return;
            }
            for (const QString& f : dlg->nameFilters()) offered.push_back(f.toStdString());
            EXPECT_EQ(dlg->selectedNameFilter(), dlg->nameFilters().value(0));
            (void)OV_SOON(shown_names(dlg) == r.first);
            // The directory is read in the background, hence the wait above. The names are fetched
            // again whether or not it succeeded, so a failure prints what was really shown.
            first = shown_names(dlg);
            if (!r.second.empty()) {
                auto* combo = part<QComboBox>(dlg, "fileTypeCombo");
                if (combo) {
                    combo->setFocus();
                    // A key press is used because the dialog applies a filter when the user
                    // activates it, which setting the index from code would not do.
                    QTest::keyClick(combo, Qt::Key_Down);
                    (void)OV_SOON(shown_names(dlg) == r.second);
                    second = shown_names(dlg);
                }
            }
            dlg->reject();
        });
        // The driver rejects in every row, so the answer is always empty; what counts was
        // collected while the dialog was open.
        EXPECT_EQ(qt().file_dialog(top.w, query), std::vector<std::string>{});
        ASSERT_TRUE(driver.seen);
        EXPECT_EQ(offered, r.offered);
        EXPECT_EQ(first, r.first);
        EXPECT_EQ(second, r.second);
    }
}

// Each row ends the dialog in a different way. Replace answers carry the text of the replacement
// field; the other kinds must come back with an empty text.
TEST(QtDialogs, TheSpellQuestionAnswersWithTheButtonPressed) {
    struct Row {
        const char* name;
        std::function<void(QWidget*)> act;
        NativeSpellAnswer::Kind kind;
        std::string text;
    };
    // Makes an action that clicks the named button. Only the pointer is captured, which is fine
    // for the string literals used here.
    const auto press = [](const char* button) {
        return [button](QWidget* dlg) {
            if (auto* b = part<QPushButton>(dlg, button)) QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    // The first row selects nothing, so the first suggestion must already be in place when the
    // dialog opens. Choosing row 1 must carry over to the replacement, and a typed word wins over
    // the list.
    const Row rows[] = {
        {"the first suggestion", press("spell_replace"), NativeSpellAnswer::replace, "Wetter"},
        {"another suggestion chosen",
         [&](QWidget* dlg) {
             auto* list = part<QListWidget>(dlg, "spell_suggestions");
             if (list) list->setCurrentRow(1);
             press("spell_replace")(dlg);
         },
         NativeSpellAnswer::replace, "W\xC3\xA4tter"},
        {"a word typed",
         [&](QWidget* dlg) {
             if (auto* with = part<QLineEdit>(dlg, "spell_replacement")) with->setText("Gewitter");
             press("spell_replace")(dlg);
         },
         NativeSpellAnswer::replace, "Gewitter"},
        {"a suggestion double-clicked",
         [](QWidget* dlg) {
             auto* list = part<QListWidget>(dlg, "spell_suggestions");
             if (!list) return;
             list->setCurrentRow(2);
             // The signal is emitted directly, so the dialog itself must take the item and close,
             // with no button pressed.
             emit list->itemDoubleClicked(list->item(2));
         },
         NativeSpellAnswer::replace, "Vetter"},
        {"ignore", press("spell_ignore"), NativeSpellAnswer::ignore, ""},
        {"ignore all", press("spell_ignore_all"), NativeSpellAnswer::ignore_all, ""},
        {"cancel", press("spell_cancel"), NativeSpellAnswer::stop, ""},
        {"escape", [](QWidget* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); }, NativeSpellAnswer::stop, ""},
    };
    Top top;
    // The context contains tags on purpose: the label must show them as characters, so its text
    // has to equal the query's unchanged.
    const NativeSpellQuery query{"Wettr", "Das <b>Wettr</b> ist sch\xC3\xB6n.", {"Wetter", "W\xC3\xA4tter", "Vetter"}};
    for (const Row& r : rows) {
        QString word, context;
        WhenShown driver("spell_dialog", [&](QWidget* dlg) {
            if (auto* l = part<QLabel>(dlg, "spell_word")) word = l->text();
            if (auto* l = part<QLabel>(dlg, "spell_context")) {
                context = l->text();
                EXPECT_EQ(l->textFormat(), Qt::PlainText) << "a message's line is never markup";
            }
            r.act(dlg);
        });
        const NativeSpellAnswer got = qt().spell_ask(top.w, query);
        ASSERT_TRUE(driver.seen) << r.name;
        EXPECT_EQ(got.kind, r.kind) << r.name;
        EXPECT_EQ(got.text, r.text) << r.name;
        EXPECT_EQ(word, "Wettr");
        EXPECT_EQ(context.toStdString(), query.context);
    }
}

TEST(QtDialogs, APictureOfBitsIsBlackWhereABitIsSet) {
    // 10 x 2: row 0 is 1000000001, row 1 is 0110000000; the bits past the
    // width are set and must not show.
    const std::uint8_t bits[] = {0x80, 0x7F, 0x60, 0x3F};
    // Each row takes two bytes, highest bit first. Row 0: 0x80 gives 10000000 and the top two bits
    // of 0x7F give 01, together 1000000001. Row 1: 0x60 gives 01100000 and 0x3F starts with 00.
    // The six low bits of each second byte are the ones past the width.
    const NativeImage img = qt().image_from_bits(bits, 10, 2);
    ASSERT_NE(img, 0u);
    EXPECT_EQ(qt().image_size(img), (NativeSize{10, 2}));
    Top top;
    Owned label(window_params(NativeKind::label, top.w, 0, "face"));
    qt().set_image(label, img);
    const QImage shown = widget_as<QLabel>(label)->pixmap().toImage();
    // An ASSERT, because the loop below would read pixels outside a smaller image.
    ASSERT_EQ(shown.size(), QSize(10, 2));
    std::string rows[2];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) rows[y] += qGray(shown.pixel(x, y)) < 128 ? '1' : '0';
    EXPECT_EQ(rows[0], "1000000001");
    EXPECT_EQ(rows[1], "0110000000");
    // Missing bits or a width of zero give the null handle and no image.
    EXPECT_EQ(qt().image_from_bits(nullptr, 10, 2), 0u);
    EXPECT_EQ(qt().image_from_bits(bits, 0, 2), 0u);
    // The label lets go of the picture before it is freed.
    qt().set_image(label, 0);
    qt().free_image(img);
}

// What a poppler tool prints about a file.
std::string poppler(const char* tool, const QStringList& args) {
    QProcess p;
    p.start(QString::fromLatin1(tool), args);
    // A tool that is missing, takes over a minute or exits with an error gives a text in brackets,
    // which the searches for expected text do not find and then print.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return "(" + std::string(tool) + " failed)";
    return p.readAllStandardOutput().toStdString();
}

// Prints two pages into a file, then reads it back with outside tools, so the checks cover what
// reached the PDF and not only what the calls returned.
TEST(QtPrint, AFormOfTwoPagesGoesIntoThePdfFile) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString pdf = scratch.filePath("form.pdf");
    // With a print file set, print_begin needs neither an owner nor a dialog.
    qt().set_print_file(pdf.toStdString());
    const NativePrintJob job = qt().print_begin(0, "Orvex: Bericht", {"Courier New", 10});
    ASSERT_NE(job, 0u);
    const NativePrintPage page = qt().print_page(job);
    EXPECT_GT(page.dpi_x, 0);
    EXPECT_EQ(page.dpi_x, page.dpi_y);
    EXPECT_GT(page.char_width, 0);
    // The measures are in the printer's dots. At 600 dpi the check below expects 6000 / 72 = 83
    // dots a line, give or take 3600 / 72 = 50.
    EXPECT_GT(page.line_height, page.char_width);
    // Ten points is a seventh of an inch, give or take the line's leading.
    EXPECT_NEAR(page.line_height, page.dpi_y * 10 / 72, page.dpi_y * 6 / 72);
    EXPECT_GT(page.page.cx, 60 * page.char_width) << "a page holds a line of a letter";
    EXPECT_GT(page.page.cy, 50 * page.line_height);
    // The literal is split after \x9F because the next letter, e, is a hexadecimal digit and would
    // be read as part of the escape; the c after \xBC is split off for the same reason.
    EXPECT_TRUE(qt().print_text(job, 0, 0, "Von: Gr\xC3\xBC\xC3\x9F" "e aus Z\xC3\xBCrich"));
    EXPECT_TRUE(qt().print_text(job, 10 * page.char_width, page.line_height, "einger\xC3\xBC" "ckt"));
    EXPECT_TRUE(qt().print_new_page(job));
    EXPECT_TRUE(qt().print_text(job, 0, 0, "Seite zwei"));
    EXPECT_TRUE(qt().print_end(job));
    EXPECT_FALSE(qt().print_text(job, 0, 0, "after the end")) << "the job is over";
    // The setting outlives the job, so it is taken back here for the tests that follow.
    qt().set_print_file("");

    const std::string info = poppler("pdfinfo", {pdf});
    // The line breaks on both sides tie the match to the whole line, so a count of 20 does not
    // pass for 2.
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +2\n"))) << info;
    EXPECT_NE(info.find("Orvex: Bericht"), std::string::npos) << "the document's name is its title\n" << info;
    // -layout keeps columns as runs of spaces, which lets the second line's start at 10 *
    // char_width be checked as ten spaces; -f and -l limit the output to one page.
    const std::string one = poppler("pdftotext", {"-layout", "-f", "1", "-l", "1", pdf, "-"});
    EXPECT_NE(one.find("Von: Gr\xC3\xBC\xC3\x9F" "e aus Z\xC3\xBCrich"), std::string::npos) << one;
    EXPECT_NE(one.find("\n          eingerückt"), std::string::npos) << "ten columns in, on the next line\n" << one;
    EXPECT_EQ(one.find("Seite zwei"), std::string::npos) << one;
    const std::string two = poppler("pdftotext", {"-f", "2", "-l", "2", pdf, "-"});
    EXPECT_NE(two.find("Seite zwei"), std::string::npos) << two;
    const std::string fonts = poppler("pdffonts", {pdf});
    EXPECT_NE(fonts.find("Mono"), std::string::npos) << "Courier New is printed in a fixed font\n" << fonts;
}

// The dialog yields a printer handle that print_begin_on uses without a further dialog; it stays
// valid until printer_free. The record d carries the choices back.
TEST(QtPrint, TheMessagePrintDialogsPrinterPrintsWithoutAskingAgain) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString pdf = scratch.filePath("chosen.pdf");
    Top top;
    NativePrintDialog d;
    d.title = "Print Messages";
    d.folder = "Folder: <b>in</b>";
    d.messages = "2";
    std::vector<std::string> typed;
    d.on_messages = [&](const std::string& t) { typed.push_back(t); };
    QString folder_shown;
    WhenShown driver("print_messages", [&](QWidget* dlg) {
        auto* printers = part<QComboBox>(dlg, "printer");
        auto* file = part<QLineEdit>(dlg, "pdf_file");
        auto* messages = part<QLineEdit>(dlg, "messages");
        auto* body = part<QAbstractButton>(dlg, "body_only");
        auto* folder = part<QLabel>(dlg, "folder");
        if (!printers || !file || !messages || !body || !folder) return static_cast<QDialog*>(dlg)->reject();
        folder_shown = folder->text();
        // The last entry is the one that prints into a PDF file.
        printers->setCurrentIndex(printers->count() - 1);
        file->clear();
        // A PDF printer without its file keeps the dialog.
        QTest::keyClick(messages, Qt::Key_Return);
        // If the dialog closed without a file name, the remaining steps would act on a closed
        // dialog; returning leaves the checks after the call to fail.
        if (!dlg->isVisible()) return;
        file->setText(pdf);
        QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(6, body->height() / 2));
        // The 3 is typed behind the 2 already there, so the text becomes "23" and on_messages is
        // called once, with the whole text.
        QTest::keyClick(messages, Qt::Key_3);
        QTest::keyClick(messages, Qt::Key_Return);
    });
    const NativePrinter printer = qt().print_dialog(top.w, d);
    ASSERT_TRUE(driver.seen);
    ASSERT_NE(printer, 0u);
    // Clicking body_only is what sets this to 2.
    EXPECT_EQ(d.header_mode, 2);
    EXPECT_EQ(d.messages, "23");
    EXPECT_EQ(typed, std::vector<std::string>{"23"});
    EXPECT_EQ(folder_shown, QString("Folder: <b>in</b>")) << "plain text";
    const NativePrintJob job = qt().print_begin_on(printer, "Chosen", {"Courier New", 10});
    ASSERT_NE(job, 0u) << "no second question";
    EXPECT_TRUE(qt().print_text(job, 0, 0, "on the chosen printer"));
    EXPECT_TRUE(qt().print_end(job));
    // Freed only after the job has ended; from then on the handle starts no job.
    qt().printer_free(printer);
    EXPECT_EQ(qt().print_begin_on(printer, "Gone", {}), 0u) << "a printer freed";
    EXPECT_NE(poppler("pdftotext", {pdf, "-"}).find("on the chosen printer"), std::string::npos);

    WhenShown cancel("print_messages", [](QWidget* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    EXPECT_EQ(qt().print_dialog(top.w, d), 0u);
    EXPECT_TRUE(cancel.seen);
}

TEST(QtPrint, APrinterThatCannotStartOrADialogCancelledGivesNoJob) {
    // The parent directory does not exist, so the file cannot be created and print_begin must
    // answer 0 at once, not at print_end.
    qt().set_print_file("/nonexistent-dir/sub/out.pdf");
    EXPECT_EQ(qt().print_begin(0, "doc", {}), 0u) << "a file that cannot be written";
    qt().set_print_file("");
    Top top;
    WhenShown driver("print_dialog", [](QWidget* dlg) { static_cast<QDialog*>(dlg)->reject(); });
    EXPECT_EQ(qt().print_begin(top.w, "doc", {}), 0u);
    EXPECT_TRUE(driver.seen) << "without a print file the user is asked";
    // A number that is not a live job gives a zeroed page and false from the other calls, so a
    // caller may pass a stale handle and test the result.
    EXPECT_EQ(qt().print_page(12345).dpi_x, 0) << "no such job";
    EXPECT_FALSE(qt().print_new_page(12345));
    EXPECT_FALSE(qt().print_end(12345));
}

}  // namespace
