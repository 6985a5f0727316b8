/*
 * Keeps an integer value and the pixel position of a thumb in step with each other. Mouse and
 * timer events become values through PixelToValue or PageStep and go through SetValue, which
 * rounds and clamps them; Store then moves the thumb and asks for a repaint. The conversions
 * depend on track_length, which Measure takes from the window, so it has to be current before a
 * position is interpreted. A press, the moves or timer ticks after it and the release share
 * pressed_value, dragging, direction and repeated_.
 */
#include "wingui/items/slider.h"

#include <algorithm>
#include <climits>
#include <string>

#include "wingui/items/itemdraw.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

namespace {

// Saturates at the int limits, so an extreme result does not wrap to the other sign.
int narrow(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

OSlider::OSlider(OManager* parent_manager, int control_id, std::uint32_t add_flags) {
    flags |= WI_NO_TABSTOP;
    AssignItemId();
    // No class of its own: the parent's resources are its own.
    resource_class = -1;
    if (parent_manager) parent_manager->AddChild(this, add_flags | ADD_FILL_WIDTH);
    NativeCreate params;
    params.kind = NativeKind::item;
    params.control_id = control_id != 0 ? control_id : id;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
    native().set_window_cursor(wnd, NativeCursor::split_h);
}

// Leaves a track of 200 in a window 233 pixels wide, and recomputes the thumb because its position
// scales with the track.
void OSlider::Measure() {
    const NativeSize s = wnd != 0 ? native().client_size(wnd) : NativeSize{};
    // A window narrower than the thumb has no track to move along.
    track_length = std::max(0, s.cx - (kThumbWidth + 1));
    thumb = ValueToPixel(value);
}

// A range of 0 keeps the thumb at the left edge and avoids dividing by zero. Value 25 of 0..100 on
// a track of 200 gives pixel 50.
int OSlider::ValueToPixel(int v) const {
    if (range <= 0) return 0;
    return narrow(static_cast<long long>(v - minimum) * track_length / range);
}

// The result can lie outside the limits, since a click near the left end passes a negative p;
// SetValue clamps it.
int OSlider::PixelToValue(int p) const {
    if (track_length <= 0) return RoundToStep(minimum);
    return RoundToStep(narrow(static_cast<long long>(p) * range / track_length + minimum));
}

int OSlider::RoundToStep(int v) const {
    if (step == 0) return v;
    // Steps count from 0, not from minimum. With step 5, 27 becomes 5 * (29 / 5) = 25 and 28
    // becomes 30.
    return narrow(static_cast<long long>(step) * ((static_cast<long long>(v) + step / 2) / step));
}

int OSlider::PageStep() const { return std::max(1, range / 10); }

void OSlider::SetRange(int lo, int hi) {
    minimum = lo;
    // Reversed limits give a range of 0, which pins the value to `lo`. Store runs even if the
    // value is unchanged, because the thumb's place depends on the range.
    range = std::max(0, narrow(static_cast<long long>(hi) - lo));
    Store(std::clamp(RoundToStep(value), minimum, minimum + range));
}

void OSlider::Store(int v) {
    value = v;
    thumb = ValueToPixel(value);
    if (wnd != 0) native().repaint(wnd);
}

// With limits 0..98 and step 5, 98 rounds to 100 and is brought back to 98.
void OSlider::SetValue(int v) {
    // The limits win over the step.
    v = std::clamp(RoundToStep(v), minimum, minimum + range);
    if (v == value) return;
    Store(v);
}

void OSlider::ShowPercent(bool on) {
    percent = on;
    if (wnd != 0) native().repaint(wnd);
}

void OSlider::GetPreferredSize(SizeRequest& req) {
    const NativeSize s = ComputePreferredSize(req);
    req.width = s.cx;
    req.height = s.cy;
}

NativeSize OSlider::ComputePreferredSize(const SizeRequest& req) {
    const int text = wnd != 0 ? native().line_height(wnd) : 16;
    // Claims only the thumb's width when stretched; a row-column parent then widens the slider
    // through ADD_FILL_WIDTH.
    const int width = (req.flags & REQ_WIDTH_STRETCHED) ? kThumbWidth + padding.cx : req.width;
    return {width, text + kTrackHeight + padding.cy};
}

void OSlider::SetGeometry(const NativeRect& cell) {
    if (wnd == 0) return;
    native().set_geometry(wnd, ApplyMargins(cell));
    // Has to follow set_geometry, as it reads the window's new client size.
    Measure();
}

bool OSlider::on_mouse(const NativeMouse& m) {
    NativeSystem& ns = native();
    switch (m.kind) {
    case NativeMouse::down: {
        if (m.button != 1) return false;
        Measure();
        pressed_value = value;
        repeated_ = false;
        const int x = m.x;
        if (x < thumb) {
            // A page towards the click unless that passes it: then the
            // thumb goes to the click.
            const int v = value - PageStep();
            // Compares the thumb's centre after the page with the click. At value 50 of 0..100,
            // track 200, the thumb is at 100 and a page down centres it on 96: a click at 40
            // pages, while one at 99 goes to PixelToValue(83) = 41.
            if (ValueToPixel(v) + kThumbWidth / 2 >= x) {
                SetValue(v);
                direction = -1;
                repeated_ = true;
                ns.set_timer(wnd, kRepeatTimer, 500);
            } else {
                SetValue(PixelToValue(x - kThumbWidth / 2));
            }
        } else if (x > thumb + kThumbWidth) {
            const int v = value + PageStep();
            if (ValueToPixel(v) + kThumbWidth / 2 <= x) {
                SetValue(v);
                direction = 1;
                repeated_ = true;
                ns.set_timer(wnd, kRepeatTimer, 500);
            } else {
                SetValue(PixelToValue(x - kThumbWidth / 2));
            }
        } else {
            ns.capture_mouse(wnd);
            dragging = true;
            // Remembers where on the thumb the pointer took hold, so the thumb does not jump when
            // the drag starts.
            grab = x - thumb;
            direction = 0;
        }
        return true;
    }
    case NativeMouse::move: {
        if (!dragging) return false;
        const int p = std::clamp(m.x - grab, 0, track_length);
        const int v = PixelToValue(p);
        if (v != value) SetValue(v);
        return true;
    }
    case NativeMouse::up: {
        if (m.button != 1) return false;
        if (repeated_) {
            ns.kill_timer(wnd, kRepeatTimer);
            repeated_ = false;
            direction = 0;
        }
        if (dragging) {
            ns.release_mouse();
            dragging = false;
        }
        // The parent is told once per press, and not at all if the value ended where it began.
        if (value != pressed_value) {
            pressed_value = value;
            SendCommandToParent(NC_SETFOCUS);
        }
        return true;
    }
    case NativeMouse::double_click: return false;
    }
    return false;
}

void OSlider::on_timer(int timer_id) {
    // A tick that arrives after the release finds direction 0 and does nothing.
    if (timer_id != kRepeatTimer || direction == 0) return;
    SetValue(narrow(static_cast<long long>(value) + static_cast<long long>(direction) * PageStep()));
    native().set_timer(wnd, kRepeatTimer, 100);
}

void OSlider::on_paint(NativePainter& p) {
    Measure();
    const ItemPaintColors c = PaintColorsOf(*this);
    const NativeSize s = native().client_size(wnd);
    p.fill_rect({0, 0, s.cx, s.cy}, c.background);
    const int top = s.cy - kTrackHeight;
    Draw3DFrame(p, {0, top, s.cx, s.cy}, false, c, 0xFFFFFF);
    const NativeRect t{thumb, top, thumb + kThumbWidth, s.cy};
    Draw3DFrame(p, t, true, c, 0xC0C0C0);
    const int centre = thumb + kThumbWidth / 2;
    p.line(centre - 1, t.top + 2, centre - 1, t.bottom - 2, c.bottom_shadow);
    p.line(centre, t.top + 2, centre, t.bottom - 2, c.top_shadow);
    const std::string caption = std::to_string(value) + (percent ? "%" : "");
    const NativeSize e = p.text_extent(caption);
    // The right half rounds up so that an odd width is kept whole: 21 pixels span centre - 10 to
    // centre + 11.
    p.text({centre - e.cx / 2, 0, centre + (e.cx + 1) / 2, e.cy}, caption, DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP,
           c.foreground);
}
