/*
 * Shows one message of a folder in a frame of its own: BuildPanes makes the panes, ShowMessage
 * fills them except for the body text, and Popup brings the two together when the pager displays a
 * message. RecordShown notes the message's flags, offset and size; UpdateDisplay compares them
 * with the folder's records to see whether the message moved or was deleted, and passes on to
 * FollowMessage or OnMessageDeleted. Either may close the frame, so IsDeleted is asked before
 * members are used again. Attachments go to disk through PrepareAttachmentFile, which settles the
 * target path before it calls detach. msgwin_install connects all this to the pager.
 */
#include "wingui/windows/msgwin.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>

#include "compat/tempfile.h"
#include "general/callback.h"
#include "general/catalog.h"
#include "general/report.h"
#include "general/named_link.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/cmds/detach.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_parts.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/part_class.h"
#include "msgs/folder/summary.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/profhelp.h"
#include "wingui/items/bigedit.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/btnpanel.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/manager.h"
#include "wingui/items/menupanel.h"
#include "wingui/items/paned.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/toolbar.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/attarea.h"
#include "wingui/windows/atticon.h"
#include "wingui/windows/xface.h"

namespace {

// The null name ends the table. Its ids must match those BuildPanes gives out, since panes are
// found by name through it.
constexpr PaneName kMessagePanes[] = {
    {"toolbar", MSGWIN_ID_TOOLBAR}, {"folder", MSGWIN_ID_FOLDER_PANE}, {"headers", MSGWIN_ID_HEADER_PANE},
    {"subject", MSGWIN_ID_SUBJECT}, {"body", MSGWIN_ID_BODY},         {"action_area", MSGWIN_ID_ACTIONS},
    {"status_bar", MSGWIN_ID_STATUS_BAR}, {nullptr, 0},
};

// Context slots of the script lists the message window shows.
constexpr int SLOT_MESSAGE_ACTIONS = 1;
constexpr int SLOT_MESSAGE_MENU = 5;
constexpr int SLOT_MESSAGE_CHILD_TOOLBAR = 19;

constexpr int DEFAULT_MARGIN = 72;
constexpr int HEADER_SHARE = 66;   // of the header row; the attachment area has the rest
constexpr std::uint32_t FF_MESSAGE_FRAME = FF_OWN_FOLDER | FF_OWN_SELECTION;
// With one of these bits UpdateDisplay refills the attachment area and checks whether the message
// has moved; with other bits it only looks for a newly deleted message.
constexpr std::uint32_t UPDATE_AFTER_COMMAND = UB_COMMAND_RAN | UB_ATTACHMENTS;
constexpr const char* kPlacementKey = "MessageFramePos";

constexpr std::uint32_t PANE_HEADERS = PANE_SEPARATOR;
constexpr std::uint32_t PANE_BODY = PANE_SEPARATOR | PANE_STRETCH;
constexpr std::uint32_t PANE_ACTIONS = PANE_SEPARATOR | PANE_FOLLOW_WIDTH;

// A colour of the user's [Colors] section; the profile keeps "r,g,b".
NativeColor profile_color(const char* key, NativeColor dflt) {
    const std::optional<std::string> ini = GetUserIniFile();
    if (!ini) return dflt;
    // Exchanges the first and third byte and keeps the middle one, so 0x0000FF becomes 0xFF0000.
    // The swap is its own inverse: the same lambda turns the default into the profile's order and
    // the answer back again.
    const auto swap = [](std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    return swap(GetPrivateProfileRgb("Colors", key, swap(dflt), *ini));
}

void color_edit(OBigEdit& edit, const char* text_key, const char* background_key) {
    edit.SetTextColor(profile_color(text_key, 0x000000));
    edit.SetBackgroundColor(profile_color(background_key, 0xFFFFFF));
}

// Being in the list is not enough: a folder whose name is empty counts as closed even while its
// pointer is still there.
bool folder_is_open(const msg_folder* f) {
    if (!f) return false;
    const std::vector<msg_folder*>& open = folder_state().open_folders;
    return !f->mf_name.empty() && std::find(open.begin(), open.end(), f) != open.end();
}

// `data` is the frame that registered the callback, so the registration must not outlive the
// frame. An unset message_panes is applied as an empty list.
int panes_changed(void* data, callback_event* event) {
    auto* f = static_cast<OMessageFrame*>(data);
    if (event->event == 1 && !OFrame::IsDeleted(f)) {
        const char* value = get_var("message_panes");
        f->ApplyPaneOrder(value ? value : "");
    }
    return 0;
}

// The header summary follows its format at once in every shown frame.
int hdr_fmt_changed(void* data, callback_event*) {
    auto* f = static_cast<OMessageFrame*>(data);
    if (OFrame::IsDeleted(f) || !f->IsShown()) return 0;
    msg_folder* folder = f->GetFolder();
    // The folder may have shrunk since the message was shown; the next update deals with that, not
    // this callback.
    if (!folder || f->message_number >= folder->mf_group.msg_cnt) return 0;
    // Showing the message again formats its headers anew and may change the pane's number of
    // lines. The row around it must then be laid out again, and the relayout bit has to be pending
    // before RecalcLayout runs.
    f->ShowMessage(f->message_number);
    if (f->header_pane) {
        f->header_pane->InvalidatePreferredSize();
        if (f->header_pane->GetParent()) f->header_pane->GetParent()->InvalidateLayout();
        f->AddPendingUpdate(FU_RELAYOUT);
        f->RecalcLayout();
    }
    return 0;
}

}  // namespace

// from_chars takes leading digits and ignores what follows, so "80x" gives 80. It skips neither
// blanks nor a plus sign, so " 80" gives 72, as does a number too large for an int. "-5" is read
// but then refused by the test for a positive value.
int MessageBodyMargin() {
    const char* value = get_var("wrapcolumn");
    if (!value) return DEFAULT_MARGIN;
    const std::string_view text(value);
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || n <= 0) return DEFAULT_MARGIN;
    return n;
}

// --- the face -------------------------------------------------------------

OFaceIcon::OFaceIcon(OManager* parent, std::uint32_t add_flags) : OStatic(parent, "", SS_LEFT, 0, add_flags) {}

OFaceIcon::~OFaceIcon() { ClearFace(); }

// The image is taken out of the control before it is freed, so the control never holds a freed
// one. The window may be gone already, for instance when the destructor calls this, hence the
// check that it exists. A second call finds image_ zero and does nothing.
void OFaceIcon::ClearFace() {
    if (image_ == 0) return;
    if (wnd != 0 && native().exists(wnd)) native().set_image(wnd, 0);
    native().free_image(image_);
    image_ = 0;
    InvalidatePreferredSize();
}

// The old picture goes before the new value is decoded, so each failing path leaves the icon empty
// and not with the face of another sender.
bool OFaceIcon::SetFace(std::string_view value) {
    ClearFace();
    const std::optional<XFaceBits> bits = decode_xface(value);
    if (!bits) return false;
    image_ = native().image_from_bits(bits->data(), XFACE_SIZE, XFACE_SIZE);
    if (image_ == 0) return false;
    if (wnd != 0) native().set_image(wnd, image_);
    InvalidatePreferredSize();
    if (parent) parent->InvalidateLayout();
    return true;
}

NativeSize OFaceIcon::ComputePreferredSize(const SizeRequest&) {
    if (image_ == 0) return {0, 0};
    return {XFACE_SIZE + padding.cx, XFACE_SIZE + padding.cy};
}

void OFaceIcon::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

// --- the frame ------------------------------------------------------------

OMessageFrame::OMessageFrame(bool pinned) : OAttachFrame(FT_MESSAGE, MSGWIN_RESOURCE_ID), reusable(!pinned) {
    flags |= FF_MESSAGE_FRAME;
    // The word "message" in autopinup only changes where the frame lives: it is no child of the
    // main window, yet it stays reusable.
    if (reusable && !var_has_word("autopinup", "message")) flags |= FF_MDI_CHILD;
    pane_names = kMessagePanes;
}

// Both callbacks carry this frame as their data and would be called with a dangling pointer if
// they stayed registered.
OMessageFrame::~OMessageFrame() {
    SavePlacement();
    remove_callback(panes_watch_);
    remove_callback(hdr_fmt_watch_);
}

OMessageFrame* OMessageFrame::FindForCurrentFolder() {
    msg_folder* current = folder_state().current_folder;
    // A pinned frame keeps its message: it is never reused, not even when
    // the display runs from inside it.
    if (auto* cur = dynamic_cast<OMessageFrame*>(OFrame::GetCurrent());
        cur && cur->reusable && cur->GetFolder() == current)
        return cur;
    // The first match in database order wins. IsDeleted leaves out frames that are closed but
    // still listed.
    for (OFrame* f : frame_db().Frames(FT_MESSAGE)) {
        auto* m = dynamic_cast<OMessageFrame*>(f);
        if (m && !IsDeleted(m) && m->reusable && m->GetFolder() == current) return m;
    }
    return nullptr;
}

// `folder` is empty until the frame is first shown or reused; until then the base class answers.
msg_folder* OMessageFrame::GetFolder() const { return folder ? folder : OFrame::GetFolder(); }

// The window and the pane manager come first because the panes are made under pane_parent. Each
// SetNextItemId must stand right before the item it is meant for, since the next item made takes
// that id and the pane names are resolved by it.
void OMessageFrame::BuildPanes() {
    CreateWindowObject();
    CreatePaneManager();

    // The toolbar pane takes the main frame's toolbar id; the pane-name
    // table knows it by the window's own.
    auto* toolbar = new OShittyToolBar(*pane_parent, SLOT_MESSAGE_CHILD_TOOLBAR, 0);
    toolbar->id = MSGWIN_ID_TOOLBAR;

    WinItem::SetNextItemId(MSGWIN_ID_FOLDER_PANE);
    ORowColumn* folder_row =
        BuildStandardPanes(SP_FOLDER_LABEL | SP_MESSAGE_FIELD | SP_STATUS_LINE, PANE_SEPARATOR);
    if (status_line) status_line->SetWidthAttach(ATTACH_END);
    // The face takes the status line's place at the row's end when there
    // is one.
    WinItem::SetNextItemId(MSGWIN_ID_FACE);
    face = new OFaceIcon(folder_row, 0);
    face->SetWidthAttach(ATTACH_END);
    face->SetHeightAttach(ATTACH_START);
    // Hidden until ShowMessage finds a picture; from then on the face and the status line take
    // turns, one shown and the other not.
    face->SetShown(false);

    // Read once for the whole build. ShowMessage later tests alt_subject and not the variable, so
    // a change of alternate_message leaves the panes of a built frame as they are.
    const bool alternate = get_var("alternate_message") != nullptr;
    WinItem::SetNextItemId(MSGWIN_ID_HEADER_PANE);
    auto* header_row = new ORowColumn(pane_parent, PANE_HEADERS | RC_NO_WRAP);
    header_row->AssignItemId();
    header_pane = new OBigEdit(header_row, ES_READONLY | ES_NOHIDESEL | ES_MULTILINE | WS_BORDER | WS_HSCROLL,
                               MSGWIN_ID_HEADERS, ADD_FILL_WIDTH);
    header_pane->SetWidthAttach(ATTACH_FILL);
    if (alternate) header_pane->flags |= 0x8000;
    color_edit(*header_pane, "MessageHeadersText", "MessageHeadersBackground");
    header_pane->SetReadOnly(true);
    // The two shares add up to 100: 66 for the headers and 34 for the attachment area.
    if (auto* c = header_pane->constraints.get()) c->percentage = HEADER_SHARE;
    WinItem::SetNextItemId(MSGWIN_ID_ATTACH_AREA);
    attach_area = new OAttachArea(*header_row, ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    if (auto* c = attach_area->outer->constraints.get()) c->percentage = 100 - HEADER_SHARE;

    // The Subject: a field of its own, or with alternate_message a label
    // and a field in a row; either is the pane "subject".
    WinItem::SetNextItemId(MSGWIN_ID_SUBJECT);
    if (alternate) {
        alt_subject = new OLabelText(pane_parent, MSGWIN_ID_ALT_SUBJECT, ADD_FILL_WIDTH | PANE_SEPARATOR, 0, ES_READONLY);
    } else {
        subject_line = new OBigEdit(pane_parent, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, MSGWIN_ID_SUBJECT,
                                    PANE_SEPARATOR);
        color_edit(*subject_line, "MessageSubjectText", "MessageSubjectBackground");
        subject_line->SetReadOnly(true);
    }

    WinItem::SetNextItemId(MSGWIN_ID_BODY);
    body = new OBigEdit(pane_parent,
                        ES_READONLY | ES_NOHIDESEL | ES_AUTOHSCROLL | ES_MULTILINE | WS_BORDER | WS_HSCROLL | WS_VSCROLL,
                        MSGWIN_ID_BODY, PANE_BODY);
    color_edit(*body, "MessageBodyText", "MessageBodyBackground");
    body->SetReadOnly(true);
    body->SetOption("LeftMargin", 0);
    body->SetOption("RightMargin", MessageBodyMargin());
    body->SetOption("Wordwrap", 1);
    body->SetOption("GoFreeSpace", 0);
    for (const char* side : {"LeftOffset", "TopOffset", "RightOffset", "BottomOffset"}) body->SetOption(side, 5);
    // Although it is read only, the body must be reachable with the Tab key; it also gets the
    // focus first and is the pane the pager writes to.
    body->flags &= ~WI_NO_TABSTOP;
    text_pane = body;
    focus_item = body;

    // The script-defined buttons (MessageActions) in a row of their own,
    // and the menu bar (MessageMenu).
    WinItem::SetNextItemId(MSGWIN_ID_ACTIONS);
    auto* actions = new ORowColumn(pane_parent, PANE_ACTIONS);
    actions->AssignItemId();
    actions->SetResourceClass(pane_parent, RC_BUTTONPANEL);
    (new OButtonPanel)->Attach(*actions, SLOT_MESSAGE_ACTIONS);
    (new OMenuBarPanel)->BuildMenuBar(*this, SLOT_MESSAGE_MENU);

    WinItem::SetNextItemId(MSGWIN_ID_STATUS_BAR);
    CreateStatusBar("msg");

    // Both variables refer to panes by name, so they are applied only now that the last pane, the
    // status bar, exists. When one is unset, that part of the layout stays as built.
    if (const char* shown = get_var("message_panes")) ApplyPaneOrder(shown);
    if (const char* order = get_var("message_pane_order")) OrderPanes(order);
    // The tests keep a second build from registering twice; the destructor removes just one
    // callback of each kind.
    if (!panes_watch_) panes_watch_ = add_callback("message_panes", CB_VARIABLE, panes_changed, this);
    if (!hdr_fmt_watch_) hdr_fmt_watch_ = add_callback("msg_win_hdr_fmt", CB_VARIABLE, hdr_fmt_changed, this);

    AddPendingUpdate(FU_RELAYOUT);
    if (root_pane) root_pane->InvalidateLayout();
    RecalcLayout();
    RaiseState();
}

// Does nothing without a native window, so it can be called at any stage of closing. Message
// frames share one key, so the placement saved last is the one the next new frame gets.
void OMessageFrame::SavePlacement() {
    if (window && window->wnd) SaveWindowPlacement(window->wnd, kPlacementKey);
}

// Signals watchers of the name message_state with event 1 and no data: after the panes are built,
// after a completed update and when the frame becomes pinned.
void OMessageFrame::RaiseState() { (void)call_callbacks("message_state", CB_VARIABLE, 1, nullptr); }

// When the number is out of range the earlier record stays, so FollowMessage can still look for
// the message by its old offset and size.
void OMessageFrame::RecordShown() {
    msg_folder* f = GetFolder();
    if (!f || message_number < 0 || message_number >= f->mf_group.msg_cnt) return;
    const msg_rec& m = f->mf_msgs[static_cast<std::size_t>(message_number)];
    shown_flags = m.m_flags;
    shown_offset = m.m_offset;
    shown_size = m.m_size;
}

void OMessageFrame::Popup() {
    // Skipped at the first show, where the window has not yet been given its stored placement and
    // saving would overwrite that with the default one.
    if (!first_show) SavePlacement();
    msg_folder* current = folder_state().current_folder;
    // The frame takes over the engine's folder, then shows its current message clamped to the
    // valid range: in a folder of 5 messages a current index of -1 shows index 0, and 7 shows
    // index 4.
    folder = current;
    if (current && current->mf_group.msg_cnt > 0)
        ShowMessage(std::clamp(current->mf_group.mg_current, 0, current->mf_group.msg_cnt - 1));
    OPagerFrame::Popup();
    if (first_show) {
        if (window && window->wnd) (void)RestoreWindowPlacement(window->wnd, kPlacementKey);
        first_show = false;
    }
}

// An index outside the folder changes nothing at all. The order matters: folder and number are set
// first, because RecordShown, GetAttachmentList and the formatting below all read them.
void OMessageFrame::ShowMessage(int n) {
    msg_folder* f = GetFolder();
    if (!f || n < 0 || n >= f->mf_group.msg_cnt) return;
    // format_hdr_fmt, format_summary and header_field get only a message number and work on the
    // engine's current folder, so it must be this one. It stays current afterwards.
    folder_state().current_folder = f;
    folder = f;
    message_number = n;

    // Indices count from 0 and selections from 1: index 4 is selected as "5". The main frame
    // follows only when it shows the same folder.
    const std::string number = std::to_string(n + 1);
    SetSelection(number);
    GuiState& g = gui_state();
    if (g.main_frame && !IsDeleted(g.main_frame) && g.main_frame->GetFolder() == f) g.main_frame->SetSelection(number);
    RecordShown();
    if (attach_area) attach_area->SetAttachments(GetAttachmentList());

    // The header summary, as many lines high as it has.
    const char* format = get_var("msg_win_hdr_fmt");
    OTextBuffer headers;
    headers.AppendText(format ? format_hdr_fmt(n, format, false) : format_summary(n));
    if (header_pane) {
        // A format that yields three lines makes the pane three lines high; without
        // msg_win_hdr_fmt the text is the message's summary.
        header_pane->SetVisibleLines(static_cast<int>(headers.CountLines()));
        headers.StoreToBigEdit(*header_pane);
        header_pane->InvalidatePreferredSize();
        header_pane->GoToTop();
    }

    const bool alternate = alt_subject != nullptr;
    // The labelled row already says what the field is, so it gets the bare subject; the single
    // field gets the text with "Subject: " in front.
    const std::string subject = format_hdr_fmt(n, "%s", false);
    if (alternate && alt_subject->field) alt_subject->field->SetText(subject);
    else if (subject_line) subject_line->SetText(format_hdr_fmt(n, "Subject: %s", false));
    if (body) body->GoToTop();

    if (window) window->SetTitle(abbrev_path(f->mf_name) + " - " + subject);

    // The sender's picture in the place of the status line.
    if (face) {
        const std::optional<std::string> value = header_field(n, "x-face");
        const bool shown = value && face->SetFace(*value);
        // A message without the header never reaches SetFace, so the picture of the message shown
        // before has to be removed here.
        if (!shown) face->ClearFace();
        const bool was = (face->flags & WI_VISIBLE) != 0;
        if (shown != was) {
            face->SetShown(shown);
            if (status_line) status_line->SetShown(!shown);
            frame_db().EndUpdate();
        }
        if (face->GetParent()) {
            face->GetParent()->InvalidatePreferredSize();
            face->GetParent()->InvalidateLayout();
        }
        AddPendingUpdate(FU_RELAYOUT);
    }
    if (window && window->wnd && native().is_minimized(window->wnd)) native().show(window->wnd, SHOW_NORMAL);
}

// Closes the frame when its folder has no messages left. Otherwise the steps depend on their
// order: read the selection, run the common update, follow a moved message, react to a deletion,
// and only then record the new state, since recording earlier would wipe out what is compared.
void OMessageFrame::UpdateDisplay(std::uint32_t bits) {
    if (IsDeleted(this) || !IsShown()) return;
    msg_folder* f = GetFolder();
    if (!f || f->mf_group.msg_cnt <= 0) {
        (void)Close();
        return;
    }
    // The selection as the user left it: the common update may set it to
    // the folder's current message after a sort.
    const int selected = parse_msg_number(GetSelection());
    if ((bits & UPDATE_AFTER_COMMAND) && attach_area) attach_area->SetAttachments(GetAttachmentList());
    OFrame::UpdateDisplay(bits);
    if (IsDeleted(this)) return;
    if (bits & UPDATE_AFTER_COMMAND) {
        // An index past the end, or another offset or size at the old index, means the shown
        // message is no longer there.
        const bool moved = message_number >= f->mf_group.msg_cnt ||
                           f->mf_msgs[static_cast<std::size_t>(message_number)].m_offset != shown_offset ||
                           f->mf_msgs[static_cast<std::size_t>(message_number)].m_size != shown_size;
        // The frame follows only if the user's selection was still the shown message, for example
        // "5" with message_number 4. A result of 0 means the frame was closed or handed to another
        // display, so nothing more may be done here.
        if (moved && selected == message_number + 1 && FollowMessage() == 0) return;
        if (IsDeleted(this)) return;
    }
    if (message_number >= f->mf_group.msg_cnt) return;
    const std::uint32_t now = f->mf_msgs[static_cast<std::size_t>(message_number)].m_flags;
    // Only the change from undeleted to deleted counts. A message that was already deleted when it
    // was shown does not dismiss the frame, and a later update does not react a second time.
    if ((now & DELETED) && !(shown_flags & DELETED)) {
        OnMessageDeleted();
        if (IsDeleted(this)) return;
    }
    RecordShown();
    RaiseState();
}

int OMessageFrame::FollowMessage() {
    msg_folder* f = GetFolder();
    if (!f) return 1;
    SavePlacement();
    const int count = f->mf_group.msg_cnt;
    for (int i = 0; i < count; ++i) {
        const msg_rec& m = f->mf_msgs[static_cast<std::size_t>(i)];
        // The offset identifies the message. If the size at that offset differs, another message
        // lies there now and the search ends.
        if (m.m_offset != shown_offset) continue;
        if (m.m_size != shown_size) break;
        ShowMessage(i);
        if (body) body->GoToTop();
        if (window && window->wnd) native().show(window->wnd, SHOW_NORMAL);
        return 1;
    }
    // Without a match the frame gives up its content only if the recorded flags had MSG_MUST_STAY
    // and the message now at its number lacks it. In other cases it keeps what it shows and
    // returns 1.
    const bool had_stay = (shown_flags & MSG_MUST_STAY) != 0;
    const bool has_stay =
        message_number < count && (f->mf_msgs[static_cast<std::size_t>(message_number)].m_flags & MSG_MUST_STAY);
    if (had_stay && !has_stay) {
        if (IsPinned()) (void)Close();
        else (void)ExecCommand("display " + std::to_string(message_number + 1), 0);
        return 0;
    }
    return 1;
}

void OMessageFrame::OnMessageDeleted() {
    const bool iconify = var_has_word("autoiconify", "message");
    // Dismissal is the default: it takes show_deleted to be set, and "message" to be in neither
    // autoiconify nor autodismiss, for the frame to stay.
    const bool dismiss = iconify || !get_var("show_deleted") || var_has_word("autodismiss", "message");
    if (IsPinned()) {
        (void)Close();
        return;
    }
    SavePlacement();
    if (get_var("autoprint")) {
        msg_folder* f = GetFolder();
        // next_msg_in_folder gives back the same number when there is no further message. If it
        // answers 6, the command is "display 7". With none left the code goes on to the dismissal
        // rules below.
        const int next = f ? next_msg_in_folder(*f, message_number, 1) : message_number;
        if (next != message_number) {
            (void)ExecCommand("display " + std::to_string(next + 1), 0);
            return;
        }
        gui_print_status("No more messages.\n");
    }
    if (!dismiss) return;
    if (iconify) Iconify();
    else (void)Close();
}

// Only answers questions; it shows and moves nothing. Kinds 0 and 1 ask next_msg_in_folder and
// take an unchanged number as "no".
int OMessageFrame::MoveMessage(int kind) {
    msg_folder* f = GetFolder();
    switch (kind) {
    case 0:
    case 1:
        if (!f || f->mf_group.msg_cnt <= 0) return 0;
        return next_msg_in_folder(*f, message_number, kind == 0 ? 1 : -1) != message_number ? 1 : 0;
    case 2: return IsPinned() ? 1 : 0;
    case 3:
        return f && message_number < f->mf_group.msg_cnt &&
                       f->mf_msgs[static_cast<std::size_t>(message_number)].m_attach
                   ? 1
                   : 0;
    default: return OFrame::MoveMessage(kind);
    }
}

bool OMessageFrame::SetTopLevel(bool top_level) {
    if (!OFrame::SetTopLevel(top_level)) return false;
    // The state is signalled only at the step from reusable to pinned; a frame that is already
    // pinned passes through silently.
    if (top_level && reusable) {
        reusable = false;
        RaiseState();
    }
    return true;
}

int OMessageFrame::Close() {
    // Must come before the base class closes the frame, while there is still a native window whose
    // placement can be read.
    SavePlacement();
    DestroyChildren();
    return OFrame::Close();
}

void OMessageFrame::OnFolderChanged() {
    if (!folder_is_open(GetFolder())) (void)Close();
}

bool OMessageFrame::OwnsFrameType(int frame_type) const {
    return frame_type == 2 || OFrame::OwnsFrameType(frame_type);
}

// --- the attachments ----------------------------------------------------------

attach_rec* OMessageFrame::GetAttachmentList() {
    // The records belong to the message, so the pointer is good only while the folder's message
    // table stands; UpdateDisplay therefore fetches the list again after commands.
    msg_folder* f = GetFolder();
    if (!f || message_number < 0 || message_number >= f->mf_group.msg_cnt) return nullptr;
    return f->mf_msgs[static_cast<std::size_t>(message_number)].m_attach.get();
}

int OMessageFrame::GetAttachmentCount() {
    attach_rec* first = GetAttachmentList();
    if (!first) return 0;
    // A multipart message has its top part at the head of the list: a multipart followed by three
    // parts counts 4 links and gives 3 attachments.
    return static_cast<int>(link_count(first)) - (is_multipart(first) ? 1 : 0);
}

int OMessageFrame::PartNumber(const attach_rec& record) const {
    msg_folder* f = GetFolder();
    if (!f) return 0;
    // Detach counts the leaves of the message's whole tree; the list shown
    // holds the top level's parts: the two meet at the part's bytes.
    const std::optional<msg_parts> parts = message_parts(*f, message_number);
    if (!parts) return 0;
    for (std::size_t i = 0; i < parts->parts.size(); ++i) {
        const attach_rec* p = parts->parts[i];
        // The two lists may hold different record objects for one part, so equal offset and length
        // count as a match too. Results start at 1, which leaves 0 for "not found".
        if (p == &record || (p->offset == record.offset && p->length == record.length))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

int OMessageFrame::PrepareAttachmentFile(OAttachIconButton& button, std::string& path, bool for_view) {
    msg_folder* f = GetFolder();
    int n = -1;
    // The button's position in the area is also the position of its record, so the button is
    // looked up by address.
    for (int i = 0; attach_area && i < attach_area->CellCount(); ++i)
        if (attach_area->GetIconButton(i) == &button) n = i;
    attach_rec* record = n >= 0 ? AttachmentAt(n) : nullptr;
    const int number = record ? PartNumber(*record) : 0;
    if (!f || number == 0) {
        error_message(MSG_WARNING, "The attachment is no longer part of the message.");
        return -1;
    }
    // Where the part goes.  A name the sender chose is only ever the last
    // component of a file in a directory of ours or of the user's choice.
    const std::filesystem::path given(path);
    std::error_code ec;
    // Only a save may name a directory. The name is then left empty here, so that the button's own
    // file name is used inside that directory.
    const bool into_dir = !for_view && given.is_absolute() && std::filesystem::is_directory(given, ec);
    // Only the last component counts: "a/b/report.txt" passes on "report.txt". If nothing usable
    // remains, the button's name is tried, and then a made-up one, "part3" for the button at
    // position 2.
    std::string name = into_dir ? std::string() : SafeAttachmentName(given.filename().string());
    if (name.empty()) name = SafeAttachmentName(button.file_name);
    if (name.empty()) name = "part" + std::to_string(n + 1);
    std::string dir;
    if (into_dir) {
        dir = path;
    } else if (!for_view && given.is_absolute()) {
        dir = given.parent_path().string();
    } else {
        const std::optional<std::string> detach = get_detach_dir();
        dir = detach ? *detach : std::string();
        // A file to be viewed may lie in the private temporary directory
        // too (never in a shared one); anywhere else its name goes to the
        // detach directory.
        if (given.is_absolute()) {
            std::string error;
            const std::optional<std::string> own = private_tmp_dir(error);
            if (own && given.parent_path() == std::filesystem::path(*own)) dir = *own;
        }
        if (dir.empty()) return -1;
    }
    // The user's own choice of file is written as chosen (after asking
    // when it exists); every other name is a fresh one.
    const std::string target = !for_view && given.is_absolute() && !into_dir ? path : UniquePathIn(dir, name);
    if (target.empty()) {
        error_message(MSG_WARNING, CATMSG(26897), abbrev_path(dir + "/" + name).c_str());
        return -1;
    }
    GuiWaitCursor wait;
    FolderState& fs = folder_state();
    msg_folder* before = fs.current_folder;
    // detach_part takes a message number and no folder, so the frame's folder is made current for
    // the call. The previous one is put back before the result is tested, so a failure restores it
    // too.
    fs.current_folder = f;
    const std::uint32_t mode = for_view ? 0 : static_cast<std::uint32_t>(DETACH_KEEP);
    // The encoding the record has now: the Attachments dialog may have
    // changed it.
    const std::string encoding = record->encoding.empty() ? std::string("none") : record->encoding.str();
    const int r = detach_part(message_number, number, {}, target, encoding, "none", mode);
    fs.current_folder = before;
    if (r < 0) return -1;
    // The caller's path changes only on success; after -1 it still holds what was passed in.
    path = target;
    return 0;
}

bool OMessageFrame::SaveAttachment(int n, const std::string& path) {
    OAttachIconButton* button = attach_area ? attach_area->GetIconButton(n) : nullptr;
    // The area can hold more cells than it shows, so a button that exists may still lie past the
    // shown attachments.
    if (!button || n >= attach_area->ShownCount() || path.empty()) return false;
    // PrepareAttachmentFile overwrites its path argument, so it gets a copy.
    std::string where = path;
    return PrepareAttachmentFile(*button, where, false) == 0;
}

void OMessageFrame::AfterAttachmentAction(const std::string& format, OAttachIconButton& button) {
    // The button's file name is only a proposal; PrepareAttachmentFile replaces it with the file
    // really written, and the command runs on that. If writing fails, no command runs.
    std::string path = button.file_name;
    if (PrepareAttachmentFile(button, path, true) == 0) (void)RunAttachmentCommand(format, path);
}

void OMessageFrame::UpdateAttachment(AttachmentInfo& info) {
    // The encoding is changed in the record itself, where PrepareAttachmentFile reads it at the
    // next save or view.
    if (info.attachment) SetAttachmentEncoding(*info.attachment, info.encoding);
}

void OMessageFrame::GetAttachmentInfo(int position, AttachmentInfo& info) { BindAttachmentInfo(position, info); }

void OMessageFrame::SetAttachmentInfo(int n, AttachmentInfo& info) { ApplyAttachmentInfo(n, info); }

std::vector<std::string> OMessageFrame::GetTypeList() { return all_type_names(); }

std::vector<std::string> OMessageFrame::GetEncodingList() { return all_encoding_names(); }

void msgwin_install() {
    pager_window_makers().message_window = [](bool pinned) -> OPagerFrame* {
        if (!pinned)
            if (OMessageFrame* reuse = OMessageFrame::FindForCurrentFolder()) {
                // The match may have come from the base class's folder, so the frame's own pointer
                // is set here and no longer depends on it.
                reuse->folder = folder_state().current_folder;
                return reuse;
            }
        // Reached for each pinned request, and for a reusable one when no frame shows the current
        // folder.
        return new OMessageFrame(pinned);
    };
}
