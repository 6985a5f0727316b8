// The compose window as the mail command opens it through the window front
// end: the limit of five windows and the reuse of idle ones, sending to the
// offline queue, what the window does after a send (autodismiss,
// autoiconify), the abort and dead-letter questions answered every way (each
// dead letter read back as a mailbox by Python), the text kept when its file
// is lost, the compose escapes' answers, and the recipients pane.
#include "wingui/windows/compose.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "msgs/cmds/compose_actions.h"
#include "msgs/cmds/mail_cmd.h"
#include "msgs/compose/compose_escape.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "shell/script.h"
#include "shell/var_cmds.h"
#include "msgs/send/deliver.h"
#include "support/mail_servers.h"
#include "support/outside_tool.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/items/combo.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/hdrprompt.h"
#include "wingui/windows/windows.h"
#include "wingui/windows/windows_state.h"

namespace {

// What Python's mailbox module reads in an mbox file: the number of
// messages, and the Subject, To and body of each ("subject|to|body").
struct Mbox {
    bool ran = false;
    std::vector<std::string> messages;
};

Mbox read_mbox(const std::string& path) {
    Mbox m;
    const std::string python = find_tool("python3");
    if (python.empty()) return m;
    const ToolRun r = run_tool({python, "-c",
                                "import mailbox,sys\n"
                                "for msg in mailbox.mbox(sys.argv[1]):\n"
                                "    body = msg.get_payload(decode=True).decode('utf-8')\n"
                                "    print((msg['Subject'] or '') + '|' + (msg['To'] or '') + '|' + "
                                "body.replace('\\n', '\\\\n'))\n",
                                path},
                               "");
    if (r.status != 0) return m;
    m.ran = true;
    std::size_t pos = 0;
    while (pos < r.output.size()) {
        const std::size_t nl = r.output.find('\n', pos);
        m.messages.push_back(r.output.substr(pos, nl - pos));
        pos = nl == std::string::npos ? r.output.size() : nl + 1;
    }
    return m;
}

class ComposeWindowTest : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_state() = WindowsState{};
        init_state().library_dir = OV_SOURCE_LIB_DIR;
        register_mail_commands();
        register_compose_action_commands();
        tmp = dir.path() + "/tmp";
        ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
        ASSERT_EQ(set_var("tmpdir", "=", tmp), 0);
        ASSERT_EQ(set_var("user", "=", "tester"), 0);
        ASSERT_EQ(set_var("hostname", "=", "home.example"), 0);
        dead = dir.path() + "/dead.ltr";
        ASSERT_EQ(set_var("dead", "=", dead), 0);
        queue = dir.path() + "/queue";
        ASSERT_EQ(set_var("mail_queue", "=", queue), 0);
        windows_install();
        MakeMain();
        ov_engine().gui_mode = static_cast<int>(FrontEndKind::windows);
        // The Close Options answer what the test says (Cancel unless told).
        windows_state().close_options = [this](NativeWnd) {
            ++close_options_asked;
            if (close_answers.empty()) return 2;
            const int a = close_answers.front();
            close_answers.erase(close_answers.begin());
            return a;
        };
    }
    void TearDown() override {
        while (comp_current()) free_composition();
        GuiApiTest::TearDown();
    }

    // A composition started by the mail command: its window.
    OComposeFrame* Mail(const std::string& subject, const std::string& to = "bob@example.org") {
        const int status = cmd_line("mail -s '" + subject + "' " + to, nullptr);
        if (status != 0) return nullptr;
        Composition* c = comp_current();
        return c ? static_cast<OComposeFrame*>(c->window) : nullptr;
    }
    OComposeFrame& Open(const std::string& subject = "hello") {
        OComposeFrame* f = Mail(subject);
        EXPECT_NE(f, nullptr) << seen().printed << pane;
        return *f;
    }
    // The message boxes since the last call ("caption|text").
    std::vector<std::string> Boxes() { return std::exchange(fake.boxes, {}); }
    void Answer(const std::vector<int>& answers) {
        for (int a : answers) fake.box_answers.push_back(a);
    }
    static void Type(OComposeFrame& f, const std::string& text) { f.Body()->SetText(text); }
    static std::string Title(OComposeFrame& f) { return f.caption; }
    [[nodiscard]] bool Exists(const std::string& path) const { return ::access(path.c_str(), F_OK) == 0; }

    std::string tmp, dead, queue;
    std::vector<int> close_answers;
    int close_options_asked = 0;
};

TEST_F(ComposeWindowTest, FiveWindowsAtMostAndAFreedSlotIsTakenAgain) {
    std::vector<OComposeFrame*> frames;
    for (int i = 1; i <= 5; ++i) {
        frames.push_back(Mail("s" + std::to_string(i)));
        ASSERT_NE(frames.back(), nullptr) << i << " " << pane << seen().printed;
        EXPECT_EQ(Title(*frames.back()), "Compose" + std::to_string(i));
    }
    EXPECT_EQ(windows_state().compose_active, 5);
    (void)Boxes();
    const std::size_t compositions = compose_state().comp_list.size();
    EXPECT_EQ(Mail("sixth"), nullptr);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Only 5 Compose Frames can be active at one time."), std::string::npos) << boxes[0];
    EXPECT_EQ(compose_state().comp_list.size(), compositions) << "the refused composition is ended";
    EXPECT_EQ(frame_db().Frames(FT_COMPOSE).size(), 5u);

    // The third one discarded through the Close Options: its slot is free.
    close_answers = {0};
    EXPECT_EQ(frames[2]->Close(1), 1);
    EXPECT_TRUE(OFrame::IsDeleted(frames[2]));
    EXPECT_EQ(windows_state().compose_active, 4);
    OComposeFrame* again = Mail("again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Title(*again), "Compose3");
    EXPECT_EQ(windows_state().compose_active, 5);
}

TEST_F(ComposeWindowTest, SentToTheQueueTheWindowFollowsAutodismissAndAutoiconify) {
    struct Case {
        const char* name;
        const char* autodismiss;
        const char* autoiconify;
        bool pinned;   // a top-level window (autopinup)
        bool deleted, shown, minimized;
    };
    const Case cases[] = {
        {"stays open and empty", nullptr, nullptr, false, false, true, false},
        {"dismissed", "compose", nullptr, false, true, false, false},
        {"other words do not dismiss", "message", nullptr, false, false, true, false},
        {"a top-level window is minimised", nullptr, "compose", true, false, true, true},
        {"an MDI child is closed", nullptr, "compose", false, true, false, false},
    };
    int queued = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* v : {"autodismiss", "autoiconify", "autopinup"})
            (void)unset_var(OptionListId::set_options, v);
        if (c.autodismiss) {
            ASSERT_EQ(set_var("autodismiss", "=", c.autodismiss), 0);
        }
        if (c.autoiconify) {
            ASSERT_EQ(set_var("autoiconify", "=", c.autoiconify), 0);
        }
        if (c.pinned) {
            ASSERT_EQ(set_var("autopinup", "=", "compose"), 0);
        }
        // A window left idle by the case before is used again.
        for (OFrame* f : frame_db().Frames(FT_COMPOSE)) f->Destroy();
        run_deferred();
        OComposeFrame& f = Open(std::string("case ") + c.name);
        Type(f, std::string("Body of ") + c.name + "\n");
        EXPECT_EQ(f.Send(), 0) << seen().printed << pane;
        ++queued;
        EXPECT_EQ(OFrame::IsDeleted(&f), c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(f.GetComposition(), nullptr);
            EXPECT_EQ(f.IsShown(), c.shown);
            EXPECT_EQ(fake.is_minimized(f.GetWnd()), c.minimized);
            EXPECT_FALSE(fake.is_enabled(f.Body()->GetWnd())) << "an idle window takes no text";
        }
        EXPECT_EQ(windows_state().compose_active, 0);
        EXPECT_EQ(pane.find("Message sent."), std::string::npos) << "offline nothing is said sent";
    }
    const Mbox m = read_mbox(queue);
    if (!m.ran) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(m.messages.size(), static_cast<std::size_t>(queued));
    EXPECT_EQ(m.messages[1], "case dismissed|bob@example.org|Body of dismissed\\n");
}

TEST_F(ComposeWindowTest, AnIdleWindowIsUsedAgainKeepsItsTitleAndCountsAgain) {
    OComposeFrame& first = Open("one");
    OComposeFrame& second = Open("two");
    EXPECT_EQ(Title(second), "Compose2");
    Type(first, "text\n");
    ASSERT_EQ(first.Send(), 0);
    EXPECT_EQ(windows_state().compose_active, 1);
    OComposeFrame& third = Open("three");
    EXPECT_EQ(&third, &first);
    EXPECT_EQ(Title(third), "Compose1");
    EXPECT_EQ(windows_state().compose_active, 2);
    EXPECT_TRUE(fake.is_enabled(third.Body()->GetWnd()));
    EXPECT_EQ(third.Body()->GetText(), "") << "the new composition's empty body";
}

// Mode 0 (the ~q escape): "Abort Message?", then the dead letter as nosave
// and verify say.  Every dead letter is read back as a mailbox.
TEST_F(ComposeWindowTest, AbortAndDeadLetterQuestionsAnsweredEveryWay) {
    struct Case {
        const char* name;
        const char* verify;
        bool nosave;
        std::vector<int> answers;        // the boxes' answers in order
        std::vector<std::string> asked;  // the questions, in order
        bool bound;                      // the window keeps its composition
        bool saved;
    };
    const std::string abort = "Abort Message?";
    const std::string save = "Save message as dead letter?";
    const Case cases[] = {
        {"No to abort changes nothing", nullptr, false, {ID_NO}, {abort}, true, false},
        {"saved without asking", nullptr, false, {ID_YES}, {abort}, false, true},
        {"verify dead, Yes", "dead", false, {ID_YES, ID_YES}, {abort, save}, false, true},
        {"verify dead, No", "dead", false, {ID_YES, ID_NO}, {abort, save}, false, false},
        {"verify dead, Cancel keeps it", "dead", false, {ID_YES, ID_CANCEL}, {abort, save}, true, false},
        {"verify in a longer list", "mail dead", false, {ID_YES, ID_YES}, {abort, save}, false, true},
        {"nosave asks nothing more", "dead", true, {ID_YES}, {abort}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)unset_var(OptionListId::set_options, "verify");
        (void)unset_var(OptionListId::set_options, "nosave");
        if (c.verify) {
            ASSERT_EQ(set_var("verify", "=", c.verify), 0);
        }
        if (c.nosave) {
            ASSERT_EQ(set_var("nosave"), 0);
        }
        (void)::unlink(dead.c_str());
        OComposeFrame& f = Open(c.name);
        Composition* comp = f.GetComposition();
        Type(f, std::string("Dear reader,\nabout ") + c.name + ".\n");
        (void)Boxes();
        Answer(c.answers);
        const int answer = compose_window_escape('q', "", *comp);
        EXPECT_EQ(answer, 0);
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.asked.size());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_NE(boxes[i].find(c.asked[i]), std::string::npos) << boxes[i];
        EXPECT_TRUE(fake.box_answers.empty());
        if (c.bound) {
            EXPECT_EQ(f.GetComposition(), comp);
            EXPECT_EQ(comp_current(), comp);
            EXPECT_EQ(windows_state().compose_active, 1);
            EXPECT_EQ(f.Body()->GetText(), std::string("Dear reader,\nabout ") + c.name + ".\n");
        } else {
            EXPECT_TRUE(OFrame::IsDeleted(&f));
            EXPECT_EQ(windows_state().compose_active, 0);
        }
        EXPECT_EQ(Exists(dead), c.saved);
        if (c.saved) {
            const Mbox m = read_mbox(dead);
            if (m.ran) {
                ASSERT_EQ(m.messages.size(), 1u);
                EXPECT_EQ(m.messages[0], std::string(c.name) + "|bob@example.org|Dear reader,\\nabout " + c.name +
                                             ".\\n");
            }
        }
        while (comp_current()) free_composition();
        for (OFrame* fr : frame_db().Frames(FT_COMPOSE)) fr->Destroy();
        run_deferred();
        windows_state().compose_slots = {};
        windows_state().compose_active = 0;
    }
}

// Closing the window from its system menu asks the Close Options: Cancel
// leaves all as it was, Send sends, Discard ends it without a dead letter.
TEST_F(ComposeWindowTest, ClosingTheWindowAsksTheCloseOptions) {
    OComposeFrame& f = Open("close me");
    Type(f, "kept\n");
    close_answers = {2};
    EXPECT_EQ(f.Close(), 2);
    EXPECT_EQ(close_options_asked, 1);
    ASSERT_NE(f.GetComposition(), nullptr);
    EXPECT_EQ(f.Body()->GetText(), "kept\n");

    close_answers = {1};
    EXPECT_EQ(f.Close(), 0) << seen().printed;
    EXPECT_EQ(f.GetComposition(), nullptr);
    EXPECT_NE(ScratchDir::read(queue).find("Subject: close me"), std::string::npos);

    OComposeFrame& g = Open("discard me");
    Type(g, "gone\n");
    close_answers = {0};
    EXPECT_EQ(g.Close(), 1);
    EXPECT_TRUE(OFrame::IsDeleted(&g));
    EXPECT_FALSE(Exists(dead));
    // The quit command's request closes every bound window the same way.
    OComposeFrame& h = Open("at quit");
    close_answers = {2};
    h.UpdateDisplay(UB_FOLDER_FLAG1);
    EXPECT_EQ(close_options_asked, 4);
}

// The edit file lost (its directory removed): the window keeps the text,
// says the message was not sent, and offers the dead letter even with
// autodismiss and nosave set; the dead letter holds the window's text.
TEST_F(ComposeWindowTest, TextOfALostEditFileIsKeptAndOfferedAsDeadLetter) {
    ASSERT_EQ(set_var("autodismiss", "=", "compose"), 0);
    ASSERT_EQ(set_var("nosave"), 0);
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool bound, saved;
    };
    const Case cases[] = {
        {"No to abort keeps everything", {ID_OK, ID_NO}, true, false},
        {"Cancel to the dead letter keeps everything", {ID_OK, ID_YES, ID_CANCEL}, true, false},
        {"Yes saves the text", {ID_OK, ID_YES, ID_YES}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)::unlink(dead.c_str());
        const std::string first = dir.path() + "/first-" + std::to_string(&c - cases);
        ASSERT_EQ(mkdir(first.c_str(), 0700), 0);
        ASSERT_EQ(set_var("tmpdir", "=", first), 0);
        OComposeFrame& f = Open(c.name);
        Composition* comp = f.GetComposition();
        Type(f, "Words that must not be lost.\n");
        std::filesystem::remove_all(first);
        ASSERT_EQ(set_var("tmpdir", "=", tmp), 0);
        seen().printed.clear();
        pane.clear();
        (void)Boxes();
        Answer(c.answers);
        EXPECT_EQ(f.Send(), -1);
        EXPECT_NE((pane + seen().printed).find("Message not sent."), std::string::npos);
        // The warning that the file cannot be written, then the questions.
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.answers.size());
        EXPECT_NE(boxes[0].find("cannot be written"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[1].find("Abort Message?"), std::string::npos) << boxes[1];
        if (boxes.size() > 2) {
            EXPECT_NE(boxes[2].find("dead letter"), std::string::npos) << boxes[2];
        }
        if (c.bound) {
            EXPECT_EQ(f.GetComposition(), comp);
            EXPECT_EQ(f.Body()->GetText(), "Words that must not be lost.\n");
        } else {
            EXPECT_TRUE(OFrame::IsDeleted(&f));
        }
        EXPECT_EQ(Exists(dead), c.saved);
        if (c.saved) {
            const Mbox m = read_mbox(dead);
            if (m.ran) {
                ASSERT_EQ(m.messages.size(), 1u);
                EXPECT_EQ(m.messages[0], std::string(c.name) + "|bob@example.org|Words that must not be lost.\\n");
            }
        }
        while (comp_current()) free_composition();
        for (OFrame* fr : frame_db().Frames(FT_COMPOSE)) fr->Destroy();
        run_deferred();
        windows_state().compose_slots = {};
        windows_state().compose_active = 0;
    }
}

TEST_F(ComposeWindowTest, EscapesAnswerAsTheirTableSays) {
    OComposeFrame& f = Open("escapes");
    Composition& comp = *f.GetComposition();
    const std::string out = dir.path() + "/written";
    struct Case {
        int escape;
        std::string argument;
        int answer;
        bool stores;   // the body reaches the edit file
    };
    const Case cases[] = {
        {'1', "", 2, false}, {'S', "", 2, false}, {'l', "", 2, false}, {'p', "", -1, false},
        {'a', "", 1, true},  {'|', "", 1, true},  {'z', "", -1, true},  {'h', "", 0, true},
        {'t', "", 0, false}, {'t', "carol@example.org", 1, true},      {'e', "", 0, false},
        {'w', out, 0, false}, {'w', dir.path() + "/no/such/dir/file", -1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.escape)) + " " + c.argument);
        const std::string body = "body " + std::to_string(++n) + "\n";
        Type(f, body);
        EXPECT_EQ(compose_window_escape(c.escape, c.argument.c_str(), comp), c.answer);
        EXPECT_EQ(ScratchDir::read(comp.edit_file) == body, c.stores) << ScratchDir::read(comp.edit_file);
    }
    EXPECT_EQ(ScratchDir::read(out), "body 12\n");
    // ~r puts a file in at the caret; the engine is not asked to.
    Type(f, "before after\n");
    f.Body()->SetSelectionRange(7, 7);
    const std::string part = dir.write("part", "inserted ");
    EXPECT_EQ(compose_window_escape('r', part.c_str(), comp), 0);
    EXPECT_EQ(f.Body()->GetText(), "before inserted after\n");
    // Inside the send interposers the window leaves quitting to the engine
    // and an edit thwarts the send.
    comp.comp_flags |= CF_IN_SEND_HOOK;
    EXPECT_EQ(compose_window_escape('q', "", comp), 2);
    script_state().thwart_flag = 0;
    EXPECT_EQ(compose_window_escape('v', "", comp), 0);
    EXPECT_EQ(script_state().thwart_flag, 1);
    comp.comp_flags &= ~CF_IN_SEND_HOOK;
    EXPECT_EQ(f.GetComposition(), &comp);
}

// An escape the engine carries out after the window stored its fields: the
// window shows what it changed.
TEST_F(ComposeWindowTest, EngineEscapeStoresFirstAndReloadsAfter) {
    OComposeFrame& f = Open("through the engine");
    f.MakeCurrent();
    OHeaderPrompt& hp = *f.header_prompt;
    hp.address_field->SetText("dave@example.org");
    hp.address_field->SetModified(true);
    Type(f, "typed in the window\n");
    ASSERT_EQ(comp_current(), f.GetComposition());
    resume_composition(*f.GetComposition());
    (void)compose_escape("~c carol@example.org", false, EscapeSource::user);
    suspend_composition(*f.GetComposition());
    std::vector<std::string> entries;
    for (int i = 0; i < hp.address_list->GetCount(); ++i) entries.push_back(hp.address_list->GetText(i));
    // The window chose Cc for the empty Cc field; what it typed there was
    // stored before the engine added its own.
    EXPECT_EQ(entries, (std::vector<std::string>{"To: bob@example.org", "Cc: carol@example.org",
                                                 "Cc: dave@example.org"}));
    EXPECT_EQ(f.Body()->GetText(), "typed in the window\n");
}

class HeaderPromptTest : public ComposeWindowTest {
protected:
    OHeaderPrompt& Prompt(OComposeFrame& f) { return *f.header_prompt; }
    static std::vector<std::string> Field(OComposeFrame& f, int n) {
        std::vector<std::string> out;
        if (auto v = get_compose_field(*f.GetComposition(), n))
            for (const Word& w : *v) out.emplace_back(w);
        return out;
    }
    static void Enter(OHeaderPrompt& hp, const std::string& text, int type) {
        hp.type_selector->SetCurSel(type);
        hp.address_field->SetText(text);
        hp.address_field->SetModified(true);
        hp.AcceptAddress();
    }
    static std::vector<std::string> Entries(OHeaderPrompt& hp) {
        std::vector<std::string> out;
        for (int i = 0; i < hp.address_list->GetCount(); ++i) out.push_back(hp.address_list->GetText(i));
        return out;
    }
};

TEST_F(HeaderPromptTest, TypedPrefixesChooseTheField) {
    using V = std::vector<std::string>;
    struct Case {
        const char* typed;
        int type;   // the selector's choice, -1 none
        V to, cc, bcc;
    };
    const Case cases[] = {
        {"cc: a@x.org, b@y.org", 0, {"bob@example.org"}, {"a@x.org", "b@y.org"}, {}},
        {"a@x.org, bcc:b@y.org", 0, {"a@x.org", "bob@example.org"}, {}, {"b@y.org"}},
        {"BCC:a@x.org", 1, {"bob@example.org"}, {}, {"a@x.org"}},
        {"\"Doe, Jane\" <j@x.org>, cc:", 2, {"bob@example.org"}, {}, {"\"Doe, Jane\" <j@x.org>"}},
        {"a@x.org", -1, {"a@x.org", "bob@example.org"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OComposeFrame& f = Open("prefixes");
        Enter(Prompt(f), c.typed, c.type);
        EXPECT_EQ(Field(f, FIELD_TO), c.to);
        EXPECT_EQ(Field(f, FIELD_CC), c.cc);
        EXPECT_EQ(Field(f, FIELD_BCC), c.bcc);
        EXPECT_EQ(Prompt(f).address_field->GetText(), "");
        while (comp_current()) free_composition();
        for (OFrame* fr : frame_db().Frames(FT_COMPOSE)) fr->Destroy();
        run_deferred();
        windows_state().compose_slots = {};
        windows_state().compose_active = 0;
    }
}

TEST_F(HeaderPromptTest, TheListMovesEditsAndDeletesAddresses) {
    OComposeFrame& f = Open("list");
    OHeaderPrompt& hp = Prompt(f);
    Enter(hp, "zed@x.org, amy@x.org", 0);
    Enter(hp, "carol@x.org", 1);
    EXPECT_EQ(Entries(hp), (std::vector<std::string>{"To: amy@x.org", "To: bob@example.org", "To: zed@x.org",
                                                     "Cc: carol@x.org"}));
    // Moved from To to Cc: gone from To.
    Enter(hp, "zed@x.org", 1);
    EXPECT_EQ(Field(f, FIELD_TO), (std::vector<std::string>{"amy@x.org", "bob@example.org"}));
    EXPECT_EQ(Field(f, FIELD_CC), (std::vector<std::string>{"carol@x.org", "zed@x.org"}));

    // A selection survives a rebuild for entries whose text stays.
    fake.user_select(hp.address_list->GetWnd(), {0});   // To: amy
    EXPECT_EQ(hp.address_field->GetText(), "amy@x.org");
    EXPECT_EQ(hp.type_selector->GetCurSel(), 0);
    hp.ShowAddresses();
    EXPECT_EQ(hp.address_list->GetSelectedIndexes(), std::vector<int>{0});

    // One To and one Cc entry: both with their prefixes, no blank after
    // the colon, and no type chosen.
    fake.user_select(hp.address_list->GetWnd(), {0, 3});   // To: amy, Cc: zed
    EXPECT_EQ(hp.address_field->GetText(), "To:amy@x.org, Cc:zed@x.org");
    EXPECT_EQ(hp.type_selector->GetCurSel(), -1);
    EXPECT_FALSE(hp.address_field->IsModified());

    // Delete with entries selected removes them from the composition.
    (void)hp.OnCommand(ID_HP_DELETE, NC_CLICKED, 0);
    EXPECT_EQ(Field(f, FIELD_TO), std::vector<std::string>{"bob@example.org"});
    EXPECT_EQ(Field(f, FIELD_CC), std::vector<std::string>{"carol@x.org"});
    EXPECT_EQ(hp.address_field->GetText(), "");

    // Without a list selection Delete takes only the field's selected text.
    hp.address_list->ClearSelection();
    hp.address_field->SetText("keep-cut-keep");
    fake.select_text(hp.address_field->GetWnd(), 4, 8);
    (void)hp.OnCommand(ID_HP_DELETE, NC_CLICKED, 0);
    EXPECT_EQ(hp.address_field->GetText(), "keep-keep");
    EXPECT_EQ(Field(f, FIELD_TO), std::vector<std::string>{"bob@example.org"});
    hp.address_field->SetText("");
    hp.address_field->SetModified(false);

    // A double click takes the entry out and leaves it in the field, where
    // Enter stores it again.
    fake.user_select(hp.address_list->GetWnd(), {1});   // Cc: carol
    fake.user_double_click(hp.address_list->GetWnd(), 1);
    EXPECT_EQ(Field(f, FIELD_CC), std::vector<std::string>{});
    EXPECT_EQ(hp.address_field->GetText(), "carol@x.org");
    hp.AcceptAddress();
    EXPECT_EQ(Field(f, FIELD_CC), std::vector<std::string>{"carol@x.org"});
}

TEST_F(HeaderPromptTest, SubjectIsStoredAtEveryChangeAndFocusFollowsTheFields) {
    OComposeFrame& f = Open("");
    OLabelText* subject = f.subject_field;
    ASSERT_NE(subject, nullptr);
    // No Subject: the focus is there after the To, which is filled.
    EXPECT_EQ(fake.focus(), subject->field->GetWnd());
    fake.set_focus(subject->field->GetWnd());
    fake.user_type(subject->field->GetWnd(), "Grüße");
    EXPECT_EQ(field_text(*f.GetComposition(), FIELD_SUBJECT), "Grüße");

    f.FocusHeaderField(FIELD_CC);
    EXPECT_EQ(f.header_prompt->type_selector->GetCurSel(), 1);
    EXPECT_EQ(fake.focus(), f.header_prompt->address_field->GetWnd());

    // All of To, Subject and Cc filled: the body has the focus.
    OComposeFrame* g = Mail("full", "-c carol@example.org bob@example.org");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(fake.focus(), g->Body()->GetWnd());
}

TEST_F(HeaderPromptTest, AlternateLayoutHoldsEachListInItsField) {
    ASSERT_EQ(set_var("alternate_compose"), 0);
    OComposeFrame& f = Open("alternate");
    OHeaderPrompt& hp = Prompt(f);
    ASSERT_TRUE(hp.IsAlternate());
    EXPECT_EQ(hp.items[FIELD_TO]->field->GetText(), "bob@example.org");
    EXPECT_EQ(windows_state().compose_attach_share, 30);
    hp.items[FIELD_CC]->field->SetText("carol@example.org, dave@example.org");
    hp.Store(false);
    hp.Store(false);
    EXPECT_EQ(Field(f, FIELD_CC), (std::vector<std::string>{"carol@example.org", "dave@example.org"}));
    hp.items[FIELD_CC]->field->SetText("dave@example.org");
    hp.Store(false);
    EXPECT_EQ(Field(f, FIELD_CC), std::vector<std::string>{"dave@example.org"});
    // The focus requests for the address fields do nothing; Subject works.
    const NativeWnd before = fake.focus();
    hp.FocusField(FIELD_BCC);
    EXPECT_EQ(fake.focus(), before);
    hp.FocusField(FIELD_SUBJECT);
    EXPECT_EQ(fake.focus(), f.subject_field->field->GetWnd());
    // The share stays once seen.
    (void)unset_var(OptionListId::set_options, "alternate_compose");
    OComposeFrame& g = Open("standard again");
    EXPECT_FALSE(Prompt(g).IsAlternate());
    EXPECT_EQ(windows_state().compose_attach_share, 30);
}

TEST_F(ComposeWindowTest, DroppedFilesAreAttachedByTheirWholePaths) {
    OComposeFrame& f = Open("drop");
    // A path past 256 bytes whose names hold blanks.
    std::string where = dir.path();
    for (int i = 0; i < 2; ++i) {
        where += "/a folder with blanks " + std::string(150, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(where.c_str(), 0700), 0);
    }
    const std::string spaced = where + "/notes for you.txt";
    ASSERT_GT(spaced.size(), 300u);
    {
        std::ofstream out(spaced);
        out << "attached text\n";
    }
    ASSERT_TRUE(fake.user_drop(f.GetWnd(), {spaced}));
    Composition& comp = *f.GetComposition();
    ASSERT_NE(comp.attachments, nullptr);
    EXPECT_EQ(f.MoveMessage(3), 1);
    EXPECT_EQ(f.MoveMessage(4), 1);
    // An idle window takes no drops.
    close_answers = {0};
    (void)f.Close(1);
    EXPECT_FALSE(fake.windows[f.GetWnd()].drops);
}

}  // namespace

namespace {

// verify holding "addresses": the send asks in the window's box with the
// sender and the header fields in the text; No leaves the message unsent
// and the window bound, Yes sends.
TEST_F(ComposeWindowTest, AddressConfirmationShowsTheHeadersAndAsks) {
    ASSERT_EQ(set_var("verify", "=", "addresses"), 0);
    OComposeFrame* f = Mail("Grüße", "-c carol@example.org -b dave@example.org bob@example.org");
    ASSERT_NE(f, nullptr) << seen().printed << pane;
    Type(*f, "body\n");
    (void)Boxes();
    Answer({ID_NO});
    EXPECT_EQ(f->Send(), -1);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    for (const char* line : {"From: <tester@home.example>\n", "Subject: Grüße\n", "To: bob@example.org\n", "Cc: carol@example.org\n",
                             "Bcc: dave@example.org\n"})
        EXPECT_NE(boxes[0].find(line), std::string::npos) << line << " in " << boxes[0];
    EXPECT_NE(f->GetComposition(), nullptr);
    EXPECT_FALSE(Exists(queue));

    Answer({ID_YES});
    EXPECT_EQ(f->Send(), 0) << seen().printed << pane;
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_NE(ScratchDir::read(queue).find("\nbody\n"), std::string::npos);
}

}  // namespace

namespace {

// What Python's email package reads in a message: "Subject|To|Cc|charset|body".
std::string python_reads(const std::string& wire) {
    const std::string python = find_tool("python3");
    if (python.empty()) return {};
    const ToolRun r = run_tool({python, "-c",
                                "import email,sys\n"
                                "from email import policy\n"
                                "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)\n"
                                "b = m.get_body()\n"
                                "sys.stdout.write('|'.join([m['Subject'], m['To'], m['Cc'] or '', "
                                "b.get_content_charset() or '', b.get_content()]))\n"},
                               wire);
    return r.status == 0 ? r.output : std::string();
}

// Online: the window's message goes by SMTP to the server the test
// started, and "Message sent." is said.
TEST_F(ComposeWindowTest, SentBySmtpTheServerReadsTheWindowsHeadersAndBody) {
    if (const std::string why = smtp_server_unavailable(); !why.empty()) GTEST_SKIP() << why;
    ScratchDir sd;
    SmtpTestServer server(sd.path());
    ASSERT_NE(server.port(), 0);
    send_hooks() = SendHooks{};
    send_hooks().smtp_timeout_ms = 3000;
    ASSERT_EQ(set_var("connected"), 0);
    ASSERT_EQ(set_var("SMTPHOST", "=", "127.0.0.1:" + std::to_string(server.port())), 0);
    OComposeFrame& f = Open("placeholder");
    OHeaderPrompt& hp = *f.header_prompt;
    hp.address_field->SetText("cc:carol@example.org");
    hp.address_field->SetModified(true);
    hp.AcceptAddress();
    f.subject_field->field->SetText("Grüße aus Zürich");
    (void)hp.OnCommand(ID_HP_SUBJECT, NC_CHANGE, 0);
    Type(f, "Liebe Grüße,\nBob\n");
    EXPECT_EQ(f.Send(), 0) << seen().printed << pane;
    EXPECT_NE(pane.find("Message sent."), std::string::npos) << pane;
    ASSERT_EQ(server.stored(), 1);
    const std::string read = python_reads(server.message(1));
    if (read.empty()) GTEST_SKIP() << "python3 could not read the message";
    EXPECT_EQ(read, "Grüße aus Zürich|bob@example.org|carol@example.org|utf-8|Liebe Grüße,\r\nBob\r\n");
    send_hooks() = SendHooks{};
}

}  // namespace

namespace {

// The spelling question before a send: asked when verify holds
// "spell_check" anywhere in its text and the body holds text.
TEST_F(ComposeWindowTest, SpellCheckQuestionFollowsVerifyAndTheBody) {
    struct Case {
        const char* verify;
        const char* body;
        bool asked;
    };
    const Case cases[] = {
        {"spell_check", "text\n", true},
        {"mail nospell_checking", "text\n", true},
        {"spell_check", "", false},
        {"spell", "text\n", false},
        {nullptr, "text\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verify ? c.verify : "(unset)") + " / " + c.body);
        (void)unset_var(OptionListId::set_options, "verify");
        if (c.verify) {
            ASSERT_EQ(set_var("verify", "=", c.verify), 0);
        }
        OComposeFrame& f = Open("spelling");
        Type(f, c.body);
        (void)Boxes();
        Answer({ID_NO});
        EXPECT_EQ(f.Send(), 0) << seen().printed;
        const std::vector<std::string> boxes = Boxes();
        const bool asked = !boxes.empty() &&
                           boxes[0] == "Orvex 4.0 - Question|Do you wish to spell check before sending?";
        EXPECT_EQ(asked, c.asked);
        fake.box_answers.clear();
    }
}

// compose_panes and wrapcolumn are followed while the window is open.
TEST_F(ComposeWindowTest, PanesAndWrapColumnFollowTheirVariables) {
    ASSERT_EQ(set_var("wrapcolumn", "=", "60"), 0);
    OComposeFrame& f = Open("panes");
    EXPECT_EQ(fake.windows[f.Body()->GetWnd()].wrap, 60);
    ASSERT_EQ(set_var("wrapcolumn", "=", "72"), 0);
    EXPECT_EQ(fake.windows[f.Body()->GetWnd()].wrap, 72);
    ASSERT_EQ(set_var("compose_panes", "=", "body status_bar"), 0);
    const auto shown = [&](int id) {
        WinItem* p = f.FindPane(id);
        return p && (p->flags & WI_VISIBLE) && (p->flags & WI_MANAGED);
    };
    EXPECT_FALSE(shown(26));
    EXPECT_FALSE(shown(55));
    EXPECT_TRUE(shown(54));
    EXPECT_TRUE(shown(56));
}

}  // namespace

namespace {

// The Close Options dialog run by its template over the window: "Discard
// Letter" checked at the start, the choice given back on OK only.
class ScriptedCloseOptions : public OCloseOptionsDialog {
public:
    ScriptedCloseOptions(NativeFake& f, int* choice, std::vector<int> clicks)
        : OCloseOptionsDialog(0, choice), fake_(f), clicks_(std::move(clicks)) {}
    bool discard_checked_at_start = false;

protected:
    bool OnInitDialog() override {
        const bool r = OCloseOptionsDialog::OnInitDialog();
        discard_checked_at_start = fake_.windows[Control(ID_DISCARD)].checked &&
                                   !fake_.windows[Control(ID_SEND)].checked &&
                                   fake_.focus() == Control(ID_DISCARD);
        for (int id : clicks_) fake_.post_click(Control(id));
        return r;
    }

private:
    NativeFake& fake_;
    std::vector<int> clicks_;
};

TEST_F(ComposeWindowTest, CloseOptionsDialogGivesTheChoiceOnOk) {
    struct Case {
        const char* name;
        std::vector<int> clicks;
        int result, choice;
    };
    const Case cases[] = {
        {"OK at once discards", {ID_OK}, ID_OK, 0},
        {"Send Letter, OK", {OCloseOptionsDialog::ID_SEND, ID_OK}, ID_OK, 1},
        {"Send then Discard, OK", {OCloseOptionsDialog::ID_SEND, OCloseOptionsDialog::ID_DISCARD, ID_OK}, ID_OK, 0},
        {"Send Letter, Cancel", {OCloseOptionsDialog::ID_SEND, ID_CANCEL}, ID_CANCEL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int choice = -1;
        ScriptedCloseOptions dialog(fake, &choice, c.clicks);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_TRUE(dialog.discard_checked_at_start);
        EXPECT_EQ(choice, c.choice);
    }
}

}  // namespace

namespace {

// A message no transport took (the queue cannot be written): the Close
// Options decide; Cancel keeps it for another try, Discard ends it with
// "Message not sent.".
TEST_F(ComposeWindowTest, KilledOnSendTheCloseOptionsDecide) {
    ASSERT_EQ(set_var("mail_queue", "=", dir.path()), 0);   // a directory
    OComposeFrame& f = Open("killed");
    Type(f, "kept for later\n");
    close_answers = {2};
    EXPECT_EQ(f.Send(), -1);
    EXPECT_EQ(close_options_asked, 1);
    ASSERT_NE(f.GetComposition(), nullptr);
    EXPECT_EQ(f.Body()->GetText(), "kept for later\n");
    EXPECT_EQ(windows_state().compose_active, 1);

    pane.clear();
    seen().printed.clear();
    close_answers = {0};
    EXPECT_EQ(f.Send(), -1);
    EXPECT_EQ(close_options_asked, 2);
    EXPECT_TRUE(OFrame::IsDeleted(&f));
    EXPECT_NE((pane + seen().printed).find("Message not sent."), std::string::npos);
    EXPECT_EQ(comp_current(), nullptr);
}

// autoclear empties the body of a window left open after a send.
TEST_F(ComposeWindowTest, AutoclearEmptiesTheBodyAfterASend) {
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "autoclear" : "no autoclear");
        if (clear) {
            ASSERT_EQ(set_var("autoclear"), 0);
        }
        OComposeFrame& f = Open("clear");
        Type(f, "sent text\n");
        ASSERT_EQ(f.Send(), 0);
        EXPECT_EQ(f.Body()->GetText(), clear ? "" : "sent text\n");
    }
}

}  // namespace

namespace {

// A composition the engine ended on its own (the end of the program ends
// them all) leaves its window idle: no question when it closes, its slot
// free, the window used again.
TEST_F(ComposeWindowTest, CompositionEndedByTheEngineLeavesTheWindowIdle) {
    OComposeFrame& f = Open("ended elsewhere");
    end_all_compositions(0);
    EXPECT_EQ(compose_state().comp_list.size(), 0u);
    OComposeFrame& g = Open("next");
    EXPECT_EQ(&g, &f);
    EXPECT_EQ(windows_state().compose_active, 1);
    close_answers = {2};
    end_all_compositions(0);
    (void)g.Close();
    EXPECT_EQ(close_options_asked, 0);
    EXPECT_TRUE(OFrame::IsDeleted(&g));
    EXPECT_EQ(windows_state().compose_active, 0);
}

}  // namespace
