/*
 * Sizes and places a container's children through one line-breaking routine used in two ways.
 * CollectPreferredSizes asks the managed children what they want, FillLine turns the answers into
 * cells one line at a time, and PlaceChildren hands the cells out as rectangles. Layout runs all
 * three against the real client area, while ComputePreferredSize stops after FillLine and reports
 * the extent it measured. Each child's wishes live in its ItemConstraints record, which AddChild
 * replaces, so ring links and percentages have to be set after the child is added.
 */
#include "wingui/items/rowcol.h"

#include <algorithm>

// Writes only this one link and leaves `next` untouched, so a ring of A and B takes two calls, A
// to B and B to A.
void ItemConstraints::SetSameSizeNext(WinItem* item, WinItem* next) {
    if (!item->constraints) item->constraints = std::make_unique<ItemConstraints>();
    item->constraints->same_size_next = next;
}

// Walks forward from the successor to the member that points back at `item`: with A to B to C to
// A, removing A makes C point to B. A null link or a member met before ends the walk, so a chain
// that never returns to `item` cannot loop forever.
void ItemConstraints::LeaveRing(WinItem* item) {
    WinItem* next = item->constraints ? item->constraints->same_size_next : nullptr;
    if (!next) return;
    // The member before this one takes this one's successor; a ring of two
    // becomes no ring.
    std::vector<const WinItem*> seen;
    for (WinItem* p = next; p && p != item; p = p->constraints ? p->constraints->same_size_next : nullptr) {
        if (std::find(seen.begin(), seen.end(), p) != seen.end()) break;
        seen.push_back(p);
        if (p->constraints && p->constraints->same_size_next == item) {
            p->constraints->same_size_next = next == p ? nullptr : next;
            break;
        }
    }
    item->constraints->same_size_next = nullptr;
}

ORowColumn::ORowColumn(OManager* parent_manager, std::uint32_t flags_word)
    : rc_flags(flags_word), vertical(((flags_word >> 9) & 1) != 0) {
    CreateManagerWindow(parent_manager ? parent_manager->GetWnd() : 0);
    if (parent_manager) parent_manager->AddChild(this, flags_word);
}

void ORowColumn::AddChild(WinItem* child, std::uint32_t add_flags) {
    OManager::AddChild(child, add_flags);
    // The old record still holds the successor here; were it replaced first, the neighbour in the
    // ring would go on pointing at this child.
    if (child->constraints) ItemConstraints::LeaveRing(child);
    child->constraints = std::make_unique<ItemConstraints>();
    if ((add_flags & ADD_CENTER_CROSS) && !vertical) child->constraints->height_attach = ATTACH_CENTER;
    if (add_flags & ADD_FILL_WIDTH) child->constraints->width_attach = ATTACH_FILL;
    if (add_flags & ADD_FILL_HEIGHT) child->constraints->height_attach = ATTACH_FILL;
}

// Lends children without a record one shared set of defaults, so callers need no null test.
static const ItemConstraints& constraints_of(const WinItem* c) {
    static const ItemConstraints none;
    return c->constraints ? *c->constraints : none;
}

std::vector<NativeSize> ORowColumn::CollectPreferredSizes(NativeSize offered, std::uint32_t req_flags) {
    std::vector<NativeSize> p(std::max<size_t>(1, children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        WinItem* c = children[i];
        if (!(c->flags & WI_MANAGED)) continue;
        const ItemConstraints& k = constraints_of(c);
        SizeRequest req{offered.cx, offered.cy, req_flags};
        // An attached axis is flagged as stretched, which lets a child such as the slider answer
        // with its least width instead of the width offered.
        if (k.width_attach != ATTACH_NONE) req.flags |= REQ_WIDTH_STRETCHED;
        if (k.height_attach != ATTACH_NONE) req.flags |= REQ_HEIGHT_STRETCHED;
        c->GetPreferredSize(req);
        p[i] = {req.width, req.height};
    }
    if (rc_flags & RC_SAME_SIZE) {
        // The largest width and height may come from different children: 50 x 10 and 20 x 30 make
        // every slot 50 x 30.
        NativeSize big;
        for (const NativeSize& s : p) big = {std::max(big.cx, s.cx), std::max(big.cy, s.cy)};
        std::fill(p.begin(), p.end(), big);
    }
    return p;
}

int ORowColumn::RingLength(int length, WinItem* item) const {
    std::vector<const WinItem*> seen{item};
    for (WinItem* m = constraints_of(item).same_size_next; m && m != item; m = constraints_of(m).same_size_next) {
        // A ring that does not come back to the item is walked once.
        if (std::find(seen.begin(), seen.end(), m) != seen.end()) break;
        seen.push_back(m);
        SizeRequest req{10000, 10000, REQ_HEIGHT_STRETCHED | REQ_WIDTH_STRETCHED};
        m->GetPreferredSize(req);
        length = std::max(length, vertical ? req.height : req.width);
    }
    return length;
}

// Neither break below can refuse the child at `start`, so a line takes in at least one index and
// the callers' loops advance.
ORowColumn::Line ORowColumn::FillLine(size_t start, std::vector<NativeSize>& p, std::vector<NativeSize>& c,
                                      int length, int thickness, std::uint32_t req_flags) const {
    // The cut is made in p itself, so PlaceChildren later aligns this child by its shortened size.
    if (Len(p[start]) > length) Len(p[start]) = length;
    // Percentages and the stretch of an attached child are left out when the main axis is flagged
    // as stretched, so that the line keeps its natural length.
    const bool apply = !(req_flags & (vertical ? REQ_HEIGHT_STRETCHED : REQ_WIDTH_STRETCHED));
    Line line;
    int attached = -1;
    size_t i = start;
    for (; i < children.size(); ++i) {
        WinItem* child = children[i];
        if (!(child->flags & WI_MANAGED)) continue;
        const ItemConstraints& k = constraints_of(child);
        // A ring length replaces the child's own, and a percentage replaces both: 25 percent of a
        // line of 200 gives 50.
        int u = Len(p[i]);
        if (k.same_size_next) u = RingLength(u, child);
        if (apply && k.percentage != 0)
            u = static_cast<int>(static_cast<long long>(k.percentage) * length / 100);
        if (line.used + u > length && i != start && !(rc_flags & RC_NO_WRAP)) break;
        // The limit counts indexes, unmanaged children included: from start 3 with a limit of 2,
        // the line breaks at the first managed child from index 5 on.
        if (max_per_line > 0 && i >= start + static_cast<size_t>(max_per_line)) break;
        line.used += u;
        line.thickness = std::max(line.thickness, Thick(p[i]));
        if ((vertical ? k.height_attach : k.width_attach) != ATTACH_NONE) attached = static_cast<int>(i);
        c[i] = p[i];
        Len(c[i]) = u;
    }
    line.end = i;
    // The last attached child takes what is left: 150 used of 200 adds 50 to it. Under RC_NO_WRAP
    // a line can be over-long, and the negative rest then shortens that child.
    if (apply && attached >= 0) {
        Len(c[static_cast<size_t>(attached)]) += length - line.used;
        line.used = length;
    }
    // Only the line that reaches the last child can take the remaining thickness, and only if one
    // of its managed children is attached across; -1 means none is on offer.
    if (thickness != -1 && line.end == children.size()) {
        for (size_t j = start; j < line.end; ++j) {
            const ItemConstraints& k = constraints_of(children[j]);
            if ((children[j]->flags & WI_MANAGED) && (vertical ? k.width_attach : k.height_attach) != ATTACH_NONE) {
                line.thickness = thickness;
                break;
            }
        }
    }
    for (size_t j = start; j < line.end; ++j) Thick(c[j]) = line.thickness;
    return line;
}

void ORowColumn::Layout() {
    layout_pending = false;
    if (children.empty() || wnd == 0) return;
    const NativeSize client = native().client_size(wnd);
    std::vector<NativeSize> p = CollectPreferredSizes(client, 0);
    std::vector<NativeSize> c(p.size());
    const int length = Len(client);
    int thickness = Thick(client);
    std::vector<Line> lines;
    for (size_t s = 0; s < children.size();) {
        Line line = FillLine(s, p, c, length, thickness, 0);
        // Each line uses up some of the cross size: a client height of 100 with a first row of 30
        // offers 70 to the next.
        thickness -= line.thickness;
        s = line.end;
        lines.push_back(line);
    }
    PlaceChildren(p, c, lines);
}

// Breaks lines where the line pass ended them, so that a line cut short by
// the limit per line, or kept over-long by RC_NO_WRAP, is placed as it was
// measured.
void ORowColumn::PlaceChildren(const std::vector<NativeSize>& p, const std::vector<NativeSize>& c,
                               const std::vector<Line>& lines) {
    int along = 0, across = 0;
    size_t line = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        while (line < lines.size() && i >= lines[line].end) {
            across += lines[line].thickness;
            along = 0;
            ++line;
        }
        WinItem* child = children[i];
        if (child->flags & WI_VISIBLE) {
            child->Show(SHOW_SHOW);
        } else {
            child->Show(SHOW_HIDE);
            // A hidden child that is still managed keeps its cell and receives its geometry.
            if (!(child->flags & WI_MANAGED)) continue;
        }
        const NativeSize cell = c[i];
        const int x = vertical ? across : along;
        const int y = vertical ? along : across;
        along += Len(cell);
        const ItemConstraints& k = constraints_of(child);
        // ATTACH_NONE and ATTACH_FILL both take the whole cell; the other codes keep the preferred
        // size and place it inside. Centring 40 in 100 gives an offset of 30.
        auto fit = [](int code, int extent, int pref, int& off, int& ext) {
            off = 0;
            ext = extent;
            if (code == ATTACH_START) ext = pref;
            else if (code == ATTACH_END) off = extent - pref, ext = pref;
            else if (code == ATTACH_CENTER) off = (extent - pref) / 2, ext = pref;
        };
        int xo = 0, w = 0, yo = 0, h = 0;
        fit(k.width_attach, cell.cx, p[i].cx, xo, w);
        fit(k.height_attach, cell.cy, p[i].cy, yo, h);
        child->SetGeometry({x + xo, y + yo, x + xo + w, y + yo + h});
    }
}

// The longest line and the sum of the thicknesses make the size: rows of 120 x 20 and 90 x 30
// report 120 x 50 plus padding.
NativeSize ORowColumn::ComputePreferredSize(const SizeRequest& req) {
    std::vector<NativeSize> p = CollectPreferredSizes({req.width, req.height}, req.flags);
    std::vector<NativeSize> c(p.size());
    const NativeSize offered{req.width, req.height};
    const int length = Len(offered);
    int longest = 0, total = 0;
    for (size_t s = 0; s < children.size();) {
        const Line line = FillLine(s, p, c, length, -1, req.flags);
        longest = std::max(longest, line.used);
        total += line.thickness;
        s = line.end;
    }
    NativeSize out;
    Len(out) = longest;
    Thick(out) = total;
    return {out.cx + padding.cx, out.cy + padding.cy};
}
