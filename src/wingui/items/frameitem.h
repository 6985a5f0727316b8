#pragma once
// Command targets and panes.  A pane is a piece of a frame that takes part
// in the frame's updates and commands (a button panel, the command line,
// the status bar, the summaries ...); it knows its frame only as an
// ItemFrame (winitem.h), so that panes of every layer can be built.

#include <cstdint>

#include "wingui/items/winitem.h"

// A receiver of control notifications: a pane, or a frame.
class OCmdTarget {
public:
    virtual ~OCmdTarget() = default;
    // A command (a control id and its notification code, from window
    // `from`); true when handled.  The base accepts only notifications of
    // `accept_wnd` (0: any) and hands them to OnCmdMsg.
    virtual bool OnCommand(int id, int code, NativeWnd from);
    // The target's own table of commands; the base handles none.
    virtual bool OnCmdMsg(int id, int code) {
        (void)id, (void)code;
        return false;
    }
    NativeWnd accept_wnd = 0;
};

class OFrameItem : public OCmdTarget {
public:
    explicit OFrameItem(ItemFrame* owner = nullptr);
    // Leaves the frame's pane array.
    ~OFrameItem() override;
    OFrameItem(const OFrameItem&) = delete;
    OFrameItem& operator=(const OFrameItem&) = delete;

    // Becomes a pane of the frame that owns `container` (nothing when it
    // has none).
    void AttachToFrame(const WinItem& container);
    // The frame's update pass, with its pending bits.
    virtual void Update(std::uint32_t bits) { (void)bits; }
    virtual void OnFrameShow() {}

    ItemFrame* frame = nullptr;
};
