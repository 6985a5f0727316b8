// The About box: its version, OK, and the credits that OK with Home and
// End held shows: a timer of the event loop drives them, Escape as a key
// event ends them and the dialog stays for the next OK; the letter pool
// never launches past its 300 slots, and every line ends as one text.
#include "wingui/windows/aboutbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "shell/expand_magic.h"
#include "wingui/frames/guiapi_fixture.h"

namespace {

// A down event with no matching up event leaves the key held; the rows below build "held" and "let
// go" from such pairs.
NativeKey key(int vk, bool down) {
    NativeKey k;
    k.vk = vk;
    k.down = down;
    return k;
}

// Each character counts 6 whatever it is, so a ten-letter line measures 60 and the tests can work
// widths out exactly.
int measure(std::string_view t) { return static_cast<int>(6 * t.size()); }

class AboutBox : public GuiApiTest {
protected:
    // Runs until pump() reports nothing more to do, so a check after it sees the effect of the
    // keys and timer ticks posted before it.
    void Pump() {
        while (fake.pump()) {
        }
    }
};

// DoModal gives control back only once the dialog has ended, so the user's part is a function run
// from OnInitDialog, inside that call.
class ScriptedAbout : public OAboutDialog {
public:
    explicit ScriptedAbout(std::function<void(ScriptedAbout&)> user) : OAboutDialog(nullptr), user_(std::move(user)) {}

protected:
    bool OnInitDialog() override {
        // The base class goes first so that the script meets an initialised dialog; its answer is
        // passed on unchanged.
        const bool r = OAboutDialog::OnInitDialog();
        user_(*this);
        return r;
    }

private:
    std::function<void(ScriptedAbout&)> user_;
};

TEST_F(AboutBox, OKAloneClosesAndTheVersionIsShown) {
    std::string shown;
    ScriptedAbout d([&](ScriptedAbout& a) {
        shown = fake.text(a.Control(OAboutDialog::kVersion));
        // Posted rather than clicked, so OK is handled by the dialog's event loop once
        // OnInitDialog is over.
        fake.post_click(a.Control(ID_OK));
    });
    EXPECT_EQ(d.DoModal(), ID_OK);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, get_magic_var("version").value_or("?"));
}

TEST_F(AboutBox, HomeAndEndHeldWithOKRunTheCreditsUntilEscape) {
    struct Row {
        const char* what;
        std::vector<NativeKey> held;   // before OK
        bool credits;
    } rows[] = {
        {"both held", {key(VK_HOME, true), key(VK_END, true)}, true},
        {"Home only", {key(VK_HOME, true)}, false},
        {"both pressed, End let go", {key(VK_HOME, true), key(VK_END, true), key(VK_END, false)}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        bool ran = false;
        ScriptedAbout d([&](ScriptedAbout& a) {
            const NativeWnd ok = a.Control(ID_OK);
            const NativeRect before = fake.geometry(a.Wnd());
            // The keys must be pumped through before the click, since OK decides between closing
            // and the credits by what is held at that moment.
            for (const NativeKey& k : r.held) fake.post_key(ok, k);
            Pump();
            fake.click(ok);
            ran = a.Animating();
            // In these rows the click above has to close the dialog by itself: nothing more is
            // posted, yet DoModal must return ID_OK.
            if (!ran) return;
            // Taller than 375 pixels, the controls hidden, a timer running.
            EXPECT_GE(fake.client_size(a.Wnd()).cy, OAboutDialog::kMinHeight);
            EXPECT_FALSE(fake.is_visible(ok));
            const NativeWnd view = a.CreditsWnd();
            ASSERT_NE(view, 0u);
            EXPECT_EQ(fake.windows[view].timers.count(OAboutDialog::kTimer), 1u);
            for (int i = 0; i < 200; ++i) fake.post_timer(view, OAboutDialog::kTimer);
            Pump();
            EXPECT_GT(a.Credits()->InUse(), 0) << "letters were launched";
            const std::vector<std::string> drawn = fake.paint(view);
            ASSERT_FALSE(drawn.empty());
            // rfind with position 0 asks whether the text starts with "fill ": the background must
            // come first, or it would cover what was drawn before it.
            EXPECT_EQ(drawn.front().rfind("fill ", 0), 0u) << drawn.front();
            // OK does nothing while the credits run; Escape ends them.
            fake.click(ok);
            fake.post_key(view, key(VK_ESCAPE, true));
            Pump();
            EXPECT_FALSE(a.Animating());
            EXPECT_FALSE(fake.exists(view));
            EXPECT_TRUE(fake.is_visible(ok));
            EXPECT_EQ(fake.geometry(a.Wnd()), before);
            EXPECT_EQ(fake.text(a.Wnd()), "About Orvex for Windows");
            // Both keys are let go before the last click; still held, they would make OK start the
            // credits again instead of closing the dialog.
            for (const NativeKey& k : {key(VK_HOME, false), key(VK_END, false)}) fake.post_key(ok, k);
            fake.post_click(ok);
        });
        EXPECT_EQ(d.DoModal(), ID_OK) << "the next OK closes the dialog";
        EXPECT_EQ(ran, r.credits);
    }
}

TEST_F(AboutBox, ClosingTheDialogWhileTheCreditsRunLeavesNoTimer) {
    NativeWnd view = 0;
    ScriptedAbout d([&](ScriptedAbout& a) {
        fake.post_key(a.Wnd(), key(VK_HOME, true));
        fake.post_key(a.Wnd(), key(VK_END, true));
        fake.post_click(a.Control(ID_OK));
        Pump();
        // The handle is taken while the credits run, as the view is expected to be gone after
        // EndDialog.
        view = a.CreditsWnd();
        a.EndDialog(ID_CANCEL);
    });
    EXPECT_EQ(d.DoModal(), ID_CANCEL);
    // Shows that the credits did start; without it the two checks below could pass with nothing to
    // clean up.
    EXPECT_NE(view, 0u);
    EXPECT_FALSE(fake.exists(view));
    EXPECT_EQ(fake.fire_timers(), 0);
}

TEST(Credits, StarsDriftAndWrapInsideTheArea) {
    CreditsAnimation c(300, 200, 12, measure, 7);
    ASSERT_EQ(c.Stars().size(), size_t{CreditsAnimation::kStars});
    // At 3 pixels a frame, 150 frames carry a star 450 pixels, so each one crosses an edge of the
    // 300 by 200 area in both directions.
    for (int frame = 0; frame < 150; ++frame) {
        const std::vector<CreditsAnimation::Star> before = c.Stars();
        c.Step();
        for (size_t i = 0; i < before.size(); ++i) {
            const CreditsAnimation::Star& s = c.Stars()[i];
            ASSERT_TRUE(s.x >= 0 && s.x < 300 && s.y >= 0 && s.y < 200) << s.x << "," << s.y;
            // Adding 300 keeps the left side of % from going negative: from x = 1 a star goes to
            // (1 - 3 + 300) % 300 = 298.
            EXPECT_EQ((before[i].x - 3 + 300) % 300, s.x);
            EXPECT_EQ((before[i].y + 3) % 200, s.y);
        }
    }
}

TEST(Credits, AFullPoolLaunchesNothingUntilASlotIsFree) {
    CreditsAnimation c(400, 375, 12, measure, 1);
    int launched = 0;
    while (c.Launch(0, 0)) ++launched;
    EXPECT_EQ(launched, CreditsAnimation::kSlots);
    EXPECT_EQ(c.InUse(), CreditsAnimation::kSlots);
    // This is an index while InUse is a number, so a full pool gives one less here.
    EXPECT_EQ(c.HighestInUse(), CreditsAnimation::kSlots - 1);
    EXPECT_FALSE(c.Launch(0, 1));
    // The animation's own launches wait too.
    for (int i = 0; i < 80; ++i) c.Step();
    EXPECT_EQ(c.InUse(), CreditsAnimation::kSlots);
}

TEST(Credits, EveryLineEndsAsOneTextInItsPlace) {
    CreditsAnimation c(400, 375, 12, measure, 3);
    int frames = 0;
    // The limit turns an animation that does not end into a failed check instead of a hanging
    // test.
    while (!c.Finished() && frames < 100000) {
        c.Step();
        ++frames;
    }
    ASSERT_TRUE(c.Finished()) << "after " << frames << " frames";
    EXPECT_GT(frames, CreditsAnimation::kQuietFrames + CreditsAnimation::kTitlePause);
    const std::vector<CreditsAnimation::Line>& lines = c.Lines();
    EXPECT_EQ(c.InUse(), static_cast<int>(lines.size()));
    for (const CreditsAnimation::Line& l : lines) {
        SCOPED_TRACE(l.text);
        int holding = 0;
        // A slot matches when it holds the line's whole text at the line's height rounded up to a
        // multiple of 4: l.y = 13 gives (13 + 3) / 4 * 4 = 16, and 16 stays 16.
        for (const CreditsAnimation::Letter& s : c.Slots())
            if (s.in_use && s.text == l.text && s.y == (l.y + 3) / 4 * 4) {
                ++holding;
                EXPECT_EQ(s.x, l.x);
                EXPECT_EQ(s.colour, l.colour);
                EXPECT_FALSE(s.flying || s.bouncing);
            }
        // None would mean the line is still in pieces, two that it is drawn twice.
        EXPECT_EQ(holding, 1);
    }
    EXPECT_EQ(c.UnderlineLength(), measure(lines.front().text));
    // The highest slot is looked up afresh, to be compared with the figure the animation keeps.
    int highest = -1;
    for (size_t i = 0; i < c.Slots().size(); ++i)
        if (c.Slots()[i].in_use) highest = static_cast<int>(i);
    EXPECT_EQ(c.HighestInUse(), highest) << "the slots were counted again";
}

}  // namespace
