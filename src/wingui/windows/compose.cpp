#include "wingui/windows/compose.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/cmds/attach_cmd.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/copies.h"
#include "msgs/compose/edit_file.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/part_class.h"
#include "msgs/send/deliver.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "shell/refresh.h"
#include "shell/script.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/btnpanel.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/manager.h"
#include "wingui/items/menupanel.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/paned.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/toolbar.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/attarea.h"
#include "wingui/windows/atticon.h"
#include "wingui/windows/compopts.h"
#include "wingui/windows/hdrprompt.h"
#include "wingui/windows/windows_state.h"

namespace {

// Item ids of the frame's resource.
constexpr int ITEM_HEADER_AREA = 41;
constexpr int ITEM_SUBJECT = 48;
constexpr int ITEM_ATTACH_AREA = 50;
constexpr int ITEM_OPTIONS_AREA = 53;
constexpr int ITEM_BODY = 54;
constexpr int ITEM_ACTIONS = 55;
constexpr int ITEM_STATUS_BAR = 56;

// Context slots of the script lists the window shows.
constexpr int SLOT_COMPOSE_ACTIONS = 2;
constexpr int SLOT_COMPOSE_MENU = 6;
constexpr int SLOT_COMPOSE_ADDRESS_OPTIONS = 12;
constexpr int SLOT_COMPOSE_CHILD_TOOLBAR = 18;

constexpr PaneName kComposePanes[] = {
    {"toolbar", 26}, {"folder", 27}, {"body", ITEM_BODY}, {"action_area", ITEM_ACTIONS},
    {"status_bar", ITEM_STATUS_BAR}, {nullptr, 0},
};

constexpr const char kPlacementKey[] = "ComposeFramePos";

// gui_confirm answers.
constexpr int ANSWER_YES = 1;
constexpr int ANSWER_CANCEL = 4;

bool composition_alive(const Composition* c) {
    if (!c) return false;
    for (const std::unique_ptr<Composition>& p : compose_state().comp_list)
        if (p.get() == c) return true;
    return false;
}

bool alternate_compose() { return get_var("alternate_compose") != nullptr; }

void refresh_folders() {
    if (const RefreshHooks& h = refresh_hooks(); h.refresh_folders) h.refresh_folders();
}

int wrap_column() {
    const char* v = get_var("wrapcolumn");
    return v ? std::atoi(v) : 0;
}

// The whole text of a file; nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// Writes `text` to a new file beside `path` (mode 0600: the text is the
// user's own) and renames it over `path`; every write, the sync and the
// close are checked.  False, with the old file left as it was, otherwise.
bool replace_file(const std::string& path, std::string_view text) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) (void)::unlink(temp.c_str());
    return ok;
}

int compose_panes_changed(void* data, callback_event* event) {
    auto* f = static_cast<OComposeFrame*>(data);
    if (event->event == 1 && !OFrame::IsDeleted(f)) {
        const char* value = get_var("compose_panes");
        f->ApplyPaneOrder(value ? value : "");
    }
    return 0;
}

int wrapcolumn_changed(void* data, callback_event* event) {
    auto* f = static_cast<OComposeFrame*>(data);
    if (event->event != 1 || OFrame::IsDeleted(f)) return 0;
    const int n = wrap_column();
    OWinEdit* body = f->Body();
    if (n == 0 || !body) return 0;
    body->SetColumns(n);
    if (body->GetWnd()) native().set_wrap(body->GetWnd(), n);
    if (OManager* p = body->GetParent()) p->InvalidateLayout();
    body->InvalidatePreferredSize();
    if (f->window && f->window->wnd) native().repaint(f->window->wnd);
    return 0;
}

int compose_state_changed(void*, callback_event*) { return 0; }

// The watchers of compose_state (the compose options, the priority
// selector) show the bound composition again.
void raise_compose_state() {
    static char no_value[] = "";
    (void)call_callbacks("compose_state", CB_VARIABLE, 1, no_value);
}

// The compose window a composition names, when it is one of the compose
// windows the frame database holds: the pointer is only ever compared,
// never trusted to be a compose window.
OComposeFrame* frame_of(const Composition& comp) {
    if (!comp.window) return nullptr;
    for (OFrame* frame : frame_db().Frames(FT_COMPOSE)) {
        auto* f = dynamic_cast<OComposeFrame*>(frame);
        if (f && static_cast<void*>(f) == comp.window && !OFrame::IsDeleted(f) && f->GetComposition() == &comp)
            return f;
    }
    return nullptr;
}

}  // namespace

// --- the frame ----------------------------------------------------------------

OComposeFrame::OComposeFrame() : OAttachFrame(FT_COMPOSE, COMPOSE_RESOURCE) {
    flags |= FF_FIX_MIN_WIDTH;
    if (!var_has_word("autopinup", "compose")) flags |= FF_MDI_CHILD;
    pane_names = kComposePanes;
    TakeSlot();
    if (alternate_compose()) windows_state().compose_attach_share = 30;
}

OComposeFrame::~OComposeFrame() {
    gui_state().dying_frame = this;
    if (window && window->wnd) SaveWindowPlacement(window->wnd, kPlacementKey);
    remove_callback(panes_watch);
    remove_callback(wrap_watch);
    remove_callback(state_watch);
    if (composition_alive(comp) && comp->window == this) comp->window = nullptr;
    comp = nullptr;
    ReleaseSlot();
}

void OComposeFrame::TakeSlot() {
    if (slot >= 0) return;
    WindowsState& w = windows_state();
    for (std::size_t i = 0; i < w.compose_slots.size(); ++i) {
        if (w.compose_slots[i]) continue;
        w.compose_slots[i] = true;
        slot = static_cast<int>(i);
        ++w.compose_active;
        return;
    }
}

void OComposeFrame::ReleaseSlot() {
    if (slot < 0) return;
    WindowsState& w = windows_state();
    w.compose_slots[static_cast<std::size_t>(slot)] = false;
    --w.compose_active;
    slot = -1;
}

OWinEdit* OComposeFrame::Body() const { return static_cast<OWinEdit*>(text_pane); }

bool OComposeFrame::IsBound() {
    // The engine may have ended the composition on its own (the end of
    // the program ends them all): the window is idle then.
    // A new composition may lie where the old one was: only one that
    // still points back to this window is its own.
    if (comp && !(composition_alive(comp) && comp->window == this)) {
        comp = nullptr;
        EnableEditing(false);
        ReleaseSlot();
    }
    return comp != nullptr;
}

void OComposeFrame::BuildPanes() {
    comp = nullptr;
    CreateWindowObject();
    CreatePaneManager();
    (void)new OShittyToolBar(*pane_parent, SLOT_COMPOSE_CHILD_TOOLBAR, 0);
    (void)BuildStandardPanes(SP_FOLDER_LABEL | SP_MESSAGE_FIELD | SP_STATUS_LINE, PANE_SEPARATOR);

    // The header area: the recipients beside the attachment row (the
    // address options), then the Subject.
    WinItem::SetNextItemId(ITEM_HEADER_AREA);
    auto* outer = new ORowColumn(pane_parent, RC_VERTICAL | PANE_SEPARATOR);
    auto* inner = new ORowColumn(outer, RC_NO_WRAP | ADD_FILL_WIDTH);
    header_prompt = new OHeaderPrompt(inner, &subject_field);
    const int share = windows_state().compose_attach_share;
    if (auto* c = header_prompt->container->constraints.get()) c->percentage = 100 - share;
    // The attachment row: the attachment area over the address options.
    auto* attach_row = new ORowColumn(inner, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    if (auto* c = attach_row->constraints.get()) c->percentage = share;
    WinItem::SetNextItemId(ITEM_ATTACH_AREA);
    attach_area = new OAttachArea(*attach_row, ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    if (!alternate_compose()) {
        WinItem::SetNextItemId(ITEM_OPTIONS_AREA);
        auto* options = new ORowColumn(attach_row, RC_VERTICAL | ADD_FILL_WIDTH);
        options->AssignItemId();
        options->SetResourceClass(attach_row, RC_BUTTONPANEL);
        (new OButtonPanel)->Attach(*options, SLOT_COMPOSE_ADDRESS_OPTIONS);
    }
    WinItem::SetNextItemId(ITEM_SUBJECT);
    subject_field = new OLabelText(outer, ID_HP_SUBJECT, RC_NO_WRAP | ADD_FILL_WIDTH, WS_BORDER >> 16, 0);

    // The body.
    WinItem::SetNextItemId(ITEM_BODY);
    auto* body = new OWinEdit(pane_parent, ES_MULTILINE | ES_NOHIDESEL | WS_BORDER | WS_VSCROLL, 0,
                              PANE_SEPARATOR | PANE_STRETCH);
    body->AddOptions(EO_FOCUS_NOTIFY);
    text_pane = body;
    focus_item = body;
    if (const int n = wrap_column(); n != 0) {
        body->SetColumns(n);
        if (body->GetWnd()) native().set_wrap(body->GetWnd(), n);
    }

    // The script-defined actions and menu bar, the status bar.
    WinItem::SetNextItemId(ITEM_ACTIONS);
    auto* actions = new ORowColumn(pane_parent, PANE_SEPARATOR | PANE_FOLLOW_WIDTH);
    actions->AssignItemId();
    actions->SetResourceClass(pane_parent, RC_BUTTONPANEL);
    (new OButtonPanel)->Attach(*actions, SLOT_COMPOSE_ACTIONS);
    (new OMenuBarPanel)->BuildMenuBar(*this, SLOT_COMPOSE_MENU);
    WinItem::SetNextItemId(ITEM_STATUS_BAR);
    CreateStatusBar("comp");
    WinItem::SetNextItemId(-1);

    if (const char* shown = get_var("compose_panes")) ApplyPaneOrder(shown);
    if (const char* order = get_var("compose_pane_order")) OrderPanes(order);
    if (!panes_watch) panes_watch = add_callback("compose_panes", CB_VARIABLE, compose_panes_changed, this);
    if (!wrap_watch) wrap_watch = add_callback("wrapcolumn", CB_VARIABLE, wrapcolumn_changed, this);
    if (!state_watch) state_watch = add_callback("compose_state", CB_VARIABLE, compose_state_changed, this);

    AddPendingUpdate(FU_RELAYOUT);
    caption = "Compose" + std::to_string(slot + 1);
    if (window) window->SetTitle(caption);
}

void OComposeFrame::Start(Composition& c) {
    EnsurePanes();
    comp = &c;
    c.window = this;
    // In the alternate layout too the composition keeps its addresses:
    // the three fields replace them at each store (OHeaderPrompt::Store).
    header_prompt->Bind(comp);
    EnableEditing(true);
    LoadBody();
    c.comp_flags |= CF_ACTIVE;
    LoadHeaderFields();
    raise_compose_state();
    if (attach_area) attach_area->SetAttachments(comp->attachments);
    Show();
    MakeCurrent();
    FocusFirstEmptyField();
    if (window && window->wnd && !RestoreWindowPlacement(window->wnd, kPlacementKey)) {
        // No place kept yet: a size to write a letter in, five eighths of
        // the screen (of the main window's child area for a child window),
        // not the least the panes need.
        OMdiFrameWnd* m = gui_state().main_window;
        const NativeSize room = IsMdiChild() && m && m->wnd
                                    ? NativeSize{native().child_area(m->wnd).width(), native().child_area(m->wnd).height()}
                                    : native().screen_size();
        const NativeRect r = native().geometry(window->wnd);
        const int w = std::max(r.width(), room.cx * 5 / 8);
        const int h = std::max(r.height(), room.cy * 5 / 8);
        native().set_geometry(window->wnd, {r.left, r.top, r.left + w, r.top + h});
    }
}

void OComposeFrame::LoadBody() {
    OWinEdit* body = Body();
    if (!comp || !body) return;
    std::optional<std::string> text = read_file(comp->edit_file);
    if (!text) {
        error_message(MSG_WARNING, "The message's file %s cannot be read.", comp->edit_file.c_str());
        return;
    }
    body->SetText(*text);
    body->SetModified(false);
}

bool OComposeFrame::StoreBody() {
    OWinEdit* body = Body();
    if (!comp || !body) return false;
    // The engine's stream is never open while the file is replaced: what
    // the engine wrote is flushed and closed first.
    if (close_edit_file(*comp) != 0) return false;
    if (comp->edit_file.empty() && new_edit_file(*comp) != 0) return false;
    if (comp->edit_stream && close_edit_file(*comp) != 0) return false;
    if (!replace_file(comp->edit_file, body->GetText())) {
        error_message(MSG_WARNING, "The message cannot be written to %s: %s", comp->edit_file.c_str(),
                      std::strerror(errno));
        return false;
    }
    body->SetModified(false);
    return true;
}

void OComposeFrame::LoadHeaderFields() {
    if (header_prompt) header_prompt->Load();
}

void OComposeFrame::StoreHeaderFields() {
    if (header_prompt) header_prompt->Store(false);
}

void OComposeFrame::ReloadComposition() {
    LoadHeaderFields();
    LoadBody();
}

int OComposeFrame::StoreComposition() {
    if (!comp) return 0;
    // In every layout: the alternate one's fields replace what they
    // stand for, so storing again adds nothing twice.
    StoreHeaderFields();
    if (!StoreBody()) {
        // The old file stays as it was; the text stays in the window
        // until the user decides.
        LostEditFile();
        gui_print("Message not sent.\n");
        return 0;
    }
    resume_composition(*comp);
    if (reopen_edit_file() != 0) {
        LostEditFile();
        gui_print("Message not sent.\n");
        return 0;
    }
    suspend_composition(*comp);
    return 1;
}

bool OComposeFrame::RescueText() {
    OWinEdit* body = Body();
    if (!comp || !body) return false;
    // The old file cannot be read: a new one takes the window's text (the
    // old one stays on disk untouched).
    comp->edit_stream.reset();
    comp->edit_file.clear();
    if (new_edit_file(*comp) != 0) return false;
    FILE* f = comp->edit_stream.get();
    const std::string text = body->GetText();
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) return false;
    return read_edit_headers(*comp) == 0;
}

bool OComposeFrame::EndComposition(bool dead) {
    if (!comp) return true;
    Composition* c = comp;
    resume_composition(*c);
    // A file the engine cannot open again (asked quietly: its failure is
    // no news) gives its place to the window's text.
    const bool readable = c->edit_stream || ::access(c->edit_file.c_str(), R_OK | W_OK) == 0;
    if (dead && (!readable || open_edit_file(*c) != 0) && !RescueText()) {
        error_message(MSG_WARNING, "The dead letter cannot be saved; the message stays in its window.");
        suspend_composition(*c);
        return false;
    }
    c->window = nullptr;
    comp = nullptr;
    (void)finish_composition(dead ? -1 : 0);
    return true;
}

void OComposeFrame::LostEditFile() {
    if (!comp) return;
    // Whatever autodismiss and nosave say: the user is asked, and the
    // text stays in the window unless the user lets it go.
    if (gui_confirm(6, "Abort Message?") != ANSWER_YES) {
        suspend_composition(*comp);
        return;
    }
    const int answer = gui_confirm(1, "The message's file cannot be written or read. Save message as dead letter?");
    if (answer == ANSWER_CANCEL || (answer == ANSWER_YES && !EndComposition(true)) ||
        (answer != ANSWER_YES && !EndComposition(false))) {
        if (comp) suspend_composition(*comp);
        return;
    }
    (void)Finish(true);
}

int OComposeFrame::Send() {
    if (!comp) return -1;
    OWinEdit* body = Body();
    if (body && body->GetTextLength() > 0) {
        const char* verify = get_var("verify");
        if (verify && std::strstr(verify, "spell_check")) {
            const int yes = native().message_box(GetWnd(), "Do you wish to spell check before sending?",
                                                 "Orvex 4.0 - Question", MB_YESNO | MB_ICONQUESTION);
            if (yes == ID_YES) body->SpellCheck();
        }
    }
    // An open Compose Options frame hands over what was typed in it.
    SyncCompOptionsOf(*this);
    if (StoreComposition() == 0) return -1;
    StoreHeaderFields();
    Composition& c = *comp;
    resume_composition(c);
    if (reopen_edit_file() != 0) {
        LostEditFile();
        gui_print("Message not sent.\n");
        return -1;
    }
    suspend_composition(c);
    set_return_receipt(&c, (c.comp_flags2 & CF2_RETURN_RECEIPT) != 0, std::nullopt);
    resume_composition(c);
    if (get_var("autosign") && !(c.comp_flags2 & CF2_AUTOSIGN)) c.comp_flags2 &= ~CF2_FORTUNE;
    // The engine frees a composition it sent (or ended): the window lets
    // go of it before anything else runs.
    c.window = nullptr;
    comp = nullptr;
    if (send_composition() == 0) {
        (void)Finish(false);
        if (get_var("connected")) gui_print("Message sent.\n");
        return 0;
    }
    if (!composition_alive(&c)) {
        (void)Finish(true);
        return -1;
    }
    comp = &c;
    c.window = this;
    if (c.comp_flags2 & CF2_KILLED) {
        (void)Close(1);
        if (!comp) gui_print("Message not sent.\n");
        return -1;
    }
    c.comp_flags2 &= ~CF2_KEPT;
    if (c.edit_stream && comp_current() == &c) (void)make_edit_file();
    suspend_composition(c);
    LoadHeaderFields();
    return -1;
}

int OComposeFrame::Close(int mode) {
    if (window && window->wnd) SaveWindowPlacement(window->wnd, kPlacementKey);
    bool dead = false;
    if (mode == 1) {
        const int choice = windows_state().close_options ? windows_state().close_options(GetWnd())
                                                         : AskCloseOptions(GetWnd());
        if (choice == 1) return Send();
        if (choice != 0) return 2;
    } else if (IsBound()) {
        if (!var_has_word("autodismiss", "compose")) {
            const int answer = gui_confirm(6, "Abort Message?");
            if (answer != ANSWER_YES) return answer;
        }
        if (get_var("nosave")) {
            dead = false;
        } else if (var_has_word("verify", "dead")) {
            const bool after_send = (comp->comp_flags2 & (CF2_KEPT | CF2_KILLED)) != 0;
            const char* question = (comp->comp_flags2 & CF2_KILLED) ? "Message killed on send, save as dead letter?"
                                                                     : "Save message as dead letter?";
            const int answer = gui_confirm(after_send ? 3 : 1, question);
            if (answer == ANSWER_CANCEL) {
                comp->comp_flags2 &= ~(CF2_KEPT | CF2_KILLED);
                return ANSWER_CANCEL;
            }
            dead = answer == ANSWER_YES;
        } else {
            dead = true;
        }
        if (dead) {
            StoreHeaderFields();
            if (!StoreBody() && !RescueText()) {
                error_message(MSG_WARNING, "The dead letter cannot be saved; the message stays in its window.");
                return 2;
            }
        }
    }
    if (comp && !EndComposition(dead)) return 2;
    return Finish(true);
}

int OComposeFrame::Finish(bool closing) {
    comp = nullptr;
    // The records shown are gone with the composition.
    if (attach_area) attach_area->SetAttachments(nullptr);
    if (get_var("autoclear"))
        if (OWinEdit* body = Body()) body->SetText("");
    raise_compose_state();
    EnableEditing(false);
    if (window && window->wnd) SaveWindowPlacement(window->wnd, kPlacementKey);
    ReleaseSlot();
    if (!closing) {
        if (var_has_word("autoiconify", "compose")) {
            Iconify();
            return 1;
        }
        if (!var_has_word("autodismiss", "compose")) return 1;
    }
    (void)OFrame::Close();
    return 1;
}

int OComposeFrame::Close() {
    if (IsBound()) return Close(1);
    return OFrame::Close();
}

void OComposeFrame::FocusHeaderField(int n) {
    if (!header_prompt) return;
    header_prompt->FocusField(n);
    // A window just opened is not active yet: the field is where the
    // focus goes when it becomes active.
    WinItem* field = nullptr;
    if (n == FIELD_SUBJECT) {
        if (subject_field) field = subject_field->field;
    } else if (header_prompt->alternate) {
        if (n >= FIELD_TO && n <= FIELD_BCC && header_prompt->items[n]) field = header_prompt->items[n]->field;
    } else if (n >= FIELD_TO && n <= FIELD_BCC) {
        field = header_prompt->address_field;
    }
    if (field) focus_item = field;
}

void OComposeFrame::FocusFirstEmptyField() {
    if (!comp || !header_prompt) return;
    if (alternate_compose()) {
        if (OLabelText* to = header_prompt->items[FIELD_TO]) {
            focus_item = to->field;
            if (OFrame::GetCurrent() == this) to->field->SetFocus();
        }
        return;
    }
    for (int f : {FIELD_TO, FIELD_SUBJECT, FIELD_CC}) {
        const std::string text = field_text(*comp, f);
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            FocusHeaderField(f);
            return;
        }
    }
    if (OWinEdit* body = Body()) {
        focus_item = body;
        body->SetFocus();
    }
}

bool OComposeFrame::InsertFile(const std::string& path) {
    OWinEdit* body = Body();
    if (!body) return false;
    const int r = body->InsertFile(path, true);
    if (r == EDIT_FILE_TRUNCATED) error_message(MSG_WARNING, "Composition was truncated.");
    return r != EDIT_FILE_UNREADABLE;
}

bool OComposeFrame::WriteBodyToFile(const std::string& path) {
    OWinEdit* body = Body();
    return body && !path.empty() && body->SaveToFile(path);
}

void OComposeFrame::EnableEditing(bool on) {
    if (header_prompt) header_prompt->Enable(on);
    if (OWinEdit* body = Body()) body->Enable(on);
    if (attach_area && attach_area->outer) attach_area->outer->Enable(on);
    if (window && window->wnd) native().accept_drops(window->wnd, on);
}

AddAttachmentResult OComposeFrame::AddAttachmentFile(const std::string& path, AttachmentInfo& info) {
    if (!IsBound() || path.empty()) return {};
    GuiWaitCursor wait;
    // A name from the window system is a file, never an engine name with a
    // prefix ("~", "+", "%" ...) to expand.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
    AttachRequest request;
    request.file = ec ? path : file.string();
    // The type of the file's whole extension where the attachment types
    // or the desktop know it (never a type of its first three letters);
    // otherwise the engine judges the file by its content, and it chooses
    // an encoding only where the content needs one.
    const std::string ext = std::filesystem::path(path).extension().string();
    constexpr std::string_view unknown = "application/octet-stream";
    std::string type = ext.size() > 1 ? type_for_extension(std::string_view(ext).substr(1)) : std::string();
    if ((type.empty() || type == unknown) && ext.size() > 1) type = native().mime_type_for_name(path);
    if (!type.empty() && type != unknown && lookup_attach_type(ATTACH_TYPE, nullptr, type)) request.type = type;
    attach_rec* made = nullptr;
    std::optional<std::string> failed = add_attachment(*comp, request, &made);
    if (failed) {
        if (*failed == CATMSG(23547)) return {AddAttachmentResult::cancelled, {}};
        return {AddAttachmentResult::failed, *failed};
    }
    info.attachment = made;
    if (made) {
        info.type = made->data_type.str();
        info.encoding = made->data_type == "text" || made->encoding.empty() ? "None" : made->encoding.str();
    }
    return {AddAttachmentResult::added, {}};
}

void OComposeFrame::UpdateAttachment(AttachmentInfo& info) {
    if (info.attachment) SetAttachmentEncoding(*info.attachment, info.encoding);
}

void OComposeFrame::GetAttachmentInfo(int position, AttachmentInfo& info) { BindAttachmentInfo(position, info); }

std::vector<std::string> OComposeFrame::GetTypeList() { return offered_type_names(); }

std::vector<std::string> OComposeFrame::GetEncodingList() { return offered_encoding_names(); }

void OComposeFrame::RemoveAttachment(const std::string& number) {
    if (IsBound()) (void)remove_attachment(*comp, number);
}

void OComposeFrame::SetAttachmentInfo(int n, AttachmentInfo& info) { ApplyAttachmentInfo(n, info); }

attach_rec* OComposeFrame::GetAttachmentList() { return IsBound() ? comp->attachments : nullptr; }

void OComposeFrame::AfterAttachmentAction(const std::string& format, OAttachIconButton& button) {
    (void)RunAttachmentCommand(format, button.file_name);
}

bool OComposeFrame::OnCommand(int id, int code, NativeWnd from) {
    if (header_prompt) {
        header_prompt->SetExpandAliases(get_var("alwaysexpand") && !get_var("no_expand"));
        header_prompt->SetDirectoryCheck(IsBound() && (comp->comp_flags & CF_DIRECTORY_CHECK));
    }
    // The body gained the focus: it is where the focus goes back to when
    // the window is active again.
    if (id == ITEM_BODY && code == NC_SETFOCUS) {
        focus_item = Body();
        return true;
    }
    return OFrame::OnCommand(id, code, from);
}

void OComposeFrame::UpdateDisplay(std::uint32_t bits) {
    const std::uint32_t all = bits | pending;
    if ((all & (UB_COMMAND_RAN | UB_ATTACHMENTS)) && attach_area && IsBound())
        attach_area->SetAttachments(comp->attachments);
    OPagerFrame::UpdateDisplay(bits);
    // The quit command's request to close the compositions.
    if ((all & UB_FOLDER_FLAG1) && IsBound()) {
        pending &= ~UB_FOLDER_FLAG1;
        (void)Close(1);
    }
}

void OComposeFrame::MakeCurrent() {
    OFrame::MakeCurrent();
    // The composition becomes the engine's current one, out of compose
    // mode; never in the middle of the engine's own work on one.
    if (IsBound() && comp_current() != comp &&
        !(ov_engine().engine_flags & EF_COMPOSE_MODE)) {
        resume_composition(*comp);
        suspend_composition(*comp);
    }
}

int OComposeFrame::MoveMessage(int kind) {
    if (kind == 3) return IsBound() && comp->attachments ? 1 : 0;
    if (kind == 4) return IsBound() && (comp->comp_flags & CF_ACTIVE) ? 1 : 0;
    return OFrame::MoveMessage(kind);
}

bool OComposeFrame::OwnsFrameType(int frame_type) const {
    if ((frame_type >= 2 && frame_type <= 6) || frame_type == 8 || frame_type == 35) return true;
    return OFrame::OwnsFrameType(frame_type);
}

int OComposeFrame::OnDropFiles(const std::vector<std::string>& paths) {
    if (!IsBound() || paths.empty()) return 0;
    MakeCurrent();
    bool last_ok = false;
    for (const std::string& path : paths) {
        if (!IsBound()) break;
        AttachmentInfo info;
        const AddAttachmentResult r = AddAttachmentFile(path, info);
        last_ok = r.kind == AddAttachmentResult::added;
        if (r.kind == AddAttachmentResult::failed) error_message(MSG_WARNING, "%s", r.error.c_str());
    }
    if (last_ok) frame_db().UpdateAll(UB_ATTACHMENTS);
    return last_ok ? 1 : 0;
}

// --- the Close Options -----------------------------------------------------

OCloseOptionsDialog::OCloseOptionsDialog(NativeWnd owner, int* choice)
    : ODialog(TEMPLATE_ID, owner), caller_choice_(choice) {}

bool OCloseOptionsDialog::OnInitDialog() {
    choice_ = 0;
    if (NativeWnd discard = Control(ID_DISCARD)) {
        native().set_check(discard, true);
        native().set_focus(discard);
    }
    if (NativeWnd send = Control(ID_SEND)) native().set_check(send, false);
    return false;
}

bool OCloseOptionsDialog::OnControl(int id, int code) {
    if (code == NC_CLICKED && (id == ID_DISCARD || id == ID_SEND)) {
        choice_ = id == ID_SEND ? 1 : 0;
        return true;
    }
    return ODialog::OnControl(id, code);
}

void OCloseOptionsDialog::OnOK() {
    if (caller_choice_) *caller_choice_ = choice_;
    EndDialog(ID_OK);
}

int AskCloseOptions(NativeWnd owner) {
    int choice = 0;
    OMdiFrameWnd* main = gui_state().main_window;
    OCloseOptionsDialog dialog(main && main->wnd ? main->wnd : owner, &choice);
    return dialog.DoModal() == ID_OK ? choice : 2;
}

// --- the engine's hooks ----------------------------------------------------

int compose_window_open(Composition& comp) {
    // Windows whose compositions the engine ended give their slots back.
    for (OFrame* f : frame_db().Frames(FT_COMPOSE))
        if (auto* c = dynamic_cast<OComposeFrame*>(f); c && !OFrame::IsDeleted(c)) (void)c->IsBound();
    if (windows_state().compose_active >= COMPOSE_FRAME_LIMIT) {
        error_message(MSG_ERROR, "Only %d Compose Frames can be active at one time.", COMPOSE_FRAME_LIMIT);
        return -1;
    }
    OComposeFrame* frame = nullptr;
    for (OFrame* f : frame_db().Frames(FT_COMPOSE)) {
        auto* c = dynamic_cast<OComposeFrame*>(f);
        if (c && !OFrame::IsDeleted(c) && !c->IsBound()) {
            frame = c;
            break;
        }
    }
    if (frame) frame->TakeSlot();
    else frame = new OComposeFrame;
    frame->Start(comp);
    WindowsState& ws = windows_state();
    frame->for_mail_client = ws.mapi_request_active;
    if (ws.mapi_request_active) ws.mapi_compose = frame;
    return 0;
}

int compose_window_escape(int escape, const char* argument, Composition& comp) {
    OComposeFrame* f = frame_of(comp);
    if (!f) return 2;
    const std::string arg = argument ? argument : "";
    GuiState& g = gui_state();
    // Stores the window's fields and body; the answer `then` when they are
    // stored, else -1: the engine must not act on a composition the user
    // may have ended meanwhile.
    const auto stored = [&](int then) { return f->StoreComposition() == 1 ? then : -1; };
    switch (escape) {
    case '.': {
        g.closing_by_command = true;
        const int sent = f->Send();
        if (sent == 0) g.closing_by_command = false;
        refresh_folders();
        return sent == 0 ? 0 : -1;
    }
    case 's':
    case 't':
    case 'c':
    case 'b': {
        const int n = escape == 's' ? FIELD_SUBJECT : escape == 't' ? FIELD_TO : escape == 'c' ? FIELD_CC : FIELD_BCC;
        if (!arg.empty() && f->StoreComposition() != 1) return -1;
        f->FocusHeaderField(n);
        return arg.empty() ? 0 : 1;
    }
    case 'e':
    case 'v':
        f->EditExternal();
        if (comp.comp_flags & CF_IN_SEND_HOOK) script_state().thwart_flag = 1;
        return 0;
    case 'q':
    case 'x':
        if (comp.comp_flags & CF_IN_SEND_HOOK) return 2;
        g.closing_by_command = true;
        (void)f->Close(escape == 'q' ? 0 : 1);
        g.closing_by_command = false;
        refresh_folders();
        return 0;
    case '1':
    case '2':
    case 'A':
    case 'F':
    case 'L':
    case 'P':
    case 'R':
    case 'S':
    case 'T':
    case 'l':
        return 2;
    case 'r':
        (void)f->InsertFile(arg);
        return 0;
    case 'w':
        return f->WriteBodyToFile(arg) ? 0 : -1;
    case 'p':
        return -1;
    case '0':
    case '4':
    case 'C':
    case 'D':
    case 'E':
    case 'H':
    case 'I':
    case 'M':
    case 'a':
    case 'd':
    case 'f':
    case 'i':
    case 'm':
    case '|':
        return stored(1);
    case 'z':
        (void)f->StoreComposition();
        return -1;
    default:
        return stored(0);
    }
}

void compose_window_refresh(Composition& comp) {
    if (OComposeFrame* f = frame_of(comp)) f->ReloadComposition();
}

void compose_install() {
    guiapi_set_compose_hooks(compose_window_open, compose_window_escape, compose_window_refresh);
}
