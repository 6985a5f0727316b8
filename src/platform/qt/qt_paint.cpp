// Item windows: a widget that hands its painting and mouse to the
// receiver, and the mouse capture, cursors, drag feedback, scroll bar, key
// observers, images and the status gauge.
// (Not built yet: every call does nothing.)

#include <QLayout>
#include <QMainWindow>
#include <QToolBar>

#include "platform/qt/qt_native_p.h"

QWidget* QtNative::Impl::make_item(QWidget* parent, const NativeCreate& params) {
    (void)params;
    return new QWidget(parent);
}

void QtNative::set_window_cursor(NativeWnd w, NativeCursor c) {
    (void)w, (void)c;
}

void QtNative::capture_mouse(NativeWnd w) {
    (void)w;
}

void QtNative::release_mouse() {
    ;
}

NativePoint QtNative::cursor_pos() const {
    ;
    return {};
}

NativePoint QtNative::to_screen(NativeWnd w, NativePoint client) const {
    (void)w, (void)client;
    return {};
}

void QtNative::set_feedback(NativeWnd w, const NativeRect& r) {
    (void)w, (void)r;
}

void QtNative::set_scroll_bar(NativeWnd w, bool shown, int pos, int range) {
    (void)w, (void)shown, (void)pos, (void)range;
}

int QtNative::add_key_observer(std::function<void(const NativeKey&)> observer) {
    (void)observer;
    return 0;
}

void QtNative::remove_key_observer(int id) {
    (void)id;
}

NativeImage QtNative::load_image(std::string_view path, NativeSize size) {
    (void)path, (void)size;
    return 0;
}

NativeImage QtNative::theme_image(std::string_view name, std::string_view fallback, NativeSize size) {
    (void)name, (void)fallback, (void)size;
    return 0;
}

NativeSize QtNative::image_size(NativeImage img) const {
    (void)img;
    return {};
}

void QtNative::free_image(NativeImage img) {
    (void)img;
}

void QtNative::set_image(NativeWnd w, NativeImage img) {
    (void)w, (void)img;
}

void QtNative::set_status_gauge(NativeWnd main, int percent) {
    (void)main, (void)percent;
}

// The main window's top band is a fixed tool bar of the QMainWindow holding
// the pane alone: the window's own layout keeps the child area below it.
void QtNative::set_top_band(NativeWnd main, NativeWnd pane, int height) {
    Impl& d = *d_;
    auto* mw = qobject_cast<QMainWindow*>(d.at(main).outer.data());
    if (!mw) return;
    auto* band = mw->findChild<QToolBar*>(QStringLiteral("top-band"), Qt::FindDirectChildrenOnly);
    QWidget* w = pane != 0 ? d.at(pane).outer.data() : nullptr;
    if (!w || height <= 0) {
        if (band) band->hide();
        return;
    }
    if (!band) {
        band = new QToolBar(mw);
        band->setObjectName(QStringLiteral("top-band"));
        band->setMovable(false);
        band->setFloatable(false);
        band->toggleViewAction()->setVisible(false);
        band->setContentsMargins(0, 0, 0, 0);
        band->layout()->setContentsMargins(0, 0, 0, 0);
        band->layout()->setSpacing(0);
        mw->addToolBar(Qt::TopToolBarArea, band);
    }
    if (w->parentWidget() != band) {
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        band->addWidget(w);
    }
    w->setFixedHeight(height);
    band->show();
    w->show();
}
