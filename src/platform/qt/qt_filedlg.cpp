// The file dialog with the caller's own controls, and the print dialog of
// the message printing.
//
// The file dialog is Qt's non-native one, held as a widget inside a dialog
// of ours that puts the caller's controls beside it: the look is the same
// on every desktop, the tests can drive it, and a name is accepted only
// when the caller's check says so (a refused name keeps it open, as typed).
// The print dialog is ours entirely: Qt's own cannot carry the header
// choice and the message list beside its printer, and its printer is what
// the print job then prints on without asking again.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/qt/qt_native_p.h"

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// "&Read Only" as a screen reader says it.
QString plain(const std::string& label) { return qs(label).remove(QLatin1Char('&')); }

QWidget* owner_window(const QtNative::Impl& d, NativeWnd owner) {
    QWidget* w = d.widget(owner);
    return w ? w->window() : nullptr;
}

// Qt's file dialog with the caller's check between the user's accept and
// the dialog's.  A directory chosen is opened (Qt's own accept does that),
// so the check sees only names that are not directories.
class CheckedFileDialog : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, NativeFileDialog& d) : QFileDialog(parent), d_(d) {}

    [[nodiscard]] const QString& Chosen() const { return chosen_; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        const QString& path = files.front();
        if (QFileInfo(path).isDir()) {
            QFileDialog::accept();
            return;
        }
        if (d_.check && !d_.check(QFile::encodeName(path).toStdString())) return;
        chosen_ = path;
        // Not Qt's accept: what the check made of the name (a directory)
        // would be opened by it instead.
        QDialog::accept();
    }

private:
    NativeFileDialog& d_;
    QString chosen_;
};

// The dialog around: Return on one of the caller's controls accepts the
// name as the file dialog's own Open button would (the button is the
// default of the inner dialog only).
class AroundDialog : public QDialog {
public:
    AroundDialog(QWidget* parent) : QDialog(parent) {}
    CheckedFileDialog* files = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (files && e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            files->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
};

// The caller's controls, top to bottom, each keeping its record current.
QWidget* extras_panel(NativeFileDialog& d, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("file_extras"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    QButtonGroup* group = nullptr;
    for (NativeFileExtra& e : d.extras) {
        if (e.kind != NativeFileExtra::radio) group = nullptr;
        const QString name = qs(e.name);
        switch (e.kind) {
        case NativeFileExtra::check:
        case NativeFileExtra::radio: {
            QAbstractButton* b = nullptr;
            if (e.kind == NativeFileExtra::check) {
                b = new QCheckBox(qs(e.text), panel);
            } else {
                b = new QRadioButton(qs(e.text), panel);
                if (!group) group = new QButtonGroup(panel);
                group->addButton(b);
            }
            b->setObjectName(name);
            b->setAccessibleName(plain(e.text));
            b->setChecked(e.checked);
            QObject::connect(b, &QAbstractButton::toggled, panel, [&e](bool on) { e.checked = on; });
            col->addWidget(b);
            break;
        }
        case NativeFileExtra::edit: {
            auto* label = new QLabel(qs(e.text), panel);
            auto* field = new QLineEdit(qs(e.value), panel);
            field->setObjectName(name);
            field->setAccessibleName(plain(e.text));
            label->setBuddy(field);
            QObject::connect(field, &QLineEdit::textChanged, panel,
                             [&e](const QString& t) { e.value = t.toStdString(); });
            col->addWidget(label);
            col->addWidget(field);
            break;
        }
        case NativeFileExtra::button: {
            auto* b = new QPushButton(qs(e.text), panel);
            b->setObjectName(name);
            b->setAccessibleName(plain(e.text));
            b->setAutoDefault(false);
            const int id = e.id;
            QObject::connect(b, &QPushButton::clicked, panel, [&d, id] {
                if (d.on_click) d.on_click(id);
            });
            col->addWidget(b);
            break;
        }
        }
    }
    col->addStretch(1);
    return panel;
}

}  // namespace

std::optional<std::string> QtNative::file_dialog_with(NativeWnd owner, NativeFileDialog& d) {
    AroundDialog outer(owner_window(*d_, owner));
    outer.setObjectName(QStringLiteral("file_dialog"));
    outer.setWindowTitle(qs(d.query.title));
    outer.setWindowModality(Qt::ApplicationModal);
    auto* row = new QHBoxLayout(&outer);

    auto* files = new CheckedFileDialog(&outer, d);
    files->setObjectName(QStringLiteral("file_chooser"));
    files->setWindowFlags(Qt::Widget);
    outer.files = files;
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setOption(QFileDialog::DontConfirmOverwrite);
    files->setAcceptMode(QFileDialog::AcceptOpen);
    // A folder to make or a new name for a save is chosen here as well.
    files->setFileMode(QFileDialog::AnyFile);
    if (!d.name_label.empty()) files->setLabelText(QFileDialog::FileName, qs(d.name_label));
    // The buttons take no mnemonic that the caller's controls may want.
    files->setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    files->setLabelText(QFileDialog::Reject, QStringLiteral("Cancel"));
    QStringList filters;
    for (const NativeFileFilter& f : d.query.filters) {
        QStringList patterns;
        for (const std::string& p : f.patterns) patterns << qs(p);
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        filters << qs(f.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    }
    if (filters.isEmpty()) filters << QStringLiteral("All files (*)");
    files->setNameFilters(filters);
    if (!d.query.start.empty()) {
        const QFileInfo start(qs(d.query.start));
        if (start.isDir()) {
            files->setDirectory(start.absoluteFilePath());
        } else {
            files->setDirectory(start.absolutePath());
            files->selectFile(start.fileName());
        }
    }
    QObject::connect(files, &QDialog::finished, &outer, &QDialog::done);
    row->addWidget(files, 1);
    row->addWidget(extras_panel(d, &outer));

    // The name is what the user types first, whatever the extras are.
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setFocus();
    push_input_mode(InputMode::normal, 0);
    const int answer = outer.exec();
    pop_input_mode();
    if (answer != QDialog::Accepted || files->Chosen().isEmpty()) return std::nullopt;
    return QFile::encodeName(files->Chosen()).toStdString();
}

namespace {

// The printer list's entry for a PDF file in place of a printer.
const char* const kPdfPrinter = "PDF file";

}  // namespace

NativePrinter QtNative::print_dialog(NativeWnd owner, NativePrintDialog& d) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QDialog dlg(owner_window(*d_, owner));
    dlg.setObjectName(QStringLiteral("print_messages"));
    dlg.setWindowTitle(qs(d.title));
    dlg.setWindowModality(Qt::ApplicationModal);
    auto* col = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    col->addLayout(form);

    auto* printers = new QComboBox(&dlg);
    printers->setObjectName(QStringLiteral("printer"));
    printers->setAccessibleName(QStringLiteral("Printer"));
    if (d_->print_file.isEmpty()) printers->addItems(QPrinterInfo::availablePrinterNames());
    printers->addItem(QString::fromLatin1(kPdfPrinter));
    if (!d_->print_file.isEmpty()) printers->setCurrentIndex(0);
    else if (const QString def = QPrinterInfo::defaultPrinterName(); !def.isEmpty())
        printers->setCurrentText(def);
    form->addRow(QStringLiteral("&Printer:"), printers);
    auto* pdf = new QLineEdit(d_->print_file, &dlg);
    pdf->setObjectName(QStringLiteral("pdf_file"));
    pdf->setAccessibleName(QStringLiteral("PDF file"));
    form->addRow(QStringLiteral("P&DF file:"), pdf);
    const auto pdf_chosen = [printers] { return printers->currentText() == QString::fromLatin1(kPdfPrinter); };
    pdf->setEnabled(pdf_chosen());
    QObject::connect(printers, &QComboBox::currentTextChanged, pdf, [pdf, pdf_chosen] { pdf->setEnabled(pdf_chosen()); });

    auto* folder = new QLabel(qs(d.folder), &dlg);
    folder->setObjectName(QStringLiteral("folder"));
    folder->setTextFormat(Qt::PlainText);   // a folder's name, never markup
    form->addRow(folder);   // the label says "Folder:" itself

    auto* options = new QGroupBox(QStringLiteral("Print Options"), &dlg);
    options->setObjectName(QStringLiteral("print_options"));
    auto* radios = new QVBoxLayout(options);
    auto* modes = new QButtonGroup(options);
    struct Mode {
        int mode;
        const char* text;
        const char* name;
    };
    static constexpr Mode kModes[] = {{1, "S&tandard Message Headers", "standard_headers"},
                                      {0, "&All Message Headers", "all_headers"},
                                      {2, "Message &Body Only", "body_only"}};
    for (const Mode& m : kModes) {
        auto* b = new QRadioButton(QString::fromLatin1(m.text), options);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setAccessibleName(QString::fromLatin1(m.text).remove(QLatin1Char('&')));
        b->setChecked(d.header_mode == m.mode);
        modes->addButton(b, m.mode);
        radios->addWidget(b);
    }
    QObject::connect(modes, &QButtonGroup::idToggled, options, [&d](int id, bool on) {
        if (on) d.header_mode = id;
    });
    col->addWidget(options);

    auto* more = new QFormLayout;
    col->addLayout(more);
    auto* messages = new QLineEdit(qs(d.messages), &dlg);
    messages->setObjectName(QStringLiteral("messages"));
    messages->setAccessibleName(QStringLiteral("Messages"));
    QObject::connect(messages, &QLineEdit::textEdited, &dlg, [&d](const QString& t) {
        d.messages = t.toStdString();
        if (d.on_messages) d.on_messages(d.messages);
    });
    more->addRow(QStringLiteral("&Messages:"), messages);
    auto* quality = new QComboBox(&dlg);
    quality->setObjectName(QStringLiteral("quality"));
    quality->setAccessibleName(QStringLiteral("Print Quality"));
    quality->addItem(QStringLiteral("High"), printer->resolution());
    quality->addItem(QStringLiteral("Draft"), 150);
    more->addRow(QStringLiteral("Print &Quality:"), quality);
    auto* copies = new QSpinBox(&dlg);
    copies->setObjectName(QStringLiteral("copies"));
    copies->setAccessibleName(QStringLiteral("Copies"));
    copies->setRange(1, 999);
    copies->setValue(std::max(d.copies, 1));
    QObject::connect(copies, &QSpinBox::valueChanged, &dlg, [&d](int n) { d.copies = n; });
    more->addRow(QStringLiteral("&Copies:"), copies);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    QPushButton* setup = buttons->addButton(QStringLiteral("&Setup ..."), QDialogButtonBox::ActionRole);
    setup->setObjectName(QStringLiteral("setup"));
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    col->addWidget(buttons);

    // The printer's page set up in place: it is the printer the job uses.
    const auto take_printer = [&] {
        if (pdf_chosen()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf->text());
        } else {
            printer->setOutputFormat(QPrinter::NativeFormat);
            printer->setPrinterName(printers->currentText());
        }
    };
    QObject::connect(setup, &QPushButton::clicked, &dlg, [&] {
        take_printer();
        QPageSetupDialog page(printer.get(), &dlg);
        page.setObjectName(QStringLiteral("page_setup"));
        page.exec();
    });
    QObject::connect(help, &QPushButton::clicked, &dlg, [&d] {
        if (d.on_help) d.on_help();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        // A PDF file needs its name: the dialog stays until it has one.
        if (pdf_chosen() && pdf->text().trimmed().isEmpty()) {
            pdf->setFocus();
            return;
        }
        dlg.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

    push_input_mode(InputMode::normal, 0);
    const int answer = dlg.exec();
    pop_input_mode();
    if (answer != QDialog::Accepted) return 0;
    take_printer();
    printer->setCopyCount(d.copies);
    const int dpi = quality->currentData().toInt();
    if (dpi > 0) printer->setResolution(dpi);
    const NativePrinter id = d_->next_printer++;
    d_->printers.emplace(id, std::move(printer));
    return id;
}

void QtNative::printer_free(NativePrinter printer) { d_->printers.erase(printer); }
