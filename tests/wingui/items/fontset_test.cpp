// Fonts: descriptions read and written, the font cache, the user's font
// settings read from and written back to the profile, and a setting's font
// reaching an item's window through the resource records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "item_fixture.h"
#include "support/outside_tool.h"
#include "wingui/items/button.h"
#include "wingui/items/fontset.h"
#include "wingui/items/gdicache.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/resdata.h"

namespace {

NativeFont Font(std::string family, int points, int weight = 400, bool italic = false, bool underline = false) {
    return {std::move(family), points, weight, italic, underline};
}

TEST(FontDescription, ParsesFaceSizeAndStyleLetters) {
    const std::string long_face(40, 'F');
    struct Case {
        const char* description;
        NativeFont font;
        const char* formatted;   // written back; null: as given
    } cases[] = {
        {"Arial.10bi", Font("Arial", 10, 700, true), nullptr},
        {"MS Sans Serif.8b", Font("MS Sans Serif", 8, 700), nullptr},
        {"Courier New.9", Font("Courier New", 9), nullptr},
        {"Arial.10u", Font("Arial", 10, 400, false, true), nullptr},   // underline is kept
        {"Arial.12d", Font("Arial", 12, 600), "Arial.12s"},             // d is s
        {"Arial.10bs", Font("Arial", 10, 600), "Arial.10s"},            // the later weight wins
        {"Arial.10sb", Font("Arial", 10, 700), "Arial.10b"},
        {"Arial.10ixyz", Font("Arial", 10, 400, true), "Arial.10i"},    // other letters ignored
        {"Arial", Font("Arial", 0), "Arial.0"},                         // no '.': the face only
        {"Arial. 12i", Font("Arial", 12, 400, true), "Arial.12i"},      // read as numbers are
        {"Arial.-5b", Font("Arial", 0, 700), "Arial.0b"},               // no size below 1
        {"Arial.99999999999", Font("Arial", 0), "Arial.0"},             // nor a huge one
        {"Arial.b", Font("Arial", 0, 700), "Arial.0b"},
        {"Arial.1.5", Font("Arial", 1), "Arial.1"},                     // the first '.' counts
        {"", Font("", 0), ".0"},
    };
    for (const Case& c : cases) {
        const NativeFont f = ParseFontDescription(c.description);
        EXPECT_EQ(f, c.font) << c.description;
        EXPECT_EQ(font_description_format(f), c.formatted ? c.formatted : c.description) << c.description;
        EXPECT_EQ(ParseFontDescription(font_description_format(f)), f) << c.description;
    }
    // A face name is never cut: the window system gets it whole.
    EXPECT_EQ(ParseFontDescription(long_face + ".9").family, long_face);
}

TEST(FontCache, OneEntryPerDescriptionAndEntryZeroIsTheApplicationFont) {
    FontCache cache;
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.GetFont(0), NativeFont{});
    const int a = cache.FindOrAdd("Arial.10b");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(cache.FindOrAdd("Arial.10b"), a);
    EXPECT_EQ(cache.FindOrAdd("arial.10b"), 2);   // descriptions compare exactly
    EXPECT_EQ(cache.GetFont(a), Font("Arial", 10, 700));
    // An empty description is the application's font: no entry of its own.
    EXPECT_EQ(cache.FindOrAdd(""), 0);
    EXPECT_EQ(cache.Count(), 3);
}

// --- the settings in the profile -------------------------------------------

constexpr char kText[] = "Messages, Output, and Text Pager";
constexpr char kList[] = "Main Window - Message Summaries";
constexpr char kScreen[] = "Buttons, Attachment Panel Text";

constexpr char kProfile[] =
    "[Environment]\n"
    "USER=joe\n"
    "\n"
    "[Fonts]\n"
    "text=Arial.10b\n"           // keys compare case-blind
    "Body=Courier,10\n"          // no setting's key: kept
    "List=Courier,10\n"          // a value the reader makes nothing of: kept as it is
    "StatusBar=\n"               // empty: the application's font
    "\n"
    "[General]\n"
    "MainFramePos=1,1\n";

class FontSettings : public ::testing::Test {
protected:
    FontSettings() { item_state_reset(); }
    ~FontSettings() override { item_state_reset(); }
    std::string Profile(const std::string& text = kProfile) { return dir.write("joe.ini", text); }

    ScratchDir dir;
};

TEST_F(FontSettings, ReadsEachSettingOrItsDefault) {
    OFontSettings s;
    EXPECT_EQ(s.GetByLabel(kText), "Courier New.9");   // the defaults before loading
    EXPECT_FALSE(s.IsLoaded());
    ASSERT_TRUE(s.Load(Profile()));
    EXPECT_TRUE(s.IsLoaded());
    struct Case {
        const char* label;
        std::string description;
    } cases[] = {
        {kText, "Arial.10b"},
        {kList, "Courier,10"},
        {"Main Window - Status Bar Text", ""},
        {"Main Window - Column Titles", "MS San Serif.10"},   // the default as spelled
        {kScreen, "MS Sans Serif.8b"},
        {"Toolbar Text", "Courier New.7"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.GetByLabel(c.label), c.description) << c.label;
    EXPECT_EQ(s.GetByLabel("Text"), std::nullopt);   // labels, not keys
    EXPECT_EQ(s.GetIdByLabel(kText), RC_TEXT);
    EXPECT_EQ(s.GetIdByLabel("Compositions"), 54);
    EXPECT_EQ(s.GetIdByLabel("nothing"), 0);
    EXPECT_FALSE(s.SetByLabel("nothing", "Arial.10"));
    EXPECT_FALSE(s.IsModified());
    // Each key is the resource name of its id.
    for (const FontSettingRow& row : FontSettingsTable())
        EXPECT_EQ(ItemResourceName(row.id), row.key) << row.label;
}

TEST_F(FontSettings, WritesBackOnlyWhatChanged) {
    struct Case {
        const char* what;
        std::function<void(OFontSettings&)> change;
        std::string after;   // the profile after saving; empty: untouched
    } cases[] = {
        {"nothing", [](OFontSettings&) {}, ""},
        {"the same values",
         [](OFontSettings& s) {
             s.SetByLabel(kText, "Arial.10b");
             s.SetByLabel(kScreen, "MS Sans Serif.8b");   // its default, and absent
         },
         ""},
        {"a read setting",
         [](OFontSettings& s) { s.SetByLabel(kText, "Arial.12i"); },
         "[Environment]\nUSER=joe\n\n[Fonts]\ntext=Arial.12i\nBody=Courier,10\nList=Courier,10\n"
         "StatusBar=\n\n[General]\nMainFramePos=1,1\n"},
        {"a default setting",
         [](OFontSettings& s) { s.SetByLabel(kScreen, "Arial.8"); },
         "[Environment]\nUSER=joe\n\n[Fonts]\ntext=Arial.10b\nBody=Courier,10\nList=Courier,10\n"
         "StatusBar=\nScreen=Arial.8\n\n[General]\nMainFramePos=1,1\n"},
        {"changed and changed back",
         [](OFontSettings& s) {
             s.SetByLabel(kList, "Arial.8");
             s.SetByLabel(kList, "Courier,10");
         },
         ""},
    };
    for (const Case& c : cases) {
        const std::string p = Profile();
        struct stat before {};
        ASSERT_EQ(::stat(p.c_str(), &before), 0);
        OFontSettings s;
        ASSERT_TRUE(s.Load(p));
        c.change(s);
        EXPECT_EQ(s.IsModified(), !c.after.empty()) << c.what;
        EXPECT_TRUE(s.Save(p)) << c.what;
        EXPECT_FALSE(s.IsModified()) << c.what;
        struct stat after {};
        ASSERT_EQ(::stat(p.c_str(), &after), 0);
        if (c.after.empty())
            EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        else
            EXPECT_EQ(ScratchDir::read(p), c.after) << c.what;
    }
}

TEST_F(FontSettings, AMissingProfileGetsOnlyTheChangedSetting) {
    const std::string p = dir.path() + "/new.ini";
    OFontSettings s;
    ASSERT_TRUE(s.Load(p));
    EXPECT_EQ(s.GetByLabel(kText), "Courier New.9");
    EXPECT_TRUE(s.Save(p));
    struct stat st {};
    EXPECT_NE(::stat(p.c_str(), &st), 0);   // nothing to write, no file made
    s.SetByLabel(kText, "Arial.9");
    EXPECT_TRUE(s.Save(p));
    EXPECT_EQ(ScratchDir::read(p), "[Fonts]\nText=Arial.9\n");
}

TEST_F(FontSettings, AnUnreadableProfileGivesTheDefaults) {
    const std::string p = dir.path() + "/dir.ini";
    ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
    OFontSettings s;
    EXPECT_FALSE(s.Load(p));
    EXPECT_EQ(s.GetByLabel(kText), "Courier New.9");
    s.SetByLabel(kText, "Arial.9");
    EXPECT_FALSE(s.Save(p));
    EXPECT_TRUE(s.IsModified());   // not written, so still to be written
}

TEST_F(FontSettings, AssignTakesTheOthersValuesAsChanges) {
    const std::string p = Profile();
    OFontSettings mine, dialog;
    ASSERT_TRUE(mine.Load(p));
    ASSERT_TRUE(dialog.Load(p));
    dialog.SetByLabel(kScreen, "Arial.8");
    mine.Assign(dialog);
    EXPECT_EQ(mine.GetByLabel(kScreen), "Arial.8");
    EXPECT_EQ(mine.GetByLabel(kText), "Arial.10b");
    ASSERT_EQ(mine.PendingEdits().size(), 1u);
    EXPECT_EQ(mine.PendingEdits()[0].key, "Screen");
    // The defaults of settings a profile lacks are taken as absent keys.
    OFontSettings fresh;
    fresh.Assign(OFontSettings{});
    EXPECT_FALSE(fresh.IsModified());
}

// --- a setting's font on screen ----------------------------------------------

class SettingFonts : public ItemTest {
protected:
    // A frame's manager resolved under Screen and one button in it; the
    // button's label is "OK" (the text set).
    void Build() {
        screen = std::make_unique<OFrameManager>(&frame, WI_MANAGED | WI_VISIBLE, 300, &recorder);
        screen->SetResourceClass(nullptr, RC_SCREEN);
        WinItem::SetNextItemId(301);
        button = new OButton(screen.get(), 0, 0, 0);
        WinItem::SetNextItemId(-1);
        button->SetText("OK");
    }
    ~SettingFonts() override { screen.reset(); }

    std::unique_ptr<OFrameManager> screen;
    OButton* button = nullptr;
};

TEST_F(SettingFonts, ReachTheWindowsOfRecordsThatAskForAFont) {
    const NativeFont arial = Font("Arial", 12), app{};
    struct Case {
        const char* what;
        std::vector<std::string> resource_data;
        const char* screen_setting;   // null: the default
        NativeFont screen_font, button_font;
    } cases[] = {
        {"the default setting", {"Screen.font=yes"}, nullptr, Font("MS Sans Serif", 8, 700),
         Font("MS Sans Serif", 8, 700)},
        {"a setting of the user", {"Screen.font=yes"}, "Arial.12", arial, arial},
        // A record that sets no font leaves the windows' fonts alone.
        {"no font key", {"Screen.foreground=0 0 0"}, "Arial.12", app, app},
        // A font key without a setting of its own: the application's font.
        {"no setting", {"Button.font=yes"}, "Arial.12", app, app},
        // The nearer layer wins: the button's class over its frame's.
        {"the nearer layer", {"Screen.font=yes", "Button.font=yes"}, "Arial.12", arial, app},
        {"no records", {}, "Arial.12", app, app},
    };
    for (const Case& c : cases) {
        item_state_reset();
        for (const std::string& line : c.resource_data) ApplyResourceDataEntry(line);
        OFontSettings settings;
        if (c.screen_setting) settings.SetByLabel(kScreen, c.screen_setting);
        settings.ApplyToResources();
        Build();
        // The screen's window was there before its record, the button's after.
        EXPECT_EQ(fake.at(screen->GetWnd()).font, c.screen_font) << c.what;
        EXPECT_EQ(fake.at(button->GetWnd()).font, c.button_font) << c.what;
        screen.reset();
    }
    // Settings add no records of their own.
    EXPECT_EQ(item_state().resource_data.Get(RC_TEXT), nullptr);
}

TEST_F(SettingFonts, AnItemMeasuresItsTextInItsFont) {
    ApplyResourceDataEntry("Screen.font=yes");
    OFontSettings settings;
    settings.SetByLabel(kScreen, "Arial.12b");
    settings.ApplyToResources();
    Build();
    SizeRequest req;
    button->GetPreferredSize(req);
    // The fake's 12-point bold font: 13 pixels a character, lines 24 high.
    const NativeSize face = button->GetFaceSize();
    EXPECT_EQ(face, (NativeSize{2 * 13, 24}));
    EXPECT_EQ(req.height, face.cy + button->extra.cy + 2);
}

TEST_F(FontSettings, TheSetupListShowsTheLabelsInOrder) {
    NativeFake fake;
    NativeCreate params;
    params.kind = NativeKind::list;
    const NativeWnd list = fake.create(params);
    OFontSettings().ApplyToControls(list);
    const auto& items = fake.at(list).items;
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items.front(), "Main Window - Column Titles");
    EXPECT_EQ(items[6], kScreen);
    EXPECT_EQ(items.back(), "Summary Dialog Text");
}

}  // namespace
