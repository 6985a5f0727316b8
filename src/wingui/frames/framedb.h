#pragma once
// The frame database: every registered frame by its frame type, the names
// the "dialog" command knows the types by, the update bits that engine
// events and commands collect, and the one pass that applies them to all
// frames (OFrameDb::UpdateAll).  OpenDialog raises the frame of a type or
// makes a new one after checking the type's precondition; the makers of
// the dialog kinds register themselves (OFrameDb::RegisterMaker), so the
// database stands below the windows that it opens.

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>

struct msg_folder;
class OFrame;
class WinItem;

// Update bits.
inline constexpr std::uint32_t UB_SELECTION = 0x1;
inline constexpr std::uint32_t UB_TITLES = 0x4;
inline constexpr std::uint32_t UB_FOLDER = 0x8;
inline constexpr std::uint32_t UB_RELAYOUT = 0x10;
inline constexpr std::uint32_t UB_ALIASES = 0x20;
inline constexpr std::uint32_t UB_IGNORED = 0x40;
inline constexpr std::uint32_t UB_MY_HDR = 0x80;
inline constexpr std::uint32_t UB_FOLDER_FLAG1 = 0x100;
inline constexpr std::uint32_t UB_MENU_BAR = 0x200;
inline constexpr std::uint32_t UB_FOLDER_LIST = 0x400;
inline constexpr std::uint32_t UB_COMMAND_RAN = 0x800;
inline constexpr std::uint32_t UB_ATTACHMENTS = 0x1000;

inline constexpr int FRAME_TYPES = 60;

// How often one UpdateAll starts its pass again when a frame asks for it
// (EndUpdate, or an update asked for during the pass); the last pass goes
// to its end whatever is asked.
inline constexpr int UPDATE_RESTARTS = 3;

// What OpenDialog does for a type that has no frame yet: makes and shows a
// frame (answering it, or null when it made none), or runs a dialog to its
// end (answering its result through `result`).
struct DialogMaker {
    std::function<OFrame*()> make_frame;
    std::function<int()> run;
};

class OFrameDb {
public:
    OFrameDb();

    void Register(int type, OFrame* frame);
    void Unregister(OFrame* frame);
    [[nodiscard]] OFrame* FindByParent(int type, const OFrame* parent) const;
    // The type of a name (case-blind); 0 none.
    [[nodiscard]] int FindType(std::string_view name) const;
    [[nodiscard]] std::string FrameTitle(const OFrame& frame) const;
    // The name of a type ("" for an unnamed one).
    [[nodiscard]] std::string_view TypeName(int type) const;
    [[nodiscard]] WinItem* FindItem(int item_id) const;
    void AddUpdate(std::uint32_t bits, msg_folder* folder);
    // Applies the pending bits and `bits` to every frame in one pass (see
    // the unit).  Called during a pass, it adds its bits and makes the pass
    // start again instead of running one inside it.
    void UpdateAll(std::uint32_t bits);
    [[nodiscard]] std::uint32_t Pending() const { return pending_; }
    void EndUpdate() { updating_ = false; }
    void BroadcastSelection(const OFrame* from, std::string_view text);
    void NotifyFolderChanged(const msg_folder* folder);
    void CloseAll();
    void InvalidateAll();
    // Raises the frame of `type` or makes one after checking the type's
    // precondition (which shows its message when it fails); the modal
    // result when the frame ran modally or the dialog's result, else 0, or
    // -1 when a precondition refused.
    int OpenDialog(int type);
    // The maker of a type's dialog; a type without one opens nothing.
    void RegisterMaker(int type, DialogMaker maker);

    // The frames of a type in registration order (0: all, by type).
    [[nodiscard]] std::list<OFrame*> Frames(int type) const;

    msg_folder* folder = nullptr;   // the folder frames without their own follow

private:
    std::list<OFrame*> slots_[FRAME_TYPES];
    DialogMaker makers_[FRAME_TYPES];
    std::uint32_t pending_ = 0;
    bool updating_ = false;
    int passes_running_ = 0;
};

// The one database of the running program.
OFrameDb& frame_db();
