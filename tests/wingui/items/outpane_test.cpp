// The main frame's two items: the output pane (appends that cost what they
// append, line ends, the oldest whole lines dropped past its limit with a
// line that says so, its colours from the user's profile, its text to and
// from a text buffer), and Return in the command line reaching the frame
// as the field's accept notification.
#include "wingui/items/outpane.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "general/engine_record.h"
#include "item_fixture.h"
#include "support/outside_tool.h"
#include "wingui/items/cmdline.h"
#include "wingui/items/keybind.h"
#include "wingui/items/textbuf.h"
#include "wingui/items/winedit.h"

namespace {

// The fake, counting the calls that read or set a field's whole text.
class CountingFake : public NativeFake {
public:
    void set_text(NativeWnd w, std::string_view text) override {
        ++whole_sets;
        NativeFake::set_text(w, text);
    }
    [[nodiscard]] std::string text(NativeWnd w) const override {
        ++whole_reads;
        return NativeFake::text(w);
    }
    int whole_sets = 0;
    mutable int whole_reads = 0;
};

class OutputPaneTest : public ::testing::Test {
protected:
    OutputPaneTest() {
        item_state_reset();
        root = std::make_unique<OFrameManager>(&frame, WI_MANAGED | WI_VISIBLE, 1, &recorder);
        col = new ORowColumn(root.get(), RC_VERTICAL);
    }
    ~OutputPaneTest() override {
        root.reset();
        item_state_reset();
    }
    OOutputPane* Make() { return new OOutputPane(*col, ADD_FILL_WIDTH); }
    // The field's text once the pending events (the pane's timer) came.
    std::string Shown(const OOutputPane* p) {
        (void)fake.fire_timers();
        return fake.NativeFake::text(p->wnd);
    }

    CountingFake fake;
    FakeFrame frame;
    CommandRecorder recorder;
    std::unique_ptr<OFrameManager> root;
    ORowColumn* col = nullptr;
};

TEST_F(OutputPaneTest, AppendsJoinAndLineEndsBecomeLf) {
    OOutputPane* pane = Make();
    EXPECT_EQ(fake.at(pane->wnd).params.kind, NativeKind::multiline);
    EXPECT_TRUE(fake.at(pane->wnd).read_only);
    struct Step {
        std::string_view append;
        std::string_view shown;
    };
    const Step steps[] = {
        {"first ", "first "},
        {"line\nsecond line\n", "first line\nsecond line\n"},
        {"", "first line\nsecond line\n"},
        {"a\r\nb\rc", "first line\nsecond line\na\nb\nc"},
        // A CR LF split between two appends is one line end.
        {"\r", "first line\nsecond line\na\nb\nc\n"},
        {"\nd\n", "first line\nsecond line\na\nb\nc\nd\n"},
    };
    for (const Step& s : steps) {
        pane->AppendText(s.append);
        EXPECT_EQ(Shown(pane), s.shown) << s.append;
        EXPECT_EQ(fake.text_selection(pane->wnd).end, static_cast<int>(s.shown.size())) << s.append;
    }
    // InsertAtEnd takes the text as it stands.
    pane->InsertAtEnd("x\r\n");
    EXPECT_TRUE(Shown(pane).ends_with("d\nx\r\n"));
}

// What is appended while no events come goes into the field as one edit
// when they come; the pane's readers see it at once.
TEST_F(OutputPaneTest, AppendsWaitForTheNextEventsAsOneEdit) {
    OOutputPane* pane = Make();
    const size_t edits = fake.at(pane->wnd).undo.size();
    for (int i = 0; i < 100; ++i) pane->AppendText("line " + std::to_string(i) + "\n");
    EXPECT_EQ(fake.NativeFake::text(pane->wnd), "");
    EXPECT_TRUE(pane->Text().ends_with("line 99\n"));
    EXPECT_EQ(pane->GetTextLength(), static_cast<int>(pane->Text().size()));
    EXPECT_TRUE(Shown(pane).starts_with("line 0\nline 1\n"));
    EXPECT_TRUE(Shown(pane).ends_with("line 99\n"));
    EXPECT_EQ(fake.at(pane->wnd).undo.size(), edits + 1);
    // An action sees the whole text too.
    pane->AppendText("last\n");
    std::vector<std::string> no_args;
    TextActionRequest r;
    r.arguments = &no_args;
    EXPECT_EQ(pane->PerformAction(TextActionIndex("text-end"), &r), 0);
    EXPECT_EQ(fake.text_selection(pane->wnd).end, static_cast<int>(pane->Text().size()));
}

// An append never reads or sets the whole text: the cost of the output is
// what is appended, however long the pane has grown, past its limit too.
TEST_F(OutputPaneTest, AppendsNeverTouchTheWholeText) {
    OOutputPane* pane = Make();
    pane->SetLimit(100000);
    const int sets = fake.whole_sets, reads = fake.whole_reads;
    const std::string line = std::string(99, 'x') + "\n";
    for (int i = 0; i < 900; ++i) pane->AppendText(line);
    EXPECT_EQ(fake.whole_sets, sets);
    EXPECT_EQ(fake.whole_reads, reads);
    for (int i = 0; i < 1000; ++i) pane->AppendText(line);
    EXPECT_EQ(fake.whole_sets, sets);
    EXPECT_EQ(fake.whole_reads, reads);
    EXPECT_GT(pane->DroppedLines(), 0u);

    // A long last line without its end stays whole, and does not make
    // every later append try again: 40,000 bytes past a limit of 10,000
    // edit the field once per 2,500.
    pane->SetLimit(10000);
    (void)fake.fire_timers();
    const size_t edits = fake.at(pane->wnd).undo.size();
    for (int i = 0; i < 400; ++i) pane->AppendText(std::string(100, 'y'));
    EXPECT_LE(fake.at(pane->wnd).undo.size() - edits, 40u);
    EXPECT_TRUE(Shown(pane).ends_with(std::string(40000, 'y')));
    EXPECT_EQ(fake.whole_sets, sets);
    EXPECT_EQ(fake.whole_reads, reads);
}

// Past the limit the oldest whole lines go, and the first line says how
// many went in all; the newest text is there whole.
TEST_F(OutputPaneTest, TheOldestWholeLinesGoAndThePaneSaysSo) {
    OOutputPane* pane = Make();
    pane->SetLimit(10000);
    pane->AppendText("the first line\n");
    for (int i = 0; i < 40; ++i) pane->AppendText("line " + std::to_string(i) + std::string(490, '.') + "\n");
    pane->AppendText("the last line\n");
    const std::string t = Shown(pane);
    EXPECT_LE(t.size(), 10000u);
    EXPECT_GT(t.size(), 6000u);
    EXPECT_EQ(t.find("the first line"), std::string::npos);
    EXPECT_TRUE(t.ends_with("the last line\n"));

    const std::string notice = t.substr(0, t.find('\n'));
    const std::string count = std::to_string(pane->DroppedLines());
    EXPECT_NE(notice.find(count), std::string::npos) << notice;
    // Every line after the notice is whole, and the count is right: the
    // lines kept and the lines dropped are the lines appended.
    std::size_t kept = 0, p = notice.size() + 1;
    EXPECT_EQ(t.compare(p, 5, "line "), 0) << t.substr(p, 20);
    for (; p < t.size(); p = t.find('\n', p) + 1) ++kept;
    EXPECT_EQ(kept + pane->DroppedLines(), 42u);
    // One notice only, however often lines went.
    EXPECT_EQ(t.find(notice.substr(notice.find(count) + count.size()), notice.size()), std::string::npos);

    // A last line without its end stays whole.
    pane->AppendText(std::string(20000, 'y'));
    EXPECT_TRUE(Shown(pane).ends_with(std::string(20000, 'y')));
}

TEST_F(OutputPaneTest, TextToAndFromABuffer) {
    OOutputPane* pane = Make();
    pane->AppendText("old output\n");
    OTextBuffer in;
    in.AppendText("one\r\ntwo\n");
    pane->SetText(in);
    EXPECT_EQ(Shown(pane), "one\ntwo\n");
    EXPECT_EQ(fake.text_selection(pane->wnd), (NativeSel{8, 8}));
    EXPECT_EQ(fake.first_visible_line(pane->wnd), 2);
    pane->AppendText("three\n");
    OTextBuffer out;
    out.AppendText("stale");
    pane->GetText(out);
    EXPECT_EQ(out.Text(), "one\ntwo\nthree\n");
}

// Colours from [Colors] of the user's profile; black on white without
// them or with a value that is not three numbers.
TEST_F(OutputPaneTest, ColoursComeFromTheUsersProfile) {
    ScratchDir dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    const auto keep = [&](const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    };
    keep("ORVEX_WINDIR", dir.path());
    keep("USER", "pat");
    const std::string profile = dir.write("pat.ini", "[Colors]\nOutputText=10, 20,30\nOutputBackground=200,210\n");
    dir.write("orvex.ini", "[Users]\npat=" + profile + "\n");
    ov_state_reset();
    OOutputPane* pane = Make();
    EXPECT_EQ(fake.at(pane->wnd).fg, 0x0A141Eu);
    EXPECT_EQ(fake.at(pane->wnd).bg, 0xFFFFFFu);
    dir.write("pat.ini", "[Colors]\nOutputText=300,0,0\nOutputBackground=0,0,64\n");
    OOutputPane* second = Make();
    EXPECT_EQ(fake.at(second->wnd).fg, 0xFF0000u);
    EXPECT_EQ(fake.at(second->wnd).bg, 0x000040u);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else ::unsetenv(it->first.c_str());
    }
    ov_state_reset();
}

class MainItems : public ItemTest {};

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

// Keys typed while a line runs reach the field before the command ends
// (the command let the queued input through): they are the next line,
// whole, and the line that ran is gone.
TEST_F(MainItems, KeysTypedWhileALineRunsStayInTheField) {
    struct TypingFrame : FakeFrame {
        int ExecCommand(std::string_view text, std::uint32_t flags) override {
            (void)FakeFrame::ExecCommand(text, flags);
            shown_meanwhile = native().text(field);
            native().set_text(field, shown_meanwhile + "echo next");
            return 0;
        }
        NativeWnd field = 0;
        std::string shown_meanwhile;
    } typing;
    auto* col = new ORowColumn(root.get(), RC_VERTICAL);
    const std::unique_ptr<OCommandLine> cmd = std::make_unique<OCommandLine>(col, ADD_FILL_WIDTH);
    cmd->frame = &typing;
    typing.field = cmd->Field()->wnd;
    fake.set_text(typing.field, "copy $ ~/out/x");
    cmd->Accept();
    ASSERT_EQ(typing.commands_run, std::vector<std::string>{"copy $ ~/out/x"});
    EXPECT_EQ(typing.shown_meanwhile, "");
    EXPECT_EQ(fake.text(typing.field), "echo next");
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
