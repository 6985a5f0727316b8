#pragma once
// A horizontal slider: a value in a range, an optional step it snaps to,
// page steps (a tenth of the range) that repeat while the button is held
// beside the thumb, and the value written above the thumb (in percent for
// the task meter).  Its parent hears of a change when the button goes up.

#include <cstdint>

#include "wingui/items/winitem.h"

class OSlider : public WinItem, public NativeEvents {
public:
    // Takes the next item id, keeps its parent's resources, joins `parent`
    // filling its width; `control_id` 0 means the item id.
    OSlider(OManager* parent_manager, int control_id, std::uint32_t add_flags);

    void SetRange(int minimum, int maximum);
    void SetValue(int v);
    [[nodiscard]] int GetValue() const { return value; }
    void ShowPercent(bool on = true);
    void SetStep(int s) { step = s < 0 ? 0 : s; }

    // Never cached: the font may have changed.
    void GetPreferredSize(SizeRequest& req) override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;

    [[nodiscard]] int ValueToPixel(int v) const;
    [[nodiscard]] int PixelToValue(int p) const;
    [[nodiscard]] int RoundToStep(int v) const;
    // A tenth of the range, and never less than 1.
    [[nodiscard]] int PageStep() const;
    [[nodiscard]] int TrackLength() const { return track_length; }
    [[nodiscard]] int ThumbPos() const { return thumb; }

    bool on_mouse(const NativeMouse& m) override;
    void on_timer(int id) override;
    void on_paint(NativePainter& p) override;
    void on_destroy() override { wnd = 0; }

    static constexpr int kThumbWidth = 32;
    static constexpr int kTrackHeight = 16;
    static constexpr int kRepeatTimer = 1;

    bool dragging = false;
    int thumb = 0;            // pixels from the track's left edge
    int value = 0;
    int minimum = 0;
    int range = 100;
    int pressed_value = 0;
    int track_length = 0;
    int grab = 0;
    int direction = 0;        // of the repeat: -1, 0, +1
    int step = 0;             // 0: none
    bool percent = false;

private:
    void Measure();
    void Store(int v);
    bool repeated_ = false;
};
