// The text items on the fake window system: every text action by name with
// its arguments and its answer, key bindings by exact modifiers, Return and
// focus, formatting the selection, files in and out, password fields, the
// re-made window of a new style, and the spell check's report.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "general/report.h"
#include "item_fixture.h"
#include "shell/front_end.h"
#include "support/test_util.h"
#include "wingui/items/edit.h"
#include "wingui/items/keybind.h"
#include "wingui/items/resdata.h"
#include "wingui/items/winedit.h"

namespace {

namespace fs = std::filesystem;

// What the items report and print goes to the test.
std::vector<std::string>& reports() {
    // A function-local static, because the sink is a plain function with no object to write to. It
    // outlives the single test, so the fixture clears it.
    static std::vector<std::string> r;
    return r;
}
std::string& printed() {
    static std::string p;
    return p;
}

// Answers 0 and drops the first argument; the tests look at the message text alone.
int keep_report(int, const std::string& text) {
    reports().push_back(text);
    return 0;
}

// Offsets used throughout: "three" starts at 8 and "four" at 14, the line breaks are at 7 and 18,
// "five" starts at 19 and the end is 23.
constexpr const char* kText = "one two\nthree four\nfive";

// Diverts reports and printed text to the lists above and gives the test an empty directory of its
// own. The destructor puts the former sink and front end back, so that nothing stays diverted for
// the next test.
class Edit : public ItemTest {
protected:
    Edit() {
        // A fixed first id keeps control ids the same whatever tests ran before.
        WinItem::SetNextItemId(1000);
        reports().clear();
        printed().clear();
        before_sink_ = report_install(keep_report);
        // Starts from the plain front end and replaces just its print. The table is installed by
        // address, so table_ has to live until the old one is back.
        table_ = front_end_plain();
        table_.print = [](std::string_view t) { printed() += t; };
        before_table_ = front_end_install(&table_);
        // Process id and test name keep test processes running side by side out of each other's
        // files.
        scratch_ = fs::temp_directory_path() / ("edit_test." + std::to_string(::getpid()) + "." +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that was cut short may have left under the same name.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    ~Edit() override {
        // Must happen before the members are destroyed, since the installed front end is table_
        // itself.
        front_end_install(before_table_);
        report_install(before_sink_);
        fs::remove_all(scratch_);
    }
    // Puts the text straight into the fake window and not through an action, so the field starts
    // with nothing to undo and counts as unmodified.
    std::unique_ptr<OWinEdit> Make(std::uint32_t style, std::string_view text = kText) {
        auto e = std::make_unique<OWinEdit>(root.get(), style, 0, 0);
        fake.set_text(e->wnd, text);
        return e;
    }
    // Runs an action as textedit does: the words after the name are the
    // arguments.
    static int Run(OEdit& e, std::string_view name, std::vector<std::string> args, TextActionRequest* out = nullptr) {
        TextActionRequest request;
        request.action = TextActionIndex(name);
        request.arguments = &args;
        const int r = e.PerformAction(request.action, &request);
        // The copy still points at args, which ends with this call; callers may read the texts and
        // flags from it but not the arguments.
        if (out) *out = request;
        return r;
    }
    static std::string Read(const fs::path& p) {
        // Binary mode keeps line ends as they are in the file.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const fs::path& p, std::string_view text) {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    // Lists the whole scratch directory, so a temporary file left behind by a save shows up.
    // Directory order is unspecified, hence the sort.
    [[nodiscard]] std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(scratch_)) names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    report_sink before_sink_ = nullptr;
    FrontEnd table_;
    const FrontEnd* before_table_ = nullptr;
    fs::path scratch_;
};

// Every action of the table, run on "one two\nthree four\nfive" with a
// selection: its answer and what became of the text, the selection, the
// results, the clipboard and the first line shown.
struct ActionCase {
    const char* name;
    // Equal values mean a bare caret.
    int from, to;                        // the selection before
    std::vector<std::string> args;
    // 0 when the action was carried out, -1 when it was refused or had nothing it could do.
    int answer;
    const char* text = nullptr;          // after; null: unchanged
    std::optional<NativeSel> sel = {};   // after; none: unchanged
    const char* text1 = "";
    const char* text2 = "";
    // The TAR_ bits say which of the two texts the action filled in.
    std::uint32_t flags = 0;
    const char* clipboard = "clip";      // after (the clipboard holds "clip" before)
    int first = 1, first_after = 1;      // the first line shown, before and after
};

TEST_F(Edit, EveryActionByNameWithItsArgumentsAndItsAnswer) {
    // Word moves cross line ends: forward from 4 lands on 8. Indenting 0 to 8 touches only the
    // first line, because the selection stops where the second begins; the caret then stands at
    // 10, after "> one two" and its line break. Deleting to the end of the line from 11 removes
    // "ee four" and leaves the break.
    const std::vector<ActionCase> cases = {
        {"inputfield-accept", 0, 0, {}, 0},
        {"text-backward-char", 5, 5, {}, -1},
        {"text-backward-word", 14, 14, {}, 0, nullptr, NativeSel{8, 8}},
        {"text-beginning", 14, 14, {}, 0, nullptr, NativeSel{0, 0}},
        {"text-beginning-of-line", 14, 14, {}, 0, nullptr, NativeSel{8, 8}},
        {"text-clear-selection", 4, 8, {}, 0, "one three four\nfive", NativeSel{4, 4}},
        {"text-copy-selection", 0, 3, {}, 0, nullptr, {}, "", "", 0, "one"},
        {"text-cut-selection", 0, 4, {}, 0, "two\nthree four\nfive", NativeSel{0, 0}, "", "", 0, "one "},
        {"text-delete-all", 3, 3, {}, 0, "", NativeSel{0, 0}},
        {"text-delete-backward-char", 5, 5, {}, -1},
        {"text-delete-backward-word", 14, 14, {}, 0, "one two\nfour\nfive", NativeSel{8, 8}},
        {"text-delete-forward-char", 5, 5, {}, -1},
        {"text-delete-forward-word", 5, 5, {}, -1},
        {"text-delete-to-beginning-of-line", 11, 11, {}, 0, "one two\nee four\nfive", NativeSel{8, 8}},
        {"text-delete-to-end-of-line", 11, 11, {}, 0, "one two\nthr\nfive", NativeSel{11, 11}},
        {"text-deselect", 4, 8, {}, 0, nullptr, NativeSel{8, 8}},
        {"text-end", 4, 4, {}, 0, nullptr, NativeSel{23, 23}},
        {"text-end-of-line", 9, 9, {}, 0, nullptr, NativeSel{18, 18}},
        // The field has no fill width: nothing can be filled.
        {"text-fill", 0, 23, {}, -1},
        {"text-forward-char", 5, 5, {}, -1},
        {"text-forward-word", 4, 4, {}, 0, nullptr, NativeSel{8, 8}},
        {"text-get-selection", 4, 7, {"var"}, 0, nullptr, {}, "two", "", TAR_TEXT1},
        {"text-get-selection-position", 4, 7, {"a", "b"}, 0, nullptr, {}, "4", "7", TAR_TEXT1 | TAR_TEXT2},
        {"text-get-text", 2, 2, {"var"}, 0, nullptr, {}, kText, "", TAR_TEXT1},
        {"text-indent", 0, 8, {"> "}, 0, "> one two\nthree four\nfive", NativeSel{10, 10}},
        {"text-indent", 0, 8, {}, -1},
        {"text-insert", 0, 0, {"x"}, -1},
        {"text-next-line", 0, 0, {}, -1},
        {"text-next-page", 0, 0, {}, 0, nullptr, {}, "", "", 0, "clip", 0, 1},
        {"text-open-line", 0, 0, {}, -1},
        {"text-paste", 0, 3, {}, 0, "clip two\nthree four\nfive", NativeSel{4, 4}},
        {"text-pipe", 0, 3, {"sort"}, -1},
        {"text-previous-line", 0, 0, {}, -1},
        {"text-previous-page", 0, 0, {}, 0, nullptr, {}, "", "", 0, "clip", 2, 1},
        {"text-resume-selecting", 0, 0, {}, -1},
        {"text-save-to-file", 0, 0, {}, -1},
        {"text-scroll-down", 0, 0, {}, 0, nullptr, {}, "", "", 0, "clip", 2, 1},
        {"text-scroll-up", 0, 0, {}, 0, nullptr, {}, "", "", 0, "clip", 0, 1},
        {"text-select-all", 3, 3, {}, 0, nullptr, NativeSel{0, 23}},
        {"text-set-selection-position", 0, 0, {"4", "7"}, 0, nullptr, NativeSel{4, 7}},
        {"text-set-selection-position", 0, 0, {"4"}, -1},
        {"text-set-selection-position", 0, 0, {"4", "x"}, -1},
        {"text-start-selecting", 0, 0, {}, -1},
        {"text-stop-selecting", 0, 0, {}, -1},
        // No common indent to take away.
        {"text-unindent", 0, 23, {}, -1},
        // Nothing was done yet, so nothing is undone.
        {"text-undo", 0, 0, {}, 0},
        {"text-redo", 0, 0, {}, -1},
        {"text-uppercase", 0, 3, {}, -1},
        {"text-lowercase", 0, 3, {}, -1},
        {"text-center", 0, 3, {}, -1},
        {"text-searchreplace", 0, 0, {}, -1},
        {"text-search", 0, 0, {}, -1},
        // An empty field: nothing to check, and it says so.
        {"text-spellcheck", 0, 0, {}, 0, nullptr},
        {"text-cutappend", 0, 3, {}, -1},
        {"text-dupline", 0, 0, {}, -1},
        {"text-reformatpara", 0, 0, {}, -1},
        {"text-reformatall", 0, 0, {}, -1},
        {"text-autoindent", 0, 0, {}, -1},
        {"default", 0, 0, {}, -1},
    };
    // A set, since some actions have several rows; text-set-selection-position has three and
    // counts once.
    std::set<std::string> named;
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        named.insert(c.name);
        // The spell check gets an empty field, so this row raises no questions about words.
        const bool spell = std::string_view(c.name) == "text-spellcheck";
        auto e = Make(ES_MULTILINE, spell ? "" : kText);
        const NativeWnd w = e->wnd;
        // Set again for each row, because copy and cut overwrite it.
        fake.clipboard = "clip";
        fake.at(w).first_line = c.first;
        fake.select_text(w, c.from, c.to);
        // Read back from the window, so "unchanged" is measured against what the window itself
        // reported.
        const NativeSel before = fake.text_selection(w);
        const std::string text_before = fake.text(w);
        // Drops whatever the set-up above told the parent, leaving the action's own commands.
        recorder.commands.clear();
        TextActionRequest r;
        EXPECT_EQ(Run(*e, c.name, c.args, &r), c.answer);
        EXPECT_EQ(fake.text(w), c.text ? std::string(c.text) : text_before);
        EXPECT_EQ(fake.text_selection(w), c.sel.value_or(before));
        EXPECT_EQ(r.text1, c.text1);
        EXPECT_EQ(r.text2, c.text2);
        EXPECT_EQ(r.result_flags, c.flags);
        EXPECT_EQ(fake.clipboard, c.clipboard);
        EXPECT_EQ(fake.first_visible_line(w), c.first_after);
        // Accepting leaves the field alone; its one effect is the command to the parent.
        if (std::string_view(c.name) == "inputfield-accept") {
            EXPECT_EQ(recorder.commands, (std::vector<std::pair<int, int>>{{e->control_id, NC_ACCEPT}}));
        }
        // The message depends on a checker that can start, so it is expected just where the
        // default dictionary is present and not overridden. The answer is 0 even when the checker
        // cannot start.
        if (spell && !std::getenv("DICTIONARY") && fs::exists("/usr/share/hunspell/en_US.dic")) {
            EXPECT_EQ(printed(), "No text, no spelling mistakes.\n");
        }
        printed().clear();
    }
    // Ties the rows to the action table: an action added there without a row here makes the counts
    // differ.
    EXPECT_EQ(named.size(), static_cast<size_t>(TA_NONE));
}

TEST_F(Edit, ActionsThatEditRefuseAReadOnlyField) {
    // On an editable field text-undo answers 0 with nothing to undo, so the -1 here comes from the
    // read-only style.
    for (const char* name : {"text-clear-selection", "text-cut-selection", "text-delete-all",
                             "text-delete-backward-word", "text-delete-to-beginning-of-line",
                             "text-delete-to-end-of-line", "text-paste", "text-undo", "text-indent"}) {
        SCOPED_TRACE(name);
        auto e = Make(ES_MULTILINE | ES_READONLY);
        fake.clipboard = "clip";
        fake.select_text(e->wnd, 4, 11);
        // The argument matters to text-indent alone, which without it would be refused for a
        // different reason.
        EXPECT_EQ(Run(*e, name, {"> "}), -1);
        EXPECT_EQ(fake.text(e->wnd), kText);
        // A refused cut must not reach the clipboard either, although copying by itself would
        // change no text.
        EXPECT_EQ(fake.clipboard, "clip");
    }
}

TEST_F(Edit, APasswordFieldGivesItsTextToNoOneButItsOwner) {
    const fs::path file = scratch_ / "out";
    for (const char* name : {"text-get-text", "text-get-selection", "text-copy-selection", "text-cut-selection",
                             "text-save-to-file", "text-spellcheck"}) {
        SCOPED_TRACE(name);
        auto e = Make(ES_PASSWORD, "secret");
        fake.clipboard = "clip";
        // An end of -1 selects up to the end of the text, so copy and cut have something they
        // could give away.
        fake.select_text(e->wnd, 0, -1);
        TextActionRequest r;
        // The file name is passed to every action, so that saving fails because of the password
        // style and not for lack of a name.
        EXPECT_EQ(Run(*e, name, {file.string()}, &r), -1);
        EXPECT_EQ(r.result_flags, 0u);
        EXPECT_EQ(r.text1, "");
        EXPECT_EQ(fake.clipboard, "clip");
        EXPECT_EQ(fake.text(e->wnd), "secret");
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(fake.spell_queries.empty());
        // The program's own GetText still reads the field; the refusal covers the named actions.
        EXPECT_EQ(e->GetText(), "secret");
    }
}

// The text around a formatted selection stays whole, however long it is.
TEST_F(Edit, FormattingReplacesOnlyTheSelection) {
    struct Case {
        const char* action;
        std::vector<std::string> args;
        int width;
        const char* selected;
        const char* result;
    };
    // At width 20 the first line stops at 19 characters, as " fff" would make 23. A "> " prefix
    // counts towards the width and is repeated on new lines: "> aaa bbb" is 9, and " ccc" would
    // make 13 of 12. Unindenting "    a" and "  b" takes the two spaces they share. An empty
    // indent is a valid argument, unlike a missing one.
    const Case cases[] = {
        {"text-fill", {}, 20, "aaa bbb ccc ddd eee fff ggg\n", "aaa bbb ccc ddd eee\nfff ggg\n"},
        {"text-fill", {}, 20, "aaa bbb ccc ddd eee fff ggg", "aaa bbb ccc ddd eee\nfff ggg"},
        {"text-fill", {}, 12, "> aaa bbb ccc ddd\n> eee\n", "> aaa bbb\n> ccc ddd\n> eee\n"},
        {"text-fill", {}, 10, "one\n\ntwo three four\n", "one\n\ntwo three\nfour\n"},
        {"text-indent", {"> "}, 0, "a\r\nb\n", "> a\n> b\n"},
        {"text-indent", {""}, 0, "a\nb", "a\nb"},
        {"text-unindent", {}, 0, "> a\n> b\n", "a\nb\n"},
        {"text-unindent", {}, 0, "    a\n  b", "  a\nb"},
    };
    // The surrounding text is long enough that the offsets and the total length do not fit in 16
    // bits.
    const std::string before(40000, 'x');
    const std::string after = "\n" + std::string(100000, 'y') + "\nlast line";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.selected);
        auto e = Make(ES_MULTILINE, before + "\n" + c.selected + after);
        e->SetFillWidth(c.width);
        // The extra 1 is the line break after the x's, so the selection begins at the start of a
        // line.
        const int from = static_cast<int>(before.size()) + 1;
        fake.select_text(e->wnd, from, from + static_cast<int>(std::string_view(c.selected).size()));
        EXPECT_EQ(Run(*e, c.action, c.args), 0);
        EXPECT_EQ(fake.text(e->wnd), before + "\n" + c.result + after);
        // The caret follows the new length, not the old: "a\r\nb\n" has 5 characters and becomes
        // 8, so the caret goes to 40001 + 8 = 40009.
        const int end = from + static_cast<int>(std::string_view(c.result).size());
        EXPECT_EQ(fake.text_selection(e->wnd), (NativeSel{end, end}));
        EXPECT_TRUE(reports().empty());
    }
}

TEST_F(Edit, AFormatThatCannotBeDoneChangesNothingAndSaysSo) {
    struct Case {
        const char* action;
        std::vector<std::string> args;
        int width;
        int from, to;
        std::uint32_t style;
        const char* says;
    };
    // Each row has one obstacle and is otherwise fit to run; the row with width 0, for instance,
    // has the whole text selected.
    const Case cases[] = {
        {"text-fill", {}, 20, 3, 3, 0, "select the lines"},
        {"text-indent", {"> "}, 20, 3, 3, 0, "select the lines"},
        {"text-fill", {}, 0, 0, 23, 0, "no fill width"},
        {"text-indent", {}, 20, 0, 23, 0, "needs an argument"},
        {"text-unindent", {}, 20, 0, 23, 0, "no common indent"},
        {"text-fill", {}, 20, 0, 23, ES_READONLY, "cannot be edited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // The previous row left its message here, and the count below must be this row's own.
        reports().clear();
        auto e = Make(ES_MULTILINE | c.style);
        e->SetFillWidth(c.width);
        fake.select_text(e->wnd, c.from, c.to);
        EXPECT_EQ(Run(*e, c.action, c.args), -1);
        EXPECT_EQ(fake.text(e->wnd), kText);
        EXPECT_EQ(fake.text_selection(e->wnd), (NativeSel{c.from, c.to}));
        EXPECT_FALSE(fake.is_modified(e->wnd));
        // An assertion, because the next line reads the first element.
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_NE(reports()[0].find(c.says), std::string::npos) << reports()[0];
    }
}

TEST_F(Edit, InsertFileTakesTheWholeFileWithLfLineEnds) {
    // Mixes both kinds of line end and is far longer than a small read buffer.
    const std::string body = "first\r\nsecond\n" + std::string(40000, 'z') + "\r\nend";
    const std::string as_lf = "first\nsecond\n" + std::string(40000, 'z') + "\nend";
    Write(scratch_ / "in", body);
    auto e = Make(ES_MULTILINE, "ab");
    fake.select_text(e->wnd, 1, 1);
    EXPECT_EQ(e->InsertFile((scratch_ / "in").string(), true), EDIT_FILE_DONE);
    EXPECT_EQ(fake.text(e->wnd), "a" + as_lf + "b");
    // Counted in converted text: the file has 40019 bytes, two carriage returns are dropped, and 1
    // + 40017 puts the caret at 40018.
    const int caret = 1 + static_cast<int>(as_lf.size());
    EXPECT_EQ(fake.text_selection(e->wnd), (NativeSel{caret, caret}));
    EXPECT_TRUE(fake.is_modified(e->wnd));

    // With false the file replaces the whole text, where true put it in at the caret.
    EXPECT_EQ(e->InsertFile((scratch_ / "in").string(), false), EDIT_FILE_DONE);
    EXPECT_EQ(fake.text(e->wnd), as_lf);

    // The file has to be read before the field is touched, or a failed read would cost the user
    // the text.
    fake.set_text(e->wnd, "kept");
    EXPECT_EQ(e->InsertFile((scratch_ / "missing").string(), true), EDIT_FILE_UNREADABLE);
    EXPECT_EQ(fake.text(e->wnd), "kept");
}

TEST_F(Edit, SaveToFileReplacesTheFileWholeAndKeepsItsMode) {
    const fs::path file = scratch_ / "saved";
    Write(file, "old text\n");
    ::chmod(file.c_str(), 0600);
    auto e = Make(ES_MULTILINE);
    EXPECT_EQ(Run(*e, "text-save-to-file", {file.string()}), 0);
    EXPECT_EQ(Read(file), kText);
    struct stat sb {};
    ASSERT_EQ(::stat(file.c_str(), &sb), 0);
    // The mask removes the file type bits and leaves the permissions.
    EXPECT_EQ(sb.st_mode & 07777, 0600u);
    // No helper file may remain beside the saved one.
    EXPECT_EQ(Files(), std::vector<std::string>{"saved"});

    // A link stays a link; its target gets the text.
    const fs::path link = scratch_ / "link";
    fs::create_symlink(file, link);
    fake.set_text(e->wnd, "through the link");
    EXPECT_TRUE(e->SaveToFile(link.string()));
    // Renaming a new file onto the link's own name would replace the link, so the save has to work
    // on the target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(file), "through the link");
}

TEST_F(Edit, AWrappingFieldIsSavedAsItShowsItsLines) {
    auto e = Make(ES_MULTILINE, "abcdefghij klm\nxy");
    // Wrapping at 5 shows the first line as "abcde", "fghij" and " klm"; the saved file has real
    // line breaks at those places.
    native().set_wrap(e->wnd, 5);
    ASSERT_TRUE(e->SaveToFile((scratch_ / "wrapped").string()));
    EXPECT_EQ(Read(scratch_ / "wrapped"), "abcde\nfghij\n klm\nxy");
    // A field that scrolls sideways keeps its lines as they are.
    auto wide = Make(ES_MULTILINE | ES_AUTOHSCROLL, "abcdefghij klm\nxy");
    native().set_wrap(wide->wnd, 5);
    ASSERT_TRUE(wide->SaveToFile((scratch_ / "wide").string()));
    EXPECT_EQ(Read(scratch_ / "wide"), "abcdefghij klm\nxy");
}

TEST_F(Edit, AFailedSaveLeavesTheOldFileAndAnswersFalse) {
    // Well over the 4096 bytes allowed below, so the write cannot complete.
    auto e = Make(ES_MULTILINE, std::string(20000, 'n'));
    // The rename fails: a directory stands at the name.
    fs::create_directories(scratch_ / "dir" / "inside");
    EXPECT_EQ(Run(*e, "text-save-to-file", {(scratch_ / "dir").string()}), -1);
    EXPECT_TRUE(fs::exists(scratch_ / "dir" / "inside"));
    // The directory does not exist: no file can be made.
    EXPECT_FALSE(e->SaveToFile((scratch_ / "none" / "file").string()));
    // A write fails: the file may not grow past 4 KiB.
    const fs::path file = scratch_ / "old";
    Write(file, "old text\n");
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // save can answer.
    void (*was)(int) = ::signal(SIGXFSZ, SIG_IGN);
    // A copy keeps the hard limit as it was, which is what allows the soft limit to be raised
    // again afterwards.
    struct rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The answer is kept and checked later, because the limit holds for the whole process, the
    // test's own output files included, and has to be lifted first.
    const bool saved = e->SaveToFile(file.string());
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, was);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Read(file), "old text\n");
    // The half-written file is gone too; the earlier failed saves left nothing either.
    EXPECT_EQ(Files(), (std::vector<std::string>{"dir", "old"}));
}

TEST_F(Edit, KeyBindingsRunTheirActionsOnlyWithExactlyTheirModifiers) {
    // The part before the dot names the kind of field: EditText is the editable one with several
    // lines.
    ApplyResourceDataEntry("EditText.bind(ctrl+shift+a)=text-select-all");
    ApplyResourceDataEntry("EditText.bind(alt+b)=text-beginning");
    ApplyResourceDataEntry("EditText.bind(ctrl+e)=text-end");
    // Binding to default withdraws the binding made just before.
    ApplyResourceDataEntry("EditText.bind(ctrl+e)=default");
    auto e = Make(ES_MULTILINE);
    const NativeWnd w = e->wnd;
    struct Case {
        NativeKey key;
        NativeSel sel;   // after, from a caret at 5
        bool taken;
    };
    // Ctrl+A and Ctrl+Shift+A carry the same character, so the match has to use key code and
    // modifiers. An extra Alt is enough to miss.
    const Case cases[] = {
        {{0x41, KM_CTRL | KM_SHIFT, true, U"\x01"}, {0, 23}, true},
        {{0x41, KM_CTRL, true, U"\x01"}, {5, 5}, false},
        {{0x41, KM_CTRL | KM_SHIFT | KM_ALT, true, U"\x01"}, {5, 5}, false},
        {{0x42, KM_ALT, true, U"b"}, {0, 0}, true},
        {{0x45, KM_CTRL, true, U"\x05"}, {5, 5}, false},   // bound back to default
        {{0x41, KM_CTRL | KM_SHIFT, false, U"\x01"}, {5, 5}, false},   // a release
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.vk);
        fake.set_text(w, kText);
        fake.select_text(w, 5, 5);
        // Called directly to see the answer; false leaves the key to the field.
        EXPECT_EQ(e->on_key(c.key, w), c.taken);
        EXPECT_EQ(fake.text_selection(w), c.sel);
    }
    // Typed through the window system, a bound key is taken before the
    // field sees it.
    fake.set_text(w, kText);
    fake.select_text(w, 5, 5);
    fake.post_key(w, {0x41, KM_CTRL | KM_SHIFT, true, U"\x01"});
    fake.pump();
    // The key's control character was not inserted as text.
    EXPECT_EQ(fake.text(w), kText);
    EXPECT_EQ(fake.text_selection(w), (NativeSel{0, 23}));
}

TEST_F(Edit, ReturnTellsTheParentAfterTheFieldHandledIt) {
    struct Case {
        std::uint32_t style;
        std::uint32_t options;
        const char* bind;   // a binding of Return, or none
        const char* text;   // after Return at the caret 3 of "abcdef"
        std::vector<int> told;   // the codes the parent heard, in order
    };
    // A one-line field accepts on Return, while one with several lines breaks the line, unless a
    // binding says otherwise. NC_RETURN comes last and depends on EO_RETURN_NOTIFY; a read-only
    // field changes nothing but still sends it.
    const Case cases[] = {
        {ES_MULTILINE, EO_RETURN_NOTIFY, nullptr, "abc\ndef", {NC_CHANGE, NC_RETURN}},
        {0, EO_RETURN_NOTIFY, nullptr, "abcdef", {NC_ACCEPT, NC_RETURN}},
        {0, 0, nullptr, "abcdef", {NC_ACCEPT}},
        {ES_MULTILINE, EO_RETURN_NOTIFY, "m=inputfield-accept", "abcdef", {NC_ACCEPT, NC_RETURN}},
        {ES_MULTILINE, 0, "m=inputfield-accept", "abcdef", {NC_ACCEPT}},
        {ES_MULTILINE | ES_READONLY, EO_RETURN_NOTIFY, nullptr, "abcdef", {NC_RETURN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bind ? c.bind : "-") + " " + c.text);
        // Keeps a binding made for one row from reaching the next; the first id is then set again
        // as in the fixture.
        item_state_reset();
        WinItem::SetNextItemId(1000);
        if (c.bind) {
            // Read-only is tested first, because such a field may have the style for several lines
            // as well.
            const std::string cls = (c.style & ES_READONLY) ? "Text" : (c.style & ES_MULTILINE) ? "EditText" : "Inputfield";
            // Turns the row's "m=inputfield-accept" into "EditText.bind(m)=inputfield-accept" by
            // replacing the equals sign with ")=".
            ApplyResourceDataEntry(cls + ".bind(" + std::string(c.bind).replace(1, 1, ")="));
        }
        auto e = Make(c.style, "abcdef");
        e->AddOptions(c.options);
        fake.select_text(e->wnd, 3, 3);
        recorder.commands.clear();
        fake.post_key(e->wnd, {VK_RETURN, 0, true, U"\r"});
        fake.pump();
        EXPECT_EQ(fake.text(e->wnd), c.text);
        std::vector<std::pair<int, int>> told;
        for (int code : c.told) told.emplace_back(e->control_id, code);
        EXPECT_EQ(recorder.commands, told);
    }
}

TEST_F(Edit, FocusMakesTheFrameCurrentAndSelectsAOneLineField) {
    auto line = Make(0, "field text");
    auto body = Make(ES_MULTILINE, "body");
    fake.select_text(body->wnd, 2, 2);
    recorder.commands.clear();
    line->SetFocus();
    EXPECT_EQ(fake.focus(), line->wnd);
    // The 10 characters of "field text" are selected, whereas the field with several lines keeps
    // its caret at 2.
    EXPECT_EQ(fake.text_selection(line->wnd), (NativeSel{0, 10}));
    body->SetFocus();
    EXPECT_EQ(fake.text_selection(body->wnd), (NativeSel{2, 2}));
    // One for each of the two SetFocus calls.
    EXPECT_EQ(frame.made_current, 2);
    EXPECT_EQ(recorder.commands, (std::vector<std::pair<int, int>>{{line->control_id, NC_SETFOCUS},
                                                                   {body->control_id, NC_SETFOCUS}}));
}

TEST_F(Edit, ANewStyleRemakesTheWindowKeepingTextIdAndPlace) {
    auto e = Make(0, "hidden");
    const NativeWnd old = e->wnd;
    fake.set_geometry(old, {10, 20, 110, 45});
    fake.show(old, SHOW_SHOW);
    // Set by hand, to see that the mark is carried over to the new window along with the text.
    fake.set_modified(old, true);
    frame.pending = 0;
    // The window handle changes here, so later lines read e->wnd afresh and use old only to see
    // that it is gone.
    e->SetPassword(true);
    ASSERT_NE(e->wnd, old);
    EXPECT_FALSE(fake.exists(old));
    EXPECT_TRUE(fake.at(e->wnd).params.style & NS_PASSWORD);
    EXPECT_EQ(fake.text(e->wnd), "hidden");
    EXPECT_EQ(fake.control_id(e->wnd), e->control_id);
    EXPECT_EQ(fake.geometry(e->wnd), (NativeRect{10, 20, 110, 45}));
    EXPECT_TRUE(fake.is_visible(e->wnd));
    EXPECT_TRUE(fake.is_modified(e->wnd));
    EXPECT_TRUE(frame.pending & 0x10);
    // The same style again makes nothing.
    const NativeWnd now = e->wnd;
    // Cleared so that a needless remake would show as a new mark on the frame.
    frame.pending = 0;
    e->SetPassword(true);
    EXPECT_EQ(e->wnd, now);
    EXPECT_EQ(frame.pending, 0u);
    e->SetPassword(false);
    EXPECT_FALSE(fake.at(e->wnd).params.style & NS_PASSWORD);

    auto body = Make(ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL, "body");
    EXPECT_EQ(fake.at(body->wnd).wrap, 0);
    // Wrapping and sideways scrolling exclude each other, so turning it on drops both horizontal
    // styles. The fake shows wrapping as -1 and none as 0.
    body->SetWordWrap(true);
    EXPECT_EQ(fake.at(body->wnd).wrap, -1);
    EXPECT_FALSE(body->style & (ES_AUTOHSCROLL | WS_HSCROLL));
    EXPECT_EQ(fake.text(body->wnd), "body");
    body->SetWordWrap(false);
    EXPECT_EQ(fake.at(body->wnd).wrap, 0);
}

TEST_F(Edit, TextPasteTakesAnySize) {
    auto e = Make(ES_MULTILINE, "ab");
    fake.clipboard = std::string(100000, 'p');
    fake.select_text(e->wnd, 1, 1);
    EXPECT_EQ(Run(*e, "text-paste", {}), 0);
    EXPECT_EQ(fake.text(e->wnd), "a" + fake.clipboard + "b");
    // The size raises no question or warning to the user.
    EXPECT_TRUE(fake.boxes.empty());
    TextActionRequest r;
    EXPECT_EQ(Run(*e, "text-get-text", {}, &r), 0);
    // The 100000 pasted characters and the two that were there.
    EXPECT_EQ(r.text1.size(), 100002u);
}

// Runs the spell tests without DICTIONARY, so the user's setting cannot choose the dictionary, and
// restores it afterwards.
class EditSpell : public Edit {
protected:
    EditSpell() {
        // Copied into a string at once, as the pointer from getenv need not outlive the unsetenv
        // below.
        if (const char* d = std::getenv("DICTIONARY")) saved_ = d;
        ::unsetenv("DICTIONARY");
    }
    ~EditSpell() override {
        if (saved_) ::setenv("DICTIONARY", saved_->c_str(), 1);
        else ::unsetenv("DICTIONARY");
    }
    // Empty means the variable was not set, which differs from being set to an empty string; the
    // destructor then unsets what a test may have set.
    std::optional<std::string> saved_;
};

TEST_F(EditSpell, TheSpellCheckSaysWhatItDid) {
    if (!fs::exists("/usr/share/hunspell/en_US.dic")) GTEST_SKIP() << "no en_US dictionary";
    struct Case {
        const char* text;
        std::vector<NativeSpellAnswer> answers;
        const char* after;
        const char* said;
    };
    // "Ths" is replaced and "tst" ignored: four words checked, one replaced. A single word takes
    // the singular, and an empty text has a message of its own.
    const Case cases[] = {
        {"Ths is a tst", {{NativeSpellAnswer::replace, "This"}, {NativeSpellAnswer::ignore, ""}}, "This is a tst",
         "Spell checked 4 words and replaced 1.\n"},
        {"hello", {}, "hello", "Spell checked 1 word and replaced 0.\n"},
        {"", {}, "", "No text, no spelling mistakes.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        printed().clear();
        auto e = Make(ES_MULTILINE, c.text);
        fake.spell_answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Run(*e, "text-spellcheck", {}), 0);
        EXPECT_EQ(fake.text(e->wnd), c.after);
        EXPECT_EQ(printed(), c.said);
        // An answer left over would mean that the checker asked about fewer words than expected.
        EXPECT_TRUE(fake.spell_answers.empty());
    }
}

TEST_F(EditSpell, ACheckerThatCannotStartSaysSo) {
    ::setenv("DICTIONARY", "xx_NOWHERE", 1);
    auto e = Make(ES_MULTILINE, "Ths is a tst");
    // The action counts as carried out even though the checker did not start; the failure is told
    // through the report.
    EXPECT_EQ(Run(*e, "text-spellcheck", {}), 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find("spell checker cannot start"), std::string::npos) << reports()[0];
    EXPECT_NE(reports()[0].find("xx_NOWHERE"), std::string::npos) << reports()[0];
    EXPECT_EQ(printed(), "");
    // No word was put to the user.
    EXPECT_TRUE(fake.spell_queries.empty());
}

}  // namespace
