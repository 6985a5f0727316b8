#include "wingui/frames/terminal.h"

#include <vterm.h>

#include <algorithm>
#include <utility>

#include "custom/serial_link.h"
#include "wingui/frames/dialup.h"

namespace {

constexpr int kMaxSide = 500;
// libvterm fails on a screen of one column; no window is that narrow.
constexpr int kMinSide = 2;

// A character a cell may show: never a control character, a surrogate or
// a value outside Unicode (the screen's own marks, such as the right half
// of a wide character, are such values).
bool printable(std::uint32_t c) {
    return c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) && !(c >= 0xd800 && c < 0xe000) &&
           c <= 0x10ffff;
}

void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// A terminal answers some sequences (a device query, a cursor report);
// these answers would travel back over the line as if the user had typed
// them, so they are dropped.
void drop_output(const char* bytes, size_t len, void* user) {
    (void)bytes, (void)len, (void)user;
}

NativeColor to_native(const VTermScreen* screen, VTermColor c) {
    vterm_screen_convert_color_to_rgb(screen, &c);
    return (NativeColor{c.rgb.red} << 16) | (NativeColor{c.rgb.green} << 8) | c.rgb.blue;
}

constexpr std::uint32_t kTextFlags = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

}  // namespace

// --- the screen ------------------------------------------------------------

TerminalScreen::TerminalScreen(int rows, int cols)
    : rows_(std::clamp(rows, kMinSide, kMaxSide)), cols_(std::clamp(cols, kMinSide, kMaxSide)) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, drop_output, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() {
    vterm_free(vt_);
}

void TerminalScreen::Feed(std::string_view bytes) {
    // A read of the line may end inside a character; the screen would show
    // both halves as bad characters, so the start of one is kept for the
    // next read.
    std::string data = std::exchange(partial_, {});
    data.append(bytes);
    std::size_t lead = data.size();
    for (std::size_t back = 1; back <= 3 && back <= data.size(); ++back) {
        const auto c = static_cast<unsigned char>(data[data.size() - back]);
        if ((c & 0xc0) == 0x80) continue;   // a continuation byte
        const std::size_t need = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        if (need > back && c < 0xf8) lead = data.size() - back;
        break;
    }
    partial_ = data.substr(lead);
    if (lead > 0) (void)vterm_input_write(vt_, data.data(), lead);
}

void TerminalScreen::Resize(int rows, int cols) {
    rows = std::clamp(rows, kMinSide, kMaxSide);
    cols = std::clamp(cols, kMinSide, kMaxSide);
    if (rows == rows_ && cols == cols_) return;
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows_, cols_);
}

TerminalScreen::Cell TerminalScreen::CellAt(int row, int col) const {
    Cell out;
    out.fg = kForeground;
    out.bg = kBackground;
    VTermScreenCell c{};
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_ ||
        !vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) {
        out.text = " ";
        return out;
    }
    if (c.chars[0] == 0) {
        out.text = " ";
    } else if (printable(c.chars[0])) {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
            if (printable(c.chars[i])) append_utf8(out.text, c.chars[i]);
    }
    // else: the right half of a wide character, drawn by its left half.
    if (!VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) out.fg = to_native(screen_, c.fg);
    if (!VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) out.bg = to_native(screen_, c.bg);
    if (c.attrs.reverse) std::swap(out.fg, out.bg);
    out.bold = c.attrs.bold != 0;
    return out;
}

std::string TerminalScreen::Text() const {
    std::string out;
    std::size_t keep = 0;   // the length up to the last row with text
    for (int r = 0; r < rows_; ++r) {
        std::string line;
        for (int c = 0; c < cols_; ++c) line += CellAt(r, c).text;
        line.erase(line.find_last_not_of(' ') + 1);
        if (r > 0) out += '\n';
        out += line;
        if (!line.empty()) keep = out.size();
    }
    out.resize(keep);
    return out;
}

// --- the child that shows it -----------------------------------------------

OTerminal::OTerminal(NativeWnd parent) : parent_(parent) {
    NativeSystem& ns = native();
    NativeCreate c;
    c.kind = NativeKind::item;
    c.parent = parent;
    c.text = "Orvex Terminal";
    c.name = "terminal";
    wnd_ = ns.create(c);
    if (wnd_ == 0) return;
    ns.set_events(wnd_, this);
    font_ = NativeFont{"Monospace", 9};
    ns.set_font(wnd_, font_);
    cell_w_ = std::max(1, ns.text_extent(wnd_, "M").cx);
    cell_h_ = std::max(1, ns.line_height(wnd_));
    ns.show(wnd_, SHOW_NORMAL);
    Fill();
}

OTerminal::~OTerminal() {
    if (wnd_ != 0) {
        native().set_events(wnd_, nullptr);
        native().destroy(wnd_);
    }
}

void OTerminal::Feed(bool sent, std::string_view bytes) {
    (void)sent;
    screen_.Feed(bytes);
    if (wnd_ == 0) return;
    // Read by screen readers (and the tests) as the screen's text.
    native().set_accessible_text(wnd_, screen_.Text());
    native().repaint(wnd_);
}

void OTerminal::Fill() {
    if (wnd_ == 0 || parent_ == 0) return;
    const NativeSize client = native().client_size(parent_);
    native().set_geometry(wnd_, {0, 0, client.cx, client.cy});
    screen_.Resize(client.cy / cell_h_, client.cx / cell_w_);
}

void OTerminal::on_size(int width, int height, int state) {
    (void)state;
    screen_.Resize(height / cell_h_, width / cell_w_);
}

void OTerminal::on_paint(NativePainter& painter) {
    const NativeSize client = native().client_size(wnd_);
    painter.fill_rect({0, 0, client.cx, client.cy}, TerminalScreen::kBackground);
    painter.set_font(font_);
    bool bold = false;
    const NativeRect dirty = painter.update_rect();
    for (int r = 0; r < screen_.Rows(); ++r) {
        const int top = r * cell_h_;
        if (top >= dirty.bottom || top + cell_h_ <= dirty.top) continue;
        // Runs of cells of one look are drawn as one text.
        int c = 0;
        while (c < screen_.Cols()) {
            const TerminalScreen::Cell first = screen_.CellAt(r, c);
            std::string run = first.text;
            int end = c + 1;
            for (; end < screen_.Cols(); ++end) {
                const TerminalScreen::Cell next = screen_.CellAt(r, end);
                if (next.fg != first.fg || next.bg != first.bg || next.bold != first.bold) break;
                run += next.text;
            }
            const NativeRect cells{c * cell_w_, top, end * cell_w_, top + cell_h_};
            if (first.bg != TerminalScreen::kBackground) painter.fill_rect(cells, first.bg);
            if (run.find_first_not_of(' ') != std::string::npos) {
                if (first.bold != bold) {
                    bold = first.bold;
                    NativeFont f = font_;
                    f.weight = bold ? 700 : 400;
                    painter.set_font(f);
                }
                painter.text(cells, run, kTextFlags, first.fg);
            }
            c = end;
        }
    }
}

// --- the window ------------------------------------------------------------

OTerminalWnd::OTerminalWnd() {
    NativeSystem& ns = native();
    NativeCreate c;
    c.kind = NativeKind::top_level;
    c.text = "Orvex Terminal";
    c.name = "terminal-window";
    wnd_ = ns.create(c);
    if (wnd_ == 0) return;
    ns.set_events(wnd_, this);
    ns.set_geometry(wnd_, {20, 20, 320, 220});
    comm_ = std::make_unique<OTerminal>(wnd_);
}

OTerminalWnd::~OTerminalWnd() {
    dial_dlg_.reset();
    comm_.reset();
    if (wnd_ != 0) {
        native().set_events(wnd_, nullptr);
        native().destroy(wnd_);
    }
}

void OTerminalWnd::Show(bool shown) {
    if (wnd_ == 0) return;
    native().show(wnd_, shown ? SHOW_NORMAL : SHOW_HIDE);
    if (shown && comm_) comm_->Fill();
}

void OTerminalWnd::on_size(int width, int height, int state) {
    (void)width, (void)height, (void)state;
    if (comm_) comm_->Fill();
}

void OTerminalWnd::on_close() {
    // Hidden, never destroyed by the user: the link shows it again.
    serial_terminal_hide();
}

ODialupDlg* OTerminalWnd::DialDlg() const {
    return dial_dlg_ && dial_dlg_->Wnd() != 0 ? dial_dlg_.get() : nullptr;
}

void OTerminalWnd::OpenDialDlg() {
    if (DialDlg()) return;
    dial_dlg_ = std::make_unique<ODialupDlg>(wnd_);
}

void OTerminalWnd::CloseDialDlg() {
    if (dial_dlg_) dial_dlg_->Close();
}
