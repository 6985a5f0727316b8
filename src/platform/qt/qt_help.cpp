// The help window: a text browser over the help's HTML pages.  It follows
// links between the pages itself and refuses any that lead out of the
// help's directory (the pages are library files, but a user may point the
// program at a help set of their own).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

#include "platform/qt/qt_native.h"
#include "platform/qt/qt_native_p.h"

namespace {

class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(const QString& root) : root_(root) {
        setObjectName(QStringLiteral("help_window"));
        setWindowTitle(QStringLiteral("Orvex Help"));
        setOpenLinks(false);
        setOpenExternalLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::Follow);
        resize(560, 480);
    }

    void SetRoot(const QString& root) { root_ = root; }

    // Shows `file` (inside the root) at `anchor`.
    bool Show(const QString& file, const QString& anchor) {
        if (!Inside(file)) return false;
        QUrl url = QUrl::fromLocalFile(file);
        if (!anchor.isEmpty()) url.setFragment(anchor);
        setSource(url);
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(e);
    }

    // Pictures and style sheets come from the help's directory only.
    QVariant loadResource(int type, const QUrl& name) override {
        if (!name.isLocalFile() || !Inside(name.toLocalFile())) return {};
        return QTextBrowser::loadResource(type, name);
    }

private:
    void Follow(const QUrl& link) {
        const QUrl target = source().resolved(link);
        if (!target.isLocalFile()) return;
        (void)Show(target.toLocalFile(), target.fragment());
    }

    // Whether a page lies in the help's directory (after "..", links and all).
    [[nodiscard]] bool Inside(const QString& file) const {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) return false;
        const QString path = info.canonicalFilePath();
        const QString root = QDir(root_).canonicalPath();
        return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
    }

    QString root_;
};

}  // namespace

bool QtNative::show_help_page(NativeWnd owner, std::string_view page, std::string_view anchor) {
    (void)owner;
    const QString file = QString::fromStdString(std::string(page));
    const QString root = QFileInfo(file).absolutePath();
    auto* browser = static_cast<HelpBrowser*>(d_->help.data());
    if (!browser) {
        browser = new HelpBrowser(root);
        browser->setAttribute(Qt::WA_DeleteOnClose);
        d_->help = browser;
    } else {
        browser->SetRoot(root);
    }
    if (!browser->Show(file, QString::fromStdString(std::string(anchor)))) {
        if (!browser->isVisible()) browser->close();
        return false;
    }
    // Under a modal loop the help must stand above its window and take
    // input, as the dialogs' Help buttons ask for it: it becomes a window
    // of the loop's window (and goes with it).
    QWidget* modal = nullptr;
    if (d_->mode() == InputMode::only_window) modal = d_->widget(d_->mode_window());
    if (modal) modal = modal->window();
    else modal = QApplication::activeModalWidget();
    if (modal && modal != browser && browser->parentWidget() != modal) browser->setParent(modal, Qt::Window);
    browser->show();
    browser->raise();
    browser->activateWindow();
    return true;
}
