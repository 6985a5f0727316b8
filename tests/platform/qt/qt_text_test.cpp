// Text fields on Qt through the seam: byte positions over UTF-16, edits
// that undo, read-only fields without history, wrapping as shown, caret
// moves by display lines, scrolling, drops of files, and the field's own
// search dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

#include "qt_support.h"

namespace {

// Checks text fields as callers of the seam see them: in UTF-8 byte offsets, while Qt's text
// widgets count UTF-16 units. A Field puts one control with id 5 into an item inside a shown
// window; a test selects a byte range, edits or runs an operation, and reads back the text, the
// selection or the answer, with -1 standing for the end of the text. Tests that depend on layout
// call pump_all first. Receivers local to a test are declared after the field and die before it,
// so they are detached by hand. The last tests work the find dialog by clicking its widgets.
struct Top {
    Recorder rec{"top"};
    Owned w{window_params(NativeKind::top_level, 0, 0, "Text")};
    Top() {
        qt().set_events(w, &rec);
        qt().set_geometry(w, {40, 40, 640, 440});
        qt().show(w, SHOW_NORMAL);
    }
};

// A field of `kind` in a shown window, `width` x `height` pixels, in a
// font of fixed pitch.
struct Field {
    // Destruction runs from the last member to the first: the field goes before the item that
    // holds it, and the item before the window. The constructor needs the same order, as each
    // window names the one above it as its parent.
    Top top;
    Owned item{window_params(NativeKind::item, top.w)};
    Owned w;
    // Text and style go in at creation, so a read-only or password field is one from the start.
    // With the origin at 0, 0 the right and bottom edges equal the width and height. The fixed
    // pitch lets tests reckon in columns.
    Field(NativeKind kind, std::string text, int width = 400, int height = 200, std::uint32_t style = 0)
        : w(window_params(kind, item, 5, std::move(text), style)) {
        qt().set_geometry(item, {0, 0, 600, 400});
        qt().set_geometry(w, {0, 0, width, height});
        qt().set_font(w, {"DejaVu Sans Mono", 10});
        pump_all();
    }
    operator NativeWnd() const { return w; }
};

// "aé€𝄞b": a at 0, é at 1, € at 3, 𝄞 at 6, b at 10, the end at 11.
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "b";

TEST(QtText, PositionsAreBytesAndOneInsideACharacterIsItsStart) {
    struct Row {
        const char* name;
        int from, to;
        NativeSel sel;
    };
    // The starts of the characters are 0, 1, 3, 6 and 10. Byte 2 lies inside the é and falls back
    // to 1, byte 8 inside the four-byte sign to 6; 4 and 5 both fall back to 3, which leaves an
    // empty selection. Anything past 11 is cut to 11, and the answer has the smaller offset first
    // even if the caret is there.
    const Row rows[] = {
        {"whole characters", 1, 6, {1, 6}},
        {"inside two- and four-byte ones", 2, 8, {1, 6}},
        {"inside the three-byte one", 4, 5, {3, 3}},
        {"to the end", 3, -1, {3, 11}},
        {"past the end", 10, 99, {10, 11}},
        {"backwards: the caret first", 10, 3, {3, 10}},
        {"an empty selection", 6, 6, {6, 6}},
    };
    // The two kinds are different Qt widgets, a QLineEdit and a QPlainTextEdit, so the same rows
    // have to hold for each.
    for (NativeKind kind : {NativeKind::edit, NativeKind::multiline}) {
        Field f(kind, kMixed);
        EXPECT_EQ(qt().text_length(f), 11);
        for (const Row& r : rows) {
            qt().select_text(f, r.from, r.to);
            EXPECT_EQ(qt().text_selection(f), r.sel) << r.name;
        }
    }
}

TEST(QtText, LinesOfAMultiLineFieldCountTheirLineEnds) {
    Field f(NativeKind::multiline, kMixed + "\nzwei\n\xC3\xBC");
    // Each line end counts as one byte, which makes 19 in all; "zwei" therefore lies at 12 to 16.
    EXPECT_EQ(qt().text_length(f), 11 + 1 + 4 + 1 + 2);
    qt().select_text(f, 12, 16);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{12, 16}));
    // Four bytes give way to two: the caret lands at 12 + 2 = 14, the last line starts at 15 and
    // the text ends at 17.
    qt().replace_selection(f, "\xC3\x9F");   // ß for "zwei"
    EXPECT_EQ(qt().text(f), kMixed + "\n\xC3\x9F\n\xC3\xBC");
    EXPECT_EQ(qt().text_selection(f), (NativeSel{14, 14})) << "the caret after the new text";
    qt().select_text(f, 15, -1);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{15, 17}));
    EXPECT_EQ(qt().text_length(f), static_cast<int>(qt().text(f).size()));
}

// The byte starts the field keeps for its lines must follow every edit:
// appends at the end, edits before them, undo, and a new text.
TEST(QtText, PositionsStayRightThroughAppendsAndEditsBeforeThem) {
    Field f(NativeKind::multiline, "");
    std::string expect;
    // Compares text, length and end position with the string kept alongside. It leaves the caret
    // at the end, so each step that follows selects its place anew. A failed ASSERT_EQ leaves only
    // the lambda, not the test.
    const auto check = [&](const char* when) {
        ASSERT_EQ(qt().text(f), expect) << when;
        EXPECT_EQ(qt().text_length(f), static_cast<int>(expect.size())) << when;
        qt().select_text(f, -1, -1);
        EXPECT_EQ(qt().text_selection(f).end, static_cast<int>(expect.size())) << when;
    };
    for (int i = 0; i < 50; ++i) {
        const std::string line = "Zeile " + std::to_string(i) + " \xC3\xA4\xE2\x82\xAC\n";
        // An empty selection at the end turns the replacement into an append.
        qt().select_text(f, -1, -1);
        qt().replace_selection(f, line);
        expect += line;
    }
    check("after the appends");
    qt().select_text(f, 0, 0);
    qt().replace_selection(f, "\xF0\x9F\x98\x80");   // four bytes before everything
    expect.insert(0, "\xF0\x9F\x98\x80");
    check("after an insertion at the start");
    // Thirty lines and the four bytes put in front come before this one, which makes byte 444: 4 +
    // 10 x 14 + 20 x 15. In UTF-16 units the same place is 352, so byte starts left over from
    // before the insertion would select the wrong text.
    const int line30 = static_cast<int>(expect.find("Zeile 30"));
    qt().select_text(f, line30, line30 + 8);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{line30, line30 + 8}));
    qt().replace_selection(f, "");
    expect.erase(static_cast<std::size_t>(line30), 8);
    check("after a deletion in the middle");
    // The check in between moved the caret, but that is no edit, so the deletion is still what
    // undo takes back.
    ASSERT_TRUE(qt().text_op(f, NativeTextOp::undo));
    expect.insert(static_cast<std::size_t>(line30), "Zeile 30");
    check("after the undo");
    // The new text has two lines where there were more than fifty; nothing kept for the old lines
    // may count any longer.
    qt().set_text(f, "neu\n\xC3\xA9");
    expect = "neu\n\xC3\xA9";
    check("after a new text");
}

TEST(QtText, ReplacingIsAnEditThatUndoesAndMarksTheFieldModified) {
    for (NativeKind kind : {NativeKind::edit, NativeKind::multiline}) {
        Field f(kind, "Hallo Welt");
        Recorder parent;
        qt().set_events(f.item, &parent);
        EXPECT_FALSE(qt().is_modified(f)) << "a text set by code is no edit";
        EXPECT_FALSE(qt().text_op(f, NativeTextOp::undo)) << "nothing to undo";
        qt().select_text(f, 6, 10);
        // The ö takes two bytes, so the new word is six long and the caret stands at 6 + 6 = 12.
        qt().replace_selection(f, "W\xC3\xB6rld");
        EXPECT_EQ(qt().text(f), "Hallo W\xC3\xB6rld");
        EXPECT_EQ(qt().text_selection(f), (NativeSel{12, 12}));
        EXPECT_TRUE(qt().is_modified(f));
        // Clearing the mark must leave the history alone: the undo and redo below still have the
        // edit to work on.
        qt().set_modified(f, false);
        EXPECT_FALSE(qt().is_modified(f));
        ASSERT_TRUE(qt().text_op(f, NativeTextOp::undo));
        EXPECT_EQ(qt().text(f), "Hallo Welt");
        ASSERT_TRUE(qt().text_op(f, NativeTextOp::redo));
        EXPECT_EQ(qt().text(f), "Hallo W\xC3\xB6rld");
        EXPECT_FALSE(qt().text_op(f, NativeTextOp::redo)) << "nothing more to redo";
        EXPECT_TRUE(parent.commands.empty()) << "edits by code are never reported";
        // The receiver dies at the end of this round, before the field and its item do, so the
        // item must let go of it first.
        qt().set_events(f.item, nullptr);
    }
}

TEST(QtText, TheClipboardOperationsAnswerWhetherThereWasAnythingToDo) {
    struct Row {
        const char* name;
        NativeKind kind;
        std::uint32_t style;
        NativeTextOp op;
        int from, to;        // the selection first
        const char* clip;    // the clipboard first
        bool answer;
        const char* text;    // the field's text after
        const char* clip_after;
    };
    const Row rows[] = {
        {"copy of nothing", NativeKind::multiline, 0, NativeTextOp::copy, 2, 2, "x", false, "abcdef", "x"},
        {"copy", NativeKind::multiline, 0, NativeTextOp::copy, 1, 3, "x", true, "abcdef", "bc"},
        {"cut", NativeKind::edit, 0, NativeTextOp::cut, 1, 3, "x", true, "adef", "bc"},
        {"clear", NativeKind::multiline, 0, NativeTextOp::clear, 0, 2, "x", true, "cdef", "x"},
        {"clear of nothing", NativeKind::edit, 0, NativeTextOp::clear, 3, 3, "x", false, "abcdef", "x"},
        {"paste", NativeKind::edit, 0, NativeTextOp::paste, 1, 5, "\xC3\xA9", true, "a\xC3\xA9" "f", "\xC3\xA9"},
        {"paste of an empty clipboard", NativeKind::multiline, 0, NativeTextOp::paste, 1, 5, "", false, "abcdef",
         ""},
        {"cut from a read-only field", NativeKind::multiline, NS_READONLY, NativeTextOp::cut, 1, 3, "x", false,
         "abcdef", "x"},
        {"copy from a read-only field", NativeKind::multiline, NS_READONLY, NativeTextOp::copy, 1, 3, "x", true,
         "abcdef", "bc"},
        {"paste into a read-only field", NativeKind::edit, NS_READONLY, NativeTextOp::paste, 1, 3, "x", false,
         "abcdef", "x"},
        {"copy from a password field", NativeKind::edit, NS_PASSWORD, NativeTextOp::copy, 0, 6, "x", false,
         "abcdef", "x"},
        {"cut from a password field", NativeKind::edit, NS_PASSWORD, NativeTextOp::cut, 0, 6, "x", false,
         "abcdef", "x"},
    };
    for (const Row& r : rows) {
        // Each row gets a field of its own, so no text, selection or history carries over from the
        // row before.
        Field f(r.kind, "abcdef", 400, 200, r.style);
        qt().set_clipboard_text(r.clip);
        qt().select_text(f, r.from, r.to);
        // Where the answer is false, the text and the clipboard must both be as they were. Pasting
        // from an empty clipboard, for one, may not delete the selected "bcde".
        EXPECT_EQ(qt().text_op(f, r.op), r.answer) << r.name;
        EXPECT_EQ(qt().text(f), r.text) << r.name;
        EXPECT_EQ(qt().clipboard_text(), r.clip_after) << r.name;
    }
}

TEST(QtText, AReadOnlyFieldTakesTextFromCodeAndKeepsNoHistory) {
    Field f(NativeKind::multiline, "one\n", 400, 200, NS_READONLY);
    qt().select_text(f, -1, -1);
    qt().replace_selection(f, "two\n");
    EXPECT_EQ(qt().text(f), "one\ntwo\n");
    EXPECT_FALSE(qt().text_op(f, NativeTextOp::undo)) << "appends to the output are never undone";
    qt().set_read_only(f, false);
    qt().select_text(f, -1, -1);
    qt().replace_selection(f, "three\n");
    // Only "three\n" is taken back: the history begins with the first edit after the field became
    // editable, and the append made while it was read-only stays.
    EXPECT_TRUE(qt().text_op(f, NativeTextOp::undo)) << "an editable field keeps its history again";
    EXPECT_EQ(qt().text(f), "one\ntwo\n");
    qt().set_read_only(f, true);
    // The other bits of the dialog code are masked out, as only the read-only one is at stake
    // here.
    EXPECT_EQ(qt().dialog_code(f) & DC_READONLY, DC_READONLY);
}

TEST(QtText, ASingleLineFieldHoldsMoreThanQtsDefaultLimit) {
    Field f(NativeKind::edit, "");
    // A QLineEdit stops at 32767 characters by default and cuts off the rest, both when a text is
    // set and when one is inserted, so both ways are tried.
    const std::string big(100000, 'x');
    qt().set_text(f, big);
    EXPECT_EQ(qt().text(f), big);
    qt().select_text(f, -1, -1);
    qt().replace_selection(f, "yz");
    EXPECT_EQ(qt().text_length(f), 100002);
}

TEST(QtText, ANoBreakSpaceStaysWhatItIs) {
    // QTextDocument::toPlainText turns a no-break space into a blank; the length would then be 3
    // instead of 4. The literal is in two pieces because the b would otherwise be read as part of
    // the hex escape.
    Field f(NativeKind::multiline, "a\xC2\xA0" "b");
    EXPECT_EQ(qt().text(f), "a\xC2\xA0" "b");
    EXPECT_EQ(qt().text_length(f), 4);
}

// Lines of "aaaa bbbb cccc dddd eeee": words of four and a blank.
std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        // Letters start again after z, so the 27th word is "aaaa" once more. The result is 5n - 1
        // characters long for n above 0.
        s += std::string(4, static_cast<char>('a' + i % 26));
    }
    return s;
}

std::string without_breaks(std::string shown, const std::string& text) {
    // The shown text is the text with LF put in: taking out LFs that the
    // text has not at that place gives it back.
    std::string out;
    // t is the place in the text that the next kept character answers to. For "aaaa \nbbbb" shown
    // of "aaaa bbbb", the LF meets text[5], a b, and is dropped. Other characters are kept
    // unchecked, so a real difference shows up when the caller compares. An LF past the end of the
    // text is dropped too.
    std::size_t t = 0;
    for (char c : shown) {
        if (c == '\n' && (t >= text.size() || text[t] != '\n')) continue;
        out += c;
        ++t;
    }
    return out;
}

TEST(QtText, WrappingIsShownWithALineEndAtEveryBreak) {
    struct Row {
        const char* name;
        int wrap;
        int width;
        std::string text;
        std::string shown;
    };
    // The blank stays before the break, and one that no longer fits does not push its word down:
    // "aaaa bbbb cccc" fills fourteen columns and its blank is the fifteenth. In the last row
    // "ääää bbbb" is nine characters but thirteen bytes, so counting bytes would break after the
    // first word.
    const Row rows[] = {
        {"no wrapping", 0, 200, words(12), words(12)},
        {"at ten columns", 10, 500, words(4) + "\n" + words(3), "aaaa bbbb \ncccc dddd\naaaa bbbb \ncccc"},
        {"at fourteen columns", 14, 500, words(6), "aaaa bbbb cccc \ndddd eeee ffff"},
        {"non-ASCII counts by characters", 10, 500, "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4 bbbb cccc",
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4 bbbb \ncccc"},
    };
    for (const Row& r : rows) {
        Field f(NativeKind::multiline, r.text, r.width, 200);
        // 0 turns wrapping off, a positive number is a count of columns, and -1 wraps at the width
        // of the field.
        qt().set_wrap(f, r.wrap);
        pump_all();
        EXPECT_EQ(qt().shown_text(f), r.shown) << r.name;
        EXPECT_EQ(qt().text(f), r.text) << r.name << ": the text itself has no new line ends";
    }
}

TEST(QtText, WrappingAtTheWidthFollowsTheField) {
    Field f(NativeKind::multiline, words(40), 200, 200);
    qt().set_wrap(f, -1);
    pump_all();
    const std::string narrow = qt().shown_text(f);
    // Taking out the added line ends must give back the text itself: wrapping may add breaks but
    // not lose or change a character.
    EXPECT_EQ(without_breaks(narrow, words(40)), words(40));
    const auto breaks = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    EXPECT_GT(breaks(narrow), 3);
    qt().set_geometry(f, {0, 0, 500, 200});
    pump_all();
    EXPECT_LT(breaks(qt().shown_text(f)), breaks(narrow)) << "a wider field breaks fewer lines";
    qt().set_wrap(f, 10);
    pump_all();
    // Forty words at two to a line make 20 lines and so 19 breaks, whatever the width of the
    // field, which is 500 here.
    EXPECT_EQ(breaks(qt().shown_text(f)), 19) << "ten columns hold two words of four";
    qt().set_wrap(f, -1);
    pump_all();
    EXPECT_LT(breaks(qt().shown_text(f)), breaks(narrow)) << "back at the field's width";
}

TEST(QtText, TheCaretMovesByDisplayLines) {
    Field f(NativeKind::multiline, words(4) + "\n" + "xy", 500, 200);
    qt().set_wrap(f, 10);
    pump_all();
    // Shown: "aaaa bbbb " / "cccc dddd" / "xy".
    qt().select_text(f, 2, 2);
    // The display lines start at 0, 10 and 20. From offset 2 the caret keeps its column and lands
    // at 10 + 2 = 12; the end of that line is 19, where the real line end stands.
    qt().text_move(f, NativeCaretMove::line_down, false);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{12, 12})) << "into the wrapped part of the same line";
    qt().text_move(f, NativeCaretMove::line_end, true);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{12, 19}));
    qt().text_move(f, NativeCaretMove::line_start, false);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{10, 10})) << "the start of the display line";
    qt().text_move(f, NativeCaretMove::line_down, false);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{20, 20}));
    // With true the anchor stays at 20 while the caret goes up to 10, so the selection is given as
    // {10, 20}.
    qt().text_move(f, NativeCaretMove::line_up, true);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{10, 20}));

    Field line(NativeKind::edit, "abc");
    qt().select_text(line, 1, 1);
    qt().text_move(line, NativeCaretMove::line_end, true);
    EXPECT_EQ(qt().text_selection(line), (NativeSel{1, 3}));
    qt().text_move(line, NativeCaretMove::line_up, false);
    EXPECT_EQ(qt().text_selection(line), (NativeSel{1, 3})) << "one line: up goes nowhere";
}

TEST(QtText, ScrollingCountsLines) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    Field f(NativeKind::multiline, text, 300, 120);
    EXPECT_EQ(qt().first_visible_line(f), 0);
    // The count is relative to the present place: 0 + 30 - 12 = 18, and going back 100 from there
    // stops at 0.
    qt().scroll_lines(f, 30);
    EXPECT_EQ(qt().first_visible_line(f), 30);
    qt().scroll_lines(f, -12);
    EXPECT_EQ(qt().first_visible_line(f), 18);
    qt().scroll_lines(f, -100);
    EXPECT_EQ(qt().first_visible_line(f), 0);
}

TEST(QtText, ColoursAndMarginsAreTheFieldsOwn) {
    Field f(NativeKind::multiline, "text");
    qt().set_text_colors(f, 0x102030, 0xF0E0D0);
    auto* e = widget_as<QPlainTextEdit>(f);
    EXPECT_EQ(e->palette().color(QPalette::Text), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(e->palette().color(QPalette::Base), QColor(0xF0, 0xE0, 0xD0));
    const QRect before = e->viewport()->geometry();
    // Left, top, right, bottom, with four different numbers so that two sides mixed up would be
    // noticed. Measuring the viewport before and after leaves the field's own frame out of the
    // sum.
    qt().set_text_margins(f, 7, 5, 3, 2);
    pump_all();
    const QRect after = e->viewport()->geometry();
    EXPECT_EQ(after.left() - before.left(), 7);
    EXPECT_EQ(after.top() - before.top(), 5);
    EXPECT_EQ(before.right() - after.right(), 3);
    EXPECT_EQ(before.bottom() - after.bottom(), 2);

    Field line(NativeKind::edit, "text");
    qt().set_text_margins(line, 4, 1, 2, 1);
    EXPECT_EQ(widget_as<QLineEdit>(line)->textMargins(), QMargins(4, 1, 2, 1));
}

void drop_on(QWidget* target, const QList<QUrl>& urls) {
    // The data may live on the stack because sendEvent returns only after the event has been
    // handled. The enter event has to come first: Qt gives a drop to a widget that has accepted
    // the drag.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

TEST(QtText, FilesDroppedOnAFieldThatTakesThemReachItWithTheirWholeNames) {
    Field f(NativeKind::multiline, "");
    Recorder field_rec("field");
    qt().set_events(f, &field_rec);
    // 322 bytes in all, though each part of the path is well below the 255 that file systems
    // commonly allow. The files need not exist, as only their names travel.
    const std::string deep = "/tmp/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/with blank " +
                             std::string(60, 'f') + ".txt";
    const std::vector<std::string> names = {"/tmp/a b c.txt", deep, "/tmp/\xC3\xBC ber;$(x).pdf"};
    QList<QUrl> urls;
    for (const auto& n : names) urls << QUrl::fromLocalFile(QString::fromStdString(n));
    urls << QUrl(QStringLiteral("https://example.org/not-a-file"));
    // A QPlainTextEdit is a scroll area, and drags over its text arrive at the viewport rather
    // than at the field itself.
    auto* viewport = widget_as<QPlainTextEdit>(f)->viewport();

    qt().accept_drops(f, true);
    drop_on(viewport, urls);
    ASSERT_EQ(field_rec.drops.size(), 1u);
    EXPECT_EQ(field_rec.drops[0], names) << "whole, in order, and only local files";
    EXPECT_GT(field_rec.drops[0][1].size(), 300u);
    EXPECT_TRUE(f.top.rec.drops.empty());
    EXPECT_EQ(qt().text(f), "") << "the names are no text of the field";

    qt().accept_drops(f, false);
    // The field's receiver is still set, so its count staying at 1 shows that accept_drops
    // decides, not the presence of a receiver.
    drop_on(viewport, urls);
    EXPECT_EQ(field_rec.drops.size(), 1u);
    ASSERT_EQ(f.top.rec.drops.size(), 1u) << "the frame's window takes them again";
    EXPECT_EQ(f.top.rec.drops[0], names);
    qt().set_events(f, nullptr);
}

template <typename T>
T* part(QWidget* dlg, const char* name) {
    // A missing widget is recorded as a failure and still returned as null, since ASSERT_NE cannot
    // be used in a function that returns a value. Callers that go on with the pointer have to
    // check it.
    T* w = dlg->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QDialog* find_dialog_of(NativeWnd field) {
    // The dialog is a child of the field's own widget, so two fields never find each other's, and
    // null means that none is open.
    return qt().widget(field)->findChild<QDialog*>(QStringLiteral("text_find"));
}

TEST(QtText, TheFindDialogFindsReplacesAndReplacesAllInOneUndo) {
    Field f(NativeKind::multiline, "Foo foo\nFOO \\S foo");
    qt().text_find_dialog(f, true);
    QDialog* dlg = find_dialog_of(f);
    ASSERT_NE(dlg, nullptr);
    ASSERT_SOON(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    auto* what = part<QLineEdit>(dlg, "find_text");
    auto* with = part<QLineEdit>(dlg, "replace_text");
    auto* ignore = part<QCheckBox>(dlg, "ignore_case");
    auto* next = part<QPushButton>(dlg, "find_next");
    ASSERT_TRUE(what && with && ignore && next);

    // "foo" in lower case stands at 4 and at 15. Each search goes on from the selection, so the
    // third click passes the end and comes back to 4.
    what->setText("foo");
    qt().select_text(f, 0, 0);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{4, 7})) << "case counts unless told";
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{15, 18}));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{4, 7})) << "round again from the start";

    with->setText("b\xC3\xA4r");
    // Replaces the "foo" selected at 4 and moves on. "bär" is one byte longer, so the next match
    // has gone from 15 to 16.
    QTest::mouseClick(part<QPushButton>(dlg, "replace"), Qt::LeftButton);
    EXPECT_EQ(qt().text(f), "Foo b\xC3\xA4r\nFOO \\S foo");
    EXPECT_EQ(qt().text_selection(f), (NativeSel{16, 19})) << "on to the next one";

    ignore->setChecked(true);
    Recorder parent;
    // The earlier tests expect edits by code to stay silent; a replacement asked for in the dialog
    // is the user's, and the item's receiver must get NC_CHANGE with the field's id 5.
    qt().set_events(f.item, &parent);
    QTest::mouseClick(part<QPushButton>(dlg, "replace_all"), Qt::LeftButton);
    EXPECT_NE(std::find(parent.commands.begin(), parent.commands.end(), Recorder::Command{5, NC_CHANGE, f.w}),
              parent.commands.end())
        << "the user's replacing is reported";
    qt().set_events(f.item, nullptr);
    EXPECT_EQ(qt().text(f), "b\xC3\xA4r b\xC3\xA4r\nb\xC3\xA4r \\S b\xC3\xA4r");
    EXPECT_EQ(part<QLabel>(dlg, "find_status")->text(), "3 replaced.");
    // All three replacements are one step in the history. The single replacement made before is a
    // step of its own and stays.
    ASSERT_TRUE(qt().text_op(f, NativeTextOp::undo));
    EXPECT_EQ(qt().text(f), "Foo b\xC3\xA4r\nFOO \\S foo") << "one undo takes back the whole";

    // A pattern is the text it is: "\S" finds itself, Ignore Case or not.
    what->setText("\\s");
    QTest::mouseClick(next, Qt::LeftButton);
    // Ignore Case is still on, so "\s" matches "\S" as plain text. Read as a regular expression it
    // would stop at a blank or a line end instead.
    const NativeSel sel = qt().text_selection(f);
    EXPECT_EQ(qt().text(f).substr(static_cast<std::size_t>(sel.start), 2), "\\S");
    what->setText("zzz");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(part<QLabel>(dlg, "find_status")->text(), "Not found.");
    QTest::mouseClick(part<QPushButton>(dlg, "close"), Qt::LeftButton);
    // Waits for the dialog to be gone from the field, not just hidden; its widgets must not be
    // touched after the click.
    EXPECT_SOON(find_dialog_of(f) == nullptr);
}

TEST(QtText, TheFindDialogOfASingleLineFieldAndOneWithoutReplace) {
    Field f(NativeKind::edit, "eins zwei eins");
    qt().select_text(f, 5, 9);
    qt().text_find_dialog(f, false);
    QDialog* dlg = find_dialog_of(f);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("replace_text")), nullptr);
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("replace_all")), nullptr);
    auto* what = part<QLineEdit>(dlg, "find_text");
    ASSERT_NE(what, nullptr);
    EXPECT_EQ(what->text(), "zwei") << "the selection is what is looked for";
    // The search starts from the selected "zwei", so it finds the second "eins" at 10 and not the
    // first at 0.
    what->setText("eins");
    QTest::mouseClick(part<QPushButton>(dlg, "find_next"), Qt::LeftButton);
    EXPECT_EQ(qt().text_selection(f), (NativeSel{10, 14}));
    // Asking again with replacing allowed must leave a single dialog that now has the replace
    // field; the pointers from the first call are not used past this point.
    qt().text_find_dialog(f, true);
    EXPECT_NE(find_dialog_of(f), nullptr);
    EXPECT_EQ(qt().widget(f)->findChildren<QDialog*>(QStringLiteral("text_find")).size(), 1) << "one per field";
    ASSERT_NE(find_dialog_of(f)->findChild<QLineEdit*>(QStringLiteral("replace_text")), nullptr);
}

}  // namespace
