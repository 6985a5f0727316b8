#pragma once
// Item ids, resource classes and their names.  The ids 1..797 are the fixed
// items of the frames (a frame's items take the ids after the frame's own
// resource id, in the order they are built); 1600..1647 are the resource
// classes, kinds of item whose resources all items of the kind share.  A
// name is what a [ResourceData] entry uses to address an id (resdata.h)
// and the key of the font settings that address one.

#include <string_view>

inline constexpr int ITEM_ID_FIRST_CLASS = 1600;
inline constexpr int ITEM_ID_LAST_CLASS = 1647;

// Resource classes.
inline constexpr int RC_BUTTONPANEL = 1600;
inline constexpr int RC_ACTION_AREA = 1601;
inline constexpr int RC_POPUP_ACTION_AREA = 1602;
inline constexpr int RC_SCREEN_ACTION_AREA = 1603;
inline constexpr int RC_MENU = 1604;
inline constexpr int RC_RADIOGROUP = 1606;
inline constexpr int RC_TOGGLEGROUP = 1607;
inline constexpr int RC_LIST = 1608;
inline constexpr int RC_MESSAGE_SUMMARIES = 1611;
inline constexpr int RC_POPUP = 1612;
inline constexpr int RC_SCREEN = 1628;
inline constexpr int RC_TASKMETER = 1633;
inline constexpr int RC_TEXT = 1634;
inline constexpr int RC_EDIT_TEXT = 1635;
inline constexpr int RC_INPUTFIELD = 1636;
inline constexpr int RC_LABEL = 1637;
inline constexpr int RC_SEPARATOR = 1638;
inline constexpr int RC_FRAME = 1640;
inline constexpr int RC_BUTTON = 1641;
inline constexpr int RC_RADIO_BUTTON = 1642;
inline constexpr int RC_TOGGLE_BUTTON = 1643;
inline constexpr int RC_TOOLBAR = 1644;
inline constexpr int RC_STATUS_BAR = 1645;
inline constexpr int RC_ATTACH_AREA = 1646;
inline constexpr int RC_FOLDER_PANE = 1647;

// The resource name of an item id or a class; empty for ids without one
// (0, the gaps between the frames' ranges, anything out of range).
[[nodiscard]] std::string_view ItemResourceName(int id);
// The parent class of a class; 0 for a root class or a non-class.
[[nodiscard]] int ClassParent(int resource_class);
// The default label of an item id (what it shows when its resources set no
// "text"); empty when the id has none.
[[nodiscard]] std::string_view ItemDefaultLabel(int id);

struct ItemName {
    int id;
    std::string_view name;
};
// Every named id (items first, then classes), in id order.
[[nodiscard]] const ItemName* ItemNamesBegin();
[[nodiscard]] const ItemName* ItemNamesEnd();
