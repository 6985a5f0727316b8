#pragma once
// The About box: the program's version, and OK.  OK pressed while Home and
// End are both held shows the credits instead: the dialog's client area
// becomes a black sky of drifting coloured stars in which the lines of the
// credits assemble letter by letter, flying in from the upper right and
// bouncing into place, until Escape is pressed (or the close box: while
// the credits run it ends them, not the dialog); the next OK closes the
// dialog.
//
// The animation is a timer of the event loop, a frame a tick: the program
// goes on taking input while it runs (Escape is an ordinary key event),
// and a window painted through the window system is drawn off screen and
// shown in one piece, so nothing flickers.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/dlgtmpl.h"

class OFrame;

inline constexpr int FT_ABOUT = 54;

// The credits' scene: stars, the letter pool and the lines, advanced one
// frame at a time.  Text is measured with `measure` (the width of a text
// in pixels in the dialog's font).
class CreditsAnimation {
public:
    using Measure = std::function<int(std::string_view)>;
    static constexpr int kStars = 120;
    static constexpr int kSlots = 300;
    static constexpr int kQuietFrames = 40;     // nothing is launched before
    static constexpr int kTitlePause = 90;      // frames after the title before its underline

    struct Star {
        int x = 0, y = 0;
        NativeColor colour = 0;
    };
    struct Letter {
        int x = 0, y = 0;        // where it is
        int tx = 0, ty = 0;      // where it settles
        int vx = 0, vy = 0;
        NativeColor colour = 0;
        std::string text;
        bool in_use = false, flying = false, bouncing = false;
        int step = 0, low = 0, high = 0, bounces = 0, settle = 0;
        int line = -1;           // its line, -1 once the line is one text
    };
    struct Line {
        NativeColor colour = 0;
        std::string text;
        int x = 0, y = 0;
        int unsettled = 0;       // letters launched and not settled yet
        bool released = false;   // every letter was launched
    };

    CreditsAnimation(int width, int height, int line_height, Measure measure, std::uint32_t seed);

    // One frame: the stars drift, the letters move, and a letter or a line
    // may start.
    void Step();
    void Draw(NativePainter& painter) const;

    [[nodiscard]] const std::vector<Star>& Stars() const { return stars_; }
    [[nodiscard]] const std::vector<Letter>& Slots() const { return slots_; }
    [[nodiscard]] const std::vector<Line>& Lines() const { return lines_; }
    [[nodiscard]] int InUse() const;
    [[nodiscard]] int HighestInUse() const { return highest_; }
    [[nodiscard]] int UnderlineLength() const { return underline_; }
    // True once every line of the credits has settled into one text.
    [[nodiscard]] bool Finished() const;
    // Starts a letter of line `line` at its position `pos` now (the test's
    // hand on the pool); false when no slot is free.
    bool Launch(int line, size_t pos);
    // Starts the next line of the credits; false when there is none.
    bool StartNextLine();

private:
    void MoveLetters();
    void Settle(Letter& letter);
    void MergeLine(int line);
    void LaunchSome();
    int RandomBelow(int n);

    int width_, height_, line_height_;
    Measure measure_;
    std::mt19937 random_;
    std::vector<Star> stars_;
    std::vector<Letter> slots_;
    std::vector<Line> lines_;
    int highest_ = -1;
    int frame_ = 0;
    int current_ = -1;           // the line being launched
    std::string working_;        // its letters not launched yet (launched ones blank)
    int to_launch_ = 0;
    int chance_ = 7;             // a letter is launched with probability 1 in chance_
    int next_entry_ = 0;
    int pause_ = 0;              // frames waited after the title
    int underline_ = 0;
    int title_width_ = 0;
    int role_x_ = 0, name_x_ = 0, next_y_ = 0;
};

class OAboutDialog : public ODialog {
public:
    static constexpr int kTemplate = 160;
    static constexpr int kGroup = 101;
    static constexpr int kVersion = 161;
    static constexpr int kTimer = 1;
    static constexpr std::uint32_t kFrameMs = 40;
    static constexpr int kMinHeight = 375;

    // `owner` may be null (the dialog is centred on the screen).
    explicit OAboutDialog(OFrame* owner);
    ~OAboutDialog() override;

    [[nodiscard]] bool Animating() const { return view_ != nullptr; }
    [[nodiscard]] const CreditsAnimation* Credits() const;
    // The credits' window (0 when none).
    [[nodiscard]] NativeWnd CreditsWnd() const;
    // Ends the credits: the dialog shows its controls again.
    void StopCredits();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool on_key(const NativeKey& key, NativeWnd target) override;
    void on_destroy() override;

private:
    class View;
    void StartCredits();

    bool home_down_ = false, end_down_ = false;
    std::unique_ptr<View> view_;
    std::string caption_;
    NativeRect geometry_{};
};

// Registers the dialog with the frame database (type 54).
void aboutbox_install();
