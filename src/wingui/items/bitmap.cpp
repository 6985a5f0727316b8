#include "wingui/items/bitmap.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "wingui/items/images.h"
#include "wingui/items/itemdraw.h"
#include "wingui/items/manager.h"

// --- the bitmap item ------------------------------------------------------

OBitmapItem::OBitmapItem(OManager* parent_manager, int control_id, std::uint32_t add_flags) {
    flags |= WI_NO_TABSTOP;
    AssignItemId();
    SetResourceClass(parent_manager, -1);
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    NativeCreate params;
    params.kind = NativeKind::item;
    params.control_id = control_id != 0 ? control_id : id;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

OBitmapItem::~OBitmapItem() {
    if (image_ != 0) native().free_image(image_);
}

namespace {

// A picture of one bit a pixel shows in the item's colours, whatever its
// colour table says: set bits the foreground, clear bits the background.
NativeImage mono_image(const std::string& name, const WinItem& item) {
    if (name.find('.') == std::string::npos) return 0;
    std::optional<Dib> dib = LoadDIBFile(name);
    if (!dib || dib->bit_count != 1) return 0;
    const ItemPaintColors colors = PaintColorsOf(item);
    const NativeColor entries[2] = {colors.background, colors.foreground};
    const std::size_t entry = dib->header_size == 12 ? 3 : 4;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(dib->colors, 2); ++i) {
        std::uint8_t* p = dib->data.data() + dib->table_offset + i * entry;
        p[0] = static_cast<std::uint8_t>(entries[i]);
        p[1] = static_cast<std::uint8_t>(entries[i] >> 8);
        p[2] = static_cast<std::uint8_t>(entries[i] >> 16);
    }
    return DIBImage(*dib);
}

}  // namespace

void OBitmapItem::Load() {
    loaded_ = true;
    const std::string name = name_ ? *name_ : GetItemText();
    image_ = mono_image(name, *this);
    if (image_ == 0) image_ = LoadNamedImage(name);
    size_ = image_ != 0 ? native().image_size(image_) : NativeSize{0, 0};
}

NativeSize OBitmapItem::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    if (!loaded_) Load();
    return {size_.cx + padding.cx, size_.cy + padding.cy};
}

void OBitmapItem::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

void OBitmapItem::SetText(std::string_view text) {
    name_ = std::string(text);
    if (image_ != 0) native().free_image(image_);
    image_ = 0;
    size_ = {0, 0};
    loaded_ = false;
    InvalidatePreferredSize();
    if (parent) parent->InvalidateLayout();
    if (wnd != 0) native().repaint(wnd);
}

void OBitmapItem::on_paint(NativePainter& painter) {
    if (image_ != 0) painter.image(image_, 0, 0);
}

// --- the start-up picture -------------------------------------------------

namespace {

constexpr int kSplashTimer = 1;
constexpr std::chrono::milliseconds kPressShortens{3000};

}  // namespace

OSplashWindow::~OSplashWindow() { Close(); }

bool OSplashWindow::Create(const std::string& path, bool topmost) {
    Close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::optional<Dib> dib = LoadDIBFile(path);
    if (!dib) return false;
    path_ = path;
    const NativeSize size{DIBWidth(*dib), DIBHeight(*dib)};
    palette_ = CreateDIBPalette(*dib);
    source_ = {0, 0, size.cx, size.cy};
    dib_ = std::move(dib);

    NativeCreate params;
    params.kind = NativeKind::top_level;
    params.style = NS_POPUP | NS_NO_SIZING | NS_NO_MINIMIZE | NS_NO_MAXIMIZE | (topmost ? NS_TOPMOST : 0);
    params.name = "splash";
    wnd_ = native().create(params);
    native().set_events(wnd_, this);
    NativeCreate inner;
    inner.kind = NativeKind::item;
    inner.parent = wnd_;
    inner.name = "splash picture";
    picture_ = native().create(inner);
    native().set_events(picture_, this);

    // The picture fills the window; the window sits in the middle of the
    // screen.
    const NativeSize outer = native().window_size_for(wnd_, size);
    const NativeSize screen = native().screen_size();
    const int left = std::max(0, (screen.cx - outer.cx) / 2), top = std::max(0, (screen.cy - outer.cy) / 2);
    native().set_geometry(wnd_, {left, top, left + outer.cx, top + outer.cy});
    native().set_geometry(picture_, {0, 0, size.cx, size.cy});
    native().show(wnd_, SHOW_HIDE);
    return true;
}

void OSplashWindow::Show(std::uint32_t ms) {
    if (wnd_ == 0) return;
    native().show(wnd_, SHOW_NORMAL);
    native().repaint(picture_);
    start_ = std::chrono::steady_clock::now();
    time_ = std::chrono::milliseconds(ms);
    native().set_timer(wnd_, kSplashTimer, ms);
    Watch();
}

void OSplashWindow::Watch() {
    if (key_watch_ < 0)
        key_watch_ = native().add_key_observer([this](const NativeKey& key) {
            if (!key.down) return;
            if (native().focus() == picture_ || native().active_window() == wnd_)
                Shorten(kPressShortens);
            else
                Close();
        });
    if (press_watch_ < 0)
        press_watch_ = native().add_press_observer([this](NativeWnd target) {
            if (target == wnd_ || target == picture_)
                Shorten(kPressShortens);
            else
                Close();
        });
}

void OSplashWindow::Unwatch() {
    if (key_watch_ >= 0) native().remove_key_observer(std::exchange(key_watch_, -1));
    if (press_watch_ >= 0) native().remove_press_observer(std::exchange(press_watch_, -1));
}

void OSplashWindow::Shorten(std::chrono::milliseconds by) {
    if (wnd_ == 0) return;
    time_ = time_ > by ? time_ - by : std::chrono::milliseconds(0);
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    if (passed >= time_) {
        Close();
        return;
    }
    native().set_timer(wnd_, kSplashTimer, static_cast<std::uint32_t>((time_ - passed).count()));
}

void OSplashWindow::Close() {
    Unwatch();
    if (wnd_ != 0) {
        const NativeWnd w = std::exchange(wnd_, 0);
        picture_ = 0;
        native().kill_timer(w, kSplashTimer);
        native().destroy(w);
    }
    dib_.reset();
    palette_.clear();
}

void OSplashWindow::on_paint(NativePainter& painter) {
    if (!dib_ || picture_ == 0) return;
    const NativeSize client = native().client_size(picture_);
    (void)PaintDIB(painter, {0, 0, client.cx, client.cy}, *dib_, source_);
}

void OSplashWindow::on_size(int width, int height, int state) {
    (void)state;
    if (picture_ != 0) native().set_geometry(picture_, {0, 0, width, height});
}

void OSplashWindow::on_timer(int id) {
    if (id == kSplashTimer) Close();
}

void OSplashWindow::on_destroy() {
    // The window goes by other hands (the end of the program): nothing of
    // it is touched again.
    if (wnd_ != 0) {
        wnd_ = picture_ = 0;
        Unwatch();
    }
}
