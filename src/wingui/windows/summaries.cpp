#include "wingui/windows/summaries.h"

#include <algorithm>
#include <utility>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/strfmt.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "shell/task.h"
#include "shell/var_effects.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/windows/colbar.h"
#include "wingui/windows/windows_state.h"

// --- the pane -------------------------------------------------------------

OSummaries::OSummaries(OManager& parent, std::uint32_t add_flags, std::uint32_t second) {
    AttachToFrame(parent);
    header_ = new OHeaderManager(&parent, add_flags, second);
    list_ = new OListBox(header_, WS_VSCROLL | LBS_EXTENDEDSEL | LBS_USETABSTOPS | LBS_NOTIFY, ID_SUMMARIES_LIST,
                         add_flags);
    // The list's font and colours are the summaries' own.
    list_->SetResourceClass(header_, RC_MESSAGE_SUMMARIES);
    header_->SetListBox(list_);
    accept_wnd = list_->GetWnd();
    on_hidden_ = add_callback("hidden", CB_VARIABLE, OnHiddenChanged, this);
    on_format_ = add_callback("summary_fmt", CB_VARIABLE, OnSummaryFormatChanged, this);
    on_columns_ = add_callback("ext_summary_fmt", CB_VARIABLE, OnColumnSpecChanged, this);
    ApplyColumnSpec(get_var("ext_summary_fmt"));
    windows_state().loading_pane = this;
    guiapi_set_loading_view([](msg_folder& folder, int loaded) {
        if (OSummaries* pane = windows_state().loading_pane) pane->ShowLoading(folder, loaded);
    });
}

OSummaries::~OSummaries() {
    if (windows_state().loading_pane == this) windows_state().loading_pane = nullptr;
    remove_callback(on_hidden_);
    remove_callback(on_format_);
    remove_callback(on_columns_);
    // The list may outlive the pane for a moment (its manager deletes it):
    // it must no longer ask the pane for rows.
    if (list_ && list_->GetWnd() && native().exists(list_->GetWnd())) list_->SetSource(nullptr, 0);
}

bool OSummaries::OnCmdMsg(int id, int code) {
    if (id != ID_SUMMARIES_LIST) return false;
    if (code == NC_SELCHANGE) OnSelChange();
    else if (code == NC_DBLCLK) OnDoubleClick();
    else return false;
    return true;
}

void OSummaries::ShowColumns(ExtsummList* columns) { header_->SetColumns(columns); }

void OSummaries::ApplyColumnSpec(const char* layout) {
    if (!layout) return;
    ExtsummList& columns = summary_columns();
    if (!extsumm_parse(columns, layout)) {
        ShowColumns(nullptr);
        return;
    }
    // A list that never had a width lays nothing out: the first listing
    // applies the columns again at the list's real width.
    if (const int width = list_ ? list_->VisibleColumnCount() : 0; width > 0)
        (void)extsumm_summary_fmt(columns, width);
    ShowColumns(&columns);
}

void OSummaries::OnSelChange() {
    msg_folder* folder = frame ? frame->GetFolder() : nullptr;
    if (!folder || !list_) return;
    OFolderDataTable& data = folder_data();
    OMsgGroup group(folder->mf_group.msg_cnt);
    for (int row : list_->GetSelectedIndexes())
        if (const int m = data.RowToMsg(*folder, row); m >= 0) group.Add(m);
    frame->SetSelection(group.GetText());
}

void OSummaries::OnDoubleClick() {
    if (frame) (void)frame->ExecCommand("read", 0);
}

void OSummaries::ShowLoading(msg_folder& folder, int loaded) {
    if (!frame || !list_ || !list_->GetWnd()) return;
    // Which messages are hidden is judged over the whole folder, and a
    // sorted in-box comes in another order: their rows wait for the end.
    if (get_var("hidden") || (&folder == &folder_state().spool_folder && get_var("sort"))) return;
    loaded = std::min(loaded, folder.mf_group.msg_cnt);
    if (loaded <= loading_rows_ && loading_ == &folder) return;
    if (loading_ != &folder) {
        // Lines cached for what the folder's slot held before mean nothing.
        folder_data().FreeSummaries(folder);
        loading_ = &folder;
        loading_rows_ = loaded;
        ApplyColumnSpec(get_var("ext_summary_fmt"));
        list_->SetSource(this, loaded);
    } else {
        list_->InsertRows(loading_rows_, loaded - loading_rows_);
        loading_rows_ = loaded;
    }
    // An update pass after the load reaches this pane whatever the load's
    // outcome (the frame may keep its folder when the load failed).
    if (msg_folder* shown = frame->GetFolder()) folder_data().MarkForUpdate(*shown);
}

std::string OSummaries::row_text(int row) {
    if (loading_) {
        // A load undone meanwhile has fewer messages than were shown.
        msg_folder& f = *loading_;
        if (&f != folder_state().current_folder || row < 0 || row >= loading_rows_ || row >= f.mf_group.msg_cnt)
            return {};
        return folder_data().GetSummary(f, row);
    }
    msg_folder* folder = frame ? frame->GetFolder() : nullptr;
    if (!folder || folder != listed_) return {};
    OFolderDataTable& data = folder_data();
    const int m = data.RowToMsg(*folder, row);
    return m < 0 ? std::string() : data.GetSummary(*folder, m);
}

int OSummaries::OnHiddenChanged(void* data, callback_event* event) {
    (void)data, (void)event;
    if (msg_folder* f = folder_state().current_folder) gui_update_folder(*f, FOLDER_UPDATE_COUNT);
    return 0;
}

int OSummaries::OnSummaryFormatChanged(void* data, callback_event* event) {
    (void)data, (void)event;
    folder_data().MarkAllChanged();
    if (msg_folder* f = folder_state().current_folder) gui_update_folder(*f, FOLDER_UPDATE_COUNT);
    return 0;
}

int OSummaries::OnColumnSpecChanged(void* data, callback_event* event) {
    if (event && event->event == 1) static_cast<OSummaries*>(data)->ApplyColumnSpec(static_cast<const char*>(event->data));
    return 0;
}

namespace {

// Row operations of one kind on neighbouring rows, gathered into one call.
class RowBatch {
public:
    enum Kind { none, changed, removed, inserted };
    explicit RowBatch(OListBox& list) : list_(list) {}
    ~RowBatch() { Flush(); }
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    void Add(Kind kind, int row) {
        // A removal leaves the next row at the same place; an insertion or
        // a change moves on by one.
        const int next = kind == removed ? first_ : first_ + count_;
        if (kind != kind_ || row != next) {
            Flush();
            kind_ = kind;
            first_ = row;
        }
        ++count_;
    }
    void Flush() {
        switch (kind_) {
        case changed: list_.RowsChanged(first_, first_ + count_ - 1); break;
        case removed: list_.RemoveRows(first_, count_); break;
        case inserted: list_.InsertRows(first_, count_); break;
        case none: break;
        }
        kind_ = none;
        count_ = 0;
    }

private:
    OListBox& list_;
    Kind kind_ = none;
    int first_ = 0;
    int count_ = 0;
};

bool meter_shown() {
    return var_words().intr_level >= 0 && gui_kind() != FrontEndKind::terminal;
}

}  // namespace

void OSummaries::ListChanged(msg_folder& folder, const OMsgGroup& work, const OMsgGroup& hidden_before, int count) {
    OFolderDataTable& data = folder_data();
    OFolderData& d = data.Get(folder);
    const msg_group& hidden_now = folder.mf_hidden;
    RowBatch batch(*list_);
    const bool meter = meter_shown();
    const int n = work.Count();
    int pass = 0;
    for (int g = work.First(); g >= 0 && g < count; g = work.Next(g)) {
        if (++pass % 5 == 0 && meter)
            (void)task_progress(TASK_UPDATE | TASK_TEXT | TASK_SHOW_A | TASK_SHOW_B, CATMSG(22050),
                                static_cast<int>(static_cast<long long>(pass) * 100 / n));
        // The cached line is dropped rather than formatted here: the list
        // asks for the lines it shows, so a change costs only a row call.
        d.summaries.erase(g);
        const bool was_shown = !hidden_before.Contains(g) && g < shown_count_;
        const bool shown = !(g < hidden_now.mg_max && msg_group_test(hidden_now, g));
        const int row = data.MsgToRow(folder, g);
        if (was_shown && shown) batch.Add(RowBatch::changed, row);
        else if (was_shown) batch.Add(RowBatch::removed, row);
        else if (shown) batch.Add(RowBatch::inserted, row);
    }
}

std::pair<int, int> OSummaries::ApplySelection(msg_folder& folder, int count) {
    OFolderDataTable& data = folder_data();
    OMsgGroup sel(count);
    sel.SetFromText(frame->GetSelection());
    // Rows already showing a selected message stay as they are; the others
    // are deselected, in runs.
    int run_first = -1, run_last = -2;
    auto flush = [&] {
        if (run_first >= 0) list_->SetSelRange(run_first, run_last, false);
        run_first = -1;
        run_last = -2;
    };
    for (int row : list_->GetSelectedIndexes()) {
        const int m = row < count ? data.RowToMsg(folder, row) : -1;
        if (m >= 0 && sel.Contains(m)) {
            sel.Remove(m);
            continue;
        }
        if (row != run_last + 1) flush();
        if (run_first < 0) run_first = row;
        run_last = row;
    }
    flush();
    const int first = sel.First();
    int last = -1;
    int on_first = -1, on_last = -2;
    for (int m = first; m >= 0 && m < count; m = sel.Next(m)) {
        if (m < folder.mf_hidden.mg_max && msg_group_test(folder.mf_hidden, m)) continue;
        const int row = data.MsgToRow(folder, m);
        if (row != on_last + 1) {
            if (on_first >= 0) list_->SetSelRange(on_first, on_last, true);
            on_first = row;
        }
        on_last = row;
        last = m;
    }
    if (on_first >= 0) list_->SetSelRange(on_first, on_last, true);
    // A selection that is all hidden shows no row and scrolls nowhere.
    return {last < 0 ? -1 : first, last};
}

void OSummaries::Update(std::uint32_t bits) {
    msg_folder* folder = frame ? frame->GetFolder() : nullptr;
    if (!folder || !list_ || !list_->GetWnd()) return;
    // The rows shown while a folder loaded give way to the listing.
    const bool after_load = std::exchange(loading_, nullptr) != nullptr;
    loading_rows_ = 0;
    OFolderDataTable& data = folder_data();
    if (!(bits & FU_SELECTION_SET) && !data.NeedsRepaint(*folder) && !after_load) return;

    OFolderData& d = data.SyncCount(*folder);
    const int count = folder->mf_group.msg_cnt;
    OMsgGroup work(count);
    work.Assign(d.changed);
    OMsgGroup hidden_before(folder->mf_hidden.mg_max);
    hidden_before.Assign(folder->mf_hidden);
    data.RebuildIndex(*folder);
    // What RebuildIndex found hidden or shown anew is changed too.
    work.Union(d.changed);

    list_->SetRedraw(false);
    // Fewer messages than last time means the contents were replaced
    // (the folder's slot opened anew, or written back without its deleted
    // messages): the numbers of the old rows mean nothing any more.
    const bool relist = after_load || listed_ != folder || frame->IsFolderChanged() || data.NeedsResort(*folder) ||
                        count < shown_count_;
    WindowsState& state = windows_state();
    const int n = relist ? count : work.Count();
    if (n > 0 && !state.summaries_listed) {
        state.summaries_listed = true;
        ApplyColumnSpec(get_var("ext_summary_fmt"));
        frame_db().UpdateAll(0);
    }
    // The meter's stop request is not consulted: the listing always
    // completes.  Nothing to list shows no meter.
    if (n > 0) {
        const std::string text = str_format(CATMSG(22049), n);
        (void)task_progress(TASK_START | TASK_TEXT | TASK_SHOW_A | TASK_SHOW_B, text.c_str(), n / 10);
        if (meter_shown()) (void)task_progress(TASK_UPDATE | TASK_TEXT | TASK_SHOW_A | TASK_SHOW_B, text.c_str(), 0);
    }
    if (relist) {
        // Another folder, or this one in another order: every line is
        // formatted again when it is shown.
        data.FreeSummaries(*folder);
        listed_ = folder;
        list_->SetSource(this, d.hiding ? static_cast<int>(d.row_to_msg.size()) : count);
    } else if (n > 0) {
        ListChanged(*folder, work, hidden_before, count);
        // Rows the notices did not account for (messages that came without
        // a notice) are listed anew rather than shown wrong.
        const int visible = d.hiding ? static_cast<int>(d.row_to_msg.size()) : count;
        if (list_->GetCount() != visible) {
            data.FreeSummaries(*folder);
            list_->SetSource(this, visible);
        }
    }
    if (n > 0) (void)task_progress(TASK_END | TASK_TEXT | TASK_SHOW_A, CATMSG(22051), 100);
    const auto [first_sel, last_sel] = ApplySelection(*folder, count);
    int first = first_sel, last = last_sel;
    if (get_var("newmail_scroll") && shown_count_ < count) first = last = count - 1;
    if (first >= 0) list_->EnsureVisible(data.MsgToRow(*folder, first), data.MsgToRow(*folder, std::max(first, last)));
    shown_count_ = count;
    list_->SetRedraw(true);
}

void summaries_install_pane() {
    gui_state().pane_makers.summaries = [](OManager& parent, std::uint32_t add_flags) -> OFrameItem* {
        return new OSummaries(parent, add_flags, 0);
    };
}
