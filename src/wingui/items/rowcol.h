#pragma once
// The row/column container: it places its children one after another
// along a main axis (left to right, or top to bottom when vertical), wraps
// them into further lines when a line is full, and gives each a cell whose
// length comes from the child's preferred size, its attachments, a
// same-size ring, a percentage of the line, and the stretch of the last
// main-axis-attached child of a line.  "Length" is a size along the main
// axis, "thickness" one across it; a line is a row, or a column when
// vertical.

#include <cstdint>
#include <vector>

#include "wingui/items/manager.h"

// Attachment codes, per axis.
inline constexpr int ATTACH_NONE = 0;
inline constexpr int ATTACH_FILL = 1;
inline constexpr int ATTACH_START = 2;
inline constexpr int ATTACH_END = 3;
inline constexpr int ATTACH_CENTER = 4;

// Add flags: requests in the high word of AddChild's flags.
inline constexpr std::uint32_t ADD_CENTER_CROSS = 0x1u << 16;   // height centred (horizontal parents)
inline constexpr std::uint32_t ADD_FILL_WIDTH = 0x2u << 16;
inline constexpr std::uint32_t ADD_FILL_HEIGHT = 0x4u << 16;    // applied after centring: it wins

// Layout styles (the low word of a row-column's own flags).
inline constexpr std::uint32_t RC_SAME_SIZE = 0x100;
inline constexpr std::uint32_t RC_VERTICAL = 0x200;
inline constexpr std::uint32_t RC_NO_WRAP = 0x400;

// The layout constraint a row-column parent attaches to each child.
struct ItemConstraints {
    // Other containers keep records of their own kinds here.
    virtual ~ItemConstraints() = default;

    int width_attach = ATTACH_NONE;
    int height_attach = ATTACH_NONE;
    WinItem* same_size_next = nullptr;   // next of a closed ring sharing one length; null none
    int percentage = 0;                  // of the line length; 0 none
    int reserved = 0;

    // Links `item` to `next` in a ring (the builder closes the ring).
    static void SetSameSizeNext(WinItem* item, WinItem* next);
    // Takes `item` out of its ring (it is going).
    static void LeaveRing(WinItem* item);
};

class ORowColumn : public OManager {
public:
    // Creates the window inside the parent's and joins the parent with
    // `rc_flags` (whose high word sets this container's own attachments).
    ORowColumn(OManager* parent, std::uint32_t rc_flags);

    // OManager::AddChild, then a fresh constraint record for the child with
    // the attachments the add flags ask for.
    void AddChild(WinItem* child, std::uint32_t add_flags) override;
    void SetMaxPerLine(int n) { max_per_line = n; }

    void Layout() override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;

    // The length shared by `item`'s ring: the largest of `length` and the
    // other members' preferred lengths.
    [[nodiscard]] int RingLength(int length, WinItem* item) const;

    int max_per_line = 0;
    std::uint32_t rc_flags = 0;
    bool vertical = false;

private:
    struct Line {
        size_t end = 0;       // one past the last index of the line
        int used = 0;         // its length
        int thickness = 0;
    };
    [[nodiscard]] std::vector<NativeSize> CollectPreferredSizes(NativeSize offered, std::uint32_t req_flags);
    Line FillLine(size_t start, std::vector<NativeSize>& p, std::vector<NativeSize>& c, int length, int thickness,
                  std::uint32_t req_flags) const;
    void PlaceChildren(const std::vector<NativeSize>& p, const std::vector<NativeSize>& c,
                       const std::vector<Line>& lines);
    [[nodiscard]] int& Len(NativeSize& s) const { return vertical ? s.cy : s.cx; }
    [[nodiscard]] int& Thick(NativeSize& s) const { return vertical ? s.cx : s.cy; }
    [[nodiscard]] int Len(const NativeSize& s) const { return vertical ? s.cy : s.cx; }
    [[nodiscard]] int Thick(const NativeSize& s) const { return vertical ? s.cx : s.cy; }
};
