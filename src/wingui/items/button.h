#pragma once
// The push button item: a native button with the item mix-in, labelled by
// its item id's text unless automatic ids are off, coloured as its parent.
// (The check, radio and image buttons and the toggle groups build on it.)

#include <cstdint>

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

    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    void Show(int show_command) override;
    // The label's extent, less the width of a mnemonic's "&".
    [[nodiscard]] NativeSize GetFaceSize() const;

    void on_destroy() override { wnd = 0; }

    std::uint32_t style = 0;
    NativeSize extra{10, 12};
    std::uint32_t option_word = 0;
};
