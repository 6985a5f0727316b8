/*
 * Builds the Functions window and passes function definitions between its name field, list and
 * text area and the engine. Installing and deleting do not touch the list: the engine's function
 * event comes back through function_event to OnFunctionEvent, which adds or removes the row.
 * Buttons, menu rows and list clicks all end in OnCmdMsg. The controls stay null until BuildPanes
 * has made them, and most methods test for that. The frame owns its menus and its callback, and
 * gives both up in the destructor.
 */
#include "wingui/windows/funcfrm.h"

#include <algorithm>
#include <optional>

#include "general/callback.h"
#include "general/strvec.h"
#include "shell/front_end.h"
#include "uisupp/uifunc.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/paned.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"
#include "wingui/items/winedit.h"

namespace {

// The directions in full (the item's own label is cut short).
constexpr const char* kDirections =
    "Edit an existing function by selecting it from the Editable Functions list and\r\n"
    "modifying its body in the Function Text area. Click Clear to begin defining a new\r\n"
    "function. Click Install to place the edited or new function in effect.";

constexpr int kTextLines = 12;
constexpr int kTextColumns = 50;

struct MenuRow {
    int popup;          // index into kPopups
    int id;             // 0: a separator
    const char* text;
};

constexpr const char* kPopups[] = {"&File", "&Edit", "&Help"};

// Rows of one popup appear in the order given here, since BuildMenuBar appends them one by one.
// The first number has to be a valid index into kPopups.
constexpr MenuRow kMenu[] = {
    {0, OFunctionsFrame::kMenuLoad, "&Load ..."},
    {0, OFunctionsFrame::kMenuSave, "&Save ..."},
    {0, OFunctionsFrame::kMenuClose, "&Close"},
    {1, OFunctionsFrame::kMenuCut, "Cu&t"},
    {1, OFunctionsFrame::kMenuCopy, "&Copy"},
    {1, OFunctionsFrame::kMenuPaste, "&Paste"},
    {1, OFunctionsFrame::kMenuSelectAll, "Select &All"},
    {1, OFunctionsFrame::kMenuClearText, "C&lear"},
    {2, OFunctionsFrame::kMenuAbout, "&About the Functions Dialog..."},
    {2, OFunctionsFrame::kMenuContents, "&Contents ..."},
    {2, 0, nullptr},
    {2, OFunctionsFrame::kMenuCommands, "&Built-in Commands ..."},
};

// The frame is checked before anything in it is used, because the engine holds only a raw pointer
// to it. An event without a name has nothing to look up and is passed over.
int function_event(void* data, callback_event* event) {
    auto* f = static_cast<OFunctionsFrame*>(data);
    if (OFrame::IsDeleted(f) || !event->data) return 0;
    f->OnFunctionEvent(event->event, static_cast<const char*>(event->data));
    return 0;
}

}  // namespace

// Turns the line ends of an edit control into plain newlines: "a\r\nb" becomes "a\nb". A carriage
// return standing alone is dropped as well.
std::string StripCarriageReturns(std::string_view text) {
    std::string out(text);
    std::erase(out, '\r');
    return out;
}

OFunctionsFrame::OFunctionsFrame() : OFrame(FT_FUNCTIONS, kResource) { caption = "Functions"; }

// The callback goes first, so no event arrives during the rest. The menu bar is taken off the
// window before it is destroyed, and the popups are destroyed one by one; the tests cover a frame
// whose window or menus were never made.
OFunctionsFrame::~OFunctionsFrame() {
    remove_callback(watch);
    if (window && window->wnd) native().set_menu(window->wnd, 0);
    if (menu_bar_) native().menu_destroy(menu_bar_);
    for (NativeMenu popup : popups_)
        if (popup) native().menu_destroy(popup);
}

void OFunctionsFrame::BuildPanes() {
    flags |= FF_FIX_MIN_WIDTH | FF_FIX_MIN_HEIGHT;
    CreateWindowObject();
    // Without a window the controls and menus stay null and no callback is registered.
    if (!window) return;
    CreatePaneManager();
    // The frame is as wide as its widest pane asks: the directions and the
    // function text beside the list.
    pane_parent->AddFlags(WI_DOCK_LEFT);

    WinItem::SetNextItemId(kDirectionsPane);
    (void)BuildStandardPanes(SP_LABEL | SP_STATUS_LINE, 0);
    if (static_pane) static_pane->SetText(kDirections);

    WinItem::SetNextItemId(kNameLabel);
    name_field = new OLabelText(pane_parent, 0, ADD_FILL_WIDTH, 0, 0);
    focus_item = name_field->field;

    // The list beside the text, the two taking the free height.
    auto* lists = new ORowColumn(pane_parent, RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT | PANE_STRETCH);
    auto* list_column = new ORowColumn(lists, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_HEIGHT);
    WinItem::SetNextItemId(kListLabel);
    (void)new OStatic(list_column, nullptr, SS_LEFT, 0, 0);
    list = new OListBox(list_column, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 0, 0);
    auto* text_column = new ORowColumn(lists, RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    (void)new OStatic(text_column, nullptr, SS_LEFT, 0, 0);
    text = new OWinEdit(text_column, ES_MULTILINE | WS_VSCROLL | WS_BORDER, 0, ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    text->SetVisibleLines(kTextLines);
    text->SetColumns(kTextColumns);

    WinItem::SetNextItemId(kActionArea);
    OActionArea* area = CreateActionArea(6, kClose);
    struct Label {
        int id;
        const char* text;
    };
    static constexpr Label labels[] = {{kClose, "&Close"}, {kInstall, "&Install"}, {kDelete, "&Delete"},
                                       {kSave, "&Save"},   {kClear, "C&lear"},     {kHelp, "Hel&p"}};
    // The buttons get their texts by id, so the order of this table does not matter, and an id
    // without a button is skipped.
    for (const Label& l : labels)
        if (WinItem* b = area->FindChildById(l.id)) b->SetText(l.text);

    BuildMenuBar();
    FillList();
    // The list was filled just above; from here on events keep it up to date. The test prevents a
    // second registration if the panes are built again.
    if (!watch) watch = add_callback("", CB_FUNCTION, function_event, this);
    AddPendingUpdate(FU_RELAYOUT);
}

void OFunctionsFrame::BuildMenuBar() {
    menu_bar_ = native().menu_create(true);
    for (size_t i = 0; i < popups_.size(); ++i) {
        popups_[i] = native().menu_create(false);
        native().menu_insert(menu_bar_, static_cast<int>(i), MF_POPUP, 0, kPopups[i], popups_[i]);
    }
    // One insert position for each popup, so rows of different popups may be mixed in kMenu. In
    // the Help popup, About takes 0, Contents 1, the separator 2 and Built-in Commands 3. The size
    // has to grow with kPopups.
    std::array<int, 3> next{};
    for (const MenuRow& row : kMenu) {
        const NativeMenu popup = popups_[static_cast<size_t>(row.popup)];
        int& pos = next[static_cast<size_t>(row.popup)];
        if (row.id == 0) native().menu_insert(popup, pos++, MF_SEPARATOR, 0, "");
        else native().menu_insert(popup, pos++, 0, row.id, row.text);
    }
    native().set_menu(window->wnd, menu_bar_);
}

std::string OFunctionsFrame::Name() const { return name_field ? name_field->field->GetText() : std::string(); }

std::string OFunctionsFrame::Text() const { return text ? text->GetText() : std::string(); }

// Compares whole names, case included, and returns the row or -1. A missing list gives -1 too.
int OFunctionsFrame::FindExact(std::string_view name) const {
    if (!list) return -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == name) return i;
    return -1;
}

void OFunctionsFrame::FillList() {
    if (!list) return;
    const strvec names = uifunc_names(true);
    // With no functions to show, the list is left as it is.
    if (names.empty()) return;
    list->ResetContent();
    for (const std::string& n : names) (void)list->AddString(n);
}

// Event 1 adds a name that is not yet listed, so redefining a function leaves its row alone, and
// event 2 removes one. Event 3, which AnnounceSelected sends to all listeners including this
// frame, changes nothing.
void OFunctionsFrame::OnFunctionEvent(int event, std::string_view name) {
    if (!list) return;
    const int at = FindExact(name);
    if (event == 1 && at < 0) {
        // Finds the first row that does not sort before the name: with "a" and "c" listed, "b"
        // goes in at row 1. This keeps the order only if the rows are already sorted by byte
        // value.
        int i = 0;
        while (i < list->GetCount() && list->GetText(i) < name) ++i;
        (void)list->InsertString(i, name);
    } else if (event == 2 && at >= 0) {
        list->DeleteString(at);
    }
}

// Shows the selected function for editing. The text area changes only if the engine returns a body
// for the name.
void OFunctionsFrame::OnSelect() {
    std::string name;
    if (!list || !list->GetSelectedText(name)) return;
    name_field->field->SetText(name);
    if (const std::optional<std::string> body = uifunc_body(name, "\n")) text->SetText(*body);
}

bool OFunctionsFrame::OnInstall() {
    if (!name_field || !text) return false;
    // The list follows through the engine's event of a defined function.
    return uifunc_define(Name(), StripCarriageReturns(Text()));
}

// Deletes the function named in the name field, which need not be the one selected in the list.
// The fields are emptied only on success, so a refused name can be corrected.
bool OFunctionsFrame::OnDelete() {
    if (!name_field || !uifunc_delete(Name())) return false;
    OnClear();
    return true;
}

void OFunctionsFrame::OnClear() {
    if (name_field) name_field->field->SetText("");
    if (text) text->SetText("");
}

// Sends the selected name as event 3. The Filters frame takes it as its command while its action
// wants a function, so a double-click here fills in that field.
void OFunctionsFrame::AnnounceSelected() {
    std::string name;
    if (!list || !list->GetSelectedText(name)) return;
    // The listeners get a copy of their own: they may change the list.
    (void)call_callbacks("", CB_FUNCTION, 3, name.data());
}

// Does nothing until the text area has a native window for the operation to work on.
void OFunctionsFrame::TextOp(NativeTextOp op) {
    if (text && text->GetWnd() != 0) (void)native().text_op(text->GetWnd(), op);
}

// Returns true only for what it has handled. Return in the name field moves on to the text area,
// and the list answers a selection or a double-click.
bool OFunctionsFrame::OnCmdMsg(int id, int code) {
    if (name_field && id == name_field->field->control_id) {
        if (code != NC_ACCEPT) return false;
        if (text) text->SetFocus();
        return true;
    }
    if (list && id == list->id) {
        if (code == NC_SELCHANGE) OnSelect();
        else if (code == NC_DBLCLK) AnnounceSelected();
        else return false;
        return true;
    }
    // From here on the notification code is not looked at. Buttons and menu rows with the same
    // effect share a case, so the two cannot drift apart.
    switch (id) {
    case kInstall: (void)OnInstall(); return true;
    case kDelete: (void)OnDelete(); return true;
    case kClear: OnClear(); return true;
    case kClose:
    case kMenuClose: (void)Close(); return true;
    case kSave:
    case kMenuSave: (void)ExecCommand("saveopts", 0); return true;
    case kMenuLoad:
        // "source" alone reads the user's start-up file.
        (void)ExecCommand("source", EC_NO_REFRESH);
        // The command above ran with EC_NO_REFRESH, so the frames are updated here once the file
        // has been read.
        frame_db().UpdateAll(0);
        return true;
    case kMenuCut: TextOp(NativeTextOp::cut); return true;
    case kMenuCopy: TextOp(NativeTextOp::copy); return true;
    case kMenuPaste: TextOp(NativeTextOp::paste); return true;
    case kMenuClearText: TextOp(NativeTextOp::clear); return true;
    case kMenuSelectAll:
        if (text) text->SelectAll();
        return true;
    case kMenuContents: (void)gui_show_help(nullptr, 0x10); return true;
    case kHelp:
    case kMenuAbout: (void)gui_show_help("Functions", 2); return true;
    case kMenuCommands: (void)gui_show_help("Contents", 8); return true;
    default: return false;
    }
}

void funcfrm_install() {
    frame_db().RegisterMaker(FT_FUNCTIONS, DialogMaker{[]() -> OFrame* { return new OFunctionsFrame; }, {}});
}
