// The Attachments dialog over a compose or message frame of the test's own:
// the frame holds a ring of real attachment records and an icon for each,
// and records what the dialog asked of it.
#include "wingui/windows/attdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "general/named_link.h"
#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/detach.h"
#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/mail_cmd.h"
#include "msgs/compose/composition.h"
#include "msgs/mime/attach_rec.h"
#include "shell/init.h"
#include "shell/pager.h"
#include "shell/var_assign.h"
#include "support/outside_tool.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/windows/attach.h"
#include "wingui/windows/attarea.h"
#include "wingui/windows/atticon.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/msgwin.h"
#include "wingui/windows/windows.h"

#include "wingui/windows/attach_fixture.h"

namespace {

// Stands in for an attachment icon: LoadIcon loads nothing, and Open only counts, so a test can
// tell which icon the dialog's Show button reached and how often.
class TestIcon : public OIconButton {
public:
    using OIconButton::OIconButton;
    void LoadIcon(std::string_view, std::string_view) override {}
    void Open() override { ++opened; }
    int opened = 0;
};

// One attachment as a test describes it. An empty encoding is kept empty in the record and the
// icon, and the dialog's list is expected to show it as "None".
struct FileAttachment {
    std::string path;
    std::string type;
    std::string encoding;
};

// A compose or message frame whose attachments are records with an icon
// each, as the real frames keep them.
class TestAttachFrame : public OAttachFrame {
public:
    // With multipart_top the list starts with a multipart/mixed record that gets no icon, as in a
    // received multipart message. list_ is then one record longer than icons, so an icon's index
    // is not a plain offset into the list.
    TestAttachFrame(bool compose, bool multipart_top)
        : OAttachFrame(compose ? FT_COMPOSE : FT_MESSAGE, compose ? 25 : 26), compose_(compose) {
        caption = compose ? "Compose" : "Message";
        if (multipart_top) {
            auto* top = new attach_rec;
            top->type = "multipart/mixed";
            attach_append(list_, top);
        }
    }
    // Frees the records still in the list. One taken out by RemoveAttachment has been unlinked and
    // freed there, so it is not freed twice.
    ~TestAttachFrame() override { free_attach_list(list_, false); }

    // The order matters: the root pane is built on the window that CreateWindowObject makes, and
    // cells on the root pane. Add dereferences cells, which is null until this has run.
    void BuildPanes() override {
        CreateWindowObject();
        SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
        cells = new ORowColumn(root_pane, 0);
    }

    // Appends one record and one icon together, so that both stay in the same order. Type and
    // encoding are held twice, in the record and in the icon, and whatever changes one later must
    // change the other too.
    void Add(const FileAttachment& a) {
        auto* rec = new attach_rec;
        rec->path = a.path;
        rec->data_type = a.type;
        rec->encoding = a.encoding;
        attach_append(list_, rec);
        auto* icon = new TestIcon(*cells);
        icon->file_name = a.path;
        icon->type = a.type;
        icon->encoding = a.encoding;
        icons.push_back(icon);
    }

    // The outcome comes from results, and a path with no entry there counts as added. Only an
    // added file gets a record and an icon, always as text/plain without an encoding whatever its
    // name, which is why /tmp/z.pdf is listed as text/plain in the Browse test.
    AddAttachmentResult AddAttachmentFile(const std::string& path, AttachmentInfo& info) override {
        calls.push_back("add " + path);
        AddAttachmentResult r;
        if (auto it = results.find(path); it != results.end()) r = it->second;
        else r.kind = AddAttachmentResult::added;
        if (r.kind == AddAttachmentResult::added) {
            Add({path, "text/plain", ""});
            // Add has just put the new icon last, so its index is the size less one: the third
            // file makes the size 3 and info gets attachment 2.
            info.attachment = AttachmentAt(static_cast<int>(icons.size()) - 1);
        }
        return r;
    }
    // Reports success without writing anything. The tests over this frame check the recorded
    // number and path; the written bytes are checked over the real message window.
    bool SaveAttachment(int n, const std::string& path) override {
        calls.push_back("save " + std::to_string(n) + " " + path);
        return true;
    }
    void RemoveAttachmentIcon(int n, bool refresh) override {
        calls.push_back("remove icon " + std::to_string(n) + (refresh ? " refresh" : ""));
        // Only the pointer leaves the vector; the icon object is not deleted here. Later icons
        // move down one place, which keeps them in step with the records once RemoveAttachment has
        // taken out the matching one. n must be a valid index.
        icons.erase(icons.begin() + n);
    }
    void RemoveAttachment(const std::string& number) override {
        calls.push_back("remove " + number);
        // The number is text and counts from 1, while AttachmentAt counts from 0: "2" becomes
        // index 1, the second attachment. std::stoi throws on text that does not start with a
        // number.
        attach_rec* rec = AttachmentAt(std::stoi(number) - 1);
        // A failed ASSERT returns from this function, so a null record never reaches the unlinking
        // below.
        ASSERT_NE(rec, nullptr);
        // link_remove works on a pointer to the general link type, so the head goes through a
        // local of that type and is written back afterwards. Without the write-back list_ would
        // still point at the removed record when that record was the head.
        named_link* head = list_;
        link_remove(&head, rec);
        list_ = static_cast<attach_rec*>(head);
        // Must come after the unlinking; the other way round, link_remove would follow links
        // inside freed memory.
        free_attach(rec, false);
    }
    // A changed type chooses its own encoding: text goes quoted-printable.
    void SetAttachmentInfo(int n, AttachmentInfo& info) override {
        // Logged before the encoding is changed below, so the entry shows what the dialog passed
        // in, such as "type 1 text/plain base64", and not what the frame made of it.
        calls.push_back("type " + std::to_string(n) + " " + info.type + " " + info.encoding);
        // info is a reference, so the caller sees the new encoding. This is how the dialog's
        // encoding combo can follow a change of type.
        if (info.type.rfind("text/", 0) == 0) info.encoding = "quoted-printable";
        info.attachment->data_type = info.type;
        info.attachment->encoding = info.encoding;
        icons[static_cast<size_t>(n)]->type = info.type;
        icons[static_cast<size_t>(n)]->encoding = info.encoding;
    }
    void UpdateAttachment(AttachmentInfo& info) override {
        calls.push_back("encoding " + info.encoding);
        info.attachment->encoding = info.encoding;
        // The call carries no index, so the icon is found by comparing record pointers; its
        // encoding has to change along with the record's.
        for (size_t k = 0; k < icons.size(); ++k)
            if (AttachmentAt(static_cast<int>(k)) == info.attachment) icons[k]->encoding = info.encoding;
    }
    void GetAttachmentInfo(int, AttachmentInfo&) override {}
    [[nodiscard]] std::vector<std::string> GetTypeList() override { return types; }
    [[nodiscard]] std::vector<std::string> GetEncodingList() override { return encodings; }
    [[nodiscard]] attach_rec* GetAttachmentList() override { return list_; }
    [[nodiscard]] bool IsReadOnly() override { return !compose_; }
    void AfterAttachmentAction(const std::string&, OAttachIconButton&) override {}
    // Counts the requests that include the attachments bit, then passes all the bits on so that
    // the base class still does its own updating.
    void UpdateDisplay(std::uint32_t bits) override {
        if (bits & UB_ATTACHMENTS) ++attachment_updates;
        OAttachFrame::UpdateDisplay(bits);
    }

    ORowColumn* cells = nullptr;
    // Plain pointers in attachment order. ScriptedDialog keeps a pointer to this very vector, so
    // additions and removals show in an open dialog at once.
    std::vector<TestIcon*> icons;
    // What the dialog asked of the frame, in order. The handlers that only answer a question, such
    // as GetTypeList, add nothing here.
    std::vector<std::string> calls;
    // Outcomes set by a test in advance, keyed by the full path that AddAttachmentFile is given.
    std::map<std::string, AddAttachmentResult> results;
    std::vector<std::string> types = {"text/plain", "application/pdf", "image/png"};
    // The encodings offered by default. The third file of kThree has one that is not among them,
    // which brings out the fallback to base64.
    std::vector<std::string> encodings = {"None", "base64", "quoted-printable"};
    int attachment_updates = 0;

private:
    bool compose_;
    // Head of the record list, null while there are no records. The frame owns the records.
    attach_rec* list_ = nullptr;
};

// The dialog with what the user does once it is up; the icons are the
// test frame's.
class ScriptedDialog : public OAttachmentsDialog {
public:
    // Keeps the address of the frame's icon vector, not a copy, so the frame must outlive the
    // dialog.
    ScriptedDialog(TestAttachFrame& frame, bool compose, std::function<void(ScriptedDialog&)> user)
        : OAttachmentsDialog(frame, compose), icons_(&frame.icons), user_(std::move(user)) {}
    // Over a real window: its own attachment area's icons.
    ScriptedDialog(OAttachFrame& frame, bool compose, std::function<void(ScriptedDialog&)> user)
        : OAttachmentsDialog(frame, compose), user_(std::move(user)) {}

    // Reads the lines back from the native list instead of the dialog's own state, so the tests
    // check what a user would see: name, type and encoding with a tab between them.
    [[nodiscard]] std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < native().list_count(Control(kList)); ++i) out.push_back(native().list_text(Control(kList), i));
        return out;
    }
    // The text of the combo's current entry, or an empty string when none is selected; the check
    // keeps a negative index from being used to fetch a text.
    [[nodiscard]] std::string Current(int combo) const {
        const int cur = native().list_current(Control(combo));
        return cur < 0 ? std::string() : native().list_text(Control(combo), cur);
    }
    [[nodiscard]] std::vector<std::string> Entries(int combo) const {
        std::vector<std::string> out;
        for (int i = 0; i < native().list_count(Control(combo)); ++i) out.push_back(native().list_text(Control(combo), i));
        return out;
    }
    [[nodiscard]] bool Enabled(int id) const { return native().is_enabled(Control(id)); }
    // Index of the entry that equals the text exactly, case included, or -1 if there is none.
    [[nodiscard]] int Find(int combo, const std::string& text) const {
        const std::vector<std::string> e = Entries(combo);
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i] == text) return static_cast<int>(i);
        return -1;
    }

    // Set once the script has returned. Without it a dialog that never got as far as its setup
    // would pass, since none of the checks in the script would have run.
    bool ran = false;

protected:
    // The script runs here because the fake has no message loop in which a user could act later.
    // The base class goes first so that controls, list and selection exist by then, and its result
    // is returned unchanged.
    bool OnInitDialog() override {
        const bool r = OAttachmentsDialog::OnInitDialog();
        user_(*this);
        ran = true;
        return r;
    }
    // Lets the dialog work on the test frame's icons. An index outside the vector, such as the -1
    // of an empty selection, gives null. With no icon vector the base class looks the button up in
    // the real window.
    [[nodiscard]] OIconButton* ButtonAt(int n) const override {
        if (!icons_) return OAttachmentsDialog::ButtonAt(n);
        return n >= 0 && n < static_cast<int>(icons_->size()) ? (*icons_)[static_cast<size_t>(n)] : nullptr;
    }

private:
    const std::vector<TestIcon*>* icons_ = nullptr;
    std::function<void(ScriptedDialog&)> user_;
};

class AttDialog : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
    }
    // Show comes before the attachments because Add needs the cells made in BuildPanes. The frame
    // is also made current, which matters to OpenDialog, as that call is not told which frame to
    // use.
    TestAttachFrame& Frame(bool compose, const std::vector<FileAttachment>& files = {}, bool multipart_top = false) {
        auto* f = new TestAttachFrame(compose, multipart_top);
        f->Show();
        f->MakeCurrent();
        for (const FileAttachment& a : files) f->Add(a);
        return *f;
    }
    // Runs the dialog over the frame with the user's doings.
    void Run(TestAttachFrame& f, const std::function<void(ScriptedDialog&)>& user) {
        // The compose flag is taken from the frame's own type, so that the dialog and the frame
        // cannot disagree about it.
        ScriptedDialog dialog(f, f.type == FT_COMPOSE, user);
        (void)dialog.DoModal();
        EXPECT_TRUE(dialog.ran);
    }
    std::vector<std::string> Boxes() { return fake.boxes; }
};

// One attachment for each kind of encoding: none given, one that the combo offers, and one that it
// does not.
const std::vector<FileAttachment> kThree = {
    {"/home/u/a.txt", "text/plain", ""},
    {"/home/u/b.pdf", "application/pdf", "base64"},
    {"/home/u/c.png", "image/png", "x-unheard-of"},
};

// Each row gives a frame and the state expected right after opening. The selection is the last
// line, so three files give 2, and no files give -1 with the fields disabled. The multipart top of
// a message is not a line: two parts below it give two lines and selection 1.
TEST_F(AttDialog, OpensWithTheAttachmentsListedAndTheLastSelected) {
    struct Row {
        const char* what;
        bool compose;
        std::vector<FileAttachment> files;
        bool multipart_top;
        std::vector<std::string> lines;
        int selected;
        std::string type, encoding;
        bool fields;    // comment, type and encoding enabled
        bool unattach;
    } rows[] = {
        {"an empty compose frame", true, {}, false, {}, -1, "", "", false, false},
        {"an empty message frame", false, {}, true, {}, -1, "", "", false, false},
        {"three files in a compose frame", true, kThree, false,
         {"/home/u/a.txt\ttext/plain\tNone", "/home/u/b.pdf\tapplication/pdf\tbase64",
          "/home/u/c.png\timage/png\tx-unheard-of"},
         2, "image/png", "base64", true, true},
        {"a message's parts after its multipart top", false, {kThree[0], kThree[1]}, true,
         {"/home/u/a.txt\ttext/plain\tNone", "/home/u/b.pdf\tapplication/pdf\tbase64"},
         1, "application/pdf", "base64", true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TestAttachFrame& f = Frame(r.compose, r.files, r.multipart_top);
        Run(f, [&](ScriptedDialog& d) {
            EXPECT_EQ(d.Lines(), r.lines);
            EXPECT_EQ(d.Selected(), r.selected);
            // The dialog's own record of the selection and the native list are checked separately,
            // as they could drift apart.
            EXPECT_EQ(native().list_current(d.Control(OAttachmentsDialog::kList)), r.selected);
            EXPECT_EQ(d.Current(OAttachmentsDialog::kType), r.type);
            // The last one's encoding is not offered: base64 stands for it.
            EXPECT_EQ(d.Current(OAttachmentsDialog::kEncoding), r.encoding);
            for (const int id : {OAttachmentsDialog::kComment, OAttachmentsDialog::kType, OAttachmentsDialog::kEncoding})
                EXPECT_EQ(d.Enabled(id), r.fields) << id;
            // In a compose frame Unattach exists and is enabled or not; in a message frame there
            // is no such control at all, and its handle is 0.
            if (r.compose) {
                EXPECT_EQ(d.Enabled(OAttachmentsDialog::kUnattach), r.unattach);
            } else {
                EXPECT_EQ(d.Control(OAttachmentsDialog::kUnattach), 0u);
            }
            // Browse belongs to compose frames and Save to message frames, so one of the two is
            // always absent.
            EXPECT_EQ(d.Control(OAttachmentsDialog::kBrowse) != 0, r.compose);
            EXPECT_EQ(d.Control(OAttachmentsDialog::kSave) != 0, !r.compose);
            EXPECT_EQ(native().text(d.Control(OAttachmentsDialog::kComment)), "");
        });
        f.Destroy();
    }
}

TEST_F(AttDialog, TheCombosTakeEachNameOnce) {
    TestAttachFrame& f = Frame(true, kThree);
    // A name that an entry already begins with is no second entry.
    f.types = {"text/plain", "text/plain", "TEXT/PLAIN", "text/plain-extra", "application/pdf", "text"};
    // Both lists must be set before Run, since the combos are filled as the dialog opens. "quoted"
    // is dropped because "quoted-printable" begins with it, and "TEXT/PLAIN" because case does not
    // count. "text/plain-extra" stays: it is longer than "text/plain", so no earlier entry begins
    // with it.
    f.encodings = {"None", "base64", "base64", "quoted-printable", "quoted"};
    Run(f, [](ScriptedDialog& d) {
        EXPECT_EQ(d.Entries(OAttachmentsDialog::kType),
                  (std::vector<std::string>{"text/plain", "text/plain-extra", "application/pdf"}));
        EXPECT_EQ(d.Entries(OAttachmentsDialog::kEncoding),
                  (std::vector<std::string>{"None", "base64", "quoted-printable"}));
    });
}

// The name column is a third of the list's width in its own pixels, and
// the tab stops are at one and two columns.
TEST_F(AttDialog, TheNameColumnIsAThirdOfTheListWide) {
    TestAttachFrame& f = Frame(true, {{"/home/u/documents/letters/2023/quarterly/r.doc", "text/plain", ""}});
    Run(f, [this](ScriptedDialog& d) {
        const NativeWnd list = d.Control(OAttachmentsDialog::kList);
        const int width = native().client_size(list).cx;
        // With a width of 0 the column would be 0 as well, and the comparisons below would pass
        // without proving anything.
        ASSERT_GT(width, 0);
        EXPECT_EQ(d.NameColumnWidth(), width / 3);
        // The third is rounded down before it is doubled: a width of 100 would give stops at 33
        // and 66, not 33 and 67.
        EXPECT_EQ(fake.at(list).tab_stops, (std::vector<int>{width / 3, 2 * (width / 3)}));
        const int room = d.NameColumnWidth() / 8;   // the fake's characters are 8 pixels wide
        // The path is 46 characters long. With room for all of it nothing would be shortened and
        // the checks below would mean nothing.
        ASSERT_LT(room, 46);
        // The expected text comes from ShortenPathTo itself, so this shows only that the dialog
        // uses it with the right room. The two checks that follow look at the shape of the result:
        // the start is kept and the middle is cut.
        EXPECT_EQ(d.Lines().front(), ShortenPathTo("/home/u/documents/letters/2023/quarterly/r.doc", room) +
                                         "\ttext/plain\tNone");
        EXPECT_EQ(d.Lines().front().rfind("/home/", 0), 0u);
        EXPECT_NE(d.Lines().front().find("/.../r.doc\t"), std::string::npos);
    });
    (void)f;
}

// As many leading directories are kept as fit beside "/.../" and the file name. The first path has
// 41 characters: "/home/u" + "/.../" + "report.doc" is 7 + 5 + 10 = 22 and fits a room of 22,
// while a room of 20 leaves only "/home", 5 + 5 + 10 = 20. With 14 even "/.../report.doc", 15
// long, is too much, so the path stays whole and overruns the room.
TEST(AttachmentNames, ShortenAtASlash) {
    const struct {
        const char* path;
        int room;
        const char* shown;
    } rows[] = {
        {"/home/u/documents/letters/2023/report.doc", 22, "/home/u/.../report.doc"},
        {"/home/u/documents/letters/2023/report.doc", 20, "/home/.../report.doc"},
        {"/home/u/documents/letters/2023/report.doc", 41, "/home/u/documents/letters/2023/report.doc"},
        // No room for "/.../" and the name: whole.
        {"/home/u/documents/letters/2023/report.doc", 14, "/home/u/documents/letters/2023/report.doc"},
        // A slash only at the start is no place to cut.
        {"/a-very-long-directory-name/report.doc", 20, "/a-very-long-directory-name/report.doc"},
        {"report-with-a-long-name.doc", 10, "report-with-a-long-name.doc"},
        // Characters are counted, not bytes.
        {"/home/u/\xc3\xa9\xc3\xa9\xc3\xa9/r\xc3\xa9sum\xc3\xa9.doc", 22,
         "/home/u/\xc3\xa9\xc3\xa9\xc3\xa9/r\xc3\xa9sum\xc3\xa9.doc"},
        {"/home/u/\xc3\xa9\xc3\xa9\xc3\xa9/dir/r\xc3\xa9sum\xc3\xa9.doc", 22, "/home/u/.../r\xc3\xa9sum\xc3\xa9.doc"},
    };
    // The accented path of 22 characters takes 27 bytes in UTF-8. It must stay whole in a room of
    // 22, which a count of bytes would not allow.
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " " + std::to_string(r.room));
        EXPECT_EQ(ShortenPathTo(r.path, r.room), r.shown);
    }
}

// The rows fix what makes a filter: "application/" is cut from the shown name but "image/" is not,
// a type without an extension gets no filter, and a name found inside one already shown is
// skipped, as "plain" is after "text/plain". Two different types may share one extension.
TEST(AttachmentNames, TheFileDialogOffersEachTypeOnce) {
    const std::map<std::string, std::string> ext = {
        {"text/plain", ".txt"}, {"application/pdf", ".pdf"}, {"image/png", ".png"},
        {"text/x-aliased", ".txt"}, {"application/x-none", ""}};
    // Gives an empty string both for a type that is not in the map and for one mapped to no
    // extension, so the rows can try either way of having none.
    auto extension_of = [&](std::string_view t) {
        auto it = ext.find(std::string(t));
        return it == ext.end() ? std::string() : it->second;
    };
    const struct {
        const char* what;
        std::vector<std::string> types;
        std::vector<std::pair<std::string, std::string>> filters;   // after "All Files"
    } rows[] = {
        {"no types", {}, {}},
        {"application/ is not shown", {"application/pdf", "text/plain"}, {{"pdf", "*.pdf"}, {"text/plain", "*.txt"}}},
        {"a type twice", {"application/pdf", "application/pdf", "image/png"}, {{"pdf", "*.pdf"}, {"image/png", "*.png"}}},
        {"a type named inside one shown", {"text/plain", "text/plain", "plain"}, {{"text/plain", "*.txt"}}},
        {"a type without an extension", {"application/x-none", "image/png", "no/such"}, {{"image/png", "*.png"}}},
        {"two types of one extension", {"text/plain", "text/x-aliased"},
         {{"text/plain", "*.txt"}, {"text/x-aliased", "*.txt"}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<NativeFileFilter> got = AttachmentFileFilters(r.types, extension_of);
        // One more than the row lists, for the "All Files" entry at the front. It is an ASSERT
        // because the loop below indexes got by the row's size.
        ASSERT_EQ(got.size(), r.filters.size() + 1);
        EXPECT_EQ(got[0].name, "All Files");
        EXPECT_EQ(got[0].patterns, std::vector<std::string>{"*"});
        for (size_t i = 0; i < r.filters.size(); ++i) {
            EXPECT_EQ(got[i + 1].name, r.filters[i].first);
            EXPECT_EQ(got[i + 1].patterns, std::vector<std::string>{r.filters[i].second});
        }
    }
}

// A file that is unsupported or cancelled is passed over and the next one is still tried, but a
// failure ends the run: /tmp/c would have been added by default, so its absence shows that it was
// never reached. Files added before the failure stay, and the last of them is selected.
TEST_F(AttDialog, BrowseAddsWhatTheUserChose) {
    struct Row {
        const char* what;
        std::vector<std::string> chosen;
        std::map<std::string, AddAttachmentResult> results;
        std::vector<std::string> lines;     // the list afterwards
        std::vector<std::string> boxes;
        int selected;
    } rows[] = {
        {"cancelled", {}, {}, {}, {}, -1},
        {"three files, the last selected", {"/tmp/x y.txt", "/tmp/-rf", "/tmp/z.pdf"}, {},
         {"/tmp/x y.txt\ttext/plain\tNone", "/tmp/-rf\ttext/plain\tNone", "/tmp/z.pdf\ttext/plain\tNone"}, {}, 2},
        {"one the frame does not take", {"/tmp/a", "/tmp/b"},
         {{"/tmp/b", {AddAttachmentResult::unsupported, ""}}}, {"/tmp/a\ttext/plain\tNone"}, {}, 0},
        {"one the user cancelled", {"/tmp/a", "/tmp/b"},
         {{"/tmp/a", {AddAttachmentResult::cancelled, ""}}}, {"/tmp/b\ttext/plain\tNone"}, {}, 0},
        {"a failure stops the rest", {"/tmp/a", "/tmp/b", "/tmp/c"},
         {{"/tmp/b", {AddAttachmentResult::failed, "/tmp/b: Permission denied"}}},
         {"/tmp/a\ttext/plain\tNone"},
         {"Orvex 4.0 - Error|Unable to attach file: /tmp/b: Permission denied."}, 0},
        {"nothing added", {"/tmp/a"}, {{"/tmp/a", {AddAttachmentResult::failed, "no room"}}}, {},
         {"Orvex 4.0 - Error|Unable to attach file: no room."}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The fake collects boxes and file queries for the whole test, so each row has to start
        // with empty ones for its counts to hold.
        fake.boxes.clear();
        fake.file_queries.clear();
        TestAttachFrame& f = Frame(true);
        f.results = r.results;
        // Without a queued answer the fake's file dialog counts as cancelled.
        if (!r.chosen.empty()) fake.file_answers.push_back(r.chosen);
        Run(f, [&](ScriptedDialog& d) {
            native().click(d.Control(OAttachmentsDialog::kBrowse));
            EXPECT_EQ(d.Lines(), r.lines);
            EXPECT_EQ(d.Selected(), r.selected);
            EXPECT_EQ(d.Enabled(OAttachmentsDialog::kUnattach), !r.lines.empty());
            if (!r.lines.empty()) {
                EXPECT_EQ(native().focus(), d.Control(OAttachmentsDialog::kComment));
            }
        });
        // However many files are chosen, there is one file dialog, asked for several files at
        // once.
        ASSERT_EQ(fake.file_queries.size(), 1u);
        const NativeFileQuery& q = fake.file_queries[0];
        EXPECT_TRUE(q.multiple);
        EXPECT_FALSE(q.save);
        EXPECT_EQ(q.title, "Add Attachment");
        ASSERT_FALSE(q.filters.empty());
        EXPECT_EQ(q.filters[0].name, "All Files");
        EXPECT_EQ(Boxes(), r.boxes);
        // The frame is told to refresh its attachments only when something was really added, so
        // not after a cancel or after a lone failure.
        EXPECT_EQ(f.attachment_updates > 0, !r.lines.empty());
        f.Destroy();
    }
}

TEST_F(AttDialog, TypeAndEncodingChangesGoThroughTheFrame) {
    TestAttachFrame& f = Frame(true, kThree);
    Run(f, [&](ScriptedDialog& d) {
        // A text type: the frame makes it quoted-printable and the combo follows.
        fake.user_select(d.Control(OAttachmentsDialog::kList), {1});
        EXPECT_EQ(d.Current(OAttachmentsDialog::kType), "application/pdf");
        fake.user_select(d.Control(OAttachmentsDialog::kType), {d.Find(OAttachmentsDialog::kType, "text/plain")});
        // The old encoding goes out with the new type, and the frame then replaces it. That is why
        // base64 is in the call while the icon and the combo below show quoted-printable.
        EXPECT_EQ(f.calls.back(), "type 1 text/plain base64");
        EXPECT_EQ(f.icons[1]->encoding, "quoted-printable");
        EXPECT_EQ(d.Current(OAttachmentsDialog::kEncoding), "quoted-printable");
        EXPECT_EQ(d.Selected(), 1);
        EXPECT_EQ(d.Lines()[1], "/home/u/b.pdf\ttext/plain\tquoted-printable");
        EXPECT_GT(f.attachment_updates, 0);

        fake.user_select(d.Control(OAttachmentsDialog::kList), {0});
        // A change of encoding goes through UpdateAttachment and not SetAttachmentInfo, so the
        // frame does not choose an encoding of its own and the type stays as it was.
        fake.user_select(d.Control(OAttachmentsDialog::kEncoding), {d.Find(OAttachmentsDialog::kEncoding, "base64")});
        EXPECT_EQ(f.calls.back(), "encoding base64");
        EXPECT_EQ(d.Lines()[0], "/home/u/a.txt\ttext/plain\tbase64");
    });
}

// The record goes first and then its icon. The two calls count differently: "remove 2" and "remove
// icon 1" both mean the second attachment, b.pdf. In a message frame a double click must ask
// nothing of the frame.
TEST_F(AttDialog, RemovingTakesOutTheSelectedAttachment) {
    struct Row {
        const char* what;
        bool compose;
        bool double_click;   // else Unattach
        std::vector<std::string> calls;
        size_t lines_left;
    } rows[] = {
        {"Unattach in a compose frame", true, false, {"remove 2", "remove icon 1 refresh"}, 2},
        {"a double click in a compose frame", true, true, {"remove 2", "remove icon 1 refresh"}, 2},
        {"a double click in a message frame", false, true, {}, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TestAttachFrame& f = Frame(r.compose, kThree);
        Run(f, [&](ScriptedDialog& d) {
            const NativeWnd list = d.Control(OAttachmentsDialog::kList);
            if (r.double_click) {
                fake.user_double_click(list, 1);
            } else {
                fake.user_select(list, {1});
                native().click(d.Control(OAttachmentsDialog::kUnattach));
            }
            EXPECT_EQ(f.calls, r.calls);
            ASSERT_EQ(d.Lines().size(), r.lines_left);
            if (r.lines_left == 2) {
                EXPECT_EQ(d.Lines()[1], "/home/u/c.png\timage/png\tx-unheard-of");
                // The line selected now shows the attachment it names.
                fake.user_select(list, {1});
                native().click(d.Control(OAttachmentsDialog::kShow));
                EXPECT_EQ(f.icons[1]->opened, 1);
            }
        });
        f.Destroy();
    }
}

// The dialog has one comment field for all the lines, so the text must be stored for the old line
// before the field is filled for the new one. In a message frame nothing is stored, and coming
// back to the line shows an empty field.
TEST_F(AttDialog, ACommentTypedIsStoredInAComposeFrameOnly) {
    for (const bool compose : {true, false}) {
        SCOPED_TRACE(compose);
        TestAttachFrame& f = Frame(compose, kThree);
        Run(f, [&](ScriptedDialog& d) {
            const NativeWnd comment = d.Control(OAttachmentsDialog::kComment);
            fake.user_select(d.Control(OAttachmentsDialog::kList), {0});
            fake.user_type(comment, "the minutes");
            // Turning to another line stores it for the one it was typed for.
            fake.user_select(d.Control(OAttachmentsDialog::kList), {2});
            EXPECT_EQ(f.GetComment(0), compose ? "the minutes" : "");
            EXPECT_EQ(f.GetComment(2), "");
            // An emptied field stores nothing, and Close stores what is left.
            fake.user_select(d.Control(OAttachmentsDialog::kList), {1});
            native().set_text(comment, "");
            fake.user_type(comment, "");
            fake.user_select(d.Control(OAttachmentsDialog::kList), {0});
            EXPECT_EQ(native().text(comment), compose ? "the minutes" : "");
            fake.user_type(comment, " again");
            // The script has to end the dialog itself, as no loop runs in which Close could be
            // pressed.
            d.EndDialog(ID_OK);
        });
        EXPECT_EQ(f.GetComment(1), "");
        f.Destroy();
    }
}

TEST_F(AttDialog, ShowOpensTheSelectedIconAndHelpNamesTheTopic) {
    // The library directory is state shared beyond this test, so it is kept here and put back at
    // the end. The expected help page paths are built from the directory set in its place.
    const std::string library = init_state().library_dir;
    init_state().library_dir = OV_SOURCE_LIB_DIR;
    for (const bool compose : {true, false}) {
        SCOPED_TRACE(compose);
        fake.boxes.clear();
        fake.help_pages.clear();
        TestAttachFrame& f = Frame(compose, kThree);
        Run(f, [&](ScriptedDialog& d) {
            fake.user_select(d.Control(OAttachmentsDialog::kList), {0});
            native().click(d.Control(OAttachmentsDialog::kShow));
            native().click(d.Control(OAttachmentsDialog::kHelp));
        });
        EXPECT_EQ(f.icons[0]->opened, 1);
        // The dialog opens with the last line selected, so an untouched icon 2 shows that Show
        // follows the selection made in the script.
        EXPECT_EQ(f.icons[2]->opened, 0);
        // The streamed boxes[0] is evaluated only when the check fails, and then there is at least
        // one box to read.
        EXPECT_TRUE(fake.boxes.empty()) << fake.boxes[0];
        ASSERT_EQ(fake.help_pages.size(), 1u);
        EXPECT_EQ(fake.help_pages[0], std::string(OV_SOURCE_LIB_DIR) +
                                          (compose ? "/ovui/writing.html#sending" : "/ovui/reading.html#receiving"));
        f.Destroy();
    }
    init_state().library_dir = library;
}

// Covers both halves of saving: the name proposed to the user, which is built from the sender's
// file name, and the path handed to the frame, which is exactly what the user chose.
TEST_F(AttDialog, SaveWritesThroughTheFrameIntoTheChosenFile) {
    ScratchDir dir;
    ASSERT_EQ(set_var("detach_dir", "=", dir.path()), 0);
    struct Row {
        const char* what;
        std::string sent;                // the icon's file name
        bool select;
        std::vector<std::string> answer; // the file dialog's
        std::vector<std::string> calls;
        const char* box;
        std::string proposed;            // empty: any name inside detach_dir
    } rows[] = {
        {"no selection", "report.doc", false, {}, {}, "Orvex 4.0 - Warning|Please select an attachment.", ""},
        {"cancelled", "report.doc", true, {}, {}, nullptr, dir.path() + "/report.doc"},
        {"confirmed", "report.doc", true, {dir.path() + "/out.doc"}, {"save 0 " + dir.path() + "/out.doc"}, nullptr,
         dir.path() + "/report.doc"},
        {"a hostile name is only proposed safe", "../../etc/passwd", true, {dir.path() + "/p"},
         {"save 0 " + dir.path() + "/p"}, nullptr, ""},
        {"a name with a control character", "a\x1b[2Jb.doc", true, {}, {}, nullptr, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fake.boxes.clear();
        fake.file_queries.clear();
        if (!r.answer.empty()) fake.file_answers.push_back(r.answer);
        TestAttachFrame& f = Frame(false, {{r.sent, "application/msword", "base64"}}, true);
        // The multipart top is there on purpose: the only real part must still be saved as number
        // 0.
        Run(f, [&](ScriptedDialog& d) {
            // A dialog with attachments opens with one selected, so the row without a selection
            // has to clear it first.
            if (!r.select) fake.user_select(d.Control(OAttachmentsDialog::kList), {});
            native().click(d.Control(OAttachmentsDialog::kSave));
            if (r.select) {
                EXPECT_EQ(native().focus(), d.Control(OAttachmentsDialog::kList));
            }
        });
        EXPECT_EQ(f.calls, r.calls);
        // With nothing selected the warning must come instead of the file dialog, not before it.
        if (r.box) {
            EXPECT_EQ(fake.boxes, std::vector<std::string>{r.box});
            EXPECT_TRUE(fake.file_queries.empty());
        } else {
            ASSERT_EQ(fake.file_queries.size(), 1u);
            const NativeFileQuery& q = fake.file_queries[0];
            EXPECT_TRUE(q.save);
            // The proposal lies in detach_dir, whatever the sender named.
            EXPECT_EQ(q.start.rfind(dir.path(), 0), 0u) << q.start;
            EXPECT_EQ(q.start.find(".."), std::string::npos) << q.start;
            EXPECT_EQ(q.start.find("/etc"), std::string::npos) << q.start;
            EXPECT_EQ(q.start.find('\x1b'), std::string::npos) << q.start;
            // The search starts behind the directory and its slash, so any slash found would mean
            // a subdirectory. The proposal has to be a plain file name directly in detach_dir.
            EXPECT_EQ(q.start.find('/', dir.path().size() + 1), std::string::npos) << q.start;
            if (!r.proposed.empty()) {
                EXPECT_EQ(q.start, r.proposed);
            }
        }
        f.Destroy();
    }
}

// The question comes after the file dialog, once the chosen path turns out to exist. On No the
// frame is never called, so the old file is left alone.
TEST_F(AttDialog, SavingOverAnExistingFileAsksFirst) {
    ScratchDir dir;
    const std::string existing = dir.write("there", "old");
    for (const int answer : {ID_YES, ID_NO}) {
        SCOPED_TRACE(answer);
        fake.boxes.clear();
        fake.box_answers = {answer};
        fake.file_answers.push_back({existing});
        TestAttachFrame& f = Frame(false, {{"x.doc", "application/msword", "base64"}});
        // No line is picked here because the only attachment is already selected when the dialog
        // opens.
        Run(f, [&](ScriptedDialog& d) { native().click(d.Control(OAttachmentsDialog::kSave)); });
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_NE(fake.boxes[0].find("already exists"), std::string::npos);
        EXPECT_EQ(f.calls, answer == ID_YES ? std::vector<std::string>{"save 0 " + existing}
                                            : std::vector<std::string>{});
        f.Destroy();
    }
}

TEST_F(AttDialog, OpensOnlyOverAComposeOrMessageFrame) {
    MakeMain().MakeCurrent();
    // The main frame is current, and it is neither a compose nor a message frame: OpenDialog puts
    // up a box and returns -1 without opening the dialog.
    EXPECT_EQ(frame_db().OpenDialog(FT_ATTACHMENTS), -1);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_NE(fake.boxes[0].find("This dialog is only available from a Compose or Message Window"), std::string::npos);

    fake.boxes.clear();
    TestAttachFrame& f = Frame(true, kThree);
    // No loop runs in the fake once the dialog is up: it ends as cancelled.
    EXPECT_EQ(frame_db().OpenDialog(FT_ATTACHMENTS), ID_CANCEL);
    EXPECT_TRUE(fake.boxes.empty());
    f.Destroy();
}

// The dialog over the real compose and message windows.
class AttDialogOverWindows : public AttachWindowsFixture {
protected:
    std::vector<std::string> AttachedPaths(OComposeFrame& f) {
        std::vector<std::string> out;
        // Counts up until AttachmentAt gives null, which ends the list; r exists only inside the
        // loop.
        for (int i = 0; attach_rec* r = f.AttachmentAt(i); ++i) out.emplace_back(r->path.view());
        return out;
    }
};

TEST_F(AttDialogOverWindows, FilesAddedAndUnattachedChangeTheComposition) {
    OComposeFrame& f = Compose();
    const std::string blanks = dir.write("notes for you.txt", "plain words\n");
    const std::string dashed = dir.write("-rf", "not an option\n");
    fake.file_answers.push_back({blanks, dashed});
    // Passed as an OAttachFrame, the window takes the constructor that leaves icons_ null, so
    // ButtonAt finds its buttons in the window's own attachment area.
    ScriptedDialog dialog(static_cast<OAttachFrame&>(f), true, [&](ScriptedDialog& d) {
        native().click(d.Control(OAttachmentsDialog::kBrowse));
        EXPECT_EQ(AttachedPaths(f), (std::vector<std::string>{blanks, dashed})) << pane;
        ASSERT_EQ(d.Lines().size(), 2u);
        EXPECT_EQ(d.Selected(), 1);
        EXPECT_EQ(f.attach_area->ShownCount(), 2);
        // Each line ends in the icon's type and encoding.
        for (int i = 0; i < 2; ++i) {
            const OAttachIconButton* b = f.attach_area->GetIconButton(i);
            ASSERT_NE(b, nullptr);
            const std::string line = d.Lines()[static_cast<size_t>(i)];
            // Compared from the first tab on, because the name column before it may have been
            // shortened to fit and need not equal the path.
            EXPECT_EQ(line.substr(line.find('\t')),
                      "\t" + b->type + "\t" + (b->encoding.empty() ? std::string("None") : b->encoding));
        }
        // Taking out the first file must leave the second in all three places: the composition,
        // the dialog's list and the icon area.
        fake.user_select(d.Control(OAttachmentsDialog::kList), {0});
        native().click(d.Control(OAttachmentsDialog::kUnattach));
        EXPECT_EQ(AttachedPaths(f), std::vector<std::string>{dashed});
        EXPECT_EQ(d.Lines().size(), 1u);
        EXPECT_EQ(f.attach_area->ShownCount(), 1);
    });
    (void)dialog.DoModal();
    EXPECT_TRUE(dialog.ran);
    EXPECT_TRUE(fake.boxes.empty()) << fake.boxes.front();
    // The frame database opens it over the window (no loop runs in the fake).
    f.MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(FT_ATTACHMENTS), ID_CANCEL);
    EXPECT_TRUE(fake.boxes.empty()) << fake.boxes.front();
}

TEST_F(AttDialogOverWindows, AMessagesPartIsSavedAsItDecodes) {
    const std::string message =
        "From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: sender@example.com\nSubject: parts\n"
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
        "--b\nContent-Type: text/plain; name=\"../../notes.txt\"\n\nSome notes.\n"
        "--b\nContent-Type: application/octet-stream; name=\"-rf\"\nContent-Transfer-Encoding: base64\n\n"
        "AAEC/w==\n--b--\n\n";
    ASSERT_EQ(cmd_line("folder " + dir.write("msgs", message), nullptr), 0) << pane;
    // The main frame and the frame database each keep a folder of their own, so both are pointed
    // at the one just opened before the message is displayed.
    gui_state().main_frame->folder = folder_state().current_folder;
    frame_db().folder = folder_state().current_folder;
    ASSERT_EQ(gui_state().main_frame->ExecCommand("display 1", 0), 0) << pane;
    auto* f = dynamic_cast<OMessageFrame*>(made_);
    ASSERT_NE(f, nullptr);
    const std::string out = dir.path() + "/chosen.bin";
    // Queued before DoModal, because the script that clicks Save runs inside that call.
    fake.file_answers.push_back({out});
    ScriptedDialog dialog(static_cast<OAttachFrame&>(*f), false, [&](ScriptedDialog& d) {
        // The multipart itself is no line.
        ASSERT_EQ(d.Lines().size(), 2u);
        EXPECT_EQ(d.Selected(), 1);
        EXPECT_EQ(d.Lines()[1].substr(d.Lines()[1].find('\t')), "\tapplication/octet-stream\tbase64");
        // A double click removes nothing from a received message.
        fake.user_double_click(d.Control(OAttachmentsDialog::kList), 0);
        EXPECT_EQ(d.Lines().size(), 2u);
        fake.user_select(d.Control(OAttachmentsDialog::kList), {1});
        native().click(d.Control(OAttachmentsDialog::kSave));
    });
    (void)dialog.DoModal();
    EXPECT_TRUE(dialog.ran);
    // The base64 text AAEC/w== stands for the four bytes 00 01 02 ff. The length is given because
    // the first byte is zero and would otherwise end the string at once.
    EXPECT_EQ(ScratchDir::read(out), std::string("\x00\x01\x02\xff", 4)) << pane;
    ASSERT_EQ(fake.file_queries.size(), 1u);
    // The user's own choice lay elsewhere, so the proposed start is checked separately: it must be
    // under the detach directory.
    EXPECT_EQ(fake.file_queries[0].start.rfind(detach + "/", 0), 0u) << fake.file_queries[0].start;
    EXPECT_EQ(fake.file_queries[0].start.find(".."), std::string::npos) << fake.file_queries[0].start;
}

}  // namespace
