#pragma once
// Toolbars: a script button list shown as a row of image buttons.  Each
// button's image comes from its icon (or, while its value condition holds,
// its on-icon) by name (wingui/items/images.h), with the size prefix of the
// list's "<list>_size" variable ("sm_", "md_"); each button takes a command
// id whose routine runs its script.  A folder-popup button becomes the
// folder combo box in the bar (control id 11001), a separator a gap.
// Buttons follow their sensitivity (a greyed look, no press) and value
// conditions (the on-icon, after a rebuild).
//
// The bar draws its buttons itself and takes the mouse: a press shows the
// button pressed while the cursor stays on it, and the release there sends
// the button's command id (NC_CLICKED) to the bar's owner, the receiver of
// its frame's window.
//
// The entries are kept by the button they show, never by their position:
// a button that could not be shown (no image, a second folder combo) has
// no entry, and every later operation finds its entry by button or id.
//
// Every bar registers in its list's view record, so the engine's button
// hooks (add, remove, a condition changed, a redefinition) reach it by
// button: a button removed from the list leaves the bar at once, and no
// entry keeps a button that is gone.  OToolBar is the main window's bar
// (slot 9, MainFrameToolbar); OShittyToolBar is a bar that is a pane inside
// a frame's containers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/bubble.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/frameitem.h"
#include "wingui/items/winitem.h"

struct ButtonItem;
struct ButtonList;
class OManager;

inline constexpr std::uint16_t TBS_SEPARATOR = 0x1;   // a gap (or the combo's place)
inline constexpr std::uint16_t TBS_DISABLED = 0x400;
inline constexpr int TOOLBAR_COMBO_ID = 11001;
inline constexpr int TOOLBAR_FIRST_ID = 30000;        // control id of the first bar made
inline constexpr int MAIN_TOOLBAR_SLOT = 9;           // MainFrameToolbar

struct ToolbarEntry {
    int command_id = 0;           // 0 a gap, TOOLBAR_COMBO_ID the combo, -1 the table was full
    std::uint16_t style = 0;      // TBS_ bits
    int image = 0;                // a button's image number; a gap's width
    ButtonItem* button = nullptr; // the button shown (the engine's list owns it)
    NativeImage bitmap = 0;       // owned
    std::string text;             // the label, else the name
    std::string image_name;       // the icon name last loaded
};

class OToolBar : public CToolBarEx, public ButtonListView {
public:
    OToolBar() = default;
    // Leaves its list's view record, frees every command id and image;
    // destroys the window.
    ~OToolBar() override;

    // Makes the bar's window inside `parent` (commands go to `owner`) and
    // builds it from the list slot `slot` names now.  False when no window
    // could be made.
    bool Create(NativeWnd parent, NativeEvents* owner, int slot);

    // Entries for every button of `list`, in its order, then ApplyButtons.
    virtual void Build(ButtonList* list, int slot);
    // An entry for a button added to the bar's list, then ApplyButtons.
    virtual void AddButton(ButtonItem& button);
    // Makes and inserts the entry of one button (none when it cannot be
    // shown).
    virtual void AddEntry(ButtonItem& button, ButtonList& list);
    // A new entry, with a command id taken when `id` is 0.
    virtual std::unique_ptr<ToolbarEntry> MakeEntry(ButtonItem& button, int id);
    // Shows the entries as they stand.
    virtual void ApplyButtons();
    // ButtonListView: a button added to the list gets its entry; a removed
    // one's entry goes (its image and command id freed); a condition that
    // changed redraws or rebuilds as needed; a redefinition shows its new
    // label, image or kind at once.
    void AddButton(ButtonItem& button, ButtonList& list) override;
    void RemoveButton(ButtonItem& button) override;
    void UpdateButton(ButtonItem& button) override;
    void ButtonChanged(ButtonItem& button, const ButtonItem& old) override;

    void ClearEntries();
    void Rebuild();
    // What the entry needs after its button's conditions were evaluated
    // again: 0 nothing, 1 a redraw (ApplyButtons), 2 a rebuild (its image
    // name changed).  The sensitivity is applied to the entry here.
    int RefreshEntry(ToolbarEntry* entry);
    // RefreshEntry, then what it asked for.
    void ActOnRefresh(ToolbarEntry* entry);
    [[nodiscard]] ToolbarEntry* FindEntryById(int id) const;
    [[nodiscard]] ToolbarEntry* FindEntryByButton(const ButtonItem* button) const;
    // The image of `name` (the prefix put before a name without "."), else
    // the prefixed HELP_BMP; 0 when neither loads.
    [[nodiscard]] NativeImage LoadButtonImage(std::string_view name) const;
    // Grows the image size for the icons of `list` (and settles the prefix
    // before the first build).
    void ComputeImageSize(const ButtonList& list);
    // The icon or on-icon the button's value condition chooses.
    [[nodiscard]] static std::string ImageNameFor(const ButtonItem& button);

    // Keeps the bar in the band along the top of the main window `main`
    // (its height follows the bar's; a bar without entries has no band).
    void PlaceInBand(NativeWnd main);

    [[nodiscard]] NativeSize ButtonSize() const { return {image_size.cx + 8, image_size.cy + 6}; }
    [[nodiscard]] int BarHeight() const { return image_size.cy + 11; }
    // The rectangle of entry `index` in the bar's client area.
    [[nodiscard]] NativeRect GetItemRect(int index) const;

    // CToolBarEx.
    [[nodiscard]] std::string GetTipText(int id) const override;
    [[nodiscard]] NativeWnd BarWnd() const override { return bar_wnd; }
    [[nodiscard]] int HitTest(NativePoint p) const override;
    [[nodiscard]] int GetItemID(int index) const override;
    [[nodiscard]] bool OverChild(NativePoint p) const override;

    // NativeEvents of the bar's window.
    void on_paint(NativePainter& painter) override;
    bool on_mouse(const NativeMouse& mouse) override;
    bool on_command(int id, int code, NativeWnd from) override;
    void on_destroy() override;

    NativeWnd bar_wnd = 0;
    NativeWnd folder_combo = 0;     // at most one per bar
    bool destroying = false;
    std::vector<std::unique_ptr<ToolbarEntry>> entries;
    int next_image = 0;
    NativeSize image_size{0, 0};
    int slot = -1;
    ButtonList* list = nullptr;     // not owned
    std::string prefix;             // "sm_", "md_" or empty
    bool prefix_fixed = false;      // settled before the first build
    int pressed = -1;               // the entry held down, -1 none
    bool pressed_in = false;        // the cursor is on it

protected:
    // Where the bar's commands go.
    [[nodiscard]] virtual NativeEvents* Owner() const { return owner_; }
    // Before a press is handled (a pane brings its frame forward).
    virtual void OnPressStart() {}
    // Called with the pane's frame current when there is one.
    virtual void WithFrameCurrent(const std::function<void()>& fn) { fn(); }
    // Creates the window; the control id is the next bar's.
    bool MakeBarWindow(NativeWnd parent);

    // Joins the view record of the list shown; leaves it.
    void Register(ButtonList* shown);
    void Unregister();

    // Answers false once the bar was deleted (a command may close it).
    [[nodiscard]] std::weak_ptr<int> Alive() const { return alive_; }

private:
    void InsertEntry(std::unique_ptr<ToolbarEntry> entry, const ButtonItem& button, const ButtonList& list);
    void FreeEntry(ToolbarEntry& entry);
    [[nodiscard]] NativeWnd StatusWindow() const;

    NativeEvents* owner_ = nullptr;
    ButtonList* registered_ = nullptr;   // the list whose view record holds the bar
    NativeWnd band_main_ = 0;
    std::string saved_status_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A bar that is a pane of a frame (item id 2): it registers in its list's
// view record, so the engine's button hooks reach it.
class OShittyToolBar final : public OToolBar, public WinItem, public OFrameItem {
public:
    // Makes the bar in `parent` for slot `slot` and builds it.
    OShittyToolBar(OManager& parent, int slot, std::uint32_t add_flags);
    ~OShittyToolBar() override;

    std::unique_ptr<ToolbarEntry> MakeEntry(ButtonItem& button, int id) override;
    void ApplyButtons() override;
    void on_destroy() override;

    // With the frame current and its folder the engine's current one, as
    // the button's conditions are meant to be read.
    void UpdateButton(ButtonItem& button) override;
    void ButtonChanged(ButtonItem& button, const ButtonItem& old) override;

    // WinItem.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    void Show(int show_command) override;
    [[nodiscard]] NativeWnd GetWnd() const override { return bar_wnd; }

protected:
    [[nodiscard]] NativeEvents* Owner() const override { return command_window; }
    void OnPressStart() override;
    void WithFrameCurrent(const std::function<void()>& fn) override;
};
