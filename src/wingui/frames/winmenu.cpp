/*
 * Keeps the Window popup in item_state().window_popup and carries out its four arranging commands.
 * BuildWindowMenu inserts the fixed items and calls SyncWindowMenu, which rewrites the part after
 * them from gui_state().window_menu; DestroyWindowMenu zeroes the handle, so the next build starts
 * afresh. RunWindowMenuCommand moves the main window's visible children: the minimised ones for
 * arranging icons, the others for cascading and tiling.
 */
#include "wingui/frames/winmenu.h"

#include <algorithm>
#include <vector>

#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/item_state.h"

namespace {

constexpr int fixed_items = 4;

struct Fixed {
    int id;
    const char* text;
};
constexpr Fixed fixed[fixed_items] = {
    {ID_WINDOW_CASCADE, "&Cascade"},
    {ID_WINDOW_ARRANGE, "&Arrange Icons"},
    {ID_WINDOW_TILE_HORZ, "Tile &Horizontally"},
    {ID_WINDOW_TILE_VERT, "Tile &Vertically"},
};

// The child windows shown inside the main window, minimised or not.
std::vector<NativeWnd> shown_children(bool minimised) {
    std::vector<NativeWnd> out;
    OMdiFrameWnd* m = gui_state().main_window;
    if (!m) return out;
    for (const OMdiChildWnd* c : m->children)
        if (c->wnd != 0 && native().is_visible(c->wnd) && native().is_minimized(c->wnd) == minimised)
            out.push_back(c->wnd);
    return out;
}

}  // namespace

NativeMenu BuildWindowMenu() {
    NativeMenu& popup = item_state().window_popup;
    if (popup != 0) return popup;
    // popup is a reference, so this stores the handle in the shared state, where SyncWindowMenu
    // reads it; while it is 0 that call does nothing.
    popup = native().menu_create(false);
    for (int i = 0; i < fixed_items; ++i) native().menu_insert(popup, i, 0, fixed[i].id, fixed[i].text);
    SyncWindowMenu();
    return popup;
}

void DestroyWindowMenu() {
    NativeMenu& popup = item_state().window_popup;
    if (popup != 0) native().menu_destroy(popup);
    popup = 0;
}

void SyncWindowMenu() {
    const NativeMenu popup = item_state().window_popup;
    if (popup == 0) return;
    // Each removal moves the later items up, so the same position is removed until only the fixed
    // items are left.
    NativeSystem& ns = native();
    while (ns.menu_count(popup) > fixed_items) ns.menu_remove(popup, fixed_items);
    const std::vector<GuiState::WindowMenuEntry>& entries = gui_state().window_menu;
    if (entries.empty()) return;
    // With two entries the separator lands at position 4 and the entries at 5 and 6.
    ns.menu_insert(popup, fixed_items, MF_SEPARATOR, 0, {});
    int pos = fixed_items + 1;
    for (const GuiState::WindowMenuEntry& e : entries)
        ns.menu_insert(popup, pos++, e.checked ? MF_CHECKED : 0, e.command_id, e.caption);
}

bool RunWindowMenuCommand(int id) {
    // The range test relies on the four ids being consecutive, ID_WINDOW_ARRANGE the lowest and
    // ID_WINDOW_TILE_VERT the highest.
    if (id < ID_WINDOW_ARRANGE || id > ID_WINDOW_TILE_VERT) return false;
    OMdiFrameWnd* m = gui_state().main_window;
    if (!m || m->wnd == 0) return true;
    NativeSystem& ns = native();
    const NativeRect area = ns.child_area(m->wnd);
    if (id == ID_WINDOW_ARRANGE) {
        // The minimised ones in a row along the bottom.
        int x = 0;
        for (NativeWnd w : shown_children(true)) {
            const NativeRect r = ns.geometry(w);
            ns.set_geometry(w, {x, area.bottom - r.height(), x + r.width(), area.bottom});
            x += r.width();
        }
        return true;
    }
    const std::vector<NativeWnd> wins = shown_children(false);
    const int n = static_cast<int>(wins.size());
    if (n == 0) return true;
    for (int i = 0; i < n; ++i) {
        const NativeWnd w = wins[static_cast<size_t>(i)];
        // A maximised window is restored first, so that the rectangle set below applies to its
        // normal state.
        if (ns.is_maximized(w)) ns.show(w, SHOW_NORMAL);
        // The tile edges below multiply before they divide, which leaves no gap: a height of 100
        // for three windows gives edges 0, 33, 66 and 100.
        NativeRect r;
        if (id == ID_WINDOW_CASCADE) {
            // Each a caption's height lower and to the right, all of one
            // size that keeps the last inside the area.
            const int step = 24;
            // Three windows in an area of 800 by 600 are each 752 by 552, and the last runs from
            // (48, 48) to (800, 600).
            const int w_ = std::max(1, area.width() - step * (n - 1));
            const int h_ = std::max(1, area.height() - step * (n - 1));
            r = {step * i, step * i, step * i + w_, step * i + h_};
        } else if (id == ID_WINDOW_TILE_HORZ) {
            // One above the other, each the whole width.
            r = {0, area.height() * i / n, area.width(), area.height() * (i + 1) / n};
        } else {
            // Side by side, each the whole height.
            r = {area.width() * i / n, 0, area.width() * (i + 1) / n, area.height()};
        }
        ns.set_geometry(w, r);
    }
    return true;
}
