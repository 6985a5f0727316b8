/*
 * Keeps a window tree as records in one map and plays queued input against it. The post_ methods
 * append events; pump() takes the queue, applies the input mode on top of the stack, and hands
 * what passes to deliver(), which calls observers, the windows' receivers and the default action
 * of the control. Receivers may create, destroy or post while they run, so existence is checked
 * again after many callbacks and new events wait for the next pump. The focused and active windows
 * are shared state that destroy(), show(), raise() and set_focus() keep up to date.
 */
#include "support/native/native_fake.h"

#include <algorithm>
#include <stdexcept>

// native_install() hands back the system it replaces, so nested fakes must end in reverse order of
// their making.
NativeFake::NativeFake() { before_ = native_install(this); }

NativeFake::~NativeFake() { native_install(before_); }

// Throws for a gone window, so setters built on it fail loudly, while many of the queries test
// exists() and answer 0, false or empty. References stay valid while other windows are added or
// erased, since std::map does not move its nodes.
NativeFake::Window& NativeFake::at(NativeWnd w) {
    auto it = windows.find(w);
    if (it == windows.end()) throw std::out_of_range("no such window");
    return it->second;
}

// The map is ordered by handle and handles count up, so among equal names the window created first
// wins.
NativeWnd NativeFake::find_name(std::string_view name) const {
    for (const auto& [w, win] : windows)
        if (win.params.name == name) return w;
    return 0;
}

// `under` itself counts as a match; 0 searches all windows.
NativeWnd NativeFake::find_id(NativeWnd under, int control_id) const {
    for (const auto& [w, win] : windows)
        if (win.params.control_id == control_id && (under == 0 || inside(w, under))) return w;
    return 0;
}

void NativeFake::post_key(NativeWnd target, NativeKey key) { queue_.push_back({Event::key, target, std::move(key), 0, {}}); }
void NativeFake::post_click(NativeWnd w) { queue_.push_back({Event::click, w, {}, 0, {}}); }
void NativeFake::post_timer(NativeWnd w, int id) { queue_.push_back({Event::timer, w, {}, id, {}}); }
void NativeFake::post_activate(NativeWnd w) { queue_.push_back({Event::activate, w, {}, 0, {}}); }

int NativeFake::fire_timers() {
    // The list is complete before anything is delivered, so a timer that a handler starts waits
    // for the next call.
    std::vector<std::pair<NativeWnd, int>> due;
    for (const auto& [w, win] : windows)
        for (const auto& [id, ms] : win.timers) due.emplace_back(w, id);
    for (const auto& [w, id] : due) post_timer(w, id);
    while (pump()) {
    }
    // Counts the timers found due, not the handlers run: with timers 1 and 2, if the handler of 1
    // kills 2, the answer is still 2.
    return static_cast<int>(due.size());
}

NativeWnd NativeFake::create(const NativeCreate& params) {
    // Handles start at 1 and are not reused, so 0 can mean none and the handle of a destroyed
    // window stays invalid.
    NativeWnd w = next_++;
    Window win;
    win.params = params;
    win.parent = params.parent;
    win.text = params.text;
    win.password = (params.style & NS_PASSWORD) != 0;
    // Children are shown with their parent; top-level windows wait for show().
    win.visible = params.parent != 0 && params.kind != NativeKind::mdi_child;
    windows[w] = win;
    if (params.parent != 0) at(params.parent).children.push_back(w);
    return w;
}

// The window's receiver hears on_destroy first, while its children still exist; then the children
// go, then the record. Destroying a gone window does nothing.
void NativeFake::destroy(NativeWnd w) {
    if (!exists(w)) return;
    // A copy, because each child erases itself from the parent's list as it is destroyed.
    std::vector<NativeWnd> kids = at(w).children;
    if (NativeEvents* ev = at(w).events) ev->on_destroy();
    for (NativeWnd c : kids) destroy(c);
    // on_destroy or a child's teardown may already have destroyed this window.
    if (!exists(w)) return;
    NativeWnd p = at(w).parent;
    if (p != 0 && exists(p)) std::erase(at(p).children, w);
    if (focused == w) focused = 0;
    if (active == w) active = 0;
    windows.erase(w);
}

bool NativeFake::exists(NativeWnd w) const { return w != 0 && windows.contains(w); }
void NativeFake::set_events(NativeWnd w, NativeEvents* receiver) { at(w).events = receiver; }
NativeWnd NativeFake::parent(NativeWnd w) const { return exists(w) ? windows.at(w).parent : 0; }
std::vector<NativeWnd> NativeFake::children(NativeWnd w) const { return exists(w) ? windows.at(w).children : std::vector<NativeWnd>{}; }

// Leaves the old parent's list before joining the new one at its end, so a window stands in one
// child list at a time. A parent of 0 detaches it.
void NativeFake::set_parent(NativeWnd w, NativeWnd p) {
    Window& win = at(w);
    if (win.parent != 0 && exists(win.parent)) std::erase(at(win.parent).children, w);
    win.parent = p;
    if (p != 0) at(p).children.push_back(w);
}

int NativeFake::control_id(NativeWnd w) const { return exists(w) ? windows.at(w).params.control_id : 0; }
NativeKind NativeFake::kind(NativeWnd w) const { return windows.at(w).params.kind; }

// A plain move tells nothing; on_size comes with a change of width or height and carries the
// client size. A frame going from 100 x 100 to 200 x 100 reports 192 x 70.
void NativeFake::set_geometry(NativeWnd w, const NativeRect& r) {
    Window& win = at(w);
    bool resized = win.rect.width() != r.width() || win.rect.height() != r.height();
    win.rect = r;
    if (resized && win.events) {
        NativeSize c = client_size(w);
        win.events->on_size(c.cx, c.cy, win.minimized ? SIZE_MINIMIZED : win.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    }
}

NativeRect NativeFake::geometry(NativeWnd w) const { return windows.at(w).rect; }

// The kinds that carry borders and a caption; client_size() and window_size_for() must agree on
// this set to stay inverses.
static bool framed(NativeKind k) {
    return k == NativeKind::top_level || k == NativeKind::main_window || k == NativeKind::mdi_child;
}

NativeSize NativeFake::client_size(NativeWnd w) const {
    const Window& win = windows.at(w);
    if (framed(win.params.kind))
        return {std::max(0, win.rect.width() - 8), std::max(0, win.rect.height() - 30)};
    return {win.rect.width(), win.rect.height()};
}

// Adds what client_size() takes off: a client of 200 x 100 needs a frame of 208 x 130.
NativeSize NativeFake::window_size_for(NativeWnd w, NativeSize client) const {
    if (framed(windows.at(w).params.kind)) return {client.cx + 8, client.cy + 30};
    return client;
}

NativeRect NativeFake::child_area(NativeWnd main) const {
    NativeSize c = client_size(main);
    // The top band takes its height off the child area.
    return {0, 0, c.cx, std::max(0, c.cy - windows.at(main).band_height)};
}

// Each call sets all three flags anew, so showing a maximized window with another command also
// ends its maximized state. Children keep their own visible flag when a parent is hidden.
void NativeFake::show(NativeWnd w, int cmd) {
    Window& win = at(w);
    win.visible = cmd != SHOW_HIDE;
    win.minimized = cmd == SHOW_MINIMIZED;
    win.maximized = cmd == SHOW_MAXIMIZED;
    // A hidden window cannot keep the focus, whether it holds it itself or through a descendant.
    if (cmd == SHOW_HIDE && focused != 0 && inside(focused, w)) focused = 0;
}

bool NativeFake::is_visible(NativeWnd w) const { return exists(w) && windows.at(w).visible; }
bool NativeFake::is_minimized(NativeWnd w) const { return exists(w) && windows.at(w).minimized; }
bool NativeFake::is_maximized(NativeWnd w) const { return exists(w) && windows.at(w).maximized; }
void NativeFake::enable(NativeWnd w, bool on) { at(w).enabled = on; }
bool NativeFake::is_enabled(NativeWnd w) const { return exists(w) && windows.at(w).enabled; }

void NativeFake::raise(NativeWnd w) {
    NativeWnd top = top_of(w);
    if (active == top) return;
    NativeWnd old = active;
    // Set before the callbacks, so a receiver that raises the same window again returns at once.
    // The old window hears of its loss before the new one hears of its gain.
    active = top;
    if (old != 0 && exists(old) && at(old).events) at(old).events->on_activate(false);
    if (at(top).events) at(top).events->on_activate(true);
}

void NativeFake::repaint(NativeWnd w) { ++at(w).repaints; }
void NativeFake::set_text(NativeWnd w, std::string_view text) { at(w).text = std::string(text); }
std::string NativeFake::text(NativeWnd w) const { return exists(w) ? windows.at(w).text : std::string(); }

void NativeFake::select_text(NativeWnd w, int from, int to) {
    Window& win = at(w);
    win.sel_from = from;
    // A negative end means the end of the text: 0 and -1 on "hello" store 0 to 5.
    win.sel_to = to < 0 ? static_cast<int>(win.text.size()) : to;
}

void NativeFake::set_focus(NativeWnd w) {
    // Recorded before the parent is told, so a receiver that asks focus() sees the new window.
    // Setting the same field again tells the parent again.
    focused = w;
    if (w != 0 && exists(w)) {
        NativeKind k = at(w).params.kind;
        const bool field = k == NativeKind::edit || k == NativeKind::multiline;
        if ((field || k == NativeKind::combo) && at(w).parent != 0) {
            if (NativeEvents* ev = at(at(w).parent).events)
                ev->on_command(at(w).params.control_id, field ? NC_SETFOCUS : NC_COMBO_SETFOCUS, w);
        }
    }
}

// deliver() relies on DC_BUTTON here to decide whether a mouse click presses a control or focuses
// it.
unsigned NativeFake::dialog_code(NativeWnd w) const {
    if (!exists(w)) return 0;
    const Window& win = windows.at(w);
    switch (win.params.kind) {
    case NativeKind::edit:
        return DC_WANTCHARS | DC_WANTARROWS | DC_HASSETSEL | ((win.params.style & NS_READONLY) ? DC_READONLY : 0);
    case NativeKind::multiline:
        return DC_WANTCHARS | DC_WANTARROWS | DC_WANTALLKEYS | DC_HASSETSEL |
               ((win.params.style & NS_READONLY) ? DC_READONLY : 0);
    case NativeKind::list:
    case NativeKind::combo: return DC_WANTARROWS | DC_WANTCHARS;
    case NativeKind::button:
    case NativeKind::check:
    case NativeKind::radio: return DC_BUTTON;
    case NativeKind::label:
    case NativeKind::group: return DC_STATIC;
    default: return 0;
    }
}

// A disabled control ignores the click. The check state changes before NC_CLICKED is sent, so the
// parent reads the new state from checked().
void NativeFake::click(NativeWnd w) {
    Window& win = at(w);
    if (!win.enabled) return;
    if (win.params.kind == NativeKind::check) win.checked = !win.checked;
    if (win.params.kind == NativeKind::radio) win.checked = true;
    if (win.parent != 0 && exists(win.parent))
        if (NativeEvents* ev = at(win.parent).events) ev->on_command(win.params.control_id, NC_CLICKED, w);
}

void NativeFake::set_check(NativeWnd w, bool on) { at(w).checked = on; }
bool NativeFake::checked(NativeWnd w) const { return exists(w) && windows.at(w).checked; }
void NativeFake::list_set_items(NativeWnd w, const std::vector<std::string>& items) {
    at(w).items = items;
    // An index into the old items would mean nothing in the new ones, so no line is current.
    at(w).current = -1;
}
void NativeFake::list_set_current(NativeWnd w, int index) { at(w).current = index; }
int NativeFake::list_current(NativeWnd w) const { return windows.at(w).current; }
int NativeFake::list_count(NativeWnd w) const { return static_cast<int>(windows.at(w).items.size()); }

// Measuring in no window (or one gone) measures in the default font.
NativeFont NativeFake::font_of(NativeWnd w) const {
    auto it = windows.find(w);
    return it == windows.end() ? NativeFont{} : it->second.font;
}

// Counts UTF-8 characters by skipping continuation bytes: "né" is 3 bytes but 2 characters, so 16
// pixels wide in the default font and 22 in a bold font of 10 points.
NativeSize NativeFake::text_extent(NativeWnd w, std::string_view text) const {
    int chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    const NativeFont f = font_of(w);
    const int width = f.points > 0 ? f.points + (f.weight >= 700 ? 1 : 0) : 8;
    return {width * chars, line_height(w)};
}

int NativeFake::line_height(NativeWnd w) const {
    const NativeFont f = font_of(w);
    return f.points > 0 ? 2 * f.points : 16;
}
// Setting an id again replaces its elapse, so an id stands for one timer per window.
void NativeFake::set_timer(NativeWnd w, int id, std::uint32_t ms) { at(w).timers[id] = ms; }
void NativeFake::kill_timer(NativeWnd w, int id) {
    if (exists(w)) at(w).timers.erase(id);
}

// A window is inside itself. The walk ends at a parent of 0 or a gone one, so an ancestor of 0
// matches nothing.
bool NativeFake::inside(NativeWnd w, NativeWnd ancestor) const {
    for (NativeWnd p = w; p != 0 && exists(p); p = windows.at(p).parent)
        if (p == ancestor) return true;
    return false;
}

// Climbs from a control to the frame that is activated for it. An MDI child or top-level window
// stops the climb even when it has a parent.
NativeWnd NativeFake::top_of(NativeWnd w) const {
    NativeWnd p = w;
    while (exists(p) && windows.at(p).parent != 0 && windows.at(p).params.kind != NativeKind::mdi_child &&
           windows.at(p).params.kind != NativeKind::top_level)
        p = windows.at(p).parent;
    return p;
}

// Offers a key to the receivers from the target outward, then does what
// the control itself would do with it.
void NativeFake::observe_press(NativeWnd target) {
    // A copy, so an observer may remove itself or add others during the calls.
    const auto observers = press_observers;
    for (const auto& [id, f] : observers) f(target);
}

bool NativeFake::deliver(const Event& e) {
    if (!exists(e.w)) return true;
    switch (e.kind) {
    case Event::timer:
        // A timer killed after its event was posted is passed over here.
        if (at(e.w).timers.contains(e.id) && at(e.w).events) at(e.w).events->on_timer(e.id);
        return true;
    case Event::activate: raise(e.w); return true;
    case Event::click:
        observe_press(e.w);
        // An observer may have closed the window, and so may the activation that follows.
        if (!exists(e.w)) return true;
        raise(e.w);
        if (!exists(e.w)) return true;
        if (dialog_code(e.w) & DC_BUTTON) click(e.w);
        else set_focus(e.w);
        return true;
    case Event::mouse: {
        if (e.m.kind == NativeMouse::down || e.m.kind == NativeMouse::double_click) {
            observe_press(e.w);
            if (!exists(e.w)) return true;
        }
        // The window holding the capture gets the event in place of the target; a captured window
        // that is gone is passed over.
        const NativeWnd to = captured != 0 && exists(captured) ? captured : e.w;
        if (e.m.kind == NativeMouse::down && to == e.w) raise(e.w);
        if (exists(to) && at(to).events) at(to).events->on_mouse(e.m);
        return true;
    }
    case Event::key: {
        // Observers see each delivered key before the receivers do and cannot stop it.
        const auto observers = key_observers;
        for (const auto& [id, f] : observers) f(e.k);
        if (!exists(e.w)) return true;
        break;
    }
    }
    for (NativeWnd p = e.w; p != 0 && exists(p); p = at(p).parent)
        if (NativeEvents* ev = at(p).events; ev && ev->on_key(e.k, e.w)) return true;
    // A key release has no default action, and a receiver that declined the key may still have
    // destroyed the target.
    if (!exists(e.w) || !e.k.down) return true;
    Window& win = at(e.w);
    NativeEvents* parent_ev = win.parent != 0 && exists(win.parent) ? at(win.parent).events : nullptr;
    const int id = win.params.control_id;
    switch (win.params.kind) {
    case NativeKind::edit:
    case NativeKind::multiline:
        // Return in a single-line field accepts and adds no text; in a multiline field it falls to
        // the branch below.
        if (e.k.vk == VK_RETURN && win.params.kind == NativeKind::edit) {
            if (parent_ev) parent_ev->on_command(id, NC_ACCEPT, e.w);
        } else if (!e.k.text.empty() && !(win.params.style & NS_READONLY)) {
            // Text is appended at the end whatever the selection, and characters from 0x80 up are
            // left out.
            for (char32_t c : e.k.text)
                if (c < 0x80) win.text.push_back(static_cast<char>(c));
            if (parent_ev) parent_ev->on_command(id, NC_CHANGE, e.w);
        }
        break;
    case NativeKind::list:
        if ((win.params.style & NS_KEY_NOTIFY) && parent_ev) {
            if (e.k.vk == VK_DELETE) parent_ev->on_command(id, NC_DELETE, e.w);
            if (e.k.vk == VK_RETURN) parent_ev->on_command(id, NC_DBLCLK, e.w);
        }
        break;
    default: break;
    }
    return true;
}

bool NativeFake::pump() {
    // Read once per pass, so a mode pushed by a handler takes effect at the next pump.
    const InputMode mode = modes.empty() ? InputMode::normal : modes.back();
    const NativeWnd only = mode_windows.empty() ? 0 : mode_windows.back();
    std::deque<Event> now;
    // Emptying the queue first bounds the pass: events posted by handlers collect in queue_ for
    // the next one.
    now.swap(queue_);
    std::deque<Event> kept;
    bool any = false;
    for (Event& e : now) {
        bool input = e.kind != Event::timer;
        // Everything is held back, timers too, and the pass answers false, which ends run_loop()
        // and fire_timers().
        if (mode == InputMode::no_input) {
            kept.push_back(std::move(e));
            continue;
        }
        if (mode == InputMode::drain && e.kind != Event::key) {
            ++dropped;
            continue;
        }
        if (mode == InputMode::only_clicks && e.kind == Event::key) {
            ++dropped;
            continue;
        }
        // Timers pass, and a window of 0 restricts nothing. In only_window mode for window 5, a
        // click on a child of 5 is delivered, while one on an unrelated window is dropped, beeps
        // and raises 5; a key sent there is dropped silently.
        if ((mode == InputMode::only_window || mode == InputMode::only_clicks) && input && only != 0 &&
            !inside(e.w, only)) {
            ++dropped;
            if (e.kind == Event::click) {
                ++beeps;
                raise(only);
            }
            continue;
        }
        deliver(e);
        any = true;
    }
    // What came in meanwhile goes after what stayed queued.
    for (Event& e : queue_) kept.push_back(std::move(e));
    queue_.swap(kept);
    return any;
}

void NativeFake::run_loop(const std::function<bool()>& keep_running) {
    if (!loop_steps.empty()) {
        // Taken off the queue before it runs, so a loop started inside the step takes the next
        // one: with steps A and B, the outer loop runs A and a modal loop opened by A runs B.
        const std::function<void()> step = std::move(loop_steps.front());
        loop_steps.pop_front();
        step();
    }
    while (keep_running())
        if (!pump()) return;   // nothing left to deliver: a fake loop ends
}

// The two stacks grow and shrink together, since pump() reads the top of both as one entry.
void NativeFake::push_input_mode(InputMode mode, NativeWnd window) {
    modes.push_back(mode);
    mode_windows.push_back(window);
}

void NativeFake::pop_input_mode() {
    if (!modes.empty()) {
        modes.pop_back();
        mode_windows.pop_back();
    }
}

// Answers at once without pumping, so queued input stays queued. Each box uses up one answer: with
// two scripted, the third box gets ID_OK.
int NativeFake::message_box(NativeWnd, std::string_view text, std::string_view caption, unsigned) {
    boxes.push_back(std::string(caption) + "|" + std::string(text));
    if (box_answers.empty()) return ID_OK;
    int a = box_answers.front();
    box_answers.pop_front();
    return a;
}

// Recorded for a test to read; set_geometry() does not clamp to these limits.
void NativeFake::set_size_limits(NativeWnd w, NativeSize min, NativeSize max) {
    at(w).min_track = min;
    at(w).max_track = max;
}

void NativeFake::set_status_text(NativeWnd main, int pane, std::string_view text) {
    // A window has two status panes; text for another number is ignored, and status_text() answers
    // empty for it.
    if (pane == 0 || pane == 1) at(main).status[pane] = std::string(text);
}

std::string NativeFake::status_text(NativeWnd main, int pane) const {
    if (!exists(main) || (pane != 0 && pane != 1)) return {};
    return windows.at(main).status[pane];
}
