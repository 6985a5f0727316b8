// The virtual list: a list view over a model that keeps only the number
// of rows and asks the window's source for a row's text when it shows it.
// (Not built yet: every call does nothing.)

#include "platform/qt/qt_native_p.h"

QWidget* QtNative::Impl::make_vlist(QWidget* parent, const NativeCreate& params) {
    (void)params;
    return new QWidget(parent);
}

void QtNative::vlist_set_source(NativeWnd w, NativeListSource* source, int rows) {
    (void)w, (void)source, (void)rows;
}

void QtNative::vlist_insert(NativeWnd w, int row, int count) {
    (void)w, (void)row, (void)count;
}

void QtNative::vlist_remove(NativeWnd w, int row, int count) {
    (void)w, (void)row, (void)count;
}

void QtNative::vlist_changed(NativeWnd w, int first, int last) {
    (void)w, (void)first, (void)last;
}

int QtNative::vlist_count(NativeWnd w) const {
    (void)w;
    return 0;
}

void QtNative::vlist_set_redraw(NativeWnd w, bool on) {
    (void)w, (void)on;
}

void QtNative::vlist_select(NativeWnd w, int first, int last, bool on) {
    (void)w, (void)first, (void)last, (void)on;
}

std::vector<int> QtNative::vlist_selection(NativeWnd w) const {
    (void)w;
    return {};
}

int QtNative::vlist_caret(NativeWnd w) const {
    (void)w;
    return 0;
}

void QtNative::vlist_set_caret(NativeWnd w, int row) {
    (void)w, (void)row;
}

int QtNative::vlist_top(NativeWnd w) const {
    (void)w;
    return 0;
}

void QtNative::vlist_set_top(NativeWnd w, int row) {
    (void)w, (void)row;
}

int QtNative::vlist_row_height(NativeWnd w) const {
    (void)w;
    return 0;
}

void QtNative::vlist_set_tab_stops(NativeWnd w, const std::vector<int>& stops) {
    (void)w, (void)stops;
}
