/*
 * Asks the user questions in modal frames: a list to pick from, a list of messages, a text field,
 * or a field with Retry and Omit, besides the platform's file dialog. choice_choose_one picks the
 * frame from the flags and choices, reuses a hidden one where it can, prepares and fills it, and
 * calls Run, which shows it and waits. Buttons, Enter and double clicks end in End, then Close,
 * which saves the field's text for Run. The answer field is the one source of the answer, so list
 * selections are copied into it.
 */
#include "wingui/frames/choice.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "msgs/folder/folder_state.h"
#include "msgs/folder/summary.h"
#include "shell/ask.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/var_effects.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/edit.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"
#include "wingui/items/winedit.h"

namespace {

// List styles: a notifying list with both scroll bars, extended selection
// for several answers.
constexpr std::uint32_t list_style = WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY;
// Used only when the list comes up without a row count of its own.
constexpr int list_rows = 8;
constexpr int field_columns = 40;
// ask_list_width narrows a list only to more than this many characters.
constexpr int narrowest_list = 10;

// The whole text read as a number; nothing for any other text.
std::optional<long> whole_number(std::string_view text) {
    long n = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, n);
    // Since from_chars skips no blanks and takes no plus sign, " 12", "12 " and "+5" are all
    // refused, as is a number too big for long; "-3" is accepted.
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return n;
}

// The number the text begins with (its leading digits); nothing when it
// begins with none.
std::optional<long> leading_number(std::string_view text) {
    long n = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Text after the number is ignored: "2-4" gives 2. A minus sign in front is read as part of
    // the number, so callers that need a positive one test for it.
    if (ec != std::errc() || p == text.data()) return std::nullopt;
    return n;
}

// The engine's summary format, set to another for a scope.
class SummaryFormatScope {
public:
    // The old format is swapped out here and put back by the destructor, however the scope is
    // left.
    explicit SummaryFormatScope(std::string_view format)
        : saved_(std::exchange(var_words().summary_fmt, std::string(format))) {}
    ~SummaryFormatScope() { var_words().summary_fmt = std::move(saved_); }
    // A copy would put the saved format back a second time, so copying is ruled out.
    SummaryFormatScope(const SummaryFormatScope&) = delete;
    SummaryFormatScope& operator=(const SummaryFormatScope&) = delete;

private:
    std::string saved_;
};

}  // namespace

// --- the base ------------------------------------------------------------------

OChoiceFrame::OChoiceFrame(int frame_type, int resource) : OFrame(frame_type, resource) {
    flags |= FF_POPUP;
}

OChoiceFrame::~OChoiceFrame() {
    // The frame may be destroyed while Run is still inside its modal loop. The flag lives in Run's
    // own local Outcome, so Run can read it after the frame is gone.
    if (outcome_) outcome_->deleted = true;
}

void OChoiceFrame::SetDefault(std::string_view text) {
    if (answer_field) answer_field->SetText(text);
}

std::string OChoiceFrame::GetAnswer() { return FieldText(); }

std::string OChoiceFrame::FieldText() const { return answer_field ? answer_field->GetText() : std::string(); }

void OChoiceFrame::SetFlags(std::uint32_t bits) { question_flags = bits; }

// Must come before SetChoices and before the prompt and default are filled in: it makes sure the
// panes exist, and it clears both texts, which a reused frame still holds from its last question.
void OChoiceFrame::Prepare() {
    EnsurePanes();
    prompt_text.clear();
    default_answer.clear();
}

// Asks one question and returns a CHOICE_ result. The flags, the default and the prompt are put
// into the panes before Show, so a reused frame never appears with its former contents.
int OChoiceFrame::Run(std::string& answer, std::uint32_t bits) {
    SetFlags(bits);
    SetDefault(default_answer);
    if (prompt_label) prompt_label->SetText(prompt_text);
    pending |= FU_RELAYOUT;
    if (root_pane) root_pane->InvalidateLayout();
    Show();
    if (!window) {
        // No window to ask in: nothing is answered.
        (void)OFrame::Close();
        return CHOICE_CANCEL;
    }
    // Kept on the stack, not in the frame: Close writes the answer here and the destructor marks
    // the deletion, so both survive the frame.
    Outcome outcome;
    outcome_ = &outcome;
    int result = window->RunModalLoop();
    // After the loop no member may be touched until this test shows that the frame still exists.
    if (!outcome.deleted) {
        // Detached before the Close below, so that Close records no answer and the result stays
        // CHOICE_CANCEL.
        outcome_ = nullptr;
        // Still up: the loop ended without the user (the program ends).
        if (IsShown()) (void)OFrame::Close();
    }
    // Without a recorded Close the loop's result says nothing about the user's wish, so it counts
    // as a cancel.
    if (!outcome.closed) result = CHOICE_CANCEL;
    answer = std::move(outcome.answer);
    return result;
}

int OChoiceFrame::Close() {
    // The answer is taken only while the frame is up and a Run is waiting, so closing an already
    // hidden frame cannot overwrite it.
    if (outcome_ && IsShown()) {
        outcome_->answer = GetAnswer();
        outcome_->closed = true;
    }
    // Comes after the answer was copied. The frame may be kept and reused, so a password must not
    // stay in its field.
    if (answer_field && answer_field->IsPassword()) answer_field->SetText("");
    return OFrame::Close();
}

void OChoiceFrame::End(int result) {
    // Set before Close, so the result is in place when the frame goes down.
    modal_result = result;
    (void)Close();
}

// The derived frame sees the notice first, then the Enter key in the answer field, then the
// buttons. Returns true when the notice was used, and also when an acceptance was refused with a
// beep.
bool OChoiceFrame::OnCmdMsg(int id, int code) {
    if (OnItemNotify(id, code)) return true;
    if (id == field_id_ && code == NC_ACCEPT) {
        if (MayAccept()) End(CHOICE_OK);
        else native().beep();
        return true;
    }
    if (code != NC_CLICKED) return false;
    for (const Button& b : buttons_) {
        if (b.item_id != id) continue;
        // Only OK has to pass MayAccept; Cancel, Browse, Retry and Omit end the question whatever
        // the field or the list holds.
        if (b.result == CHOICE_OK && !MayAccept()) {
            native().beep();
            return true;
        }
        End(b.result);
        return true;
    }
    return false;
}

// Starts the panes of a derived frame: the window must exist first, because the root pane is built
// on it. Returns the column to which prompt, fields and buttons are added.
ORowColumn* OChoiceFrame::BuildRoot() {
    CreateWindowObject();
    SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
    pane_parent = new ORowColumn(root_pane, RC_VERTICAL | RC_NO_WRAP);
    return static_cast<ORowColumn*>(pane_parent);
}

void OChoiceFrame::BuildPrompt(ORowColumn& column) {
    auto* row = new ORowColumn(&column, RC_NO_WRAP | ADD_FILL_WIDTH);
    WinItem::SetNextItemId(resource_id + 1);
    auto* icon = new OStatic(row, nullptr, SS_ICON, 0, 0);
    // The question mark is only the fallback for an item that has no icon yet.
    if (icon->Icon() == 0) (void)icon->SetStandardIcon("question");
    prompt_label = new OStatic(row, std::string_view(), SS_LEFT, 0, ADD_FILL_WIDTH);
    prompt_label->SetWidthAttach(ATTACH_FILL);
}

// Needs at least one button, since the action area takes its first id from the front one. The
// table is kept because OnCmdMsg looks up there which result an id stands for.
void OChoiceFrame::BuildButtons(const std::vector<Button>& buttons) {
    buttons_ = buttons;
    OActionArea* area = CreateActionArea(static_cast<int>(buttons.size()), buttons.front().item_id);
    for (const Button& b : buttons)
        if (WinItem* w = area->FindChildById(b.item_id)) w->SetText(b.label);
}

// --- the list choice ---------------------------------------------------------

OListChoiceFrame::OListChoiceFrame() : OListChoiceFrame(FT_LIST_CHOICE) {}

// The frame type is a parameter so that the message choice can share the list's resource and ids
// under a type of its own, which keeps the two apart when a frame is looked up for reuse.
OListChoiceFrame::OListChoiceFrame(int frame_type) : OChoiceFrame(frame_type, CHOICE_LIST_RESOURCE) {
    flags |= FF_MODAL | FF_FIX_MIN_WIDTH | FF_FIX_MIN_HEIGHT;
    caption = "Input";
    field_id_ = CHOICE_ID_LIST_FIELD;
}

void OListChoiceFrame::BuildPanes() {
    auto* column = BuildRoot();
    BuildPrompt(*column);
    WinItem::SetNextItemId(CHOICE_ID_LIST);
    // `several_` is read only while the panes are built. AllowSeveral therefore has to be called
    // before Prepare, and a built frame serves only questions of the same kind.
    list = new OListBox(column, list_style | (several_ ? LBS_EXTENDEDSEL : 0), CHOICE_ID_LIST, ADD_FILL_WIDTH);
    if (list->rows == 0) list->rows = list_rows;
    focus_item = list;
    WinItem::SetNextItemId(CHOICE_ID_LIST_FIELD);
    answer_field = new OWinEdit(column, ES_AUTOHSCROLL, CHOICE_ID_LIST_FIELD, ADD_FILL_WIDTH);
    answer_field->SetColumns(field_columns);
    answer_field->SetText("");
    WinItem::SetNextItemId(CHOICE_ID_LIST_OK - 1);
    BuildButtons({{CHOICE_ID_LIST_OK, "OK", CHOICE_OK},
                  {CHOICE_ID_LIST_CANCEL, "Cancel", CHOICE_CANCEL},
                  {CHOICE_ID_LIST_BROWSE, "&Browse...", CHOICE_BROWSE}});
}

void OListChoiceFrame::SetFlags(std::uint32_t bits) {
    OChoiceFrame::SetFlags(bits);
    // A question that must be picked from hides the field, but the selection is still written to
    // it, and the answer is still read from it.
    if (answer_field) answer_field->SetShown(!(bits & CHOOSE_MUST_PICK));
    if (root_pane)
        if (WinItem* browse = root_pane->FindChildById(CHOICE_ID_LIST_BROWSE))
            browse->SetShown((bits & CHOOSE_FILE_LIST) != 0);
    pending |= FU_RELAYOUT;
}

// Does nothing before the panes are built. Lines of an earlier question are removed first, and a
// count beyond the choices is cut to their number.
void OListChoiceFrame::SetChoices(const strvec& choices, std::size_t count) {
    if (!list) return;
    count = std::min(count, choices.size());
    list->ResetContent();
    int longest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        (void)list->AddString(choices[i]);
        longest = std::max(longest, static_cast<int>(choices[i].size()));
    }
    // The list is as wide as its longest line unless ask_list_width narrows it. With a longest
    // line of 60, a value of 30 gives 30, while 8, 80 or "30x" leave it at 60.
    int width = longest;
    if (const char* v = get_var("ask_list_width"))
        if (const std::optional<long> n = whole_number(v); n && *n > narrowest_list && *n < longest)
            width = static_cast<int>(*n);
    list->columns = width;
    list->InvalidatePreferredSize();
    if (root_pane) root_pane->InvalidateLayout();
    pending |= FU_RELAYOUT;
}

// The text goes into the field even when no line equals it. Otherwise the first equal line is
// selected and scrolled into view, and later duplicates are passed over.
void OListChoiceFrame::SetDefault(std::string_view text) {
    OChoiceFrame::SetDefault(text);
    if (!list) return;
    list->ClearSelection();
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == text) {
            list->SelectIndex(i);
            list->EnsureVisible(i, i);
            break;
        }
}

void OListChoiceFrame::OnSelectionChanged() {
    if (!list || !answer_field) return;
    std::string text;
    // Several selected lines are joined by single blanks: "a" and "c" give "a c". With nothing
    // selected the field is emptied.
    if (several_) {
        for (int i : list->GetSelectedIndexes()) {
            if (!text.empty()) text += ' ';
            text += list->GetText(i);
        }
    } else if (const int i = list->GetSelectedIndex(); i >= 0) {
        text = list->GetText(i);
    }
    answer_field->SetText(text);
}

bool OListChoiceFrame::MayAccept() {
    // Only a line of the list answers a question that must be picked from.
    return !(question_flags & CHOOSE_MUST_PICK) || (list && list->GetSelectedIndex() >= 0);
}

bool OListChoiceFrame::OnItemNotify(int id, int code) {
    if (id != CHOICE_ID_LIST) return false;
    if (code == NC_SELCHANGE) {
        OnSelectionChanged();
        return true;
    }
    if (code == NC_DBLCLK) {
        // A double click that picks no line (an empty list, the blank below
        // the lines) answers nothing.
        if (!list || list->GetSelectedIndex() < 0) {
            End(CHOICE_CANCEL);
            return true;
        }
        // Copies the line into the field before the frame closes, so the answer is right even if
        // no selection notice came first. MayAccept is not needed here: a line is known to be
        // selected.
        OnSelectionChanged();
        End(CHOICE_OK);
        return true;
    }
    return false;
}

// --- the message choice ------------------------------------------------------

OMessageChoiceFrame::OMessageChoiceFrame() : OListChoiceFrame(FT_MESSAGE_CHOICE) {}

// Takes message lists, not lines to show: "2-4" and "7" are joined to "2-4 7", read into a group
// and listed as one summary line per message. Needs a current folder, whose message count sizes
// the group.
void OMessageChoiceFrame::SetChoices(const strvec& choices, std::size_t count) {
    count = std::min(count, choices.size());
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (!text.empty()) text += ' ';
        text += choices[i];
    }
    msg_folder& f = *folder_state().current_folder;
    OMsgGroup group(f.mf_group.msg_cnt);
    group.SetFromText(text);
    strvec lines;
    // `numbers` runs parallel to the list's lines and must be rebuilt with them: the default and
    // the answer both go through it.
    numbers.clear();
    {
        // The block keeps the changed format only as long as the lines are being made; the user's
        // own is back before the list is filled.
        SummaryFormatScope format(CHOICE_SUMMARY_FORMAT);
        for (int i = group.First(); i >= 0; i = group.Next(i)) {
            lines.push_back(format_summary(i));
            // The group counts from 0 and message numbers from 1, so "2-4 7" yields the indexes 1,
            // 2, 3, 6 and the numbers 2, 3, 4, 7.
            numbers.push_back(i + 1);
        }
    }
    OListChoiceFrame::SetChoices(lines, lines.size());
}

// Does not call the list's version, which would compare the text with whole summary lines and put
// a range such as "2-4" into the field.
void OMessageChoiceFrame::SetDefault(std::string_view text) {
    if (answer_field) answer_field->SetText("");
    if (list) list->ClearSelection();
    // A message list given as the default ("2-4", ask's first choice) reads
    // as the number it begins with.
    const std::optional<long> n = leading_number(text);
    if (!n || *n <= 0) return;
    if (answer_field) answer_field->SetText(std::to_string(*n));
    const auto at = std::find(numbers.begin(), numbers.end(), *n);
    if (at == numbers.end() || !list) return;
    const int i = static_cast<int>(at - numbers.begin());
    list->SelectIndex(i);
    list->EnsureVisible(i, i);
}

void OMessageChoiceFrame::OnSelectionChanged() {
    // The answer is the message's number, not its summary line.
    if (!list || !answer_field) return;
    // No selection gives -1, which empties the field.
    const int i = list->GetSelectedIndex();
    answer_field->SetText(i >= 0 && i < static_cast<int>(numbers.size()) ? std::to_string(numbers[i]) : "");
}

// --- the input and selection frames --------------------------------------------

OInputFrame::OInputFrame(std::uint32_t bits) : OChoiceFrame(FT_INPUT, CHOICE_INPUT_RESOURCE),
                                               hidden((bits & CHOOSE_HIDDEN) != 0) {
    flags |= FF_MODAL | FF_FIX_MIN_WIDTH | FF_FIX_MIN_HEIGHT | FF_FIX_MAX_HEIGHT;
    caption = "Input";
    field_id_ = CHOICE_ID_INPUT_FIELD;
}

void OInputFrame::BuildPanes() {
    auto* column = BuildRoot();
    BuildPrompt(*column);
    WinItem::SetNextItemId(CHOICE_ID_INPUT_FIELD);
    // The password style is set when the field is built, so `hidden` is fixed by the constructor
    // and a frame is reused only for questions that agree with it.
    answer_field = new OWinEdit(column, ES_AUTOHSCROLL | (hidden ? ES_PASSWORD : 0), CHOICE_ID_INPUT_FIELD,
                                ADD_FILL_WIDTH);
    answer_field->SetColumns(field_columns);
    answer_field->SetText("");
    focus_item = answer_field;
    WinItem::SetNextItemId(CHOICE_ID_INPUT_OK - 1);
    BuildButtons({{CHOICE_ID_INPUT_OK, "OK", CHOICE_OK},
                  {CHOICE_ID_INPUT_CANCEL, "Cancel", CHOICE_CANCEL},
                  {CHOICE_ID_INPUT_BROWSE, "&Browse...", CHOICE_BROWSE}});
}

void OInputFrame::SetFlags(std::uint32_t bits) {
    OChoiceFrame::SetFlags(bits);
    // The Browse button is always built and merely shown or hidden here, because a reused frame
    // may be asked with other flags the next time.
    if (root_pane)
        if (WinItem* browse = root_pane->FindChildById(CHOICE_ID_INPUT_BROWSE))
            browse->SetShown((bits & CHOOSE_FILE_LIST) != 0);
    pending |= FU_RELAYOUT;
}

// Answers a confirmation: besides OK and Cancel it offers Retry, which returns the text with a
// different status, and Omit, which returns an empty answer.
OSelectionFrame::OSelectionFrame() : OChoiceFrame(FT_SELECTION, CHOICE_SELECTION_RESOURCE) {
    flags |= FF_MODAL | FF_FIX_MIN_WIDTH | FF_FIX_MIN_HEIGHT | FF_FIX_MAX_HEIGHT;
    caption = "Selection";
    field_id_ = CHOICE_ID_SELECTION_FIELD;
}

void OSelectionFrame::BuildPanes() {
    auto* column = BuildRoot();
    BuildPrompt(*column);
    WinItem::SetNextItemId(CHOICE_ID_SELECTION_FIELD);
    answer_field = new OWinEdit(column, ES_AUTOHSCROLL, CHOICE_ID_SELECTION_FIELD, ADD_FILL_WIDTH);
    answer_field->SetColumns(field_columns);
    answer_field->SetText("");
    focus_item = answer_field;
    WinItem::SetNextItemId(CHOICE_ID_SELECTION_OK - 1);
    BuildButtons({{CHOICE_ID_SELECTION_OK, "OK", CHOICE_OK},
                  {CHOICE_ID_SELECTION_CANCEL, "Cancel", CHOICE_CANCEL},
                  {CHOICE_ID_SELECTION_RETRY, "&Retry", CHOICE_RETRY},
                  {CHOICE_ID_SELECTION_OMIT, "O&mit", CHOICE_OMIT}});
}

// --- the questions -------------------------------------------------------------

namespace {

// A frame of `type` opened from the active frame that can ask now (built
// as `fits` needs), else a new one from `make`.
template <class F, class Fits, class Make>
F* reuse_or_make(int type, Fits fits, Make make) {
    // A frame that is still shown is busy with another question, as when one question leads to a
    // second, and must not be taken over. The cast also turns away a frame of the right type
    // number but another class.
    if (OFrame* found = frame_db().FindByParent(type, gui_state().active_frame))
        if (auto* f = dynamic_cast<F*>(found); f && !OFrame::IsDeleted(f) && !f->IsShown() && fits(*f)) return f;
    return make();
}

}  // namespace

// Returns 0 with the first chosen path, or -1 with `answer` untouched when nothing was chosen.
int choice_file_selection(std::string& answer, std::string_view prompt, const char* deflt, std::uint32_t flags) {
    NativeFileQuery query;
    query.title = std::string(prompt);
    if (const char* remove = get_var("__ask_folder_remove"); remove && prompt == remove)
        query.title = "Remove Mail Folder";
    // Without the must-exist bit a new name may be given.
    query.save = !(flags & CHOOSE_FILE_MUST_EXIST);
    query.filters = {{"All files", {"*"}}};
    // The files the user may run, by their permission: a name says nothing
    // about that here.
    query.executables = (flags & CHOOSE_EXECUTABLES) != 0;
    if (deflt && *deflt) {
        const ExpandedPath p = expand_path(deflt, IfMissing::accept);
        // A default that cannot be expanded is still offered as it was typed.
        std::string start = p.kind == PathKind::error ? std::string(deflt) : p.text;
        if (p.kind == PathKind::directory || start.ends_with('/'))
            while (start.size() > 1 && start.ends_with('/')) start.pop_back();
        // Trailing slashes are gone from a directory by now: "/home/u/" starts at "/home/u", while
        // "/" alone is kept.
        query.start = start;
    }
    const OFrame* cur = OFrame::GetCurrent();
    const std::vector<std::string> chosen = native().file_dialog(cur ? cur->GetWnd() : 0, query);
    if (chosen.empty()) return -1;
    answer = chosen.front();
    return 0;
}

int choice_choose_one(std::string& answer, std::string_view prompt, const char* deflt, const strvec& choices,
                      std::uint32_t flags) {
    // Only Browse comes round again, and it sets CHOOSE_FILE, so the second turn always ends in
    // the file dialog.
    for (;;) {
        if (flags & CHOOSE_FILE) return choice_file_selection(answer, prompt, deflt, flags);
        // One choice alone gets a list only if it differs from a given default: choice "a" with
        // default "b" makes a list of one, but with default "a", or none, it becomes the text in
        // an input field.
        const bool list_mode = choices.size() > 1 || (flags & CHOOSE_MESSAGE) ||
                               (choices.size() == 1 && deflt && choices.front() != deflt);
        OChoiceFrame* frame = nullptr;
        const char* shown_default = deflt;
        if (list_mode) {
            OListChoiceFrame* lf = nullptr;
            if (flags & CHOOSE_MESSAGE) {
                lf = reuse_or_make<OMessageChoiceFrame>(FT_MESSAGE_CHOICE, [](OMessageChoiceFrame&) { return true; },
                                                        [] { return new OMessageChoiceFrame; });
            } else {
                const bool several = (flags & CHOOSE_SEVERAL) != 0;
                lf = reuse_or_make<OListChoiceFrame>(
                    FT_LIST_CHOICE, [&](OListChoiceFrame& f) { return f.AllowsSeveral() == several; }, [&] {
                        auto* f = new OListChoiceFrame;
                        // Has to happen before the Prepare below, which may build the list.
                        f->AllowSeveral(several);
                        return f;
                    });
            }
            // The list must exist before SetChoices, which otherwise returns without adding a
            // line.
            lf->Prepare();
            lf->SetChoices(choices, choices.size());
            frame = lf;
        } else {
            if (flags & CHOOSE_CONFIRM) {
                frame = reuse_or_make<OSelectionFrame>(FT_SELECTION, [](OSelectionFrame&) { return true; },
                                                       [] { return new OSelectionFrame; });
            } else {
                const bool hidden = (flags & CHOOSE_HIDDEN) != 0;
                frame = reuse_or_make<OInputFrame>(
                    FT_INPUT, [&](OInputFrame& f) { return f.hidden == hidden; },
                    [&] { return new OInputFrame(flags); });
            }
            frame->Prepare();
            if (!choices.empty() && !shown_default) shown_default = choices.front().c_str();
        }
        // Set only after Prepare, which empties both the default and the prompt.
        if (shown_default) frame->default_answer = shown_default;
        if (!prompt.empty()) frame->prompt_text = std::string(prompt);
        std::string text;
        switch (frame->Run(text, flags)) {
        // `answer` is written only when the user gave one; after a cancel the caller's text is
        // unchanged.
        case CHOICE_OK: answer = std::move(text); return 0;
        case CHOICE_RETRY: answer = std::move(text); return 1;
        // Omit counts as answered, with nothing: status 0 and an empty text.
        case CHOICE_OMIT: answer.clear(); return 0;
        case CHOICE_BROWSE: flags = (flags & ~CHOOSE_FILE_LIST) | CHOOSE_FILE; break;
        default: return -1;
        }
    }
}

// An empty default means none. A cancelled question gives nullopt, whereas an empty answer comes
// back as an empty string, so callers can tell the two apart.
std::optional<std::string> choice_prompt(std::string_view prompt, std::string_view deflt, std::uint32_t flags) {
    // The view need not end in a null byte, and choice_choose_one takes a C string, so a copy is
    // made that lives through the call.
    const std::string given(deflt);
    std::string answer;
    const std::uint32_t bits = (flags & PROMPT_HIDDEN) ? std::uint32_t{CHOOSE_HIDDEN} : 0u;
    if (choice_choose_one(answer, prompt, given.empty() ? nullptr : given.c_str(), strvec(), bits) != 0)
        return std::nullopt;
    return answer;
}
