#pragma once
// Frame windows: a frame never talks to its window directly; it holds one
// window object through OFrameWindow.  OMdiChildWnd is a window inside the
// main window, OFrameWnd a top-level one, OMdiFrameWnd the main window
// itself (made once).  This unit also holds the counted wait cursor with
// the drain of queued input that runs when it goes off, and the modal loop.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/native.h"

class OFrame;
class OToolBar;

// What a modal loop learns of its frame when the frame is deleted before
// the loop has read its result.
struct ModalWait {
    int result = 0;
    bool deleted = false;
};

class OFrameWindow : public NativeEvents {
public:
    explicit OFrameWindow(OFrame& owner) : frame(&owner) {}
    virtual ~OFrameWindow();
    OFrameWindow(const OFrameWindow&) = delete;
    OFrameWindow& operator=(const OFrameWindow&) = delete;

    // Gives the window this size (a top-level one is placed as well, see
    // the unit).
    virtual void Place(NativeSize size) = 0;
    // Makes room for a window of this size where the window lives (the
    // main window grows for a child).
    virtual void EnsureRoom(NativeSize size) = 0;
    // Makes the native window; false when it could not.
    virtual bool Create() = 0;
    virtual void Show() = 0;
    [[nodiscard]] bool IsZoomed() const;
    // Destroys the native window (the object stays until its frame
    // deletes it).
    virtual void Destroy() = 0;
    virtual void SetTitle(std::string_view text) = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
    // Forgets the focus remembered at the last deactivation.
    void ClearRestoreState() { restore_focus = 0; }
    // Runs "quit" in the main frame, else "dialog -close" in the frame.
    void RequestClose();
    // Sizes the window to its root pane's preferred size and lays the panes
    // out (when the frame's pending 0x10 asks for it).
    void Layout();
    // Runs the frame modally until it is hidden or ends its loop; the
    // frame's modal result.
    int RunModalLoop();
    // Keys before they reach the focused control: Ctrl+Tab (with Shift:
    // backward) to the next window inside the main window, Escape in a
    // cancellable frame, mnemonics.  True when handled.
    bool TranslateKey(const NativeKey& key, NativeWnd target);

    // NativeEvents of a frame window.
    bool on_command(int id, int code, NativeWnd from) override;
    bool on_key(const NativeKey& key, NativeWnd target) override;
    void on_size(int width, int height, int state) override;
    void on_close() override;
    void on_activate(bool active) override;
    void on_drop_files(const std::vector<std::string>& paths) override;
    void on_destroy() override;
    // The engine front end's timers live on the main frame's window
    // (guitimer.h); no other timer is set on a frame window.
    void on_timer(int id) override;
    void on_init_menu(NativeMenu popup) override;

    NativeWnd wnd = 0;
    OFrame* frame;
    NativeSize recorded{0, 0};   // the window size of the last layout
    bool recorded_valid = false;
    bool mdi = false;
    bool being_destroyed = false;
    NativeWnd restore_focus = 0;
    ModalWait* modal_wait = nullptr;   // the modal loop running for the frame

protected:
    // Gives the native window the tracking limits the frame's flags ask
    // for, from the recorded size.
    void ApplySizeLimits();
};

// A frame's own top-level window.
class OFrameWnd : public OFrameWindow {
public:
    using OFrameWindow::OFrameWindow;
    void Place(NativeSize size) override;
    void EnsureRoom(NativeSize) override {}
    bool Create() override;
    void Show() override;
    void Destroy() override;
    void SetTitle(std::string_view text) override;
    [[nodiscard]] bool IsActive() const override;
};

// A frame's window inside the main window.
class OMdiChildWnd : public OFrameWindow {
public:
    explicit OMdiChildWnd(OFrame& owner) : OFrameWindow(owner) { mdi = true; }
    void Place(NativeSize size) override;
    void EnsureRoom(NativeSize size) override;
    bool Create() override;
    void Show() override;
    void Destroy() override;
    void SetTitle(std::string_view text) override;
    [[nodiscard]] bool IsActive() const override;
    void on_size(int width, int height, int state) override;
    void on_activate(bool active) override;
};

// The style bits (NS_) of a frame's top-level window, from its flags and
// whether it has a parent frame.
[[nodiscard]] std::uint32_t FrameWindowStyle(const OFrame& frame);

// The main window: the child area for the frames' windows, the toolbar of
// slot 9 (MainFrameToolbar) in a band above it, the status bar with its two
// panes, the title.  The toolbar's commands run in the main frame.
class OMdiFrameWnd final : public NativeEvents {
public:
    OMdiFrameWnd() = default;
    ~OMdiFrameWnd();
    OMdiFrameWnd(const OMdiFrameWnd&) = delete;
    OMdiFrameWnd& operator=(const OMdiFrameWnd&) = delete;

    // Computes the title for the state now and sets it.
    void UpdateTitle();
    // Runs "mail" in the main frame, then hands the files to the active
    // child's frame when that is a compose frame.
    void MailDroppedFiles(const std::vector<std::string>& paths);
    // Activates the next shown child after `after` (none: the first), or
    // with `backward` the one before it.
    void ActivateNext(const OMdiChildWnd* after, bool backward = false);

    bool on_command(int id, int code, NativeWnd from) override;
    void on_size(int width, int height, int state) override;
    void on_close() override;
    void on_activate(bool active) override;
    void on_drop_files(const std::vector<std::string>& paths) override;
    void on_destroy() override { wnd = 0; }

    NativeWnd wnd = 0;
    std::unique_ptr<OToolBar> toolbar;     // null when its window could not be made
    OMdiChildWnd* active_child = nullptr;
    std::vector<OMdiChildWnd*> children;   // not owned: their frames own them
    NativeWnd restore_focus = 0;
};

// Makes the main window once (later calls answer the one made).
OMdiFrameWnd* CreateMainMdiWindow();
// Destroys the main window and its object (at the end, after the frames).
void DestroyMainMdiWindow();
// Keeps the window's placement under `key` ("MainWindowPos", ...) in the
// file that keeps placements (nothing when state saving is off).
void SaveWindowPlacement(NativeWnd w, std::string_view key);
// Applies the placement kept under `key`, unless the window is maximised,
// and shows the window as it was kept (shown normally when the placement
// names no state); false, and nothing done, when none is kept.
bool RestoreWindowPlacement(NativeWnd w, std::string_view key);
// Recomputes the main window's title (nothing before it exists).
void UpdateMainTitle();

// The title of the main window: "Orvex 4.0 (Online)" or "(Offline)"; when
// minimised the message counts first ("3 / 1 new", "1 msg", "5 msgs"),
// then the state and the name.  Negative counts count as 0.
[[nodiscard]] std::string MainWindowTitle(bool minimised, bool online, int messages, int new_messages);
// Whether the program is online: what the callback on "connected" last
// saw, else whether the variable is set and not empty.
[[nodiscard]] bool IsOnline();
// The main window's rectangle when no placement was saved: a margin of
// W/20 on a screen 640 wide, W/10 at 800, W/8 otherwise (the same in
// height).
[[nodiscard]] NativeRect DefaultMainPlacement(NativeSize screen);
// `size` centred in `r` (moved, never resized).
[[nodiscard]] NativeRect CenterSizeInRect(NativeSize size, const NativeRect& r);

// The counted wait cursor: on shows the hourglass and counts; off counts
// down and, at zero, shows the arrow again and drains the queue.  An off
// with the count at 0 does nothing.
void window_wait_cursor(bool on);
// Delivers what is queued, throwing away mouse, timer and activation input
// (keys typed meanwhile are delivered).
void DrainMessages();
// Whether the periodic check may refresh now: no command is running (a
// modal loop inside a command accepts commands, but the command around it
// still runs) and the wait cursor is off.  When not, the check waits a
// second and asks again.
[[nodiscard]] bool PeriodicCheckMayRun();
