/*
 * Searches and replaces by regular expression in the body of a Compose window. Two free functions
 * do the matching on plain strings, and the frame adds the form, the prompts and the selection in
 * the body. Search, Replace and ReplaceAll each fetch the body afresh and go through Find, which
 * recompiles the pattern when needed and leaves its result in match_start and match_end.
 * ReplaceAll then walks the matches in one copy of the text. A read-only body gets a smaller form
 * with other control ids, so shared code names controls by the replace form's ids and translates
 * them.
 */
#include "wingui/windows/srchrepl.h"

#include <algorithm>
#include <cctype>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/button.h"
#include "wingui/items/edit.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/compopts.h"

namespace {

// The ids of the search-and-replace form and, beside each, the
// search-only form's (0: that form has none).
struct IdPair {
    int replace_form;
    int search_form;
};
constexpr IdPair kIds[] = {
    {716, 746}, {717, 747}, {718, 0}, {719, 0}, {720, 748}, {721, 749}, {722, 750}, {723, 751},
    {724, 752}, {725, 753}, {726, 0}, {727, 754}, {728, 755}, {729, 756}, {730, 757}, {731, 0},
    {732, 0},   {733, 758}, {734, 759},
};

// These are the replace form's ids. Id() turns them into the search-only form's: kSearch 730
// becomes 757 there, while kReplace 731 and kSpell 732 become 0.
constexpr int kSearchLabel = 716;
constexpr int kReplaceLabel = 718;
constexpr int kOccurrence = 720;
constexpr int kOptions = 723;
constexpr int kOutput = 727;
constexpr int kActionArea = 728;
constexpr int kClose = 729;
constexpr int kSearch = 730;
constexpr int kReplace = 731;
constexpr int kSpell = 732;
constexpr int kClear = 733;
constexpr int kHelp = 734;

constexpr const char* kHelpTopic = "Searching for text in a Compose window";
constexpr const char* kNotFound = "Pattern not found to end of text.";

}  // namespace

// --- patterns -----------------------------------------------------------------

SearchPattern::SearchPattern() {
    // Only A to Z are folded; all other bytes, those above 127 included, map to themselves.
    for (unsigned c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Returns null on success, else the error text. With ignore_case the compiled pattern points at
// the fold table, so that table must stay in place for as long as the pattern is used.
const char* SearchPattern::Compile(std::string_view pattern, bool ignore_case) {
    re = compiled_regex{};
    re.translate = ignore_case ? fold.data() : nullptr;
    // The syntax is a setting of the regex engine and not of one pattern, so the former value is
    // put back whether or not the compile succeeds.
    const int before = regex_set_syntax(0);
    const char* err = regex_compile(pattern, re);
    (void)regex_set_syntax(before);
    // No partly compiled code is left behind after an error.
    if (err) re.code.clear();
    return err;
}

// Finds the first match at or after `from` that is not empty, with offsets counted from the start
// of the whole text. A negative `from` counts as 0, and one past the end finds nothing. For
// example, x* on "abx" matches emptily at 0 and 1, and the third try returns 2 to 3.
MatchResult FindTextMatch(SearchPattern& pattern, std::string_view text, std::ptrdiff_t from) {
    const auto size = static_cast<std::ptrdiff_t>(text.size());
    regex_registers regs{};
    for (std::ptrdiff_t at = std::max<std::ptrdiff_t>(from, 0); at <= size;) {
        const std::ptrdiff_t pos = regex_search(pattern.re, text, at, size - at, &regs);
        // -2 means the engine gave up, which callers report differently from a plain miss.
        if (pos == -2) return {MatchOutcome::too_complex, {}};
        if (pos < 0) break;
        if (regs.end[0] > regs.start[0]) return {MatchOutcome::found, {regs.start[0], regs.end[0]}};
        // An empty match is no find; a longer one may begin further on.
        at = pos + 1;
    }
    return {MatchOutcome::none, {}};
}

// Builds the new text from the stretches between matches and the replacements. Matches are sought
// in the original text only, so a replacement is never searched itself. Replacing a by aa in "aba"
// finds 0 to 1 and 2 to 3 and gives "aabaa", with a count of 2.
ReplaceAllResult ReplaceAllMatches(SearchPattern& pattern, std::string_view text, std::string_view replacement,
                                   const ReplaceQuestion& ask) {
    ReplaceAllResult out;
    out.text.reserve(text.size());
    std::ptrdiff_t copied = 0;   // text before this is in out.text
    std::ptrdiff_t from = 0;
    for (;;) {
        const MatchResult r = FindTextMatch(pattern, text, from);
        if (r.outcome == MatchOutcome::too_complex) out.too_complex = true;
        if (r.outcome != MatchOutcome::found) break;
        // A found match is never empty, so `from` grows on each round and the loop ends.
        from = r.match.end;
        // Answer 1 replaces, 4 stops the run and any other answer skips this match. Without a
        // question each match is replaced.
        const int answer = ask ? ask(r.match) : 1;
        if (answer == 4) {
            out.cancelled = true;
            break;
        }
        // `copied` stays where it is for a skipped match, so the next append carries the old text
        // over.
        if (answer != 1) continue;
        out.text.append(text.substr(static_cast<size_t>(copied), static_cast<size_t>(r.match.start - copied)));
        out.text.append(replacement);
        copied = r.match.end;
        ++out.replaced;
    }
    // The tail is added after a cancel or a too complex search as well, so out.text is a whole
    // text with the replacements made so far.
    out.text.append(text.substr(static_cast<size_t>(copied)));
    return out;
}

// --- the frame ----------------------------------------------------------------

OSearchReplaceFrame::OSearchReplaceFrame() : OFrame(FT_SEARCH_REPLACE, kResource) {
    // The frame is not modal, so the Compose window can still be used while this one is open.
    flags |= FF_TOPMOST | FF_FIX_MAX_HEIGHT | FF_FIX_MIN_HEIGHT | FF_FIX_MIN_WIDTH | FF_POPUP;
    flags &= ~FF_MODAL;
    caption = "Search and Replace";
}

OSearchReplaceFrame::~OSearchReplaceFrame() = default;

// Depends on replace_allowed, so it gives right ids only once BuildPanes has set that. The result
// is 0 for a control the search-only form does not have.
int OSearchReplaceFrame::Id(int replace_form_id) const {
    if (replace_allowed) return replace_form_id;
    for (const IdPair& p : kIds)
        if (p.replace_form == replace_form_id) return p.search_form;
    return 0;
}

// The body has to be found first: whether it can be edited decides the resource, the ids and which
// controls are created.
void OSearchReplaceFrame::BuildPanes() {
    compose = ComposeFrameOf(parent_frame);
    if (!compose) compose = ComposeFrameOf(GetCurrent());
    (void)TakeBody();
    replace_allowed = text_item && text_item->IsEditable();
    if (!replace_allowed) {
        resource_id = kSearchOnlyResource;
        caption = "Search Text";
    }
    CreateWindowObject();
    SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
    pane_parent = new ORowColumn(root_pane, RC_VERTICAL | RC_NO_WRAP);

    // The id goes to the next item created, so each of these calls must stay directly before the
    // item it is meant for.
    WinItem::SetNextItemId(Id(kSearchLabel));
    search_field = new OLabelText(pane_parent, 0, ADD_FILL_WIDTH, 0, 0);
    search_field->SetLabel("S&earch:");
    if (replace_allowed) {
        WinItem::SetNextItemId(kReplaceLabel);
        replace_field = new OLabelText(pane_parent, 0, ADD_FILL_WIDTH, 0, 0);
        replace_field->SetLabel("Re&place:");
        search_field->LinkLabels(*replace_field);
    }
    focus_item = search_field->field;
    // The first search compiles the pattern.
    search_field->field->SetModified(true);

    auto* groups = new ORowColumn(pane_parent, ADD_FILL_WIDTH);
    WinItem::SetNextItemId(Id(kOccurrence));
    occurrence = new OToggleGroup(groups, 2, TG_RADIO | TG_GROUP_BOX | TG_ROWCOL_200, 0);
    occurrence->GetButton(0)->SetText("&Next Occurrence");
    occurrence->GetButton(1)->SetText("&All Occurrences");
    // The group's value is 1 for the next occurrence and 2 for all; IsNext tests for the 2.
    occurrence->SetValue(1);
    // The group exists but is hidden in the search-only form, so its value stays at 1 and Search
    // always looks for the next match.
    if (!replace_allowed) occurrence->outer->SetShown(false);
    WinItem::SetNextItemId(Id(kOptions));
    options = new OToggleGroup(groups, replace_allowed ? 3 : 2, TG_ROWCOL_200, 0);
    options->GetButton(0)->SetText("&Ignore Case");
    options->GetButton(1)->SetText("&Wrap Around");
    if (replace_allowed) options->GetButton(2)->SetText("Con&firm Replace");
    options->SetValue(kIgnoreCase | kConfirmReplace);

    WinItem::SetNextItemId(Id(kOutput));
    output = new OWinEdit(pane_parent, ES_READONLY | ES_MULTILINE, 0, ADD_FILL_WIDTH);
    output->SetVisibleLines(2);
    ShowNotice(replace_allowed ? "Enter patterns and press Search or Replace."
                               : "Enter patterns and press Search.");

    WinItem::SetNextItemId(Id(kActionArea));
    // The button ids run on from the Close button: 729 to 734 in the replace form, 756 to 759 in
    // the search-only one.
    actions = CreateActionArea(replace_allowed ? 6 : 4, Id(kClose));
    struct Label {
        int id;
        const char* text;
    };
    static constexpr Label labels[] = {{kClose, "&Close"}, {kSearch, "&Search"}, {kReplace, "&Replace"},
                                       {kSpell, "S&pell"}, {kClear, "C&lear"},   {kHelp, "&Help"}};
    for (const Label& l : labels)
        if (const int id = Id(l.id); id != 0)
            if (WinItem* b = actions->FindChildById(id)) b->SetText(l.text);
    if (WinItem* spell = actions->FindChildById(kSpell)) spell->SetShown(false);
    ApplyEnabling();
}

// Looks the body up again through the Compose frame, which may have been closed since the last
// action. text_item is null when this returns false, and must not be used then.
bool OSearchReplaceFrame::TakeBody() {
    text_item = !IsDeleted(compose) && FrameComposition(compose) ? ComposeBody(compose) : nullptr;
    return text_item != nullptr;
}

// When shown from another Compose window, the frame turns to that one. The stored offsets belong
// to the old body and are dropped.
void OSearchReplaceFrame::OnShow() {
    if (OFrame* from = ComposeFrameOf(GetCurrent()); from && from != compose && FrameComposition(from)) {
        compose = from;
        search_start = match_start = match_end = 0;
    }
    OFrame::OnShow();
}

bool OSearchReplaceFrame::IsNext() const { return !occurrence || occurrence->GetValue() != 2; }

std::uint32_t OSearchReplaceFrame::Options() const { return options ? options->GetValue() : 0; }

std::string OSearchReplaceFrame::Notice() const { return output ? output->GetText() : std::string(); }

void OSearchReplaceFrame::ShowNotice(std::string_view notice) {
    if (output) output->SetText(notice);
}

// An empty replacement is valid and deletes the match.
std::string OSearchReplaceFrame::ReplacementText() const {
    return replace_field ? replace_field->field->GetText() : std::string();
}

// Search and Wrap Around are disabled for all occurrences: that run starts at offset 0 and covers
// the whole text, so wrapping has no meaning there.
void OSearchReplaceFrame::ApplyEnabling() {
    const bool next = IsNext();
    if (actions)
        if (WinItem* b = actions->FindChildById(Id(kSearch))) b->Enable(next);
    if (options && options->Count() > 1) options->GetButton(1)->Enable(next);
}

// Commands are swallowed while the program is busy, so no search starts in the middle of other
// work.
bool OSearchReplaceFrame::OnCommand(int id, int code, NativeWnd from) {
    if (gui_state().busy_count > 0) return true;
    for (OToggleGroup* g : {occurrence, options}) {
        if (!g || id < g->first_id || id >= g->end_id) continue;
        CurrentFrameGuard guard(*this);
        if (!g->OnButtonCommand(id, code)) return false;
        if (g == occurrence) ApplyEnabling();
        // The case rule is part of the compiled pattern.
        else search_field->field->SetModified(true);
        return true;
    }
    return OFrame::OnCommand(id, code, from);
}

bool OSearchReplaceFrame::OnCmdMsg(int id, int code) {
    if (code == NC_ACCEPT) {
        if (search_field && id == search_field->field->control_id) Search();
        else if (replace_field && id == replace_field->field->control_id) Replace();
        else return false;
        return true;
    }
    if (code != NC_CLICKED) return false;
    // kReplace is compared untranslated behind replace_allowed, because Id() would make it 0 in
    // the search-only form.
    if (id == Id(kClose)) (void)Close();
    else if (id == Id(kSearch)) Search();
    else if (replace_allowed && id == kReplace) Replace();
    else if (id == Id(kClear)) Clear();
    // The search-only form's Help shows the same topic: it is the same search.
    else if (id == Id(kHelp)) (void)gui_show_help(kHelpTopic, 2);
    else return false;
    return true;
}

// Looks for a match from search_start on. False can mean a miss, a missing body or a bad pattern;
// pattern_failed_ marks the last, already reported to the user, so callers show the not-found
// notice only without it. match_start and match_end change only on success.
bool OSearchReplaceFrame::Find(bool wrap_allowed) {
    pattern_failed_ = false;
    if (!TakeBody() || !search_field) return false;
    const bool wrap = wrap_allowed && (Options() & kWrapAround);
    OWinEdit* field = search_field->field;
    // The field's modified flag also stands for the options, as a click on one of them sets it.
    if (field->IsModified() || !pattern.Compiled()) {
        field->SetModified(false);
        if (const char* err = pattern.Compile(field->GetText(), (Options() & kIgnoreCase) != 0)) {
            error_message(MSG_WARNING, "%s", err);
            pattern_failed_ = true;
            return false;
        }
    }
    const std::string text = text_item->GetText();
    MatchResult r = FindTextMatch(pattern, text, search_start);
    // The second pass covers the whole text, so it can come back to the match just left: with "foo
    // bar" and a start of 3, foo is found again at 0. From a start of 0 it would only repeat the
    // first pass.
    if (r.outcome == MatchOutcome::none && wrap && search_start != 0) r = FindTextMatch(pattern, text, 0);
    if (r.outcome == MatchOutcome::too_complex) {
        error_message(MSG_WARNING, CATMSG(26947), field->GetText().c_str());
        pattern_failed_ = true;
        return false;
    }
    if (r.outcome != MatchOutcome::found) return false;
    match_start = r.match.start;
    match_end = r.match.end;
    return true;
}

void OSearchReplaceFrame::Search() {
    if (!search_field || search_field->field->GetText().empty()) {
        error_message(MSG_WARNING, "You must provide something to search for.");
        return;
    }
    // An accept in the search field gets here even while the Search button is disabled, so the
    // occurrence choice is tested again.
    if (!TakeBody() || !IsNext()) return;
    // Starting at the end of the selection makes repeated searches move on: after a match at 4 to
    // 7 is selected, the next one starts at 7.
    search_start = std::max(text_item->Selection().end, 0);
    if (Find(true)) {
        ShowNotice(str_format("Pattern found at offset %ld.", static_cast<long>(match_start)));
        text_item->SetSelectionRange(static_cast<int>(match_start), static_cast<int>(match_end));
    } else if (!pattern_failed_) {
        ShowNotice(kNotFound);
        // The caret goes to the start, so the next Search begins at the top of the text.
        text_item->SetSelectionRange(0, 0);
    }
}

// Needs a match just set by Find. Returns false only when the prompt is cancelled; a match the
// user skips returns true with match_end unchanged, so the caller still moves past it.
bool OSearchReplaceFrame::ReplaceOne() {
    if (Options() & kConfirmReplace) {
        text_item->SetSelectionRange(static_cast<int>(match_start), static_cast<int>(match_end));
        const int answer = ask_confirm(1, "Replace text?");
        if (answer == 4) return false;
        if (answer != 1) return true;
    }
    const std::string replacement = ReplacementText();
    // replace_selection acts on whatever is selected, so the match is selected here even if no
    // prompt did so.
    text_item->SetSelectionRange(static_cast<int>(match_start), static_cast<int>(match_end));
    native().replace_selection(text_item->GetWnd(), replacement);
    // match_end now marks the end of the new text: a match at 10 to 13 replaced by "hello" ends at
    // 15.
    match_end = match_start + static_cast<std::ptrdiff_t>(replacement.size());
    return true;
}

void OSearchReplaceFrame::Replace() {
    if (!replace_allowed || !TakeBody()) return;
    if (!search_field || search_field->field->GetText().empty()) {
        error_message(MSG_WARNING, "You must provide something to search for.");
        return;
    }
    if (!IsNext()) {
        ReplaceAll();
        return;
    }
    // A selected match (the one Search found) is the one replaced, not the
    // one after it.
    search_start = std::max(text_item->Selection().start, 0);
    if (Find(true)) {
        // A cancel leaves the match selected. Otherwise the caret goes behind it, which is where
        // the next Replace starts looking.
        if (ReplaceOne()) text_item->SetSelectionRange(static_cast<int>(match_end), static_cast<int>(match_end));
    } else if (!pattern_failed_) {
        ShowNotice(kNotFound);
        text_item->SetSelectionRange(0, 0);
    }
}

// Runs over the whole body whatever the selection is, and without wrapping.
void OSearchReplaceFrame::ReplaceAll() {
    search_start = 0;
    if (!TakeBody()) return;
    // Compiles the pattern when it changed; the matches come from one copy
    // of the text.
    if (!Find(false) && pattern_failed_) return;
    // A plain miss comes this far too and ends in a notice of 0 replacements.
    const std::string text = text_item->GetText();
    const std::string replacement = ReplacementText();
    ReplaceAllResult r;
    if (Options() & kConfirmReplace) {
        // Each Yes goes into the body at once, so that the next match is
        // shown where it now stands; `shift` is how far the body's text has
        // moved against the copy searched.
        std::ptrdiff_t shift = 0;
        // Offsets in `m` belong to the copy and need `shift` to fit the body. After a match of 3
        // characters is replaced by 5, shift is 2, and a match at 10 to 13 in the copy is selected
        // at 12 to 15.
        const ReplaceQuestion ask = [&](const TextMatch& m) {
            const auto at = static_cast<int>(m.start + shift);
            text_item->SetSelectionRange(at, static_cast<int>(m.end + shift));
            const int answer = ask_confirm(1, "Replace text?");
            if (answer != 1) return answer;
            native().replace_selection(text_item->GetWnd(), replacement);
            shift += static_cast<std::ptrdiff_t>(replacement.size()) - (m.end - m.start);
            match_start = at;
            match_end = at + static_cast<std::ptrdiff_t>(replacement.size());
            return 1;
        };
        // The body has been edited match by match already, so r.text is not used here, only the
        // count and the too_complex mark.
        r = ReplaceAllMatches(pattern, text, replacement, ask);
    } else {
        r = ReplaceAllMatches(pattern, text, replacement);
        // With nothing replaced, the body is neither rewritten nor marked as modified.
        if (r.replaced > 0) {
            text_item->SetText(r.text);
            text_item->SetModified(true);
        }
    }
    if (r.too_complex) error_message(MSG_WARNING, CATMSG(26947), search_field->field->GetText().c_str());
    ShowNotice(str_format("Replaced %d occurrences.", r.replaced));
}

// Resets the form but leaves the body's text alone; only its selection collapses, to a caret at
// its end.
void OSearchReplaceFrame::Clear() {
    if (search_field) search_field->field->SetText("");
    if (replace_field) replace_field->field->SetText("");
    if (occurrence) occurrence->SetValue(1);
    if (options) options->SetValue(replace_allowed ? kConfirmReplace : 0);
    // The choice is back at the next occurrence, so Search and Wrap Around become available again.
    ApplyEnabling();
    ShowNotice("");
    if (TakeBody()) {
        const int caret = std::max(text_item->Selection().end, 0);
        text_item->SetSelectionRange(caret, caret);
    }
    if (search_field) {
        // Both the pattern and the case option may have changed here, so the next search has to
        // compile again.
        search_field->field->SetModified(true);
        search_field->field->SetFocus();
    }
}

void srchrepl_install() {
    frame_db().RegisterMaker(FT_SEARCH_REPLACE, DialogMaker{[]() -> OFrame* {
                                                                // Without a composition there is no text to search.
                                                                OFrame* compose = ComposeFrameOf(OFrame::GetCurrent());
                                                                if (!FrameComposition(compose)) return nullptr;
                                                                return new OSearchReplaceFrame;
                                                            },
                                                            {}});
}
