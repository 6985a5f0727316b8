#pragma once
// The button items: a push button, a check box (toggle button), a radio
// button, each a native button with the item mix-in, labelled by its item
// id's text unless automatic ids are off, coloured as its parent; and the
// image button, an item window that draws its face (an image by name) with
// a raised or pressed frame and reports a click to its parent as a push
// button does.  The toggle groups (togglegrp.h) hold rows of check boxes
// or radio buttons.

#include <cstdint>
#include <string>
#include <string_view>

#include "wingui/items/winitem.h"

class OManager;

class OButton : public WinItem, public NativeEvents {
public:
    // Takes the next automatic item id (with ids off, `given_id` is the
    // item id and the button has no label), resolves class Button from the
    // parent, joins the parent with `add_flags` and creates its window with
    // `style` (NS_ bits) and the control id `given_id`, or the item id when
    // that is 0.
    OButton(OManager* parent, std::uint32_t style, int given_id, std::uint32_t add_flags);
    ~OButton() override;

    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    // The face's size: for a text button the label's extent, less the
    // width of a mnemonic's "&".
    [[nodiscard]] virtual NativeSize GetFaceSize() const;
    [[nodiscard]] virtual bool IsRadio() const { return false; }
    [[nodiscard]] virtual bool IsToggle() const { return false; }

    // Shows the button checked when `value` is above 0, else unchecked,
    // and records it (never notifies).
    void SetCheck(int value);
    // Flips the recorded state and shows it.
    void Toggle();
    [[nodiscard]] int GetCheck() const { return checked; }

    void on_destroy() override { wnd = 0; }

    std::uint32_t style = 0;
    NativeSize extra{10, 12};
    std::uint32_t option_word = 0;   // 0x1: a button of a toolbar-style panel
    int checked = 0;

protected:
    // The kinds' construction: the window kind and the resource class.
    OButton(OManager* parent, std::uint32_t style, int given_id, std::uint32_t add_flags, NativeKind kind,
            int resource_class);
    // Shows the recorded state on the window.
    virtual void ShowCheck();
};

class OToggleButton : public OButton {
public:
    OToggleButton(OManager* parent, std::uint32_t style, int given_id, std::uint32_t add_flags);
    [[nodiscard]] bool IsToggle() const override { return true; }
};

class ORadioButton : public OButton {
public:
    ORadioButton(OManager* parent, std::uint32_t style, int given_id, std::uint32_t add_flags);
    [[nodiscard]] bool IsRadio() const override { return true; }
};

// An image button.  Its face is the image of a name (images.h), sized by
// the name's prefix: "sm_" 16 x 15, "md_" 24 x 22, any other 32 x 30 (for
// a file name, the prefix of its last component).  Its label is not
// drawn: SetText keeps it as the status text that ShowPressText shows.
// A press with the left button shows it pressed while the mouse stays
// over it; the release over it sends NC_CLICKED to the parent, as Space
// does while it has the focus.
class OBitmapButton : public OButton {
public:
    OBitmapButton(OManager* parent, std::uint32_t style, int given_id, std::uint32_t add_flags);
    ~OBitmapButton() override;

    // Sets the face size by the name's prefix and shows the image of
    // `name` when it loads (the image before is given up then); a name
    // that loads nothing keeps the face there was.  Repaints.
    void SetBitmap(std::string_view name);
    // Prefix sizes: "sm_" 28 x 26, "md_" 36 x 34, any other 44 x 42.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    [[nodiscard]] NativeSize GetFaceSize() const override { return face; }
    void SetText(std::string_view text) override { status_text = text; }

    // Around a press of the attachment icons: the main window's status
    // text (pane 0) is kept and the status text shown; Restore puts the
    // kept text back.
    void ShowPressText();
    void RestoreStatusText();

    // The background, the frame (raised, or sunken when pressed) and the
    // face, centred and moved by (1, 1) while pressed.
    void on_paint(NativePainter& painter) override;
    bool on_mouse(const NativeMouse& mouse) override;
    bool on_key(const NativeKey& key, NativeWnd target) override;

    [[nodiscard]] bool IsPressed() const { return pressed; }

    std::string image_name;
    std::string status_text;
    NativeImage icon = 0;   // owned
    NativeSize face{32, 30};

protected:
    // The image, centred across the top of the face rectangle `r`.
    virtual void DrawFace(NativePainter& painter, const NativeRect& r);

private:
    void SetPressed(bool on);
    std::string saved_status_;   // the status text while pressed
    bool tracking = false;   // the left button went down on it
    bool pressed = false;    // shown pressed
};
