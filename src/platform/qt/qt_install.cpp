#include "platform/qt/qt_install.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

#include "platform/qt/instance.h"
#include "platform/qt/qt_native.h"

struct QtInstall::Impl {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QtNative> native;
    NativeSystem* before = nullptr;
};

QtInstall::QtInstall(int& argc, char** argv) : d_(std::make_unique<Impl>()) {
    // The desktop's settings would make the look, and so the geometry the
    // tests check, differ from one machine to the next.
    QGuiApplication::setDesktopSettingsAware(false);
    d_->app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    d_->native = std::make_unique<QtNative>();
    d_->before = native_install(d_->native.get());
}

QtInstall::~QtInstall() {
    // The instance's socket is a Qt object: it goes while the application is there.
    instance_release();
    native_install(d_->before);
    d_->native.reset();
    d_->app.reset();
}

QtNative& QtInstall::native() { return *d_->native; }
