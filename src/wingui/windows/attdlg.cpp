/*
 * Runs the modal dialog that lists a frame's attachments and lets the user add, remove, open,
 * save, describe or retype them. Refill builds the list from the icon buttons in the frame's
 * attachment area, so a change goes to the frame first, then through UpdateFrames, and only then
 * into Refill. The list may skip attachments: rows_ maps a line to its attachment number,
 * selected_ holds a line, and handlers translate it through SelectedAttachment. A typed comment
 * waits in its field until OnControl, OnOK or OnCancel has it stored.
 */
#include "wingui/windows/attdlg.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <set>

#include "general/report.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/windows/attach.h"
#include "wingui/windows/attarea.h"
#include "wingui/windows/atticon.h"

namespace {

// Question type of ask_confirm: Yes/No with No the default.
constexpr int ASK_OVERWRITE = 6;
constexpr int ANSWER_YES = 1;

bool begins_with_nocase(std::string_view text, std::string_view prefix) {
    // std::equal reads as many characters of text as prefix has, so a shorter text must be turned
    // away first.
    if (prefix.size() > text.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        // The casts matter for bytes from 0x80 up: tolower is undefined for a negative char.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// The first entry of a combo box that begins with `prefix` (case ignored),
// or -1.
int find_prefix(NativeWnd combo, std::string_view prefix) {
    const int n = native().list_count(combo);
    for (int i = 0; i < n; ++i)
        if (begins_with_nocase(native().list_text(combo, i), prefix)) return i;
    return -1;
}

// Names are compared with the entries present so far, as prefixes and without case. With
// "text/plain" listed, "text" is not added; in the opposite order both are.
void fill_combo(NativeWnd combo, const std::vector<std::string>& names) {
    if (!combo) return;
    for (const std::string& name : names)
        if (!name.empty() && find_prefix(combo, name) < 0) native().list_insert(combo, -1, name);
}

std::string current_text(NativeWnd combo) {
    // A missing control and a combo without a selection both end as -1, and so as empty text.
    const int cur = combo ? native().list_current(combo) : -1;
    return cur < 0 ? std::string() : native().list_text(combo, cur);
}

// A name as a list line shows it: a tab would split its column and a
// control character has no business on the screen.
std::string printable(std::string_view name) {
    std::string out(name);
    // Bytes from 0x80 up are kept, so UTF-8 letters come through whole; "a", tab, "b" becomes
    // "a?b".
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

size_t utf8_length(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte
        // letter counts as one.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The byte offset of character `n` (the end when there are fewer).
size_t utf8_offset(std::string_view s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // Compares before counting: in a text of a two-byte letter and then "a", character 1 is
        // found at offset 2.
        if (chars++ == n) return i;
    }
    return s.size();
}

std::string working_directory() {
    std::string dir(4096, '\0');
    // ERANGE means that the buffer is too small, so it is doubled and the call repeated; other
    // errors give an empty path.
    while (!getcwd(dir.data(), dir.size())) {
        if (errno != ERANGE) return {};
        dir.resize(dir.size() * 2);
    }
    // Cuts the buffer to the path itself, dropping the zero bytes after it.
    dir.resize(dir.find('\0'));
    return dir;
}

}  // namespace

std::vector<NativeFileFilter> AttachmentFileFilters(
    const std::vector<std::string>& types, const std::function<std::string(std::string_view)>& extension_of) {
    std::vector<NativeFileFilter> filters{{"All Files", {"*"}}};
    // What the filter lines say so far: a type named in it is offered
    // already (an alias of a type shown, or the same type twice).
    std::string said = "All Files (*)\n*\n";
    std::set<std::string> offered;
    for (const std::string& t : types) {
        // Both tests are needed. "application/pdf" is written to the filter text as "pdf", so the
        // text search would miss its second appearance and the set catches it; a later alias "pdf"
        // is not in the set but is found in the text.
        if (t.empty() || offered.count(t) || said.find(t) != std::string::npos) continue;
        const std::string ext = extension_of(t);
        // Without an extension there is no pattern to filter by, so the type is left out.
        if (ext.empty()) continue;
        offered.insert(t);
        std::string shown = t;
        // 12 is the length of "application/". With the extension ".pdf", "application/pdf" is
        // offered as "pdf" with the pattern "*.pdf".
        if (begins_with_nocase(shown, "application/")) shown.erase(0, 12);
        const std::string pattern = "*" + ext;
        said += shown + " (" + pattern + ")\n" + pattern + "\n";
        filters.push_back({shown, {pattern}});
    }
    return filters;
}

std::string ShortenPathTo(std::string_view path, int room) {
    std::string whole(path);
    // Room is counted in characters, not bytes. Zero or less means no limit, which also covers a
    // list whose width is not known yet.
    if (room <= 0 || utf8_length(path) <= static_cast<size_t>(room)) return whole;
    const size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The 5 is the length of "/.../". For "/data/old/mail/drafts/plan.txt" and room 24, start is
    // 24 - (8 + 5) = 11; the search back from there stops at the slash at 9 and gives
    // "/data/old/.../plan.txt", 22 characters.
    const long start = static_cast<long>(room) - static_cast<long>(utf8_length(base) + 5);
    // The last component and the mark alone are already too long, so the path stays whole: a file
    // name is never cut, and the result may exceed room.
    if (start < 0) return whole;
    // The cut keeps at least the first character, so that a path from the
    // root keeps its first directory.
    for (size_t at = std::min(utf8_offset(path, static_cast<size_t>(start)), path.size() - 1); at >= 1; --at)
        if (path[at] == '/') return std::string(path.substr(0, at)) + "/.../" + std::string(base);
    return whole;
}

// The dialog keeps a plain pointer to the frame, so the frame must outlive it. The compose flag
// picks the template and later gates the commands that only one kind of window has.
OAttachmentsDialog::OAttachmentsDialog(OAttachFrame& frame, bool compose)
    : ODialog(compose ? kComposeTemplate : kMessageTemplate, frame.GetWnd()), frame_(&frame), compose_(compose) {}

bool OAttachmentsDialog::OnInitDialog() {
    // The rest of the class counts on these four controls, so a template lacking one of them ends
    // the dialog before it is filled.
    for (const int id : {kList, kComment, kType, kEncoding})
        if (!Control(id)) {
            EndDialog(ID_CANCEL);
            return false;
        }
    FillTypes();
    FillEncodings();
    // The name column is a third of the list, measured as its tab stops
    // are: in the list's own pixels.
    const NativeWnd list = Control(kList);
    // Must be set before Refill, because ShortenPath derives the room for a name from it. A list
    // 630 pixels wide gives 210, with tab stops at 210 and 420.
    name_width_ = native().client_size(list).cx / 3;
    native().list_set_tab_stops(list, {name_width_, 2 * name_width_});
    Refill();
    return true;
}

OIconButton* OAttachmentsDialog::ButtonAt(int attachment) const {
    // The area keeps the cells of a longer list shown before, hidden: only
    // the ones shown now are attachments.
    const OAttachArea* area = frame_->attach_area;
    if (attachment < 0 || !area || attachment >= area->ShownCount()) return nullptr;
    return area->GetIconButton(attachment);
}

int OAttachmentsDialog::SelectedAttachment() const {
    // Answers -1 when no line is selected or the line is out of range; ButtonAt turns that into
    // null.
    return selected_ >= 0 && selected_ < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(selected_)] : -1;
}

void OAttachmentsDialog::FillTypes() { fill_combo(Control(kType), frame_->GetTypeList()); }

void OAttachmentsDialog::FillEncodings() { fill_combo(Control(kEncoding), frame_->GetEncodingList()); }

void OAttachmentsDialog::SelectEncoding(std::string_view name) {
    const NativeWnd combo = Control(kEncoding);
    if (!combo) return;
    // No encoding is shown as "None", and a name the combo lacks falls back to "base64". If that
    // is missing too, the selection stays as it was.
    int at = find_prefix(combo, name.empty() ? std::string_view("None") : name);
    if (at < 0) at = find_prefix(combo, "base64");
    if (at >= 0) native().list_set_current(combo, at);
}

void OAttachmentsDialog::SelectType(std::string_view name) {
    const NativeWnd combo = Control(kType);
    if (!combo || name.empty()) return;
    // An unknown type leaves the selection alone; no default is chosen as there is for encodings.
    if (const int at = find_prefix(combo, name); at >= 0) native().list_set_current(combo, at);
}

std::string OAttachmentsDialog::ShortenPath(std::string_view name) const {
    const NativeWnd list = Control(kList);
    if (!list) return std::string(name);
    // The list font's average character, as the dialog measures its own.
    const int average = std::max(1, (native().text_extent(list, "abcdefghijklmnopqrstuvwxyz"
                                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ").cx + 26) / 52);
    return ShortenPathTo(name, name_width_ / average);
}

void OAttachmentsDialog::EnableFields(bool on) {
    for (const int id : {kEncoding, kType, kComment})
        if (const NativeWnd w = Control(id)) native().enable(w, on);
    // The button is looked for only in compose windows, the only ones where OnUnattach acts.
    if (compose_)
        if (const NativeWnd w = Control(kUnattach)) native().enable(w, on);
}

void OAttachmentsDialog::Refill(int keep) {
    const NativeWnd list = Control(kList);
    if (!list) return;
    // The count includes a multipart top part, so it can exceed the number of cells; ButtonAt
    // answers null for the surplus.
    const int count = frame_->GetAttachmentCount();
    std::vector<std::string> lines;
    rows_.clear();
    for (int i = 0; i < count; ++i) {
        const OIconButton* b = ButtonAt(i);
        if (!b || b->file_name.empty()) continue;
        lines.push_back(ShortenPath(printable(b->file_name)) + "\t" + printable(b->type) + "\t" +
                        (b->encoding.empty() ? std::string("None") : printable(b->encoding)));
        rows_.push_back(i);
    }
    native().list_set_items(list, lines);
    // An edit not stored by now is dropped, since the field is about to be given another text.
    comment_edited_ = false;
    EnableFields(!rows_.empty());
    if (!rows_.empty()) {
        const int lines = static_cast<int>(rows_.size());
        // A keep outside the new list selects the last line.
        ShowAttachment(keep >= 0 && keep < lines ? keep : lines - 1);
    } else {
        selected_ = -1;
        if (const NativeWnd comment = Control(kComment)) native().set_text(comment, "");
    }
}

// Selects a line and shows its attachment's comment, encoding and type.
void OAttachmentsDialog::ShowAttachment(int line) {
    // Set first, because SelectedAttachment below reads it.
    selected_ = line;
    native().list_set_current(Control(kList), line);
    const int n = SelectedAttachment();
    const OIconButton* b = ButtonAt(n);
    if (!b) return;
    if (const NativeWnd comment = Control(kComment)) native().set_text(comment, frame_->GetComment(n));
    SelectEncoding(b->encoding);
    SelectType(b->type);
}

void OAttachmentsDialog::OnSelChange() {
    const int line = native().list_current(Control(kList));
    if (line < 0 || line >= static_cast<int>(rows_.size())) {
        selected_ = -1;
        return;
    }
    ShowAttachment(line);
    for (const int id : {kType, kEncoding})
        if (const NativeWnd w = Control(id)) native().enable(w, true);
}

void OAttachmentsDialog::UpdateFrames() { frame_db().UpdateAll(UB_ATTACHMENTS); }

void OAttachmentsDialog::ChangeInfo(bool type_changed) {
    const int n = SelectedAttachment();
    if (n < 0) return;
    AttachmentInfo info;
    info.attachment = frame_->AttachmentAt(n);
    // The record is bound here because UpdateAttachment, called directly for a change of encoding,
    // works on info.attachment.
    if (!info.attachment) return;
    info.type = current_text(Control(kType));
    info.encoding = current_text(Control(kEncoding));
    // A new type goes through SetAttachmentInfo, which may write another encoding into info; a new
    // encoding alone needs only UpdateAttachment.
    if (type_changed) frame_->SetAttachmentInfo(n, info);
    else frame_->UpdateAttachment(info);
    // The frame may have chosen another encoding for the type.
    SelectEncoding(info.encoding);
    // Has to precede Refill, which reads type and encoding from the icon buttons and not from the
    // record.
    UpdateFrames();
    // The line changed stays the selected one.
    Refill(selected_);
}

void OAttachmentsDialog::OnTypeChange() { ChangeInfo(true); }

void OAttachmentsDialog::OnEncodingChange() { ChangeInfo(false); }

void OAttachmentsDialog::OnCommentKillFocus() {
    if (!comment_edited_) return;
    // Cleared before anything else, so that one edit is handled once even when it cannot be
    // stored.
    comment_edited_ = false;
    const int n = SelectedAttachment();
    const NativeWnd comment = Control(kComment);
    // Only a composition takes comments; in a message window the typed text is discarded.
    if (n < 0 || !comment || !compose_) return;
    const std::string text = native().text(comment);
    // An emptied field stores nothing, and the record keeps the description it had.
    if (!text.empty()) frame_->SetComment(n, text);
}

void OAttachmentsDialog::RemoveSelected() {
    const int n = SelectedAttachment();
    if (n < 0) return;
    // The two calls count differently: for n = 2 the frame is given "3" and the icon area 2.
    frame_->RemoveAttachment(std::to_string(n + 1));
    frame_->RemoveAttachmentIcon(n, true);
    native().list_remove(Control(kList), selected_);
    // The lines after it show the attachments one place up now.
    rows_.erase(rows_.begin() + selected_);
    for (size_t k = static_cast<size_t>(selected_); k < rows_.size(); ++k) --rows_[k];
    // Moves to the line above; after the first line this is -1, which SelectedAttachment reports
    // as no attachment.
    --selected_;
    native().list_set_current(Control(kList), selected_);
    UpdateFrames();
}

void OAttachmentsDialog::OnUnattach() {
    if (!compose_) return;
    RemoveSelected();
    Refill();
}

void OAttachmentsDialog::OnDoubleClick() {
    if (compose_) RemoveSelected();
}

void OAttachmentsDialog::OnShow() {
    if (OIconButton* b = ButtonAt(SelectedAttachment())) b->Open();
}

void OAttachmentsDialog::OnHelp() {
    (void)gui_show_help(compose_ ? "Sending Attachments" : "Receiving Attachments", 2);
}

void OAttachmentsDialog::OnAddAttachment() {
    if (!compose_) return;
    NativeFileQuery query;
    query.title = "Add Attachment";
    query.start = working_directory();
    query.multiple = true;
    query.filters = AttachmentFileFilters(frame_->GetTypeList(),
                                          [](std::string_view t) { return ExtensionForMimeType(t); });
    const std::vector<std::string> paths = native().file_dialog(Wnd(), query);
    int added = 0;
    for (const std::string& path : paths) {
        AttachmentInfo info;
        const AddAttachmentResult r = frame_->AddAttachmentFile(path, info);
        if (r.kind == AddAttachmentResult::added) ++added;
        // A cancelled or unsupported file is passed over and the loop goes on, while a failure
        // ends it: if the second of three files fails, the first stays attached and the third is
        // not tried.
        if (r.kind != AddAttachmentResult::failed) continue;
        // The frame's text says why; no stale system error is added to it.
        errno = 0;
        (void)error_message(MSG_SYS_ERROR, "Unable to attach file: %s", r.error.c_str());
        break;
    }
    // What was added before a failure is shown too.
    if (added == 0) return;
    for (const int id : {kType, kEncoding})
        if (const NativeWnd w = Control(id)) native().enable(w, true);
    // The new icons must be in the area before Refill can list them.
    UpdateFrames();
    Refill();
    if (const NativeWnd comment = Control(kComment)) native().set_focus(comment);
}

void OAttachmentsDialog::OnSave() {
    if (compose_) return;
    const int n = SelectedAttachment();
    const OIconButton* b = ButtonAt(n);
    if (!b) {
        (void)error_message(MSG_WARNING, "Please select an attachment.");
        return;
    }
    // The name a sender chose is only proposed as a safe one.
    const std::string name = SafeAttachmentName(b->file_name);
    // An unset or empty detach_dir falls back to the working directory.
    const char* dir = get_var("detach_dir");
    std::string start = dir && *dir ? std::string(dir) : working_directory();
    if (!name.empty()) start += "/" + name;
    NativeFileQuery query;
    query.title = "Save Attachment";
    query.start = start;
    query.save = true;
    query.filters = {{"All Files", {"*"}}};
    const std::vector<std::string> chosen = native().file_dialog(Wnd(), query);
    if (!chosen.empty()) {
        const std::string& path = chosen.front();
        // The question is asked only when the path exists, and any answer but Yes leaves that file
        // alone.
        if (access(path.c_str(), F_OK) != 0 ||
            ask_confirm(ASK_OVERWRITE, "%s already exists.  Overwrite?", path.c_str()) == ANSWER_YES)
            (void)frame_->SaveAttachment(n, path);
    }
    if (const NativeWnd list = Control(kList)) native().set_focus(list);
}

bool OAttachmentsDialog::OnControl(int id, int code) {
    // The comment is stored when the user turns from the field to anything
    // else.
    if (id == kComment) {
        if (code == NC_CHANGE) comment_edited_ = true;
        return true;
    }
    // Runs before the switch, while selected_ still names the attachment the comment was typed
    // for; a selection change handled first would store it with the wrong one.
    OnCommentKillFocus();
    switch (id) {
    case kList:
        if (code == NC_SELCHANGE) OnSelChange();
        else if (code == NC_DBLCLK) OnDoubleClick();
        // The list and both combos answer true for codes they ignore too, so the base class does
        // not see their notifications.
        return true;
    case kType:
        if (code == NC_SELCHANGE) OnTypeChange();
        return true;
    case kEncoding:
        if (code == NC_SELCHANGE) OnEncodingChange();
        return true;
    default: break;
    }
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    case kBrowse: OnAddAttachment(); return true;
    case kUnattach: OnUnattach(); return true;
    case kShow: OnShow(); return true;
    case kSave: OnSave(); return true;
    case kHelp: OnHelp(); return true;
    default: return ODialog::OnControl(id, code);
    }
}

void OAttachmentsDialog::OnOK() {
    // The field has to be read before the base class ends the dialog.
    OnCommentKillFocus();
    ODialog::OnOK();
}

void OAttachmentsDialog::OnCancel() {
    // Cancel stores a pending comment as well: changes reach the frame as they are made, and
    // closing takes none of them back.
    OnCommentKillFocus();
    ODialog::OnCancel();
}

void attdlg_install() {
    // The maker works on the current frame and answers -1 when that is neither a compose nor a
    // message window. The cast is checked as well, since the type number alone does not prove the
    // class. The dialog lives on the stack for the length of DoModal, whose result is passed on.
    frame_db().RegisterMaker(FT_ATTACHMENTS, DialogMaker{{}, []() -> int {
                                                             OFrame* cur = OFrame::GetCurrent();
                                                             if (!cur || (cur->type != FT_COMPOSE &&
                                                                          cur->type != FT_MESSAGE))
                                                                 return -1;
                                                             auto* frame = dynamic_cast<OAttachFrame*>(cur);
                                                             if (!frame) return -1;
                                                             OAttachmentsDialog dialog(*frame,
                                                                                       cur->type == FT_COMPOSE);
                                                             return dialog.DoModal();
                                                         }});
}
