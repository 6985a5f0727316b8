#pragma once
// Dialogs built from templates.  Each dialog is one text file in
// lib/dialogs ("<id>-<name>.dlg", described in lib/dialogs/README): its
// caption, font and size, then a line per control: text, id, class, style
// words, x, y, width, height in dialog units.  scripts/dialog_tables.py
// compiles them into the tables below when the program is built; a
// malformed template fails the build.
//
// A dialog made from a template is a modal top-level window over its
// owner.  Its controls are placed by the template's geometry, converted
// from dialog units by the dialog font's average character size (x / 4 of
// a character's width, y / 8 of its height).  While it runs, input for
// other windows is thrown away, and the dialog itself does what a dialog
// does with the keyboard:
//  - Tab and Shift+Tab go through the controls with WS_TABSTOP in template
//    order (into a radio group at its checked button);
//  - the arrow keys move inside a group (WS_GROUP starts one) and press
//    the radio button they reach;
//  - Return presses the focused push button, else the default button
//    (DEFPUSHBUTTON), else OK; a multi-line field keeps it, and so does a
//    list with LBS_NOTIFY, which reports it as a double click;
//  - Escape and the close box are Cancel;
//  - a mnemonic (the letter after "&", with Alt, or alone where the focus
//    takes no characters) presses its button, or focuses its control (a
//    label's: the control after it).
// Pressing a radio button unchecks the others of its group.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/qt/native.h"

// Style words of the templates that no control item of its own defines
// (the rest: LBS_ and WS_ scroll bars in listbox.h, ES_ in edit.h, CBS_
// in combo.h).
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t LBS_SORT = 0x0002;

struct DialogControl {
    std::string text;
    int id = 0;               // -1: a control with no id (a static label, a group box)
    std::string kind;         // the class: LTEXT, CTEXT, RTEXT, GROUPBOX, PUSHBUTTON,
                              // DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON,
                              // AUTORADIOBUTTON, EDITTEXT, LISTBOX, COMBOBOX,
                              // SCROLLBAR (vertical)
    std::uint32_t style = 0;  // the style words' bits (WS_TABSTOP, WS_GROUP, WS_DISABLED,
                              // LBS_NOTIFY, LBS_SORT, LBS_EXTENDEDSEL, ES_PASSWORD, ...)
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> items;   // a list's fixed lines, shown when it is made
};

struct DialogTemplate {
    int id = 0;
    std::string name;          // from the file's name: "choose-aliases"
    std::string caption;
    std::string font;          // the dialog's font family
    int points = 8;
    int width = 0, height = 0;   // dialog units
    std::vector<DialogControl> controls;   // in tab order
};

// The template of dialog `id`, or null.
[[nodiscard]] const DialogTemplate* FindDialogTemplate(int id);
// Every template, by rising id (the table the build made).
[[nodiscard]] const std::vector<DialogTemplate>& AllDialogTemplates();

// What a template's class is made as: its native kind and the native
// style bits its style words give (NS_DEFAULT for DEFPUSHBUTTON,
// NS_KEY_NOTIFY for LBS_NOTIFY, NS_MULTI_SELECT for LBS_EXTENDEDSEL and
// LBS_MULTIPLESEL, NS_PASSWORD and NS_READONLY for the fields; EDITTEXT
// with ES_MULTILINE is a multi-line field).
struct DialogNativeClass {
    NativeKind kind = NativeKind::label;
    std::uint32_t style = 0;
};
[[nodiscard]] DialogNativeClass DialogControlClass(const DialogControl& control);

// The letter a control's text marks with "&" (upper case; "&&" is an
// ampersand), or 0.
[[nodiscard]] char DialogMnemonic(std::string_view text);

class ODialog : public NativeEvents {
public:
    // `owner` may be 0 (the dialog is centred on the screen).
    ODialog(int template_id, NativeWnd owner);
    virtual ~ODialog();
    ODialog(const ODialog&) = delete;
    ODialog& operator=(const ODialog&) = delete;

    // Makes the window and its controls, shows it centred on its owner,
    // calls OnInitDialog, and runs the modal loop until EndDialog; the
    // window is destroyed before it returns.  The result is EndDialog's
    // (ID_CANCEL when the loop ended without one, as at the program's
    // end); -1 when there is no such template or no window could be made.
    int DoModal();
    // Ends the modal loop with `result` once the current event is done
    // (also from OnInitDialog: then no loop runs).
    void EndDialog(int result);
    // The control of an id (0 when none), and the dialog's own window.
    [[nodiscard]] NativeWnd Control(int id) const;
    [[nodiscard]] NativeWnd Wnd() const { return wnd_; }
    [[nodiscard]] const DialogTemplate* Template() const { return template_; }
    // Dialog units to pixels, by the dialog font (valid while the window
    // exists).
    [[nodiscard]] NativeRect MapDialogRect(int x, int y, int width, int height) const;

    // Pages: the controls of another template made as this dialog's own,
    // so that their notifications come to this dialog and Control() finds
    // them.  They are placed at `origin` (pixels in the client area; the
    // page template's own size, caption and font are not used: its
    // controls take this dialog's font and dialog units), and they join
    // the tab order after the control `after_id` (at the end when there is
    // none).  The windows in template order; empty when there is no such
    // template or the dialog has no window.
    std::vector<NativeWnd> CreatePageControls(int template_id, NativePoint origin, int after_id);
    // Destroys those of `page` that still exist and takes them out of the
    // tab order.
    void DestroyPageControls(const std::vector<NativeWnd>& page);
    // The top left corner of control `id` in the client area (a page's
    // placeholder); (0, 0) when there is none.
    [[nodiscard]] NativePoint ControlOrigin(int id) const;
    // The radio buttons of the group that starts at `first_id`, in
    // template order (the group ends before the next WS_GROUP control).
    [[nodiscard]] std::vector<NativeWnd> RadioGroup(int first_id) const;

protected:
    // After the controls were made; true lets the first tab stop take the
    // focus (false: the dialog set it itself).
    virtual bool OnInitDialog() { return true; }
    // A control notified `code`; true when handled.  The default ends the
    // dialog for ID_OK (OnOK) and ID_CANCEL (OnCancel) clicks.
    virtual bool OnControl(int id, int code);
    virtual void OnOK() { EndDialog(ID_OK); }
    virtual void OnCancel() { EndDialog(ID_CANCEL); }

    bool on_command(int id, int code, NativeWnd from) override;
    bool on_key(const NativeKey& key, NativeWnd target) override;
    void on_close() override { OnCancel(); }
    void on_destroy() override;

private:
    struct Made {
        const DialogControl* control = nullptr;
        NativeWnd wnd = 0;
    };
    NativeWnd MakeControl(const DialogControl& dc, NativePoint origin);
    [[nodiscard]] int IndexOf(NativeWnd w) const;
    [[nodiscard]] bool Reachable(size_t i) const;
    [[nodiscard]] std::pair<size_t, size_t> GroupOf(size_t i) const;
    void TabFrom(int at, int step);
    bool ArrowFrom(size_t at, int step);
    bool PressReturn(NativeWnd target);
    bool PressMnemonic(char letter, bool alt);
    void KeepRadioGroup(size_t pressed);
    void FocusFirstTabStop();

    const DialogTemplate* template_ = nullptr;
    NativeWnd owner_ = 0;
    NativeWnd wnd_ = 0;
    bool running_ = false;
    int result_ = ID_CANCEL;
    int base_x_ = 8, base_y_ = 16;   // the dialog font's average character, in pixels
    std::vector<Made> controls_;     // in template order
};

// Moves values between a dialog's controls and the variables that hold
// them, in one direction: loading shows the variables, saving reads the
// controls back.  A control that does not exist (a page not shown) is
// skipped and leaves its variable as it was.  The first text longer than
// its limit fails the exchange when saving: the user is told (the limit
// in the message), the control gets the focus and later bindings are
// skipped, so that nothing half-read is taken.
class DataExchange {
public:
    DataExchange(ODialog& dialog, bool save) : dialog_(dialog), save_(save) {}
    [[nodiscard]] bool Saving() const { return save_; }
    // False once a length check failed.
    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] ODialog& Dialog() const { return dialog_; }

    // A field's text; `max_chars` 0 is no limit.
    void Text(int id, std::string& value, size_t max_chars = 0);
    // A check box: 1 checked, 0 not; loading shows a value outside 0 to 2
    // as unchecked.
    void Check(int id, int& value);
    // The index of the checked button of the radio group that starts at
    // `first_id`, -1 when none is.
    void Radio(int first_id, int& value);
    // A list's or drop-down list's selected line, -1 for none.
    void ListIndex(int id, int& value);

private:
    ODialog& dialog_;
    bool save_;
    bool ok_ = true;
};

