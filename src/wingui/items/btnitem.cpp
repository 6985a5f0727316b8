#include "wingui/items/btnitem.h"

#include <set>

#include "general/engine_record.h"
#include "general/report.h"
#include "shell/dyncond.h"
#include "shell/front_end.h"
#include "uidefs/buttons.h"
#include "wingui/items/button.h"
#include "wingui/items/cmdids.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"

namespace {

// The condition texts whose evaluation failed once: their later failures
// are not reported again (the update pass evaluates them after every
// command and timer tick).
struct BrokenConditions {
    std::set<std::string, std::less<>> texts;
    report_sink outer = nullptr;   // the sink around a quiet evaluation
};

// Reports swallowed, but a fatal one must still end the program.
int quiet_sink(int level, const std::string& text) {
    const report_sink outer = ov_state<BrokenConditions>().outer;
    return msg_level_is_fatal(level) && outer ? outer(level, text) : 0;
}

// Output of the engine swallowed for the life of the scope.
class QuietOutput {
public:
    QuietOutput() {
        quiet_ = front_end();
        quiet_.print = [](std::string_view) {};
        quiet_.message_box = [](int, const char*, void*) { return 1; };
        before_ = front_end_install(&quiet_);
        report_sink& outer = ov_state<BrokenConditions>().outer;
        outer_before_ = outer;
        sink_ = report_install(quiet_sink);
        if (sink_ != quiet_sink) outer = sink_;
    }
    ~QuietOutput() {
        report_install(sink_);
        ov_state<BrokenConditions>().outer = outer_before_;
        front_end_install(before_);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    FrontEnd quiet_{};
    const FrontEnd* before_ = nullptr;
    report_sink sink_ = nullptr;
    report_sink outer_before_ = nullptr;
};

bool has_text(const OptText& t) { return t.has_value() && !t->empty(); }

// The widget kinds are made with automatic item ids off, so that the
// control id is the command id; the counter is put back afterwards.
class ItemIdsOff {
public:
    ItemIdsOff() : saved_(WinItem::GetNextItemId()) { WinItem::SetNextItemId(-1); }
    ~ItemIdsOff() { WinItem::SetNextItemId(saved_); }
    ItemIdsOff(const ItemIdsOff&) = delete;
    ItemIdsOff& operator=(const ItemIdsOff&) = delete;

private:
    int saved_;
};

}  // namespace

std::int64_t EvalButtonCondition(const DyncondWatch& watch) {
    auto& broken = ov_state<BrokenConditions>().texts;
    std::optional<std::int64_t> v;
    if (broken.contains(watch.text)) {
        QuietOutput quiet;
        v = dyncond_eval(watch.text);
    } else {
        v = dyncond_eval(watch.text);
        if (!v) broken.insert(watch.text);
    }
    return v.value_or(-1);
}

std::string LabelWithMnemonic(std::string_view label, char mnemonic) {
    const size_t at = mnemonic != 0 && mnemonic != '&' ? label.find(mnemonic) : std::string_view::npos;
    std::string out;
    out.reserve(label.size() + 4);
    for (size_t i = 0; i < label.size(); ++i) {
        if (i == at) out += '&';
        if (label[i] == '&') out += '&';
        out += label[i];
    }
    return out;
}

void RunButtonCommand(void* button, ItemFrame& frame) { frame.RunButton(*static_cast<const ButtonItem*>(button)); }

// --- the base ---------------------------------------------------------------

OButtonItem::~OButtonItem() {
    if (command_id != 0) (void)command_ids().Free(command_id);
}

void OButtonItem::Update(ButtonItem& button, WinItem& widget) { CommonUpdate(button, widget); }

int OButtonItem::AllocateCommandId(const ButtonItem& button) {
    // The table keeps the record for the routine, which reads it only.
    command_id = command_ids().Allocate(RunButtonCommand, const_cast<ButtonItem*>(&button));
    if (command_id == -1) ReportCommandIdsFull();
    return command_id;
}

std::string OButtonItem::GetLabel(const ButtonItem& button) const { return button.label.value_or(button.name); }

NativeWnd OButtonItem::GetWindow(const WinItem& widget) const { return widget.GetWnd(); }

void OButtonItem::CommonUpdate(ButtonItem& button, WinItem& widget) {
    if (button.sensitivity) widget.Enable(EvalButtonCondition(*button.sensitivity) != 0);
    widget.SetVisible(!(button.flags & BTN_INVISIBLE) && button.type != BTN_TYPE_SEPARATOR);
}

void OButtonItem::FocusStep(ButtonItem& button, WinItem& widget) {
    if (!button.focus) return;
    if (EvalButtonCondition(*button.focus) == 0) {
        button.flags &= ~BTN_FOCUS_GIVEN;
        return;
    }
    if (button.flags & BTN_FOCUS_GIVEN) return;
    const NativeWnd w = widget.GetWnd();
    if (w == 0 || !native().is_enabled(w)) return;
    widget.SetFocus();
    button.flags |= BTN_FOCUS_GIVEN;
}

// --- push buttons -----------------------------------------------------------

WinItem* OPushButtonItem::CreateWidget(const ButtonItem& button, OManager& container, int id) {
    (void)button;
    ItemIdsOff off;
    return new OButton(&container, 0, id, 0);
}

void OPushButtonItem::Update(ButtonItem& button, WinItem& widget) {
    CommonUpdate(button, widget);
    FocusStep(button, widget);
}

void OPushButtonItem::Relabel(const ButtonItem& button, WinItem& widget, std::string_view label) {
    widget.SetText(LabelWithMnemonic(label, button.mnemonic));
    // The new text has a size of its own.
    widget.InvalidatePreferredSize();
    if (OManager* p = widget.GetParent()) p->InvalidateLayout();
}

WinItem* OToggleButtonItem::CreateWidget(const ButtonItem& button, OManager& container, int id) {
    (void)button;
    ItemIdsOff off;
    return new OToggleButton(&container, 0, id, 0);
}

void OToggleButtonItem::Update(ButtonItem& button, WinItem& widget) {
    if (button.value)
        if (auto* b = dynamic_cast<OButton*>(&widget)) b->SetCheck(EvalButtonCondition(*button.value) != 0 ? 1 : 0);
    OPushButtonItem::Update(button, widget);
}

// --- image buttons ----------------------------------------------------------

WinItem* OBitmapButtonItem::CreateWidget(const ButtonItem& button, OManager& container, int id) {
    ItemIdsOff off;
    auto* b = new OBitmapButton(&container, 0, id, 0);
    b->SetBitmap(button.icon.value_or(""));
    return b;
}

std::string OBitmapButtonItem::GetLabel(const ButtonItem& button) const { return button.label.value_or(""); }

void OBitmapToggleItem::Update(ButtonItem& button, WinItem& widget) {
    if (button.value)
        if (auto* b = dynamic_cast<OBitmapButton*>(&widget)) {
            const bool on = EvalButtonCondition(*button.value) != 0;
            const std::string& name = on ? *button.on_icon : *button.icon;
            if (b->image_name != name) b->SetBitmap(name);
        }
    CommonUpdate(button, widget);
}

// --- the factory ------------------------------------------------------------

std::unique_ptr<OButtonItem> MakeButtonItem(const ButtonItem& button) {
    if (has_text(button.icon)) {
        if (has_text(button.on_icon) && button.type == BTN_TYPE_TOGGLE) return std::make_unique<OBitmapToggleItem>();
        return std::make_unique<OBitmapButtonItem>();
    }
    switch (button.type) {
    case BTN_TYPE_TOGGLE: return std::make_unique<OToggleButtonItem>();
    case BTN_TYPE_FOLDER_POPUP: return std::make_unique<OFolderPopupItem>();
    case BTN_TYPE_PRIORITY_POPUP:
        if (const auto& make = item_state().button_item_makers.priority_popup) return make();
        return std::make_unique<OPushButtonItem>();
    default: return std::make_unique<OPushButtonItem>();
    }
}
