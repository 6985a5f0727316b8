#include "wingui/items/button.h"

#include <algorithm>

#include "wingui/items/gdicache.h"
#include "wingui/items/images.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"

namespace {

// The system colours of the frame drawn around an image button.  The
// desktop's palette fills only a few of the table's entries; the rest keep
// the classic colours (an entry that is still 0 was never set: no desktop
// paints a button's highlight black).
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNHIGHLIGHT = 20;

COLORREF system_colour(int index) {
    const COLORREF c = GetSysColor(index);
    if (c != 0) return c;
    switch (index) {
    case COLOR_BTNFACE: return RgbColor(0xC0, 0xC0, 0xC0);
    case COLOR_BTNSHADOW: return RgbColor(0x80, 0x80, 0x80);
    case COLOR_BTNHIGHLIGHT: return RgbColor(0xFF, 0xFF, 0xFF);
    default: return c;
    }
}

// The resources' colours are red | green << 8 | blue << 16; the painter's
// are 0xRRGGBB.
NativeColor painter_colour(COLORREF c) {
    return static_cast<NativeColor>(RedOf(c)) << 16 | static_cast<NativeColor>(GreenOf(c)) << 8 |
           static_cast<NativeColor>(BlueOf(c));
}

NativeColor sys(int index) { return painter_colour(system_colour(index)); }

int resource_class_of(NativeKind kind) {
    switch (kind) {
    case NativeKind::radio: return RC_RADIO_BUTTON;
    case NativeKind::check: return RC_TOGGLE_BUTTON;
    default: return RC_BUTTON;
    }
}

// The prefix that sizes an image: of the name's last path component.
std::string_view image_base(std::string_view name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

int size_class(std::string_view name) {
    const std::string_view base = image_base(name);
    if (base.starts_with("sm_")) return 0;
    if (base.starts_with("md_")) return 1;
    return 2;
}

// The window that shows the status bar: the main window above `w`.
NativeWnd main_window_of(NativeWnd w) {
    NativeSystem& ns = native();
    for (NativeWnd p = w; p != 0 && ns.exists(p); p = ns.parent(p))
        if (ns.kind(p) == NativeKind::main_window) return p;
    return 0;
}

}  // namespace

OButton::OButton(OManager* parent_manager, std::uint32_t button_style, int given_id, std::uint32_t add_flags)
    : OButton(parent_manager, button_style, given_id, add_flags, NativeKind::button, RC_BUTTON) {}

OButton::OButton(OManager* parent_manager, std::uint32_t button_style, int given_id, std::uint32_t add_flags,
                 NativeKind kind, int rc)
    : style(button_style) {
    AssignItemId();
    const bool automatic = id != -1;
    if (!automatic) id = given_id;
    SetResourceClass(parent_manager, rc);
    NativeCreate params;
    params.kind = kind;
    params.style = style;
    params.control_id = given_id != 0 ? given_id : (id > 0 ? id : 0);
    if (automatic) params.text = GetItemText();
    flags |= WI_PARENT_COLORS;
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

OButton::~OButton() = default;

NativeSize OButton::GetFaceSize() const {
    if (wnd == 0) return {0, 0};
    // What the button shows: an "&" marks the next character, and "&&"
    // is one "&".
    const std::string label = native().text(wnd);
    std::string shown;
    shown.reserve(label.size());
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) ++i;
        shown += label[i];
    }
    return native().text_extent(wnd, shown);
}

NativeSize OButton::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    NativeSize face = GetFaceSize();
    if (IsToggle() || IsRadio()) {
        face.cx = std::max(face.cx, 16);
        face.cy = std::max(face.cy, 16);
        return {face.cx + 30, face.cy + 4};
    }
    return {face.cx + extra.cx, face.cy + extra.cy + 2};
}

void OButton::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

void OButton::SetCheck(int value) {
    checked = value > 0 ? 1 : 0;
    ShowCheck();
}

void OButton::Toggle() {
    checked = checked ? 0 : 1;
    ShowCheck();
}

void OButton::ShowCheck() {
    if (wnd == 0) return;
    const NativeKind k = native().kind(wnd);
    if (k == NativeKind::check || k == NativeKind::radio) native().set_check(wnd, checked != 0);
}

OToggleButton::OToggleButton(OManager* parent_manager, std::uint32_t button_style, int given_id,
                             std::uint32_t add_flags)
    : OButton(parent_manager, button_style, given_id, add_flags, NativeKind::check,
              resource_class_of(NativeKind::check)) {}

ORadioButton::ORadioButton(OManager* parent_manager, std::uint32_t button_style, int given_id,
                           std::uint32_t add_flags)
    : OButton(parent_manager, button_style, given_id, add_flags, NativeKind::radio,
              resource_class_of(NativeKind::radio)) {}

// --- the image button -------------------------------------------------------

OBitmapButton::OBitmapButton(OManager* parent_manager, std::uint32_t button_style, int given_id,
                             std::uint32_t add_flags)
    : OButton(parent_manager, button_style, given_id, add_flags, NativeKind::item, RC_BUTTON) {
    padding = {0, 0};
    margin = {0, 0};
    // The label went to the window as its text; it is the status text.
    if (wnd != 0) {
        status_text = native().text(wnd);
        native().set_text(wnd, "");
    }
}

OBitmapButton::~OBitmapButton() {
    if (tracking && wnd != 0) native().release_mouse();
    if (icon != 0) native().free_image(icon);
}

void OBitmapButton::SetBitmap(std::string_view name) {
    static constexpr NativeSize faces[] = {{16, 15}, {24, 22}, {32, 30}};
    face = faces[size_class(name)];
    if (const NativeImage img = LoadNamedImage(name, face); img != 0) {
        if (icon != 0) native().free_image(icon);
        icon = img;
        image_name = name;
    }
    InvalidatePreferredSize();
    if (wnd != 0) native().repaint(wnd);
}

NativeSize OBitmapButton::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    static constexpr NativeSize sizes[] = {{28, 26}, {36, 34}, {44, 42}};
    return sizes[size_class(image_name)];
}

void OBitmapButton::ShowPressText() {
    const NativeWnd main = main_window_of(wnd);
    if (main == 0) return;
    saved_status_ = native().status_text(main, 0);
    native().set_status_text(main, 0, status_text);
}

void OBitmapButton::RestoreStatusText() {
    const NativeWnd main = main_window_of(wnd);
    if (main != 0) native().set_status_text(main, 0, saved_status_);
}

void OBitmapButton::on_paint(NativePainter& p) {
    if (wnd == 0) return;
    const NativeSize client = native().client_size(wnd);
    if (client.cx <= 0 || client.cy <= 0) return;
    // The item's background: its own colour, else its parent's.
    ColorCache& cache = item_state().colors;
    const ItemResources* r = FindResources();
    const int bg = r && r->HasBackground() ? r->bg_index
                   : parent                ? parent->BackgroundColor()
                                           : cache.FindOrAdd(GetSysColor(COLOR_WINDOW));
    p.fill_rect({0, 0, client.cx, client.cy}, painter_colour(cache.GetRGB(bg)));

    // The frame over the whole button: its edges without the corner
    // pixels, the inside in the button face colour, then the bevel.
    const int fw = client.cx, fh = client.cy;
    const NativeColor edge = sys(COLOR_WINDOWFRAME);
    p.fill_rect({1, 0, fw - 1, 1}, edge);
    p.fill_rect({1, fh - 1, fw - 1, fh}, edge);
    p.fill_rect({0, 1, 1, fh - 1}, edge);
    p.fill_rect({fw - 1, 1, fw, fh - 1}, edge);
    p.fill_rect({1, 1, fw - 1, fh - 1}, sys(COLOR_BTNFACE));
    const NativeColor shadow = sys(COLOR_BTNSHADOW);
    if (pressed) {
        p.fill_rect({1, 1, 2, fh - 1}, shadow);
        p.fill_rect({1, 1, fw - 1, 2}, shadow);
    } else {
        const NativeColor light = sys(COLOR_BTNHIGHLIGHT);
        p.fill_rect({1, 1, fw - 3, 2}, light);
        p.fill_rect({1, 1, 2, fh - 3}, light);
        p.fill_rect({fw - 3, 1, fw - 1, fh - 1}, shadow);
        p.fill_rect({1, fh - 3, fw - 1, fh - 1}, shadow);
    }
    // The face centred, one pixel down and right while pressed.
    const int shift = pressed ? 1 : 0;
    const int l = (client.cx - face.cx) / 2 + shift;
    const int t = (client.cy - face.cy) / 2 + shift;
    DrawFace(p, {l, t, l + face.cx, t + face.cy});
    if (native().focus() == wnd) {
        // The focus rectangle, 3 pixels inside the window.
        const NativeColor c = sys(COLOR_WINDOWFRAME);
        const int x1 = 3, y1 = 3, x2 = client.cx - 3, y2 = client.cy - 3;
        if (x2 > x1 && y2 > y1) {
            p.line(x1, y1, x2, y1, c);
            p.line(x1, y2 - 1, x2, y2 - 1, c);
            p.line(x1, y1, x1, y2, c);
            p.line(x2 - 1, y1, x2 - 1, y2, c);
        }
    }
}

void OBitmapButton::DrawFace(NativePainter& p, const NativeRect& r) {
    if (icon == 0) return;
    const NativeSize s = native().image_size(icon);
    p.image(icon, r.left + (r.width() - s.cx) / 2, r.top);
}

void OBitmapButton::SetPressed(bool on) {
    if (pressed == on) return;
    pressed = on;
    if (wnd != 0) native().repaint(wnd);
}

bool OBitmapButton::on_mouse(const NativeMouse& m) {
    if (wnd == 0 || !native().is_enabled(wnd)) return false;
    const NativeSize client = native().client_size(wnd);
    const bool over = m.x >= 0 && m.y >= 0 && m.x < client.cx && m.y < client.cy;
    switch (m.kind) {
    case NativeMouse::down:
    case NativeMouse::double_click:
        if (m.button != 1) return false;
        tracking = true;
        native().capture_mouse(wnd);
        SetPressed(true);
        return true;
    case NativeMouse::move:
        if (tracking) SetPressed(over);
        return tracking;
    case NativeMouse::up: {
        if (m.button != 1 || !tracking) return false;
        tracking = false;
        native().release_mouse();
        SetPressed(false);
        // The parent may delete this button in its command: nothing after.
        if (over) SendCommandToParent(NC_CLICKED);
        return true;
    }
    }
    return false;
}

bool OBitmapButton::on_key(const NativeKey& key, NativeWnd target) {
    if (target != wnd || key.vk != VK_SPACE || !key.down || key.mods != 0) return false;
    if (!native().is_enabled(wnd)) return false;
    SendCommandToParent(NC_CLICKED);
    return true;
}
