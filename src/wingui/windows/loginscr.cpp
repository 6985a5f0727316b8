// The Login Script page: the user's dial-up script five statements at a
// time.  The rows edit the user settings' script in place; while the page
// is in use the script holds at least five statements from the top row,
// the missing ones as placeholders (nothing set), which are dropped again
// before the script is stored.
#include <algorithm>

#include "general/catalog.h"
#include "wingui/windows/setupdlg.h"

namespace {

constexpr int kRows = 5;
constexpr int kNoAction = 4;   // the first empty line of an action list
constexpr int kThumbRange = 999;
constexpr size_t kMaxText = 1024;

// A row's value into a field of a statement.  A field the statement does
// not set keeps unset while the row shows it as its default, so that a
// statement read and not touched goes back as it came (an unstored secret
// stays unstored rather than becoming an empty one).
void assign_flag(std::optional<bool>& field, int row) {
    const bool on = row != 0;
    if (field || on) field = on;
}

void assign_row(CStatement& s, int hide, int action, const std::string& text, int cr) {
    assign_flag(s.hide, hide);
    assign_flag(s.cr, cr);
    if (action >= CStatement::Send && action <= CStatement::Pause) {
        s.action = action;
        s.action_word.clear();
    } else if (s.action) {
        s.action.reset();
    }
    if (s.text || !text.empty()) s.text = text;
}

bool is_placeholder(const CStatement& s) { return !s.action && s.action_word.empty() && s.text.value_or("").empty(); }

}  // namespace

void CParentDlg::LoadScriptRows(size_t top) {
    if (!script_) return;
    for (int r = 0; r < kRows; ++r) {
        const size_t at = top + static_cast<size_t>(r);
        if (at >= script_->size()) script_->emplace_back();
        const CStatement& s = (*script_)[at];
        const auto i = static_cast<size_t>(r);
        rows_.hide[i] = s.hide.value_or(false) ? 1 : 0;
        rows_.action[i] = s.action && *s.action >= CStatement::Send && *s.action <= CStatement::Pause ? *s.action
                                                                                                    : kNoAction;
        rows_.text[i] = s.text.value_or("");
        rows_.cr[i] = s.cr.value_or(false) ? 1 : 0;
    }
}

void CParentDlg::StoreScriptRows(size_t top) {
    if (!script_) return;
    for (int r = 0; r < kRows; ++r) {
        const size_t at = top + static_cast<size_t>(r);
        if (at >= script_->size()) script_->emplace_back();
        const auto i = static_cast<size_t>(r);
        assign_row((*script_)[at], rows_.hide[i], rows_.action[i], rows_.text[i], rows_.cr[i]);
    }
}

void CParentDlg::RefreshScriptRows() {
    NativeSystem& ns = native();
    for (int r = 0; r < kRows; ++r) {
        const NativeWnd edit = Control(IDC_SCRIPT_TEXT + r);
        if (edit == 0) continue;
        const bool hide = rows_.hide[static_cast<size_t>(r)] != 0;
        if (ns.is_password(edit) != hide) ns.set_password(edit, hide);
    }
}

void CParentDlg::ExchangeScriptPage(DataExchange& dx) {
    for (int r = 0; r < kRows; ++r) {
        const auto i = static_cast<size_t>(r);
        dx.Check(IDC_SCRIPT_HIDE + r, rows_.hide[i]);
        dx.ListIndex(IDC_SCRIPT_ACTION + r, rows_.action[i]);
        dx.Text(IDC_SCRIPT_TEXT + r, rows_.text[i], kMaxText);
        dx.Check(IDC_SCRIPT_CR + r, rows_.cr[i]);
    }
    dx.Text(IDC_SCRIPT_HOST_PROMPT, values_.host_prompt);
    dx.Text(IDC_SCRIPT_TIMEOUT, values_.script_timeout);
    dx.Check(IDC_SCRIPT_LOG, values_.log_login);
}

void CParentDlg::InitScriptRows() {
    top_ = 0;
    selected_row_ = -1;
    LoadScriptRows(top_);
}

void CParentDlg::FinishScriptRows() {
    if (!script_) return;
    StoreScriptRows(top_);
    // Rows nobody filled in are no statements.
    std::erase_if(*script_, is_placeholder);
    top_ = 0;
}

namespace {

// The start and the end of every editing operation of the page.
struct RowEdit {
    // Reads the rows from the controls and into the script; false (the
    // user told) when a text is too long, and the operation does nothing.
    static bool Begin(CParentDlg& dlg, size_t top) {
        if (!dlg.DoDataExchange(true)) return false;
        dlg.StoreScriptRows(top);
        return true;
    }
    static void End(CParentDlg& dlg, size_t top) {
        dlg.LoadScriptRows(top);
        (void)dlg.DoDataExchange(false);
        dlg.RefreshScriptRows();
    }
};

}  // namespace

void CParentDlg::OnHideClicked(int row) {
    NativeSystem& ns = native();
    SelectRow(row);
    if (!RowEdit::Begin(*this, top_)) return;
    const auto i = static_cast<size_t>(row);
    const NativeWnd box = Control(IDC_SCRIPT_HIDE + row);
    if (rows_.hide[i]) {
        const NativeWnd edit = Control(IDC_SCRIPT_TEXT + row);
        ns.set_password(edit, true);
        ns.set_focus(edit);
        ns.set_focus(box);
    } else {
        // A hidden text is never shown again: the statement stays hidden.
        rows_.hide[i] = 1;
        ns.set_check(box, true);
        StoreScriptRows(top_);
        (void)ns.message_box(Wnd(), CATMSG(41703), "Orvex", MB_OK);
    }
    RowEdit::End(*this, top_);
}

void CParentDlg::OnActionChanged(int row) {
    if (!RowEdit::Begin(*this, top_)) return;
    const auto i = static_cast<size_t>(row);
    const int a = rows_.action[i];
    rows_.cr[i] = a == CStatement::Send || a == CStatement::Prompt ? 1 : 0;
    StoreScriptRows(top_);
    RowEdit::End(*this, top_);
}

void CParentDlg::OnInsertAfter() {
    if (selected_row_ < 0) {
        (void)native().message_box(Wnd(), CATMSG(41704), "Orvex", MB_OK);
        return;
    }
    if (!RowEdit::Begin(*this, top_)) return;
    const size_t at = top_ + static_cast<size_t>(selected_row_) + 1;
    script_->insert(script_->begin() + static_cast<std::ptrdiff_t>(at), CStatement{});
    // The new statement shows in the selected row.
    ++top_;
    RowEdit::End(*this, top_);
}

void CParentDlg::OnInsertBefore() {
    if (selected_row_ < 0) {
        (void)native().message_box(Wnd(), CATMSG(41705), "Orvex", MB_OK);
        return;
    }
    if (!RowEdit::Begin(*this, top_)) return;
    const size_t at = top_ + static_cast<size_t>(selected_row_);
    script_->insert(script_->begin() + static_cast<std::ptrdiff_t>(at), CStatement{});
    RowEdit::End(*this, top_);
}

void CParentDlg::OnDeleteStatement() {
    if (selected_row_ < 0) {
        (void)native().message_box(Wnd(), CATMSG(41706), "Orvex", MB_OK);
        return;
    }
    if (!RowEdit::Begin(*this, top_)) return;
    const size_t at = top_ + static_cast<size_t>(selected_row_);
    script_->erase(script_->begin() + static_cast<std::ptrdiff_t>(at));
    // The view moves up a statement where it can.
    if (top_ > 0) --top_;
    RowEdit::End(*this, top_);
}

void CParentDlg::OnVScroll(int code, int position) {
    if (!script_) return;
    NativeSystem& ns = native();
    const NativeWnd bar = Control(IDC_SCRIPT_SCROLL);
    const size_t count = script_->size();
    const size_t last = count > kRows ? count - kRows : 0;
    if (!RowEdit::Begin(*this, top_)) return;
    bool set_thumb = true;
    switch (code) {
    case SB_LINEUP:
        if (top_ == 0) return;
        --top_;
        break;
    case SB_PAGEUP:
        if (top_ == 0) return;
        top_ -= std::min<size_t>(top_, kRows);
        break;
    case SB_LINEDOWN:
        if (top_ >= last) return;
        ++top_;
        break;
    case SB_PAGEDOWN:
        if (top_ >= last) return;
        top_ = std::min(top_ + kRows, last);
        break;
    case SB_THUMBTRACK: {
        const auto p = static_cast<size_t>(std::clamp(position, 0, kThumbRange));
        top_ = p * last / kThumbRange;
        set_thumb = false;
        break;
    }
    case SB_TOP: top_ = 0; break;
    case SB_BOTTOM: top_ = last; break;
    case SB_ENDSCROLL: selected_row_ = -1; break;
    default: return;
    }
    if (set_thumb && bar != 0)
        ns.set_scroll_bar(bar, true, count <= kRows ? 0 : static_cast<int>(top_ * kThumbRange / last), kThumbRange);
    RowEdit::End(*this, top_);
}
