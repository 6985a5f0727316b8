/*
 * Finds dialog templates by id, turns their controls into native windows and runs the result as a
 * modal dialog. DoModal fills `controls_`, the list that pairs each template control with its
 * window; tab order, radio groups, mnemonics and lookups by id all work from the order of that
 * list. Native events enter through on_key and on_command and end in OnControl, OnOK or OnCancel.
 * These normally call EndDialog, which only sets flags that the loop in DoModal tests.
 * DataExchange copies values between variables and controls, so it needs a dialog whose window
 * still exists.
 */
#include "wingui/items/dlgtmpl.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "wingui/items/edit.h"
#include "wingui/items/item_state.h"
#include "wingui/items/listbox.h"

// AllDialogTemplates() is defined by the table the build generates from
// lib/dialogs (scripts/dialog_tables.py).

const DialogTemplate* FindDialogTemplate(int id) {
    const std::vector<DialogTemplate>& all = AllDialogTemplates();
    // The binary search relies on the table's rising ids. For an absent id it stops at the next
    // larger one or at the end, hence the comparison below. The pointer returned refers into the
    // table itself.
    auto it = std::lower_bound(all.begin(), all.end(), id,
                               [](const DialogTemplate& t, int want) { return t.id < want; });
    return it != all.end() && it->id == id ? &*it : nullptr;
}

// A kind that no test below matches becomes a label, which is how LTEXT, CTEXT and RTEXT get
// theirs.
DialogNativeClass DialogControlClass(const DialogControl& c) {
    const std::string& k = c.kind;
    const std::uint32_t s = c.style;
    if (k == "GROUPBOX") return {NativeKind::group, 0};
    if (k == "PUSHBUTTON") return {NativeKind::button, 0};
    if (k == "DEFPUSHBUTTON") return {NativeKind::button, NS_DEFAULT};
    if (k == "CHECKBOX" || k == "AUTOCHECKBOX") return {NativeKind::check, 0};
    if (k == "RADIOBUTTON" || k == "AUTORADIOBUTTON") return {NativeKind::radio, 0};
    if (k == "EDITTEXT") {
        const std::uint32_t ns = ((s & ES_PASSWORD) ? NS_PASSWORD : 0) | ((s & ES_READONLY) ? NS_READONLY : 0);
        return {(s & ES_MULTILINE) ? NativeKind::multiline : NativeKind::edit, ns};
    }
    if (k == "LISTBOX") {
        std::uint32_t ns = (s & LBS_NOTIFY) ? NS_KEY_NOTIFY : 0;
        if (s & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) ns |= NS_MULTI_SELECT;
        return {NativeKind::list, ns};
    }
    if (k == "COMBOBOX") return {NativeKind::combo, 0};
    if (k == "SCROLLBAR") return {NativeKind::scrollbar, 0};
    return {NativeKind::label, 0};
}

// "Save && E&xit" gives 'X': the pair is stepped over whole, since its second "&" would otherwise
// mark the character after it. The loop stops one short of the end, so a trailing "&" marks
// nothing and an empty text is not read.
char DialogMnemonic(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // toupper is undefined for negative values, which a plain char above 127 may be, hence the
        // cast.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

namespace {

// The 52 letters whose total width gives the average character width in DoModal; the divisor there
// must match their number.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool is_radio(const DialogControl& c) { return c.kind == "RADIOBUTTON" || c.kind == "AUTORADIOBUTTON"; }
bool is_static(const DialogControl& c) {
    return c.kind == "LTEXT" || c.kind == "CTEXT" || c.kind == "RTEXT" || c.kind == "GROUPBOX";
}

// Key codes of letters and digits equal their upper-case characters, so the result compares
// directly with what DialogMnemonic returns.
char mnemonic_key(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<char>(vk);
    return 0;
}

}  // namespace

// An unknown id leaves `template_` null, which DoModal reports as -1.
ODialog::ODialog(int template_id, NativeWnd owner) : template_(FindDialogTemplate(template_id)), owner_(owner) {}

ODialog::~ODialog() {
    if (wnd_ != 0 && native().exists(wnd_)) {
        // Events are detached first, so that destroying the window cannot call back into an object
        // that is being destructed.
        native().set_events(wnd_, nullptr);
        native().destroy(wnd_);
    }
}

NativeRect ODialog::MapDialogRect(int x, int y, int width, int height) const {
    // Adding half the divisor rounds to the nearest pixel. With base_x_ 7, x 5 and width 10 the
    // edges are 37 / 4 = 9 and 107 / 4 = 26, and a neighbour at x 15 starts at 26 too. Converting
    // the width alone would give 18 and an overlap of one pixel.
    auto mx = [this](int du) { return (du * base_x_ + 2) / 4; };
    auto my = [this](int du) { return (du * base_y_ + 4) / 8; };
    // Both edges are converted, so that controls that meet in dialog units
    // meet in pixels too.
    return {mx(x), my(y), mx(x + width), my(y + height)};
}

int ODialog::DoModal() {
    if (!template_) return -1;
    NativeSystem& ns = native();
    const DialogTemplate& t = *template_;
    // Noted before the dialog's window exists, because showing the dialog moves the focus.
    const NativeWnd focus_before = ns.focus();
    // The owner may have gone since the constructor ran; the dialog is then centred on the screen.
    if (owner_ != 0 && !ns.exists(owner_)) owner_ = 0;

    NativeCreate c;
    c.kind = NativeKind::top_level;
    c.owner = owner_;
    c.text = t.caption;
    c.style = NS_MODAL | NS_NO_MINIMIZE | NS_NO_MAXIMIZE | NS_NO_SIZING;
    c.name = "dialog" + std::to_string(t.id);
    wnd_ = ns.create(c);
    if (wnd_ == 0) return -1;
    ns.set_events(wnd_, this);
    const NativeFont font{t.font, t.points};
    ns.set_font(wnd_, font);
    // The font has to be set before this measurement, and the measurement made before any control
    // is placed, since MapDialogRect uses both base values. The average is rounded: 400 pixels
    // give 426 / 52 = 8. The lower limit of 1 keeps a failed measurement from shrinking every
    // control to nothing.
    const NativeSize letters = ns.text_extent(wnd_, kLetters);
    base_x_ = std::max(1, (letters.cx + 26) / 52);
    base_y_ = std::max(1, ns.line_height(wnd_));

    // A control whose window could not be made is left out, so no entry holds a window of 0. The
    // entries point at the template's own controls, which must stay in place while the dialog
    // lives.
    controls_.clear();
    for (const DialogControl& dc : t.controls)
        if (const NativeWnd w = MakeControl(dc, {0, 0})) controls_.push_back({&dc, w});

    const NativeRect client = MapDialogRect(0, 0, t.width, t.height);
    const NativeSize size = ns.window_size_for(wnd_, {client.width(), client.height()});
    const NativeSize screen = ns.screen_size();
    NativeRect over{0, 0, screen.cx, screen.cy};
    if (owner_ != 0) {
        const NativePoint at = ns.to_screen(owner_, {0, 0});
        const NativeSize oc = ns.client_size(owner_);
        over = {at.x, at.y, at.x + oc.cx, at.y + oc.cy};
    }
    // Centred on the owner, then pushed back onto the screen: a dialog 400 wide over an owner at
    // 700 to 1000 would start at 650, and a screen 1000 wide limits that to 600. A dialog larger
    // than the screen starts at 0; the inner max keeps clamp's upper bound from falling below its
    // lower one.
    const int left = std::clamp(over.left + (over.width() - size.cx) / 2, 0, std::max(0, screen.cx - size.cx));
    const int top = std::clamp(over.top + (over.height() - size.cy) / 2, 0, std::max(0, screen.cy - size.cy));
    ns.set_geometry(wnd_, {left, top, left + size.cx, top + size.cy});
    ns.show(wnd_, SHOW_NORMAL);
    ns.raise(wnd_);

    // Both are set before OnInitDialog, so that an EndDialog called there is not overwritten.
    result_ = ID_CANCEL;
    running_ = true;
    // Set aside for the dialog's whole life, however it ends (the end of
    // the program unwinds through here).
    struct ModalTurn {
        // A copy, so that the same function hears both the start and the end even if the hook in
        // item_state() is replaced in between.
        std::function<void(bool)> hook = item_state().dialog_modal;
        ModalTurn() {
            if (hook) hook(true);
        }
        ~ModalTurn() {
            if (hook) hook(false);
        }
        ModalTurn(const ModalTurn&) = delete;
        ModalTurn& operator=(const ModalTurn&) = delete;
    };
    std::optional<ModalTurn> turn;
    turn.emplace();
    if (OnInitDialog() && running_) FocusFirstTabStop();
    if (running_ && wnd_ != 0) {
        ns.push_input_mode(InputMode::only_window, wnd_);
        // Ends on EndDialog or when the window is gone. In the second case `result_` keeps
        // ID_CANCEL unless EndDialog had set another.
        ns.run_loop([this] { return running_ && wnd_ != 0 && native().exists(wnd_); });
        ns.pop_input_mode();
    }
    // The turn ends here, before the window goes and the earlier focus is restored, not at the end
    // of the function.
    turn.reset();
    running_ = false;
    if (wnd_ != 0 && ns.exists(wnd_)) ns.destroy(wnd_);
    // From here Control() finds nothing, so values must be read out of the controls before the
    // loop ends, for instance in OnOK.
    wnd_ = 0;
    controls_.clear();
    // The owner gets its keyboard back where the user left it.
    if (focus_before != 0 && ns.exists(focus_before)) {
        ns.raise(focus_before);
        ns.set_focus(focus_before);
    } else if (owner_ != 0 && ns.exists(owner_)) {
        ns.raise(owner_);
    }
    return result_;
}

NativeWnd ODialog::MakeControl(const DialogControl& dc, NativePoint origin) {
    NativeSystem& ns = native();
    const DialogNativeClass cls = DialogControlClass(dc);
    NativeCreate cc;
    cc.kind = cls.kind;
    cc.parent = wnd_;
    cc.control_id = dc.id > 0 ? dc.id : 0;
    // A list or combo box shows its lines, which are set below, so its template text is not passed
    // on.
    if (cls.kind != NativeKind::list && cls.kind != NativeKind::combo) cc.text = dc.text;
    cc.style = cls.style;
    // Tests and accessibility find a control by its id.
    if (dc.id > 0) cc.name = std::to_string(dc.id);
    const NativeWnd w = ns.create(cc);
    if (w == 0) return 0;
    ns.set_font(w, NativeFont{template_->font, template_->points});
    NativeRect r = MapDialogRect(dc.x, dc.y, dc.width, dc.height);
    // The origin is already in pixels and is added after the conversion, so a page's controls keep
    // the same sizes and spacing wherever the page is placed.
    r.left += origin.x;
    r.right += origin.x;
    r.top += origin.y;
    r.bottom += origin.y;
    ns.set_geometry(w, r);
    if (dc.style & WS_DISABLED) ns.enable(w, false);
    if (!dc.items.empty()) ns.list_set_items(w, dc.items);
    return w;
}

std::vector<NativeWnd> ODialog::CreatePageControls(int template_id, NativePoint origin, int after_id) {
    const DialogTemplate* page = FindDialogTemplate(template_id);
    std::vector<NativeWnd> made;
    if (!page || wnd_ == 0 || !template_) return made;
    // Gathered apart and inserted in one go, so that the page's controls stay together and in
    // template order.
    std::vector<Made> added;
    for (const DialogControl& dc : page->controls) {
        const NativeWnd w = MakeControl(dc, origin);
        if (w == 0) continue;
        native().show(w, SHOW_NORMAL);
        added.push_back({&dc, w});
        made.push_back(w);
    }
    auto at = controls_.end();
    if (after_id > 0)
        for (auto it = controls_.begin(); it != controls_.end(); ++it)
            if (it->control->id == after_id) {
                at = it + 1;
                break;
            }
    // Groups are found by position, so the page's first controls belong to the group of the
    // control before them unless they carry WS_GROUP. Indices into `controls_` taken before this
    // call may no longer fit.
    controls_.insert(at, added.begin(), added.end());
    return made;
}

void ODialog::DestroyPageControls(const std::vector<NativeWnd>& page) {
    NativeSystem& ns = native();
    for (const NativeWnd w : page) {
        // The entry goes before the window does, so the list never names a window that this loop
        // has destroyed.
        std::erase_if(controls_, [w](const Made& m) { return m.wnd == w; });
        if (w != 0 && ns.exists(w)) ns.destroy(w);
    }
}

NativePoint ODialog::ControlOrigin(int id) const {
    const NativeWnd w = Control(id);
    if (w == 0) return {0, 0};
    const NativeRect r = native().geometry(w);
    return {r.left, r.top};
}

// Unlike GroupOf, this starts at `first_id` and does not look backwards. Controls of other kinds
// inside the group are passed over, so positions in the result count radio buttons only. The first
// control may carry WS_GROUP itself; only a later one ends the group.
std::vector<NativeWnd> ODialog::RadioGroup(int first_id) const {
    std::vector<NativeWnd> group;
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].control->id != first_id || first_id <= 0) continue;
        for (size_t j = i; j < controls_.size(); ++j) {
            if (j > i && (controls_[j].control->style & WS_GROUP)) break;
            if (is_radio(*controls_[j].control)) group.push_back(controls_[j].wnd);
        }
        break;
    }
    return group;
}

// The window and its controls stay until the loop tests `running_`, so a handler can still read
// them after this call. Of several calls the last result counts.
void ODialog::EndDialog(int result) {
    result_ = result;
    running_ = false;
}

NativeWnd ODialog::Control(int id) const {
    // Controls without an id share -1, so ids of 0 or less are never looked up. With duplicate ids
    // the first in the list wins.
    if (id <= 0) return 0;
    for (const Made& m : controls_)
        if (m.control->id == id) return m.wnd;
    return 0;
}

// Clearing these makes the rest of DoModal skip the window and lets its loop end; `result_` is
// left alone.
void ODialog::on_destroy() {
    wnd_ = 0;
    controls_.clear();
    running_ = false;
}

bool ODialog::OnControl(int id, int code) {
    if (code != NC_CLICKED) return false;
    if (id == ID_OK) {
        OnOK();
        return true;
    }
    if (id == ID_CANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

// The rest of the radio group is unchecked first, so that OnControl already sees the new choice.
bool ODialog::on_command(int id, int code, NativeWnd from) {
    if (code == NC_CLICKED)
        if (const int i = IndexOf(from); i >= 0 && is_radio(*controls_[static_cast<size_t>(i)].control))
            KeepRadioGroup(static_cast<size_t>(i));
    return OnControl(id, code);
}

int ODialog::IndexOf(NativeWnd w) const {
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].wnd == w) return static_cast<int>(i);
    return -1;
}

bool ODialog::Reachable(size_t i) const {
    const NativeWnd w = controls_[i].wnd;
    return native().exists(w) && native().is_enabled(w) && native().is_visible(w);
}

// A group runs from a control with WS_GROUP up to the next one.
std::pair<size_t, size_t> ODialog::GroupOf(size_t i) const {
    // The start is the nearest WS_GROUP at or before `i`, or the first control when there is none;
    // the end is exclusive. With WS_GROUP at 2 and 5, index 3 gives {2, 5}.
    size_t first = i;
    while (first > 0 && !(controls_[first].control->style & WS_GROUP)) --first;
    size_t end = i + 1;
    while (end < controls_.size() && !(controls_[end].control->style & WS_GROUP)) ++end;
    return {first, end};
}

void ODialog::KeepRadioGroup(size_t pressed) {
    const auto [first, end] = GroupOf(pressed);
    for (size_t j = first; j < end; ++j)
        if (j != pressed && is_radio(*controls_[j].control)) native().set_check(controls_[j].wnd, false);
}

static void focus_field(NativeWnd w) {
    native().set_focus(w);
    // Fields that report DC_HASSETSEL get their whole text selected.
    if (native().dialog_code(w) & DC_HASSETSEL) native().select_text(w, 0, -1);
}

void ODialog::TabFrom(int at, int step) {
    const int n = static_cast<int>(controls_.size());
    if (n == 0) return;
    // With no current control the search starts just outside the list, so that the first step
    // lands on the first control going forward or on the last going back.
    const int start = at >= 0 ? at : (step > 0 ? -1 : n);
    for (int k = 1; k <= n; ++k) {
        // The added n keeps the index from going negative: with 5 controls, from 1 backwards, the
        // third step is -2 + 5 = 3. The n steps visit each control once; if none qualifies, the
        // focus stays where it is.
        const auto i = static_cast<size_t>(((start + step * k) % n + n) % n);
        if (!(controls_[i].control->style & WS_TABSTOP) || !Reachable(i)) continue;
        // When no reachable button of the group is checked, the tab stop itself gets the focus
        // below.
        if (is_radio(*controls_[i].control)) {
            // A radio group is entered at its checked button.
            const auto [first, end] = GroupOf(i);
            for (size_t j = first; j < end; ++j)
                if (is_radio(*controls_[j].control) && Reachable(j) && native().checked(controls_[j].wnd)) {
                    native().set_focus(controls_[j].wnd);
                    return;
                }
        }
        focus_field(controls_[i].wnd);
        return;
    }
}

void ODialog::FocusFirstTabStop() { TabFrom(-1, 1); }

bool ODialog::ArrowFrom(size_t at, int step) {
    const auto [first, end] = GroupOf(at);
    const auto n = static_cast<int>(end - first);
    // Wraps inside the group and stops short of the starting control: in {2, 5}, going forward
    // from 4 gives (2 + 1) % 3 = 0, so control 2. The key counts as used even when no other
    // control can be reached.
    for (int k = 1; k < n; ++k) {
        const auto j = first + static_cast<size_t>(((static_cast<int>(at - first) + step * k) % n + n) % n);
        if (is_static(*controls_[j].control) || !Reachable(j)) continue;
        const NativeWnd w = controls_[j].wnd;
        native().set_focus(w);
        // A radio button is pressed as well as focused, so the choice follows the arrows; other
        // controls only get the focus.
        if (is_radio(*controls_[j].control)) native().click(w);
        return true;
    }
    return true;
}

// False leaves the key to the focused control. A read-only multi-line field does not keep it.
bool ODialog::PressReturn(NativeWnd target) {
    NativeSystem& ns = native();
    const int at = IndexOf(target);
    if (at >= 0) {
        const DialogControl& c = *controls_[static_cast<size_t>(at)].control;
        const DialogNativeClass cls = DialogControlClass(c);
        if (cls.kind == NativeKind::multiline && !(cls.style & NS_READONLY)) return false;
        if (cls.kind == NativeKind::list && (cls.style & NS_KEY_NOTIFY)) return false;
        // Any focused push button comes before the default one.
        if (cls.kind == NativeKind::button) {
            ns.click(target);
            return true;
        }
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].control->kind != "DEFPUSHBUTTON") continue;
        // The first DEFPUSHBUTTON settles the matter: if it is hidden or disabled there is a beep,
        // and OK is not tried instead.
        if (Reachable(i)) ns.click(controls_[i].wnd);
        else ns.beep();
        return true;
    }
    if (const NativeWnd ok = Control(ID_OK)) {
        if (ns.is_enabled(ok)) ns.click(ok);
        else ns.beep();
        return true;
    }
    // Without an OK button a click on one is reported all the same, and OnOK runs if OnControl
    // does not handle it.
    if (!OnControl(ID_OK, NC_CLICKED)) OnOK();
    return true;
}

bool ODialog::PressMnemonic(char letter, bool alt) {
    NativeSystem& ns = native();
    if (!alt) {
        // Without Alt, a focused control that takes characters keeps the letter as typed input.
        const NativeWnd f = ns.focus();
        if (f != 0 && (ns.dialog_code(f) & (DC_WANTCHARS | DC_WANTALLKEYS))) return false;
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        const DialogControl& c = *controls_[i].control;
        const NativeKind kind = DialogControlClass(c).kind;
        // Fields, lists and combo boxes show their contents, not a name.
        if (kind == NativeKind::edit || kind == NativeKind::multiline || kind == NativeKind::list ||
            kind == NativeKind::combo)
            continue;
        const NativeWnd w = controls_[i].wnd;
        // The window's present text is read, not the template's, so a caption changed while the
        // dialog runs brings its own mnemonic.
        if (!ns.is_visible(w) || DialogMnemonic(ns.text(w)) != letter) continue;
        if (is_static(c)) {
            // A label names the control after it.
            for (size_t j = i + 1; j < controls_.size(); ++j) {
                if (is_static(*controls_[j].control)) continue;
                if (Reachable(j)) focus_field(controls_[j].wnd);
                break;
            }
            // The letter is used up even if the labelled control cannot take the focus; the
            // controls after it are not tried.
            return true;
        }
        // A disabled control is passed over, so a later one with the same letter can still answer.
        if (!ns.is_enabled(w)) continue;
        // A push button is pressed without taking the focus.
        if (kind != NativeKind::button) ns.set_focus(w);
        ns.click(w);
        return true;
    }
    return false;
}

// True means the dialog used the key; false leaves it to the target. Key releases are never used.
bool ODialog::on_key(const NativeKey& key, NativeWnd target) {
    if (!key.down || wnd_ == 0) return false;
    NativeSystem& ns = native();
    const unsigned code = ns.dialog_code(target);
    const unsigned mods = key.mods & (KM_CTRL | KM_ALT | KM_SHIFT);
    switch (key.vk) {
    case VK_TAB: {
        if (mods & (KM_CTRL | KM_ALT)) return false;
        const int step = (mods & KM_SHIFT) ? -1 : 1;
        const bool read_only = (code & DC_HASSETSEL) && (code & DC_READONLY);
        // Only a forward Tab can be kept by a field that wants it. Shift+Tab always moves on, and
        // so does Tab in a read-only field.
        if (step == 1 && (code & (DC_WANTTAB | DC_WANTALLKEYS)) && !read_only) return false;
        TabFrom(IndexOf(target), step);
        return true;
    }
    case VK_RETURN:
        if (mods & (KM_CTRL | KM_ALT)) return false;
        return PressReturn(target);
    case VK_ESCAPE:
        if (mods != 0) return false;
        // A disabled Cancel button blocks Escape with a beep; a dialog with no Cancel button can
        // still be left by it.
        if (const NativeWnd cancel = Control(ID_CANCEL); cancel != 0 && !ns.is_enabled(cancel)) {
            ns.beep();
            return true;
        }
        if (!OnControl(ID_CANCEL, NC_CLICKED)) OnCancel();
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (mods != 0 || (code & (DC_WANTARROWS | DC_WANTALLKEYS))) return false;
        const int at = IndexOf(target);
        if (at < 0) return false;
        return ArrowFrom(static_cast<size_t>(at), key.vk == VK_LEFT || key.vk == VK_UP ? -1 : 1);
    }
    default: break;
    }
    const char letter = mnemonic_key(key.vk);
    // Shift makes no difference to a mnemonic; Ctrl rules it out.
    if (letter == 0 || (mods & KM_CTRL)) return false;
    return PressMnemonic(letter, (mods & KM_ALT) != 0);
}

void DataExchange::Text(int id, std::string& value, size_t max_chars) {
    const NativeWnd w = dialog_.Control(id);
    if (!ok_ || w == 0) return;
    NativeSystem& ns = native();
    if (!save_) {
        ns.set_text(w, value);
        return;
    }
    std::string typed = ns.text(w);
    // A text of exactly the limit passes. A longer one leaves `value` unchanged.
    if (max_chars > 0 && typed.size() > max_chars) {
        ok_ = false;
        (void)ns.message_box(dialog_.Wnd(), str_format(CATMSG(41699), static_cast<unsigned long>(max_chars)),
                             dialog_.Template() ? dialog_.Template()->caption : std::string(),
                             MB_OK | MB_ICONEXCLAMATION);
        ns.set_focus(w);
        ns.select_text(w, 0, -1);
        return;
    }
    value = std::move(typed);
}

// Loading shows 2 as checked too, and saving then gives 1.
void DataExchange::Check(int id, int& value) {
    const NativeWnd w = dialog_.Control(id);
    if (!ok_ || w == 0) return;
    if (save_)
        value = native().checked(w) ? 1 : 0;
    else
        native().set_check(w, value == 1 || value == 2);
}

void DataExchange::Radio(int first_id, int& value) {
    const std::vector<NativeWnd> group = dialog_.RadioGroup(first_id);
    if (!ok_ || group.empty()) return;
    NativeSystem& ns = native();
    if (save_) {
        // Stays -1 when no button is checked.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (ns.checked(group[i])) value = static_cast<int>(i);
        return;
    }
    // A value outside the group, such as -1, unchecks every button.
    for (size_t i = 0; i < group.size(); ++i) ns.set_check(group[i], static_cast<int>(i) == value);
}

void DataExchange::ListIndex(int id, int& value) {
    const NativeWnd w = dialog_.Control(id);
    if (!ok_ || w == 0) return;
    if (save_)
        value = native().list_current(w);
    else
        native().list_set_current(w, value);
}

