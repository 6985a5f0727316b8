// Buttons: their sizes, their check state, and the image button's face,
// look and mouse.
#include "wingui/items/button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "item_fixture.h"

namespace {

class Buttons : public ItemTest {
protected:
    Buttons() { row = new ORowColumn(root.get(), 0); }
    std::string ImageFile(const std::string& name) {
        const auto p = std::filesystem::path(::testing::TempDir()) / name;
        std::ofstream(p) << "image";
        return p.string();
    }
    NativeSize Preferred(WinItem& item) {
        SizeRequest req;
        req.flags = REQ_RECOMPUTE;
        item.GetPreferredSize(req);
        return {req.width, req.height};
    }
    // Presses and releases the left button at two points of the window.
    void Press(NativeWnd w, NativePoint down, NativePoint up) {
        fake.post_mouse(w, {NativeMouse::down, 1, down.x, down.y, 0});
        fake.post_mouse(w, {NativeMouse::move, 0, up.x, up.y, 0});
        fake.post_mouse(w, {NativeMouse::up, 1, up.x, up.y, 0});
        while (fake.pump()) {
        }
    }
    [[nodiscard]] int Clicks(int id) const {
        return static_cast<int>(std::count(recorder.commands.begin(), recorder.commands.end(),
                                           std::pair<int, int>{id, NC_CLICKED}));
    }
    ORowColumn* row = nullptr;
};

// Text buttons are measured by what they show: a mnemonic's "&" takes no
// room, "&&" is one "&".  Push buttons add (10, 14); check boxes and radio
// buttons at least 16 x 16 and then (30, 4).  (The fake's font: 8 x 16.)
TEST_F(Buttons, TextButtonsAreMeasuredWithoutTheMnemonicMark) {
    struct Case {
        int kind;   // 0 push, 1 check, 2 radio
        const char* label;
        int face_width;
        NativeSize size;
    } cases[] = {
        {0, "Save", 4 * 8, {4 * 8 + 10, 16 + 14}},
        {0, "&Save", 4 * 8, {4 * 8 + 10, 16 + 14}},
        {0, "Save && &Quit", 11 * 8, {11 * 8 + 10, 16 + 14}},
        {1, "&Wrap", 4 * 8, {4 * 8 + 30, 16 + 4}},
        {2, "", 0, {16 + 30, 16 + 4}},
    };
    WinItem::SetNextItemId(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OButton* b = c.kind == 0   ? new OButton(row, 0, 900, 0)
                     : c.kind == 1 ? static_cast<OButton*>(new OToggleButton(row, 0, 900, 0))
                                   : new ORadioButton(row, 0, 900, 0);
        b->SetText(c.label);
        EXPECT_EQ(b->GetFaceSize().cx, c.face_width);
        EXPECT_EQ(Preferred(*b), c.size);
        EXPECT_EQ(b->IsToggle(), c.kind == 1);
        EXPECT_EQ(b->IsRadio(), c.kind == 2);
        delete b;
    }
}

// Buttons of automatic ids are labelled by their id's text and take it as
// their control id; with ids off they take the given id.
TEST_F(Buttons, IdsAndWindowKinds) {
    WinItem::SetNextItemId(-1);
    OButton push(row, 0, 1200, 0);
    OToggleButton check(row, 0, 1201, 0);
    ORadioButton radio(row, 0, 1202, 0);
    EXPECT_EQ(push.id, 1200);
    EXPECT_EQ(native().control_id(check.GetWnd()), 1201);
    EXPECT_EQ(fake.kind(push.GetWnd()), NativeKind::button);
    EXPECT_EQ(fake.kind(check.GetWnd()), NativeKind::check);
    EXPECT_EQ(fake.kind(radio.GetWnd()), NativeKind::radio);
    EXPECT_EQ(check.resource_class, 1643);
    EXPECT_EQ(radio.resource_class, 1642);
    EXPECT_EQ(push.resource_class, 1641);
    WinItem::SetNextItemId(1000);
    OButton automatic(row, 0, 0, 0);
    EXPECT_EQ(automatic.id, 1000);
    EXPECT_EQ(native().control_id(automatic.GetWnd()), 1000);
}

// The recorded state is what the window shows; SetCheck takes any value
// above 0 for checked.
TEST_F(Buttons, SetCheckAndToggleKeepTheRecordedState) {
    WinItem::SetNextItemId(-1);
    OToggleButton t(row, 0, 901, 0);
    struct Step {
        int set;   // -9: Toggle
        int state;
    } steps[] = {{5, 1}, {0, 0}, {-9, 1}, {-9, 0}, {-1, 0}, {1, 1}};
    for (const Step& s : steps) {
        if (s.set == -9) t.Toggle();
        else t.SetCheck(s.set);
        EXPECT_EQ(t.GetCheck(), s.state);
        EXPECT_EQ(fake.checked(t.GetWnd()), s.state == 1);
    }
}

// The face is sized by the image name's prefix (of a file name's last
// component), and so is the button; a later name replaces the face.
TEST_F(Buttons, AnImageButtonIsSizedByItsImagesPrefix) {
    WinItem::SetNextItemId(-1);
    OBitmapButton b(row, 0, 902, 0);
    EXPECT_EQ(fake.kind(b.GetWnd()), NativeKind::item);
    struct Case {
        std::string name;
        NativeSize face, button;
    } cases[] = {
        {ImageFile("sm_open.png"), {16, 15}, {28, 26}},
        {ImageFile("md_open.png"), {24, 22}, {36, 34}},
        {ImageFile("open.png"), {32, 30}, {44, 42}},
        {ImageFile("xmd_open.png"), {32, 30}, {44, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.SetBitmap(c.name);
        EXPECT_EQ(b.GetFaceSize(), c.face);
        EXPECT_EQ(Preferred(b), c.button);
        EXPECT_EQ(b.image_name, c.name);
        EXPECT_EQ(fake.images.at(b.icon).path, c.name);
        EXPECT_EQ(fake.images.size(), 1u);
    }
    // The Part's case: "md_" and then another "md_" image.
    const std::string first = ImageFile("md_one.png"), second = ImageFile("md_two.png");
    b.SetBitmap(first);
    b.SetBitmap(second);
    EXPECT_EQ(fake.images.at(b.icon).path, second);
    EXPECT_EQ(b.GetFaceSize(), (NativeSize{24, 22}));
    // A name that loads nothing keeps the face that was there.
    b.SetBitmap("md_nothing_here.png");
    EXPECT_EQ(fake.images.at(b.icon).path, second);
}

// The button draws its background, a raised frame and its image centred;
// pressed, the frame is sunken and the image one pixel down and right.
TEST_F(Buttons, AnImageButtonPaintsItsFaceRaisedOrPressed) {
    WinItem::SetNextItemId(-1);
    OBitmapButton b(row, 0, 903, 0);
    b.SetBitmap(ImageFile("md_face.png"));
    native().set_geometry(b.GetWnd(), {0, 0, 36, 34});
    const std::string image = "image " + std::to_string(b.icon);
    std::vector<std::string> up = fake.paint(b.GetWnd());
    ASSERT_FALSE(up.empty());
    EXPECT_EQ(up.front().rfind("fill 0,0,36,34 ", 0), 0u) << up.front();
    EXPECT_EQ(up.back(), image + " 6,6");
    // Raised: the highlight along the top inside edge.
    EXPECT_NE(std::find(up.begin(), up.end(), "fill 1,1,33,2 #ffffff"), up.end());

    fake.post_mouse(b.GetWnd(), {NativeMouse::down, 1, 5, 5, 0});
    while (fake.pump()) {
    }
    EXPECT_TRUE(b.IsPressed());
    std::vector<std::string> down = fake.paint(b.GetWnd());
    EXPECT_EQ(down.back(), image + " 7,7");
    EXPECT_NE(std::find(down.begin(), down.end(), "fill 1,1,35,2 #808080"), down.end());
    EXPECT_EQ(std::find(down.begin(), down.end(), "fill 1,1,33,2 #ffffff"), down.end());
    fake.post_mouse(b.GetWnd(), {NativeMouse::up, 1, 5, 5, 0});
    while (fake.pump()) {
    }
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(fake.captured, 0u);
}

// A click is a press and a release over the button: it reaches the parent
// once as NC_CLICKED with the control id.  A release elsewhere, the right
// button, or a disabled button send nothing; Space with the focus clicks.
TEST_F(Buttons, AnImageButtonClicksLikeAButton) {
    WinItem::SetNextItemId(-1);
    OBitmapButton b(row, 0, 904, 0);
    const NativeWnd w = b.GetWnd();
    native().set_geometry(w, {0, 0, 28, 26});
    struct Case {
        const char* what;
        int button;
        NativePoint down, up;
        bool enabled;
        int clicks;
    } cases[] = {
        {"inside", 1, {3, 3}, {20, 20}, true, 1},
        {"released outside", 1, {3, 3}, {40, 3}, true, 0},
        {"right button", 2, {3, 3}, {3, 3}, true, 0},
        {"disabled", 1, {3, 3}, {3, 3}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.commands.clear();
        native().enable(w, c.enabled);
        fake.post_mouse(w, {NativeMouse::down, c.button, c.down.x, c.down.y, 0});
        fake.post_mouse(w, {NativeMouse::move, 0, c.up.x, c.up.y, 0});
        EXPECT_EQ(b.IsPressed(), false);
        while (fake.pump()) {
        }
        fake.post_mouse(w, {NativeMouse::up, c.button, c.up.x, c.up.y, 0});
        while (fake.pump()) {
        }
        EXPECT_EQ(Clicks(904), c.clicks);
        EXPECT_FALSE(b.IsPressed());
    }
    // Moving out while the button is held shows it raised again.
    native().enable(w, true);
    fake.post_mouse(w, {NativeMouse::down, 1, 3, 3, 0});
    fake.post_mouse(w, {NativeMouse::move, 0, 50, 50, 0});
    while (fake.pump()) {
    }
    EXPECT_FALSE(b.IsPressed());
    fake.post_mouse(w, {NativeMouse::move, 0, 4, 4, 0});
    while (fake.pump()) {
    }
    EXPECT_TRUE(b.IsPressed());
    fake.post_mouse(w, {NativeMouse::up, 1, 4, 4, 0});
    while (fake.pump()) {
    }

    recorder.commands.clear();
    native().set_focus(w);
    fake.post_key(w, {VK_SPACE, 0, true, U" "});
    while (fake.pump()) {
    }
    EXPECT_EQ(Clicks(904), 1);
}

// While an attachment's icon is pressed, the main window's status bar
// shows the icon's text, and afterwards what it showed before.
TEST_F(Buttons, PressTextShowsInTheMainWindowsStatusBar) {
    NativeCreate main_params;
    main_params.kind = NativeKind::main_window;
    const NativeWnd main = native().create(main_params);
    native().set_parent(frame.wnd, main);
    WinItem::SetNextItemId(-1);
    OBitmapButton b(row, 0, 905, 0);
    b.SetText("report.pdf, 12 KB");
    native().set_status_text(main, 0, "Ready");
    b.ShowPressText();
    EXPECT_EQ(native().status_text(main, 0), "report.pdf, 12 KB");
    b.RestoreStatusText();
    EXPECT_EQ(native().status_text(main, 0), "Ready");
    EXPECT_EQ(native().text(b.GetWnd()), "");
}

}  // namespace
