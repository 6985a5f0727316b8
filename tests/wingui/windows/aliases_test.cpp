// The Mail Aliases dialog and the Address Browser driven through their
// controls: aliases defined, redefined and removed through the engine's
// own commands (what the user typed stays data), mail started to an alias,
// and the browser against the scripted lookup service on 127.0.0.1.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compose_companion.h"
#include "general/quote.h"
#include "msgs/addr/addr_cache.h"
#include "msgs/cmds/compose_actions.h"
#include "scripted_dialog.h"
#include "shell/cmdtab.h"
#include "shell/option_list.h"
#include "support/lookup_service.h"
#include "wingui/windows/aliasdlg.h"
#include "wingui/windows/browser.h"

namespace {

NativeKey Key(int vk) {
    NativeKey k;
    k.vk = vk;
    return k;
}

// What the stand-in for "mail" was given, word by word.
std::vector<std::vector<std::string>>& mailed() {
    // A static of a function, because record_mail is a plain function in the command table and has
    // no test object to write to. It outlives each test, so SetUp empties it.
    static std::vector<std::vector<std::string>> m;
    return m;
}

int record_mail(int argc, strvec& argv, msg_group*) {
    // The words are copied, so the record does not depend on how long argv lives, and anything
    // past argc is left out.
    mailed().emplace_back(argv.begin(), argv.begin() + argc);
    return 0;
}

// Overriding RunBrowser lets a test supply the browser's answer as a function, called in the
// middle of the button's handler. With no function set the answer is an empty string, as from a
// browser closed without a choice.
class AliasesDialog final : public Scripted<OAliasesDialog> {
public:
    using Scripted::Scripted;
    std::function<std::string(OFrame&, bool)> browser;   // stands in for the address browser

protected:
    std::string RunBrowser(OFrame& owner, bool compose_form) override {
        return browser ? browser(owner, compose_form) : std::string();
    }
};
using BrowserDialog = Scripted<OBrowserDialog>;

// Define and Value work on the option list directly, while RunAliases goes through the dialog, so
// what the dialog did is checked against the engine's own list and not against the dialog's view
// of it.
class Aliases : public ComposeCompanionTest {
protected:
    void SetUp() override {
        ComposeCompanionTest::SetUp();
        register_compose_action_commands();
        MakeMain();
        mailed().clear();
        // Both this cache and the mail record live outside the test object; left alone, an address
        // remembered by one test could turn up in the next one's search.
        addr_cache_clear();
    }
    void StandInForMail() {
        // The command table is handed the row's address, so the row is static and outlives this
        // call.
        static const CommandEntry row{"mail", record_mail, 0};
        (void)add_command(&row);
    }
    // Skips the alias command and the dialog, so a test's starting point does not rest on the code
    // it is about to check.
    void Define(const std::string& name, const std::string& value) {
        (void)option_list_add(OptionListId::alias_list, name, value);
    }
    [[nodiscard]] std::string Value(const std::string& name) {
        // A missing alias reads "(none)", which keeps it apart from an alias whose value is empty.
        const Option* a = find_option(OptionListId::alias_list, name);
        return a ? a->value : "(none)";
    }
    std::vector<std::string> Rows(NativeWnd list) {
        std::vector<std::string> out;
        for (int i = 0; i < fake.list_count(list); ++i) out.push_back(fake.list_text(list, i));
        return out;
    }
    // Runs the dialog with `user`, which ends it.
    void RunAliases(std::function<void(AliasesDialog&)> user, std::function<std::string(OFrame&, bool)> browser = {}) {
        // The base hands the script a reference to itself; the cast down holds because the object
        // built here is an AliasesDialog.
        AliasesDialog d([user = std::move(user)](Scripted<OAliasesDialog>& s) { user(static_cast<AliasesDialog&>(s)); },
                        Main());
        // Has to be set before DoModal, since the script may press the browser button while that
        // call runs.
        d.browser = std::move(browser);
        // Leaving gives ID_CANCEL even after aliases were defined or deleted: each button has
        // already made its change, and closing takes nothing back.
        EXPECT_EQ(d.DoModal(), ID_CANCEL);
    }
    // A posted click waits in the queue, so the script can finish with the dialog still there.
    void Close(AliasesDialog& d) { fake.post_click(d.Ctl(OAliasesDialog::kClose)); }
    // With no box shown this is an empty string, in which the searches for a message find nothing
    // and so fail.
    std::string LastBox() { return fake.boxes.empty() ? "" : fake.boxes.back(); }
};

// --- the aliases dialog ------------------------------------------------------

TEST_F(Aliases, DefinedAndRemovedAliasesKeepTheUsersWordsAsData) {
    struct Row {
        const char* name;
        const char* addresses;
        const char* stored;   // the alias command's normal form of the list
    } rows[] = {
        {"team", "ann@example.com, bob@example.com", "ann@example.com, bob@example.com"},
        {"ann", "\"Ann Smith\" <ann@example.com>", "\"Ann Smith\" <ann@example.com>"},
        {"it's", "o'brien@example.com", "o'brien@example.com"},
        {"x;set", "a@example.com; set pwned", "a@example.com;, set, pwned"},
        {"$(x)", "$(rm -rf ~)@example.com, `id`@example.com", "$(rm -rf ~)@example.com, `id`@example.com"},
        {"bang!", "!!@example.com", "!!@example.com"},
    };
    // Each alias is removed before the next row starts, so the list holds one at most and must be
    // empty after the deletion.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RunAliases([&](AliasesDialog& d) {
            fake.set_text(d.Ctl(OAliasesDialog::kName), r.name);
            fake.set_text(d.Ctl(OAliasesDialog::kAdd), r.addresses);
            fake.click(d.Ctl(OAliasesDialog::kDefine));
            // The new alias is selected and its addresses listed.
            const int at = fake.list_current(d.Ctl(OAliasesDialog::kAliases));
            ASSERT_GE(at, 0);
            EXPECT_EQ(fake.list_text(d.Ctl(OAliasesDialog::kAliases), at), r.name);
            Close(d);
        });
        EXPECT_EQ(Value(r.name), r.stored);
        // The confirmation opens inside the click on Delete, so its answer has to be waiting
        // before the dialog runs.
        fake.box_answers.push_back(ID_YES);
        // A second dialog, with the name typed and no row picked: deleting works from the name
        // field alone.
        RunAliases([&](AliasesDialog& d) {
            fake.set_text(d.Ctl(OAliasesDialog::kName), r.name);
            fake.click(d.Ctl(OAliasesDialog::kDeleteAlias));
            EXPECT_EQ(Rows(d.Ctl(OAliasesDialog::kAliases)), std::vector<std::string>{});
            Close(d);
        });
        EXPECT_EQ(Value(r.name), "(none)");
    }
    // This variable would exist if the semicolon in the "x;set" row had ended the alias command
    // and let "set pwned" run.
    EXPECT_EQ(get_var("pwned"), nullptr);
    EXPECT_EQ(option_list_size(OptionListId::alias_list), 0u);
}

TEST_F(Aliases, JoiningTheListedAndTheTypedAddresses) {
    // The listed addresses keep their order and the typed one goes last, unless it is already
    // there: "b@x" typed over "a@x", "b@x" adds nothing. An empty side leaves no stray comma.
    const struct Row {
        std::vector<std::string> listed;
        const char* typed;
        const char* joined;
    } rows[] = {
        {{"a@x", "b@x"}, "c@x", "a@x, b@x, c@x"},
        {{"a@x", "b@x"}, "b@x", "a@x, b@x"},
        {{"a@x"}, "", "a@x"},
        {{}, "c@x", "c@x"},
    };
    for (const Row& r : rows) EXPECT_EQ(JoinAliasAddresses(r.listed, r.typed), r.joined) << r.typed;
}

TEST_F(Aliases, RedefiningEditsTheListedAddressesAndANewNameTakesOnlyTheTyped) {
    // Given out of order on purpose: the dialog sorts the addresses, so row 1 below is bob's,
    // which is the second place in the sorted list and the third here.
    Define("team", "carol@example.org, ann@example.com, bob@example.com");
    Define("solo", "dave@example.net");
    RunAliases([&](AliasesDialog& d) {
        const NativeWnd aliases = d.Ctl(OAliasesDialog::kAliases);
        const NativeWnd addresses = d.Ctl(OAliasesDialog::kAddresses);
        EXPECT_EQ(Rows(aliases), (std::vector<std::string>{"solo", "team"}));
        // Acts as the user's own pick, which notifies the dialog; that is what fills the name
        // field and the address list.
        fake.user_select(aliases, {1});
        EXPECT_EQ(fake.text(d.Ctl(OAliasesDialog::kName)), "team");
        EXPECT_EQ(Rows(addresses), (std::vector<std::string>{"ann@example.com", "bob@example.com", "carol@example.org"}));
        // Bob goes, Eve comes, and Ann typed again is not repeated.
        fake.user_select(addresses, {1});
        EXPECT_EQ(fake.text(d.Ctl(OAliasesDialog::kAdd)), "bob@example.com");
        fake.click(d.Ctl(OAliasesDialog::kDeleteAddr));
        // With row 1 gone the selection falls back to the row before it.
        EXPECT_EQ(fake.list_current(addresses), 0);
        fake.set_text(d.Ctl(OAliasesDialog::kAdd), "eve@example.net");
        // The name still matches the selected alias, so the typed address joins the two left in
        // the list instead of replacing them.
        fake.click(d.Ctl(OAliasesDialog::kDefine));
        // A new name while "team" is selected: only what is typed now.
        fake.user_select(aliases, {1});
        fake.set_text(d.Ctl(OAliasesDialog::kName), "other");
        fake.set_text(d.Ctl(OAliasesDialog::kAdd), "fay@example.com");
        fake.click(d.Ctl(OAliasesDialog::kDefine));
        EXPECT_EQ(Rows(aliases), (std::vector<std::string>{"other", "solo", "team"}));
        Close(d);
    });
    // The value comes back in the order of the sorted list with the new address at the end, not in
    // the order it was first defined in.
    EXPECT_EQ(Value("team"), "ann@example.com, carol@example.org, eve@example.net");
    EXPECT_EQ(Value("other"), "fay@example.com");
}

TEST_F(Aliases, UserErrorsWarnAndLeaveTheAliasesAsTheyWere) {
    Define("team", "ann@example.com");
    struct Row {
        const char* what;
        std::function<void(AliasesDialog&)> user;
        const char* box;
    } rows[] = {
        {"define without a name", [&](AliasesDialog& d) { fake.click(d.Ctl(OAliasesDialog::kDefine)); },
         "Need an alias name."},
        {"a name the alias command would cut", [&](AliasesDialog& d) {
             // Each of the four names opens a box, but just the last box is compared, hence the
             // fourth name in the expected text. That the other three were refused shows in the
             // number of aliases, which must still be one.
             for (const char* name : {"two words", "a=b", "-q", "tab\tname"}) {
                 fake.set_text(d.Ctl(OAliasesDialog::kName), name);
                 fake.set_text(d.Ctl(OAliasesDialog::kAdd), "x@example.com");
                 fake.click(d.Ctl(OAliasesDialog::kDefine));
             }
         }, "An alias name cannot begin with \"-\" or hold a blank, a tab or \"=\": tab\tname"},
        {"define without addresses", [&](AliasesDialog& d) {
             fake.set_text(d.Ctl(OAliasesDialog::kName), "new");
             fake.click(d.Ctl(OAliasesDialog::kDefine));
         }, "No addresses for alias name."},
        // Delete acts on the name field, not on the selection.
        {"delete with the name field empty", [&](AliasesDialog& d) {
             // Picking a row fills the name field, so the field is emptied after the pick and not
             // before.
             fake.user_select(d.Ctl(OAliasesDialog::kAliases), {0});
             fake.set_text(d.Ctl(OAliasesDialog::kName), "");
             fake.click(d.Ctl(OAliasesDialog::kDeleteAlias));
         }, "You need to select an alias to delete an alias."},
        {"delete answered No", [&](AliasesDialog& d) {
             fake.box_answers.push_back(ID_NO);
             fake.user_select(d.Ctl(OAliasesDialog::kAliases), {0});
             fake.click(d.Ctl(OAliasesDialog::kDeleteAlias));
         }, "Delete Alias|Are you sure you wish to delete alias 'team' ?"},
        {"mail with no alias selected", [&](AliasesDialog& d) { fake.click(d.Ctl(OAliasesDialog::kMail)); },
         "You need to select an alias to send mail."},
        // Return presses Define Alias and never closes the dialog.
        {"return", [&](AliasesDialog& d) {
             fake.post_key(d.Ctl(OAliasesDialog::kName), Key(VK_RETURN));
             // The key was only queued; it has to be handled before the window's existence says
             // anything.
             fake.pump();
             EXPECT_TRUE(fake.exists(d.Wnd()));
         }, "Need an alias name."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without this a row that opens no box could pass on the box of the row before it.
        fake.boxes.clear();
        RunAliases([&](AliasesDialog& d) {
            r.user(d);
            Close(d);
        });
        // The row's text is searched for and not compared whole, because a recorded box can hold
        // more than the message, such as its title.
        EXPECT_NE(LastBox().find(r.box), std::string::npos) << LastBox();
        EXPECT_EQ(option_list_size(OptionListId::alias_list), 1u);
        EXPECT_EQ(Value("team"), "ann@example.com");
    }
}

TEST_F(Aliases, MailStartsAMessageToTheAliasValueAsOneWord) {
    StandInForMail();
    // The value has blanks, a semicolon, a comma and $(x). The command must get all of it as the
    // single word after "mail", neither split nor expanded.
    Define("odd", "\"A; B\" <a@example.com>, $(x)@example.com");
    RunAliases([&](AliasesDialog& d) {
        fake.user_select(d.Ctl(OAliasesDialog::kAliases), {0});
        fake.click(d.Ctl(OAliasesDialog::kMail));
        // The fields are cleared for the next alias.
        EXPECT_EQ(fake.text(d.Ctl(OAliasesDialog::kName)), "");
        Close(d);
    });
    ASSERT_EQ(mailed().size(), 1u);
    EXPECT_EQ(mailed()[0], (std::vector<std::string>{"mail", "\"A; B\" <a@example.com>, $(x)@example.com"}));
}

TEST_F(Aliases, OfflineTheAddressBookAndTheBrowserAreRefused) {
    (void)unset_var(OptionListId::set_options, "connected");
    RunAliases([&](AliasesDialog& d) {
        EXPECT_FALSE(fake.is_enabled(d.Ctl(OAliasesDialog::kUseBook)));
        EXPECT_FALSE(fake.is_enabled(d.Ctl(OAliasesDialog::kBrowser)));
        // The button is disabled, so the handler is called directly to show that it refuses on its
        // own too.
        d.OnBrowser();
        Close(d);
    });
    EXPECT_NE(LastBox().find("Cannot access address browser when disconnected."), std::string::npos) << LastBox();
    // The browser is also asked for through the frame database, with the main frame as the current
    // one; -1 is its refusal.
    Main().MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(FT_BROWSER), -1);
}

TEST_F(Aliases, TheBrowsersChoiceGoesIntoTheAddField) {
    ASSERT_EQ(set_var("connected", "=", "1"), 0);
    // Starts as true so that the check at the end passes only if the dialog really handed over
    // false.
    bool compose_form = true;
    RunAliases(
        [&](AliasesDialog& d) {
            EXPECT_TRUE(fake.is_enabled(d.Ctl(OAliasesDialog::kBrowser)));
            // The browser function runs to its end within this click, so the add field can be read
            // on the next line.
            fake.click(d.Ctl(OAliasesDialog::kBrowser));
            EXPECT_EQ(fake.text(d.Ctl(OAliasesDialog::kAdd)), "Ann Smith <ann@smith.example>");
            Close(d);
        },
        [&](OFrame&, bool compose) {
            compose_form = compose;
            return std::string("Ann Smith <ann@smith.example>");
        });
    EXPECT_FALSE(compose_form);
}

// --- the address browser -----------------------------------------------------

const char* const kAnswers =
    "ann\t0\tAnn Smith <ann@smith.example>\tAnn Jones <ajones@jones.example>\n"
    "bob\t0\tBob Brown <bob@brown.example>\n"
    "odd\t0\t\"O'Neil; $(x)\" <o@odd.example>\n"
    "evil\t0\t|rm -rf ~\n"
    "nobody\t4\n"
    "gone\t3\tno such person\tat this service\n";

// Builds on the alias tests because the two dialogs meet: the browser's choice ends up in an alias
// in the last test, and both send mail through the same recorded command.
class Browser : public Aliases {
protected:
    void SetUp() override {
        Aliases::SetUp();
        if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
        // Each line of the answers is a pattern, a status and texts, parted by tabs. Status 0
        // brings entries, two of them for "ann"; the 4 of "nobody" shows as no match, and the 3 of
        // "gone" shows its texts as an error.
        service = std::make_unique<LookupService>(kAnswers);
        ASSERT_NE(service->port(), 0);
        ASSERT_EQ(set_var("address_book", "=", service->address()), 0);
        ASSERT_EQ(set_var("address_cache"), 0);
        ASSERT_EQ(set_var("connected", "=", "1"), 0);
    }
    void TearDown() override {
        // TearDown runs after a skipped or failed SetUp as well, when the pointer may still be
        // null; resetting a null pointer does nothing.
        service.reset();
        Aliases::TearDown();
    }
    // Runs the browser from `owner` with `user`, which ends it; its result.
    std::string RunBrowser(OFrame& owner, bool compose, std::function<void(BrowserDialog&)> user, int want = ID_CANCEL) {
        BrowserDialog d([user = std::move(user)](BrowserDialog& b) { user(b); }, owner, compose);
        // Close and Escape both give ID_CANCEL, so the code cannot tell a choice from none; the
        // entry has to be read from Result(). Sending mail ends the dialog with ID_OK.
        EXPECT_EQ(d.DoModal(), want);
        return d.Result();
    }
    // The click is handled at once, so the matches or the warning are there when this returns and
    // callers need not pump.
    void Search(BrowserDialog& d, const std::string& pattern) {
        fake.set_text(d.Ctl(OBrowserDialog::kPattern), pattern);
        fake.click(d.Ctl(OBrowserDialog::kSearch));
    }
    std::unique_ptr<LookupService> service;
};

TEST_F(Browser, TheSharedListHelpers) {
    NativeCreate c;
    c.kind = NativeKind::list;
    // Several rows must be selectable, as rows 0 and 2 are picked together below.
    c.style = NS_MULTI_SELECT;
    const NativeWnd list = fake.create(c);
    // A null list or an empty vector gives -1; otherwise the result is the index of the last row
    // added. Two rows in an empty list give 1 and a third gives 2, appended without sorting.
    EXPECT_EQ(FillListFromVector(0, {"a"}), -1);
    EXPECT_EQ(FillListFromVector(list, {}), -1);
    EXPECT_EQ(FillListFromVector(list, {"b", "a"}), 1);
    EXPECT_EQ(FillListFromVector(list, {"c"}), 2);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"b", "a", "c"}));
    fake.user_select(list, {0, 2});
    EXPECT_EQ(OIndexArray(list).Indexes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(OIndexArray(0).Count(), 0);
    fake.destroy(list);

    const std::vector<std::string> addresses = {"a@x", "", "it's <b@x>"};
    // Index 1 names an empty address and 7 lies past the end, so both are left out. The others are
    // quoted as command words, with a comma between them.
    EXPECT_EQ(BrowserAddressWords(addresses, {0, 1, 2, 7}), "a@x, " + command_word("it's <b@x>"));
    // A long address is cut so that the note stays narrow: 60 letters become 47 and three dots, 50
    // in all, while a short one is shown whole.
    const std::string long_address(60, 'a');
    EXPECT_EQ(ForgottenNote("ann", "a@x"), "Forgotten:\nann -->\na@x");
    EXPECT_EQ(ForgottenNote("ann", long_address), "Forgotten:\nann -->\n" + std::string(47, 'a') + "...");
}

TEST_F(Browser, ASearchShowsDescriptionsOrAddressesKeepingTheSelectedRow) {
    // The separator cuts an entry in two and is itself dropped: the part before " <" is the
    // description, and the address keeps its closing ">" because nothing removes it.
    ASSERT_EQ(set_var("lookup_sep", "=", " <"), 0);
    RunBrowser(Main(), false, [&](BrowserDialog& d) {
        const NativeWnd list = d.Ctl(OBrowserDialog::kMatches);
        EXPECT_TRUE(fake.checked(d.Ctl(OBrowserDialog::kShowDescription)));
        Search(d, "ann");
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"Ann Smith", "Ann Jones"}));
        EXPECT_EQ(OIndexArray(list).Indexes(), std::vector<int>{0});
        // The second row is picked because a search selects the first by itself; a selection
        // merely set anew would show up as row 0.
        fake.user_select(list, {1});
        fake.click(d.Ctl(OBrowserDialog::kShowAddresses));
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"ann@smith.example>", "ajones@jones.example>"}));
        EXPECT_EQ(OIndexArray(list).Indexes(), std::vector<int>{1});
        fake.click(d.Ctl(OBrowserDialog::kShowDescription));
        EXPECT_EQ(OIndexArray(list).Indexes(), std::vector<int>{1});
        fake.post_click(d.Ctl(OBrowserDialog::kClose));
    });
    // One request for three displays: switching between descriptions and addresses reuses the
    // entries already fetched.
    EXPECT_EQ(service->requests(), (std::vector<std::string>{"-1 ann"}));
}

TEST_F(Browser, ARememberedAddressIsShownAndSelectedUntilForgotten) {
    RunBrowser(Main(), false, [&](BrowserDialog& d) {
        const NativeWnd list = d.Ctl(OBrowserDialog::kMatches);
        // Nothing selected: the first entry is remembered.
        Search(d, "bob");
        // The search has selected its first match, so the selection is cleared to get the case
        // with none.
        fake.user_select(list, {});
        d.OnRemember();
        EXPECT_EQ(addr_cache_lookup("bob"), "Bob Brown <bob@brown.example>");
        // Remembered for "ann", though the service never answers it there.
        fake.set_text(d.Ctl(OBrowserDialog::kPattern), "ann");
        // Only the pattern has changed and the list still shows bob's entry, so that is what "ann"
        // now stands for.
        d.OnRemember();
        Search(d, "ann");
        // This test sets no separator, so the rows show whole entries. The remembered address
        // comes after the service's own two and is selected in place of the first.
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"Ann Smith <ann@smith.example>",
                                                         "Ann Jones <ajones@jones.example>",
                                                         "Bob Brown <bob@brown.example>"}));
        EXPECT_EQ(OIndexArray(list).Indexes(), std::vector<int>{2});
        // A pattern the service knows nothing of shows what it stands for.
        fake.set_text(d.Ctl(OBrowserDialog::kPattern), "robert");
        // Row 2 is still selected from the search for "ann", so "robert" comes to stand for bob's
        // entry.
        d.OnRemember();
        Search(d, "robert");
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"Bob Brown <bob@brown.example>"}));
        fake.set_text(d.Ctl(OBrowserDialog::kPattern), "ann");
        d.OnForget();
        EXPECT_NE(LastBox().find("Forgotten:\nann -->\nBob Brown <bob@brown.example>"), std::string::npos) << LastBox();
        // The same pattern once more: a forgotten one gets its own message instead of a second
        // success.
        d.OnForget();
        EXPECT_NE(LastBox().find("Already forgotten or never remembered: ann"), std::string::npos) << LastBox();
        // An empty pattern forgets what the selected address stood for.
        Search(d, "bob");
        fake.set_text(d.Ctl(OBrowserDialog::kPattern), "");
        d.OnForget();
        // "robert" was remembered for this address as well, yet the note must name "bob".
        EXPECT_NE(LastBox().find("Forgotten:\nbob -->\nBob Brown"), std::string::npos) << LastBox();
        EXPECT_FALSE(addr_cache_lookup("bob").has_value());
        // The pattern field is still empty, and remembering needs both halves of the pair.
        d.OnRemember();
        EXPECT_NE(LastBox().find("Please supply both a search pattern\nand an address to remember."),
                  std::string::npos);
        fake.post_click(d.Ctl(OBrowserDialog::kClose));
    });
}

TEST_F(Browser, LookupFailuresAndUserErrorsWarn) {
    struct Row {
        const char* what;
        std::function<void(BrowserDialog&)> user;
        std::string box;
        int rows = 0;   // the matches shown after it
    } rows[] = {
        {"no pattern", [&](BrowserDialog& d) { Search(d, ""); }, "Please supply search pattern."},
        {"no match", [&](BrowserDialog& d) { Search(d, "nobody"); }, "No names matched."},
        {"an error of the service", [&](BrowserDialog& d) { Search(d, "gone"); }, "no such person\nat this service"},
        {"mail before a search", [&](BrowserDialog& d) { fake.click(d.Ctl(OBrowserDialog::kMail)); },
         "Please click Search first."},
        {"mail with nothing selected", [&](BrowserDialog& d) {
             Search(d, "ann");
             // The search leaves its first match selected, which would be mailed, so the selection
             // has to be taken away.
             fake.user_select(d.Ctl(OBrowserDialog::kMatches), {});
             fake.click(d.Ctl(OBrowserDialog::kMail));
         }, "Please select an address first.", 2},
        {"forget with nothing selected", [&](BrowserDialog& d) { d.OnForget(); }, "Please select address to forget."},
        {"no service named", [&](BrowserDialog& d) {
             (void)unset_var(OptionListId::set_options, "address_book");
             Search(d, "ann");
         }, "No address book specified."},
        {"the service is down", [&](BrowserDialog& d) {
             // No service is expected on port 1 of this machine, so the lookup has an address to
             // try but gets no answer.
             ASSERT_EQ(set_var("address_book", "=", "127.0.0.1:1"), 0);
             Search(d, "ann");
         }, "Unable to read from address lookup: ann"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Set anew for each row, since the last two rows unset or replace it.
        ASSERT_EQ(set_var("address_book", "=", service->address()), 0);
        fake.boxes.clear();
        RunBrowser(Main(), false, [&](BrowserDialog& d) {
            r.user(d);
            // A failed or refused lookup leaves the list empty; the row that searched for "ann"
            // first keeps its two matches.
            EXPECT_EQ(fake.list_count(d.Ctl(OBrowserDialog::kMatches)), r.rows);
            fake.post_click(d.Ctl(OBrowserDialog::kClose));
        });
        EXPECT_NE(LastBox().find(r.box), std::string::npos) << LastBox();
    }
}

TEST_F(Browser, MailHandsTheSelectedAddressesOnAsWords) {
    StandInForMail();
    RunBrowser(Main(), false, [&](BrowserDialog& d) {
        Search(d, "odd");
        // No row is picked here: the match the search selected is the one mailed. Mailing ends the
        // dialog, so no Close follows.
        fake.click(d.Ctl(OBrowserDialog::kMail));
    }, ID_OK);
    RunBrowser(Main(), false, [&](BrowserDialog& d) {
        Search(d, "ann");
        fake.user_select(d.Ctl(OBrowserDialog::kMatches), {0, 1});
        fake.click(d.Ctl(OBrowserDialog::kMail));
    }, ID_OK);
    // An answer naming a program is no recipient.
    RunBrowser(Main(), false, [&](BrowserDialog& d) {
        Search(d, "evil");
        fake.click(d.Ctl(OBrowserDialog::kMail));
        // The refused address leaves the dialog open, so it has to be closed by hand, and the run
        // ends with ID_CANCEL.
        fake.post_click(d.Ctl(OBrowserDialog::kClose));
    });
    EXPECT_NE(LastBox().find("names a program or a file"), std::string::npos) << LastBox();
    // Two messages from three runs: the refused answer did not reach the command.
    ASSERT_EQ(mailed().size(), 2u);
    EXPECT_EQ(mailed()[0], (std::vector<std::string>{"mail", "\"O'Neil; $(x)\" <o@odd.example>"}));
    // Each address is one word with its blanks kept, and the comma stays on the first, so the
    // words read as a recipient list again when joined.
    EXPECT_EQ(mailed()[1], (std::vector<std::string>{"mail", "Ann Smith <ann@smith.example>,",
                                                     "Ann Jones <ajones@jones.example>"}));
}

TEST_F(Browser, ToCcAndBccFillTheComposeWindowItCameFrom) {
    TestComposeFrame& compose = Compose();
    RunBrowser(compose, true, [&](BrowserDialog& d) {
        // Opened from a compose window the browser has neither the Mail button nor a menu; its
        // choices go to the window's fields instead.
        EXPECT_EQ(d.Ctl(OBrowserDialog::kMail), 0u);
        EXPECT_EQ(fake.windows[d.Wnd()].menu, 0u);
        Search(d, "ann");
        fake.click(d.Ctl(OBrowserDialog::kTo));
        fake.user_select(d.Ctl(OBrowserDialog::kMatches), {1});
        fake.click(d.Ctl(OBrowserDialog::kCc));
        // A new search replaces the matches but must leave the fields filled so far as they are.
        Search(d, "odd");
        fake.click(d.Ctl(OBrowserDialog::kBcc));
        // The dialog stays for more.
        EXPECT_TRUE(fake.exists(d.Wnd()));
        // Escape ends the dialog without undoing the three fields, which were written as each
        // button was pressed.
        fake.post_key(d.Wnd(), Key(VK_ESCAPE));
    });
    EXPECT_EQ(field_text(*comp, FIELD_TO), "Ann Smith <ann@smith.example>");
    EXPECT_EQ(field_text(*comp, FIELD_CC), "Ann Jones <ajones@jones.example>");
    EXPECT_EQ(field_text(*comp, FIELD_BCC), "\"O'Neil; $(x)\" <o@odd.example>");
}

TEST_F(Browser, CloseReturnsTheOneSelectedEntryTheFirstAsWellAsTheOthers) {
    struct Row {
        std::vector<int> selected;
        const char* result;
    } rows[] = {
        {{0}, "Ann Smith <ann@smith.example>"},
        {{1}, "Ann Jones <ajones@jones.example>"},
        {{0, 1}, ""},
        {{}, ""},
    };
    // Index 0 is a choice like any other and must not be taken for "nothing selected". Two rows
    // are no single entry, so they give an empty result just as none does.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.result);
        EXPECT_EQ(RunBrowser(Main(), false, [&](BrowserDialog& d) {
                      Search(d, "ann");
                      fake.user_select(d.Ctl(OBrowserDialog::kMatches), r.selected);
                      fake.post_click(d.Ctl(OBrowserDialog::kClose));
                  }),
                  r.result);
    }
    // Escape ends it without a result.
    EXPECT_EQ(RunBrowser(Main(), false, [&](BrowserDialog& d) {
                  Search(d, "ann");
                  // The search has left its first match selected, so the empty result comes from
                  // Escape and not from a missing selection.
                  fake.post_key(d.Wnd(), Key(VK_ESCAPE));
              }),
              "");
}

TEST_F(Browser, TheMenuRemembersForgetsAllAndOpensTheAliases) {
    RunBrowser(Main(), false, [&](BrowserDialog& d) {
        const NativeMenu bar = fake.windows[d.Wnd()].menu;
        ASSERT_NE(bar, 0u);
        EXPECT_EQ(fake.menu_texts(bar), (std::vector<std::string>{"&Edit>", "&Options>", "&Help>"}));
        Search(d, "bob");
        // The list still shows bob's entry, selected by the search, so changing the pattern alone
        // makes a new pair to remember.
        fake.set_text(d.Ctl(OBrowserDialog::kPattern), "robert");
        d.OnRemember();
        EXPECT_EQ(addr_cache_lookup("robert"), "Bob Brown <bob@brown.example>");
        // Besides the remembered pairs this clears the pattern and the matches, as the checks
        // below expect.
        d.OnForgetAll();
        EXPECT_FALSE(addr_cache_lookup("robert").has_value());
        EXPECT_EQ(fake.text(d.Ctl(OBrowserDialog::kPattern)), "");
        EXPECT_EQ(fake.list_count(d.Ctl(OBrowserDialog::kMatches)), 0);
        fake.post_click(d.Ctl(OBrowserDialog::kClose));
    });
}

TEST_F(Browser, TheAliasesDialogTakesTheBrowsersChoice) {
    RunAliases(
        [&](AliasesDialog& d) {
            // The name must survive the browser's visit, because Define reads it together with the
            // address brought back.
            fake.set_text(d.Ctl(OAliasesDialog::kName), "bob");
            fake.click(d.Ctl(OAliasesDialog::kBrowser));
            fake.click(d.Ctl(OAliasesDialog::kDefine));
            Close(d);
        },
        [&](OFrame& owner, bool compose) {
            // The browser's modal loop runs inside the aliases dialog's click, with the owner that
            // dialog passes on; its result returns through the override into the add field.
            return RunBrowser(owner, compose, [&](BrowserDialog& b) {
                Search(b, "bob");
                fake.post_click(b.Ctl(OBrowserDialog::kClose));
            });
        });
    EXPECT_EQ(Value("bob"), "Bob Brown <bob@brown.example>");
}

}  // namespace
