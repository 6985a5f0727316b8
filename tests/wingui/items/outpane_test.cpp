// The main frame's two items: the output pane keeps the latest output in
// whole lines, and Return in the command line reaches the frame as the
// field's accept notification.
#include "wingui/items/outpane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "item_fixture.h"
#include "wingui/items/cmdline.h"
#include "wingui/items/winedit.h"

namespace {

class MainItems : public ItemTest {};

TEST_F(MainItems, OutputPaneKeepsTheLatestWholeLines) {
    auto* col = new ORowColumn(root.get(), RC_VERTICAL);
    auto* pane = new OOutputPane(*col, ADD_FILL_WIDTH);
    EXPECT_EQ(fake.at(pane->wnd).params.kind, NativeKind::multiline);
    EXPECT_TRUE(fake.at(pane->wnd).params.style & NS_READONLY);
    pane->AppendText("first ");
    pane->AppendText("line\nsecond line\n");
    pane->AppendText("");
    EXPECT_EQ(pane->Text(), "first line\nsecond line\n");
    EXPECT_EQ(fake.text(pane->wnd), pane->Text());

    // Past the limit the oldest lines go, never part of one, and the
    // newest text is there whole.
    const std::string line(999, 'x');
    for (std::size_t i = 0; i < 2 * OOutputPane::kMaxText / 1000; ++i) pane->AppendText(line + "\n");
    pane->AppendText("the last line\n");
    const std::string& t = pane->Text();
    EXPECT_LE(t.size(), OOutputPane::kMaxText);
    EXPECT_GT(t.size(), OOutputPane::kMaxText - 2000);
    EXPECT_EQ(t.find("first"), std::string::npos);
    EXPECT_EQ(t.substr(0, 1000), line + "\n");
    EXPECT_TRUE(t.ends_with("the last line\n"));
    EXPECT_EQ(fake.text(pane->wnd), t);

    // One line longer than the limit is cut, keeping its end.
    pane->AppendText(std::string(OOutputPane::kMaxText + 10, 'y') + "z");
    EXPECT_EQ(pane->Text().size(), OOutputPane::kMaxText);
    EXPECT_TRUE(pane->Text().ends_with("yz"));
}

TEST_F(MainItems, ReturnInTheCommandLineReachesTheFrame) {
    auto* col = new ORowColumn(root.get(), RC_VERTICAL);
    const std::unique_ptr<OCommandLine> cmd = std::make_unique<OCommandLine>(col, ADD_FILL_WIDTH);
    const NativeWnd field = cmd->Field()->wnd;
    EXPECT_EQ(fake.at(field).params.kind, NativeKind::edit);
    EXPECT_EQ(native().control_id(field), ID_COMMAND_LINE);
    EXPECT_EQ(cmd->accept_wnd, field);
    fake.set_text(field, "save 1 ~/typed");
    fake.post_key(field, NativeKey{VK_RETURN, 0, true, U"\r"});
    while (fake.pump()) {
    }
    ASSERT_EQ(recorder.commands.size(), 1u);
    EXPECT_EQ(recorder.commands[0], std::make_pair(ID_COMMAND_LINE, NC_ACCEPT));
}

// The column gives the output pane the height and the command line one
// line below it, both as wide as the window.
TEST_F(MainItems, OutputAboveOneLineOfCommand) {
    auto* col = new ORowColumn(root.get(), RC_VERTICAL | RC_NO_WRAP | ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    auto* pane = new OOutputPane(*col, ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    const std::unique_ptr<OCommandLine> cmd = std::make_unique<OCommandLine>(col, ADD_FILL_WIDTH);
    Place(800, 600);
    root->Layout();
    col->Layout();
    const NativeRect p = fake.geometry(pane->wnd);
    const NativeRect c = fake.geometry(cmd->RowColumn()->wnd);
    EXPECT_LT(p.bottom, c.top + 1);
    EXPECT_GT(p.height(), 400);
    EXPECT_LT(c.height(), 40);
    EXPECT_GT(c.width(), 700);
    EXPECT_GE(c.width(), p.width());
    // Inside its row the field takes what the label leaves.
    cmd->RowColumn()->Layout();
    const NativeRect field = fake.geometry(cmd->Field()->wnd);
    EXPECT_GT(field.width(), 600);
    EXPECT_LE(field.right, c.width());
}

}  // namespace
