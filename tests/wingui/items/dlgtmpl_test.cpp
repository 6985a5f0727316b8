// Dialogs made from their templates on the window system in memory: the
// modal window and its controls as the template gives them, dialog units
// by the dialog font, the modal loop with input for other windows thrown
// away, and the keyboard of a dialog (Tab order, groups, Return, Escape,
// mnemonics).  The fake's font makes a character 8 x 16 pixels at 8
// points, so a dialog unit is 2 x 2 pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/native/native_fake.h"
#include "wingui/items/dlgtmpl.h"

// Scripts a dialog's start, lets DoModal work through the queued input, then compares what was
// recorded. Scripted notes commands, endings and the focus after a key, while the fixture supplies
// an owner window that the dialog must shut out and later give its focus back. The window is gone
// when DoModal returns, so facts about controls have to be copied out in at_init or at_end. A loop
// whose queue runs dry ends as ID_CANCEL, which lets a test finish without closing the dialog.
// PrintTo stands outside the anonymous namespace because gtest finds it by argument-dependent
// lookup on NativeRect.
inline void PrintTo(const NativeRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// Tab order here is 1021 (a list), ID_OK, 1027, 1025, 1026, 99; there is no control with
// ID_CANCEL.
constexpr int kChooseAliases = 142;
// Holds the radio buttons 1199 and 1200 in one group, and ID_OK and ID_CANCEL in another.
constexpr int kCloseOptions = 144;

// A dialog whose start and keys a test scripts; it writes down what its
// code is told, and after each key where the focus is.
class Scripted : public ODialog {
public:
    using ODialog::ODialog;
    // Runs inside OnInitDialog: the controls exist but the loop has not begun, so input posted
    // here waits in the queue.
    std::function<void(Scripted&)> at_init;
    // When the window goes (the loop ran out of input or ended), while the
    // controls are still there.
    std::function<void(Scripted&)> at_end;
    // True lets the dialog put the focus on its first tab stop; false keeps the focus that at_init
    // set.
    bool init_result = true;
    std::vector<std::string> log;    // "id:code", "ok", "cancel"
    std::vector<int> focus_after;    // the control id focused after each key

    using ODialog::EndDialog;

protected:
    bool OnInitDialog() override {
        if (at_init) at_init(*this);
        return init_result;
    }
    // Logs before the base class acts, so a press that ends the dialog reads in order as "1:0",
    // then "ok".
    bool OnControl(int id, int code) override {
        log.push_back(std::to_string(id) + ":" + std::to_string(code));
        return ODialog::OnControl(id, code);
    }
    void OnOK() override {
        log.emplace_back("ok");
        ODialog::OnOK();
    }
    void OnCancel() override {
        log.emplace_back("cancel");
        ODialog::OnCancel();
    }
    // The script goes first, while controls can still be found by id.
    void on_destroy() override {
        if (at_end) at_end(*this);
        ODialog::on_destroy();
    }
    // The base class handles the key before the focus is read, so the entry shows the key's
    // effect. Releases add no entry, which keeps one press to one entry.
    bool on_key(const NativeKey& key, NativeWnd target) override {
        const bool taken = ODialog::on_key(key, target);
        if (key.down) focus_after.push_back(native().control_id(native().focus()));
        return taken;
    }
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        NativeCreate c;
        c.kind = NativeKind::top_level;
        c.text = "owner";
        owner = fake.create(c);
        fake.set_geometry(owner, {100, 100, 600, 500});
        fake.show(owner, SHOW_NORMAL);
        NativeCreate b;
        b.kind = NativeKind::button;
        b.parent = owner;
        b.control_id = 77;
        // The button gives the owner something that can hold the focus before a dialog and be
        // clicked during one.
        owner_button = fake.create(b);
        fake.set_events(owner, &owner_events);
    }
    static void Key(ODialog& d, int id, int vk, unsigned mods = 0) {
        // A static method cannot reach the fixture's fake, so it goes through native(); the cast
        // holds because the fake is the window system installed.
        auto& f = static_cast<NativeFake&>(native());
        // An id of 0 aims the key at the dialog window itself. The key carries no characters, so a
        // mnemonic has to be matched by its key code.
        f.post_key(id ? d.Control(id) : d.Wnd(), NativeKey{vk, mods, true, {}});
    }
    struct OwnerEvents : NativeEvents {
        int commands = 0;
        bool on_command(int, int, NativeWnd) override {
            ++commands;
            return true;
        }
    } owner_events;
    NativeFake fake;
    NativeWnd owner = 0;
    NativeWnd owner_button = 0;
};

TEST_F(Dialogs, TheWindowAndItsControlsAreMadeFromTheTemplate) {
    Scripted d(kChooseAliases, owner);
    NativeWnd wnd = 0;
    NativeRect list_rect, close_rect, help_rect, window_rect;
    std::vector<NativeKind> kinds;
    std::vector<std::uint32_t> styles;
    std::vector<std::string> names, texts;
    NativeCreate window_params;
    std::vector<NativeFont> fonts;
    // Everything checked later is copied here. The lists are filled in one walk over the children,
    // so the same index means the same control in each.
    d.at_init = [&](Scripted& s) {
        wnd = s.Wnd();
        window_params = fake.at(wnd).params;
        fonts.push_back(fake.at(wnd).font);
        // The client area is 400 x 236 pixels, 408 x 266 with the frame. Centred, left is 100 +
        // (492 - 408) / 2 = 142 and top is 100 + (370 - 266) / 2 = 152.
        window_rect = fake.geometry(wnd);
        for (NativeWnd c : fake.children(wnd)) {
            kinds.push_back(fake.kind(c));
            styles.push_back(fake.at(c).params.style);
            names.push_back(fake.at(c).params.name);
            texts.push_back(fake.text(c));
            fonts.push_back(fake.at(c).font);
        }
        list_rect = fake.geometry(s.Control(1021));
        close_rect = fake.geometry(s.Control(ID_OK));
        help_rect = fake.geometry(s.Control(99));
    };
    fake.set_focus(owner_button);
    EXPECT_EQ(d.DoModal(), ID_CANCEL) << "the loop ran out of input without an end";

    EXPECT_EQ(window_params.kind, NativeKind::top_level);
    EXPECT_TRUE(window_params.style & NS_MODAL);
    EXPECT_EQ(window_params.owner, owner);
    EXPECT_EQ(window_params.text, "Choose Aliases");
    EXPECT_EQ(fonts, std::vector<NativeFont>(7, NativeFont{"Sans Serif", 8})) << "the window and every control";
    const std::vector<NativeKind> want_kinds{NativeKind::list,   NativeKind::button, NativeKind::button,
                                             NativeKind::button, NativeKind::button, NativeKind::button};
    EXPECT_EQ(kinds, want_kinds);
    const std::vector<std::uint32_t> want_styles{NS_KEY_NOTIFY, NS_DEFAULT, 0, 0, 0, 0};
    EXPECT_EQ(styles, want_styles) << "a sorted, notifying list of one selection; Close the default";
    EXPECT_EQ(names, (std::vector<std::string>{"1021", "1", "1027", "1025", "1026", "99"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Cl&ose", "&To", "&Cc", "&Bcc", "&Help"}));
    // 2 x 2 pixels a unit: the list at (7, 7) 130 x 104, Close at (143, 7)
    // 50 x 14, Help at (143, 97).
    EXPECT_EQ(list_rect, (NativeRect{14, 14, 274, 222}));
    EXPECT_EQ(close_rect, (NativeRect{286, 14, 386, 42}));
    // Help is 14 units high like Close: top 97 * 2 = 194, bottom 194 + 28 = 222, level with the
    // bottom of the list.
    EXPECT_EQ(help_rect, (NativeRect{286, 194, 386, 222}));
    // A client area of 200 x 118 units, in a frame of 8 x 30, centred on
    // the owner's client area (492 x 370 at 100, 100).
    EXPECT_EQ(window_rect, (NativeRect{142, 152, 550, 418}));
    EXPECT_FALSE(fake.exists(wnd)) << "the window goes when the dialog ends";
    EXPECT_EQ(d.Control(1021), 0u);
    EXPECT_TRUE(fake.modes.empty()) << "the input filter is as it was";
    EXPECT_EQ(fake.focus(), owner_button) << "the owner has its focus back";
}

TEST_F(Dialogs, TheLoopTakesInputForTheDialogOnly) {
    Scripted d(kCloseOptions, owner);
    // The owner's click is queued first, so it is met while the dialog is still open; the click on
    // ID_OK comes last because it ends the loop.
    d.at_init = [&](Scripted& s) {
        fake.post_click(owner_button);
        fake.post_click(s.Control(1200));
        fake.post_click(s.Control(ID_OK));
    };
    const int beeps = fake.beeps;
    EXPECT_EQ(d.DoModal(), ID_OK);
    EXPECT_EQ(owner_events.commands, 0) << "the press on the owner was thrown away";
    EXPECT_EQ(fake.beeps, beeps + 1) << "with a beep";
    EXPECT_EQ(d.log, (std::vector<std::string>{"1200:0", "1:0", "ok"}));
    EXPECT_TRUE(fake.modes.empty());
    // After the dialog the owner takes input again.
    fake.post_click(owner_button);
    while (fake.pump()) {
    }
    EXPECT_EQ(owner_events.commands, 1);
}

TEST_F(Dialogs, TheKeyboardOfADialog) {
    struct Case {
        const char* name;
        int dialog;
        std::function<void(Scripted&)> before;   // at init: state and focus
        int from;                                // the control the key is for
        int vk;
        unsigned mods;
        int focus_after;                         // control id; -1: not checked
        std::vector<std::string> log;
    };
    auto focus = [](int id) { return [id](Scripted& s) { native().set_focus(s.Control(id)); }; };
    // Checks the second radio button, so that landing on 1200 shows the checked button was chosen
    // and not merely the first of the group.
    auto check_send = [](Scripted& s) {
        native().set_check(s.Control(1200), true);
        native().set_focus(s.Control(ID_OK));
    };
    // 1027 follows ID_OK in the Tab order, so with it disabled Tab has to reach 1025.
    auto disable_to = [](Scripted& s) {
        native().enable(s.Control(1027), false);
        native().set_focus(s.Control(ID_OK));
    };
    // An empty log means that no command was sent: arrows between push buttons only move the
    // focus, while arrows between radio buttons also press. The letter C belongs to "&Cc" (1025),
    // since "Cl&ose" marks its o. A mnemonic presses its button without taking the focus there.
    const Case cases[] = {
        {"Tab goes to the next tab stop", kChooseAliases, focus(1021), 1021, VK_TAB, 0, ID_OK, {}},
        {"Tab wraps after the last", kChooseAliases, focus(99), 99, VK_TAB, 0, 1021, {}},
        {"Shift+Tab wraps before the first", kChooseAliases, focus(1021), 1021, VK_TAB, KM_SHIFT, 99, {}},
        {"Tab skips a disabled control", kChooseAliases, disable_to, ID_OK, VK_TAB, 0, 1025, {}},
        {"Tab leaves a radio group for the next group", kCloseOptions, focus(1199), 1199, VK_TAB, 0, ID_OK, {}},
        {"Shift+Tab enters a radio group at its checked button", kCloseOptions, check_send, ID_OK, VK_TAB,
         KM_SHIFT, 1200, {}},
        {"Down presses the next radio button", kCloseOptions, focus(1199), 1199, VK_DOWN, 0, 1200, {"1200:0"}},
        {"Up wraps inside the group", kCloseOptions, focus(1199), 1199, VK_UP, 0, 1200, {"1200:0"}},
        {"Down stays inside the buttons' group", kCloseOptions, focus(ID_OK), ID_OK, VK_DOWN, 0, ID_CANCEL, {}},
        {"Return presses the focused button", kChooseAliases, focus(1027), 1027, VK_RETURN, 0, 1027, {"1027:0"}},
        {"Return elsewhere presses the default button", kCloseOptions, focus(1199), 1199, VK_RETURN, 0, -1,
         {"1:0", "ok"}},
        {"Return in a notifying list is its double click", kChooseAliases, focus(1021), 1021, VK_RETURN, 0, 1021,
         {"1021:2"}},
        {"Escape cancels", kCloseOptions, focus(1199), 1199, VK_ESCAPE, 0, -1, {"2:0", "cancel"}},
        {"Escape cancels where there is no Cancel button", kChooseAliases, focus(1021), 1021, VK_ESCAPE, 0, -1,
         {"2:0", "cancel"}},
        {"Alt and a mnemonic press its button", kChooseAliases, focus(1021), 1021, 'B', KM_ALT, 1021, {"1026:0"}},
        {"A mnemonic alone presses where the focus takes no characters", kChooseAliases, focus(ID_OK), ID_OK, 'C',
         0, ID_OK, {"1025:0"}},
        {"A letter typed into a list is the list's", kChooseAliases, focus(1021), 1021, 'C', 0, 1021, {}},
        {"A letter no control marks does nothing", kChooseAliases, focus(ID_OK), ID_OK, 'Q', KM_ALT, ID_OK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted d(c.dialog, owner);
        d.at_init = [&](Scripted& s) {
            c.before(s);
            // Leaves exactly one radio button checked: 1199, unless the case has already checked
            // 1200. It must therefore come after before().
            if (c.dialog == kCloseOptions) native().set_check(s.Control(1199), !native().checked(s.Control(1200)));
            Key(s, c.from, c.vk, c.mods);
        };
        // With true, the dialog would move the focus off the control the case starts from.
        d.init_result = false;
        (void)d.DoModal();
        EXPECT_EQ(d.log, c.log);
        // Keys that end the dialog have -1, as the focus afterwards says nothing about the key.
        if (c.focus_after >= 0) {
            EXPECT_EQ(d.focus_after, std::vector<int>{c.focus_after});
        }
    }
}

TEST_F(Dialogs, PressingARadioButtonClearsTheOthersOfItsGroup) {
    Scripted d(kCloseOptions, owner);
    // Both start as the opposite of what is expected, so the test fails if at_end does not run.
    bool discard = true, send = false;
    d.at_init = [&](Scripted& s) {
        native().set_check(s.Control(1199), true);
        fake.post_click(s.Control(1200));
    };
    d.at_end = [&](Scripted& s) {
        discard = native().checked(s.Control(1199));
        send = native().checked(s.Control(1200));
    };
    (void)d.DoModal();
    EXPECT_FALSE(discard);
    EXPECT_TRUE(send);
    EXPECT_EQ(d.log, std::vector<std::string>{"1200:0"});
}

TEST_F(Dialogs, TheFirstTabStopTakesTheFocusUnlessTheDialogSetsIt) {
    struct Case {
        const char* name;
        int dialog;
        bool init_result;
        int set_by_dialog;   // 0: none
        int focused;
    };
    // No radio button is checked in these rows, so the group is entered at its first button.
    const Case cases[] = {
        {"the first tab stop", kChooseAliases, true, 0, 1021},
        {"a radio group's first button when none is checked", kCloseOptions, true, 0, 1199},
        {"where the dialog put it", kCloseOptions, false, ID_CANCEL, ID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted d(c.dialog, owner);
        d.init_result = c.init_result;
        d.at_init = [&](Scripted& s) {
            if (c.set_by_dialog) native().set_focus(s.Control(c.set_by_dialog));
            // A key nobody takes shows where the focus is once the loop runs.
            Key(s, 0, VK_SHIFT);
        };
        (void)d.DoModal();
        EXPECT_EQ(d.focus_after, std::vector<int>{c.focused});
    }
}

TEST_F(Dialogs, EndsWithoutALoopOrWithoutATemplate) {
    Scripted ended(kCloseOptions, owner);
    // ID_OK tells this ending apart from a loop that ran out of input, which would answer
    // ID_CANCEL.
    ended.at_init = [](Scripted& s) { s.EndDialog(ID_OK); };
    EXPECT_EQ(ended.DoModal(), ID_OK);
    EXPECT_TRUE(fake.modes.empty()) << "no loop ran";

    const size_t windows = fake.windows.size();
    Scripted none(9999, owner);
    EXPECT_EQ(none.Template(), nullptr);
    EXPECT_EQ(none.DoModal(), -1);
    EXPECT_EQ(fake.windows.size(), windows) << "no window was made";
}

TEST_F(Dialogs, AWindowDestroyedUnderTheLoopEndsItAsCancel) {
    struct Destroying : Scripted {
        using Scripted::Scripted;
        bool OnControl(int id, int code) override {
            // The window goes in the middle of handling a command, and the base class still runs
            // afterwards with no window behind it. 1027 does not end the dialog by itself.
            native().destroy(Wnd());
            return Scripted::OnControl(id, code);
        }
    } d(kChooseAliases, owner);
    d.at_init = [&](Scripted& s) { fake.post_click(s.Control(1027)); };
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
    EXPECT_TRUE(fake.modes.empty());
    EXPECT_EQ(d.Wnd(), 0u);
}

}  // namespace
