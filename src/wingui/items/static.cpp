/*
 * Makes a native label that shows text or a standard icon and reports the size it needs. The
 * constructor settles the text before the window exists and sets an icon only afterwards, when
 * there is a window to give it to. The object owns the image in icon_ and frees it on replacement
 * and destruction. SetText and ComputePreferredSize meet in text_: a new text makes the old
 * measurement stale, so the parent has to lay out again.
 */
#include "wingui/items/static.h"

#include <algorithm>

#include "shell/init.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

// Leaves both outputs untouched when the name is unknown; "hand" gives "dialog-error" and
// "std_hand.svg".
bool StandardIconNames(std::string_view name, std::string& theme_name, std::string& file_name) {
    static constexpr struct {
        std::string_view name, theme;
    } kIcons[] = {
        {"question", "dialog-question"},
        {"application", "application-x-executable"},
        {"hand", "dialog-error"},
        {"exclamation", "dialog-warning"},
        {"asterisk", "dialog-information"},
    };
    for (const auto& i : kIcons) {
        if (i.name != name) continue;
        theme_name = std::string(i.theme);
        file_name = "std_" + std::string(i.name) + ".svg";
        return true;
    }
    return false;
}

OStatic::OStatic(OManager* parent_manager, std::optional<std::string_view> text, std::uint32_t label_style,
                 int control_id, std::uint32_t add_flags)
    : style(label_style) {
    flags |= WI_NO_TABSTOP;
    AssignItemId();
    SetResourceClass(parent_manager, RC_LABEL);
    // Read after the id and the resource class are set, since the item's own text is looked up by
    // them. It is kept apart from text_ because the icon test below looks at it even when the
    // caller gave a text.
    const std::string own = GetItemText();
    text_ = text ? std::string(*text) : own;
    if (parent_manager) parent_manager->AddChild(this, add_flags | ((style & 3) ? 0 : ADD_CENTER_CROSS));
    NativeCreate params;
    params.kind = NativeKind::label;
    params.text = text_;
    params.control_id = control_id;
    if (style & WS_BORDER) params.style |= NS_BORDER;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
    if (own.starts_with("std_")) SetStandardIcon(std::string_view(own).substr(4));
}

OStatic::~OStatic() {
    if (icon_ != 0) {
        // The window lets go of the image before it is freed; on_destroy sets wnd to 0, so a
        // window already gone is not touched.
        if (wnd != 0 && native().exists(wnd)) native().set_image(wnd, 0);
        native().free_image(icon_);
    }
}

bool OStatic::SetStandardIcon(std::string_view name) {
    std::string theme, file;
    if (!StandardIconNames(name, theme, file)) return false;
    const std::optional<std::string> lib = search_library_dir("");
    const std::string fallback = lib ? *lib + "/icons/" + file : std::string();
    const NativeImage img = native().theme_image(theme, fallback, {32, 32});
    // A failed load returns before icon_ changes, so the former icon stays.
    if (img == 0) return false;
    if (icon_ != 0) native().free_image(icon_);
    icon_ = img;
    if (wnd != 0) native().set_image(wnd, icon_);
    return true;
}

NativeSize OStatic::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    NativeSize s;
    // An icon is 32 x 32; a centred or right-aligned text is measured as
    // any other, so that it is never cut to an icon's size.
    if ((style & 3) == SS_ICON) {
        s = {32, 32};
    } else if (!text_.empty() && wnd != 0) {
        // A line ends at CR or LF; CR LF ends one line.
        std::string_view rest = text_;
        while (true) {
            const size_t end = rest.find_first_of("\r\n");
            const std::string_view line = rest.substr(0, end);
            const NativeSize e = native().text_extent(wnd, line);
            // The widest line sets the width and the heights add up, so lines of 40 x 16 and 60 x
            // 16 need 60 x 32.
            s.cx = std::max(s.cx, e.cx);
            s.cy += e.cy;
            if (end == std::string_view::npos) break;
            size_t next = end + 1;
            // Skipping the LF keeps "a\r\nb" at two lines; without it an empty third line would be
            // measured between them.
            if (rest[end] == '\r' && next < rest.size() && rest[next] == '\n') ++next;
            rest.remove_prefix(next);
        }
    }
    s.cx += padding.cx;
    s.cy += padding.cy;
    if (style & WS_BORDER) s.cx += 4, s.cy += 4;
    return s;
}

void OStatic::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

void OStatic::SetText(std::string_view text) {
    text_ = std::string(text);
    if (wnd != 0) native().set_text(wnd, text);
    // The size measured for the old text is dropped before the parent is asked to lay out again.
    // An icon already set stays, as the "std_" test runs only in the constructor.
    InvalidatePreferredSize();
    if (parent) parent->InvalidateLayout();
}
