#include "wingui/items/bubble.h"

#include "general/engine_record.h"

namespace {

// The cursor's height: a bubble for a button starts below the cursor.
constexpr int kCursorHeight = 32;

const NativeFont& bubble_font() {
    static const NativeFont font{"", 8};
    return font;
}

}  // namespace

BubbleState& bubble_state() { return ov_state<BubbleState>(); }

// --- the bubble -----------------------------------------------------------

CBubble::CBubble() {
    NativeCreate params;
    params.kind = NativeKind::top_level;
    params.style = NS_POPUP | NS_TOPMOST | NS_TOOL;
    params.name = "bubble";
    wnd = native().create(params);
    native().set_events(wnd, this);
    native().set_font(wnd, bubble_font());
    // Only item windows paint through their receiver.
    NativeCreate inner;
    inner.kind = NativeKind::item;
    inner.parent = wnd;
    inner.name = "bubble-face";
    face = native().create(inner);
    native().set_events(face, this);
    native().set_font(face, bubble_font());
}

CBubble::~CBubble() {
    const NativeWnd w = wnd;
    if (face != 0 && native().exists(face)) native().set_events(face, nullptr);
    wnd = face = 0;
    if (w != 0 && native().exists(w)) {
        native().set_events(w, nullptr);
        native().destroy(w);
    }
}

void CBubble::ShowFor(int id, std::string_view shown, NativePoint at) {
    Hide();
    text = shown;
    current_id = id;
    at_ = at;
    if (wnd == 0) return;
    native().set_text(wnd, text);
    // Placed after the pause: a cursor that only crosses a button on its
    // way elsewhere leaves no bubble flashing behind.
    native().set_timer(wnd, BUBBLE_PLACE_TIMER, BUBBLE_PLACE_MS);
}

void CBubble::Hide() {
    if (wnd == 0) return;
    native().show(wnd, SHOW_HIDE);
    native().kill_timer(wnd, BUBBLE_PLACE_TIMER);
    native().kill_timer(wnd, BUBBLE_DELAY_TIMER);
    delay_running = false;
}

bool CBubble::IsShown() const { return wnd != 0 && native().is_visible(wnd); }

void CBubble::Reveal() {
    native().show(wnd, SHOW_NOACTIVATE);
    shown_once = true;
}

void CBubble::on_timer(int id) {
    if (wnd == 0) return;
    if (id == BUBBLE_PLACE_TIMER) {
        native().kill_timer(wnd, BUBBLE_PLACE_TIMER);
        const NativeSize t = native().text_extent(wnd, text);
        const NativeSize outer = native().window_size_for(wnd, {t.cx + 6, native().line_height(wnd) + 6});
        const int width = outer.cx, height = outer.cy;
        const int left = at_.x < 0 ? -at_.x - width / 2 : at_.x;
        native().set_geometry(wnd, {left, at_.y, left + width, at_.y + height});
        const NativeSize c = native().client_size(wnd);
        if (face != 0) native().set_geometry(face, {0, 0, c.cx, c.cy});
        if (shown_once) {
            Reveal();
        } else if (!delay_running) {
            delay_running = true;
            native().set_timer(wnd, BUBBLE_DELAY_TIMER, BUBBLE_DELAY_MS);
        }
    } else if (id == BUBBLE_DELAY_TIMER) {
        native().kill_timer(wnd, BUBBLE_DELAY_TIMER);
        delay_running = false;
        Reveal();
    }
}

void CBubble::on_paint(NativePainter& painter) {
    if (face == 0) return;
    const NativeSize c = native().client_size(face);
    painter.fill_rect({0, 0, c.cx, c.cy}, BUBBLE_COLOR);
    // The thin black border of a tip window.
    painter.line(0, 0, c.cx, 0, 0x000000);
    painter.line(0, c.cy - 1, c.cx, c.cy - 1, 0x000000);
    painter.line(0, 0, 0, c.cy, 0x000000);
    painter.line(c.cx - 1, 0, c.cx - 1, c.cy, 0x000000);
    painter.set_font(bubble_font());
    painter.text({0, 0, c.cx, c.cy}, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, 0x000000);
}

// --- bars with bubble help ------------------------------------------------

CToolBarEx::CToolBarEx() {
    BubbleState& st = bubble_state();
    if (st.bars++ == 0) {
        st.bubble = std::make_unique<CBubble>();
        // Any key ends the help; the key itself goes on to its window.
        st.key_observer = native().add_key_observer([](const NativeKey&) {
            if (CToolBarEx* t = bubble_state().tracker) t->StopTracking();
            if (CBubble* b = bubble_state().bubble.get()) {
                b->Hide();
                b->shown_once = false;
            }
        });
    }
}

CToolBarEx::~CToolBarEx() {
    BubbleState& st = bubble_state();
    if (st.tracker == this) StopTracking();
    if (--st.bars == 0) {
        native().remove_key_observer(st.key_observer);
        st.key_observer = 0;
        st.bubble.reset();
    }
}

bool CToolBarEx::IsTracking() const { return bubble_state().tracker == this; }

void CToolBarEx::StopTracking() {
    BubbleState& st = bubble_state();
    if (st.tracker != this) return;
    st.tracker = nullptr;
    native().release_mouse();
    st.last_hit = -1;
    if (st.bubble) {
        st.bubble->Hide();
        st.bubble->shown_once = false;
    }
}

void CToolBarEx::TrackMove(NativePoint p) {
    BubbleState& st = bubble_state();
    const NativeWnd bar = BarWnd();
    if (bar == 0 || !st.bubble) return;
    auto show_for = [&](int index) {
        const int id = GetItemID(index);
        std::string text = GetTipText(id);
        // A text of two lines is the status prompt and then the tip.
        if (const size_t nl = text.find('\n'); nl != std::string::npos) text.erase(0, nl + 1);
        NativePoint at = native().to_screen(bar, p);
        at.y += kCursorHeight / 2;
        st.bubble->ShowFor(id, text, at);
    };
    if (st.tracker != this) {
        if (st.tracker) st.tracker->StopTracking();
        if (OverChild(p)) return;
        st.tracker = this;
        native().capture_mouse(bar);
        st.last_hit = HitTest(p);
        if (st.last_hit != -1) show_for(st.last_hit);
        return;
    }
    const NativeSize c = native().client_size(bar);
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < c.cx && p.y < c.cy;
    if (!inside) {
        // Onto the bubble: it goes, the tracking stays.
        const NativeRect b = native().geometry(st.bubble->wnd);
        const NativePoint s = native().to_screen(bar, p);
        if (st.bubble->IsShown() && s.x >= b.left && s.x < b.right && s.y >= b.top && s.y < b.bottom) {
            st.bubble->Hide();
            st.last_hit = -1;
            return;
        }
        StopTracking();
        return;
    }
    if (OverChild(p)) {
        // The control takes the mouse itself; a later bubble need not wait.
        const bool once = st.bubble->shown_once;
        StopTracking();
        st.bubble->shown_once = once;
        return;
    }
    const int hit = HitTest(p);
    if (hit == st.last_hit) return;
    st.last_hit = hit;
    if (hit == -1) st.bubble->Hide();
    else show_for(hit);
}
