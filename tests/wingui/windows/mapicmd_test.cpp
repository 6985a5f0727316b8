// Other programs' requests handled by the window program (on the fake
// window system, over the real engine): what each kind does, what it
// answers, and that nothing a request names leads a copy out of its
// directory, runs unasked, or reaches a frame that is gone.
#include "wingui/windows/mapicmd.h"

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "attach_fixture.h"
#include "compat/tempfile.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/recipients.h"
#include "msgs/mime/attach_rec.h"
#include "shell/refresh.h"
#include "wingui/frames/framedb.h"
#include "wingui/items/winedit.h"

namespace {

// Sends requests straight to the handlers, as structures through OnMapiCmd, SendMapiMail and
// OnScriptCmd or as text lines through mapi_answer and frame_answer, and judges the answer's code
// together with the frames that exist afterwards. A typical test builds a MapiRequest, sends it,
// finds the new compose window by the frame number in the answer's text, and then reads that
// window's attachments or fields. The askers' files live in the fixture's directory, while the
// copies are expected below tmp. Frames, variables and window state are global, so tests compare
// counts taken just before a request or put a changed value back.
class MapiCmdTest : public AttachWindowsFixture {
protected:
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before a request can read it. Binary mode keeps the bytes exactly as given.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A file that cannot be opened reads as empty text, so a check against non-empty contents also
    // proves that the file exists.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The files attached to the compose window, in order.
    static std::vector<std::string> Attached(OComposeFrame& f) {
        std::vector<std::string> out;
        attach_rec* head = f.GetAttachmentList();
        // The list may be circular: the walk ends either at a null link or on coming back to the
        // head. An empty list has a null head and gives no paths.
        for (attach_rec* a = head; a;) {
            out.push_back(a->path.str());
            a = static_cast<attach_rec*>(a->next);
            if (a == head) break;
        }
        return out;
    }
    static std::size_t ComposeCount() { return frame_db().Frames(FT_COMPOSE).size(); }
    // The compose window a successful answer names.
    static OComposeFrame* Named(const MapiResult& r) {
        for (OFrame* f : frame_db().Frames(FT_COMPOSE))
            if (r.text.starts_with("frame " + std::to_string(bridge_frame_id(*f)))) return static_cast<OComposeFrame*>(f);
        // Null when no live compose frame fits the answer, so callers assert on the result before
        // using it.
        return nullptr;
    }
    static MapiRequest Mail(std::vector<BridgeFile> files) {
        MapiRequest r;
        r.code = MAPICMD_SENDMAIL;
        r.files = std::move(files);
        return r;
    }
};

TEST_F(MapiCmdTest, KindsWithNothingToDoAnswerWithoutAWindow) {
    // Logging on and off succeed with nothing to do. The other kinds answer 26, and so do the bare
    // numbers 15, -4 and 1000: a code without a handler still gets an answer.
    const struct {
        int code;
        int result;
    } cases[] = {
        {MAPICMD_NULL, 26},       {MAPICMD_ADDRESS, 26},  {MAPICMD_DELETEMAIL, 26}, {MAPICMD_DETAILS, 26},
        {MAPICMD_FINDNEXT, 26},   {MAPICMD_FREEBUFFER, 26}, {MAPICMD_READMAIL, 26}, {MAPICMD_RESOLVENAME, 26},
        {MAPICMD_SAVEMAIL, 26},   {MAPICMD_OUTOFRANGE, 26}, {15, 26},               {-4, 26},
        {1000, 26},               {MAPICMD_LOGON, 0},     {MAPICMD_LOGOFF, 0},
    };
    for (const auto& c : cases) {
        MapiRequest r;
        r.code = c.code;
        EXPECT_EQ(OnMapiCmd(r).code, c.result) << c.code;
    }
    // Counted once after the loop, so a window opened by any row of the table would show here.
    EXPECT_EQ(ComposeCount(), 0u);
}

TEST_F(MapiCmdTest, ACommandLineRunsOnlyWhenTheUserAllowsIt) {
    MapiRequest r;
    r.code = MAPICMD_RUNSCRIPT;
    r.line = "set ran_by_request";
    // The variable that allows scripts is not set yet. The refusal has to name it, so that its
    // text tells the user what to set.
    const MapiResult refused = OnMapiCmd(r);
    EXPECT_EQ(refused.code, MAPI_FAILURE);
    EXPECT_NE(refused.text.find(BRIDGE_SCRIPTS_VAR), std::string::npos) << refused.text;
    // The line's own effect is the evidence: it would set this variable, so a null here shows that
    // the refused line did not run, and the same lookup after permission shows that it did.
    EXPECT_EQ(get_var("ran_by_request"), nullptr);

    ASSERT_EQ(set_var(BRIDGE_SCRIPTS_VAR), 0);
    EXPECT_EQ(OnMapiCmd(r).code, 0);
    EXPECT_NE(get_var("ran_by_request"), nullptr);
    // The answer is the line's status: a failing line is not a success.
    r.line = "no_such_command_here";
    EXPECT_NE(OnMapiCmd(r).code, 0);
}

TEST_F(MapiCmdTest, FilesAreCopiedEachUnderItsBaseNameAlone) {
    const std::string one = Write("one", "first\n"), two = Write("two", "second\n"), pdf = Write("a b.pdf", "%PDF-1.4\n");
    // The three names cover a path that climbs out, a plain name equal to what is left of the
    // first, and no name at all. They come out as "x", "x" and the source's own "a b.pdf".
    const MapiResult r = SendMapiMail(Mail({{one, "../../x"}, {two, "x"}, {pdf, ""}}));
    ASSERT_EQ(r.code, 0) << r.text;
    OComposeFrame* f = Named(r);
    ASSERT_NE(f, nullptr) << r.text;
    EXPECT_TRUE(f->for_mail_client);
    const std::vector<std::string> files = Attached(*f);
    ASSERT_EQ(files.size(), 3u);
    const std::string want[] = {"x", "x", "a b.pdf"};
    const std::string sources[] = {"first\n", "second\n", "%PDF-1.4\n"};
    std::set<std::string> dirs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& p = files[i];
        const std::string parent = p.substr(0, p.rfind('/'));
        EXPECT_EQ(p.substr(p.rfind('/') + 1), want[i]);
        // Each in a directory of its own in the temporary directory.
        EXPECT_EQ(parent.substr(0, parent.rfind('/')), tmp) << p;
        dirs.insert(parent);
        EXPECT_EQ(Read(p), sources[i]);
    }
    // Three different parents: two copies both called "x" would overwrite each other if they
    // shared a directory.
    EXPECT_EQ(dirs.size(), 3u);
    struct stat st {};
    // A name used with its dots would put the copy above its own directory, so neither the
    // fixture's directory nor tmp itself may hold an "x".
    EXPECT_NE(stat((dir.path() + "/x").c_str(), &st), 0) << "a copy left its directory";
    EXPECT_NE(stat((tmp + "/x").c_str(), &st), 0);

    // The asker's files are its own again once answered.
    Write("one", "changed\n");
    // The source now says "changed", so reading the old text shows an independent copy rather than
    // a link to the asker's file.
    EXPECT_EQ(Read(files[0]), "first\n");
}

TEST_F(MapiCmdTest, ALetterTakesTheAddressesAsAddresses) {
    MapiRequest r = Mail({});
    // Spelled like a pipe to a program, to show that an address from a request stays plain text.
    r.to = "|cat > hit";
    r.cc = "cc@example.org";
    r.subject = "Hi";
    r.body = "Hello.\n";
    const MapiResult got = SendMapiMail(r);
    ASSERT_EQ(got.code, 0) << got.text;
    OComposeFrame* f = Named(got);
    ASSERT_NE(f, nullptr) << got.text;
    Composition& c = *f->GetComposition();
    // The fields go by index: 0 is the subject, 1 the To line and 2 the Cc line.
    EXPECT_EQ(field_text(c, 0), "Hi");
    EXPECT_NE(field_text(c, 1).find("|cat > hit"), std::string::npos) << field_text(c, 1);
    EXPECT_NE(field_text(c, 2).find("cc@example.org"), std::string::npos);
    // Sent, each is a mailbox: none a program or a file.
    const std::vector<Recipient> to = field_recipients(c, 1);
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(to.empty());
    for (const Recipient& each : to) EXPECT_EQ(each.origin, RecipientOrigin::message) << each.address;
    ASSERT_NE(f->Body(), nullptr);
    EXPECT_TRUE(f->Body()->GetText().starts_with("Hello.\n"));
}

TEST_F(MapiCmdTest, ARequestThatCouldAttachNothingFails) {
    const std::string subdir = dir.path() + "/a-directory";
    ASSERT_EQ(mkdir(subdir.c_str(), 0700), 0);
    const std::string good = Write("good", "kept\n");
    // A request fails only when it named files and none could be attached. One good file among bad
    // ones is enough for success, and an empty list succeeds because nothing was asked for.
    const struct {
        std::vector<BridgeFile> files;
        int code;
        std::size_t attached;
    } cases[] = {
        {{{dir.path() + "/missing", ""}}, MAPI_FAILURE, 0},
        {{{subdir, ""}}, MAPI_FAILURE, 0},
        {{{dir.path() + "/missing", ""}, {good, ""}}, MAPI_SUCCESS, 1},
        {{}, MAPI_SUCCESS, 0},
    };
    for (const auto& c : cases) {
        // Taken anew for each case, so windows left from earlier cases do not matter.
        const std::size_t before = ComposeCount();
        const MapiResult r = SendMapiMail(Mail(c.files));
        EXPECT_EQ(r.code, c.code) << r.text;
        if (c.code != MAPI_SUCCESS) {
            EXPECT_FALSE(r.text.empty());
            EXPECT_EQ(ComposeCount(), before) << "a window opened for nothing";
            continue;
        }
        OComposeFrame* f = Named(r);
        ASSERT_NE(f, nullptr) << r.text;
        EXPECT_EQ(Attached(*f).size(), c.attached);
        f->Destroy();
    }
}

TEST_F(MapiCmdTest, DocumentsSendOnlyTheFirst) {
    const std::string a = Write("a.txt", "A\n"), b = Write("b.txt", "B\n");
    MapiRequest r;
    r.code = MAPICMD_SENDDOCUMENTS;
    // The list is one string with semicolons between the paths.
    r.documents = a + ";" + b;
    const MapiResult got = OnMapiCmd(r);
    ASSERT_EQ(got.code, 0) << got.text;
    OComposeFrame* f = Named(got);
    ASSERT_NE(f, nullptr) << got.text;
    const std::vector<std::string> files = Attached(*f);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Read(files[0]), "A\n");
    // The flag must be down again once the request is answered.
    EXPECT_FALSE(windows_state().mapi_request_active);

    // No list, an empty list, and a list whose first file is missing. The last one fails although
    // its second file exists: there is no falling back to a later entry.
    for (const std::optional<std::string>& docs : {std::optional<std::string>(), std::optional<std::string>(""),
                                                   std::optional<std::string>(dir.path() + "/missing;" + a)}) {
        const std::size_t before = ComposeCount();
        r.documents = docs;
        EXPECT_EQ(OnMapiCmd(r).code, MAPI_FAILURE);
        EXPECT_EQ(ComposeCount(), before);
    }
}

TEST_F(MapiCmdTest, NoRequestRunsInsideACommand) {
    // A raised depth stands for a command still running. It is lowered again before the checks,
    // because the later requests in this test need an idle program.
    ++gui_state().command_depth;
    const MapiResult mail = mapi_answer("SENDMAIL to=a@example.org");
    const MapiResult frame = frame_answer("DELETE " + std::to_string(bridge_frame_id(*gui_state().main_frame)));
    --gui_state().command_depth;
    EXPECT_EQ(mail.code, MAPI_FAILURE);
    EXPECT_EQ(frame.code, MAPI_FAILURE);
    EXPECT_EQ(ComposeCount(), 0u);
    // Idle again: the same line is taken.
    EXPECT_EQ(mapi_answer("SENDMAIL to=a@example.org").code, 0);
    // A field without "=" cannot be read, and the parser's refusal comes back as an ordinary
    // failure.
    EXPECT_EQ(mapi_answer("SENDMAIL to").code, MAPI_FAILURE);
}

TEST_F(MapiCmdTest, FramesAreNamedByLiveNumbersAndDeletedLater) {
    const MapiResult opened = SendMapiMail(Mail({}));
    OComposeFrame* f = Named(opened);
    ASSERT_NE(f, nullptr) << opened.text;
    const std::uint32_t id = bridge_frame_id(*f);
    ASSERT_NE(id, 0u);
    const std::uint32_t main_id = bridge_frame_id(*gui_state().main_frame);

    // A number no frame has is refused, and so is the main frame's own number, although that frame
    // is live.
    EXPECT_EQ(OnScriptCmd({true, id + 1000}).code, MAPI_FAILURE);
    EXPECT_EQ(OnScriptCmd({true, main_id}).code, MAPI_FAILURE);
    EXPECT_FALSE(OFrame::IsDeleted(gui_state().main_frame));

    // Only growth is checked, since other work may already be queued.
    const int queued = deferred_pending();
    EXPECT_EQ(OnScriptCmd({true, id}).code, 0);
    // Gone from the live frames at once; its deletion waits for the next
    // refresh.
    EXPECT_TRUE(OFrame::IsDeleted(f));
    EXPECT_GT(deferred_pending(), queued);
    // The number is stale now.
    EXPECT_EQ(OnScriptCmd({false, id}).code, MAPI_FAILURE);
    EXPECT_EQ(OnScriptCmd({true, id}).code, MAPI_FAILURE);
    // Carries out the queued deletion inside this test. From here on f must not be used.
    run_deferred();
}

TEST_F(MapiCmdTest, CloseAsksAboutALetterAsTheWindowsCloseDoes) {
    int asked = 0;
    // Takes the place of the question to the user: it counts the calls and answers 0, which
    // discards the letter.
    windows_state().close_options = [&asked](NativeWnd) {
        ++asked;
        return 0;  // discard
    };
    const MapiResult opened = SendMapiMail(Mail({}));
    OComposeFrame* f = Named(opened);
    ASSERT_NE(f, nullptr) << opened.text;
    EXPECT_EQ(frame_answer("CLOSE " + std::to_string(bridge_frame_id(*f))).code, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(gui_state().closing_by_command);
    // Either being hidden or having lost its native window counts as closed.
    EXPECT_FALSE(f->IsShown() && f->IsBound());
}

}  // namespace
