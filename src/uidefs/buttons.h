#pragma once
// Button and menu definitions: the named lists from which the windows build
// their button panels, toolbars, menu bars and popup menus.
//
// Scripts define the lists with the commands button, menu, Button (an item
// that runs without selected messages), unbutton and unmenu.  Twenty
// context slots name the list bound to each place of the windows; the
// window, popup and list options select a list and may rebind a slot.  The
// system start-up file defines the standard set; snapshot_button_lists then
// marks every list unchanged, and saveopts writes back only what changed
// since (the "button" and "menu" categories).
//
// The windows learn of every change through ButtonHooks, called only while
// the windows are up (gui_windows_up): before that they build their panels from the lists
// when they make them.
//
// The lists, the slots and the hooks are part of the engine record.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"
#include "shell/dyncond.h"

struct msg_group;

// Bits of ButtonItem::flags.
enum : uint32_t {
    BTN_NEEDS_MSGS = 0x1,
    BTN_SUBMENU = 0x2,
    BTN_TOGGLE = 0x4,
    BTN_SEPARATOR = 0x8,
    BTN_HELP_MENU = 0x40,  // right-justified in a menu bar
    BTN_INVISIBLE = 0x80,
    BTN_MENU_ITEM = 0x100,  // made by the menu command
    BTN_FINAL = 0x800,      // kept at the end of its list
};

// Item types, indexes of button_type_names.
enum : uint16_t {
    BTN_PUSHBUTTON = 0,
    BTN_TYPE_TOGGLE = 1,
    BTN_TYPE_SEPARATOR = 2,
    BTN_TYPE_SUBMENU = 3,
};
inline constexpr std::array<const char*, 9> button_type_names = {
    "pushbutton",   "toggle",     "separator",      "submenu",       "folder-popup",
    "command-line", "windows-menu", "priority-popup", "message-field"};

// Bit of ButtonList::flags: no change since the snapshot.
inline constexpr uint16_t BTN_LIST_UNCHANGED = 0x20;

using OptText = std::optional<std::string>;

struct ButtonItem {
    std::string name;
    OptText label;  // absent: the name is shown
    uint32_t flags = 0;
    std::string list_name;  // the owning list's name
    OptText script;
    char mnemonic = 0;
    OptText accelerator;
    OptText submenu;
    int position = 0;  // 1-based place in the list
    std::unique_ptr<DyncondWatch> sensitivity, value, focus;
    OptText icon, on_icon;
    uint16_t type = BTN_PUSHBUTTON;
};

// An item as it was at the first change after the snapshot: the condition
// texts instead of their watches; no focus condition and no position.
struct SavedButtonItem {
    std::string name;
    OptText label;
    uint32_t flags = 0;
    std::string list_name;
    OptText script;
    char mnemonic = 0;
    OptText accelerator, submenu, icon, on_icon;
    OptText sensitivity, value;
    uint16_t type = BTN_PUSHBUTTON;
};

// The windows' record of what shows a list (their panels and toolbars):
// the engine only owns it, and destroys it with the list.
struct ButtonListViewsBase {
    virtual ~ButtonListViewsBase() = default;
};

struct ButtonList {
    std::string name;
    std::string kind = "menu_bar";
    std::vector<std::unique_ptr<ButtonItem>> items;  // in display order
    std::vector<SavedButtonItem> saved;
    uint16_t flags = 0;
    std::unique_ptr<ButtonListViewsBase> views;  // made by the windows when they show the list
};

inline constexpr size_t button_slot_count = 20;
inline constexpr size_t button_list_name_max = 63;

// What the windows are told.  `old` of update holds the flags, mnemonic,
// accelerator, submenu and type from before the change (the item itself
// after a relabelling, and null when a condition's variables changed).
struct ButtonHooks {
    std::function<void(ButtonItem&, ButtonList&)> add;
    std::function<void(ButtonItem&, const ButtonItem* old)> update;
    std::function<void(ButtonItem&)> remove;
    // Rebinds slot to the list name; the windows call set_button_slot.
    std::function<void(int slot, const std::string& name)> set_context_panel;
};

struct ButtonState {
    std::vector<std::unique_ptr<ButtonList>> lists;  // in the order made
    std::array<std::string, button_slot_count> slots;
    std::array<std::string, button_slot_count> snapshot_slots;
    bool snapshot_taken = false;
    std::string default_button_list = "MainActions";
    std::string default_menu_list = "MainMenu";
    ButtonList* default_button = nullptr;
    ButtonList* default_menu = nullptr;
    ButtonHooks hooks;
    ButtonState();
};

ButtonState& button_state();

// The list of `name` (letter case ignored), made empty when there is none;
// null for an empty name.
ButtonList* get_button_list(std::string_view name);

// Puts the initial names in the slots; the engine record does it on first use.
void init_button_lists();

// Marks every list unchanged and keeps a copy of the slot names.
void snapshot_button_lists();

// Names the list of `slot` (0 to 19); for the windows' set_context_panel.
void set_button_slot(int slot, std::string_view name);

// Appends the definitions for the button pass (buttons) or the menu pass,
// every one with `all`, else what changed since the snapshot.
void write_button_defs(std::string& out, bool buttons, bool all);

// The command of button, menu, Button, unbutton and unmenu.  0 on success,
// -1 on failure, 1 for a -q test whose item does not exist.
int ov_button(int argc, strvec& argv, msg_group* group);

// Registers the commands and the saveopts writers of "button" and "menu".
void register_button_commands();
