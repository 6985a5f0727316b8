#pragma once
// The widget layer's part of the program's state: the item-id counter of
// frame builders, the two tables of item resources, the colour and font
// caches, the palette version, the system colours and the gauge colour.
// One record, reached through item_state(); tests start afresh with
// item_state_reset().

#include <array>

#include "wingui/items/gdicache.h"
#include "wingui/items/resdata.h"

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
};

ItemState& item_state();
// Forgets every record and colour (tests); items still alive keep their ids.
void item_state_reset();
