#pragma once
// The compose window's options: the Compose Options frame, whose check
// buttons and file fields switch flags of the composition of the compose
// window that opened it, and the priority selector, a drop-down list
// (Low, Medium, High, Normal) of the composition's priority that script
// button panels can hold.  Both edit the composition directly and follow
// it through the "compose_state" callbacks, which every change they make
// raises, so that the other watchers follow too.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wingui/frames/frame.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/frameitem.h"

struct Composition;
struct callback_record;
class OComboBox;
class OEdit;
class OToggleButton;
class OToggleGroup;
class OWinEdit;

inline constexpr int FT_COMP_OPTIONS = 6;

// --- what these windows need of a compose frame ------------------------------

// The composition a compose frame shows: the one whose window it is
// (Composition::window); null for another frame or an idle compose frame.
[[nodiscard]] Composition* FrameComposition(const OFrame* frame);
// The compose frame a companion belongs to: `frame` itself when it is a
// compose frame, else its parent when that is one; null.
[[nodiscard]] OFrame* ComposeFrameOf(OFrame* frame);
// The body of a compose frame (its text pane); null.
[[nodiscard]] OEdit* ComposeBody(OFrame* frame);

// --- Compose Options ----------------------------------------------------------

// One check button of the options: the composition's flags it stands for
// (checked when all are set) in comp_flags and comp_flags2.
struct CompOption {
    int item_id;
    const char* label;
    std::uint32_t flags;
    std::uint32_t flags2;
    bool hidden;
};
extern const std::array<CompOption, 11> kCompOptions;

class OCompOptionsFrame : public OFrame {
public:
    static constexpr int kResource = 685;
    static constexpr int kRecordToggle = 690;
    static constexpr int kRecordField = 691;
    static constexpr int kLogToggle = 692;
    static constexpr int kLogField = 693;
    static constexpr int kClose = 707;
    static constexpr int kHelp = 708;

    OCompOptionsFrame();
    ~OCompOptionsFrame() override;

    // Needs a compose frame as parent: without one it throws
    // std::logic_error and builds nothing.
    void BuildPanes() override;
    bool OnCommand(int id, int code, NativeWnd from) override;
    bool OnCmdMsg(int id, int code) override;

    // Shows the composition's flags on the buttons and brings the two
    // file names in step: a name the engine changed replaces the field's
    // text, otherwise the field's text becomes the composition's name.
    void Sync();
    // Sets (on) or clears the flags of option `index` and raises
    // "compose_state".
    void SetOption(int index, bool on);
    [[nodiscard]] Composition* GetComposition() const;

    OWinEdit* log_field = nullptr;
    OWinEdit* record_field = nullptr;
    OToggleButton* log_toggle = nullptr;
    OToggleButton* record_toggle = nullptr;
    OToggleGroup* options = nullptr;
    callback_record* state_watch = nullptr;
    std::string last_log, last_record;

private:
    void SetFlags2(std::uint32_t bits, bool on);
};

// --- the priority selector ----------------------------------------------------

class OPrioritySelector : public OFrameItem {
public:
    static constexpr int kComboId = 2509;

    // The combo box with the four entries in `parent`, a pane of its frame,
    // watching "compose_state".
    OPrioritySelector(OManager& parent, std::uint32_t add_flags);
    ~OPrioritySelector() override;

    // Selects the composition's priority ("Normal" for none), adding a
    // text the list lacks.  Only inside a compose frame with a composition.
    void ShowPriority();
    // The chosen entry becomes the composition's priority ("Normal" none).
    void SetPriority();
    bool OnCmdMsg(int id, int code) override;

    OComboBox* combo = nullptr;   // owned by its container
    callback_record* state_watch = nullptr;
    // The pointer of the button item that holds the selector: a frame
    // deletes its panes before the button panel that made this one, and
    // the item must not delete it again.
    OPrioritySelector** owner_slot = nullptr;

private:
    [[nodiscard]] Composition* Target() const;
};

// The priority-popup variant of a script button (type 7): a priority
// selector in the panel.
class OPriorityPopupItem : public OButtonItem {
public:
    ~OPriorityPopupItem() override;
    WinItem* CreateWidget(const ButtonItem& button, OManager& container, int id) override;
    void Update(ButtonItem& button, WinItem& widget) override;
    int AllocateCommandId(const ButtonItem& button) override;
    [[nodiscard]] std::string GetLabel(const ButtonItem& button) const override;
    void Relabel(const ButtonItem& button, WinItem& widget, std::string_view label) override;
    [[nodiscard]] NativeWnd GetWindow(const WinItem& widget) const override;

    OPrioritySelector* selector = nullptr;   // owned
};

// The Sync of the Compose Options frame open for `compose` (nothing when
// none is): what the compose window runs before it sends, so that a file
// name typed a moment ago is the composition's.
void SyncCompOptionsOf(const OFrame& compose);

// Registers the Compose Options frame with the frame database and the
// priority popup with the button items.
void compopts_install();
