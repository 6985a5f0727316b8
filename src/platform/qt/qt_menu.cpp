// Menus: menu bars and popups of actions, by position, whose choices
// reach the owning window's receiver as NC_MENU commands.
// (Not built yet: every call does nothing.)

#include "platform/qt/qt_native_p.h"

NativeMenu QtNative::menu_create(bool bar) {
    (void)bar;
    return 0;
}

void QtNative::menu_destroy(NativeMenu m) {
    (void)m;
}

void QtNative::menu_insert(NativeMenu m, int pos, unsigned flags, int id, std::string_view text, NativeMenu popup) {
    (void)m, (void)pos, (void)flags, (void)id, (void)text, (void)popup;
}

void QtNative::menu_remove(NativeMenu m, int pos) {
    (void)m, (void)pos;
}

void QtNative::menu_enable(NativeMenu m, int pos, bool on) {
    (void)m, (void)pos, (void)on;
}

void QtNative::menu_check(NativeMenu m, int pos, bool on) {
    (void)m, (void)pos, (void)on;
}

int QtNative::menu_count(NativeMenu m) const {
    (void)m;
    return 0;
}

void QtNative::set_menu(NativeWnd w, NativeMenu bar) {
    (void)w, (void)bar;
}

void QtNative::track_popup(NativeMenu m, NativeWnd owner, NativePoint screen) {
    (void)m, (void)owner, (void)screen;
}
