// The file and font dialogs, the spell check's question and pictures made of bits.
//
// The dialogs are Qt's own widgets, modal for the application: whatever
// input mode the caller is in, their input is the user's while they run.
// Their parts carry object names, so that tests and accessibility tools
// find them.

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QListWidget>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

#include <cstring>

#include "platform/qt/qt_native_p.h"

namespace {

// Each dialog here is built on the stack, run to its end with exec(), and read only after the user
// has accepted it, so a call blocks until there is an answer. The caller's input mode is covered
// by a normal one around each exec(), and the push and the pop must stay paired. The picture
// functions turn bits, pixels or a theme icon into a pixmap, file it in the shared image table
// under the next number and return that number, or 0 on failure. Text crosses between UTF-8
// strings and QString at the edges.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Dialogs are parented to the top-level window around the owner's widget, not to the widget
// itself. A handle without a widget gives null, and the dialog then has no parent.
QWidget* owner_window(const QtNative::Impl& d, NativeWnd owner) {
    QWidget* w = d.widget(owner);
    return w ? w->window() : nullptr;
}

QLabel* plain_label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // A word or a line of a message: never markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// What the file dialog's "Executable files" filter shows: directories, and
// the files the user may run by their permission bits, whatever their
// names.  Under any other filter everything the names let through.
class ExecutableFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Refiltering runs over the rows again, so it happens only on a real change of state.
    void SetActive(bool on) {
        if (on == active_) return;
        active_ = on;
        invalidateFilter();
    }

protected:
    // The row and parent belong to the source model, so the file must be looked up there and not
    // through the proxy's own indexes. Directories stay visible, otherwise the user could not walk
    // to a program in another folder. With a source that is not a file system model, the rows are
    // let through.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!active_) return true;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }

private:
    bool active_ = false;
};

// This text is both the filter shown and the key compared when the user picks a filter, so both
// uses must share the constant. Its pattern lets every name through and leaves the choice to the
// proxy.
const char* const kExecutableFilter = "Executable files (*)";

// "name (pattern pattern)", as the dialog reads its filters.
QString filter_line(const NativeFileFilter& f) {
    // A filter named Text with the patterns *.txt and *.md becomes "Text (*.txt *.md)". Without
    // patterns it becomes "Text (*)", since the dialog takes its patterns from the parentheses.
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << qs(p);
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return qs(f.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

}  // namespace

// Returns the chosen paths, or an empty vector when the user cancels.
std::vector<std::string> QtNative::file_dialog(NativeWnd owner, const NativeFileQuery& query) {
    QFileDialog dlg(owner_window(*d_, owner), qs(query.title));
    dlg.setObjectName(QStringLiteral("file_dialog"));
    // One look on every desktop, and one the tests can drive.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setAcceptMode(query.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Whether an existing file may be written over is the caller's
    // question (the Text Pager's Save As asks it): never asked twice.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // Saving wins over multiple: a save yields one name, which need not exist yet. The two opening
    // modes accept existing files only.
    dlg.setFileMode(query.save       ? QFileDialog::AnyFile
                    : query.multiple ? QFileDialog::ExistingFiles
                                     : QFileDialog::ExistingFile);
    QStringList filters;
    if (query.executables) filters << QString::fromLatin1(kExecutableFilter);
    for (const NativeFileFilter& f : query.filters) filters << filter_line(f);
    if (filters.isEmpty()) filters << QStringLiteral("All files (*)");
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.front());
    if (query.executables) {
        // The dialog owns its proxy model.
        auto* executables = new ExecutableFilter(&dlg);
        dlg.setProxyModel(executables);
        // The executables filter was put first in the list and is already selected, before the
        // connection below exists, so the proxy has to be switched on by hand to match it.
        executables->SetActive(true);
        QObject::connect(&dlg, &QFileDialog::filterSelected, executables, [executables](const QString& f) {
            executables->SetActive(f == QString::fromLatin1(kExecutableFilter));
        });
    }
    // A directory is simply opened. Anything else is split, so /home/u/a.txt opens /home/u with
    // a.txt filled in, whether or not that file exists. An empty start leaves the directory to Qt.
    if (!query.start.empty()) {
        const QFileInfo start(qs(query.start));
        if (start.isDir()) {
            dlg.setDirectory(start.absoluteFilePath());
        } else {
            dlg.setDirectory(start.absolutePath());
            dlg.selectFile(start.fileName());
        }
    }
    push_input_mode(InputMode::normal, 0);
    const int answer = dlg.exec();
    // Popped before the answer is tested, so that the cancelled path restores the caller's mode
    // too.
    pop_input_mode();
    if (answer != QDialog::Accepted) return {};
    // Every name whole and with its directory, as the file system spells it.
    std::vector<std::string> paths;
    for (const QString& f : dlg.selectedFiles()) paths.push_back(QFile::encodeName(f).toStdString());
    return paths;
}

std::optional<NativeFont> QtNative::font_dialog(NativeWnd owner, const NativeFont& initial) {
    QFontDialog dlg(qt_font(initial), owner_window(*d_, owner));
    dlg.setObjectName(QStringLiteral("font_dialog"));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    dlg.setWindowModality(Qt::ApplicationModal);
    push_input_mode(InputMode::normal, 0);
    const int answer = dlg.exec();
    pop_input_mode();
    if (answer != QDialog::Accepted) return std::nullopt;
    const QFont f = dlg.selectedFont();
    NativeFont chosen;
    chosen.family = f.family().toStdString();
    // Qt reports -1 points for a font sized in pixels; that is passed on as 0.
    chosen.points = f.pointSize() > 0 ? f.pointSize() : 0;
    chosen.weight = f.weight();
    chosen.italic = f.italic();
    chosen.underline = f.underline();
    return chosen;
}

// Takes one bit per pixel, the leftmost pixel in the highest bit of a byte, with set bits black
// and clear bits white. Each source row starts on a new byte.
NativeImage QtNative::image_from_bits(const std::uint8_t* bits, int width, int height) {
    if (!bits || width <= 0 || height <= 0) return 0;
    // Width 10 gives 1 + 1 = 2 bytes, width 16 gives 2. Dividing first avoids the overflow that
    // width + 7 could cause near the top of int.
    const qsizetype row = width / 8 + (width % 8 != 0 ? 1 : 0);
    QImage img(width, height, QImage::Format_Mono);
    if (img.isNull()) return 0;
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    // Copied row by row because QImage pads its scan lines to four bytes: at width 10 the source
    // row has 2 bytes and the image's row 4.
    for (int y = 0; y < height; ++y) std::memcpy(img.scanLine(y), bits + static_cast<qsizetype>(y) * row, row);
    const NativeImage id = d_->next_image++;
    d_->images.emplace(id, QPixmap::fromImage(img));
    return id;
}

// Pixels are 0xAARRGGBB values, not premultiplied by alpha, in rows packed without gaps.
NativeImage QtNative::image_from_argb(const std::uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return 0;
    QImage img(width, height, QImage::Format_ARGB32);
    if (img.isNull()) return 0;
    // The row offset is widened before the multiplication, so a large picture does not overflow
    // int.
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), pixels + static_cast<qsizetype>(y) * width,
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    const NativeImage id = d_->next_image++;
    d_->images.emplace(id, QPixmap::fromImage(img));
    return id;
}

// Judges by the name alone: the file is not opened and need not exist.
std::string QtNative::mime_type_for_name(std::string_view file_name) const {
    const QMimeType t = QMimeDatabase().mimeTypeForFile(QString::fromUtf8(file_name.data(), static_cast<qsizetype>(file_name.size())),
                                                        QMimeDatabase::MatchExtension);
    return t.isValid() ? t.name().toStdString() : std::string("application/octet-stream");
}

// Qt gives the suffix without its dot, so text/plain's "txt" comes back as ".txt". An unknown
// type, or one without a suffix, gives an empty string.
std::string QtNative::mime_suffix(std::string_view type) const {
    const QMimeType t = QMimeDatabase().mimeTypeForName(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())));
    if (!t.isValid() || t.preferredSuffix().isEmpty()) return {};
    return "." + t.preferredSuffix().toStdString();
}

NativeImage QtNative::mime_icon(std::string_view type, int size) {
    const QMimeType t = QMimeDatabase().mimeTypeForName(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())));
    if (!t.isValid() || size <= 0) return 0;
    // The type's own icon is tried first, then the broader one for its family, as themes often
    // carry only the latter.
    QIcon icon = QIcon::fromTheme(t.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(t.genericIconName());
    if (icon.isNull()) return 0;
    const QPixmap pm = icon.pixmap(size, size);
    if (pm.isNull()) return 0;
    const NativeImage id = d_->next_image++;
    d_->images.emplace(id, pm);
    return id;
}

NativeSpellAnswer QtNative::spell_ask(NativeWnd owner, const NativeSpellQuery& query) {
    QDialog dlg(owner_window(*d_, owner));
    dlg.setObjectName(QStringLiteral("spell_dialog"));
    dlg.setWindowTitle(QStringLiteral("Check Spelling"));
    dlg.setWindowModality(Qt::ApplicationModal);
    auto* grid = new QGridLayout(&dlg);
    grid->addWidget(new QLabel(QStringLiteral("Not in the dictionary:"), &dlg), 0, 0);
    grid->addWidget(plain_label(qs(query.word), "spell_word", &dlg), 0, 1);
    auto* context = plain_label(qs(query.context), "spell_context", &dlg);
    context->setWordWrap(true);
    grid->addWidget(context, 1, 0, 1, 2);
    auto* with = new QLineEdit(&dlg);
    with->setObjectName(QStringLiteral("spell_replacement"));
    // The best guess is offered ready to accept; without suggestions the user starts from the word
    // itself.
    with->setText(query.suggestions.empty() ? qs(query.word) : qs(query.suggestions.front()));
    auto* with_label = new QLabel(QStringLiteral("Change &to:"), &dlg);
    with_label->setBuddy(with);
    grid->addWidget(with_label, 2, 0);
    grid->addWidget(with, 2, 1);
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("spell_suggestions"));
    for (const auto& s : query.suggestions) list->addItem(qs(s));
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:"), &dlg), 3, 0, Qt::AlignTop);
    grid->addWidget(list, 3, 1);

    NativeSpellAnswer answer;   // stop, unless a button says otherwise
    auto* buttons = new QVBoxLayout;
    // The button's handler outlives this call of add, so it copies kind and the field's pointer.
    // It refers to dlg and answer, which live until exec() has returned.
    auto add = [&](const char* name, const char* text, NativeSpellAnswer::Kind kind) {
        auto* b = new QPushButton(QString::fromLatin1(text), &dlg);
        b->setObjectName(QString::fromLatin1(name));
        // An auto-default button would take over Enter when focused; with this off, Replace stays
        // the default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &answer, with, kind] {
            answer.kind = kind;
            if (kind == NativeSpellAnswer::replace) answer.text = with->text().toStdString();
            // Stop leaves by reject, the same way as Escape, and the other kinds by accept, which
            // is what lets their answer be returned below.
            if (kind == NativeSpellAnswer::stop) dlg.reject();
            else dlg.accept();
        });
        return b;
    };
    add("spell_replace", "&Replace", NativeSpellAnswer::replace)->setDefault(true);
    add("spell_ignore", "&Ignore", NativeSpellAnswer::ignore);
    add("spell_ignore_all", "Ignore &All", NativeSpellAnswer::ignore_all);
    add("spell_cancel", "Cancel", NativeSpellAnswer::stop);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    // Moving through the list overwrites the field, including anything typed there.
    QObject::connect(list, &QListWidget::currentTextChanged, with, &QLineEdit::setText);
    // Ends the dialog as the Replace button does, with the text now in the field.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, [&dlg, &answer, with] {
        answer.kind = NativeSpellAnswer::replace;
        answer.text = with->text().toStdString();
        dlg.accept();
    });
    with->setFocus();
    with->selectAll();

    push_input_mode(InputMode::normal, 0);
    const int done = dlg.exec();
    pop_input_mode();
    // Escape and the close box stop the check.
    if (done != QDialog::Accepted) return {};
    return answer;
}
