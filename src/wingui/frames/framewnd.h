#pragma once
// Frame windows: a frame never talks to its window directly; it holds one
// window object through OFrameWindow.  OMdiChildWnd is a window inside the
// main window, OFrameWnd a top-level one, OMdiFrameWnd the main window
// itself (made once).  This unit also holds the counted wait cursor with
// the drain of queued input that runs when it goes off, and the modal loop.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/qt/native.h"

class OFrame;

class OFrameWindow : public NativeEvents {
public:
    explicit OFrameWindow(OFrame& owner) : frame(&owner) {}
    virtual ~OFrameWindow();
    OFrameWindow(const OFrameWindow&) = delete;
    OFrameWindow& operator=(const OFrameWindow&) = delete;

    virtual void Place(NativeSize size) = 0;
    virtual void EnsureRoom(NativeSize size) = 0;
    virtual bool Create() = 0;
    virtual void Show() = 0;
    [[nodiscard]] bool IsZoomed() const;
    virtual void Destroy() = 0;
    virtual void SetTitle(std::string_view text) = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
    virtual void ClearRestoreState() = 0;
    // Runs "quit" in the main frame, else "dialog -close" in the frame.
    void RequestClose();
    // Sizes the window to its root pane's preferred size and lays the panes
    // out (when the frame's pending 0x10 asks for it).
    void Layout();
    // Runs the frame modally until it is hidden or ends its loop; the
    // frame's modal result.
    int RunModalLoop();
    // Keys before they reach the focused control: the frame's key table,
    // Escape in a cancellable frame, mnemonics.  True when handled.
    bool TranslateKey(const NativeKey& key, NativeWnd target);

    // NativeEvents of a frame window.
    bool on_command(int id, int code, NativeWnd from) override;
    bool on_key(const NativeKey& key, NativeWnd target) override;
    void on_size(int width, int height, int state) override;
    void on_close() override;
    void on_activate(bool active) override;
    void on_drop_files(const std::vector<std::string>& paths) override;
    void on_destroy() override;

    NativeWnd wnd = 0;
    OFrame* frame;
    NativeSize recorded{0, 0};   // the window size of the last layout
    bool recorded_valid = false;
    bool mdi = false;
    bool being_destroyed = false;
    NativeWnd restore_focus = 0;
};

// The main window (made once, by CreateMainMdiWindow).
class OMdiFrameWnd;
OMdiFrameWnd* CreateMainMdiWindow();
// Recomputes the main window's title for the active child's frame.
void UpdateMainTitle();

// The counted wait cursor: on shows the hourglass and counts; off counts
// down and, at zero, shows the cursor of before and drains the queue.
void window_wait_cursor(bool on);
// Delivers what is queued, throwing away mouse, timer and activation input
// (keys typed meanwhile are delivered).
void DrainMessages();
