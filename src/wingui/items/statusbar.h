#pragma once
// A frame's status line.  Its panes are the columns of a format the user
// may change (an engine variable holds it, in the column-list grammar of
// the summaries' header bar): weights share the width, "f" columns show the
// folder's status, "m" columns the first selected message's summary, "s"
// columns stay empty.  While a task runs the bar shows a gauge instead.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/folder/summary_layout.h"
#include "wingui/items/frameitem.h"
#include "wingui/items/winitem.h"

struct callback_record;
struct callback_event;
class OStatusBarPane;

struct StatusPane {
    std::string text;
    const ExtsummColumn* column = nullptr;   // none for the gauge
    NativeRect rect;
    unsigned flags = DT_NOPREFIX;
};

class OStatusBar : public WinItem, public NativeEvents {
public:
    // Takes the next item id, resolves class StatusBar and joins `parent`
    // filling its width; no panes until a format is laid out.
    explicit OStatusBar(OManager* parent_manager);
    ~OStatusBar() override;

    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    // Moves the window there (no margin) and places the panes again.
    void SetGeometry(const NativeRect& r) override;

    // Makes the panes of `cols` (null: none) anew, or only places them
    // again (`rebuild` false), keeping their texts.
    void LayoutPanes(const ExtsummList* cols, bool rebuild);
    // The gauge alone, `percent` of it filled, with `text` at its left
    // (none: the text it has).
    void SetProgress(std::optional<std::string_view> text, int percent);
    void EndProgress();
    // A pane's text; the window repaints when it changed.
    void SetPaneText(size_t i, std::string_view text);

    void on_paint(NativePainter& p) override;
    void on_destroy() override { wnd = 0; }

    StatusPane gauge;
    std::vector<std::unique_ptr<StatusPane>> panes;
    bool progress_active = false;
    int progress_width = 0;
    int progress_percent = 0;
    const ExtsummList* columns = nullptr;
    // The application's main window, whose status panes follow the
    // progress (0: none).
    NativeWnd main_window = 0;
    OStatusBarPane* owner = nullptr;
};

class OStatusBarPane : public OFrameItem {
public:
    // Makes the bar in `parent`, joins the parent's frame and shows the
    // default format.
    explicit OStatusBarPane(OManager* parent_manager);
    ~OStatusBarPane() override;

    // Watches the variable `name` (none: no variable) and applies its
    // value; each later change of it applies the new value.
    void SetFormatVariable(std::optional<std::string_view> name);
    void SetFormatVariable(std::nullptr_t) { SetFormatVariable(std::optional<std::string_view>()); }
    // `format` (none: "w1,s"); a format that does not parse leaves no
    // panes.
    void ApplyFormat(std::optional<std::string_view> format);
    void ApplyFormat(std::nullptr_t) { ApplyFormat(std::optional<std::string_view>()); }
    void Update(std::uint32_t bits) override;
    void ShowProgress(std::string_view text, int percent);
    void HideProgress();

    [[nodiscard]] OStatusBar* Bar() const { return bar; }
    [[nodiscard]] const std::string& Variable() const { return variable; }

    OStatusBar* bar = nullptr;   // a child of the parent manager; null once it went

private:
    static int OnVariable(void* data, callback_event* event);
    std::string variable;
    callback_record* watch = nullptr;
    ExtsummList columns_;
};
