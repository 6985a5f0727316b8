#pragma once
// Pictures in windows: an item that shows the image its label names, and
// the start-up picture, a bordered window of its own in the middle of the
// screen that goes when its time is over or the user presses a key or a
// mouse button.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wingui/items/dib.h"
#include "wingui/items/winitem.h"

// Shows the image named by its label (a file, or one of the program's own
// images; LoadNamedImage) at its own size in the top left corner.  A BMP of
// one bit a pixel shows in the item's colours: set bits in its foreground,
// clear bits in its background.
class OBitmapItem : public WinItem, public NativeEvents {
public:
    // Takes the next item id, joins `parent` with `add_flags` and makes its
    // window; a control id of 0 is the item id.
    OBitmapItem(OManager* parent_manager, int control_id, std::uint32_t add_flags);
    ~OBitmapItem() override;

    // The image's size and the padding; only the padding without an image.
    // The image is loaded the first time, from the item's label.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    // Another image name: the image is loaded again when next measured.
    void SetText(std::string_view text) override;
    void on_paint(NativePainter& painter) override;
    void on_destroy() override { wnd = 0; }

    [[nodiscard]] NativeImage Image() const { return image_; }

private:
    void Load();

    std::optional<std::string> name_;   // set by SetText, else the label
    NativeImage image_ = 0;
    NativeSize size_{0, 0};
    bool loaded_ = false;
};

// The start-up picture.  The application makes it, Create loads the
// picture and makes the window hidden, Show shows it and starts its time;
// it closes itself (the window gone, the picture freed) when the time is
// over, when a key is pressed or a mouse button anywhere but on the
// picture, or when Close is called.  A press on the picture only brings
// its end 3 seconds nearer.
class OSplashWindow final : public NativeEvents {
public:
    OSplashWindow() = default;
    ~OSplashWindow();
    OSplashWindow(const OSplashWindow&) = delete;
    OSplashWindow& operator=(const OSplashWindow&) = delete;

    // Loads the picture at `path` and makes its window, as large as the
    // picture, centred on the screen, hidden; above every other window when
    // `topmost`.  False (and nothing made) when the file is missing or no
    // picture this reader takes.
    [[nodiscard]] bool Create(const std::string& path, bool topmost);
    // Shows the window, paints it at once, and starts the display time of
    // `ms` milliseconds.
    void Show(std::uint32_t ms);
    // Takes the window away and frees the picture; nothing when closed.
    void Close();
    [[nodiscard]] bool IsShown() const { return wnd_ != 0; }

    [[nodiscard]] NativeWnd Wnd() const { return wnd_; }
    [[nodiscard]] NativeWnd PictureWnd() const { return picture_; }
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] const std::vector<NativeColor>& Palette() const { return palette_; }

    void on_paint(NativePainter& painter) override;
    void on_size(int width, int height, int state) override;
    void on_timer(int id) override;
    void on_destroy() override;

private:
    void Shorten(std::chrono::milliseconds by);
    void Watch();
    void Unwatch();

    std::optional<Dib> dib_;
    std::vector<NativeColor> palette_;
    NativeRect source_{0, 0, 0, 0};
    std::string path_;
    NativeWnd wnd_ = 0;       // the bordered window
    NativeWnd picture_ = 0;   // the item window inside that paints
    std::chrono::steady_clock::time_point start_{};
    std::chrono::milliseconds time_{0};
    int key_watch_ = -1;
    int press_watch_ = -1;
};
