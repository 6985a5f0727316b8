// The message dialog on the window system in memory: its window and field
// as the template and the dialog's code make them, the endings (OK, Return,
// Escape, the close box), input for other windows thrown away while it is
// up, its own icon and picture, and the choice of one of seven pictures a
// call from one generator seeded once.
#include "wingui/items/msgdlg.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/init.h"
#include "support/native/native_fake.h"
#include "wingui/items/item_state.h"

namespace {

// What the dialog looked like while it was up, and how it was ended.
struct Seen {
    bool up = false;
    NativeCreate params;
    std::string title;
    std::string icon, owner_icon, picture;   // image files
    std::string message;
    bool message_enabled = true, message_read_only = false;
    NativeColor fg = 0, bg = 0;
    NativeWnd focus = 0;
    NativeWnd ok = 0;
    std::vector<InputMode> modes;
};

class MessageDialog : public ::testing::Test {
protected:
    void SetUp() override {
        item_state_reset();
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        NativeCreate c;
        c.kind = NativeKind::top_level;
        c.text = "owner";
        owner = fake.create(c);
        fake.set_geometry(owner, {100, 100, 600, 500});
        fake.show(owner, SHOW_NORMAL);
        owner_icon = fake.load_image(std::string(OV_SOURCE_LIB_DIR) + "/icons/compose.svg", {});
        fake.set_image(owner, owner_icon);
        NativeCreate b;
        b.kind = NativeKind::button;
        b.parent = owner;
        b.control_id = 77;
        owner_button = fake.create(b);
        fake.set_events(owner, &owner_events);
        // The modal loop starts before the dialog's code has set it up:
        // the dialog is looked at as the first key reaches it, before the
        // user's actions.
        item_state().dialog_modal = [this](bool entering) {
            if (!entering) return;
            for (const auto& [w, win] : fake.windows)
                if (win.params.name == "dialog735") dialog = w;
            if (dialog == 0) return;
            for (NativeWnd c : fake.children(dialog))
                if (fake.control_id(c) == ID_OK) seen.ok = c;
            fake.post_key(seen.ok, NativeKey{VK_SHIFT, 0, true, {}});
            if (end) end(seen);
        };
        observer = fake.add_key_observer([this](const NativeKey& k) {
            if (k.vk == VK_SHIFT && dialog != 0 && fake.exists(dialog)) Look(dialog);
        });
    }
    void TearDown() override {
        fake.remove_key_observer(observer);
        item_state_reset();
        init_state().library_dir.clear();
    }
    std::string ImageFile(NativeImage img) {
        auto it = fake.images.find(img);
        return it == fake.images.end() ? "" : it->second.path;
    }
    void Look(NativeWnd w) {
        seen.up = true;
        seen.params = fake.at(w).params;
        seen.title = fake.text(w);
        seen.icon = ImageFile(fake.at(w).image);
        seen.owner_icon = ImageFile(fake.at(owner).image);
        seen.picture = ImageFile(fake.at(w).background);
        for (NativeWnd c : fake.children(w)) {
            if (fake.control_id(c) == IDC_MESSAGE_TEXT) {
                seen.message = fake.text(c);
                seen.message_enabled = fake.is_enabled(c);
                seen.message_read_only = (fake.at(c).params.style & NS_READONLY) != 0 || fake.at(c).read_only;
                seen.fg = fake.at(c).fg;
                seen.bg = fake.at(c).bg;
            }
        }
        seen.focus = fake.focus();
        seen.modes = fake.modes;
    }
    static std::string Tail(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    NativeFake fake;
    NativeWnd owner = 0, owner_button = 0, dialog = 0;
    NativeImage owner_icon = 0;
    int observer = 0;
    struct OwnerEvents : NativeEvents {
        int commands = 0;
        bool on_command(int, int, NativeWnd) override {
            ++commands;
            return true;
        }
    } owner_events;
    Seen seen;
    std::function<void(Seen&)> end;   // what the user does once the dialog is up
};

TEST_F(MessageDialog, ShowsTheMessageReadOnlyOverAPictureWithItsOwnIcon) {
    end = [this](Seen& s) {
        fake.post_click(owner_button);   // the owner takes no input meanwhile
        fake.post_click(s.ok);
    };
    ASSERT_TRUE(ShowMessageDialog(owner, "Your password has expired.\r\nAsk the postmaster.", "Login", 42));
    ASSERT_TRUE(seen.up);
    EXPECT_EQ(seen.params.owner, owner);
    EXPECT_TRUE(seen.params.style & NS_MODAL);
    EXPECT_FALSE(seen.params.style & NS_TOPMOST) << "modal for the program, not above other programs";
    EXPECT_EQ(seen.modes, (std::vector<InputMode>{InputMode::only_window}));
    EXPECT_EQ(seen.title, "Login");
    EXPECT_EQ(seen.message, "Your password has expired.\nAsk the postmaster.");
    EXPECT_FALSE(seen.message_enabled) << "the message cannot take the focus";
    EXPECT_EQ(seen.focus, seen.ok);
    EXPECT_TRUE(seen.message_read_only);
    EXPECT_EQ(seen.fg, 0x000000u);
    EXPECT_EQ(seen.bg, 0xC0C0C0u);
    EXPECT_EQ(Tail(seen.icon), "orvex_logo.svg");
    EXPECT_EQ(Tail(seen.owner_icon), "compose.svg") << "the owner keeps its own icon";
    EXPECT_EQ(Tail(seen.picture).substr(0, 7), "msgback");
    EXPECT_EQ(owner_events.commands, 0);
    EXPECT_FALSE(fake.exists(dialog));
    EXPECT_EQ(fake.at(owner).image, owner_icon);
    EXPECT_TRUE(fake.modes.empty());
}

TEST_F(MessageDialog, EveryEndingClosesItAndOnlyOKIsOK) {
    struct Ending {
        const char* name;
        std::function<void(NativeFake&, const Seen&)> act;
        int result;
    };
    const Ending endings[] = {
        {"OK", [](NativeFake& f, const Seen& s) { f.post_click(s.ok); }, ID_OK},
        {"Return", [](NativeFake& f, const Seen& s) { f.post_key(s.ok, NativeKey{VK_RETURN, 0, true, {}}); }, ID_OK},
        {"Escape", [](NativeFake& f, const Seen& s) { f.post_key(s.ok, NativeKey{VK_ESCAPE, 0, true, {}}); },
         ID_CANCEL},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        seen = Seen{};
        dialog = 0;
        end = [&](Seen& s) { e.act(fake, s); };
        OMessageDialog d(owner, "", "Hello", 7);
        ASSERT_TRUE(d.SetBackground(MessageDialogPicture(3)));
        EXPECT_EQ(d.DoModal(), e.result);
        EXPECT_EQ(seen.title, "Orvex 4.0 - Message") << "no caption given: the template's";
        EXPECT_EQ(Tail(seen.picture), "msgback4.svg");
        EXPECT_EQ(d.Value(), 7);
        EXPECT_FALSE(fake.exists(dialog));
        EXPECT_EQ(fake.at(owner).image, owner_icon);
    }
    // Without a picture the field keeps its own colours.
    seen = Seen{};
    end = [&](Seen& s) { fake.post_click(s.ok); };
    OMessageDialog plain(owner, "", "Hello");
    EXPECT_FALSE(plain.SetBackground("no-such-picture"));
    EXPECT_EQ(plain.DoModal(), ID_OK);
    EXPECT_EQ(seen.picture, "");
    EXPECT_EQ(seen.bg, 0xFFFFFFu);
}

TEST_F(MessageDialog, EachCallShowsOneOfTheSevenPicturesFromOneGenerator) {
    std::set<std::string> files;
    for (int n = 0; n < MESSAGE_PICTURES; ++n) files.insert(std::string(OV_SOURCE_LIB_DIR) + "/icons/" +
                                                            MessageDialogPicture(n) + ".svg");
    end = [this](Seen& s) { fake.post_click(s.ok); };
    ASSERT_FALSE(item_state().message_pictures.has_value());
    std::set<std::string> shown;
    for (int call = 0; call < 60; ++call) {
        SCOPED_TRACE(call);
        // Seeded at the first call only: each later call draws the next
        // number of the same generator.
        std::optional<std::minstd_rand> next = item_state().message_pictures;
        seen = Seen{};
        dialog = 0;
        ASSERT_TRUE(ShowMessageDialog(owner, "Hi", "Note"));
        ASSERT_EQ(files.count(seen.picture), 1u) << seen.picture;
        if (next) {
            EXPECT_EQ(Tail(seen.picture), MessageDialogPicture(PickMessageDialogPicture(*next)) + ".svg");
        }
        shown.insert(seen.picture);
    }
    EXPECT_GT(shown.size(), 1u) << "the pictures change from call to call";
    // Every picture is there to be loaded.
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const NativeImage img = fake.load_image(f, {});
        EXPECT_NE(img, 0u);
        fake.free_image(img);
    }
}

}  // namespace
