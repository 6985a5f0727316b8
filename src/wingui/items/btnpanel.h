#pragma once
// Button panels: a script button list shown as a row of widgets (push
// buttons, toggles, image buttons, folder and priority selectors) inside a
// container of a frame, kept in step with the list through the engine's
// button hooks (btnviews.h).  A panel shows the list its context slot names
// when it is built; menus (menupanel.h) and toolbars are panels of other
// kinds over the same lists.

#include <memory>
#include <string>
#include <vector>

#include "wingui/items/btnviews.h"
#include "wingui/items/frameitem.h"

class OButtonItem;
class OManager;

// What every panel has: the slot it shows (-1 for a pull-right menu) and
// the name of the list it shows while it is built.
class OAbstractButtonPanel : public OFrameItem, public ButtonListView {
public:
    explicit OAbstractButtonPanel(ItemFrame* owner = nullptr) : OFrameItem(owner) {}

    // Shows the whole list: remembers it, registers in its view record and
    // adds every button in list order.
    virtual void Build(ButtonList& list, int slot);
    // Leaves the list's record; each kind removes its buttons first.
    virtual void Clear();
    [[nodiscard]] bool IsBuilt() const { return built_; }

    int context_slot = -1;
    std::string list_name;   // of the list shown; empty while not built

protected:
    // Becomes a pane of `owner` (nothing when it is one already).
    void AttachTo(ItemFrame& owner);
    // The list shown now (made by the engine when missing); null while not
    // built.
    [[nodiscard]] ButtonList* ShownList() const;
    // Leaves the view record and forgets the list.
    void Unregister();

private:
    bool built_ = false;
};

// Runs `f` with the panel's frame current, and puts the current frame back
// afterwards (these run from variable callbacks inside another frame's
// command).
class PanelFrameScope {
public:
    explicit PanelFrameScope(ItemFrame* frame);
    ~PanelFrameScope();
    PanelFrameScope(const PanelFrameScope&) = delete;
    PanelFrameScope& operator=(const PanelFrameScope&) = delete;

private:
    ItemFrame* frame_;
    ItemFrame* before_ = nullptr;
};

class OButtonPanel : public OAbstractButtonPanel {
public:
    OButtonPanel() = default;
    ~OButtonPanel() override;

    // Marks the container a tab group, joins its frame, and builds the list
    // the slot names now.
    void Attach(OManager& holder, int slot);

    void AddButton(ButtonItem& button, ButtonList& list) override;
    void RemoveButton(ButtonItem& button) override;
    void UpdateButton(ButtonItem& button) override;
    // The button is made again where it stands (its type, icon, label,
    // script and conditions may all have changed).
    void ButtonChanged(ButtonItem& button, const ButtonItem& old) override;
    // Removes every button, the last first, and leaves the list's record.
    void Clear() override;

    OManager* container = nullptr;

    // One button shown: its item and the widget the item made (null when
    // it made none).  In list order; the widgets stand in the container in
    // the same order.
    struct Entry {
        ButtonItem* button = nullptr;
        std::unique_ptr<OButtonItem> item;
        WinItem* widget = nullptr;
    };
    std::vector<Entry> entries;

protected:
    // Where the widget of a new button goes (OToolButtonPanel centres it).
    virtual void PlaceWidget(WinItem& widget) { (void)widget; }
    [[nodiscard]] Entry* Find(const ButtonItem& button);
};

// A button panel whose widgets are centred across the row (the toolbox).
class OToolButtonPanel : public OButtonPanel {
protected:
    void PlaceWidget(WinItem& widget) override;
};
