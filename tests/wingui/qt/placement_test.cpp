// Window placements kept in the profile, on the real window system: the
// main window comes up where the state file says (frame included), shown
// as it says, or at the default place when state saving is off or the
// entry is broken; a placement read back from the window and kept comes
// back to the same rectangle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "qt_frames_fixture.h"
#include "wingui/frames/profhelp.h"

namespace {

class Placements : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        Keep("ORVEX_WINDIR", dir.path() + "/windows");
        Keep("XDG_CONFIG_HOME", dir.path() + "/config");
        user = dir.path() + "/joe.ini";
    }
    void TearDown() override {
        QtFrames::TearDown();
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    void Keep(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // The main window made afresh, as at a start; its rectangle.
    NativeRect Start() {
        DestroyMainMdiWindow();
        gui_state().user_ini_path = user;
        const NativeWnd w = CreateMainMdiWindow()->wnd;
        (void)QTest::qWaitForWindowExposed(qt().widget(w));
        return qt().geometry(w);
    }
    [[nodiscard]] static NativeWnd MainWnd() { return gui_state().main_window->wnd; }

    std::string user;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Placements, TheMainWindowComesUpWhereTheStateFileSays) {
    const NativeRect dflt = DefaultMainPlacement(qt().screen_size());
    struct Case {
        const char* name;
        std::string profile;
        std::string shared;   // the user's copy of orvex.ini
        NativeRect rect;
        bool maximized;
    };
    const Case cases[] = {
        {"the user's placement", "[General]\nSaveState=1\nMainWindowPos=0,1,-1,-1,-1,-1,30,40,530,440\n", "",
         {30, 40, 530, 440}, false},
        {"shown maximised", "[General]\nSaveState=1\nMainWindowPos=0,3,-1,-1,-1,-1,30,40,530,440\n", "", {}, true},
        {"state saving off", "[General]\nSaveState=0\nMainWindowPos=0,1,-1,-1,-1,-1,30,40,530,440\n", "", dflt,
         false},
        {"a broken entry", "[General]\nSaveState=1\nMainWindowPos=0,1,-1,-1,-1,30,40,530,440\n", "", dflt, false},
        {"orvex.ini's when the user's own is off", "[General]\nSaveState=0\n",
         "[General]\nSaveState=1\nMainWindowPos=0,1,-1,-1,-1,-1,60,20,460,320\n", {60, 20, 460, 320}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)dir.write("joe.ini", c.profile);
        std::filesystem::create_directories(dir.path() + "/config/orvex");
        (void)dir.write("config/orvex/orvex.ini", c.shared);
        const NativeRect r = Start();
        if (c.maximized) {
            EXPECT_SOON(qt().is_maximized(MainWnd()));
            continue;
        }
        EXPECT_FALSE(qt().is_maximized(MainWnd()));
        EXPECT_TRUE(qt().is_visible(MainWnd()));
        EXPECT_EQ(r, c.rect) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(Placements, APlacementKeptFromTheWindowBringsItBackToTheSameRectangle) {
    (void)dir.write("joe.ini", "[General]\nSaveState=1\nMainWindowPos=0,1,-1,-1,-1,-1,30,40,530,440\n");
    (void)Start();
    // The user moves and sizes the window.
    QWidget* w = qt().widget(MainWnd());
    w->move(70, 50);
    w->resize(420, 300);
    ASSERT_SOON(w->width() == 420 && w->pos() == QPoint(70, 50));
    const NativeRect moved = qt().geometry(MainWnd());
    keep_screenshot(w, "moved");
    ASSERT_EQ(GetStateFile(), user);
    SaveWindowPlacement(MainWnd(), "MainWindowPos");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EQ(Start(), moved) << "no start moves it by its frame";
        SaveWindowPlacement(MainWnd(), "MainWindowPos");
    }
}

// A maximised window keeps its normal rectangle, not the maximised one:
// the next start shows it maximised over the rectangle it goes back to.
TEST_F(Placements, AMaximisedWindowKeepsItsNormalRectangle) {
    (void)dir.write("joe.ini", "[General]\nSaveState=1\nMainWindowPos=0,1,-1,-1,-1,-1,70,50,490,350\n");
    const NativeRect normal = Start();
    ASSERT_EQ(normal, (NativeRect{70, 50, 490, 350}));
    qt().show(MainWnd(), SHOW_MAXIMIZED);
    ASSERT_SOON(qt().is_maximized(MainWnd()));
    // Bare X without a window manager keeps a maximised window where it
    // was: there is then no maximised rectangle to tell from the normal one.
    if (!QTest::qWaitFor([&] { return !(qt().geometry(MainWnd()) == normal); }, 3000))
        GTEST_SKIP() << "this platform does not resize a maximised window";
    SaveWindowPlacement(MainWnd(), "MainWindowPos");
    const std::optional<WindowPlacement> kept = ReadWindowPlacement(user, "MainWindowPos");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->show, static_cast<unsigned>(SHOW_MAXIMIZED));
    EXPECT_EQ((NativeRect{kept->left, kept->top, kept->right, kept->bottom}), normal);
    (void)Start();
    EXPECT_SOON(qt().is_maximized(MainWnd()));
}

}  // namespace
