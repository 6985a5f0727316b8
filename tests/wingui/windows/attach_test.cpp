// The attachments of compose and message windows against the window system
// in memory: what the attachment area shows of a composition's files and of
// a received message's parts (the multipart top part left out, cells kept
// for longer lists), what adding a file answers, parts saved byte for byte
// as they decode, and parts with hostile names written only inside the
// directory named for them.
#include "wingui/windows/attach.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "compat/tempfile.h"
#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/detach.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/mail_cmd.h"
#include "msgs/compose/composition.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "shell/pager.h"
#include "wingui/items/scrolled.h"
#include "wingui/items/static.h"
#include "wingui/windows/attarea.h"
#include "wingui/windows/atticon.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/msgwin.h"
#include "wingui/windows/windows.h"
#include "wingui/windows/windows_state.h"

#include "wingui/windows/attach_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every byte value once, and its base64 form.
std::string all_bytes() {
    // The result holds a zero byte at the front, so it has to be compared by length as a
    // std::string; read as a C string it would be empty.
    std::string s;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}
// Each line ends in a newline, the last one too. That matters where a part is saved with the
// encoding "None": the file must then equal this text, last newline included.
constexpr const char kAllBytesBase64[] =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
    "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\n"
    "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\n"
    "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\n"
    "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\n";

// One part of a test message: its type, the name its sender gave it, and
// its body as sent with its transfer encoding.
struct Part {
    // May carry parameters of its own, such as "text/plain; charset=utf-8"; mime_message appends
    // the name parameter behind them.
    std::string type;
    // Left empty, the part gets neither a name parameter nor a Content-Disposition line.
    std::string name;
    std::string encoding;  // "" for none
    // Goes into the message unchanged. Nothing here encodes it, so whoever fills a Part must keep
    // this text in step with the encoding field.
    std::string sent;
};

// The body is the same whatever the name, so a test can compare any saved copy with all_bytes().
Part binary_part(const std::string& name) { return {"application/octet-stream", name, "base64", kAllBytesBase64}; }

// Builds one mbox entry: the "From " line opens it and the blank line at the end closes it, so
// OpenFolder can join several of them into one folder file.
std::string mime_message(const std::string& subject, const std::vector<Part>& parts) {
    std::string m = "From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: Sender <sender@example.com>\nSubject: " +
                    subject +
                    "\nDate: Mon, 1 Jan 2024 09:00:00 +0000\nMIME-Version: 1.0\n"
                    "Content-Type: multipart/mixed; boundary=\"=-b0und-=\"\n\n";
    for (const Part& p : parts) {
        m += "--=-b0und-=\nContent-Type: " + p.type;
        // The name stands between quotes and is not escaped. A blank or a semicolon stays part of
        // the name, as in "x; set pwned=1", but a name holding a quote or a backslash would need
        // escaping first.
        if (!p.name.empty()) m += "; name=\"" + p.name + "\"";
        m += "\n";
        if (!p.name.empty()) m += "Content-Disposition: attachment; filename=\"" + p.name + "\"\n";
        if (!p.encoding.empty()) m += "Content-Transfer-Encoding: " + p.encoding + "\n";
        // The first newline ends the part's headers. The last one is the line end that counts
        // towards the next boundary, so "Some notes.\n" keeps its own newline and a body sent
        // without one gains none.
        m += "\n" + p.sent + "\n";
    }
    return m + "--=-b0und-=--\n\n";
}

// Has no MIME headers, which makes it the message for which the area must show no attachments.
std::string plain_message(const std::string& subject) {
    return "From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: sender@example.com\nSubject: " + subject +
           "\n\nJust text.\n\n";
}

// The names of the entries of a directory.
std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> out;
    // With the error code given, a directory that cannot be opened yields an empty set and not an
    // exception.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

// A name fit to be a file made from a sender's name.
::testing::AssertionResult safe_file_name(const std::string& name) {
    // The empty name must be ruled out first, since front() on an empty string is undefined.
    if (name.empty() || name == "." || name == "..") return ::testing::AssertionFailure() << "empty name";
    if (name.front() == '.') return ::testing::AssertionFailure() << "leading .";
    // Counts bytes, not characters. The long name of the hostile test, 296 letters and ".bin", has
    // 300 and would fail here if it were used uncut. A leading "-" is accepted, as in "-rf".
    if (name.size() > 255) return ::testing::AssertionFailure() << name.size() << " bytes";
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and be taken
    // for control characters below 0x20.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return ::testing::AssertionFailure() << "byte " << int(c);
    return ::testing::AssertionSuccess();
}

// Tests call OpenFolder first and then Display, which counts messages from 0 in the order they
// were passed to OpenFolder.
class AttachWindowTest : public AttachWindowsFixture {
protected:
    // A folder of the messages, opened in the main frame.
    void OpenFolder(const std::vector<std::string>& messages) {
        std::string text;
        for (const std::string& m : messages) text += m;
        // The counter gives each folder of a test its own file, so opening a second one does not
        // overwrite the file behind the first.
        const std::string path = dir.write("msgs" + std::to_string(++folders_), text);
        ASSERT_EQ(cmd_line("folder " + path, nullptr), 0) << pane;
        // The main frame and frame_db are pointed at the folder the command has just made current,
        // because Display runs its command through the main frame.
        folder = folder_state().current_folder;
        gui_state().main_frame->folder = folder;
        frame_db().folder = folder;
    }
    // Message n displayed in a message window.
    OMessageFrame& Display(int n) {
        // The fixture's message_window maker stores the frame here during the command. Clearing it
        // first keeps a frame from an earlier call from passing for the result of this one.
        made_ = nullptr;
        // The command counts messages from 1, so Display(0) runs "display 1". The check is an
        // EXPECT because ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(gui_state().main_frame->ExecCommand("display " + std::to_string(n + 1), 0), 0) << pane;
        auto* f = dynamic_cast<OMessageFrame*>(made_);
        EXPECT_NE(f, nullptr);
        return *f;
    }
    std::string Text(const WinItem* item) { return item && item->GetWnd() ? fake.at(item->GetWnd()).text : "<none>"; }
    // The visible cells' buttons of an area.
    static std::vector<OAttachIconButton*> Shown(const OAttachArea& area) {
        // CellCount() includes cells that are kept but hidden, so the number of attachments on
        // show has to come from the visible flag of each cell.
        std::vector<OAttachIconButton*> out;
        for (int i = 0; i < area.CellCount(); ++i)
            if (OAttachIconButton* b = area.GetIconButton(i); b && (b->cell->flags & WI_VISIBLE)) out.push_back(b);
        return out;
    }
    // mkdir fails on a directory that exists, so each name can be used once per test.
    std::string NewDir(const std::string& name) const {
        const std::string d = dir.path() + "/" + name;
        EXPECT_EQ(mkdir(d.c_str(), 0700), 0);
        return d;
    }

    int folders_ = 0;
};

TEST_F(AttachWindowTest, TheMessageAreaShowsTheTopLevelPartsButNotTheMultipartItself) {
    OpenFolder({plain_message("plain"),
                mime_message("two", {binary_part("report.bin"), {"text/plain", "notes.txt", "", "Some notes.\n"}})});
    struct Case {
        int msg;
        const char* label;
        // The two lists run in parallel, one entry for each cell expected. A part sent without a
        // transfer encoding is shown as "None".
        std::vector<std::string> types, encodings;
    } cases[] = {
        {0, "Attachments: 0", {}, {}},
        {1, "Attachments: 2", {"application/octet-stream", "text/plain"}, {"base64", "None"}},
    };
    for (const Case& c : cases) {
        OMessageFrame& f = Display(c.msg);
        ASSERT_NE(f.attach_area, nullptr);
        EXPECT_EQ(Text(f.attach_area->label), c.label) << c.msg;
        const std::vector<OAttachIconButton*> shown = Shown(*f.attach_area);
        // Has to be an ASSERT: the loop below uses the same index for the shown cells and for the
        // expected lists, and would run past the end of the lists if the area showed more.
        ASSERT_EQ(shown.size(), c.types.size()) << c.msg;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->type, c.types[i]) << c.msg << " " << i;
            EXPECT_EQ(shown[i]->encoding, c.encodings[i]) << c.msg << " " << i;
            // In a message window the cell carries a bare file name made from the sender's name,
            // while a compose window's cell carries the whole path of the user's file.
            EXPECT_TRUE(safe_file_name(shown[i]->file_name)) << shown[i]->file_name;
        }
        EXPECT_EQ(f.GetAttachmentCount(), static_cast<int>(c.types.size())) << c.msg;
        EXPECT_EQ(f.MoveMessage(3), c.types.empty() ? 0 : 1) << c.msg;
        EXPECT_TRUE(f.IsReadOnly());
    }
    // The ids of the area's items are the window's own.
    OMessageFrame& f = Display(1);
    EXPECT_EQ(f.attach_area->outer->id, 80);
    EXPECT_EQ(f.attach_area->label->id, 81);
    EXPECT_EQ(f.attach_area->scroller->id, 82);
}

TEST_F(AttachWindowTest, AShorterListHidesTheCellsItLeavesAndALongerOneTakesThemAgain) {
    const auto parts = [](int n) {
        std::vector<Part> p;
        for (int i = 0; i < n; ++i) p.push_back(binary_part("file" + std::to_string(i) + ".bin"));
        return p;
    };
    // The longest list comes first, so all seven cells exist before the shorter ones are shown.
    OpenFolder({mime_message("seven", parts(7)), mime_message("five", parts(5)), mime_message("six", parts(6))});
    OMessageFrame& f = Display(0);
    OAttachArea& area = *f.attach_area;
    EXPECT_EQ(Shown(area).size(), 7u);
    // The pointers are remembered so that later steps can tell a cell that was kept from a new one
    // in the same place.
    std::vector<ORowColumn*> cells;
    for (int i = 0; i < area.CellCount(); ++i) cells.push_back(area.GetIconButton(i)->cell);
    // From seven to five, cells 5 and 6 are hidden; at six, cell 5 comes back and 6 stays hidden;
    // at seven, all are visible again.
    struct Step {
        int msg;
        std::size_t shown;
    } steps[] = {{1, 5}, {2, 6}, {0, 7}};
    for (const Step& s : steps) {
        ASSERT_EQ(&Display(s.msg), &f) << "the reusable window shows the next display";
        EXPECT_EQ(Text(area.label), "Attachments: " + std::to_string(s.shown)) << s.msg;
        EXPECT_EQ(Shown(area).size(), s.shown) << s.msg;
        EXPECT_EQ(area.CellCount(), 7) << s.msg << ": cells are kept, never made anew";
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(area.GetIconButton(i)->cell, cells[static_cast<std::size_t>(i)]) << s.msg << " " << i;
            EXPECT_EQ((cells[static_cast<std::size_t>(i)]->flags & WI_VISIBLE) != 0, i < static_cast<int>(s.shown))
                << s.msg << " " << i;
        }
    }
}

TEST_F(AttachWindowTest, AddingAFileAnswersWhatBecameOfIt) {
    OComposeFrame& f = Compose();
    const std::string text = dir.write("notes for you.txt", "plain words\n");
    const std::string dashed = dir.write("-rf", "not an option\n");
    const std::string folder_dir = NewDir("a folder");
    // The cases share one composition and their order counts: the last one attaches the path of
    // the first again, and only because that file is still attached is there a question to cancel.
    struct Case {
        const char* name;
        std::string path;
        std::vector<int> answers;  // to the questions on the way
        AddAttachmentResult::Kind kind;
    } cases[] = {
        {"a name with blanks", text, {}, AddAttachmentResult::added},
        {"a name beginning with -", dashed, {}, AddAttachmentResult::added},
        {"no such file", dir.path() + "/missing.txt", {}, AddAttachmentResult::failed},
        {"a directory", folder_dir, {}, AddAttachmentResult::failed},
        {"attached again, the question cancelled", text, {ID_CANCEL}, AddAttachmentResult::cancelled},
    };
    for (const Case& c : cases) {
        // Answers are queued before the call, since the question is asked and answered inside it.
        for (int a : c.answers) fake.box_answers.push_back(a);
        AttachmentInfo info;
        const AddAttachmentResult r = f.AddAttachmentFile(c.path, info);
        EXPECT_EQ(r.kind, c.kind) << c.name << ": " << r.error;
        // Only a failure carries an error text. A cancelled question leaves it empty, as success
        // does.
        EXPECT_EQ(r.error.empty(), c.kind != AddAttachmentResult::failed) << c.name;
        EXPECT_EQ(info.attachment != nullptr, c.kind == AddAttachmentResult::added) << c.name;
        // Drops an answer that no question used up, which would otherwise be given in the next
        // case.
        fake.box_answers.clear();
    }
    // The area shows both files by their whole paths; plain text is
    // "text/plain", with the encoding its type sends it in, or "None".
    struct Shows {
        // The empty line of the first pass keeps the types as loaded; the second pass applies an
        // ENCODE line that changes what text/plain is sent as.
        const char* types_line;
        const char* encoding;
    } shows[] = {{"", "quoted-printable"}, {"ENCODE text/plain None", "None"}};
    for (const Shows& c : shows) {
        if (*c.types_line) apply_attach_types_line(c.types_line);
        // The composition is the same in both passes, so the new encoding can appear only if the
        // update works it out again from the types.
        f.UpdateDisplay(UB_ATTACHMENTS);
        EXPECT_EQ(Text(f.attach_area->label), "Attachments: 2");
        const std::vector<OAttachIconButton*> shown = Shown(*f.attach_area);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0]->file_name, text);
        EXPECT_EQ(shown[1]->file_name, dashed);
        EXPECT_EQ(shown[0]->type, "text/plain");
        EXPECT_EQ(shown[0]->encoding, c.encoding) << c.types_line;
    }
    // The ENCODE line was applied through a free function and not to this frame, so the types are
    // loaded again before the test goes on.
    reload_attach_types();
    EXPECT_FALSE(f.IsReadOnly());
    EXPECT_EQ(f.attach_area->outer->id, 50);

    // Removed, the attachment's cell goes with it and the next takes its
    // place.
    f.RemoveAttachment("1");
    // The two calls count differently: RemoveAttachment takes "1" for the first attachment of the
    // composition, RemoveAttachmentIcon takes 0 for its cell. Both are needed to bring record and
    // area into step.
    f.RemoveAttachmentIcon(0, true);
    EXPECT_EQ(f.GetAttachmentCount(), 1);
    // The cell is really gone here, unlike in a message window, where a shorter list only hides
    // it.
    ASSERT_EQ(f.attach_area->CellCount(), 1);
    EXPECT_EQ(f.attach_area->GetIconButton(0)->file_name, dashed);
    EXPECT_EQ(f.attach_area->GetIconButton(1), nullptr);
    // A refresh from the composition must agree with the removal and not bring the cell back.
    f.UpdateDisplay(UB_ATTACHMENTS);
    EXPECT_EQ(Text(f.attach_area->label), "Attachments: 1");
    EXPECT_EQ(f.attach_area->CellCount(), 1);

    // Frames that hold no composition take no file.
    OpenFolder({plain_message("one")});
    OMessageFrame& m = Display(0);
    AttachmentInfo info;
    EXPECT_EQ(m.AddAttachmentFile(text, info).kind, AddAttachmentResult::unsupported);
    EXPECT_FALSE(m.SaveAttachment(0, dir.path() + "/none"));
    // Checked before the close as well, so that the disabled button further down is known to come
    // from closing.
    EXPECT_TRUE(fake.is_enabled(f.attach_area->GetIconButton(0)->GetWnd()));
    ASSERT_EQ(f.Close(0), 1);
    // The frame object is still used after Close: its composition is gone, so it takes no file,
    // its label falls to 0, and the cell that remains is disabled.
    EXPECT_EQ(f.AddAttachmentFile(text, info).kind, AddAttachmentResult::unsupported);
    EXPECT_EQ(Text(f.attach_area->label), "Attachments: 0");
    EXPECT_FALSE(fake.is_enabled(f.attach_area->GetIconButton(0)->GetWnd()));
}

TEST_F(AttachWindowTest, TheTypeComesFromTheWholeExtensionElseFromTheContent) {
    OComposeFrame& f = Compose();
    // In the first case the extension wins over the content, as the bytes are no JPEG image. The
    // last two share an unknown extension and differ only in content, so the content has to
    // decide.
    struct Case {
        const char* name;
        std::string bytes;
        // Plain text is recorded as "text", though the area shows it as "text/plain".
        const char* type;  // as the record has it
    } cases[] = {
        {"photo.jpeg", all_bytes(), "image/jpeg"},
        {"page.html", "<p>hi</p>\n", "text/html"},
        {"notes.txt", "words\n", "text"},
        {"words.unknownext", "only words\n", "text"},
        {"blob.unknownext", all_bytes(), "application/octet-stream"},
    };
    for (const Case& c : cases) {
        AttachmentInfo info;
        ASSERT_EQ(f.AddAttachmentFile(dir.write(c.name, c.bytes), info).kind, AddAttachmentResult::added) << c.name;
        EXPECT_EQ(info.type, c.type) << c.name;
    }
}

TEST_F(AttachWindowTest, DroppedFilesAreAttachedAndShown) {
    OComposeFrame& f = Compose();
    const std::string a = dir.write("a b c.txt", "one\n");
    const std::string b = dir.write("-x.bin", all_bytes());
    ASSERT_TRUE(fake.user_drop(f.GetWnd(), {a, b}));
    // The test asks for no update itself; the drop has to refresh the area.
    EXPECT_EQ(Text(f.attach_area->label), "Attachments: 2");
    const std::vector<OAttachIconButton*> shown = Shown(*f.attach_area);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->file_name, a);
    EXPECT_EQ(shown[1]->file_name, b);
    EXPECT_EQ(shown[1]->encoding, "base64");
    // A file that cannot be attached is told, and the others stay.
    fake.boxes.clear();
    ASSERT_TRUE(fake.user_drop(f.GetWnd(), {dir.path() + "/gone.txt"}));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_NE(fake.boxes[0].find("gone.txt"), std::string::npos) << fake.boxes[0];
    EXPECT_EQ(Shown(*f.attach_area).size(), 2u);
}

TEST_F(AttachWindowTest, ASavedPartIsTheBytesItsEncodingStandsFor) {
    // The line end before a boundary belongs to the boundary.
    const std::string qp_text = "caf\xC3\xA9 = coffee, a line long enough to be folded by its sender for sure.";
    // In the second part "=C3=A9" stands for the two bytes of the accented letter, "=3D" for "=",
    // and the "=" at the line's end joins "sen" and "der". The text is sent without a final
    // newline, so the saved file must have none.
    OpenFolder({mime_message("saved", {binary_part("bytes.bin"),
                                       {"text/plain; charset=utf-8", "menu.txt", "quoted-printable",
                                        "caf=C3=A9 =3D coffee, a line long enough to be folded by its sen=\nder for sure."}})});
    OMessageFrame& f = Display(0);
    const std::string out = NewDir("saved");
    struct Case {
        int n;
        std::string path;
        std::string bytes;
    } cases[] = {
        {0, out + "/chosen.bin", all_bytes()},
        {1, out + "/chosen.txt", qp_text},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.SaveAttachment(c.n, c.path)) << pane << seen().printed;
        EXPECT_EQ(ScratchDir::read(c.path), c.bytes) << c.n;
        struct stat st {};
        ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
        // The mask picks the bits of group and others: mode 0600 leaves 0 and passes, 0644 would
        // leave 044.
        EXPECT_EQ(st.st_mode & 077, 0u) << "a received part is the user's alone";
    }
    // Saved into a directory, the part takes a name of its own there.
    const std::string into = NewDir("into");
    // The path is a directory, so the file name comes from the part.
    ASSERT_TRUE(f.SaveAttachment(0, into));
    const std::set<std::string> made = entries(into);
    ASSERT_EQ(made, std::set<std::string>{"bytes.bin"});
    EXPECT_EQ(ScratchDir::read(into + "/bytes.bin"), all_bytes());
    // Again: a fresh name beside it, the first file kept.
    ASSERT_TRUE(f.SaveAttachment(0, into));
    EXPECT_EQ(entries(into).size(), 2u);
    // No such attachment.
    EXPECT_FALSE(f.SaveAttachment(2, out + "/third"));
    EXPECT_FALSE(fs::exists(out + "/third"));
}

TEST_F(AttachWindowTest, APartAfterANestedMultipartIsSavedAsItself) {
    // The area lists the top level's parts; the parts behind them are
    // counted through the whole tree, where the alternative holds two.
    const std::string alternative =
        "Content-Type: multipart/alternative; boundary=\"inner\"\n\n"
        "--inner\nContent-Type: text/plain\n\nplain\n"
        "--inner\nContent-Type: text/html\n\n<p>html</p>\n"
        "--inner--";
    std::string m = mime_message("nested", {binary_part("after.bin")});
    const std::string first = "--=-b0und-=\n";
    // The search text begins with "--" and ends in a newline, so it skips the boundary named in
    // the header and finds the first delimiter line. The alternative becomes the first top-level
    // part and after.bin the second.
    m.insert(m.find(first), first + alternative + "\n");
    OpenFolder({m});
    OMessageFrame& f = Display(0);
    ASSERT_EQ(f.GetAttachmentCount(), 2);
    EXPECT_EQ(f.attach_area->GetIconButton(0)->type, "multipart/alternative");
    const std::string out = NewDir("out");
    // Index 1 in the area is not position 1 in the tree, where the alternative's text and HTML
    // parts come before after.bin. Using one number for the other would save a different part.
    ASSERT_TRUE(f.SaveAttachment(1, out + "/after.bin")) << pane << seen().printed;
    EXPECT_EQ(ScratchDir::read(out + "/after.bin"), all_bytes());
    // The container itself is no part of its own to write.
    fake.boxes.clear();
    EXPECT_FALSE(f.SaveAttachment(0, out + "/alternative"));
    EXPECT_FALSE(fs::exists(out + "/alternative"));
    EXPECT_EQ(fake.boxes.size(), 1u);
}

TEST_F(AttachWindowTest, AnEncodingChosenForAReceivedPartIsTheOneItIsSavedWith) {
    OpenFolder({mime_message("recoded", {binary_part("bytes.bin")})});
    OMessageFrame& f = Display(0);
    const std::string out = NewDir("out");
    struct Case {
        // Going to "None" and back to "base64" shows that each choice replaces the one before.
        // With "None" the file is the base64 text itself.
        const char* encoding;
        std::string bytes;
    } cases[] = {{"None", kAllBytesBase64}, {"base64", all_bytes()}};
    for (const Case& c : cases) {
        AttachmentInfo info;
        info.type = "application/octet-stream";
        info.encoding = c.encoding;
        f.SetAttachmentInfo(0, info);
        // SetAttachmentInfo also fills in the record that the info belongs to.
        ASSERT_EQ(info.attachment, f.AttachmentAt(0)) << c.encoding;
        const std::string path = out + "/" + c.encoding;
        ASSERT_TRUE(f.SaveAttachment(0, path)) << c.encoding;
        EXPECT_EQ(ScratchDir::read(path), c.bytes) << c.encoding;
    }
}

TEST_F(AttachWindowTest, HostileNamesAreWrittenOnlyInsideTheDirectoryNamed) {
    const std::string long_name = std::string(296, 'n') + ".bin";
    // The names climb out of the directory, give an absolute path, look like an option, carry
    // terminal escape sequences, exceed the length of a file name and hide the file.
    const std::vector<std::string> names = {"../../x", "/etc/passwd", "-rf", "\x1B]0;owned\x07\x1B[31mred.txt",
                                            long_name, ".hidden"};
    std::vector<Part> parts;
    for (const std::string& n : names) parts.push_back(binary_part(n));
    OpenFolder({mime_message("hostile", parts)});
    OMessageFrame& f = Display(0);
    ASSERT_EQ(f.GetAttachmentCount(), static_cast<int>(names.size()));
    const std::string save = NewDir("save");
    // Taken before anything is saved, to be compared after the last part is written.
    const std::string outside_before = ScratchDir::read("/etc/passwd");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i);
        OAttachIconButton* button = f.attach_area->GetIconButton(n);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(safe_file_name(button->file_name)) << i << ": " << button->file_name;

        // Saved into the directory the user chose.
        const std::set<std::string> before = entries(save);
        ASSERT_TRUE(f.SaveAttachment(n, save)) << i << pane << seen().printed;
        std::set<std::string> added;
        for (const std::string& e : entries(save))
            if (!before.contains(e)) added.insert(e);
        ASSERT_EQ(added.size(), 1u) << i;
        EXPECT_TRUE(safe_file_name(*added.begin())) << i << ": " << *added.begin();
        EXPECT_EQ(ScratchDir::read(save + "/" + *added.begin()), all_bytes()) << i;

        // Opened: a fresh file of the private temporary directory where the
        // icon asks for one there, else of the detach directory, whatever
        // the path asked for.
        std::string error;
        // If there is no private directory, "?" stands in and matches no parent path, so the
        // comparison below fails.
        const std::string own_tmp = private_tmp_dir(error).value_or("?");
        // Pairs the path asked for with the directory the file must end up in. Only the icon's own
        // view name leads to the temporary directory; the sender's raw name and a path into
        // another directory both lead to detach.
        const struct {
            std::string asked, dir;
        } views[] = {
            {button->GetViewFileName(), own_tmp},
            {button->file_name, detach},
            {names[i], detach},
            {dir.path() + "/elsewhere/" + button->file_name, detach},
        };
        for (const auto& v : views) {
            // A copy, because PrepareAttachmentFile replaces it with the path it really wrote,
            // which the checks below read.
            std::string path = v.asked;
            ASSERT_EQ(f.PrepareAttachmentFile(*button, path, true), 0) << i << ": " << v.asked;
            EXPECT_EQ(fs::path(path).parent_path(), fs::path(v.dir)) << i << ": " << path;
            EXPECT_TRUE(safe_file_name(fs::path(path).filename().string())) << path;
            EXPECT_EQ(ScratchDir::read(path), all_bytes()) << i;
        }
    }
    // Nothing landed beside the directories or above them.
    EXPECT_EQ(entries(dir.path() + "/..").count("x"), 0u);
    EXPECT_FALSE(fs::exists(dir.path() + "/x"));
    EXPECT_FALSE(fs::exists(dir.path() + "/elsewhere"));
    EXPECT_EQ(ScratchDir::read("/etc/passwd"), outside_before);
    for (const std::string& e : entries(detach)) EXPECT_TRUE(safe_file_name(e)) << e;
}

TEST_F(AttachWindowTest, NoPartIsWrittenThroughASymbolicLink) {
    OpenFolder({mime_message("linked", {binary_part("victim.bin")})});
    OMessageFrame& f = Display(0);
    const std::string victim = dir.write("victim", "keep me\n");
    const std::string out = NewDir("out");
    // The link is the very path handed to the save, and its target exists, so a plain open for
    // writing would follow it and replace the target's text.
    ASSERT_EQ(::symlink(victim.c_str(), (out + "/link.bin").c_str()), 0);
    EXPECT_FALSE(f.SaveAttachment(0, out + "/link.bin"));
    EXPECT_EQ(ScratchDir::read(victim), "keep me\n");
}

TEST_F(AttachWindowTest, TheTypesActionGetsTheFileAsOneWordOfData) {
    // Pasted unquoted into a command, the first name would begin a second command at its
    // semicolon, and the second could be read as an option.
    OpenFolder({mime_message("action", {binary_part("x; set pwned=1"), binary_part("-rf")})});
    OMessageFrame& f = Display(0);
    // The variable is unset at the start of each pass, so the path left by the first part cannot
    // satisfy the checks for the second.
    for (int n = 0; n < 2; ++n) {
        (void)unset_var(OptionListId::set_options, "viewed");
        // The action runs as a command with the file's path in place of %s. Setting a variable
        // lets the test read back exactly what the command received.
        f.AfterAttachmentAction("set viewed=%s", *f.attach_area->GetIconButton(n));
        const char* viewed = get_var("viewed");
        ASSERT_NE(viewed, nullptr) << n << pane;
        EXPECT_EQ(fs::path(viewed).parent_path(), fs::path(detach)) << viewed;
        EXPECT_EQ(ScratchDir::read(viewed), all_bytes()) << viewed;
    }
    // Would be set if the part of the name after the semicolon had run as a command.
    EXPECT_EQ(get_var("pwned"), nullptr);
}

TEST_F(AttachWindowTest, TypeAndEncodingChangesReachTheRecords) {
    OComposeFrame& f = Compose();
    AttachmentInfo added;
    ASSERT_EQ(f.AddAttachmentFile(dir.write("data.bin", all_bytes()), added).kind, AddAttachmentResult::added);
    // The cases build on each other. "None" is stored as an empty encoding, and the last case,
    // having no type, must leave both fields as the second one set them, although it names base64.
    struct Case {
        const char* type;
        const char* encoding;
        const char* data_type;  // what the record holds afterwards
        const char* record_encoding;
    } cases[] = {
        {"image/png", "base64", "image/png", "base64"},
        {"application/pdf", "None", "application/pdf", ""},
        {"", "base64", "application/pdf", ""},  // no type: nothing changes
    };
    for (const Case& c : cases) {
        AttachmentInfo info;
        info.type = c.type;
        info.encoding = c.encoding;
        f.SetAttachmentInfo(0, info);
        attach_rec* rec = f.AttachmentAt(0);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->data_type.str(), c.data_type) << c.type;
        EXPECT_EQ(rec->encoding.str(), c.record_encoding) << c.type;
    }
    // One attachment is held, so index 1 is past the end and gives null.
    EXPECT_EQ(f.AttachmentAt(1), nullptr);
    f.SetComment(0, "the data");
    EXPECT_EQ(f.GetComment(0), "the data");
    f.RemoveAttachment("1");
    // With its last attachment removed the composition has a null list, not an empty one.
    EXPECT_EQ(f.GetAttachmentList(), nullptr);
}

}  // namespace
