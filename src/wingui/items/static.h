#pragma once
// The label of every frame: a text, a text of several lines, or one of the
// standard icons (a question mark, a warning ...), which the desktop
// theme draws, else the program's own image of it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wingui/items/winitem.h"

// Style bits of a label (the classic static styles).
inline constexpr std::uint32_t SS_LEFT = 0x0;
inline constexpr std::uint32_t SS_CENTER = 0x1;
inline constexpr std::uint32_t SS_RIGHT = 0x2;
inline constexpr std::uint32_t SS_ICON = 0x3;

class OStatic : public WinItem, public NativeEvents {
public:
    // Takes the next item id, resolves class Label, joins `parent` (its
    // height centred in a row unless the style aligns or is an icon), and
    // makes the label with `text`, else the item's own text.  A label whose
    // own text (its resources' or its id's, never a text given) begins with
    // "std_" shows that standard icon.
    OStatic(OManager* parent_manager, std::optional<std::string_view> text, std::uint32_t style,
            int control_id, std::uint32_t add_flags);
    // No text: the item's own.
    OStatic(OManager* parent_manager, std::nullptr_t, std::uint32_t style, int control_id, std::uint32_t add_flags)
        : OStatic(parent_manager, std::optional<std::string_view>(), style, control_id, add_flags) {}
    ~OStatic() override;

    // "question", "application", "hand", "exclamation", "asterisk"; any
    // other name shows nothing.  False then.
    bool SetStandardIcon(std::string_view name);

    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    void SetText(std::string_view text) override;
    void on_destroy() override { wnd = 0; }

    [[nodiscard]] const std::string& Text() const { return text_; }
    [[nodiscard]] NativeImage Icon() const { return icon_; }

    std::uint32_t style = 0;

private:
    std::string text_;
    NativeImage icon_ = 0;
};

// The theme's name and our own image file (below the library directory's
// "icons") of a standard icon; false for a name that is none.
bool StandardIconNames(std::string_view name, std::string& theme_name, std::string& file_name);
