#pragma once
// The widget layer's part of the program's state: the item-id counter of
// frame builders, the two tables of item resources, the colour and font
// caches, the palette version, the system colours and the gauge colour.
// One record, reached through item_state(); tests start afresh with
// item_state_reset().

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "wingui/items/gdicache.h"
#include "wingui/items/resdata.h"

struct FolderList;
class OButtonItem;

// What the folder selectors need of the layers above them, registered by
// those layers: the windows' list of open folders, the frames' update
// pass, and the main window toolbar's folder combo (0 while there is
// none).  The selectors remember which combo they filled last, and with
// which version of the list.
struct FolderSelectorLinks {
    std::function<FolderList*()> folders;
    std::function<void(std::uint32_t bits)> update_all_frames;
    std::function<NativeWnd()> toolbar_combo;
    NativeWnd toolbar_filled = 0;
    int toolbar_version = -1;
};

// Button item kinds that the window layer builds (registered by it): the
// priority popup (button type 7).  Left empty, a priority popup shows as
// a push button that runs its script.
struct ButtonItemMakers {
    std::function<std::unique_ptr<OButtonItem>()> priority_popup;
};

struct ItemState {
    ItemState();

    int next_item_id = -1;               // -1: automatic ids are off
    ItemResourceTable resource_data;     // what [ResourceData] said, by item and class id
    ItemResourceTable item_resources;    // resolved records, by item id
    ColorCache colors;
    FontCache fonts;
    int palette_version = 0;
    COLORREF therm_color = 0;            // slider gauges; black until set
    std::array<COLORREF, SYS_COLOR_COUNT> sys_colors{};
    // The shared Window popup of the child-window commands, which menu
    // items of the windows-menu type show (0: none yet; the frames make it).
    NativeMenu window_popup = 0;
    FolderSelectorLinks folder_selectors;
    // Called by a dialog's modal loop as it starts (true) and ends: the
    // frames set the wait cursor's count aside meanwhile, so that a dialog
    // opened by a command takes the user's input under the arrow.
    std::function<void(bool entering)> dialog_modal;
    ButtonItemMakers button_item_makers;
    // Chooses the message dialog's pictures; seeded when the first one
    // is chosen, never again.
    std::optional<std::minstd_rand> message_pictures;
};

ItemState& item_state();
// Forgets every record and colour (tests); items still alive keep their ids.
void item_state_reset();
