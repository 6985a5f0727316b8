/*
 * Gives each test its own in-memory window system and lets it read back what the items did.
 * ItemTest resets the shared item state, then builds a root manager over FakeFrame with
 * CommandRecorder as its event receiver. Control notifications end up in the recorder, while
 * command text and buttons that items pass to the frame land in FakeFrame's fields. Leaf stands in
 * for a real control: a manager asks it for a size and hands it a cell, and both calls are
 * counted.
 */
#pragma once
// What the item tests share: a window system in memory, a fresh state of
// the widget layer, a frame as the items see one, a recorder of the
// commands that reach the frame, and a leaf item of a fixed preferred size
// that remembers the cell it was given.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/native/native_fake.h"
#include "wingui/items/frameitem.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NativeRect.
inline void PrintTo(const NativeRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

struct FakeFrame : ItemFrame {
    FakeFrame() {
        NativeCreate params;
        params.kind = NativeKind::top_level;
        wnd = native().create(params);
    }
    void AddPendingUpdate(std::uint32_t bits) override { pending |= bits; }
    void ClearRestoreState() override { ++restore_cleared; }
    [[nodiscard]] NativeWnd FrameWnd() const override { return wnd; }
    [[nodiscard]] bool IsMdiChild() const override { return false; }
    void MakeCurrent() override { ++made_current; }
    int ExecCommand(std::string_view text, std::uint32_t flags) override {
        (void)flags;
        // Copied, because the caller's text need not outlive the call; nothing is run.
        commands_run.emplace_back(text);
        return 0;
    }
    void RunButton(const ButtonItem& button) override { buttons_run.push_back(&button); }
    [[nodiscard]] msg_folder* GetFolder() const override { return folder; }
    void SetFolder(msg_folder* f) override { folder = f; }
    // No method here updates folder_shown, so after SetFolder with another folder this stays true
    // until a test sets it.
    [[nodiscard]] bool IsFolderChanged() const override { return folder != folder_shown; }
    [[nodiscard]] std::string GetSelection() override { return selection; }
    void SetSelection(std::string_view text) override { selection = text; }
    void AddPane(OFrameItem* pane) override { panes.push_back(pane); }
    void RemovePane(OFrameItem* pane) override { std::erase(panes, pane); }
    void RecordEditId(int which, int command_id) override {
        // Zero marks a free slot and the first id wins: (1, 700) then (1, 701) leaves 700, and a
        // slot outside 0 to 2 is ignored.
        if (which >= 0 && which < 3 && edit_ids[which] == 0) edit_ids[which] = command_id;
    }
    bool AddAccelerator(std::string_view key, int command_id) override {
        accelerators.emplace_back(std::string(key), command_id);
        return true;
    }
    void RemoveAccelerator(int command_id) override {
        std::erase_if(accelerators, [&](const auto& a) { return a.second == command_id; });
    }
    NativeWnd wnd = 0;
    int made_current = 0;
    std::vector<std::string> commands_run;
    std::vector<const ButtonItem*> buttons_run;
    msg_folder* folder = nullptr;
    msg_folder* folder_shown = nullptr;
    std::string selection;
    std::vector<OFrameItem*> panes;
    int edit_ids[3] = {0, 0, 0};
    std::vector<std::pair<std::string, int>> accelerators;
    std::uint32_t pending = 0;
    int restore_cleared = 0;
};

// The frame window's receiver: every command of the frame's items ends here.
struct CommandRecorder : NativeEvents {
    bool on_command(int id, int code, NativeWnd from) override {
        commands.push_back({id, code});
        (void)from;
        return true;
    }
    std::vector<std::pair<int, int>> commands;   // (id, code)
};

class Leaf : public WinItem, public NativeEvents {
public:
    Leaf(OManager* parent_manager, NativeSize preferred, std::uint32_t add_flags = 0,
         NativeKind kind = NativeKind::label, std::uint32_t style = 0, int control_id = 0)
        : pref(preferred) {
        NativeCreate params;
        params.kind = kind;
        params.style = style;
        params.control_id = control_id;
        // The window is made before AddChild, so that the manager receives an item that already
        // has a handle; the leaf is its own event receiver.
        MakeWindow(parent_manager->GetWnd(), params, this);
        parent_manager->AddChild(this, add_flags);
    }
    NativeSize ComputePreferredSize(const SizeRequest& req) override {
        ++computed;
        last_request = req;
        return pref;
    }
    void SetGeometry(const NativeRect& c) override {
        // Tests compare the whole cell, while the window gets what the margins leave of it.
        cell = c;
        ++placed;
        native().set_geometry(wnd, ApplyMargins(c));
    }
    void Show(int cmd) override { native().show(wnd, cmd); }
    void on_destroy() override { wnd = 0; }

    NativeSize pref;
    NativeRect cell{-1, -1, -1, -1};
    SizeRequest last_request;
    int computed = 0;
    int placed = 0;
};

class ItemTest : public ::testing::Test {
protected:
    ItemTest() {
        item_state_reset();
        root = std::make_unique<OFrameManager>(&frame, WI_MANAGED | WI_VISIBLE, 1, &recorder);
    }
    ~ItemTest() override {
        // The root goes first, while frame, recorder and fake still live; the reset then clears
        // the shared state for the next test.
        root.reset();
        item_state_reset();
    }
    // Places the root in a client area of w x h.
    void Place(int w, int h) { root->SetGeometry({0, 0, w, h}); }

    // Declared ahead of frame, whose constructor already calls native().create().
    NativeFake fake;
    FakeFrame frame;
    CommandRecorder recorder;
    std::unique_ptr<OFrameManager> root;
};
