#pragma once
// The output pane: a read-only multi-line field that the engine's output
// is appended to (gui_print of the windows).  It keeps the most recent
// output: past kMaxText bytes the oldest whole lines go, so a command that
// prints a great deal never makes every later line cost more.

#include <string>
#include <string_view>

#include "wingui/items/winitem.h"

class OOutputPane : public WinItem {
public:
    static constexpr std::size_t kMaxText = 256 * 1024;

    // Makes the pane in `parent`'s window and adds it to `parent` with
    // `add_flags`.
    OOutputPane(OManager& parent, std::uint32_t add_flags);

    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;

    // Appends `text` as it stands (line ends included) and shows the end.
    void AppendText(std::string_view text);
    [[nodiscard]] const std::string& Text() const { return text_; }

private:
    std::string text_;
};
