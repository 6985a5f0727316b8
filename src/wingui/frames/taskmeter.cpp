#include "wingui/frames/taskmeter.h"

#include "shell/front_end.h"
#include "shell/option_list.h"
#include "shell/task_meter.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/edit.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/slider.h"
#include "wingui/items/static.h"
#include "wingui/items/statusbar.h"
#include "wingui/items/winedit.h"

namespace {

// The filter stays pushed only while the meter pumps, also when a handler
// throws.
class MeterInput {
public:
    explicit MeterInput(NativeWnd meter) { native().push_input_mode(InputMode::only_clicks, meter); }
    ~MeterInput() { native().pop_input_mode(); }
    MeterInput(const MeterInput&) = delete;
    MeterInput& operator=(const MeterInput&) = delete;
};

// The current frame's status bar, when the progress may go there.
OStatusBarPane* status_bar_pane() {
    OFrame* f = OFrame::GetCurrent();
    if (!f || !f->status_bar) return nullptr;
    auto* bar = dynamic_cast<OStatusBar*>(f->status_bar);
    return bar && bar->GetWnd() != 0 ? bar->owner : nullptr;
}

void label_if_unset(WinItem* item, std::string_view label) {
    if (item && item->GetItemText().empty()) item->SetText(label);
}

}  // namespace

OTaskMeterFrame::OTaskMeterFrame() : OFrame(FT_TASKMETER, TASKMETER_RESOURCE) {
    flags |= FF_CENTRED | FF_NO_CAPTION_BUTTONS;
    caption = "Progress";
    // It shows no folder, and so holds none that could be closed under it.
    folder = folder_shown = nullptr;
}

OTaskMeterFrame::~OTaskMeterFrame() {
    GuiState& g = gui_state();
    if (g.task_meter == this) g.task_meter = nullptr;
}

OTaskMeterFrame& OTaskMeterFrame::Get() {
    GuiState& g = gui_state();
    if (!g.task_meter || IsDeleted(g.task_meter)) {
        g.task_meter = new OTaskMeterFrame;
        g.task_meter->EnsurePanes();
    }
    return *g.task_meter;
}

OTaskMeterFrame* OTaskMeterFrame::Current() {
    OTaskMeterFrame* m = gui_state().task_meter;
    return m && !IsDeleted(m) ? m : nullptr;
}

void OTaskMeterFrame::BuildPanes() {
    flags |= FF_NO_CAPTION_BUTTONS;
    CreateWindowObject();
    if (!window) return;
    CreatePaneManager();
    pane_parent->min_size = {350, 0};
    // A shown paned window keeps its width unless it takes it from its
    // panes, as a docked one does: the meter grows to show a long message
    // whole.
    pane_parent->AddFlags(WI_DOCK_LEFT);

    auto* rows = new ORowColumn(pane_parent, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(TASKMETER_ID_ICON);
    auto* icon = new OStatic(rows, nullptr, SS_ICON, 0, 0);
    icon->SetShown(false);
    message = new OStatic(rows, std::string_view(), SS_LEFT, 0, ADD_FILL_WIDTH);
    detail = new OWinEdit(rows, ES_READONLY, 0, ADD_FILL_WIDTH);
    gauge = new OSlider(rows, 0, 0);
    gauge->SetRange(0, 100);
    gauge->ShowPercent();
    gauge->Enable(false);

    WinItem::SetNextItemId(TASKMETER_ID_ACTIONS);
    OActionArea* area = CreateActionArea(2, TASKMETER_ID_STOP);
    stop = area->FindChildById(TASKMETER_ID_STOP);
    cancel = area->FindChildById(TASKMETER_ID_CANCEL);
    label_if_unset(stop, "Stop");
    label_if_unset(cancel, "Cancel");

    WinItem::SetNextItemId(TASKMETER_ID_HELP);
    (void)new OStatic(pane_parent, nullptr, SS_CENTER, 0, ADD_FILL_WIDTH);
}

int OTaskMeterFrame::Update(const TaskMeterRecord& record) {
    const std::uint32_t f = record.flags;
    // Setting a text relays the window out: only a new one is set.
    if (message && record.message != message_shown_) {
        message->SetText(record.message);
        message_shown_ = record.message;
    }
    if (detail && record.text && detail_shown_ != record.text) {
        detail_shown_ = record.text;
        detail->SetText(*detail_shown_);
    }
    if (gauge && record.value != -1) gauge->SetValue(record.value);
    if (f == flags_shown) return 1;

    if ((flags_shown & METER_ACTIVE) && !(f & METER_ACTIVE)) {
        GuiState& g = gui_state();
        if (g.task_meter == this) g.task_meter = nullptr;
        OFrame* owner = parent_frame;
        flags_shown = f;
        if (IsShown()) (void)Close();
        else Destroy();
        if (owner && !IsDeleted(owner) && owner->GetWnd() != 0) native().repaint(owner->GetWnd());
        return 1;
    }

    if (message) message->SetShown((f & METER_CHANGED) != 0);
    if (detail) detail->SetShown((f & METER_TEXT) != 0);
    if (gauge) gauge->SetShown((f & METER_SHOW_A) != 0);
    if (stop) stop->Enable((f & METER_PERCENT) != 0);
    if (cancel) cancel->Enable((f & METER_UPDATE) != 0);

    if ((f & METER_ACTIVE) && !(flags_shown & METER_ACTIVE)) {
        stop_state = TASKMETER_NONE;
        // Sized for the message it shows now.
        pending |= FU_RELAYOUT;
        Show();
    } else {
        pending |= FU_RELAYOUT;
        RecalcLayout();
        pending &= ~FU_RELAYOUT;
    }
    flags_shown = f;
    return 1;
}

int OTaskMeterFrame::PollStop(bool wait) {
    const NativeWnd w = GetWnd();
    if (w == 0) return stop_state;
    MeterInput input(w);
    if (wait) native().run_loop([this] { return stop_state == TASKMETER_NONE && !IsDeleted(this); });
    else (void)native().pump();
    return stop_state;
}

// No busy check and no change of the current frame or folder: the clicks
// come while the engine is inside a command.
bool OTaskMeterFrame::OnCommand(int id, int code, NativeWnd from) {
    (void)from;
    if (code != NC_CLICKED) return true;
    if (id == TASKMETER_ID_STOP) OnStop();
    else if (id == TASKMETER_ID_CANCEL) OnCancel();
    return true;
}

int OTaskMeterFrame::ExecCommand(std::string_view text, std::uint32_t flags_given) {
    (void)text, (void)flags_given;
    return -1;
}

void OTaskMeterFrame::UpdateDisplay(std::uint32_t bits) {
    pending |= bits;
    if (pending & FU_RELAYOUT) RecalcLayout();
    pending = 0;
}

void window_task_meter(const TaskMeterRecord& record) {
    OTaskMeterFrame* meter = OTaskMeterFrame::Current();
    if (!(record.flags & METER_WINDOW) && (!meter || !meter->IsShown()) &&
        get_var("always_show_taskm") == nullptr) {
        if (OStatusBarPane* pane = status_bar_pane()) {
            if (!(record.flags & METER_ACTIVE)) {
                pane->HideProgress();
                return;
            }
            const OStatusBar& bar = *pane->bar;
            const int percent = record.value == -1 ? bar.progress_percent : record.value;
            const bool changed = !bar.progress_active || bar.progress_percent != percent ||
                                 bar.gauge.text != record.message;
            pane->ShowProgress(record.message, percent);
            // Nothing else pumps while the command runs: the bar is
            // painted now, with user input held back.
            if (changed) gui_blocking_hook();
            return;
        }
    }
    // An ended task with no meter up (the user cancelled it) has nothing
    // to take down: no meter is made for it.
    if (!meter && !(record.flags & METER_ACTIVE)) return;
    (void)OTaskMeterFrame::Get().Update(record);
}

int window_task_meter_poll() {
    OTaskMeterFrame* meter = OTaskMeterFrame::Current();
    if (!meter || !meter->IsShown()) return TASKMETER_NONE;
    return meter->PollStop(false);
}
