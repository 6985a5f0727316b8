// The application's start-up picture: whether it shows, which file, for
// how long and above what, as the shared profile says.
#include "wingui/frames/ovapp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_env.h"
#include "wingui/items/bitmap.h"
#include "wingui/items/bmp_fixture.h"

namespace {

std::string Picture() { return bmp::Text(bmp::Make({.width = 4, .height = 2, .bits = bmp::Bytes(32, 0x80)})); }

// Each row is one shared profile. It is written to a scratch directory, an application is started
// on it, and the splash object, its native window, its timer and its style are compared with the
// row. Rows without a path also expect that no window was made.
TEST(StartupPicture, ShownAsTheSharedProfileSays) {
    struct Case {
        const char* name;
        std::string general;        // the lines of [General] ("@" stands for the scratch directory)
        const char* ovroot;         // OVROOT; null unset
        const char* path;           // the picture shown ("@" as above, "#" the library's); null none
        std::uint32_t ms;
        bool topmost;
    };
    const std::vector<Case> cases = {
        {"off by default", "SplashBmp=@/pic.bmp\n", nullptr, nullptr, 0, false},
        {"switched off", "ShowSplashBmp=no\nSplashBmp=@/pic.bmp\n", nullptr, nullptr, 0, false},
        {"the named picture for 4 seconds", "ShowSplashBmp=yes\nSplashBmp=@/pic.bmp\n", nullptr, "@/pic.bmp", 4000,
         false},
        {"its time and above the others", "ShowSplashBmp=1\nSplashBmp=@/pic.bmp\nSplashTime=1500\nSplashTop=on\n",
         nullptr, "@/pic.bmp", 1500, true},
        {"a time that is no number", "ShowSplashBmp=yes\nSplashBmp=@/pic.bmp\nSplashTime=soon\n", nullptr,
         "@/pic.bmp", 4000, false},
        {"a missing picture is none", "ShowSplashBmp=yes\nSplashBmp=@/none.bmp\n", nullptr, nullptr, 0, false},
        {"a file that is no picture is none", "ShowSplashBmp=yes\nSplashBmp=@/text.bmp\n", nullptr, nullptr, 0,
         false},
        {"opic1.bmp in OVROOT", "ShowSplashBmp=yes\n", "@/root", "@/root/opic1.bmp", 4000, false},
        {"else the library's own", "ShowSplashBmp=yes\n", nullptr, "#/opic1.bmp", 4000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that no file, variable or window of the case before can
        // decide this one.
        SettingsEnv env;
        const std::string at = env.dir.path();
        auto fill = [&](std::string s) {
            // The search starts from the front after each replacement, so the text put in must not
            // hold the mark itself. With a scratch directory /tmp/x, "@/root" becomes
            // "/tmp/x/root".
            for (std::size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, at);
            for (std::size_t p; (p = s.find('#')) != std::string::npos;) s.replace(p, 1, OV_SOURCE_LIB_DIR);
            return s;
        };
        (void)env.write("pic.bmp", Picture());
        (void)env.write("text.bmp", "no picture");
        (void)env.write("root/opic1.bmp", Picture());
        (void)env.write("windows/orvex.ini", "[General]\n" + fill(c.general));
        // A null OVROOT is unset rather than left as the caller's shell had it. root/opic1.bmp
        // exists in every case, so only the variable decides whether it is found before the
        // library's picture.
        env.keep("OVROOT", c.ovroot ? std::optional<std::string>(fill(c.ovroot)) : std::nullopt);
        env.keep("OVLIB", OV_SOURCE_LIB_DIR);

        OApp app(strvec{});
        app.ShowStartupPicture();
        // An ASSERT, because the lines below dereference the splash whenever a path is expected.
        ASSERT_EQ(app.splash != nullptr, c.path != nullptr);
        EXPECT_EQ(app.show_splash, c.path != nullptr);
        if (!c.path) {
            EXPECT_TRUE(env.fake.windows.empty());
            continue;
        }
        EXPECT_EQ(app.splash->Path(), fill(c.path));
        const NativeWnd w = app.splash->Wnd();
        EXPECT_TRUE(env.fake.is_visible(w));
        // The whole map is compared: exactly one timer, with id 1 and the time of the row.
        EXPECT_EQ(env.fake.at(w).timers, (std::map<int, std::uint32_t>{{1, c.ms}}));
        EXPECT_EQ((env.fake.at(w).params.style & NS_TOPMOST) != 0, c.topmost);
        // Its time over, the picture goes.
        EXPECT_EQ(env.fake.fire_timers(), 1);
        // The splash object outlives its window, so it can still be asked; the handle was saved
        // above for the second check.
        EXPECT_FALSE(app.splash->IsShown());
        EXPECT_FALSE(env.fake.exists(w));
    }
}

}  // namespace
