// The main frame as the window front end makes it: a line typed into its
// command line runs in the main frame's context when Return is pressed,
// its output lands in the output pane, the field is emptied; closing the
// frame's own window only minimises the main window.
#include "wingui/frames/mainfrm.h"

#include <gtest/gtest.h>

#include "guiapi_fixture.h"
#include "msgs/folder/folder_rec.h"
#include "shell/paths.h"
#include "wingui/items/cmdline.h"
#include "wingui/items/outpane.h"
#include "wingui/items/winedit.h"

namespace {

class MainFrameTest : public GuiApiTest {
protected:
    OMainFrame& Make() {
        MainFrameInstall();
        gui_create_main_window(CmdLineOptions{});
        auto* m = dynamic_cast<OMainFrame*>(gui_state().main_frame);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    void Type(OMainFrame& m, const std::string& line) {
        fake.set_text(m.command_line->Field()->wnd, line);
        fake.post_key(m.command_line->Field()->wnd, NativeKey{VK_RETURN, 0, true, U"\r"});
        while (fake.pump()) {
        }
    }
};

TEST_F(MainFrameTest, TypedLinesRunInTheMainFrame) {
    OMainFrame& m = Make();
    ASSERT_NE(m.output, nullptr);
    ASSERT_NE(m.command_line, nullptr);
    EXPECT_EQ(m.focus_item, m.command_line->Field());
    EXPECT_EQ(m.GetFolder(), folder);
    // The line's messages are the main frame's: its selection is message 1
    // of the open folder, and "pick" leaves its result as the selection.
    Type(m, "echo typed here");
    EXPECT_NE(m.output->Text().find("typed here"), std::string::npos) << m.output->Text();
    EXPECT_EQ(fake.text(m.command_line->Field()->wnd), "");
    Type(m, "pick -s charlie");
    EXPECT_EQ(m.GetSelection(), "3");
    Type(m, "set typed_var=yes");
    EXPECT_STREQ(get_var("typed_var"), "yes");
    // An empty line runs nothing.
    const std::string before = m.output->Text();
    Type(m, "");
    EXPECT_EQ(m.output->Text(), before);
}

TEST_F(MainFrameTest, ClosingTheFrameMinimisesTheMainWindow) {
    OMainFrame& m = Make();
    EXPECT_EQ(m.Close(), 0);
    EXPECT_TRUE(fake.is_minimized(MainWnd()));
    EXPECT_FALSE(OFrame::IsDeleted(&m));
    EXPECT_EQ(gui_state().main_frame, &m);
}

TEST_F(MainFrameTest, TitleIsTheFolder) {
    OMainFrame& m = Make();
    ASSERT_NE(m.window, nullptr);
    EXPECT_EQ(fake.text(m.window->wnd), abbrev_path(folder->mf_name));
}

}  // namespace
