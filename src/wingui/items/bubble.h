#pragma once
// Bubble help of the toolbars: a small pale yellow window that shows a
// button's text near the cursor.  The first bubble waits a second (the
// user may only be passing over the bar); once one was shown, moving to
// the next button shows its bubble at once after a short pause.  Both
// waits are timers of the bubble window: nothing ever waits on the one
// thread the windows and the engine share.
//
// A bar with bubble help (CToolBarEx) tracks the mouse with the capture
// while the cursor is over it, so it learns when the cursor leaves.  Any
// key, a press on the bar, or the cursor leaving ends the tracking and
// hides the bubble; the keys are watched application-wide (a key observer
// of the window system, which never takes a key).  There is one bubble for
// the program; it exists while any bar does.

#include <memory>
#include <string>
#include <string_view>

#include "platform/qt/native.h"

inline constexpr int BUBBLE_DELAY_TIMER = 2010;    // the first bubble's wait
inline constexpr std::uint32_t BUBBLE_DELAY_MS = 1000;
inline constexpr int BUBBLE_PLACE_TIMER = 2011;    // the pause before a bubble is placed
inline constexpr std::uint32_t BUBBLE_PLACE_MS = 100;
inline constexpr NativeColor BUBBLE_COLOR = 0xFFFF70;

// The bubble window.
class CBubble final : public NativeEvents {
public:
    CBubble();    // makes the window, hidden
    ~CBubble();   // destroys it
    CBubble(const CBubble&) = delete;
    CBubble& operator=(const CBubble&) = delete;

    // Hides the bubble, gives it `text` and the size for it, and, after the
    // pause, places its top left corner at the screen point `at` (a
    // negative x: centred on -x) and shows it: at once when a bubble was
    // shown since tracking began, else after the first bubble's wait.
    void ShowFor(int id, std::string_view text, NativePoint at);
    // Hides it and stops both waits.
    void Hide();
    [[nodiscard]] bool IsShown() const;

    void on_paint(NativePainter& painter) override;
    void on_timer(int id) override;
    void on_destroy() override { wnd = face = 0; }

    NativeWnd wnd = 0;         // the popup window
    NativeWnd face = 0;        // the item window filling it, which paints
    int current_id = 0;        // the command id whose text it shows
    bool shown_once = false;   // a bubble was shown while tracking
    bool delay_running = false;
    std::string text;

private:
    void Reveal();
    NativePoint at_;
};

// A bar with bubble help.  The bar reports its mouse moves through
// TrackMove and its presses through StopTracking; the rest is here.
class CToolBarEx : public NativeEvents {
public:
    // The first bar makes the bubble and starts watching the keys.
    CToolBarEx();
    // The last one takes both away.
    virtual ~CToolBarEx();
    CToolBarEx(const CToolBarEx&) = delete;
    CToolBarEx& operator=(const CToolBarEx&) = delete;

    // The text of the entry with command id `id` (empty: none).
    [[nodiscard]] virtual std::string GetTipText(int id) const = 0;
    // The bar's window.
    [[nodiscard]] virtual NativeWnd BarWnd() const = 0;
    // The index of the button at a client point, -1 none (gaps included).
    [[nodiscard]] virtual int HitTest(NativePoint p) const = 0;
    [[nodiscard]] virtual int GetItemID(int index) const = 0;
    // Whether the point lies on a child control of the bar.
    [[nodiscard]] virtual bool OverChild(NativePoint p) const = 0;

    // A mouse move over the bar (client coordinates): starts tracking, or
    // follows the cursor from button to button, or ends the tracking when
    // it left.
    void TrackMove(NativePoint p);
    // Ends tracking (if this bar tracks): the capture released, the bubble
    // hidden, the next bubble waits again.
    void StopTracking();
    [[nodiscard]] bool IsTracking() const;
};

// What the bars share: the one bubble, the key observer and the tracking.
struct BubbleState {
    std::unique_ptr<CBubble> bubble;
    int bars = 0;                    // CToolBarEx alive
    int key_observer = 0;
    CToolBarEx* tracker = nullptr;   // the bar that has the capture
    int last_hit = -1;               // the button the bubble is for
};

BubbleState& bubble_state();
