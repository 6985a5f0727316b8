/*
 * Shows the program's version in a modal dialog and, when OK is pressed with Home and End held,
 * runs an animated credits scene over it. OAboutDialog creates a View, which owns a child window,
 * a timer and a CreditsAnimation; a tick calls Step and asks for a repaint, and painting calls
 * Draw, which leaves the scene unchanged. Letters sit in a fixed pool and name their line by
 * index, while the line counts its unsettled letters, so the last to settle triggers the merge
 * into one text. StartCredits saves the caption and geometry that StopCredits puts back.
 */
#include "wingui/windows/aboutbox.h"

#include <algorithm>
#include <ctime>

#include "shell/expand_magic.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"

namespace {

constexpr NativeColor kBlack = 0x000000;
constexpr NativeColor kWhite = 0xFFFFFF;
constexpr NativeColor kYellow = 0xFFFF00;
// The stars' colours; the letters fly in the first six (no white).
constexpr NativeColor kColours[7] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr const char* kTitle = "Orvex for Windows";
// Role, then name.
constexpr const char* kEntries[] = {
    "Mail engine",        "The Orvex developers",
    "Window interface",   "The Orvex developers",
    "Dialogs",            "The Orvex developers",
    "Testing",            "Everyone who sent mail",
};
constexpr int kEntryCount = static_cast<int>(std::size(kEntries));

constexpr int kBounces = 2;
constexpr int kSettleFrames = 6;
constexpr int kColumnGap = 20;

}  // namespace

// The pool gets its full size here and is never resized, so references to slots stay valid while
// MoveLetters settles and merges letters in the middle of its loop.
CreditsAnimation::CreditsAnimation(int width, int height, int line_height, Measure measure, std::uint32_t seed)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      line_height_(std::max(1, line_height)),
      measure_(std::move(measure)),
      random_(seed),
      slots_(kSlots) {
    for (int i = 0; i < kStars; ++i) {
        const int r1 = RandomBelow(120), r2 = RandomBelow(120);
        stars_.push_back({width_ * r1 / 120, height_ * r2 / 120, kColours[RandomBelow(7)]});
    }
    int widest_role = 0, widest_name = 0;
    for (int i = 0; i < kEntryCount; ++i) {
        const int w = measure_(kEntries[i]);
        if (i % 2 == 0) widest_role = std::max(widest_role, w);
        else widest_name = std::max(widest_name, w);
    }
    const int total = line_height_ * (2 + kEntryCount / 2);
    const int top = std::max(0, (height_ - total) / 2);
    // Roles and names form two columns, centred as one block. With a width of 400, a widest role
    // of 120 and a widest name of 140, role_x_ is (400 - 280) / 2 = 60 and name_x_ is 60 + 120 +
    // 20 = 200.
    role_x_ = std::max(0, (width_ - (widest_role + widest_name + kColumnGap)) / 2);
    name_x_ = role_x_ + widest_role + kColumnGap;
    title_width_ = measure_(kTitle);
    lines_.push_back({kYellow, kTitle, std::max(0, (width_ - title_width_) / 2), top, 0, false});
    next_y_ = top + line_height_;
    current_ = 0;
    working_ = kTitle;
    // Blanks are never launched, so counting them would keep to_launch_ from reaching zero and
    // hold the scene at this line.
    to_launch_ = static_cast<int>(std::count_if(working_.begin(), working_.end(), [](char c) { return c != ' '; }));
}

// n must be above zero, as a remainder by zero is undefined; the unsigned remainder gives 0 to n -
// 1.
int CreditsAnimation::RandomBelow(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }

int CreditsAnimation::InUse() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Letter& l) { return l.in_use; }));
}

bool CreditsAnimation::Finished() const {
    return next_entry_ >= kEntryCount && to_launch_ == 0 &&
           std::all_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.released && l.unsettled == 0; });
}

bool CreditsAnimation::Launch(int line, size_t pos) {
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Letter& l) { return !l.in_use; });
    if (free == slots_.end() || line < 0 || line >= static_cast<int>(lines_.size())) return false;
    Line& ln = lines_[static_cast<size_t>(line)];
    if (pos >= ln.text.size()) return false;
    Letter& l = *free;
    l = Letter{};
    l.in_use = true;
    l.flying = true;
    l.text = ln.text.substr(pos, 1);
    l.tx = ln.x + measure_(std::string_view(ln.text).substr(0, pos));
    // On a multiple of 4, so that the diagonal flight of 4 pixels a frame
    // lands on it exactly.
    l.ty = (ln.y + 3) / 4 * 4;
    // Starting as far right of tx as ty lies below the top makes both distances run out together:
    // for ln.y = 50, ty is 52, and 13 moves of 4 pixels bring x from tx + 52 to tx and y from 0 to
    // 52.
    l.x = l.tx + l.ty;
    l.y = 0;
    l.vx = -4;
    l.vy = 4;
    l.colour = kColours[RandomBelow(6)];
    l.line = line;
    ++ln.unsettled;
    highest_ = std::max(highest_, static_cast<int>(free - slots_.begin()));
    return true;
}

void CreditsAnimation::Settle(Letter& l) {
    l.bouncing = false;
    l.y = l.ty;
    if (l.line < 0) return;
    Line& ln = lines_[static_cast<size_t>(l.line)];
    l.colour = ln.colour;
    // Both tests are needed: unsettled can fall to zero while other letters of the line still wait
    // to be launched, and merging then would show the whole text too early.
    if (--ln.unsettled == 0 && ln.released) MergeLine(l.line);
}

// Gives the whole text, with the blanks that never flew, to the leftmost letter and returns the
// line's other slots to the pool: a line of 18 letters then holds 1 slot.
void CreditsAnimation::MergeLine(int line) {
    Line& ln = lines_[static_cast<size_t>(line)];
    Letter* leftmost = nullptr;
    for (Letter& l : slots_)
        if (l.in_use && l.line == line && (!leftmost || l.tx < leftmost->tx)) leftmost = &l;
    for (Letter& l : slots_)
        if (l.in_use && l.line == line && &l != leftmost) l = Letter{};
    if (leftmost) {
        leftmost->text = ln.text;
        leftmost->x = leftmost->tx = ln.x;
        leftmost->colour = ln.colour;
        leftmost->line = -1;
    }
    // The highest slot may just have been freed, so the mark is searched for again; Launch can
    // only raise it.
    highest_ = -1;
    for (int i = 0; i < kSlots; ++i)
        if (slots_[static_cast<size_t>(i)].in_use) highest_ = i;
}

void CreditsAnimation::MoveLetters() {
    for (Letter& l : slots_) {
        if (!l.in_use) continue;
        if (l.flying) {
            l.x += l.vx;
            l.y += l.vy;
            if (l.y >= l.ty) {
                l.x = l.tx;
                l.y = l.ty;
                l.flying = false;
                l.bouncing = true;
                l.low = l.ty - 4;
                l.high = l.ty + 4;
                l.step = 1;
                l.bounces = kBounces;
                l.settle = kSettleFrames;
            }
        } else if (l.bouncing) {
            // The swing has closed on ty: the letter is held there for kSettleFrames frames before
            // it takes its line's colour.
            if (l.low >= l.high) {
                l.y = l.ty;
                if (--l.settle <= 0) Settle(l);
                continue;
            }
            l.y += l.step;
            const bool at_high = l.step > 0 && l.y >= l.high;
            const bool at_low = l.step < 0 && l.y <= l.low;
            if (at_high || at_low) {
                l.step = -l.step;
                // The first two turns keep the full swing, then each turn takes a pixel off the
                // side just reached. Relative to ty the turning points are +4, -4, +4, -4, +3, -3,
                // +2, -2, +1, -1, after which low and high both equal ty.
                if (l.bounces > 0) --l.bounces;
                else if (at_high) l.high = std::max(l.ty, l.high - 1);
                else l.low = std::min(l.ty, l.low + 1);
            }
        }
    }
}

// Launches at most one letter a frame, picked at random from the positions not yet blank. working_
// keeps the length of the line's text, so a position is valid in both.
void CreditsAnimation::LaunchSome() {
    if (RandomBelow(chance_) != 0) return;
    std::vector<size_t> open;
    for (size_t i = 0; i < working_.size(); ++i)
        if (working_[i] != ' ') open.push_back(i);
    if (open.empty()) return;
    const size_t pos = open[static_cast<size_t>(RandomBelow(static_cast<int>(open.size())))];
    // A full pool: the letter waits for a later frame.
    if (!Launch(current_, pos)) return;
    working_[pos] = ' ';
    if (--to_launch_ > 0) return;
    lines_[static_cast<size_t>(current_)].released = true;
    if (lines_[static_cast<size_t>(current_)].unsettled == 0) MergeLine(current_);
    // Lines speed up: the title launches at 1 in 7, the entries after it at 6, 5 and 4, and from
    // the fourth entry on at 3.
    if (chance_ > 3) --chance_;
}

// Call it once the previous line has launched all its letters, as Step does: current_ and working_
// are overwritten, so letters left over would never fly and that line would never be released.
bool CreditsAnimation::StartNextLine() {
    if (next_entry_ >= kEntryCount) return false;
    const bool role = next_entry_ % 2 == 0;
    // A name shares the row of its role, so y moves for roles alone. The first role lands 3 line
    // heights below the title, the next one 4.
    if (role) next_y_ += next_entry_ == 0 ? 2 * line_height_ : line_height_;
    lines_.push_back({role ? kWhite : kYellow, kEntries[next_entry_], role ? role_x_ : name_x_, next_y_, 0, false});
    ++next_entry_;
    current_ = static_cast<int>(lines_.size()) - 1;
    working_ = lines_.back().text;
    to_launch_ = static_cast<int>(std::count_if(working_.begin(), working_.end(), [](char c) { return c != ' '; }));
    // A line of blanks never reaches LaunchSome, so it is released here; otherwise Finished could
    // not become true.
    if (to_launch_ == 0) lines_.back().released = true;
    return true;
}

void CreditsAnimation::Step() {
    for (Star& s : stars_) {
        s.x -= 3;
        s.y += 3;
        // The overshoot is kept when a star wraps: at width 400, x = 1 goes to -2 and then to 398.
        if (s.x < 0) s.x += width_;
        if (s.y >= height_) s.y -= height_;
    }
    MoveLetters();
    if (++frame_ <= kQuietFrames) return;
    if (to_launch_ > 0) {
        LaunchSome();
        return;
    }
    // The title waits, then its underline grows; the entries follow it.
    if (pause_ < kTitlePause) {
        ++pause_;
        return;
    }
    // A title 100 pixels wide takes 34 frames, the last adding 1 pixel. pause_ and underline_ are
    // not reset, so later lines skip both waits and may start while letters of the previous line
    // still fly.
    if (underline_ < title_width_) {
        underline_ = std::min(title_width_, underline_ + 3);
        return;
    }
    (void)StartNextLine();
}

void CreditsAnimation::Draw(NativePainter& painter) const {
    painter.fill_rect({0, 0, width_, height_}, kBlack);
    for (const Star& s : stars_) painter.line(s.x, s.y, s.x + 1, s.y, s.colour);
    for (const Letter& l : slots_) {
        if (!l.in_use) continue;
        const NativeRect r{l.x, l.y, l.x + measure_(l.text) + 1, l.y + line_height_};
        painter.text(r, l.text, DT_LEFT | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX, l.colour);
    }
    if (underline_ > 0) {
        const Line& title = lines_.front();
        const int y = title.y + line_height_;
        painter.line(title.x, y, title.x + underline_, y, kWhite);
    }
}

// The credits' window over the dialog's client area.
class OAboutDialog::View final : public NativeEvents {
public:
    View(NativeWnd dialog, std::uint32_t seed) {
        NativeSystem& ns = native();
        NativeCreate c;
        c.kind = NativeKind::item;
        c.parent = dialog;
        c.name = "credits";
        wnd = ns.create(c);
        const NativeSize client = ns.client_size(dialog);
        ns.set_geometry(wnd, {0, 0, client.cx, client.cy});
        ns.set_events(wnd, this);
        const int line = ns.line_height(wnd);
        const NativeWnd w = wnd;
        // The scene must exist before the window is shown and the timer started, because on_timer
        // and on_paint use it without a check. It keeps this client size for good.
        credits = std::make_unique<CreditsAnimation>(
            client.cx, client.cy, line, [w](std::string_view t) { return native().text_extent(w, t).cx; }, seed);
        ns.show(wnd, SHOW_NORMAL);
        ns.set_timer(wnd, kTimer, kFrameMs);
    }
    ~View() {
        if (wnd != 0 && native().exists(wnd)) {
            native().kill_timer(wnd, kTimer);
            // Detached before the destroy, so that on_destroy is not called on an object being
            // torn down.
            native().set_events(wnd, nullptr);
            native().destroy(wnd);
        }
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void on_timer(int id) override {
        if (id != kTimer) return;
        credits->Step();
        native().repaint(wnd);
    }
    void on_paint(NativePainter& painter) override { credits->Draw(painter); }
    void on_destroy() override { wnd = 0; }

    NativeWnd wnd = 0;
    std::unique_ptr<CreditsAnimation> credits;
};

OAboutDialog::OAboutDialog(OFrame* owner) : ODialog(kTemplate, owner ? owner->GetWnd() : 0) {}

// Defined here because destroying the unique_ptr needs the complete View, which the header only
// declares.
OAboutDialog::~OAboutDialog() { view_.reset(); }

const CreditsAnimation* OAboutDialog::Credits() const { return view_ ? view_->credits.get() : nullptr; }

NativeWnd OAboutDialog::CreditsWnd() const { return view_ ? view_->wnd : 0; }

bool OAboutDialog::OnInitDialog() {
    if (Control(kVersion) == 0 || Control(ID_OK) == 0) {
        EndDialog(0);
        return false;
    }
    native().set_text(Control(kVersion), get_magic_var("version").value_or(""));
    return true;
}

void OAboutDialog::StartCredits() {
    NativeSystem& ns = native();
    caption_ = ns.text(Wnd());
    geometry_ = ns.geometry(Wnd());
    if (ns.client_size(Wnd()).cy < kMinHeight) {
        NativeRect taller = geometry_;
        // The frame around the client area is added back: an outer height of 300 with a client
        // height of 270 becomes 375 + 30 = 405.
        taller.bottom = taller.top + kMinHeight + (geometry_.height() - ns.client_size(Wnd()).cy);
        ns.set_geometry(Wnd(), taller);
    }
    // The controls are hidden before the View is made, as its window is a child of the dialog too
    // and would be hidden with them.
    for (const NativeWnd c : ns.children(Wnd())) ns.show(c, SHOW_HIDE);
    ns.set_text(Wnd(), "Orvex for Windows - Credits");
    view_ = std::make_unique<View>(Wnd(), static_cast<std::uint32_t>(std::time(nullptr)));
    ns.set_focus(view_->wnd);
}

void OAboutDialog::StopCredits() {
    if (!view_) return;
    view_.reset();
    NativeSystem& ns = native();
    if (Wnd() == 0) return;
    ns.set_geometry(Wnd(), geometry_);
    ns.set_text(Wnd(), caption_);
    for (const NativeWnd c : ns.children(Wnd())) ns.show(c, SHOW_NORMAL);
    ns.set_focus(Control(ID_OK));
}

void OAboutDialog::OnOK() {
    if (Animating()) return;
    if (home_down_ && end_down_) {
        StartCredits();
        return;
    }
    EndDialog(ID_OK);
}

void OAboutDialog::OnCancel() {
    if (Animating()) StopCredits();
    else EndDialog(ID_CANCEL);
}

bool OAboutDialog::on_key(const NativeKey& key, NativeWnd target) {
    // Tracked before the Animating test, so that Home and End released during the credits are
    // noticed; otherwise the next OK would start the credits again.
    if (key.vk == VK_HOME) home_down_ = key.down;
    if (key.vk == VK_END) end_down_ = key.down;
    if (Animating()) {
        if (key.down && key.vk == VK_ESCAPE) StopCredits();
        // Nothing else reaches the hidden controls.
        return true;
    }
    return ODialog::on_key(key, target);
}

void OAboutDialog::on_destroy() {
    view_.reset();
    ODialog::on_destroy();
}

void aboutbox_install() {
    // The dialog lives on the stack until DoModal returns. The current frame may be null, which
    // the constructor accepts.
    frame_db().RegisterMaker(FT_ABOUT, DialogMaker{{}, []() -> int {
                                                       OAboutDialog dialog(OFrame::GetCurrent());
                                                       return dialog.DoModal();
                                                   }});
}
