// Attachment icons against the window system in memory: the type helpers
// over the attachment types and the desktop's MIME database, the safe
// names a sender's file name becomes, which icon a button shows, and what
// a click does: the type's engine command, or a viewer (a script in the
// scratch directory that records its argument vector) started on a file
// inside the private temporary directory, or on a compose window's own
// file, or one the user chose when no viewer is known.
#include "wingui/windows/atticon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "compat/tempfile.h"
#include "general/display_render.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/mime/attach_types.h"
#include "wingui/frames/frame_fixture.h"
#include "wingui/frames/guibox.h"
#include "wingui/frames/guiexec.h"
#include "wingui/items/rowcol.h"
#include "wingui/windows/attach.h"
#include "wingui/windows/compose.h"

namespace {

// --- the type helpers and names -------------------------------------------------

class TypeHelperTest : public ::testing::Test {
protected:
    // The attachment types are process-wide, so each test starts from an emptied table and adds
    // just the lines it relies on. The html and jpeg extensions are longer than three letters on
    // purpose, and the last line gives a type whose extension is empty.
    void SetUp() override {
        clear_attach_types();
        for (const char* line : {"WINTYPE text/html html", "WINTYPE text/html htm", "WINTYPE image/jpeg jpeg",
                                 "WINTYPE text/plain txt", "WINTYPE application/x-empty \"\""})
            apply_attach_types_line(line);
    }
    NativeFake fake;
};

TEST_F(TypeHelperTest, ExtensionsAreCutToThreeLettersForEveryLookup) {
    const struct {
        const char* ext;
        const char* type;
    } types[] = {
        {".html", "text/html"}, {".HTM", "text/html"}, {"htm", "text/html"}, {".jpe", "image/jpeg"},
        // Not among the attachment types: the desktop's database.
        {".pdf", "application/pdf"}, {".zip", "application/zip"},
        {".xyz", "application/octet-stream"}, {"", "application/octet-stream"},
    };
    // Both sides of the comparison are cut: .html is looked up as htm, and .jpe finds the type
    // that was registered with jpeg. Case does not matter, and an extension unknown everywhere, or
    // none at all, yields application/octet-stream.
    for (const auto& c : types) EXPECT_EQ(MimeTypeForExtension(c.ext), c.type) << c.ext;

    const struct {
        const char* type;
        const char* ext;
    } exts[] = {
        {"text/html", ".htm"}, {"TEXT/PLAIN", ".txt"}, {"image/jpeg", ".jpe"}, {"application/pdf", ".pdf"},
        {"application/x-empty", ""}, {"x-unknown/thing", ""}, {"", ""},
    };
    // The answer carries its dot and is cut as well, so jpeg comes back as .jpe. The empty string
    // covers a type registered without an extension, an unknown type and an empty type alike.
    for (const auto& c : exts) EXPECT_EQ(ExtensionForMimeType(c.type), c.ext) << c.type;
}

TEST(AttachTypeIcon, NamesFromTheBitmapSetting) {
    // A null entry and one whose bitmap was never set both give the fallback name. Otherwise the
    // name is what follows the last slash or backslash, without its extension and in lower case; a
    // path ending in a separator leaves nothing and falls back too.
    attach_type_entry e;
    EXPECT_EQ(AttachTypeIconName(nullptr), "unknown");
    EXPECT_EQ(AttachTypeIconName(&e), "unknown");
    const struct {
        const char* bitmap;
        const char* name;
    } cases[] = {
        {"C:\\ORVEX\\BITMAPS\\BOOK.ICO", "book"}, {"icons/sound", "sound"}, {"SPSHEET", "spsheet"},
        {"dir\\", "unknown"},
    };
    for (const auto& c : cases) {
        e.bitmap = c.bitmap;
        EXPECT_EQ(AttachTypeIconName(&e), c.name) << c.bitmap;
    }
}

// Steps by the decoded length of each character, so a continuation byte is not taken for a
// character of its own. It refuses malformed bytes, the codes below 0x20, and 0x7f to 0x9f; an
// empty string passes.
bool valid_utf8_without_controls(const std::string& s) {
    for (size_t pos = 0; pos < s.size();) {
        const Utf8Char u = utf8_char_at(s, pos);
        if (!u.valid || u.code < 0x20 || (u.code >= 0x7f && u.code <= 0x9f)) return false;
        pos += u.length;
    }
    return true;
}

TEST(SafeAttachmentName, ASendersNameStaysInsideItsDirectory) {
    const std::string long_stem(300, 'a');
    std::string accents;
    // Each round adds one two-byte character, which makes 300 bytes: longer than the default limit
    // of 200, and a string in which a cut at an odd offset would split a character.
    for (int i = 0; i < 150; ++i) accents += "\xc3\xa9";
    // The limit counts bytes and the extension survives the cut: 196 bytes of stem and 4 of .pdf
    // make 200. Names that are only dots or end in a slash come back empty, so a caller needs a
    // name of its own for them. A leading dash is kept, which is why viewers must get a full path.
    // The c1 literal is in two pieces because \x9b followed by 2 would be read as one longer
    // escape.
    const struct {
        std::string sent;
        std::string safe;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.ini", "win.ini"},
        {"-rf", "-rf"},
        {"\x1b[31mred\x1b[0m.txt", "__31mred__0m.txt"},
        {"bell\a\r\n.txt", "bell___.txt"},
        {"c1\xc2\x9b" "2J.txt", "c12J.txt"},
        {"bad\xff\xfe.txt", "bad__.txt"},
        {"$(reboot);`id`.sh", "__reboot___id_.sh"},
        {".bashrc", "_bashrc"},
        {"a/", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {long_stem + ".pdf", std::string(196, 'a') + ".pdf"},
        {accents + ".txt", accents.substr(0, 196) + ".txt"},
        {accents + "x", accents.substr(0, 200)},
    };
    for (const auto& c : cases) {
        // Some of these names hold terminal control sequences, so the trace shows them through
        // show_escapes instead of raw.
        SCOPED_TRACE(show_escapes(c.sent, 0));
        const std::string safe = SafeAttachmentName(c.sent);
        EXPECT_EQ(safe, c.safe);
        EXPECT_LE(safe.size(), 200u);
        EXPECT_TRUE(valid_utf8_without_controls(safe));
    }
    // A smaller room, cut inside a two-byte character.
    EXPECT_EQ(SafeAttachmentName(accents + ".txt", 9), "\xc3\xa9\xc3\xa9.txt");
    // In the line above, 9 bytes less 4 for .txt leave 5 for the stem; the third character would
    // need bytes 5 and 6, so two are kept and the result is 8 bytes long. Here the extension
    // itself does not fit in the room, and just the first three letters remain.
    EXPECT_EQ(SafeAttachmentName("abcdef.txt", 3), "abc");
    EXPECT_EQ(SafeAttachmentName("abc", 0), "");
}

TEST(UniquePathIn, AFreshNameWhenTheFileExists) {
    ScratchDir dir;
    dir.write("a.txt", "taken");
    dir.write("a-2.txt", "taken");
    dir.write("noext", "taken");
    // A dangling link counts as taken. A check that followed it would find no file and call the
    // name free, and a later write could then land wherever the link points.
    ASSERT_EQ(symlink("/nonexistent/target", (dir.path() + "/link.txt").c_str()), 0);
    // The number goes before the extension and starts at 2: a.txt and a-2.txt are both taken, so
    // the answer is a-3.txt. Without an extension it goes at the end.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"new.txt", "new.txt"}, {"a.txt", "a-3.txt"}, {"noext", "noext-2"}, {"link.txt", "link-2.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(UniquePathIn(dir.path(), c.name), dir.path() + "/" + c.path) << c.name;
    // A directory that already ends in a slash does not get a second one.
    EXPECT_EQ(UniquePathIn(dir.path() + "/", "new.txt"), dir.path() + "/new.txt");
    // A name at the limit of the file system still gets its number.
    const std::string longest(251, 'b');
    dir.write(longest + ".txt", "taken");
    const std::string fresh = UniquePathIn(dir.path(), longest + ".txt");
    // The 1 skips the slash between the directory and the name, so only the name is measured.
    EXPECT_EQ(fresh.substr(dir.path().size() + 1).size(), 255u);
    EXPECT_TRUE(fresh.ends_with("-2.txt")) << fresh;
}

// --- the buttons in a frame -----------------------------------------------------

// What the test's front end was asked.
struct Asked {
    // Prompts and flags grow together, one entry for each question, so equal indexes belong to the
    // same question.
    std::vector<std::string> prompts;
    std::vector<std::uint32_t> flags;
    std::deque<std::optional<std::string>> answers;  // nothing: cancelled
    std::vector<int> busy_at_start;                  // the wait cursor's count at each start
};

// One shared record, because the front end's functions capture nothing and reach it through this
// call. It outlives a single test, so the fixture resets it in SetUp.
Asked& asked() {
    static Asked a;
    return a;
}

// Starts as a copy of the frame fixture's front end and replaces two entries; the rest behaves as
// in the other frame tests. The table is static because its address is installed and has to stay
// valid after the call.
const FrontEnd& icon_front_end() {
    static const FrontEnd table = [] {
        FrontEnd t = frames_front_end();
        t.choose_one = [](std::string& answer, std::string_view prompt, const char*, const strvec&,
                          uint32_t flags) {
            Asked& a = asked();
            a.prompts.emplace_back(prompt);
            a.flags.push_back(flags);
            // An empty queue and a queued empty answer both mean that the user cancelled. Only the
            // second has an entry to remove, hence the inner check.
            if (a.answers.empty() || !a.answers.front()) {
                if (!a.answers.empty()) a.answers.pop_front();
                return -1;
            }
            // The answer is copied out before the pop, which destroys the queued string.
            answer = *a.answers.front();
            a.answers.pop_front();
            return 0;
        };
        // The wait cursor's count is taken before the program starts, then the real start follows.
        // An empty busy_at_start therefore also proves that no start was attempted.
        t.exec_program = [](const strvec& words) {
            asked().busy_at_start.push_back(gui_state().busy_count);
            return window_exec_program(words);
        };
        return t;
    }();
    return table;
}

// A message or compose window's side of the attachments, in small: one
// cell with its icon button; preparing a file writes the part's bytes.
class AttachTestFrame : public OAttachFrame {
public:
    AttachTestFrame() : OAttachFrame(18, 500) { caption = "Attachments test"; }
    void BuildPanes() override {
        // The window has to exist before the panes, since the frame manager is given it.
        CreateWindowObject();
        SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
        auto* column = new ORowColumn(root_pane, RC_VERTICAL);
        cell = new ORowColumn(column, RC_VERTICAL);
        button = new OAttachIconButton(*cell);
    }
    // The button's click and drawing need none of these answers here, so they are empty; the two
    // overrides that record something follow below.
    void UpdateAttachment(AttachmentInfo&) override {}
    void GetAttachmentInfo(int, AttachmentInfo&) override {}
    std::vector<std::string> GetTypeList() override { return {}; }
    std::vector<std::string> GetEncodingList() override { return {}; }
    void RemoveAttachment(const std::string&) override {}
    void SetAttachmentInfo(int, AttachmentInfo&) override {}
    attach_rec* GetAttachmentList() override { return nullptr; }
    bool IsReadOnly() override { return true; }
    // The command is recorded as it arrives, with its %s not filled in, followed by the name the
    // button holds at that moment.
    void AfterAttachmentAction(const std::string& format, OAttachIconButton& b) override {
        actions.push_back(format + "|" + b.file_name);
    }
    int PrepareAttachmentFile(OAttachIconButton&, std::string& path, bool for_view) override {
        // Recorded before anything can fail, so a test can tell a refused preparation from one
        // that was never asked for.
        prepared.push_back(path);
        EXPECT_TRUE(for_view);
        if (prepare_result != 0) return prepare_result;
        // The x makes creation fail if the name exists, even as a link. A button that handed out a
        // used name would thus get -1 and start no viewer.
        FILE* f = std::fopen(path.c_str(), "wx");
        if (!f) return -1;
        std::fputs("the part's bytes", f);
        std::fclose(f);
        return 0;
    }

    ORowColumn* cell = nullptr;
    OAttachIconButton* button = nullptr;
    std::vector<std::string> actions;
    std::vector<std::string> prepared;
    // Any value but 0 is returned as it is, and no file is written.
    int prepare_result = 0;
};

class AttachIconTest : public FrameTest {
protected:
    // The base fixture goes first, as the scratch directory and the fake windows are used below.
    // The scripts and the environment are in place before the frame exists, so nothing the button
    // looks up comes from the machine's own mailcap or desktop entries.
    void SetUp() override {
        FrameTest::SetUp();
        asked() = {};
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        clear_attach_types();
        apply_attach_types_line("WINTYPE text/plain txt");
        (void)front_end_install(&icon_front_end());
        bin = dir.path() + "/bin";
        ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
        // The scratch bin goes ahead of the existing path: its xdg-mime and record-viewer are
        // found first, while sh, cat and mv are still found behind it.
        const char* path = std::getenv("PATH");
        keep_env("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
        // The file does not exist until a test writes it, so by default no mailcap entry matches.
        keep_env("MAILCAPS", dir.path() + "/mailcap");
        keep_env("XDG_DATA_HOME", dir.path() + "/share");
        keep_env("XDG_DATA_DIRS", dir.path() + "/share");
        keep_env("RECORD_DIR", dir.path());
        // The private temporary directory of this test alone.
        keep_env("TMPDIR", dir.path());
        // No desktop default unless a test names one.
        Executable("bin/xdg-mime", "#!/bin/sh\nexit 1\n");
        // The viewer: its argument count, each argument ended by a NUL,
        // and the bytes of the file it was given, put in place at once.
        viewer = Executable("bin/record-viewer",
                            "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; "
                            "cat \"$1\"; } > \"$RECORD_DIR/argv.tmp\" && mv \"$RECORD_DIR/argv.tmp\" "
                            "\"$RECORD_DIR/argv\"\n");
        frame = new AttachTestFrame;
        frame->Show();
        // Set after Show, when the button has its window. The size holds the point 4, 4 that Click
        // uses, and leaves margins of 6 and 5 around a 32 x 32 face.
        fake.set_geometry(frame->button->wnd, {0, 0, 44, 42});
    }

    // Writing to a name used before replaces the script, which is how a test swaps the failing
    // xdg-mime for one that answers.
    std::string Executable(const std::string& name, const std::string& text) {
        const std::string p = dir.write(name, text);
        EXPECT_EQ(chmod(p.c_str(), 0700), 0);
        return p;
    }
    // Posting only queues the two events; the pump delivers them, so the button's handler has run
    // when this returns. A viewer it started may still be running.
    void Click(OAttachIconButton& b) {
        fake.post_mouse(b.wnd, {NativeMouse::down, 1, 4, 4, 0});
        fake.post_mouse(b.wnd, {NativeMouse::up, 1, 4, 4, 0});
        fake.pump();
    }
    // What the viewer recorded: its arguments and the file's bytes; waits
    // for the viewer, which runs beside the windows, to be done.
    struct Run {
        std::vector<std::string> args;
        std::string bytes;
    };
    Run Recorded() {
        const std::string file = dir.path() + "/argv";
        // Waits at most 3000 times 10 ms, about 30 seconds. The script renames its finished record
        // into place, so once the file exists it is complete.
        for (int i = 0; i < 3000 && access(file.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string text = ScratchDir::read(file);
        // Removed so that the next call waits for the next viewer instead of reading this record
        // again.
        std::remove(file.c_str());
        Run r;
        // A record such as "1", a newline, "/tmp/x", a NUL and "abc" gives one argument, /tmp/x,
        // and the bytes abc. Without a newline there was no usable record, and the empty Run makes
        // the caller's check of the arguments fail.
        const size_t nl = text.find('\n');
        if (nl == std::string::npos) return r;
        const int count = std::stoi(text.substr(0, nl));
        size_t at = nl + 1;
        for (int i = 0; i < count; ++i) {
            // A NUL cannot occur inside an argument, so spaces and newlines in a file name survive
            // this split. A record that ends early returns the arguments read so far.
            const size_t end = text.find('\0', at);
            if (end == std::string::npos) return r;
            r.args.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        r.bytes = text.substr(at);
        return r;
    }

    AttachTestFrame* frame = nullptr;
    std::string bin;
    std::string viewer;
};

TEST_F(AttachIconTest, TheIconOfTheTypeTheThemesElseOurOwn) {
    OAttachIconButton& b = *frame->button;
    // The order of choice: the theme's icon for the type, with an empty type derived from the
    // file's extension; then our own icon of the given name; then unknown, both for an empty name
    // and for one without an image.
    const struct {
        const char* type;
        const char* file;
        const char* icon_name;
        const char* shown;  // the fake's path of the image
    } cases[] = {
        {"text/plain", "a.txt", "page", "mime:text/plain"},
        {"", "doc.pdf", "book", "mime:application/pdf"},
        {"audio/basic", "x.au", "sound", "/icons/sound.svg"},
        {"audio/basic", "x.au", "", "/icons/unknown.svg"},
        {"x-ov/odd", "x", "no-such-icon", "/icons/unknown.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.file);
        b.type = c.type;
        b.file_name = c.file;
        b.icon_name = c.icon_name;
        b.LoadIcon("", "");
        ASSERT_NE(b.type_icon, 0u);
        EXPECT_TRUE(fake.images.at(b.type_icon).path.ends_with(c.shown)) << fake.images.at(b.type_icon).path;
    }
    // The theme is asked once for a type: every button of it shares one.
    b.type = "text/plain";
    b.LoadIcon("", "");
    const NativeImage first = b.type_icon;
    // With the theme's types emptied, asking it again could not give the same image, so the equal
    // handle below shows that the first answer was kept.
    fake.mime_icon_types.clear();
    b.LoadIcon("", "");
    EXPECT_EQ(b.type_icon, first);
    // The face is drawn in a 32 x 32 square centred in the button.
    bool drawn = false;
    for (const std::string& line : fake.paint(b.wnd))
        drawn = drawn || line.starts_with("image " + std::to_string(first) + " ");
    EXPECT_TRUE(drawn);
}

TEST_F(AttachIconTest, OurOwnIconsOfEveryAttachmentTypeName) {
    OAttachIconButton& b = *frame->button;
    // Neither this type nor the extension .none has a theme icon, so the name alone decides. An
    // image missing for any listed name would end in unknown.svg and fail.
    b.type = "x-ov/none";
    for (const char* name : {"binary", "bitmap", "book", "folders", "frame", "movie", "page", "pager", "sound",
                             "compress", "spsheet", "pie", "ibm", "windows", "lotus", "multipart", "unknown",
                             "drawing"}) {
        b.icon_name = name;
        b.LoadIcon(".none", "");
        ASSERT_NE(b.type_icon, 0u) << name;
        EXPECT_TRUE(fake.images.at(b.type_icon).path.ends_with(std::string("/icons/") + name + ".svg")) << name;
    }
}

TEST_F(AttachIconTest, AViewerGetsOneArgumentTheSafePathOfTheFile) {
    // The first text/plain entry needs a terminal and must be passed over for the second, which
    // has none of that demand.
    dir.write("mailcap", "application/pdf; " + viewer + " %s\ntext/plain; less %s; needsterminal\n"
                         "text/plain; " + viewer + " %s\n");
    // Asked for up front to know the expected paths; the button must use this same directory.
    std::string error;
    const std::optional<std::string> tmp = private_tmp_dir(error);
    ASSERT_TRUE(tmp) << error;
    const std::string long_name(300, 'n');
    // The shown name comes from the sent one by shortening and replacing, then by the type's
    // extension where the name has none or has one no viewer knows: passwd becomes passwd.txt, and
    // notes.weird becomes notes.txt.
    const struct {
        std::string sent;
        const char* type;
        std::string shown;  // the file's name in the private directory
    } cases[] = {
        {"report.pdf", "application/pdf", "report.pdf"},
        {"../../x.pdf", "application/pdf", "x.pdf"},
        {"/etc/passwd", "text/plain", "passwd.txt"},
        {"-rf", "text/plain", "-rf.txt"},
        {"\x1b]2;owned\a.pdf", "application/pdf", "__2_owned_.pdf"},
        {long_name + ".pdf", "application/pdf", std::string(196, 'n') + ".pdf"},
        // A name with no viewer of its own is viewed as its type.
        {"notes.weird", "text/plain", "notes.txt"},
    };
    OAttachIconButton& b = *frame->button;
    for (const auto& c : cases) {
        SCOPED_TRACE(show_escapes(c.sent, 0));
        b.file_name = c.sent;
        b.type = c.type;
        Click(b);
        const Run r = Recorded();
        ASSERT_EQ(r.args.size(), 1u);
        EXPECT_EQ(r.args[0], *tmp + "/" + c.shown);
        EXPECT_EQ(r.bytes, "the part's bytes");
        ASSERT_FALSE(frame->prepared.empty());
        // The path the frame was told to write and the path the viewer received must be the same
        // one, or the viewer would open something else.
        EXPECT_EQ(frame->prepared.back(), r.args[0]);
    }
    EXPECT_TRUE(asked().prompts.empty());
    // The wait cursor is up while the viewer starts, and down afterwards.
    for (int busy : asked().busy_at_start) EXPECT_EQ(busy, 1);
    EXPECT_EQ(gui_state().busy_count, 0);
    // The second view of one name gets a fresh file.
    b.file_name = "report.pdf";
    // The first case's report.pdf still lies in the private directory, so this one is numbered.
    b.type = "application/pdf";
    Click(b);
    EXPECT_EQ(Recorded().args, std::vector<std::string>{*tmp + "/report-2.pdf"});
}

// A name with no extension is viewed by the viewer of its part's type,
// unasked, under its own safe name.
TEST_F(AttachIconTest, ANameWithoutExtensionIsViewedAsItsType) {
    // This type has no extension to add, so the names stay bare.
    dir.write("mailcap", "application/octet-stream; " + viewer + " %s\n");
    std::string error;
    const std::optional<std::string> tmp = private_tmp_dir(error);
    ASSERT_TRUE(tmp) << error;
    // The cases share one directory and their order counts: ../../x shrinks to x, which the first
    // case has used, and so becomes x-2. Nothing is left of the two dots, so the stand-by name
    // attachment is used.
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"x", "x"},
        {"../../x", "x-2"},
        {"..", "attachment"},
        {"notes.", "notes"},
    };
    OAttachIconButton& b = *frame->button;
    b.type = "application/octet-stream";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        b.file_name = c.sent;
        Click(b);
        const Run r = Recorded();
        EXPECT_EQ(r.args, std::vector<std::string>{*tmp + "/" + c.shown});
        EXPECT_EQ(r.bytes, "the part's bytes");
    }
    EXPECT_TRUE(asked().prompts.empty());
}

TEST_F(AttachIconTest, TheDesktopsDefaultApplicationWhenMailcapHasNone) {
    // The type is the third argument of "xdg-mime query default TYPE". For other types the test
    // fails, nothing is printed and the status is not 0.
    Executable("bin/xdg-mime", "#!/bin/sh\n[ \"$3\" = application/pdf ] && echo viewer.desktop\n");
    std::filesystem::create_directories(dir.path() + "/share/applications");
    dir.write("share/applications/viewer.desktop", "[Desktop Entry]\nExec=record-viewer %U\n");
    OAttachIconButton& b = *frame->button;
    b.file_name = "-rf.pdf";
    b.type = "application/pdf";
    std::string program;
    // Only the program's word comes back; the %U of the Exec line is a place for the file and no
    // part of the name.
    EXPECT_TRUE(FindViewerProgram(".pdf", program));
    EXPECT_EQ(program, "record-viewer");
    Click(b);
    const Run r = Recorded();
    ASSERT_EQ(r.args.size(), 1u);
    EXPECT_TRUE(r.args[0].ends_with("/-rf.pdf")) << r.args[0];
    // The name starts with a dash, but the argument starts with a slash, so the viewer cannot take
    // it for an option.
    EXPECT_EQ(r.args[0].front(), '/');
}

TEST_F(AttachIconTest, ACommandOfTheTypeRunsInTheFrame) {
    apply_attach_types_line("TYPE x-ov/listing \":pipe -n %s cat\" None");
    OAttachIconButton& b = *frame->button;
    b.type = "x-ov/listing";
    b.file_name = "list.txt";
    Click(b);
    // The colon that marks an engine command in the setting is gone, and %s is left for the frame
    // to fill in.
    EXPECT_EQ(frame->actions, std::vector<std::string>{"pipe -n %s cat|list.txt"});
    EXPECT_TRUE(frame->prepared.empty());
    EXPECT_TRUE(asked().busy_at_start.empty());
}

TEST_F(AttachIconTest, TheUserChoosesAViewerWhenNoneIsKnown) {
    // A directory given as the viewer: the last case expects a warning and no start.
    ASSERT_EQ(mkdir((dir.path() + "/programs").c_str(), 0700), 0);
    const struct {
        const char* file;
        const char* type;
        std::optional<std::string> answer;
        const char* prompt_start;
        const char* viewed;  // the end of the path the viewer got; null: none started
        const char* box;     // a message box shown, or ""
    } cases[] = {
        {"notes", "application/octet-stream", viewer, "The file 'notes' has no extension.", "/notes.", ""},
        {"data.qqq", "application/x-qqq", viewer, "No viewer is known for files of type '.qqq'.", "/data.qqq", ""},
        {"notes", "application/octet-stream", std::nullopt, "The file 'notes' has", nullptr, ""},
        {"notes", "application/octet-stream", dir.path() + "/programs", "The file 'notes' has", nullptr,
         "is a directory."},
    };
    OAttachIconButton& b = *frame->button;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        asked() = {};
        // Queued before the click, because the question is asked and answered while Click pumps
        // the events.
        asked().answers.push_back(c.answer);
        seen().boxes.clear();
        frame->prepared.clear();
        b.file_name = c.file;
        b.type = c.type;
        Click(b);
        ASSERT_EQ(asked().prompts.size(), 1u);
        EXPECT_TRUE(asked().prompts[0].starts_with(c.prompt_start)) << asked().prompts[0];
        EXPECT_EQ(asked().flags[0], 0x2042u);
        if (!c.viewed) {
            // The question comes before the file is made, so a cancelled or unusable answer leaves
            // nothing behind in the private directory.
            EXPECT_TRUE(frame->prepared.empty());
            EXPECT_TRUE(asked().busy_at_start.empty());
        } else {
            const Run r = Recorded();
            ASSERT_EQ(r.args.size(), 1u);
            EXPECT_TRUE(r.args[0].ends_with(c.viewed)) << r.args[0];
        }
        if (*c.box) {
            ASSERT_EQ(seen().boxes.size(), 1u);
            EXPECT_TRUE(seen().boxes[0].starts_with(std::to_string(MSG_WARNING) + "|")) << seen().boxes[0];
            EXPECT_NE(seen().boxes[0].find(c.box), std::string::npos) << seen().boxes[0];
        } else {
            EXPECT_TRUE(seen().boxes.empty());
        }
    }
}

TEST_F(AttachIconTest, NothingStartsWithoutAFileOrAProgram) {
    const struct {
        const char* name;
        const char* program;
        int prepare_result;
        const char* said;  // in what the engine reported; "" for nothing
    } cases[] = {
        {"the frame could not make the file", "record-viewer", -1, ""},
        {"the viewer is not installed", "no-such-viewer-here", 0, "Can't execute \"no-such-viewer-here "},
    };
    OAttachIconButton& b = *frame->button;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("mailcap", std::string("text/plain; ") + c.program + " %s\n");
        seen() = {};
        frame->prepared.clear();
        frame->prepare_result = c.prepare_result;
        b.file_name = std::string(c.name) + ".txt";
        b.type = "text/plain";
        Click(b);
        // The file is prepared before the program is looked up, so both cases ask for it once. The
        // missing viewer is noticed before the front end's start function is reached, which keeps
        // busy_at_start empty.
        EXPECT_EQ(frame->prepared.size(), 1u);
        EXPECT_TRUE(asked().busy_at_start.empty());
        EXPECT_EQ(gui_state().busy_count, 0);
        // A report may be printed or shown in a box; joining both lets the check hold for either
        // way.
        std::string said = seen().printed;
        for (const std::string& box : seen().boxes) said += box;
        if (*c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST_F(AttachIconTest, AComposeWindowOpensTheAttachedFileItself) {
    dir.write("mailcap", "text/plain; " + viewer + " %s\n");
    // The leading dash and the space test that the path arrives whole, as one argument.
    const std::string attached = dir.write("-my notes.txt", "what I attached");
    OComposeFrame compose;
    OAttachIconButton& b = *frame->button;
    // The button finds its frame through the cell, so this makes it act as if it sat in the
    // compose window. The pointer is set back at the end, before the local compose window is
    // destroyed.
    frame->cell->frame = &compose;
    b.file_name = attached;
    b.type = "text/plain";
    Click(b);
    const Run r = Recorded();
    EXPECT_EQ(r.args, std::vector<std::string>{attached});
    EXPECT_EQ(r.bytes, "what I attached");
    EXPECT_TRUE(frame->prepared.empty());

    // One begun by another program shows no attachment on a click, but the
    // attachments dialog's Show still opens it.
    compose.for_mail_client = true;
    compose.MakeCurrent();
    fake.boxes.clear();
    Click(b);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].substr(0, fake.boxes[0].find('|')), gui_message_box_style(MSG_INFO).caption);
    // Still the one start from the first click: the second click only showed the information box.
    EXPECT_EQ(asked().busy_at_start.size(), 1u);
    b.Open();
    EXPECT_EQ(Recorded().args, std::vector<std::string>{attached});
    frame->cell->frame = frame;
    frame->MakeCurrent();
}

}  // namespace
