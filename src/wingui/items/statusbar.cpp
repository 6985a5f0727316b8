/*
 * Draws a frame's one-line status display and keeps its texts current. OStatusBarPane holds the
 * parsed column list and picks what each column says; OStatusBar has the window, turns the columns
 * into rectangles and paints them. A format comes in through ApplyFormat, from the default or from
 * a watched variable, and LayoutPanes makes the panes from it; Update fills in their texts later.
 * Panes hold raw pointers into the column list, so they must be dropped before that list is parsed
 * again or freed. While progress_active is set, painting shows the gauge and skips the panes,
 * whose texts stay as they were.
 */
#include "wingui/items/statusbar.h"

#include <algorithm>

#include "general/callback.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/summary.h"
#include "shell/option_list.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemdraw.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

namespace {

constexpr unsigned kGaugeFlags = DT_NOPREFIX | DT_SINGLELINE;

// The main window a frame's window lies in (0: none).
NativeWnd main_window_of(NativeWnd w) {
    NativeSystem& ns = native();
    for (; w != 0 && ns.exists(w); w = ns.parent(w))
        if (ns.kind(w) == NativeKind::main_window) return w;
    return 0;
}

bool overlaps_x(const NativeRect& a, int left, int right) { return left < a.right && right > a.left; }

}  // namespace

// --- the bar ------------------------------------------------------------------

OStatusBar::OStatusBar(OManager* parent_manager) {
    flags |= WI_NO_TABSTOP;
    AssignItemId();
    SetResourceClass(parent_manager, RC_STATUS_BAR);
    if (parent_manager) parent_manager->AddChild(this, ADD_FILL_WIDTH);
    NativeCreate params;
    params.kind = NativeKind::item;
    params.control_id = id;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
    gauge.flags = kGaugeFlags;
    LayoutPanes(nullptr, true);
}

// Either side may go first: the pane's pointer is cleared here, so its destructor does not delete
// the bar a second time.
OStatusBar::~OStatusBar() {
    if (owner) owner->bar = nullptr;
}

NativeSize OStatusBar::ComputePreferredSize(const SizeRequest& req) {
    const int text = wnd != 0 ? native().line_height(wnd) : 16;
    return {(req.flags & REQ_WIDTH_STRETCHED) ? 1 : req.width, text + 10};
}

void OStatusBar::SetGeometry(const NativeRect& r) {
    if (wnd == 0) return;
    native().set_geometry(wnd, r);
    LayoutPanes(columns, false);
}

// `cols` is kept by pointer and must outlive the panes, or be replaced by a null call first. With
// `rebuild` false the pane objects survive, so a resize moves their rectangles without losing
// their texts.
void OStatusBar::LayoutPanes(const ExtsummList* cols, bool rebuild) {
    if (rebuild) panes.clear();
    columns = cols;
    if (wnd != 0) native().repaint(wnd);
    const NativeSize s = wnd != 0 ? native().client_size(wnd) : NativeSize{};
    gauge.rect = {10, 4, s.cx - 6, s.cy - 4};
    gauge.flags = kGaugeFlags;
    gauge.column = nullptr;
    // The total is a divisor below, so a list without a positive total gives no panes at all.
    if (!cols || cols->columns.empty() || cols->total <= 0) {
        panes.clear();
        return;
    }
    const int usable = s.cx - 16;
    const size_t n = cols->columns.size();
    if (panes.size() != n) {
        panes.resize(n);
        for (auto& p : panes)
            if (!p) p = std::make_unique<StatusPane>();
    }
    int x = 8;
    for (size_t i = 0; i < n; ++i) {
        const ExtsummColumn& col = cols->columns[i];
        StatusPane& p = *panes[i];
        p.column = &col;
        const int left = x + 2;
        // Each column ends at its share of the usable width past the previous end. With a client
        // width of 416 and weights 1 and 3, usable is 400: the first share ends at 108, cut by 6
        // and 3 to 99, and the second pane runs from 110 to 408, cut by 3 to 405.
        int right = static_cast<int>(static_cast<double>(usable) * col.width / cols->total) + x;
        x = right;
        if (i + 1 < n) right -= 6;
        right -= 3;
        p.rect = {left, 4, right, s.cy - 4};
        p.flags = DT_NOPREFIX;
        if (col.flags & EXTSUMM_RIGHT) p.flags |= DT_RIGHT;
        else if (col.flags & EXTSUMM_CENTRE) p.flags |= DT_CENTER;
    }
}

void OStatusBar::SetPaneText(size_t i, std::string_view text) {
    if (i >= panes.size() || panes[i]->text == text) return;
    panes[i]->text = std::string(text);
    if (wnd != 0) native().repaint(wnd);
}

void OStatusBar::SetProgress(std::optional<std::string_view> text, int percent) {
    progress_active = true;
    progress_percent = std::clamp(percent, 0, 100);
    NativeSystem& ns = native();
    if (text && *text != gauge.text) {
        gauge.text = std::string(*text);
        progress_width = wnd != 0 ? ns.text_extent(wnd, gauge.text).cx : 0;
    }
    if (wnd != 0) ns.repaint(wnd);
    if (main_window != 0 && ns.exists(main_window)) {
        if (text && ns.status_text(main_window, 0) != *text) ns.set_status_text(main_window, 0, *text);
        ns.set_status_gauge(main_window, progress_percent);
    }
}

void OStatusBar::EndProgress() {
    progress_active = false;
    // With the text emptied, the next SetProgress that brings a non-empty text sees it as new and
    // measures it again.
    gauge.text.clear();
    progress_width = 0;
    NativeSystem& ns = native();
    if (wnd != 0) ns.repaint(wnd);
    if (main_window != 0 && ns.exists(main_window)) ns.set_status_gauge(main_window, -1);
}

void OStatusBar::on_paint(NativePainter& p) {
    const ItemPaintColors c = PaintColorsOf(*this);
    const NativeSize s = native().client_size(wnd);
    const NativeRect u = p.update_rect();
    p.fill_rect(u, c.background);
    if (u.top <= 0) p.line(0, 0, s.cx, 0, c.top_shadow);
    if (u.bottom >= s.cy) p.line(0, s.cy - 1, s.cx, s.cy - 1, c.bottom_shadow);
    auto sunken = [&](const NativeRect& r) {
        const NativeRect b{r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
        if (u.left <= b.left) p.line(b.left, b.top, b.left, b.bottom, c.bottom_shadow);
        if (u.top <= b.top) p.line(b.left, b.top, b.right, b.top, c.bottom_shadow);
        if (u.right >= b.right) p.line(b.right - 1, b.top, b.right - 1, b.bottom, c.top_shadow);
        if (u.bottom >= b.bottom) p.line(b.left, b.bottom - 1, b.right, b.bottom - 1, c.top_shadow);
    };
    if (progress_active) {
        p.text(gauge.rect, gauge.text, gauge.flags, c.foreground);
        const NativeRect g{gauge.rect.left + progress_width, gauge.rect.top, gauge.rect.right, gauge.rect.bottom};
        // The gauge fills only the room right of the text, and adding 50 rounds to the nearest
        // pixel: 33 percent of 50 gives 1700 / 100 = 17. A text as wide as the bar leaves no room
        // and no fill.
        const int filled = g.width() > 0 ? (progress_percent * g.width() + 50) / 100 : 0;
        if (filled > 0)
            p.fill_rect({g.left, g.top, g.left + filled, g.bottom}, NativeColorOf(item_state().therm_color));
        return;
    }
    for (const auto& pane : panes) {
        const NativeRect& r = pane->rect;
        // The frame lines lie 3 outside the pane's rectangle, so the test is widened by as much;
        // otherwise an update touching only the frame would leave it unpainted.
        if (!overlaps_x(u, r.left - 3, r.right + 3)) continue;
        sunken(r);
        unsigned f = pane->flags;
        // A text wider than its pane starts at its left edge.
        if ((f & DT_CENTER) && p.text_extent(pane->text).cx > r.width()) f &= ~DT_CENTER;
        p.text(r, pane->text, f, c.foreground);
    }
}

// --- the pane ------------------------------------------------------------------

OStatusBarPane::OStatusBarPane(OManager* parent_manager) {
    extsumm_init(columns_);
    bar = new OStatusBar(parent_manager);
    bar->owner = this;
    if (parent_manager) AttachToFrame(*parent_manager);
    if (frame) bar->main_window = main_window_of(frame->FrameWnd());
    ApplyFormat(std::nullopt);
}

OStatusBarPane::~OStatusBarPane() {
    // The watch carries `this` as its data, so it is removed before the object goes. The bar then
    // loses its owner, which keeps its destructor from writing back here, and drops the panes that
    // point into columns_ before the list is freed.
    SetFormatVariable(std::nullopt);
    if (bar) {
        bar->owner = nullptr;
        bar->LayoutPanes(nullptr, true);
        delete bar;
    }
    extsumm_free(columns_);
}

int OStatusBarPane::OnVariable(void* data, callback_event* event) {
    auto* self = static_cast<OStatusBarPane*>(data);
    // Event 1 brings a new value, which may be null; on event 2 no value is read and the default
    // format returns.
    if (event->event == 1) {
        const char* v = static_cast<const char*>(event->data);
        self->ApplyFormat(v ? std::optional<std::string_view>(v) : std::nullopt);
    } else if (event->event == 2) {
        self->ApplyFormat(std::nullopt);
    }
    return 0;
}

void OStatusBarPane::SetFormatVariable(std::optional<std::string_view> name) {
    if (watch) {
        remove_callback(watch);
        watch = nullptr;
    }
    variable.clear();
    if (!name) return;
    variable = std::string(*name);
    watch = add_callback(variable.c_str(), CB_VARIABLE, &OStatusBarPane::OnVariable, this);
    const char* v = get_var(variable);
    ApplyFormat(v ? std::optional<std::string_view>(v) : std::nullopt);
}

void OStatusBarPane::ApplyFormat(std::optional<std::string_view> format) {
    if (!bar) return;
    // The panes point into the column list: they go before it changes.
    bar->LayoutPanes(nullptr, true);
    const std::string_view text = format ? *format : std::string_view("w1,s");
    if (!extsumm_parse(columns_, text)) return;
    bar->LayoutPanes(&columns_, true);
}

void OStatusBarPane::Update(std::uint32_t bits) {
    if (!(bits & 4) || !bar) return;
    msg_folder* folder = frame ? frame->GetFolder() : nullptr;
    for (size_t i = 0; i < bar->panes.size(); ++i) {
        const ExtsummColumn* col = bar->panes[i]->column;
        if (!col) continue;
        if (col->kind == EXTSUMM_F) {
            bar->SetPaneText(i, folder ? format_folder_prompt(*folder, col->text) : std::string());
        } else if (col->kind == EXTSUMM_MESSAGE) {
            const std::string sel = frame ? frame->GetSelection() : std::string();
            // Only the first message of the selection counts: "12-15,20" is cut at the dash to
            // "12", which becomes index 11. A parsed number of 0 or less gives an index below 0
            // and an empty pane.
            const size_t end = sel.find_first_of(" ,-\t");
            const int n = parse_msg_number(std::string_view(sel).substr(0, end)) - 1;
            bar->SetPaneText(i, n < 0 ? std::string() : format_hdr_fmt(n, col->text, false));
        }
    }
}

void OStatusBarPane::ShowProgress(std::string_view text, int percent) {
    if (!bar) return;
    NativeSystem& ns = native();
    // At 0 percent the main window's text is emptied first, so SetProgress finds a difference and
    // writes a non-empty text again.
    if (percent == 0 && bar->main_window != 0 && ns.exists(bar->main_window))
        ns.set_status_text(bar->main_window, 0, "");
    bar->SetProgress(text, percent);
}

void OStatusBarPane::HideProgress() {
    if (bar) bar->EndProgress();
}
