#pragma once
// The task meter: how the windows show the engine's long operations
// (shell/task_meter.h) and hear of Stop and Cancel.
//
// The engine hands the front end the record of its innermost shown
// operation.  Its flag bits say, in the windows' reading:
//   METER_ACTIVE (0x1)   the meter is up; clear: the operation ended or
//                        was cancelled (the bottom record, flags 0, too)
//   METER_CHANGED (0x2)  show the message (the operation's name)
//   METER_TEXT (0x4)     show the detail text (lent for one update; a null
//                        text leaves the one shown)
//   METER_SHOW_A (0x8)   show the gauge
//   METER_PERCENT (0x10) Stop is offered
//   METER_UPDATE (0x20)  Cancel is offered
//   METER_WINDOW (0x40)  always the meter window, never the status bar
// and its value is the gauge's percentage, -1 leaving it as it is.
//
// window_task_meter (the front end's task_meter) puts the progress into
// the current frame's status bar when that frame has one, the record does
// not ask for the window, the meter window is not up and the variable
// always_show_taskm is not set; otherwise into OTaskMeterFrame, the one
// meter window, made on first use (never for a record that only ends a
// task no meter shows).  window_task_meter_poll (task_meter_poll)
// answers 1 once Stop was pressed, 2 once Cancel was, else 0.
//
// While the meter window is up, each poll delivers what is pending with
// only the mouse inside the meter let through (InputMode::only_clicks):
// keys are lost, clicks elsewhere beep, no command can start, and the
// windows repaint.  The meter's own frame never runs a command.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wingui/frames/frame.h"

struct TaskMeterRecord;
class OStatic;
class OWinEdit;
class OSlider;
class WinItem;

// Items of the meter (resource 615).
inline constexpr int TASKMETER_RESOURCE = 615;
inline constexpr int TASKMETER_ID_ICON = 616;
inline constexpr int TASKMETER_ID_MESSAGE = 617;
inline constexpr int TASKMETER_ID_DETAIL = 618;
inline constexpr int TASKMETER_ID_GAUGE = 619;
inline constexpr int TASKMETER_ID_ACTIONS = 620;
inline constexpr int TASKMETER_ID_STOP = 621;
inline constexpr int TASKMETER_ID_CANCEL = 622;
inline constexpr int TASKMETER_ID_HELP = 623;

// What the user pressed since the meter was shown.
inline constexpr int TASKMETER_NONE = 0;
inline constexpr int TASKMETER_STOP = 1;
inline constexpr int TASKMETER_CANCEL = 2;

class OTaskMeterFrame : public OFrame {
public:
    OTaskMeterFrame();
    // Forgets the meter when it is the one.
    ~OTaskMeterFrame() override;

    // The meter, made with its panes when there is none.
    static OTaskMeterFrame& Get();
    // The meter when there is one (null otherwise).
    static OTaskMeterFrame* Current();

    void BuildPanes() override;
    // Shows the record (see the header's reading of its flags); a record
    // whose meter bit went from set to clear closes the meter.  1.
    int Update(const TaskMeterRecord& record);
    // Delivers what is pending (with `wait`, waits until Stop or Cancel is
    // pressed), letting only the meter's mouse through; the stop state.
    int PollStop(bool wait);

    // Stop and Cancel; nothing else is a command here.
    bool OnCommand(int id, int code, NativeWnd from) override;
    // The meter runs no command lines: a second command must not start
    // while the engine is inside the first.  -1.
    int ExecCommand(std::string_view text, std::uint32_t flags) override;
    // The meter shows no folder or messages.
    void UpdateDisplay(std::uint32_t bits) override;

    void OnStop() { stop_state = TASKMETER_STOP; }
    void OnCancel() { stop_state = TASKMETER_CANCEL; }

    OStatic* message = nullptr;
    OWinEdit* detail = nullptr;
    OSlider* gauge = nullptr;
    WinItem* stop = nullptr;
    WinItem* cancel = nullptr;
    int stop_state = TASKMETER_NONE;
    std::uint32_t flags_shown = 0;

private:
    std::string message_shown_;
    std::optional<std::string> detail_shown_;
};

// The front end's entries (installed in the window table, guiapi.cpp).
void window_task_meter(const TaskMeterRecord& record);
int window_task_meter_poll();
