#include "wingui/frames/pager.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "general/catalog.h"
#include "general/except.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/paths.h"
#include "shell/refresh.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/mainfrm.h"
#include "wingui/items/bigedit.h"
#include "wingui/items/edit.h"
#include "wingui/items/outpane.h"

OPagerFrame::OPagerFrame(int frame_type, int resource_id) : OFrame(frame_type, resource_id) {}

OPagerFrame::~OPagerFrame() { buffer.Free(); }

void OPagerFrame::Popup() {
    Show();
    OFrameWindow* modal = gui_state().modal_window;
    if (modal && window && modal != window && !IsDeleted(this)) (void)window->RunModalLoop();
}

PagerWindowMakers& pager_window_makers() { return gui_state().pager_makers; }

namespace {

// --- text and message windows (types 0 to 3) -------------------------------

OPagerFrame* frame_of(const Pager& pager) {
    auto* f = static_cast<OPagerFrame*>(pager.frame);
    return f && !OFrame::IsDeleted(f) ? f : nullptr;
}

bool help_type(const Pager& pager) { return pager.row->type == PAGER_HELP || pager.row->type == PAGER_HELP_OPTIONS; }

// The caption of a text window; empty: the frame keeps its own.
std::string text_window_caption(const Pager& pager) {
    if (help_type(pager)) return "Help";
    if (!pager.title.empty()) return pager.title;
    if (!pager.caption.empty()) return pager.caption;
    if (!pager.file.empty()) return abbrev_path(pager.file);
    if (!(pager.flags & PAGER_EDITABLE)) return "Output";
    return {};
}

OPagerFrame* make_window(const Pager& pager) {
    const PagerWindowMakers& makers = gui_state().pager_makers;
    if (pager.row->type == PAGER_MESSAGE) {
        OPagerFrame* f = makers.message_window((pager.flags & PAGER_NEW_WINDOW) != 0);
        if (f) f->EnsurePanes();
        return f;
    }
    if (pager.row->type == PAGER_LISTING)
        if (const RefreshHooks& h = refresh_hooks(); h.refresh_folders) h.refresh_folders();
    OPagerFrame* f = makers.text_window(pager);
    if (!f) return nullptr;
    f->EnsurePanes();
    if (const std::string caption = text_window_caption(pager); !caption.empty() && f->window)
        f->window->SetTitle(caption);
    if (WinItem* folder_pane = f->FindPane(PAGER_ID_FOLDER_PANE)) {
        folder_pane->SetShown(help_type(pager));
        f->AddPendingUpdate(FU_RELAYOUT);
    }
    return f;
}

int window_open(Pager& pager) {
    pager.frame = nullptr;
    const PagerWindowMakers& makers = gui_state().pager_makers;
    const bool has_maker = pager.row->type == PAGER_MESSAGE ? bool(makers.message_window) : bool(makers.text_window);
    if (!has_maker) {
        pager.flags |= PAGER_TERMINAL;
        return 0;
    }
    OPagerFrame* f = nullptr;
    try {
        f = make_window(pager);
    } catch (const except_error& e) {
        error_message(MSG_ERROR, "The window for the text could not be made: %s", e.name().c_str());
    } catch (const std::bad_alloc&) {
        error_message(MSG_ERROR, "The window for the text could not be made: out of memory");
    }
    if (!f) {
        pager.flags |= PAGER_FAILED | PAGER_NO_OUTPUT;
        return 0;
    }
    f->buffer.Free();
    pager.frame = f;
    return 0;
}

int window_write(Pager& pager, std::string_view text) {
    OPagerFrame* f = frame_of(pager);
    if (!f) return -1;
    if (f->buffer.Length() + text.size() > f->text_limit) {
        f->buffer.AppendText(str_format(CATMSG(22350), static_cast<unsigned long>(f->buffer.Length())));
        return -1;
    }
    f->buffer.AppendText(text);
    return 0;
}

int window_close(Pager& pager) {
    OPagerFrame* f = frame_of(pager);
    pager.frame = nullptr;
    if (!f) return 0;
    // The pane gets the buffer whole, whatever its size: nothing of an
    // earlier text stays in place of the new one.
    if (OEdit* pane = f->text_pane) {
        f->buffer.StoreToItem(*pane);
        pane->SetModified(false);
        if (auto* big = dynamic_cast<OBigEdit*>(pane)) big->GoToTop();
    }
    f->buffer.Free();
    f->Popup();
    return 0;
}

// --- the output pane (types 4, 5 and 7) --------------------------------------

bool output_pane_listed() {
    const char* panes = get_var("main_panes");
    // An empty list shows every pane of the main frame, the output pane too.
    if (!panes || !*panes) return true;
    return lists_intersect(panes, "output", " \t,");
}

int output_open(Pager& pager) {
    if (pager.row->type != PAGER_PANE && !output_pane_listed()) {
        pager_init(pager, PAGER_LISTING);
        return 0;
    }
    gui_state().pager_rows[&pager] = PagerRowState{};
    return 0;
}

int output_write(Pager& pager, std::string_view text) {
    gui_state().pager_rows[&pager].collected.AppendBytes(text);
    return 0;
}

int output_close(Pager& pager) {
    GuiState& g = gui_state();
    auto it = g.pager_rows.find(&pager);
    if (it == g.pager_rows.end()) return 0;
    // The main frame's pane takes the text in place of its own; another
    // main frame gets it appended, and before there is one it is kept.
    if (OOutputPane* pane = MainOutputPane()) {
        pane->SetText(it->second.collected);
    } else if (g.main_frame && g.api.output_pane) {
        g.api.output_pane(it->second.collected.Text());
    } else {
        g.api.early_output += it->second.collected.Text();
    }
    g.pager_rows.erase(it);
    return 0;
}

// --- the printer (type 6) ------------------------------------------------------

constexpr int tab_width = 8;
constexpr char form_feed = '\f';

bool utf8_start(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The line with its tabs expanded to the stops every 8 characters.
std::string expand_tabs(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    long column = 0;
    for (char c : line) {
        if (c == '\t') {
            const long n = tab_width - column % tab_width;
            out.append(static_cast<size_t>(n), ' ');
            column += n;
            continue;
        }
        out += c;
        if (utf8_start(c)) ++column;
    }
    return out;
}

// Ends the page: the next line printed begins a new one at the top.
void end_page(PagerPrintState& p) {
    p.page_begun = false;
    p.y = p.top;
}

bool print_piece(PagerPrintState& p, std::string_view piece) {
    if (p.page_begun && p.y + p.line_height > p.bottom) end_page(p);
    if (!p.page_begun) {
        if (!native().print_new_page(p.job)) return false;
        p.page_begun = true;
    }
    if (!piece.empty() && !native().print_text(p.job, p.left, p.y, piece)) return false;
    p.y += p.line_height;
    return true;
}

// One line (no line end): every form feed ends the page; the text between
// goes out in pieces of at most a page's width, cut at character starts.
bool print_line(PagerPrintState& p, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t at = 0;
    while (true) {
        const size_t ff = line.find(form_feed, at);
        const std::string text = expand_tabs(line.substr(at, ff == std::string_view::npos ? std::string_view::npos : ff - at));
        const bool after_form_feed = at > 0;
        if (!text.empty() || (!after_form_feed && ff == std::string_view::npos)) {
            size_t start = 0;
            do {
                size_t end = start;
                int chars = 0;
                while (end < text.size() && chars < p.chars_per_line) {
                    ++end;
                    while (end < text.size() && !utf8_start(text[end])) ++end;
                    ++chars;
                }
                if (!print_piece(p, std::string_view(text).substr(start, end - start))) return false;
                start = end;
            } while (start < text.size());
        }
        if (ff == std::string_view::npos) return true;
        end_page(p);
        at = ff + 1;
    }
}

int print_open(Pager& pager) {
    // Failed until the job stands: a write before then is refused.
    pager.flags |= PAGER_FAILED;
    const OFrame* current = OFrame::GetCurrent();
    const NativeFont font{"Courier New", 10, 400};
    // The printer chosen with the print command is used once, as chosen.
    const NativePrinter chosen = std::exchange(gui_state().print_printer, 0);
    const std::string document = str_format("Message%d", pager.number);
    const NativePrintJob job = chosen ? native().print_begin_on(chosen, document, font)
                                      : native().print_begin(current ? current->GetWnd() : 0, document, font);
    if (!job) {
        pager.flags |= PAGER_NO_OUTPUT;
        return 0;
    }
    const NativePrintPage page = native().print_page(job);
    PagerRowState& row = gui_state().pager_rows[&pager];
    row = PagerRowState{};
    PagerPrintState& p = row.print;
    p.job = job;
    p.left = page.dpi_x / 2;
    p.top = page.dpi_y / 2;
    p.bottom = page.page.cy - page.dpi_y / 2;
    p.line_height = std::max(page.line_height, 1);
    p.chars_per_line = std::max((page.page.cx - page.dpi_x) / std::max(page.char_width, 1), 1);
    p.y = p.top;
    pager.print_context = &p;
    pager.flags &= ~PAGER_FAILED;
    return 0;
}

PagerPrintState* print_state(Pager& pager) {
    auto& rows = gui_state().pager_rows;
    auto it = rows.find(&pager);
    return it != rows.end() && it->second.print.job ? &it->second.print : nullptr;
}

int print_write(Pager& pager, std::string_view text) {
    PagerPrintState* p = print_state(pager);
    if ((pager.flags & PAGER_FAILED) || !p) return -1;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string_view::npos; at = nl + 1) {
        std::string line = std::move(p->partial);
        p->partial.clear();
        line.append(text.substr(at, nl - at));
        if (!print_line(*p, line)) {
            pager.flags |= PAGER_FAILED;
            return -1;
        }
    }
    // A line is printed when it is whole (or at the end).
    p->partial.append(text.substr(at));
    return 0;
}

int print_close(Pager& pager) {
    GuiState& g = gui_state();
    pager.print_context = nullptr;
    auto it = g.pager_rows.find(&pager);
    if (it == g.pager_rows.end()) return 0;
    PagerPrintState& p = it->second.print;
    if (p.job) {
        if (!(pager.flags & PAGER_FAILED) && !p.partial.empty() && !print_line(p, p.partial))
            pager.flags |= PAGER_FAILED;
        if (!native().print_end(p.job)) pager.flags |= PAGER_FAILED;
    }
    g.pager_rows.erase(it);
    return 0;
}

constexpr PagerType window_rows[PAGER_TYPES] = {
    {PAGER_HELP, window_open, window_write, window_close, 0},
    {PAGER_HELP_OPTIONS, window_open, window_write, window_close, 0},
    {PAGER_LISTING, window_open, window_write, window_close, 0},
    {PAGER_MESSAGE, window_open, window_write, window_close, 0},
    {PAGER_PROGRAM, output_open, output_write, output_close, 0},
    {PAGER_BINDINGS, output_open, output_write, output_close, 0},
    {PAGER_PRINT, print_open, print_write, print_close, 0},
    {PAGER_PANE, output_open, output_write, output_close, 0},
};

}  // namespace

void pager_install_window_rows() { (void)pager_install_gui_table(window_rows); }
