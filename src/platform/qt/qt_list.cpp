// Lists and combo boxes line by line: inserting, removing, the
// selection of a multiple-selection list, and its scrolling.
// (Not built yet: every call does nothing.)

#include "platform/qt/qt_native_p.h"

void QtNative::list_insert(NativeWnd w, int index, std::string_view text) {
    (void)w, (void)index, (void)text;
}

void QtNative::list_remove(NativeWnd w, int index) {
    (void)w, (void)index;
}

std::string QtNative::list_text(NativeWnd w, int index) const {
    (void)w, (void)index;
    return {};
}

void QtNative::list_set_selected(NativeWnd w, int index, bool on) {
    (void)w, (void)index, (void)on;
}

std::vector<int> QtNative::list_selection(NativeWnd w) const {
    (void)w;
    return {};
}

int QtNative::list_top(NativeWnd w) const {
    (void)w;
    return 0;
}

void QtNative::list_set_top(NativeWnd w, int index) {
    (void)w, (void)index;
}

int QtNative::list_row_height(NativeWnd w) const {
    (void)w;
    return 0;
}
