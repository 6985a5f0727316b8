// Search and replace in the compose body: the matching rules (case folding
// that leaves escapes alone, no empty matches), the frame's Search, Replace
// and Replace All with their notices and questions.
#include "wingui/windows/srchrepl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose_companion.h"
#include "wingui/items/button.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/togglegrp.h"

namespace {

// Offsets count from the start of the text, not from where the search begins, and the end is one
// past the last character: "one" searched from 1 in "one two one" skips the match at 0 and gives 8
// to 11.
TEST(SearchMatch, FindsNonEmptyMatchesWithTheCaseRule) {
    struct Row {
        const char* text;
        const char* pattern;
        bool ignore_case;
        int from;
        int start, end;   // -1: none
    } rows[] = {
        {"Hello World", "world", true, 0, 6, 11},
        {"Hello World", "world", false, 0, -1, -1},
        {"Hello World", "WORLD", true, 0, 6, 11},
        {"one two one", "one", false, 1, 8, 11},
        {"ABC def", "[a-z][a-z]*", true, 0, 0, 3},
        // The escapes keep their meaning under Ignore Case: lower-casing
        // the pattern would make "\W" a word character and find "a".
        {"ab cd", "\\W", true, 0, 2, 3},
        {"ab-CD", "\\W\\w", true, 0, 2, 4},
        // "\S" is the letter S in this dialect, found in either case.
        {"is SO", "\\So", true, 0, 3, 5},
        {"is so", "\\S", false, 0, -1, -1},
        // A match of no characters is never found; a longer one later is.
        {"xyz", "q*", false, 0, -1, -1},
        {"bbaa", "a*", false, 0, 2, 4},
        {"", "a*", false, 0, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.pattern);
        SearchPattern p;
        // Compile answers null when the pattern is good. A failure ends the test here, before
        // anything is searched with a pattern that did not compile.
        ASSERT_EQ(p.Compile(r.pattern, r.ignore_case), nullptr);
        const MatchResult m = FindTextMatch(p, r.text, r.from);
        if (r.start < 0) {
            EXPECT_EQ(m.outcome, MatchOutcome::none);
            continue;
        }
        ASSERT_EQ(m.outcome, MatchOutcome::found);
        EXPECT_EQ(m.match.start, r.start);
        EXPECT_EQ(m.match.end, r.end);
    }
}

// The answers 1, 2 and 4 replace the match, leave it and go on, or stop the run: {1, 2, 1} turns
// "x x x" into "yy x yy", {1, 4} into "yy x x". In "aaa" the pattern "a*" takes all three letters
// as one match, and the empty match behind them is not counted.
TEST(SearchMatch, ReplaceAllKeepsTheReplacementsCaseAndAnswers) {
    struct Row {
        const char* text;
        const char* pattern;
        bool ignore_case;
        const char* replacement;
        std::vector<int> answers;   // empty: not asked
        const char* result;
        int replaced;
    } rows[] = {
        {"Cat cat CAT", "cat", true, "Dog", {}, "Dog Dog Dog", 3},
        {"Cat cat CAT", "cat", false, "Dog", {}, "Cat Dog CAT", 1},
        {"a1b22c", "[0-9][0-9]*", false, "#", {}, "a#b#c", 2},
        {"x x x", "x", false, "yy", {2, 2, 2}, "x x x", 0},
        {"x x x", "x", false, "yy", {1, 2, 1}, "yy x yy", 2},
        {"x x x", "x", false, "yy", {1, 4}, "yy x x", 1},
        {"aaa", "a*", false, "b", {}, "b", 1},
        {"no match", "zz*", false, "b", {}, "no match", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.pattern);
        SearchPattern p;
        ASSERT_EQ(p.Compile(r.pattern, r.ignore_case), nullptr);
        size_t asked = 0;
        ReplaceQuestion ask;
        // Without answers the question stays empty and everything is replaced unasked. The lambda
        // answers 4, which stops the run, once the row's answers are used up, so an unexpected
        // extra question cannot read past the vector.
        if (!r.answers.empty())
            ask = [&](const TextMatch&) { return asked < r.answers.size() ? r.answers[asked++] : 4; };
        const ReplaceAllResult out = ReplaceAllMatches(p, r.text, r.replacement, ask);
        EXPECT_EQ(out.text, r.result);
        EXPECT_EQ(out.replaced, r.replaced);
    }
}

// Tests call Open first, which sets the compose frame that Body, BodySel and Caret work on, and
// then act on the dialog as the user would, by typing and clicking.
class SearchFrame : public ComposeCompanionTest {
protected:
    // The compose frame has to come first, because the dialog opens only from one. Its read_only
    // state also decides which form the dialog takes.
    OSearchReplaceFrame& Open(const std::string& body, bool read_only = false) {
        compose = &Compose(read_only);
        compose->text_pane->SetText(body);
        EXPECT_EQ(frame_db().OpenDialog(FT_SEARCH_REPLACE), 0);
        // A top-level frame: no child of the compose frame.
        auto* f = dynamic_cast<OSearchReplaceFrame*>(frame_db().FindByParent(FT_SEARCH_REPLACE, nullptr));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // Selecting from 0 to -1 takes in the whole field, so the typed text replaces what was there
    // instead of being added to it.
    void Type(OLabelText* field, const std::string& text) {
        fake.select_text(field->field->GetWnd(), 0, -1);
        fake.user_type(field->field->GetWnd(), text);
    }
    [[nodiscard]] std::string Body() const { return compose->text_pane->GetText(); }
    [[nodiscard]] NativeSel BodySel() const { return compose->text_pane->Selection(); }
    void Caret(int at) { compose->text_pane->SetSelectionRange(at, at); }
    // Clicks a button of an options or occurrence group.
    void Check(OToggleGroup* g, int index) { Click(g->GetButton(index)->GetWnd()); }

    TestComposeFrame* compose = nullptr;
};

// The matches stand at 0 to 5 and 11 to 16. A hit is selected in the body, while a miss puts the
// caret at 0. Even with wrapping on, caret 8 finds the match at 11, since the top is tried only
// when the rest of the text has none.
TEST_F(SearchFrame, SearchNextMovesOnAndWrapsOnlyAfterTheEnd) {
    OSearchReplaceFrame& f = Open("alpha beta alpha gamma");
    Type(f.search_field, "alpha");
    struct Row {
        int caret;
        bool wrap;
        const char* notice;
        NativeSel selection;
    } rows[] = {
        {0, false, "Pattern found at offset 0.", {0, 5}},
        {5, false, "Pattern found at offset 11.", {11, 16}},
        {16, false, "Pattern not found to end of text.", {0, 0}},
        // With the caret behind the last one, the one before is found only
        // by starting again at the top.
        {16, true, "Pattern found at offset 0.", {0, 5}},
        {8, true, "Pattern found at offset 11.", {11, 16}},
    };
    // A click flips the wrap box, so its state is remembered and it is clicked only when a row
    // wants the other one: once here, before the fourth row.
    bool wrapping = false;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caret);
        if (r.wrap != wrapping) Check(f.options, 1), wrapping = r.wrap;
        Caret(r.caret);
        f.Search();
        EXPECT_EQ(f.Notice(), r.notice);
        EXPECT_EQ(BodySel(), r.selection);
    }
}

TEST_F(SearchFrame, EnterInTheSearchFieldSearches) {
    OSearchReplaceFrame& f = Open("one Two three");
    Type(f.search_field, "two");
    fake.post_key(f.search_field->field->GetWnd(), NativeKey{VK_RETURN, 0, true, U"\r"});
    Pump();
    EXPECT_EQ(f.Notice(), "Pattern found at offset 4.");
}

TEST_F(SearchFrame, IgnoreCaseIsPartOfTheCompiledPattern) {
    OSearchReplaceFrame& f = Open("x Two two");
    Type(f.search_field, "two");
    f.Search();
    EXPECT_EQ(f.Notice(), "Pattern found at offset 2.");
    // Ignore Case off: the pattern is compiled again.
    Check(f.options, 0);
    // Without this the first match would still be selected, and a search going on behind it would
    // reach 6 even with Ignore Case on.
    Caret(0);
    f.Search();
    EXPECT_EQ(f.Notice(), "Pattern found at offset 6.");
}

// An empty field and a group that is opened but not closed are each answered by a box. Neither may
// look like a search that ran and found nothing.
TEST_F(SearchFrame, RefusesEmptyAndBrokenPatterns) {
    OSearchReplaceFrame& f = Open("text");
    f.Search();
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_NE(fake.boxes[0].find("You must provide something to search for."), std::string::npos);
    Type(f.search_field, "a\\(b");
    f.Search();
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[1].find("Pattern not found"), std::string::npos);
    EXPECT_NE(f.Notice(), "Pattern not found to end of text.");
}

// Ignore Case is on when the form opens, so "CAT" matches all three words. Cancel ends the run but
// keeps what was replaced before it: Yes, then Cancel gives "dog Cat cat" and a count of 1, with
// no third box.
TEST_F(SearchFrame, ReplaceAllWithQuestions) {
    struct Row {
        std::vector<int> answers;   // the boxes' buttons, in turn
        const char* body;
        const char* notice;
    } rows[] = {
        {{ID_NO, ID_NO, ID_NO}, "cat Cat cat", "Replaced 0 occurrences."},
        {{ID_YES, ID_NO, ID_YES}, "dog Cat dog", "Replaced 2 occurrences."},
        {{ID_YES, ID_CANCEL}, "dog Cat cat", "Replaced 1 occurrences."},
        {{ID_YES, ID_YES, ID_YES}, "dog dog dog", "Replaced 3 occurrences."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        OSearchReplaceFrame& f = Open("cat Cat cat");
        Type(f.search_field, "CAT");
        Type(f.replace_field, "dog");
        Check(f.occurrence, 1);
        fake.boxes.clear();
        fake.box_answers.assign(r.answers.begin(), r.answers.end());
        f.Replace();
        EXPECT_EQ(Body(), r.body);
        EXPECT_EQ(f.Notice(), r.notice);
        EXPECT_EQ(fake.boxes.size(), r.answers.size());
        for (const std::string& b : fake.boxes) EXPECT_NE(b.find("Replace text?"), std::string::npos);
        // The dialog outlives its compose frame, and opening it again raises the one that is
        // there. Both are destroyed so that the next row starts with a new form.
        f.Destroy();
        compose->Destroy();
    }
}

TEST_F(SearchFrame, ReplaceAllWithoutQuestionsSetsTheBodyOnce) {
    OSearchReplaceFrame& f = Open("a.b.c.d");
    Type(f.search_field, "\\.");
    Type(f.replace_field, " - ");
    Check(f.options, 2);   // Confirm Replace off
    Check(f.occurrence, 1);
    EXPECT_FALSE(fake.is_enabled(f.options->GetButton(1)->GetWnd()));
    // Three replacements may add at most one undo step, which holds only if the new text is put
    // into the body in one go and not match by match.
    const size_t undo_before = fake.at(compose->text_pane->GetWnd()).undo.size();
    f.Replace();
    EXPECT_EQ(Body(), "a - b - c - d");
    EXPECT_EQ(f.Notice(), "Replaced 3 occurrences.");
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_LE(fake.at(compose->text_pane->GetWnd()).undo.size(), undo_before + 1);
}

// Replace acts on the match that Search selected and leaves the caret behind the new text: "2"
// goes in at 4, so the caret stands at 5.
TEST_F(SearchFrame, ReplaceNextReplacesTheMatchSearchFound) {
    OSearchReplaceFrame& f = Open("one two one two");
    Type(f.search_field, "two");
    Type(f.replace_field, "2");
    f.Search();
    ASSERT_EQ(BodySel(), (NativeSel{4, 7}));
    fake.box_answers = {ID_YES};
    f.Replace();
    EXPECT_EQ(Body(), "one 2 one two");
    EXPECT_EQ(BodySel(), (NativeSel{5, 5}));
    // No Search comes before this Replace. From the caret at 5 it finds the next "two", now at 10,
    // by itself.
    fake.box_answers = {ID_YES};
    f.Replace();
    EXPECT_EQ(Body(), "one 2 one 2");
}

// In this form the replace field does not exist and its pointer is null, while the occurrence
// group exists but is hidden. Replace can still be called and must leave the body alone.
TEST_F(SearchFrame, AReadOnlyBodyGetsTheSearchOnlyForm) {
    OSearchReplaceFrame& f = Open("fixed text", true);
    EXPECT_FALSE(f.replace_allowed);
    EXPECT_EQ(f.replace_field, nullptr);
    EXPECT_EQ(f.resource_id, OSearchReplaceFrame::kSearchOnlyResource);
    EXPECT_EQ(f.options->Count(), 2);
    EXPECT_FALSE(fake.at(f.occurrence->outer->GetWnd()).visible);
    Type(f.search_field, "text");
    f.Search();
    EXPECT_EQ(f.Notice(), "Pattern found at offset 6.");
    f.Replace();
    EXPECT_EQ(Body(), "fixed text");
}

TEST_F(SearchFrame, ClearPutsTheFormBack) {
    OSearchReplaceFrame& f = Open("abc");
    Type(f.search_field, "b");
    Check(f.occurrence, 1);
    Check(f.options, 1);
    f.Clear();
    EXPECT_EQ(f.search_field->field->GetText(), "");
    EXPECT_EQ(f.occurrence->GetValue(), 1u);
    EXPECT_EQ(f.Options(), OSearchReplaceFrame::kConfirmReplace);
    // Choosing all occurrences disables this box, so Clear has to enable it again as well as reset
    // the group.
    EXPECT_TRUE(fake.is_enabled(f.options->GetButton(1)->GetWnd()));
    EXPECT_EQ(f.Notice(), "");
}

// The dialog must drop its pointer to the body when the compose frame goes. An offset of 6
// afterwards would mean that the destroyed frame's text had still been searched.
TEST_F(SearchFrame, OutlivesItsComposeFrameAndFollowsTheOneItIsRaisedFrom) {
    OSearchReplaceFrame& f = Open("first body");
    Type(f.search_field, "body");
    TestComposeFrame* first = compose;
    first->Destroy();
    run_deferred();
    f.Search();
    EXPECT_EQ(f.text_item, nullptr);
    EXPECT_NE(f.Notice(), "Pattern found at offset 6.");
    // Raised from another compose frame, it searches that one's body.
    compose = &Compose();
    compose->text_pane->SetText("the second body");
    // This raises the existing dialog instead of making a second one, so f stays valid and the
    // pattern typed earlier is still in its field.
    EXPECT_EQ(frame_db().OpenDialog(FT_SEARCH_REPLACE), 0);
    EXPECT_EQ(frame_db().Frames(FT_SEARCH_REPLACE).size(), 1u);
    f.Search();
    EXPECT_EQ(f.Notice(), "Pattern found at offset 11.");
}

TEST_F(SearchFrame, OpensOnlyFromAComposeFrame) {
    Main().MakeCurrent();
    EXPECT_EQ(frame_db().OpenDialog(FT_SEARCH_REPLACE), -1);
    EXPECT_TRUE(frame_db().Frames(FT_SEARCH_REPLACE).empty());
}

}  // namespace
