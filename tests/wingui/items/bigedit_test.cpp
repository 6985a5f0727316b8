// The large-text editor item: every text action on the field's text, by
// name, with its arguments and its answer; the editor's named options; and
// Return with auto-indent.
#include "wingui/items/bigedit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "item_fixture.h"
#include "wingui/items/keybind.h"

namespace {

class BigEditTest : public ItemTest {
protected:
    static constexpr int kId = 77;
    BigEditTest() { edit = std::make_unique<OBigEdit>(root.get(), ES_MULTILINE | WS_BORDER, kId, 0); }

    // The field holds `text` with bytes [from, to) selected.
    void Given(const std::string& text, int from, int to) {
        fake.set_text(edit->wnd, text);
        fake.select_text(edit->wnd, from, to);
    }
    int Run(std::string_view name, std::vector<std::string> args = {}, bool with_args = true) {
        const int action = TextActionIndex(name);
        EXPECT_NE(action, TA_NONE) << name;
        arguments = std::move(args);
        request = TextActionRequest{};
        request.action = action;
        if (with_args) request.arguments = &arguments;
        return edit->PerformAction(action, &request);
    }
    [[nodiscard]] std::string Text() const { return fake.text(edit->wnd); }
    [[nodiscard]] NativeSel Sel() const { return fake.text_selection(edit->wnd); }

    std::unique_ptr<OBigEdit> edit;
    std::vector<std::string> arguments;
    TextActionRequest request;
};

struct EditCase {
    const char* action;
    std::string text;
    int from, to;             // the selection before
    std::string after;        // the text after
    int sel_from, sel_to;     // the selection after
    std::vector<std::string> args = {};
    int right_margin = 0;
};

// Every action that moves the caret or changes the text, on a small text.
TEST_F(BigEditTest, ActionsMoveAndEditAsAnEditorDoes) {
    const EditCase cases[] = {
        {"text-beginning", "ab\ncd", 3, 4, "ab\ncd", 0, 0},
        {"text-end", "ab\ncd", 1, 1, "ab\ncd", 5, 5},
        {"text-forward-word", "one two three", 0, 0, "one two three", 4, 4},
        {"text-forward-word", "one two", 5, 5, "one two", 7, 7},
        {"text-backward-word", "one two three", 8, 8, "one two three", 4, 4},
        {"text-backward-word", "grüße dir", 7, 7, "grüße dir", 0, 0},
        {"text-beginning-of-line", "ab\ncdef", 5, 5, "ab\ncdef", 3, 3},
        {"text-end-of-line", "ab\ncdef\ngh", 4, 4, "ab\ncdef\ngh", 7, 7},
        {"text-next-line", "ab\ncd", 1, 1, "ab\ncd", 4, 4},
        {"text-previous-line", "ab\ncd", 4, 4, "ab\ncd", 1, 1},
        {"text-deselect", "abcdef", 1, 4, "abcdef", 4, 4},
        {"text-select-all", "abc\ndef", 2, 2, "abc\ndef", 0, 7},
        {"text-delete-forward-word", "one two three", 4, 4, "one three", 4, 4},
        {"text-delete-backward-word", "one two three", 7, 7, "one  three", 4, 4},
        {"text-delete-to-beginning-of-line", "ab\ncdef", 5, 5, "ab\nef", 3, 3},
        {"text-delete-to-end-of-line", "ab\ncdef\ngh", 4, 4, "ab\nc\ngh", 4, 4},
        // At a line's end the line end goes: the next line joins it.
        {"text-delete-to-end-of-line", "ab\ncd", 2, 2, "abcd", 2, 2},
        {"text-delete-all", "all of it", 3, 3, "", 0, 0},
        {"text-uppercase", "hello wörld", 6, 12, "hello WÖRLD", 12, 12},
        // Without a selection: the word the caret stands in.
        {"text-lowercase", "ABC DEF GHI", 5, 5, "ABC def GHI", 5, 5},
        {"text-center", "  title  \nnext", 3, 3, "       title\nnext", 12, 12, {}, 20},
        {"text-dupline", "ab\ncd\nef", 4, 4, "ab\ncd\ncd\nef", 7, 7},
        {"text-dupline", "last", 4, 4, "last\nlast", 9, 9},
        // The lines the selection touches, a tab or the argument before
        // each; the changed lines stay selected.
        {"text-indent", "a\nb\nc", 0, 3, "\ta\n\tb\nc", 0, 5},
        {"text-indent", "a\nb\nc", 2, 2, "a\n> b\nc", 2, 5, {"> "}},
        {"text-indent", "a\nb\n", 0, 4, "\ta\n\tb\n", 0, 5},
        {"text-unindent", "\ta\n    b\nc", 0, 9, "a\nb\nc", 0, 3},
        {"text-unindent", "> a\n> b", 0, 7, "a\nb", 0, 3, {"> "}},
        // Paragraphs filled at the right margin, blank lines kept; the
        // quoting prefix of a paragraph stays before each of its lines.
        {"text-reformatpara", "aaa bbb ccc ddd\neee\n\nx y z w", 2, 2, "aaa bbb\nccc ddd\neee\n\nx y z w", 19, 19,
         {}, 10},
        {"text-reformatall", "aaa bbb ccc\n\n> x y\n> z w", 0, 0, "aaa bbb\nccc\n\n> x y z\n> w", 0, 0, {}, 8},
    };
    for (const EditCase& c : cases) {
        edit->SetOption("RightMargin", c.right_margin);
        Given(c.text, c.from, c.to);
        EXPECT_EQ(Run(c.action, c.args), 0) << c.action << " on " << c.text;
        EXPECT_EQ(Text(), c.after) << c.action << " on " << c.text;
        EXPECT_EQ(Sel(), (NativeSel{c.sel_from, c.sel_to})) << c.action << " on " << c.text;
    }
}

// A message shown is read-only: no key bound to an editing action changes
// it.
TEST_F(BigEditTest, AReadOnlyFieldRefusesEveryEdit) {
    edit->SetReadOnly(true);
    fake.clipboard = "pasted";
    for (const char* action :
         {"text-clear-selection", "text-cut-selection", "text-delete-all", "text-delete-backward-word",
          "text-delete-forward-word", "text-delete-to-beginning-of-line", "text-delete-to-end-of-line",
          "text-fill", "text-indent", "text-unindent", "text-paste", "text-undo", "text-redo", "text-uppercase",
          "text-lowercase", "text-center", "text-cutappend", "text-dupline", "text-reformatpara",
          "text-reformatall"}) {
        Given("some text\nto keep", 2, 7);
        EXPECT_EQ(Run(action), -1) << action;
        EXPECT_EQ(Text(), "some text\nto keep") << action;
    }
    EXPECT_EQ(fake.clipboard, "pasted");
    // Reading and moving still work.
    Given("some text", 0, 4);
    EXPECT_EQ(Run("text-copy-selection"), 0);
    EXPECT_EQ(fake.clipboard, "some");
    EXPECT_EQ(Run("text-end"), 0);
    EXPECT_EQ(Sel(), (NativeSel{9, 9}));
}

// The results of the reading actions are whole, at any size, and no box
// interrupts them.
TEST_F(BigEditTest, ReadingActionsGiveWholeTexts) {
    std::string big;
    for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i) + "\n";
    Given(big, 10, 70010);
    EXPECT_EQ(Run("text-get-selection"), 0);
    EXPECT_EQ(request.text1, big.substr(10, 70000));
    EXPECT_EQ(request.result_flags, TAR_TEXT1);
    EXPECT_EQ(Run("text-get-text"), 0);
    EXPECT_EQ(request.text1, big);
    EXPECT_EQ(request.result_flags, TAR_TEXT1);
    EXPECT_EQ(Run("text-get-selection-position"), 0);
    EXPECT_EQ(request.text1, "10");
    EXPECT_EQ(request.text2, "70010");
    EXPECT_EQ(request.result_flags, TAR_TEXT1 | TAR_TEXT2);
    EXPECT_TRUE(fake.boxes.empty());
}

struct AnswerCase {
    const char* action;
    std::vector<std::string> args;
    bool with_args;
    int answer;
    NativeSel sel;   // the selection after (from 1..3 of "abcdef")
};

// Actions that need arguments answer -1 without them and change nothing;
// the ones this item has not got answer -1.
TEST_F(BigEditTest, ArgumentsAndUnknownActions) {
    const AnswerCase cases[] = {
        {"text-set-selection-position", {"2", "5"}, true, 0, {2, 5}},
        {"text-set-selection-position", {"at 4", "pos=6"}, true, 0, {4, 6}},
        {"text-set-selection-position", {"2"}, true, -1, {1, 3}},
        {"text-set-selection-position", {}, false, -1, {1, 3}},
        {"text-set-selection-position", {"0", "99"}, true, 0, {0, 6}},
        {"text-save-to-file", {}, true, -1, {1, 3}},
        {"text-save-to-file", {}, false, -1, {1, 3}},
        {"text-backward-char", {}, false, -1, {1, 3}},
        {"text-insert", {"x"}, true, -1, {1, 3}},
        {"text-pipe", {"sort"}, true, -1, {1, 3}},
        {"text-start-selecting", {}, false, -1, {1, 3}},
    };
    for (const AnswerCase& c : cases) {
        Given("abcdef", 1, 3);
        EXPECT_EQ(Run(c.action, c.args, c.with_args), c.answer) << c.action;
        EXPECT_EQ(Text(), "abcdef") << c.action;
        EXPECT_EQ(Sel(), c.sel) << c.action;
    }
}

TEST_F(BigEditTest, ClipboardActions) {
    struct Case {
        const char* action;
        std::string clipboard_before;
        std::string text_after;
        std::string clipboard_after;
    };
    const Case cases[] = {
        {"text-copy-selection", "", "hello", "el"},
        {"text-cut-selection", "", "hlo", "el"},
        {"text-clear-selection", "old", "hlo", "old"},
        {"text-paste", "XY", "hXYlo", "XY"},
        // Cut-and-append adds the selection to what the clipboard holds.
        {"text-cutappend", "A", "hlo", "Ael"},
        {"text-cutappend", "", "hlo", "el"},
    };
    for (const Case& c : cases) {
        fake.clipboard = c.clipboard_before;
        Given("hello", 1, 3);
        EXPECT_EQ(Run(c.action), 0) << c.action;
        EXPECT_EQ(Text(), c.text_after) << c.action;
        EXPECT_EQ(fake.clipboard, c.clipboard_after) << c.action;
    }
}

// Undo and redo put the caret where the selection ended before them.
TEST_F(BigEditTest, UndoAndRedoLeaveTheCaretAtTheOldSelectionEnd) {
    Given("abc", 3, 3);
    edit->ReplaceSelection("def");
    fake.select_text(edit->wnd, 1, 2);
    EXPECT_EQ(Run("text-undo"), 0);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Sel(), (NativeSel{2, 2}));
    fake.select_text(edit->wnd, 0, 1);
    EXPECT_EQ(Run("text-redo"), 0);
    EXPECT_EQ(Text(), "abcdef");
    EXPECT_EQ(Sel(), (NativeSel{1, 1}));
}

TEST_F(BigEditTest, ViewActionsAndDialogs) {
    std::string lines;
    for (int i = 0; i < 50; ++i) lines += "line\n";
    Given(lines, 0, 0);
    edit->SetVisibleLines(10);
    struct Case {
        const char* action;
        int first_line;
    };
    const Case cases[] = {
        {"text-scroll-up", 1}, {"text-next-page", 11}, {"text-scroll-down", 10}, {"text-previous-page", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.action), 0) << c.action;
        EXPECT_EQ(fake.first_visible_line(edit->wnd), c.first_line) << c.action;
    }
    EXPECT_EQ(Run("text-search"), 0);
    EXPECT_EQ(Run("text-searchreplace"), 0);
    EXPECT_EQ(fake.at(edit->wnd).find_dialogs, 1);
    EXPECT_EQ(fake.at(edit->wnd).replace_dialogs, 1);
}

// text-fill fills the selected paragraph at the right margin, the line
// end that closed the selection kept; without a selection it answers -1
// and changes nothing (it never claims work it did not do).
TEST_F(BigEditTest, FillFillsTheSelectionOrAnswersMinusOne) {
    edit->SetOption("RightMargin", 7);
    Given("aaa bbb ccc\nrest", 0, 12);
    EXPECT_EQ(Run("text-fill"), 0);
    EXPECT_EQ(Text(), "aaa bbb\nccc\nrest");
    Given("aaa bbb ccc", 4, 4);
    EXPECT_EQ(Run("text-fill"), -1);
    EXPECT_EQ(Text(), "aaa bbb ccc");
    EXPECT_TRUE(fake.boxes.empty());
}

// The named options: text-autoindent flips "AutoIndent"; "Wordwrap" with
// "RightMargin" wraps at that column, else at the field's width; the
// offsets are the field's margins in pixels; the colours go to the field.
TEST_F(BigEditTest, NamedOptionsReachTheField) {
    EXPECT_EQ(edit->GetOption("AutoIndent"), 0);
    EXPECT_EQ(Run("text-autoindent"), 0);
    EXPECT_EQ(edit->GetOption("AutoIndent"), 1);
    EXPECT_EQ(Run("text-autoindent"), 0);
    EXPECT_EQ(edit->GetOption("AutoIndent"), 0);

    const NativeWnd w = edit->wnd;
    edit->SetOption("Wordwrap", 1);
    EXPECT_EQ(fake.at(w).wrap, -1);
    edit->SetOption("RightMargin", 72);
    EXPECT_EQ(fake.at(w).wrap, 72);
    edit->SetOption("Wordwrap", 0);
    EXPECT_EQ(fake.at(w).wrap, 0);
    EXPECT_EQ(edit->GetOption("RightMargin"), 72);

    edit->SetOption("LeftOffset", 5);
    edit->SetOption("TopOffset", 6);
    edit->SetOption("RightOffset", 7);
    edit->SetOption("BottomOffset", 8);
    const int want[4] = {5, 6, 7, 8};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fake.at(w).margins[i], want[i]) << i;
    EXPECT_EQ(edit->GetOption("TopOffset"), 6);
    edit->SetOption("NoSuchOption", 3);
    EXPECT_EQ(edit->GetOption("NoSuchOption"), 0);

    edit->SetTextColor(0x102030);
    edit->SetBackgroundColor(0xF0E0D0);
    EXPECT_EQ(fake.at(w).fg, 0x102030u);
    EXPECT_EQ(fake.at(w).bg, 0xF0E0D0u);
}

// Return with auto-indent starts the new line as the current one starts;
// without it the field types Return itself.
TEST_F(BigEditTest, ReturnWithAutoIndentKeepsTheIndent) {
    edit->AddOptions(EO_RETURN_NOTIFY);
    Given("    item one", 12, 12);
    edit->SetOption("AutoIndent", 1);
    fake.post_key(edit->wnd, NativeKey{VK_RETURN, 0, true, U"\r"});
    while (fake.pump()) {
    }
    EXPECT_EQ(Text(), "    item one\n    ");
    EXPECT_EQ(Sel(), (NativeSel{17, 17}));
    ASSERT_FALSE(recorder.commands.empty());
    EXPECT_EQ(recorder.commands.back(), std::make_pair(kId, NC_RETURN));

    // Without auto-indent Return is a plain line end.
    edit->SetOption("AutoIndent", 0);
    fake.post_key(edit->wnd, NativeKey{VK_RETURN, 0, true, U"\r"});
    while (fake.pump()) {
    }
    EXPECT_EQ(Text(), "    item one\n    \n");
}

// InsertText makes every line end LF; the caret goes after the text.
TEST_F(BigEditTest, InsertTextMakesLineEndsLf) {
    Given("[]", 1, 1);
    edit->InsertText("a\r\nb\rc\n");
    EXPECT_EQ(Text(), "[a\nb\nc\n]");
    EXPECT_EQ(Sel(), (NativeSel{7, 7}));
    edit->AppendAtEnd("!");
    EXPECT_EQ(Text(), "[a\nb\nc\n]!");
}

}  // namespace
