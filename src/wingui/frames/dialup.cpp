/*
 * Puts the serial link's questions into windows: dialup_install fills the link's table of
 * callbacks, and each callback opens a dialog or works on one shared terminal window. That window
 * is made on first use and kept in the session state, next to the blocking hook that the
 * "Connecting ..." box replaces. While the box is up, the link's waits run box_pump, so the box
 * can be answered although the dial has not returned. dialup_close_windows puts the hook back and
 * destroys the terminal; it is registered to run at exit.
 */
#include "wingui/frames/dialup.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "custom/serial_link.h"
#include "general/engine_record.h"
#include "platform/serial/serial_line.h"
#include "shell/exit.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/terminal.h"

namespace {

struct DialupState {
    std::unique_ptr<OTerminalWnd> terminal;
    // The serial waits' hook before the "Connecting ..." box took it.
    serial_blocking_hook before = nullptr;
    // Kept apart from `before`, because the hook that was replaced may itself be null.
    bool hooked = false;
};

DialupState& dialup() {
    return ov_state<DialupState>();
}

// The 52 letters whose average width gives the horizontal dialog unit.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// While the box is up, the waits of the dial let the box's own input
// through (its button, Return, Escape); input for the other windows is
// thrown away, as under a modal dialog.
void box_pump() {
    DialupState& s = dialup();
    const ODialupDlg* box = s.terminal ? s.terminal->DialDlg() : nullptr;
    // The hook can outlast the box, since stopping the dial closes the box without restoring the
    // hook; waits then go to the earlier one.
    if (!box) {
        if (s.before) s.before();
        return;
    }
    // The box is not touched after the pump, because the input handled there may close it.
    native().push_input_mode(InputMode::only_window, box->Wnd());
    (void)native().pump();
    native().pop_input_mode();
}

void box_up(bool up) {
    DialupState& s = dialup();
    if (up) {
        dialup_terminal().OpenDialDlg();
        // A second "up" must not save box_pump as its own predecessor, or box_pump would call
        // itself without end once the box is gone.
        if (!s.hooked) {
            s.before = serial_set_blocking_hook(box_pump);
            s.hooked = true;
        }
        return;
    }
    if (s.terminal) s.terminal->CloseDialDlg();
    if (s.hooked) {
        (void)serial_set_blocking_hook(s.before);
        s.hooked = false;
    }
}

}  // namespace

// --- the Prompt answer -----------------------------------------------------

OScriptPromptDlg::OScriptPromptDlg() : ODialog(TEMPLATE_ID, 0) {}

bool OScriptPromptDlg::OnInitDialog() {
    NativeSystem& ns = native();
    if (NativeWnd p = Control(ID_PROMPT)) ns.set_text(p, prompt);
    // The template's field is blind; a statement that is no secret gets
    // the plain one in its place.
    if (!hide) {
        if (NativeWnd blind = Control(ID_ANSWER)) {
            const NativePoint at = ControlOrigin(ID_ANSWER);
            DestroyPageControls({blind});
            (void)CreatePageControls(PLAIN_PAGE_ID, at, ID_PROMPT);
        }
    }
    // Looked up again, since the field may have just been replaced and the earlier handle
    // destroyed.
    if (NativeWnd a = Control(ID_ANSWER)) {
        ns.set_text(a, answer);
        ns.set_focus(a);
    }
    return false;
}

bool OScriptPromptDlg::OnControl(int id, int code) {
    if (id == ID_GO && code == NC_CLICKED) {
        // Copies the field into `answer`, limited to kMaxAnswer; if the exchange fails, the dialog
        // stays open.
        DataExchange dx(*this, true);
        dx.Text(ID_ANSWER, answer, kMaxAnswer);
        if (dx.Ok()) EndDialog(ID_GO);
        return true;
    }
    return ODialog::OnControl(id, code);
}

// --- the Expect time-out ---------------------------------------------------

OScriptTimeoutDlg::OScriptTimeoutDlg(NativeWnd owner) : ODialog(TEMPLATE_ID, owner) {}

bool OScriptTimeoutDlg::OnInitDialog() {
    if (NativeWnd s = Control(ID_SECONDS)) native().set_text(s, seconds);
    if (NativeWnd e = Control(ID_EXPECT)) native().set_text(e, expect);
    return true;
}

bool OScriptTimeoutDlg::OnControl(int id, int code) {
    if (code == NC_CLICKED && (id == ID_GO || id == ID_ABANDON)) {
        EndDialog(id);
        return true;
    }
    return ODialog::OnControl(id, code);
}

// --- the "Connecting ..." box ----------------------------------------------

ODialupDlg::ODialupDlg(NativeWnd owner) {
    // Without a template or a window, wnd_ stays 0, which the other methods take as "already
    // closed".
    const DialogTemplate* t = FindDialogTemplate(TEMPLATE_ID);
    if (!t) return;
    NativeSystem& ns = native();
    NativeCreate c;
    c.kind = NativeKind::top_level;
    c.owner = owner != 0 && ns.exists(owner) ? owner : 0;
    c.text = t->caption;
    c.style = NS_NO_MINIMIZE | NS_NO_MAXIMIZE | NS_NO_SIZING;
    c.name = "dialog" + std::to_string(t->id);
    wnd_ = ns.create(c);
    if (wnd_ == 0) return;
    ns.set_events(wnd_, this);
    const NativeFont font{t->font, t->points};
    ns.set_font(wnd_, font);
    // Dialog units as the template dialogs convert them.
    const int base_x = std::max(1, (ns.text_extent(wnd_, kLetters).cx + 26) / 52);
    // At least 1, so that sizes do not collapse to zero when the font reports no height.
    const int base_y = std::max(1, ns.line_height(wnd_));
    // Horizontal units are quarters of base_x and vertical ones eighths of base_y, rounded to the
    // nearest pixel: with base_x 7, 50 units give (350 + 2) / 4 = 88.
    auto mx = [base_x](int du) { return (du * base_x + 2) / 4; };
    auto my = [base_y](int du) { return (du * base_y + 4) / 8; };
    for (const DialogControl& dc : t->controls) {
        const DialogNativeClass cls = DialogControlClass(dc);
        NativeCreate cc;
        cc.kind = cls.kind;
        cc.parent = wnd_;
        cc.control_id = dc.id > 0 ? dc.id : 0;
        cc.text = dc.text;
        cc.style = cls.style;
        if (dc.id > 0) cc.name = std::to_string(dc.id);
        const NativeWnd w = ns.create(cc);
        if (w == 0) continue;
        ns.set_font(w, font);
        // The far edges are converted from the sums, so controls that touch in dialog units also
        // touch in pixels. With base_x 7, x 3 and width 3 give edges 5 and 11; converting the
        // width alone would end at 10.
        ns.set_geometry(w, {mx(dc.x), my(dc.y), mx(dc.x + dc.width), my(dc.y + dc.height)});
        ns.show(w, SHOW_NORMAL);
    }
    const NativeSize size = ns.window_size_for(wnd_, {mx(t->width), my(t->height)});
    const NativeSize screen = ns.screen_size();
    // Clamped at 0, so a box larger than the screen still shows its top left corner.
    const int left = std::max(0, (screen.cx - size.cx) / 2);
    const int top = std::max(0, (screen.cy - size.cy) / 2);
    ns.set_geometry(wnd_, {left, top, left + size.cx, top + size.cy});
    ns.show(wnd_, SHOW_NORMAL);
    ns.raise(wnd_);
    if (NativeWnd b = Control(ID_STOP)) ns.set_focus(b);
}

ODialupDlg::~ODialupDlg() {
    Close();
}

NativeWnd ODialupDlg::Control(int id) const {
    if (wnd_ == 0) return 0;
    for (NativeWnd w : native().children(wnd_))
        if (native().control_id(w) == id) return w;
    return 0;
}

void ODialupDlg::Close() {
    if (wnd_ == 0) return;
    // wnd_ is cleared and the events detached before the window is destroyed, so the destruction
    // cannot call back into this object and a nested Close finds nothing to do.
    const NativeWnd w = wnd_;
    wnd_ = 0;
    native().set_events(w, nullptr);
    native().destroy(w);
}

void ODialupDlg::OnCancel() {
    if (wnd_ == 0) return;
    // placeholder
    Close();
    // The variable's callback in the link hangs up and ends the dial.
    if (OFrame* f = OFrame::GetCurrent())
        (void)f->ExecCommand("unset connected", 0);
    else
        serial_hangup();
}

bool ODialupDlg::on_command(int id, int code, NativeWnd from) {
    (void)from;
    if (id == ID_STOP && code == NC_CLICKED) {
        OnCancel();
        return true;
    }
    return false;
}

bool ODialupDlg::on_key(const NativeKey& key, NativeWnd target) {
    (void)target;
    // Only the press of an unmodified key counts; its release and combinations such as Alt+Return
    // are left alone.
    if (key.down && key.mods == 0 && (key.vk == VK_RETURN || key.vk == VK_ESCAPE)) {
        OnCancel();
        return true;
    }
    return false;
}

// --- the link's hooks ------------------------------------------------------

OTerminalWnd& dialup_terminal() {
    // Creates the window when there is none, so code that only hides or closes tests the state's
    // pointer instead.
    DialupState& s = dialup();
    if (!s.terminal) s.terminal = std::make_unique<OTerminalWnd>();
    return *s.terminal;
}

void dialup_close_windows() {
    DialupState& s = dialup();
    // May be called twice: the hook is restored only while it is taken, and resetting an empty
    // pointer does nothing.
    if (s.hooked) {
        (void)serial_set_blocking_hook(s.before);
        s.hooked = false;
    }
    s.terminal.reset();
}

void dialup_install() {
    SerialDialogs& d = serial_dialogs();
    d.prompt = [](const ScriptStatement& st) -> std::optional<std::string> {
        OScriptPromptDlg dlg;
        dlg.prompt = st.text;
        dlg.hide = st.hide;
        // Nothing is returned unless the user confirmed, which keeps a cancelled question apart
        // from an empty answer.
        if (dlg.DoModal() != OScriptPromptDlg::ID_GO) return std::nullopt;
        return dlg.answer;
    };
    d.expect_timeout = [](int seconds, const std::string& expected) {
        // Centred on the desktop, as the other boxes of the line.
        OScriptTimeoutDlg dlg(0);
        dlg.seconds = std::to_string(seconds);
        dlg.expect = expected;
        return dlg.DoModal() == OScriptTimeoutDlg::ID_GO;
    };
    // Traffic creates the terminal window if needed; the bytes are dropped when it has no Comm().
    d.traffic = [](bool sent, std::string_view bytes) {
        if (OTerminal* t = dialup_terminal().Comm()) t->Feed(sent, bytes);
    };
    d.terminal = [](bool shown) {
        if (shown)
            dialup_terminal().Show(true);
        else if (dialup().terminal)
            dialup().terminal->Show(false);
    };
    d.connecting = box_up;
    // The windows go while the window system is still there.
    exit_add_cleanup(dialup_close_windows);
}
