#pragma once
// Button items: the adapter between one script button (ButtonItem of the
// engine's button lists) and the widget that shows it in a button panel.
// An item picks the widget kind, takes the button's command id, computes
// its label with the mnemonic, and keeps sensitivity, check state, image,
// visibility and focus in step with the button's conditions.  A panel
// owns its items; an item's widget belongs to the panel's container.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wingui/items/winitem.h"

struct ButtonItem;
struct DyncondWatch;

// The button record's types and flag the items read beside the engine's.
inline constexpr std::uint16_t BTN_TYPE_FOLDER_POPUP = 4;
inline constexpr std::uint16_t BTN_TYPE_PRIORITY_POPUP = 7;
inline constexpr std::uint32_t BTN_FOCUS_GIVEN = 0x200;   // the focus condition's focus was given
class OManager;
class OFolderSelector;

class OButtonItem {
public:
    virtual ~OButtonItem();   // frees the command id (when not 0)
    OButtonItem() = default;
    OButtonItem(const OButtonItem&) = delete;
    OButtonItem& operator=(const OButtonItem&) = delete;

    // Makes the widget inside `container` with control id `id` and
    // answers its item.
    virtual WinItem* CreateWidget(const ButtonItem& button, OManager& container, int id) = 0;
    // Brings the widget in line with the button's conditions.
    virtual void Update(ButtonItem& button, WinItem& widget);
    // The command id the widget is to use (0 none, -1 the table was full).
    virtual int AllocateCommandId(const ButtonItem& button);
    [[nodiscard]] virtual std::string GetLabel(const ButtonItem& button) const;
    virtual void Relabel(const ButtonItem& button, WinItem& widget, std::string_view label) = 0;
    // The widget's native window, or 0 (the popups).
    [[nodiscard]] virtual NativeWnd GetWindow(const WinItem& widget) const;

    int command_id = 0;

protected:
    // Sensitivity, then visibility (a separator or an invisible button
    // keeps its cell hidden).
    static void CommonUpdate(ButtonItem& button, WinItem& widget);
    // Gives the focus once each time the focus condition turns true.
    static void FocusStep(ButtonItem& button, WinItem& widget);
};

// The variant for a button record (the panels' item factory).
[[nodiscard]] std::unique_ptr<OButtonItem> MakeButtonItem(const ButtonItem& button);

// The label with "&" put before the first occurrence of the mnemonic
// (case-sensitive); an "&" already in the label is doubled first.
[[nodiscard]] std::string LabelWithMnemonic(std::string_view label, char mnemonic);

// A button's condition evaluated for the windows: a failed evaluation
// counts as true (-1), and is reported the first time only for each
// condition text (the windows evaluate after every command).
[[nodiscard]] std::int64_t EvalButtonCondition(const DyncondWatch& watch);

// The routine every script button's command id runs: the button's script
// in the frame that received the command.
void RunButtonCommand(void* button, ItemFrame& frame);

class OPushButtonItem : public OButtonItem {
public:
    WinItem* CreateWidget(const ButtonItem& button, OManager& container, int id) override;
    void Update(ButtonItem& button, WinItem& widget) override;
    void Relabel(const ButtonItem& button, WinItem& widget, std::string_view label) override;
};

class OToggleButtonItem : public OPushButtonItem {
public:
    WinItem* CreateWidget(const ButtonItem& button, OManager& container, int id) override;
    void Update(ButtonItem& button, WinItem& widget) override;
};

class OBitmapButtonItem : public OPushButtonItem {
public:
    WinItem* CreateWidget(const ButtonItem& button, OManager& container, int id) override;
    [[nodiscard]] std::string GetLabel(const ButtonItem& button) const override;
};

class OBitmapToggleItem : public OBitmapButtonItem {
public:
    void Update(ButtonItem& button, WinItem& widget) override;
};

// A folder selector in the panel (built with the folder selector).
class OFolderPopupItem : public OButtonItem {
public:
    ~OFolderPopupItem() override;
    WinItem* CreateWidget(const ButtonItem& button, OManager& container, int id) override;
    void Update(ButtonItem& button, WinItem& widget) override;
    int AllocateCommandId(const ButtonItem& button) override;
    [[nodiscard]] std::string GetLabel(const ButtonItem& button) const override;
    void Relabel(const ButtonItem& button, WinItem& widget, std::string_view label) override;
    [[nodiscard]] NativeWnd GetWindow(const WinItem& widget) const override;

    OFolderSelector* selector = nullptr;   // owned
};
