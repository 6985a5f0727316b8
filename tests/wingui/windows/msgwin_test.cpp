// The message window against the window system in memory: what the
// pager's display makes of it (reused or new, the five-window limit), what
// it shows of a message (header summary, Subject, title, body whole, the
// sender's picture checked against Debian's uncompface), how it follows its
// message when the folder is read again, and what a deletion does to it.
#include "wingui/windows/msgwin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "msgs/folder/folder_rec.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/sort.h"
#include "msgs/folder/folder_state.h"
#include "shell/front_end.h"
#include "shell/pager.h"
#include "shell/paths.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/items/bigedit.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/windows.h"
#include "wingui/windows/xface.h"

namespace {

// The face characters of a value compface made, or an empty string
// without the tool.
std::string compress_face(const std::string& picture_lines) {
    // A missing tool gives an empty string instead of a failure here; the tests assert on the
    // result and name the package that is needed.
    const std::string tool = find_tool("compface");
    if (tool.empty()) return {};
    return run_tool({tool}, picture_lines).output;
}

// A 48 x 48 test picture in compface's input form: a disc with two eyes.
std::string disc_picture() {
    std::string out;
    // Each of the 48 rows is written as three words of 16 pixels.
    for (int y = 0; y < XFACE_SIZE; ++y) {
        for (int k = 0; k < 3; ++k) {
            unsigned v = 0;
            for (int b = 0; b < 16; ++b) {
                // Word k holds the columns from k * 16 on, so the last bit of the last word is
                // column 2 * 16 + 15 = 47.
                const int x = k * 16 + b;
                // Two discs of radius 3 around (17, 18) and (31, 18), cut out of a disc of radius
                // 20 around (24, 24). Off the centre lines and uneven from top to bottom, they
                // make a picture turned upside down differ.
                const bool eye = (x - 17) * (x - 17) + (y - 18) * (y - 18) < 9 ||
                                 (x - 31) * (x - 31) + (y - 18) * (y - 18) < 9;
                const bool on = (x - 24) * (x - 24) + (y - 24) * (y - 24) < 400 && !eye;
                // Shifts the earlier pixels up, so the leftmost pixel of a word ends in its
                // highest bit.
                v = v * 2 + (on ? 1 : 0);
            }
            // Exactly enough: "0xFFFF," is seven characters, and the eighth is the terminating
            // null.
            char word[8];
            std::snprintf(word, sizeof word, "0x%04X,", v);
            out += word;
        }
        out += '\n';
    }
    return out;
}

// uncompface's answer for the value, as the hex of the 288 bytes the fake
// window system records for a picture of bits.
std::string uncompface_hex(const std::string& value) {
    const std::string tool = find_tool("uncompface");
    if (tool.empty()) return {};
    const ToolRun run = run_tool({tool}, value);
    // A failed run gives an empty string, which cannot match a decoded picture's 576 digits.
    if (run.status != 0) return {};
    std::string hex;
    // Steps over "0x" and its four digits to the next word. 144 words of four digits make the 576
    // digits of 288 bytes.
    for (size_t at = run.output.find("0x"); at != std::string::npos; at = run.output.find("0x", at + 6)) {
        // Lower case, because the hex it is compared with is written that way.
        for (char c : run.output.substr(at + 2, 4)) hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return hex;
}

// A message of the test's folder.
std::string message(const std::string& subject, const std::string& extra_headers, const std::string& body) {
    // The first line is the mbox separator. The extra headers must each end in a line end, since
    // the "\n" after them is the blank line that closes the headers; with no extra headers it
    // follows the Date line directly.
    return "From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: Sender <sender@example.com>\nSubject: " +
           subject + "\nDate: Mon, 1 Jan 2024 09:00:00 +0000\n" + extra_headers + "\n" + body + "\n";
}

// Runs the real commands against a main frame and remembers which window the pager was given, so a
// test can tell a reused window from a new one. The maker installed in SetUp holds a pointer to
// the fixture, so TearDown has to take it out again.
class MessageWindowTest : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        register_sort_commands();
        register_display_commands();
        windows_install();
        (void)MakeMain();
        pager_install_window_rows();
        // The window each display was given, to find it again.
        PagerWindowMakers& makers = pager_window_makers();
        // The capture copies the maker installed so far before the assignment replaces it. Calling
        // makers.message_window from inside the lambda would only call the lambda again, without
        // end.
        makers.message_window = [this, make = makers.message_window](bool pinned) {
            made_ = make(pinned);
            return made_;
        };
    }
    void TearDown() override {
        (void)pager_install_gui_table(nullptr);
        // The lambda refers to this fixture, which is about to go; the base class is taken down
        // last, as it was set up first.
        pager_window_makers().message_window = nullptr;
        GuiApiTest::TearDown();
    }

    // Message n displayed by the engine ("pinup" for a pinned window) as
    // a command of the main frame: the window it went to, or null when it
    // went to none.
    OMessageFrame* Display(int n, bool pinned = false) {
        // Cleared so that a display which reaches no window cannot return the one from an earlier
        // call.
        made_ = nullptr;
        // Tests count messages from 0 and commands from 1, so Display(3) runs "display 4".
        const std::string line = std::string(pinned ? "pinup " : "display ") + std::to_string(n + 1);
        if (gui_state().main_frame->ExecCommand(line, 0) != 0) return nullptr;
        // Gives null also when the maker refused to make a window, as at the limit of five.
        return dynamic_cast<OMessageFrame*>(made_);
    }
    static void CloseMessageWindows() {
        for (OFrame* f : frame_db().Frames(FT_MESSAGE)) (void)f->Close();
        // Closing leaves work in the deferred queue; running it here lets the next case start
        // without old windows.
        run_deferred();
    }
    // Opens a folder of the test's messages.
    void OpenFolder(const std::vector<std::string>& messages) {
        std::string text;
        for (const std::string& m : messages) text += m;
        // The counter gives every folder of a test a file of its own, so opening a second one does
        // not overwrite the first.
        const std::string path = dir.write("msgs" + std::to_string(++folders_), text);
        ASSERT_EQ(cmd_line("folder " + path, nullptr), 0) << pane;
        // The fixture, the main frame and the frame database each hold the folder. All three must
        // be the new one, because Display runs its command through the main frame.
        folder = folder_state().current_folder;
        gui_state().main_frame->folder = folder;
        frame_db().folder = folder;
    }
    // A failed assertion here leaves only this helper, not the test that called it, so the test
    // goes on after a command that failed.
    void Run(const std::string& line) { ASSERT_EQ(cmd_line(line, nullptr), 0) << pane; }
    // The order matters: the window may already be gone, and IsDeleted has to rule that out before
    // IsShown is called on it.
    static bool Live(OMessageFrame* f) { return !OFrame::IsDeleted(f) && f->IsShown(); }
    std::string Text(WinItem* item) { return item && item->GetWnd() ? fake.at(item->GetWnd()).text : "<none>"; }
    std::string Title(OMessageFrame& f) { return fake.at(f.GetWnd()).text; }

    int folders_ = 0;
    // The window the pager was last given, set by the maker in SetUp. A reused window passes
    // through that maker too, which is how Display can return it.
    OPagerFrame* made_ = nullptr;
};

TEST_F(MessageWindowTest, AtMostFiveMessageWindowsExistAtOneTime) {
    std::vector<OMessageFrame*> made;
    for (int i = 0; i < 5; ++i) {
        // Pinned, so each display needs a window of its own instead of reusing the one before.
        made.push_back(Display(i % 5, true));
        ASSERT_NE(made.back(), nullptr) << i;
    }
    // Forgets earlier boxes, so the comparison below sees those of the sixth display alone.
    fake.boxes.clear();
    EXPECT_EQ(Display(0, true), nullptr);
    EXPECT_EQ(fake.boxes, std::vector<std::string>{"Orvex 4.0 - Error|Only 5 Message Frames can be active at one time."});
    EXPECT_EQ(frame_db().Frames(FT_MESSAGE).size(), 5u);
    // A closed window no longer counts, at once.
    (void)made[2]->Close();
    // The deferred queue has not run since the Close, so a window waiting for its deletion must
    // not count towards the limit.
    EXPECT_NE(Display(1, true), nullptr);
}

TEST_F(MessageWindowTest, ADisplayReusesTheFoldersReusableWindowButNeverAPinnedOne) {
    struct Case {
        const char* name;
        bool first_pinned;
        bool moved_out;   // the first window moved out of the main window
        bool second_pinned;
        // Whether the second display must land in the first window.
        bool same;
    } cases[] = {
        {"reusable, then reusable", false, false, false, true},
        {"reusable, then a pinned display", false, false, true, false},
        {"pinned, then reusable", true, false, false, false},
        {"reusable moved out, then reusable", false, true, false, false},
    };
    for (const Case& c : cases) {
        OMessageFrame* first = Display(0, c.first_pinned);
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(first->IsPinned(), c.first_pinned) << c.name;
        // A reusable window starts inside the main window and a pinned one outside it.
        EXPECT_EQ(first->IsMdiChild(), !c.first_pinned) << c.name;
        if (c.moved_out) {
            ASSERT_TRUE(first->SetTopLevel(true)) << c.name;
            // Moving a window out pins it as well, which is why the next display has to make a new
            // one.
            EXPECT_TRUE(first->IsPinned()) << c.name;
        }
        OMessageFrame* second = Display(3, c.second_pinned);
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(second == first, c.same) << c.name;
        // message_number counts from 0, like the argument of Display.
        EXPECT_EQ(second->message_number, 3) << c.name;
        if (!c.same) {
            EXPECT_EQ(first->message_number, 0) << c.name << ": the first keeps its message";
        }
        CloseMessageWindows();
    }
}

TEST_F(MessageWindowTest, AutopinupMakesEveryMessageWindowTopLevel) {
    Run("set autopinup=message");
    OMessageFrame* f = Display(0);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->IsMdiChild());
    // This is where the setting differs from SetTopLevel: a window that was created outside the
    // main window is not pinned by that, so the next display still finds it.
    EXPECT_FALSE(f->IsPinned()) << "top-level, and still reused";
    EXPECT_EQ(Display(1), f);
}

TEST_F(MessageWindowTest, ShowsTheHeaderSummarySubjectTitleAndTheWholeBody) {
    // The doubled backslash sends a backslash and an "n" to the command line; the header format
    // turns them into the line break.
    Run("set msg_win_hdr_fmt='From: %f\\nTo: %t'");
    // Far past 1 MB: the window shows every byte of it.
    std::string body;
    while (body.size() < 3 * 1024 * 1024) body += "A line of the body, " + std::to_string(body.size()) + "\n";
    OpenFolder({message("first", "", "one"), message("Grüße aus Köln", "To: you@example.com\n", body)});
    OMessageFrame* f = Display(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Text(f->header_pane), "From: Sender <sender@example.com>\nTo: you@example.com");
    // The pane is as high as the summary has lines.
    EXPECT_EQ(f->header_pane->visible_lines, 2);
    EXPECT_EQ(Text(f->subject_line), "Subject: Grüße aus Köln");
    EXPECT_EQ(Title(*f), abbrev_path(folder->mf_name) + " - Grüße aus Köln");
    const std::string& shown = fake.at(f->body->GetWnd()).text;
    // The text pane holds something ahead of the body, so it must be longer than the body alone;
    // where the body starts is searched for.
    EXPECT_GT(shown.size(), body.size());
    const size_t at = shown.find(body);
    ASSERT_NE(at, std::string::npos) << "the body is shown whole";
    // At most two characters may follow, which leaves room for line ends but not for other text.
    EXPECT_LE(shown.size() - (at + body.size()), 2u) << "and nothing after it";
    // The selection is the text of a message number counted from 1, so message_number 1 reads "2".
    EXPECT_EQ(f->GetSelection(), "2");
    EXPECT_EQ(gui_state().main_frame->GetSelection(), "2") << "the main frame shows the same folder";
    EXPECT_EQ(f->focus_item, f->body);
}

TEST_F(MessageWindowTest, TheSubjectGoesIntoTheAlternateFieldWithAlternateMessage) {
    Run("set alternate_message");
    OMessageFrame* f = Display(2);
    ASSERT_NE(f, nullptr);
    // Only one of the two subject rows exists in a window: with the setting on, the plain line is
    // not made.
    EXPECT_EQ(f->subject_line, nullptr);
    ASSERT_NE(f->alt_subject, nullptr);
    // The field holds the bare subject, without the "Subject: " that the plain line puts in front.
    EXPECT_EQ(Text(f->alt_subject->field), "charlie");
    EXPECT_NE(f->FindPane(MSGWIN_ID_SUBJECT), nullptr) << "the pane \"subject\" is the alternate row";
}

TEST_F(MessageWindowTest, ChangingTheHeaderFormatRedrawsEveryShownWindow) {
    // Both are pinned, since a second reusable display would land in the first window.
    OMessageFrame* a = Display(1, true);
    OMessageFrame* b = Display(4, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Setting the variable must redraw by itself: no display and no update of the frames comes
    // between it and the checks.
    Run("set msg_win_hdr_fmt='About %s\\nfrom %a'");
    EXPECT_EQ(Text(a->header_pane), "About delta\nfrom sender@example.com");
    EXPECT_EQ(Text(b->header_pane), "About alpha\nfrom sender@example.com");
    EXPECT_EQ(a->header_pane->visible_lines, 2);
    Run("set msg_win_hdr_fmt='%s'");
    EXPECT_EQ(Text(a->header_pane), "delta");
    // The pane shrinks again when the format goes from two lines to one.
    EXPECT_EQ(a->header_pane->visible_lines, 1);
}

TEST_F(MessageWindowTest, TheWindowFollowsItsMessageWhenTheFolderIsSorted) {
    // echo delta charlie bravo alpha: "delta" is message 2, and 4 after
    // sorting by subject.
    OMessageFrame* f = Display(1);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Text(f->subject_line), "Subject: delta");
    Run("sort s");
    // Run goes straight to the command line, so the test itself tells the frames that a command
    // has run.
    frame_db().UpdateAll(UB_COMMAND_RAN);
    ASSERT_TRUE(Live(f));
    // Sorted, the folder reads alpha, bravo, charlie, delta, echo. The window must follow "delta"
    // from index 1 to index 3 and not stay with the position.
    EXPECT_EQ(f->message_number, 3);
    EXPECT_EQ(f->GetSelection(), "4");
    EXPECT_EQ(Text(f->subject_line), "Subject: delta");
}

TEST_F(MessageWindowTest, ADeletedMessageStaysIsReplacedOrItsWindowGoes) {
    // What may become of the window once its message is deleted; next_displayed means the same
    // window goes on to the following message.
    enum Outcome { stays, closed, minimised, next_displayed };
    struct Case {
        const char* name;
        const char* settings;   // set before the display
        bool pinned;
        // Index of the message to display. The folder has five, so 4 is the last one and autoprint
        // finds nothing after it.
        int shown;
        Outcome outcome;
        bool no_more;           // "No more messages." in the status line
    } cases[] = {
        {"show_deleted keeps it", "set show_deleted", false, 1, stays, false},
        {"without show_deleted it closes", "unset show_deleted", false, 1, closed, false},
        {"autodismiss closes it", "set show_deleted autodismiss=message", false, 1, closed, false},
        {"autodismiss of other windows keeps it", "set show_deleted autodismiss=compose", false, 1, stays, false},
        {"autoiconify minimises a top-level one", "set show_deleted autoiconify=message autopinup=message", false, 1,
         minimised, false},
        {"a pinned one closes at once", "set show_deleted", true, 1, closed, false},
        {"autoprint displays the next", "set show_deleted autoprint", false, 1, next_displayed, false},
        {"autoprint at the last message", "set show_deleted autoprint", false, 4, stays, true},
        {"autoprint at the last message, then dismissed", "set autoprint", false, 4, closed, true},
    };
    for (const Case& c : cases) {
        // Clears what the previous case set, since the settings are global and would add up.
        Run("unset show_deleted autodismiss autoiconify autoprint autopinup");
        Run(c.settings);
        // Every case deletes a message of the same folder, so the earlier deletion is taken back
        // first.
        Run("undelete *");
        // Otherwise a "No more messages." left from an earlier case would count for this one.
        gui_state().api.status_text.clear();
        OMessageFrame* f = Display(c.shown, c.pinned);
        ASSERT_NE(f, nullptr) << c.name;
        f->MakeCurrent();
        // Run as a command of the message window itself, not of the main frame.
        ASSERT_EQ(f->ExecCommand("delete " + std::to_string(c.shown + 1), 0), 0) << c.name;
        switch (c.outcome) {
        case stays:
            EXPECT_TRUE(Live(f)) << c.name;
            // EXPECT_TRUE does not stop the test, so this keeps it from reading a window that is
            // gone.
            if (Live(f)) {
                EXPECT_EQ(f->message_number, c.shown) << c.name;
            }
            break;
        case closed: EXPECT_FALSE(Live(f)) << c.name; break;
        case minimised:
            // Minimised is not closed: the frame has to stay alive with its native window.
            EXPECT_FALSE(OFrame::IsDeleted(f)) << c.name;
            if (!OFrame::IsDeleted(f)) {
                EXPECT_TRUE(fake.at(f->GetWnd()).minimized) << c.name;
            }
            break;
        case next_displayed:
            // Displayed in the same window, and read.
            EXPECT_TRUE(Live(f)) << c.name;
            if (Live(f)) {
                EXPECT_EQ(f->message_number, c.shown + 1) << c.name;
            }
            // Going on to the next message must also mark it read, as an ordinary display would.
            EXPECT_FALSE(folder->mf_msgs[static_cast<size_t>(c.shown + 1)].m_flags & UNREAD) << c.name;
            break;
        }
        // Compares two truth values, so a case that expects no such text fails when the text
        // appears.
        EXPECT_EQ(gui_state().api.status_text == "No more messages.", c.no_more) << c.name;
        CloseMessageWindows();
    }
}

TEST_F(MessageWindowTest, StateQueriesAnswerForTheShownMessage) {
    OMessageFrame* f = Display(0);
    ASSERT_NE(f, nullptr);
    // Kind 0 answers 1 on the first message, kind 1 on the last, and kind 2 only for a top-level
    // window, which this one becomes after the loop.
    struct Case {
        int shown;
        int kind;
        int answer;
    } cases[] = {
        {0, 0, 1}, {0, 1, 0}, {4, 0, 0}, {4, 1, 1}, {2, 2, 0}, {2, 3, 0},
    };
    for (const Case& c : cases) {
        f->ShowMessage(c.shown);
        EXPECT_EQ(f->MoveMessage(c.kind), c.answer) << c.shown << " kind " << c.kind;
    }
    ASSERT_TRUE(f->SetTopLevel(true));
    EXPECT_EQ(f->MoveMessage(2), 1);
}

TEST_F(MessageWindowTest, AFolderWithoutMessagesClosesItsWindow) {
    OMessageFrame* f = Display(0);
    ASSERT_NE(f, nullptr);
    // The deletion only marks the messages; after the update that follows the folder has none left
    // to show.
    Run("delete *");
    (void)cmd_line("update", nullptr);
    frame_db().UpdateAll(UB_COMMAND_RAN);
    EXPECT_FALSE(Live(f));
}

TEST_F(MessageWindowTest, MessagePanesNamesThePanesThatShowWhileTheWindowIsOpen) {
    OMessageFrame* f = Display(0);
    ASSERT_NE(f, nullptr);
    const auto shown = [&] {
        std::string out;
        // The table of panes ends with an entry whose name is null.
        for (const PaneName* p = f->pane_names; p->name; ++p) {
            WinItem* pane = f->FindPane(p->item_id);
            // A pane counts as shown only with both flags set.
            if (pane && (pane->flags & WI_VISIBLE) && (pane->flags & WI_MANAGED))
                out += std::string(out.empty() ? "" : " ") + p->name;
        }
        return out;
    };
    EXPECT_EQ(shown(), "toolbar folder headers subject body action_area status_bar");
    // Commas and blanks both separate the names. The result keeps the order of the window's own
    // table, so "body,subject" shows as "subject body", and the open window changes without a new
    // display.
    Run("set message_panes=body,subject");
    EXPECT_EQ(shown(), "subject body");
    Run("set message_panes='headers body status_bar'");
    EXPECT_EQ(shown(), "headers body status_bar");
}

TEST_F(MessageWindowTest, TheBodysRightMarginIsWrapcolumn) {
    // Zero and a value that is no number both give the default of 72, the same as an unset
    // variable.
    struct Case {
        const char* setting;
        int margin;
    } cases[] = {
        {"unset wrapcolumn", 72}, {"set wrapcolumn=60", 60}, {"set wrapcolumn=0", 72}, {"set wrapcolumn=wide", 72},
    };
    for (const Case& c : cases) {
        Run(c.setting);
        EXPECT_EQ(MessageBodyMargin(), c.margin) << c.setting;
        // A new window's body wraps there, with the text 5 pixels inside
        // its border.
        OMessageFrame* f = Display(0, true);
        // Pinned, so every setting is tested on a newly made window.
        ASSERT_NE(f, nullptr) << c.setting;
        EXPECT_EQ(f->body->GetOption("RightMargin"), c.margin) << c.setting;
        const NativeFake::Window& w = fake.at(f->body->GetWnd());
        EXPECT_EQ(w.wrap, c.margin) << c.setting;
        EXPECT_EQ(std::vector<int>(std::begin(w.margins), std::end(w.margins)), (std::vector<int>{5, 5, 5, 5}));
        EXPECT_TRUE(w.read_only) << c.setting;
        CloseMessageWindows();
    }
}

TEST_F(MessageWindowTest, ColoursComeFromTheUsersProfile) {
    const std::string ini = dir.write("user.ini",
                                      "[Colors]\nMessageBodyText=255,0,0\nMessageBodyBackground=0,0,128\n"
                                      "MessageHeadersText=1,2\nMessageSubjectBackground=10,20,30\n");
    // Set before the display, so that the window finds these colours when it is made.
    gui_state().user_ini_path = ini;
    OMessageFrame* f = Display(0);
    ASSERT_NE(f, nullptr);
    // The three numbers are red, green and blue, from the high byte down: 10,20,30 becomes
    // 0x0A141E.
    EXPECT_EQ(fake.at(f->body->GetWnd()).fg, 0xFF0000u);
    EXPECT_EQ(fake.at(f->body->GetWnd()).bg, 0x000080u);
    EXPECT_EQ(fake.at(f->header_pane->GetWnd()).fg, 0x000000u) << "a malformed value gives the default";
    // The file does not name this colour, so the default applies here as well.
    EXPECT_EQ(fake.at(f->header_pane->GetWnd()).bg, 0xFFFFFFu);
    EXPECT_EQ(fake.at(f->subject_line->GetWnd()).bg, 0x0A141Eu);
}

// --- the sender's picture ---------------------------------------------------

TEST_F(MessageWindowTest, TheFaceShowsInPlaceOfTheStatusLineWhenItDecodes) {
    const std::string face = compress_face(disc_picture());
    ASSERT_FALSE(face.empty()) << "compface (Debian's compface package) is needed";
    // compface folds its answer in lines that begin with a blank, as a
    // header continues.
    std::string folded = face;
    while (!folded.empty() && folded.back() == '\n') folded.pop_back();
    const std::string expected = uncompface_hex(face);
    // A picture of 48 x 48 bits is 288 bytes, at two digits each.
    ASSERT_EQ(expected.size(), 2u * 288u);
    // One character past the longest value that is accepted.
    std::string too_long(XFACE_MAX_VALUE + 1, 'a');
    // The literal with the control character is split in two because \x takes every hexadecimal
    // digit that follows, and "def" would be read as part of it.
    struct Case {
        const char* name;
        std::string headers;
        bool shown;
    } cases[] = {
        {"a face", "X-Face:" + folded + "\n", true},
        {"no face", "", false},
        {"a control character", "X-Face: abc\x01" "def\n", false},
        {"too long a value", "X-Face: " + too_long + "\n", false},
        {"blanks only", "X-Face:    \n", false},
    };
    std::vector<std::string> msgs;
    // The messages are made in the order of the cases, so index i names the case and its message
    // alike.
    for (const Case& c : cases) msgs.push_back(message(c.name, c.headers, "body"));
    OpenFolder(msgs);
    OMessageFrame* f = Display(0);
    ASSERT_NE(f, nullptr);
    // Every message in turn in the same window, so a picture also goes
    // away again.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        f->ShowMessage(static_cast<int>(i));
        // Exactly one of the two shows: the picture when the value decodes, the status line
        // otherwise.
        EXPECT_EQ((f->face->flags & WI_VISIBLE) != 0, c.shown) << c.name;
        EXPECT_EQ((f->status_line->flags & WI_VISIBLE) != 0, !c.shown) << c.name;
        const NativeImage shown = fake.at(f->face->GetWnd()).image;
        // An image of 0 means none, so a picture left over from the message before would fail
        // here.
        EXPECT_EQ(shown != 0, c.shown) << c.name;
        if (c.shown && shown) {
            ASSERT_TRUE(fake.images.count(shown)) << c.name;
            EXPECT_EQ(fake.images[shown].path, "bits 48x48 " + expected) << c.name;
        }
    }
}

TEST(XFaceDecode, AgreesWithUncompfaceAndRefusesWhatIsNoFace) {
    const std::string face = compress_face(disc_picture());
    ASSERT_FALSE(face.empty()) << "compface (Debian's compface package) is needed";
    const std::optional<XFaceBits> bits = decode_xface(face);
    ASSERT_TRUE(bits);
    std::string hex;
    for (std::uint8_t b : *bits) {
        // Room for two digits and the terminating null.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_EQ(hex, uncompface_hex(face));
    // The library writes 1,056 characters whatever it is given: a short
    // value must not make a short buffer.
    EXPECT_TRUE(decode_xface("!"));
    // The explicit length of 5 keeps the null character and what follows it; without it the string
    // would end at "ab" and test something else.
    const std::string refused[] = {
        "", " \t\r\n", "ab\x7f", std::string("ab\0cd", 5), std::string(XFACE_MAX_VALUE + 1, '~'),
        // More face characters than the library's number holds.
        std::string(1500, '~'),
    };
    // A failure reports the length, since several of these values are blank, unprintable or very
    // long.
    for (const std::string& v : refused) EXPECT_FALSE(decode_xface(v)) << v.size();
}

}  // namespace
