#pragma once
// Window items: every visible piece of a window (a label, a list, a button,
// a field, a container) is a WinItem.  It carries what the layout and the
// resources need: its id, its resource class, its place in the tree of
// containers, its layout flags, its sizes and its layout constraint.  Its
// window is a native one (platform/qt/native.h); containers (OManager and
// its kinds) ask their children for preferred sizes and hand them cells.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/qt/native.h"

class OManager;
class OFrameItem;
struct ButtonItem;
struct msg_folder;
struct ItemResources;
struct ItemConstraints;
struct TextActionRequest;

// What an item needs of the frame that owns it.  The frames (wingui/frames)
// implement it; the items see no more of a frame than this.
class ItemFrame {
public:
    // Adds bits to the frame's pending update flags (0x10: lay out again).
    virtual void AddPendingUpdate(std::uint32_t bits) = 0;
    // Forgets the focus the frame's window remembered at its deactivation,
    // so that the next activation does not take the focus back.
    virtual void ClearRestoreState() = 0;
    // The frame's window (0 while it has none).
    [[nodiscard]] virtual NativeWnd FrameWnd() const = 0;
    [[nodiscard]] virtual bool IsMdiChild() const = 0;

    // The frame becomes the current one (its commands run in it).
    virtual void MakeCurrent() = 0;
    // The frame current now (null: none), which a pane that makes its own
    // frame current for a moment puts back afterwards.
    [[nodiscard]] virtual ItemFrame* CurrentFrame() const { return nullptr; }
    // Runs a command line in the frame's context; the line's status.
    virtual int ExecCommand(std::string_view text, std::uint32_t flags) = 0;
    // Runs a script button chosen in the frame (its command id's routine).
    virtual void RunButton(const ButtonItem& button) = 0;
    [[nodiscard]] virtual msg_folder* GetFolder() const = 0;
    virtual void SetFolder(msg_folder* folder) = 0;
    // The folder differs from the one the last update showed.
    [[nodiscard]] virtual bool IsFolderChanged() const = 0;
    [[nodiscard]] virtual std::string GetSelection() = 0;
    virtual void SetSelection(std::string_view text) = 0;

    // Panes join and leave the frame's updates and commands.
    virtual void AddPane(OFrameItem* pane) = 0;
    virtual void RemovePane(OFrameItem* pane) = 0;

    // The command ids of the frame's cut, copy and paste items: recorded
    // for `which` (0 cut, 1 copy, 2 paste) only while none is.
    virtual void RecordEditId(int which, int command_id) = 0;
    // A key of the frame's key table runs `command_id` (the key as scripts
    // write it: modifier words and a key name, "ctrl-s", "Shift+F5"); false
    // when the text names no key.  Removing takes every key of the id away.
    virtual bool AddAccelerator(std::string_view key, int command_id) = 0;
    virtual void RemoveAccelerator(int command_id) = 0;

protected:
    ~ItemFrame() = default;
};

// A request for an item's preferred size.
inline constexpr std::uint32_t REQ_HEIGHT_STRETCHED = 0x1;  // the parent will stretch the height
inline constexpr std::uint32_t REQ_WIDTH_STRETCHED = 0x2;   // the parent will stretch the width
inline constexpr std::uint32_t REQ_RECOMPUTE = 0x4;         // ignore any cached size

struct SizeRequest {
    int width = 0;   // in: the space offered; out: the preferred size
    int height = 0;
    std::uint32_t flags = 0;
};

// Item flags.
inline constexpr std::uint32_t WI_MANAGED = 0x1;        // takes part in the parent's layout
inline constexpr std::uint32_t WI_VISIBLE = 0x2;        // window shown
inline constexpr std::uint32_t WI_NO_TABSTOP = 0x4;     // keyboard navigation skips it
inline constexpr std::uint32_t WI_SURROUND = 0x8;       // the parent paints a band around it
inline constexpr std::uint32_t WI_PARENT_COLORS = 0x10; // colours are the parent's
inline constexpr std::uint32_t WI_TAB_GROUP = 0x40;     // a manager that keeps Tab inside
inline constexpr std::uint32_t WI_DOCK_LEFT = 0x100;    // a side pane at the left
inline constexpr std::uint32_t WI_NO_SASHES = 0x200;    // a paned window with sash bars
inline constexpr std::uint32_t WI_GREY_EDIT = 0x80000000u;  // an edit child on light grey

// The window style word of a bordered label or field (labels and fields
// both take it).
inline constexpr std::uint32_t WS_BORDER = 0x00800000;

// The highest fixed item id; ids above it belong to one item each.
inline constexpr int ITEM_ID_FIXED_MAX = 797;

class WinItem {
public:
    WinItem();
    WinItem(const WinItem&) = delete;
    WinItem& operator=(const WinItem&) = delete;
    // Releases the resolved record of an id above the fixed ones, leaves the
    // parent and its same-size ring, frees the constraint record, and
    // destroys the window when it is still there.
    virtual ~WinItem();

    // The preferred size for `req`, written into its width and height:
    // the cache unless REQ_RECOMPUTE or empty; a computed size is raised to
    // the minimum size in each direction and cached.
    virtual void GetPreferredSize(SizeRequest& req);
    virtual NativeSize ComputePreferredSize(const SizeRequest& req) = 0;
    // Places the item in the cell (its margin applied by the item).
    virtual void SetGeometry(const NativeRect& cell) = 0;
    // Shows or hides the item's window (nothing while it has none).
    virtual void Show(int show_command);
    // Enables the window; an item whose resources say greyed stays disabled.
    virtual void Enable(bool on);
    virtual void SetFocus();
    [[nodiscard]] virtual NativeWnd GetWnd() const { return wnd; }
    // Carries out a text action by its index; -1 when not supported.
    virtual int PerformAction(int action, TextActionRequest* request);
    [[nodiscard]] virtual bool IsContainer() const { return false; }
    virtual void SetText(std::string_view text);

    [[nodiscard]] NativeRect ApplyMargins(const NativeRect& cell) const;
    // Sets or clears WI_VISIBLE and WI_MANAGED; a change invalidates the
    // parent's layout.
    void SetVisibility(bool visible, bool managed);
    void SetShown(bool on) { SetVisibility(on, on); }
    void SetVisible(bool on) { SetVisibility(on, (flags & WI_MANAGED) != 0); }
    void AddFlags(std::uint32_t bits) { flags |= bits; }
    void InvalidatePreferredSize() { cache = {-1, -1}; }
    void SetWidthAttach(int code);
    void SetHeightAttach(int code);
    [[nodiscard]] ItemFrame* GetFrame() const { return frame; }
    [[nodiscard]] OManager* GetParent() const { return parent; }

    // The item-id counter of frame builders (-1 off).
    static void SetNextItemId(int value);
    static int TakeNextItemId();
    static int GetNextItemId();
    void AssignItemId() { id = TakeNextItemId(); }

    // The item's resolved resources, else the nearest ancestor's; null.
    [[nodiscard]] const ItemResources* FindResources() const;
    // Stores the class and resolves the item's record from the parent's,
    // the class chain and the item's own entry, then enters its colours.
    void SetResourceClass(const WinItem* parent_item, int resource_class);
    void ApplyResources();
    // The resolved "text", else the default label of the item id; "".
    [[nodiscard]] std::string GetItemText() const;
    // Sends `code` with `id` (0: the control id of the item's window) from
    // the item's window to its parent manager, the receiver of the parent
    // window, and answers what it answered; false and nothing sent when
    // there is no id or no parent.
    bool SendCommandToParent(int code, int id = 0);

    // Creates the item's window as a child of `parent_wnd` (its accessible
    // name the item's resource name, when it has one) and makes `receiver`
    // (the item itself, or null) the receiver of its events.
    void MakeWindow(NativeWnd parent_wnd, NativeCreate params, NativeEvents* receiver);

    int id = -1;
    int resource_class = 0;
    NativeWnd wnd = 0;                        // the item's own window (0 none yet)
    NativeEvents* command_window = nullptr;   // receives the item's commands
    OManager* parent = nullptr;
    ItemFrame* frame = nullptr;
    std::uint32_t flags = WI_MANAGED | WI_VISIBLE;
    NativeSize min_size{0, 0};
    NativeSize padding{4, 4};
    NativeSize margin{2, 2};
    NativeSize cache{-1, -1};
    NativeSize surround{0, 0};
    std::unique_ptr<ItemConstraints> constraints;
};
