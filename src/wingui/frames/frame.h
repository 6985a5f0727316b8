#pragma once
// Frames: every window of the window interface is an engine frame.  A frame
// owns the window's panes, knows which folder and which messages the window
// shows, and turns every user action into a command line that runs in its
// context (OFrame::ExecCommand): the frame becomes current, its folder the
// current folder, its selection the command's message list; afterwards the
// messages the command changed are marked for redisplay, a non-empty result
// becomes the new selection (never in a message frame), and one update pass
// over all frames follows.
//
// A frame is never deleted while a command runs: OFrame::Destroy hides and
// unregisters it and queues the deletion for the next refresh; code that
// may have lost its frame asks OFrame::IsDeleted.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/frames/acceltbl.h"
#include "wingui/items/frameitem.h"
#include "wingui/items/winitem.h"

struct msg_folder;
struct msg_group;
struct ButtonItem;
class OFrame;
class OFrameWindow;
class OManager;
class OActionArea;
class ORowColumn;

// Frame types (the index of the frame database; the named ones are listed
// in framedb.h).
inline constexpr int FT_COMPOSE = 7;
inline constexpr int FT_MAIN = 15;
inline constexpr int FT_MESSAGE = 18;
inline constexpr int FT_PAGER = 19;
inline constexpr int FT_TASKMETER = 29;

// Frame flags.
inline constexpr std::uint32_t FF_FIX_MIN_WIDTH = 0x1;
inline constexpr std::uint32_t FF_FIX_MIN_HEIGHT = 0x2;
inline constexpr std::uint32_t FF_HIDE_ON_CLOSE = 0x8;
inline constexpr std::uint32_t FF_OWN_SELECTION = 0x10;
inline constexpr std::uint32_t FF_FIX_MAX_WIDTH = 0x20;
inline constexpr std::uint32_t FF_FIX_MAX_HEIGHT = 0x40;
inline constexpr std::uint32_t FF_NO_CAPTION_BUTTONS = 0x80;
inline constexpr std::uint32_t FF_SHOWN = 0x100;
inline constexpr std::uint32_t FF_MDI_CHILD = 0x400;
inline constexpr std::uint32_t FF_MODAL = 0x800;
inline constexpr std::uint32_t FF_PANES_BUILT = 0x1000;
inline constexpr std::uint32_t FF_OWN_FOLDER = 0x2000;
inline constexpr std::uint32_t FF_CENTRED = 0x4000;
inline constexpr std::uint32_t FF_TOPMOST = 0x8000;
inline constexpr std::uint32_t FF_END_MODAL = 0x10000;
inline constexpr std::uint32_t FF_POPUP = 0x20000;

// Pending update bits the frame sets itself (the others come from the
// frame database, framedb.h).
inline constexpr std::uint32_t FU_SELECTION_SET = 0x1;
inline constexpr std::uint32_t FU_RELAYOUT = 0x10;
inline constexpr std::uint32_t FU_MENU_BAR = 0x200;

// ExecCommand flags.
inline constexpr std::uint32_t EC_NO_REFRESH = 0x1;      // no update pass at the end
inline constexpr std::uint32_t EC_EMPTY_RESULT = 0x2;    // an empty result is the selection too

// The standard panes a frame's builder asks for (BuildStandardPanes).
inline constexpr std::uint32_t SP_FOLDER_LABEL = 0x2;      // "Folder: " and the frame's folder
inline constexpr std::uint32_t SP_FOLDER_SELECTOR = 0x4;   // the open folders to choose from
inline constexpr std::uint32_t SP_MESSAGE_FIELD = 0x8;     // a typed message list
inline constexpr std::uint32_t SP_MESSAGE_LABEL = 0x10;    // "Messages: " and the selection
inline constexpr std::uint32_t SP_STATUS_LINE = 0x20;      // a label at the end of the row
inline constexpr std::uint32_t SP_LABEL = 0x40;            // a label of the frame's own
inline constexpr std::uint32_t SP_GROUP_LABEL = 0x80;      // that label in a group box

// One entry of a frame's pane-name table.
struct PaneName {
    const char* name;
    int item_id;
};

class OFrame : public OCmdTarget, public ItemFrame {
public:
    OFrame(int frame_type, int resource_id);
    ~OFrame() override;
    OFrame(const OFrame&) = delete;
    OFrame& operator=(const OFrame&) = delete;

    // Commands.
    bool OnCommand(int id, int code, NativeWnd from) override;
    // Runs `text` in this frame's context; the status of the line.
    int ExecCommand(std::string_view text, std::uint32_t flags) override;
    // The routine of every script button (registered with its command id).
    static void OnButtonCommand(const ButtonItem& button, OFrame& frame);
    // OnButtonCommand in the shape of a command-id routine (the data is the
    // ButtonItem).
    static void ButtonRoutine(void* button, ItemFrame& frame);

    // Virtual operations of the frame kinds.
    [[nodiscard]] msg_folder* GetFolder() const override;
    virtual void UpdateDisplay(std::uint32_t bits);
    void MakeCurrent() override;
    [[nodiscard]] ItemFrame* CurrentFrame() const override { return GetCurrent(); }
    virtual int MoveMessage(int kind);
    // 0 when it did nothing or only hid the frame; after a destroy, whether
    // the frame was a child of the main window.
    virtual int Close();
    virtual void BuildPanes() {}
    virtual bool SetTopLevel(bool top_level);
    [[nodiscard]] virtual bool OwnsFrameType(int frame_type) const;
    virtual void OnShow();
    virtual void OnFolderChanged() {}
    virtual int OnDropFiles(const std::vector<std::string>& paths) {
        (void)paths;
        return 0;
    }
    // Makes the frame's composition the engine's current one before a
    // button's script runs in it (the compose frame).
    virtual void MakeCompositionCurrent() {}

    // ItemFrame.
    void AddPendingUpdate(std::uint32_t bits) override { pending |= bits; }
    void ClearRestoreState() override;
    [[nodiscard]] NativeWnd FrameWnd() const override;
    [[nodiscard]] bool IsMdiChild() const override { return (flags & FF_MDI_CHILD) != 0; }
    void RunButton(const ButtonItem& button) override { OnButtonCommand(button, *this); }
    void RecordEditId(int which, int command_id) override;
    bool AddAccelerator(std::string_view key, int command_id) override;
    void RemoveAccelerator(int command_id) override;

    // The current frame: the active one when it is live, else the main one.
    static OFrame* GetCurrent();
    // True unless `p` is a live frame.
    static bool IsDeleted(const OFrame* p);

    // Selection.
    void SetSelection(std::string_view text) override;
    void FollowSelection(std::string_view text);
    [[nodiscard]] std::string GetSelection() override;
    void SetSelectionToMsg(int index);
    void SetSelectionGroup(const msg_group& group);
    void GetSelectionGroup(msg_group& group);

    void SetFolder(msg_folder* f) override { folder = f; }
    [[nodiscard]] bool IsFolderChanged() const override { return folder != folder_shown; }
    void RecalcLayout();
    void SetStatusText(std::string_view text, int pane);
    [[nodiscard]] bool IsCancellable() const;
    [[nodiscard]] bool IsModal() const { return (flags & FF_MODAL) != 0; }
    [[nodiscard]] bool IsMain() const;
    [[nodiscard]] bool IsShown() const { return (flags & FF_SHOWN) != 0; }
    [[nodiscard]] NativeWnd GetWnd() const;
    void CloseOrIconify(std::string_view name);
    // The text of the frame's resources, else `caption`, else the default
    // label of its resource id.
    [[nodiscard]] std::string GetCaption() const;

    void Show();
    void EnsurePanes();
    void Destroy();
    void DestroyChildren();
    void DestroyPanes();
    void Iconify();
    void AddPane(OFrameItem* item) override;
    void RemovePane(OFrameItem* item) override;
    void SetRootPane(OManager* container);
    // An action area of `button_count` buttons in the pane parent (in the
    // root pane, one button a row, when the pane parent is not the root
    // and the area's resources say vertical); a non-zero `first_item_id`
    // is the id of its first button.  The area belongs to its parent.
    OActionArea* CreateActionArea(int button_count, int first_item_id);
    // The frame's root (an OFrameManager in its window) holding the pane
    // parent, the paned window the frame's panes stack in.
    void CreatePaneManager();
    // The folder pane in the pane parent: an outer row (`rc_flags` with
    // no wrapping, class FolderPane) holding an inner column with the
    // standard panes `pane_flags` asks for (SP_ bits, in their order); the
    // status line (SP_STATUS_LINE) goes into the outer row.  Answers the
    // outer row, which belongs to the pane parent.  A pane of the window
    // layer whose maker is not registered is left out.
    ORowColumn* BuildStandardPanes(std::uint32_t pane_flags, std::uint32_t rc_flags);
    // The status bar pane along the bottom of the root, kept as the
    // frame's status bar; its format is the variable "status_bar_fmt"
    // (`prefix` empty), else prefix + "_status_bar_fmt".
    void CreateStatusBar(std::string_view prefix);
    // Shows the panes of the pane-name table whose names `list` holds as
    // words (blanks or commas between, letter case ignored) and hides the
    // others; an empty list changes nothing.
    void ApplyPaneOrder(std::string_view list);
    // Moves the panes `list` names (exactly as the table spells them) to
    // the front of the pane parent in that order; unknown words are
    // skipped.
    void OrderPanes(std::string_view list);
    // The pane of the pane-name table's `item_id`; null when not built.
    [[nodiscard]] WinItem* FindPane(int item_id) const;
    void AddWindowMenuItem();
    void RemoveWindowMenuItem();
    // The Window menu is opened from this frame: its entry alone carries
    // the check mark.
    void MarkWindowMenuEntry();
    // Makes the frame's window object (a child of the main window with
    // FF_MDI_CHILD, else a top-level one) and registers the frame.  The
    // frame's resources (its resource id, class "Screen") may make it
    // modal; the items built next take the ids after the resource id.
    void CreateWindowObject();

    int type = 0;
    std::string selection;
    msg_folder* folder = nullptr;         // not owned: the engine's
    msg_folder* folder_shown = nullptr;   // the folder at the last update
    WinItem* static_pane = nullptr;
    OManager* root_pane = nullptr;        // owned
    OManager* pane_parent = nullptr;
    OFrameWindow* window = nullptr;       // owned
    OFrame* parent_frame = nullptr;
    int resource_id = 0;
    int window_menu_id = 0;
    WinItem* focus_item = nullptr;
    int modal_result = 0;
    std::vector<OFrameItem*> panes;       // owned: DestroyPanes deletes them, last first
    const PaneName* pane_names = nullptr;
    WinItem* status_line = nullptr;
    WinItem* message_field = nullptr;
    WinItem* status_bar = nullptr;
    std::uint32_t flags = 0;
    std::uint32_t pending = 0;
    int cut_id = 0, copy_id = 0, paste_id = 0;
    OAccelTable accelerators;             // the frame's key table
    // The caption a frame kind gives its window when the frame's resources
    // set no text.
    std::string caption;

private:
    bool destroyed_ = false;   // Destroy ran: the deletion is queued
};

// Makes the frame current for a handler and, at its end, puts back the
// frame that should be current (see the unit).
class CurrentFrameGuard {
public:
    explicit CurrentFrameGuard(OFrame& frame);
    ~CurrentFrameGuard();
    CurrentFrameGuard(const CurrentFrameGuard&) = delete;
    CurrentFrameGuard& operator=(const CurrentFrameGuard&) = delete;

private:
    OFrame* remembered_;
};

// Appends `word` quoted as one word of a command line, and a blank.
void AppendQuotedWord(std::string& line, std::string_view word);

// The windows' entry for the engine's command lines (the front end's
// window_cmd_line): the line runs in the current frame (flag 0x1 of
// `flags`: no update pass); nothing when no frame is there to run it.
std::optional<int> frame_cmd_line(std::string_view line, std::uint32_t flags);
