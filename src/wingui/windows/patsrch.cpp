/*
 * Searches a folder's messages by pattern, running one pick command for each filled field. Each
 * command searches only what the one before it found, so a message must satisfy all filled fields.
 * The frame's selection carries the results: it is set to the messages to search, read back after
 * the command, and put back to its old value if the search fails or finds nothing while the frame
 * still exists. A successful result is also passed to the main window, either as its selection or
 * as the only messages it shows.
 */
#include "wingui/windows/patsrch.h"

#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_list.h"
#include "msgs/folder/pick_scan.h"
#include "shell/front_end.h"
#include "shell/paths.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"

namespace {

constexpr std::uint32_t kRunFlags = EC_NO_REFRESH | EC_EMPTY_RESULT;

// The pick option of each search field, in search order.
constexpr const char* kFieldOptions[PatternSearchFields::kCount] = {"", " -B ", " -t ", " -f ", " -s ", " -h "};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Ties the wait cursor to a scope, so that leaving the search loop early by a break also restores
// it. Copying is barred because a copy would switch the cursor off a second time.
struct WaitCursor {
    WaitCursor() { window_wait_cursor(true); }
    ~WaitCursor() { window_wait_cursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Drops the first two words of the description the last pick left behind. With "aa bb cc dd" and a
// count of 3 the result is "Found 3 cc dd". A description with fewer than two spaces is used
// whole.
std::string SearchFoundText(int count) {
    const std::string& d = pick_state().description;
    size_t at = 0;
    for (int blanks = 0; blanks < 2 && at != std::string::npos; ++blanks) {
        at = d.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    std::string_view rest = d;
    if (at != std::string::npos) {
        rest.remove_prefix(at);
        while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    }
    // The length is passed along because a string view does not promise a terminator.
    return str_format("Found %d %.*s\n", count, static_cast<int>(rest.size()), rest.data());
}

// Turns what the user typed into the list's standard form, or reports the problem and returns
// nothing. The current folder must be set beforehand, as its message count sizes the group;
// without a folder the size is 0.
std::optional<std::string> CanonicalMessageList(std::string_view text) {
    msg_folder* f = folder_state().current_folder;
    OMsgGroup group(f ? f->mf_group.msg_cnt : 0);
    // The value is the offset where parsing stopped. If it stops at 3 in "1-3 foo", the blank at 3
    // is passed over and the "f" at 4 makes the whole list invalid.
    MailValue<size_t> end = str_to_msg_group(text, &group.GetGroup());
    if (!end.ok()) {
        (void)mail_report(end.result());
        return std::nullopt;
    }
    // What follows the list would have ended it silently: the user meant
    // more than the list says.
    for (size_t i = end.value(); i < text.size(); ++i)
        if (!is_blank(text[i])) {
            error_message(MSG_WARNING, CATMSG(41861), std::string(text).c_str());
            return std::nullopt;
        }
    return msg_group_to_str(group.GetGroup());
}

void ShowSearchResult(const msg_group& result, bool view_only) {
    OFrame* main = gui_state().main_frame;
    if (OFrame::IsDeleted(main)) return;
    if (!view_only) {
        main->SetSelectionGroup(result);
        return;
    }
    (void)main->ExecCommand("hide *", EC_NO_REFRESH);
    // The selection is set between the two commands because "unhide" names no messages itself:
    // with everything hidden, it brings back just the selected result.
    main->SetSelectionGroup(result);
    (void)main->ExecCommand("unhide", EC_NO_REFRESH);
}

// A header name without a pattern does not count as filled.
bool PatternSearchFields::AnyFilled() const {
    for (const std::string& p : patterns)
        if (!p.empty()) return true;
    return false;
}

// Builds the command for one field. With ignore_case set, field 1, messages 1-5 and the pattern
// foo it reads, apart from spacing and quoting, pick -i -n -r 1-5 -B -e foo.
std::string PatternSearchCommand(const PatternSearchFields& fields, int field, std::string_view within) {
    std::string line = "pick ";
    if (fields.ignore_case) line += " -i ";
    if (fields.invert) line += " -x ";
    // One of the two is always given, so the kind of pattern never depends on a default of pick.
    line += fields.extended ? " -X " : " -n ";
    line += " -r ";
    AppendQuotedWord(line, within);
    line += kFieldOptions[field];
    // The last field is the header search, whose option needs the header's name right after it.
    if (field == PatternSearchFields::kCount - 1) {
        // pick takes the header's own name: a colon the user typed after it
        // would name no header.
        std::string_view name = fields.header_name;
        while (!name.empty() && (name.back() == ':' || is_blank(name.back()))) name.remove_suffix(1);
        AppendQuotedWord(line, name);
    }
    line += " -e ";
    AppendQuotedWord(line, fields.patterns[field]);
    return line;
}

OSearchDialog::OSearchDialog(OFrame& frame)
    : ODialog(kTemplate, frame.GetWnd()), frame_(&frame) {}

// Gives up if a listed control is missing, since the other methods use these controls without
// testing them.
bool OSearchDialog::OnInitDialog() {
    for (const int id : {kFolder, kEntire, kBody, kTo, kFrom, kSubject, kHeaderName, kHeaderPattern, kConstrain,
                         kIgnoreCase, kExtended, kInvert, kSelect, kViewOnly, kResults, kMessages, kApply, kClear})
        if (Control(id) == 0) {
            EndDialog(0);
            return false;
        }
    NativeSystem& ns = native();
    if (msg_folder* f = frame_->GetFolder()) ns.set_text(Control(kFolder), abbrev_path(f->mf_name));
    ns.set_check(Control(kIgnoreCase), true);
    ns.set_check(Control(kSelect), true);
    // Offers the frame's selection as the list to search within; it takes effect only when the
    // constrain box is checked.
    ns.set_text(Control(kMessages), frame_->GetSelection());
    return true;
}

PatternSearchFields OSearchDialog::Fields() const {
    NativeSystem& ns = native();
    PatternSearchFields f;
    // Fields are matched by index alone, so kFieldIds and kFieldOptions must keep the same order.
    for (int i = 0; i < PatternSearchFields::kCount; ++i) f.patterns[i] = ns.text(Control(kFieldIds[i]));
    f.header_name = ns.text(Control(kHeaderName));
    f.ignore_case = ns.checked(Control(kIgnoreCase));
    f.invert = ns.checked(Control(kInvert));
    f.extended = ns.checked(Control(kExtended));
    return f;
}

void OSearchDialog::AppendResult(std::string_view text) {
    const NativeWnd results = Control(kResults);
    std::string shown = native().text(results);
    shown += text;
    native().set_text(results, shown);
    // An empty selection at the very end puts the caret after the newest line.
    native().select_text(results, static_cast<int>(shown.size()), static_cast<int>(shown.size()));
}

// Returns true only when every filled field found something; OnOK closes the dialog on that
// result. The checks that can refuse the input come before the frame's selection is touched.
bool OSearchDialog::OnApply() {
    if (OFrame::IsDeleted(frame_)) return false;
    NativeSystem& ns = native();
    const PatternSearchFields fields = Fields();
    if (!fields.AnyFilled()) {
        error_message(MSG_WARNING, CATMSG(41860));
        return false;
    }
    const int header = PatternSearchFields::kCount - 1;
    if (!fields.patterns[header].empty() && fields.header_name.empty()) {
        error_message(MSG_WARNING, CATMSG(41862));
        ns.set_focus(Control(kHeaderName));
        return false;
    }
    msg_folder* folder = frame_->GetFolder();
    if (!folder) return false;
    // Must come before CanonicalMessageList, which takes the number of messages from the current
    // folder.
    folder_state().current_folder = folder;
    ns.set_text(Control(kResults), "Searching...\n");

    OMsgGroup set(folder->mf_group.msg_cnt);
    if (ns.checked(Control(kConstrain))) {
        const std::optional<std::string> within = CanonicalMessageList(ns.text(Control(kMessages)));
        if (!within) return false;
        set.SetFromText(*within);
    } else {
        set.SetAll();
    }
    // Taken before the loop, which overwrites the selection for each field.
    const std::string saved = frame_->GetSelection();

    bool ok = true;
    // The first result replaces the "Searching..." text; later ones are added below it.
    bool reported = false;
    {
        WaitCursor wait;
        for (int i = 0; i < PatternSearchFields::kCount && ok; ++i) {
            if (fields.patterns[i].empty()) continue;
            // An empty list would name the current message: a search within
            // nothing finds nothing.
            const std::string within = set.GetText();
            // Can be true only for the first filled field, as a field that finds nothing ends the
            // loop.
            if (within.empty()) {
                error_message(MSG_WARNING, CATMSG(41863));
                ok = false;
                break;
            }
            // The command runs on the frame's selection, so it is set to the same messages that
            // the -r option names.
            frame_->SetSelection(within);
            if (frame_->ExecCommand(PatternSearchCommand(fields, i, within), kRunFlags) < 0 ||
                OFrame::IsDeleted(frame_)) {
                ok = false;
                break;
            }
            // The frame's selection now holds the matches. The old members are cleared so that
            // they cannot mix with the new result.
            set.Clear();
            frame_->GetSelectionGroup(set.GetGroup());
            if (!reported) ns.set_text(Control(kResults), "");
            reported = true;
            const std::string found = SearchFoundText(set.Count());
            AppendResult(found);
            gui_print_status(found.c_str());
            // Say To finds 4 of 10 messages and Subject then finds none of those 4: the loop
            // stops, and the selection from before the search returns.
            if (set.Count() == 0) ok = false;
        }
    }
    if (ok) {
        frame_->SetSelectionGroup(set.GetGroup());
        ShowSearchResult(set.GetGroup(), ns.checked(Control(kViewOnly)));
    } else if (!OFrame::IsDeleted(frame_)) {
        // Reached only if the frame still exists, because a command may have destroyed it.
        frame_->SetSelection(saved);
    }
    // The commands ran without refreshing, so all frames are updated once here, after a failed
    // search too.
    frame_db().UpdateAll(0);
    return ok;
}

// Leaves the check boxes and the message list as they are, so another pattern can be tried under
// the same settings.
void OSearchDialog::OnClear() {
    NativeSystem& ns = native();
    for (const int id : kFieldIds) ns.set_text(Control(id), "");
    ns.set_text(Control(kHeaderName), "");
    ns.set_text(Control(kResults), "");
    ns.set_focus(Control(kEntire));
}

void OSearchDialog::OnOK() {
    // The dialog stays open after a failed or empty search, so the user can correct the fields.
    if (OnApply()) EndDialog(ID_OK);
}

bool OSearchDialog::OnControl(int id, int code) {
    // Only clicks are handled here; other notifications go to the base class.
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    case kApply: (void)OnApply(); return true;
    case kClear: OnClear(); return true;
    case kHelp: (void)gui_show_help("Searching for messages by pattern", 2); return true;
    default: return ODialog::OnControl(id, code);
    }
}

void patsrch_install() {
    frame_db().RegisterMaker(FT_PATTERN_SEARCH, DialogMaker{{}, []() -> int {
                                                                OFrame* cur = OFrame::GetCurrent();
                                                                // Without a current frame there is nothing to
                                                                // search, and -1 is returned without a dialog being
                                                                // shown.
                                                                if (!cur) return -1;
                                                                OSearchDialog dialog(*cur);
                                                                return dialog.DoModal();
                                                            }});
}
