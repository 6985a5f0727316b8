#pragma once
// Dialogs built from templates.  Each dialog is one text file in
// lib/dialogs ("<id>-<name>.dlg": its caption, font and size, then a line
// per control: text, id, kind, style word, x, y, width, height in dialog
// units), compiled into the tables below when the program is built.  A
// dialog made from a template places its controls by the template's
// geometry, converted from dialog units by the dialog font's average
// character size (x / 4 of a character's width, y / 8 of its height), and
// runs modally over its owner.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/native.h"

struct DialogControl {
    std::string text;
    int id = 0;               // -1: a control with no id (a static label)
    std::string kind;         // LTEXT, CTEXT, RTEXT, GROUPBOX, PUSHBUTTON, DEFPUSHBUTTON,
                              // CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON,
                              // EDITTEXT, LISTBOX, COMBOBOX
    std::uint32_t style = 0;  // the control's own style bits (WS_TABSTOP 0x10000, WS_GROUP 0x20000,
                              // LBS_SORT 0x2, LBS_NOTIFY 0x1, LBS_EXTENDEDSEL 0x800, ...)
    int x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string name;
    std::string caption;
    std::string font;          // the dialog's font family
    int points = 8;
    int width = 0, height = 0;   // dialog units
    std::vector<DialogControl> controls;   // in tab order
};

// The template of dialog `id`, or null.
[[nodiscard]] const DialogTemplate* FindDialogTemplate(int id);
// Every template, by id.
[[nodiscard]] const std::vector<DialogTemplate>& AllDialogTemplates();

class ODialog : public NativeEvents {
public:
    ODialog(int template_id, NativeWnd owner);
    virtual ~ODialog();
    ODialog(const ODialog&) = delete;
    ODialog& operator=(const ODialog&) = delete;

    // Makes the window and its controls, calls OnInitDialog, and runs the
    // modal loop until EndDialog: its result (ID_CANCEL when the window
    // was closed; -1 when there is no such template).
    int DoModal();
    void EndDialog(int result);
    // The control of an id (0 when none), and the dialog's own window.
    [[nodiscard]] NativeWnd Control(int id) const;
    [[nodiscard]] NativeWnd Wnd() const { return wnd_; }
    [[nodiscard]] const DialogTemplate* Template() const { return template_; }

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

private:
    const DialogTemplate* template_ = nullptr;
    NativeWnd owner_ = 0;
    NativeWnd wnd_ = 0;
    bool running_ = false;
    int result_ = ID_CANCEL;
    std::vector<std::pair<int, NativeWnd>> controls_;
};
