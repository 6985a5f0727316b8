/*
 * Runs three modal dialogs for a synchronisation and hands their answers back as plain values: an
 * index, a three-way code or a yes/no. syncdlg_install puts one lambda for each into the window
 * state's dialog table; a call builds the dialog on the stack, runs it and turns its end code into
 * the answer. The preview formats its rows once into entries_, and marking then edits those lines
 * together with the rows' action flags, so list, flags and count stay in step.
 */
#include "wingui/windows/syncdlg.h"

#include <algorithm>
#include <utility>

#include "general/strfmt.h"
#include "shell/front_end.h"
#include "syncstore/mmsg.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/gui_state.h"

namespace {

// No frame gives window 0, so the dialogs can also be built without a current frame.
NativeWnd OwnerOf(const OFrame* parent) { return parent ? parent->GetWnd() : 0; }

// These dialogs stand in the middle of the screen, whichever window
// they belong to.
void CentreOnScreen(NativeWnd w) {
    NativeSystem& ns = native();
    const NativeRect r = ns.geometry(w);
    const NativeSize screen = ns.screen_size();
    // A window larger than the screen would get a negative offset; 0 keeps its top left corner in
    // view. A width of 400 on a screen of 1000 gives (1000 - 400) / 2 = 300.
    const int left = std::max(0, (screen.cx - r.width()) / 2);
    const int top = std::max(0, (screen.cy - r.height()) / 2);
    ns.set_geometry(w, {left, top, left + r.width(), top + r.height()});
}

// A label shows one line: a text wider than the label is broken at the
// blanks into lines that fit (its height holds them).
void WrapLabel(NativeWnd label) {
    NativeSystem& ns = native();
    const int width = ns.geometry(label).width();
    const std::string text = ns.text(label);
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t blank = text.find(' ', at);
        const std::string word = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? text.size() : blank + 1;
        const std::string longer = line.empty() ? word : line + ' ' + word;
        // A line is closed only when it holds something, so a word wider than the label stands
        // unbroken on its own line, with no empty line before it. If "one two" fits but "one two
        // three" does not, the result is "one two", a line end and "three".
        if (!line.empty() && ns.text_extent(label, longer).cx > width) {
            out += line + '\n';
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is still pending when the loop ends, so it is added here.
    ns.set_text(label, out + line);
}

// A description keeps the line ends it was stored with; the field wants
// LF alone.
std::string FieldText(std::string_view text) {
    // Only a CR directly before an LF is dropped; a lone CR, or one at the very end, stays. The
    // bounds test comes before text[i + 1] is read.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
    return out;
}

struct KindColumns {
    char pc;
    const char* direction;
    char host;
};
// The row's kind is the index here, so the order of the entries is part of their meaning: kind 0
// shows R, Del and a blank, kind 5 shows H, <-- and H.
constexpr KindColumns kKinds[] = {
    {'R', "Del", ' '}, {' ', "Del", 'R'}, {'H', "-->", 'H'}, {'R', "-->", ' '},
    {'U', "-->", ' '}, {'H', "<--", 'H'}, {' ', "<--", 'R'}, {' ', "<--", 'U'},
};
constexpr KindColumns kInvalidKind = {'*', "***", '*'};

// Must hold before kKinds is indexed with the kind.
bool KnownKind(int kind) { return kind >= 0 && kind < static_cast<int>(std::size(kKinds)); }
// The flag is reached through a pointer; a row without one counts as unmarked.
bool Marked(const SyncPreviewRow& row) { return row.act && *row.act; }

}  // namespace

// --- choosing the scenario --------------------------------------------

OSyncSelectDialog::OSyncSelectDialog(OFrame* parent, const ScenarioList& list, int* index)
    : ODialog(kTemplate, OwnerOf(parent)), list_(list), index_(index) {}

bool OSyncSelectDialog::OnInitDialog() {
    CentreOnScreen(Wnd());
    std::vector<std::string> names;
    names.reserve(list_.size());
    for (const SyncScenario& s : list_) names.push_back(s.Name);
    // The names go in the order of list_, because the handlers below use the list's row number as
    // an index into list_.
    native().list_set_items(Control(kList), names);
    native().set_text(Control(kDescription), "");
    return true;
}

bool OSyncSelectDialog::OnControl(int id, int code) {
    if (id == kList && code == NC_SELCHANGE) {
        OnSelchangeList();
        return true;
    }
    if (id == kList && code == NC_DBLCLK) {
        OnDblclkList();
        return true;
    }
    if (id == kHelp && code == NC_CLICKED) {
        (void)gui_show_help("Synchronizing Your Mailboxes", 2);
        return true;
    }
    return ODialog::OnControl(id, code);
}

void OSyncSelectDialog::OnSelchangeList() {
    const int sel = native().list_current(Control(kList));
    // A negative row means that nothing is selected; the description is then emptied and the
    // Synchronize button disabled.
    const bool chosen = sel >= 0 && static_cast<size_t>(sel) < list_.size();
    native().set_text(Control(kDescription),
                      chosen ? FieldText(list_[static_cast<size_t>(sel)].Description) : "");
    native().enable(Control(kSynchronize), chosen);
}

// Without a selection there is nothing to choose, and the dialog stays.
void OSyncSelectDialog::OnOK() {
    const int sel = native().list_current(Control(kList));
    if (sel < 0 || static_cast<size_t>(sel) >= list_.size()) return;
    // Written only on this path, so a cancelled dialog leaves the caller's index as it was.
    if (index_) *index_ = sel;
    EndDialog(ID_OK);
}

// Going through OnOK gives a double click the same check of the row as the button.
void OSyncSelectDialog::OnDblclkList() { OnOK(); }

// --- preview or not -----------------------------------------------------

OSyncConfirmDialog::OSyncConfirmDialog(OFrame* parent) : ODialog(kTemplate, OwnerOf(parent)) {}

bool OSyncConfirmDialog::OnInitDialog() {
    CentreOnScreen(Wnd());
    WrapLabel(Control(kPreviewText));
    return true;
}

bool OSyncConfirmDialog::OnControl(int id, int code) {
    // This button's id is neither ID_OK nor ID_CANCEL, so the dialog is ended here with the id
    // itself as its result. kPreview is ID_OK and is left to ODialog.
    if (id == kSynchronize && code == NC_CLICKED) {
        EndDialog(kSynchronize);
        return true;
    }
    return ODialog::OnControl(id, code);
}

// --- the preview ----------------------------------------------------------

std::optional<std::string> SyncRowSummary(const SyncPreviewRow& row) {
    // The message number is an index into the source's messages. A row without a source, with a
    // number out of range or with an empty slot gives no summary, which SyncPreviewLine turns into
    // the invalid-record line.
    if (!row.source || row.msg < 0 || static_cast<size_t>(row.msg) >= row.source->messages.size())
        return std::nullopt;
    mmsg_obj* m = row.source->messages[static_cast<size_t>(row.msg)];
    if (!m) return std::nullopt;
    std::string out;
    spSend(m, m_mmsg_Summary, std::string_view{}, &out);
    return out;
}

std::string SyncPreviewLine(const SyncPreviewRow& row, const std::optional<std::string>& summary) {
    // Both conditions are settled first, so the table is indexed and the summary dereferenced only
    // for a good row.
    const bool valid = KnownKind(row.kind) && summary;
    const KindColumns& k = valid ? kKinds[row.kind] : kInvalidKind;
    const std::uint32_t size = valid ? row.size : 0;
    std::string text = valid ? *summary : "*** Invalid difference record ***";
    // The summary comes from the message: a tab would move the columns,
    // and any other control character is no text to show.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = ' ';
    // The mark must stay the first character, since MarkSelected rewrites only line[0]. The size
    // is cut to whole KB with a minimum of 1: 5000 bytes show as 4, and 300 bytes as 1.
    return str_format("%c\t%c\t%s\t%c\t%4lu\t%s", Marked(row) ? '+' : ' ', k.pc, k.direction, k.host,
                      static_cast<unsigned long>(std::max<std::uint32_t>(size / 1024, 1)), text.c_str());
}

std::string SyncMarkedCountText(const std::vector<SyncPreviewRow>& rows) {
    long count = 0;
    unsigned long kb = 0;
    for (const SyncPreviewRow& r : rows)
        if (Marked(r)) {
            ++count;
            // Each size is cut to whole KB before it is added, without the minimum of 1 that the
            // line shows: marked rows of 300 and 5000 bytes give "(2 messages selected, 4 K)".
            kb += r.size / 1024;
        }
    return str_format("(%ld message%s selected, %lu K)", count, count == 1 ? "" : "s", kb);
}

OSyncPreviewDialog::OSyncPreviewDialog(OFrame* parent, std::vector<SyncPreviewRow>& rows,
                                       SyncSummarySource summary)
    : ODialog(kTemplate, OwnerOf(parent)), rows_(rows), summary_(std::move(summary)) {}

bool OSyncPreviewDialog::OnInitDialog() {
    NativeSystem& ns = native();
    CentreOnScreen(Wnd());
    const NativeWnd list = Control(kList);
    std::vector<int> stops;
    // One stop for each of the six tab-separated columns of SyncPreviewLine, converted from dialog
    // units by MapDialogRect. A column added to the line needs a stop here.
    for (const int units : {0, 12, 24, 40, 64, 90}) stops.push_back(MapDialogRect(0, 0, units, 0).width());
    ns.list_set_tab_stops(list, stops);
    gui_print_status("Fetching message summaries...");
    entry_map_.clear();
    entries_.clear();
    entry_map_.reserve(rows_.size());
    entries_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Entry and row numbers are equal here, but MarkSelected finds the row through this map,
        // so both vectors must be filled together.
        entry_map_.push_back(static_cast<int>(i));
        // With an empty summary function every row becomes the invalid-record line.
        entries_.push_back(SyncPreviewLine(rows_[i], summary_ ? summary_(rows_[i]) : std::nullopt));
    }
    // One call for the whole list: it may hold tens of thousands of lines.
    ns.list_set_items(list, entries_);
    ShowCount();
    gui_print_status(" ");
    // The wait cursor of the run is set aside while the dialog's loop runs
    // (the dialogs' own turn of the counted cursor), and comes back after.
    ns.beep();
    return true;
}

bool OSyncPreviewDialog::OnControl(int id, int code) {
    if (id == kList && code == NC_SELCHANGE) {
        OnSelchangeList();
        return true;
    }
    if ((id == kMark || id == kUnmark) && code == NC_CLICKED) {
        MarkSelected(id == kMark);
        return true;
    }
    if (id == kHelp && code == NC_CLICKED) {
        (void)gui_show_help("Previewing mailbox synchronization", 2);
        return true;
    }
    return ODialog::OnControl(id, code);
}

// Mark and Unmark can be pressed only while at least one entry is selected.
void OSyncPreviewDialog::OnSelchangeList() { EnableMarking(!native().list_selection(Control(kList)).empty()); }

void OSyncPreviewDialog::MarkSelected(bool on) {
    NativeSystem& ns = native();
    const NativeWnd list = Control(kList);
    bool changed = false;
    for (const int entry : ns.list_selection(list)) {
        if (entry < 0 || static_cast<size_t>(entry) >= entries_.size()) continue;
        SyncPreviewRow& row = rows_[static_cast<size_t>(entry_map_[static_cast<size_t>(entry)])];
        // A row without an action flag cannot be marked, and its line stays as it is.
        if (!row.act) continue;
        *row.act = on;
        std::string& line = entries_[static_cast<size_t>(entry)];
        const char mark = on ? '+' : ' ';
        // An entry that already shows the wanted mark does not count as a change, so marking it
        // again does not refill the list.
        if (!line.empty() && line[0] != mark) {
            line[0] = mark;
            changed = true;
        }
    }
    // The changed lines go back in one call: line by line would cost the
    // list's length for every line.
    if (changed) {
        // Refilling replaces the whole content, so the scroll position is read before and put back
        // after.
        const int top = ns.list_top(list);
        ns.list_set_items(list, entries_);
        ns.list_set_top(list, top);
    }
    // Entry -1 stands for all entries, as in a list box's own selection call. The buttons are then
    // disabled to match the empty selection.
    ns.list_set_selected(list, -1, false);
    ShowCount();
    EnableMarking(false);
}

void OSyncPreviewDialog::OnOK() {
    gui_print_status(" ");
    EndDialog(ID_OK);
}

void OSyncPreviewDialog::OnCancel() {
    gui_print_status(" ");
    EndDialog(ID_CANCEL);
}

void OSyncPreviewDialog::ShowCount() { native().set_text(Control(kCount), SyncMarkedCountText(rows_)); }

void OSyncPreviewDialog::EnableMarking(bool on) {
    native().enable(Control(kMark), on);
    native().enable(Control(kUnmark), on);
}

// --- where the engine asks ----------------------------------------------

void syncdlg_install() {
    WindowDialogs& d = gui_state().dialogs;
    d.sync_select = [](const ScenarioList& list) {
        // Stays -1 unless OnOK stores a row, and any end other than ID_OK answers -1 as well.
        int index = -1;
        OSyncSelectDialog dialog(OFrame::GetCurrent(), list, &index);
        return dialog.DoModal() == ID_OK ? index : -1;
    };
    d.sync_confirm = [](const SyncScenario&) {
        OSyncConfirmDialog dialog(OFrame::GetCurrent());
        // The engine's codes are 0 for preview first, 1 for synchronize at once and -1 for
        // cancelled; closing the dialog in another way falls under the default.
        switch (dialog.DoModal()) {
        case OSyncConfirmDialog::kPreview: return 0;
        case OSyncConfirmDialog::kSynchronize: return 1;
        default: return -1;
        }
    };
    // Marks are written through the rows' flags as the user sets them, not on OK, so false tells
    // the caller not to go on but does not put the flags back.
    d.sync_preview = [](std::vector<SyncPreviewRow>& rows) {
        OSyncPreviewDialog dialog(OFrame::GetCurrent(), rows);
        return dialog.DoModal() == ID_OK;
    };
}
