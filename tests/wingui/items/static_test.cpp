// Labels: their preferred sizes, the text they show, and the standard
// icons, which come from the desktop theme or our own image files.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "item_fixture.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/resdata.h"
#include "wingui/items/static.h"

namespace {

using Label = ItemTest;

TEST_F(Label, PreferredSizes) {
    struct Case {
        const char* name;
        const char* text;
        std::uint32_t style;
        NativeSize size;
    };
    const Case cases[] = {
        // Lines end at CR, LF or CR LF; the widest counts, heights add up.
        {"one line", "Hello", SS_LEFT, {5 * 8 + 4, 16 + 4}},
        {"lines", "Hello\r\nWorld!\rA\nB", SS_LEFT, {6 * 8 + 4, 4 * 16 + 4}},
        {"a border", "Hi", SS_LEFT | WS_BORDER, {2 * 8 + 8, 16 + 8}},
        {"empty", "", SS_LEFT, {4, 4}},
        // Centred or right-aligned text is measured too; an icon is 32 x 32.
        {"centred", "a long text indeed", SS_CENTER, {18 * 8 + 4, 16 + 4}},
        {"right-aligned", "Hi\nthere", SS_RIGHT, {5 * 8 + 4, 2 * 16 + 4}},
        {"an icon", "", SS_ICON, {36, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* l = new OStatic(root.get(), c.text, c.style, 0, 0);
        SizeRequest req{500, 500, 0};
        l->GetPreferredSize(req);
        EXPECT_EQ((NativeSize{req.width, req.height}), c.size);
        EXPECT_EQ(fake.text(l->GetWnd()), c.text);
        delete l;
    }
}

TEST_F(Label, OnlyItsOwnLabelShowsAStandardIcon) {
    // Item 16 is a fixed item: its resources give it its label.
    ApplyResourceDataEntry(std::string(ItemResourceName(16)) + ".text=std_question");
    struct Case {
        const char* name;
        int item_id;
        std::optional<std::string_view> text;
        bool icon;
        const char* shown;
    };
    const Case cases[] = {
        {"its own label", 16, std::nullopt, true, "std_question"},
        {"its own label under a text given", 16, "Sure?", true, "Sure?"},
        {"a text given that looks like one", 17, "std_question", false, "std_question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinItem::SetNextItemId(c.item_id);
        auto* l = new OStatic(root.get(), c.text, SS_ICON, 0, 0);
        WinItem::SetNextItemId(-1);
        EXPECT_EQ(fake.text(l->GetWnd()), c.shown);
        EXPECT_EQ(l->Icon() != 0, c.icon);
        EXPECT_EQ(fake.at(l->GetWnd()).image, l->Icon());
        if (c.icon) {
            // The theme has none here: our own file stands in.
            const std::string path = fake.images.at(l->Icon()).path;
            EXPECT_TRUE(path.ends_with("/icons/std_question.svg")) << path;
            EXPECT_TRUE(std::filesystem::exists(path)) << path;
        }
        delete l;
    }
    EXPECT_TRUE(fake.images.empty());   // each label freed its image
}

TEST_F(Label, StandardIconNames) {
    auto* l = new OStatic(root.get(), "x", SS_ICON, 0, 0);
    for (const char* name : {"question", "application", "hand", "exclamation", "asterisk"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(l->SetStandardIcon(name));
        EXPECT_EQ(fake.at(l->GetWnd()).image, l->Icon());
        EXPECT_TRUE(fake.images.at(l->Icon()).path.ends_with(std::string("/icons/std_") + name + ".svg"));
    }
    const NativeImage before = l->Icon();
    EXPECT_FALSE(l->SetStandardIcon("nonsense"));
    EXPECT_EQ(l->Icon(), before);
    delete l;
}

}  // namespace
