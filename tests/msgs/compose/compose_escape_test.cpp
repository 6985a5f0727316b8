// Compose escapes on a composition with an edit file: text lines, the
// escapes that change headers, options and the body, leaving compose mode,
// and text taken from a message, which is never an escape.
#include "msgs/compose/compose_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/compose/compose_fields.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/compose/edit_file.h"
#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Each test starts with a composition whose edit file is open and still has no body text. The
// escapes act on the current composition, and comp points at that same one, so a test can compare
// what an escape returned with what it changed.
class Escapes : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        // tmpdir is set before new_edit_file() runs, so that a temporary file made under that
        // variable falls in this test's own scratch directory.
        ASSERT_EQ(set_var("tmpdir", "=", dir.path()), 0);
        Composition& c = start();
        ASSERT_EQ(new_edit_file(c), 0);
        comp = &c;
    }

    // The body as the edit file holds it.
    std::string body() const {
        // The stream buffers what the escapes write, while the next line reads the file by name.
        // Without the flush the newest lines could be missing from the result.
        if (comp->edit_stream) std::fflush(comp->edit_stream.get());
        // The first header_len bytes are the header part of the file and are cut off, so tests
        // compare body text alone. header_len must not exceed the file's size, or substr() throws.
        return ScratchDir::read(comp->edit_file).substr(static_cast<size_t>(comp->header_len));
    }

    int esc(const std::string& line, EscapeSource source = EscapeSource::user) {
        return compose_escape(line, true, source);
    }

    ScratchDir dir;
    GuiFake gui;
    // Borrowed: the list of compositions owns the object. Once an escape has ended the composition
    // this pointer must not be followed.
    Composition* comp = nullptr;
};

TEST_F(Escapes, LinesAreTextUnlessTheyBeginWithTheEscape) {
    struct Case {
        const char* line;
        int result;
        const char* stored;
    };
    // A tilde counts only in the first column, so the line with a leading blank is kept whole. A
    // doubled tilde stores one: "~~tilde" becomes "~tilde". An empty line still adds its newline.
    const Case cases[] = {
        {"plain text", ESCAPE_DONE, "plain text\n"},
        {"", ESCAPE_DONE, "\n"},
        {" ~s not an escape", ESCAPE_DONE, " ~s not an escape\n"},
        {"~~tilde", ESCAPE_DONE, "~tilde\n"},
        {".", ESCAPE_DONE, ".\n"},  // dot unset: text
    };
    std::string want;
    for (const Case& c : cases) {
        EXPECT_EQ(esc(c.line), c.result) << c.line;
        want += c.stored;
    }
    EXPECT_EQ(body(), want);
    // With dot set, the same "." that was stored as text above now returns ESCAPE_SEND. It adds
    // nothing to the body, so want stays as it was.
    ASSERT_EQ(set_var("dot", "=", ""), 0);
    EXPECT_EQ(esc("."), ESCAPE_SEND);
    EXPECT_EQ(body(), want);
}

TEST_F(Escapes, TextFromAMessageIsNeverAnEscape) {
    const std::string hostile[] = {"~x", "~q", "~: echo owned", "~| rm -rf ~", "~r /etc/passwd",
                                   "~e", "~z", "~.", "."};
    // dot is set so that the last line, ".", would end the message if it were typed by the user.
    // As message text it has to be stored like the others.
    ASSERT_EQ(set_var("dot", "=", ""), 0);
    std::string want;
    for (const std::string& line : hostile) {
        EXPECT_EQ(esc(line, EscapeSource::message_text), ESCAPE_DONE) << line;
        // The line is expected back unchanged, tilde included: "~x" is stored as "~x" and a
        // newline, with no doubling or stripping.
        want += line + "\n";
    }
    EXPECT_EQ(comp_current(), comp);
    EXPECT_EQ(body(), want);
}

TEST_F(Escapes, MessageTextInAnArgumentFillsHeadersButNamesNoFile) {
    const std::string file = dir.write("secret", "secret\n");
    EXPECT_EQ(esc("~t bob@example.org", EscapeSource::message_argument), ESCAPE_DONE);
    EXPECT_NE(field_text(*comp, FIELD_TO).find("bob@example.org"), std::string::npos);
    // These escapes name a file or a command, and that is what message_argument refuses. "~t"
    // above takes the same source because its argument only becomes header text.
    for (const std::string& line : std::vector<std::string>{"~r " + file, "~w " + file, "~: echo x", "~| cat", "~e cat", "~A " + file})
        EXPECT_EQ(esc(line, EscapeSource::message_argument), ESCAPE_REFUSED) << line;
    // The accepted "~t" went to a header and the refused escapes added nothing, so the body is
    // still empty. The unchanged file shows that "~w" did not write before it was refused.
    EXPECT_EQ(body(), "");
    EXPECT_EQ(ScratchDir::read(file), "secret\n");
}

TEST_F(Escapes, HeaderEscapesSetAndAddToFields) {
    EXPECT_EQ(esc("~s first subject"), ESCAPE_DONE);
    // A second "~s" replaces the subject, while a second "~t" adds to the recipients. The checks
    // below therefore want one exact subject but both addresses in To.
    EXPECT_EQ(esc("~s new subject"), ESCAPE_DONE);
    EXPECT_EQ(esc("~t bob@example.org"), ESCAPE_DONE);
    EXPECT_EQ(esc("~t al@example.org"), ESCAPE_DONE);
    EXPECT_EQ(esc("~c carol@example.org"), ESCAPE_DONE);
    EXPECT_EQ(field_text(*comp, FIELD_SUBJECT), "new subject");
    EXPECT_NE(field_text(*comp, FIELD_TO).find("bob@example.org"), std::string::npos);
    EXPECT_NE(field_text(*comp, FIELD_TO).find("al@example.org"), std::string::npos);
    EXPECT_NE(field_text(*comp, FIELD_CC).find("carol@example.org"), std::string::npos);
    EXPECT_EQ(esc("~H"), ESCAPE_REFUSED);
    // The argument of a typed escape has its variables expanded before it is stored, so the field
    // gets the value "expanded" and not "$topic".
    ASSERT_EQ(set_var("topic", "=", "expanded"), 0);
    EXPECT_EQ(esc("~s $topic"), ESCAPE_DONE);
    EXPECT_EQ(field_text(*comp, FIELD_SUBJECT), "expanded");
}

TEST_F(Escapes, OptionEscapesTurnFlagsOnAndOff) {
    struct Case {
        const char* line;
        // A pointer to member lets one table cover bits that live in two different flag words.
        uint32_t Composition::*word;
        uint32_t bit;
        bool on;
    };
    // The cases run in order on one composition, so an "off" line undoes an earlier "on": "~S!"
    // clears what "~S" set, and "~C!" clears the bit set by "~D ldap". The "!" may follow the
    // letter directly or after a blank.
    const Case cases[] = {
        {"~S", &Composition::comp_flags2, CF2_AUTOSIGN, true},
        {"~S!", &Composition::comp_flags2, CF2_AUTOSIGN, false},
        {"~F", &Composition::comp_flags2, CF2_FORTUNE, true},
        {"~F !", &Composition::comp_flags2, CF2_FORTUNE, false},
        {"~l rec.box", &Composition::comp_flags2, CF2_RECORD_MSG, true},
        {"~L! ", &Composition::comp_flags2, CF2_LOG_MSG, false},
        {"~D ldap", &Composition::comp_flags, CF_DIRECTORY_CHECK, true},
        {"~C!", &Composition::comp_flags, CF_DIRECTORY_CHECK, false},
        {"~O", &Composition::comp_flags, CF_SORT_ADDRESSES, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(esc(c.line), ESCAPE_DONE) << c.line;
        EXPECT_EQ(((*comp).*c.word & c.bit) != 0, c.on) << c.line;
    }
    // The names are stored apart from the bits. "~C!" has cleared CF_DIRECTORY_CHECK by now, yet
    // directory_service still holds "ldap".
    EXPECT_EQ(comp->record_file, "rec.box");
    EXPECT_EQ(comp->directory_service, "ldap");
    EXPECT_EQ(esc("~T uucp"), ESCAPE_DONE);
    EXPECT_EQ(comp->transport, "uucp");
}

TEST_F(Escapes, BodyEscapesReadWriteFilterAndErase) {
    const std::string in = dir.write("in.txt", "from a file\n");
    EXPECT_EQ(esc("hello world"), ESCAPE_DONE);
    EXPECT_EQ(esc("~r " + in), ESCAPE_DONE);
    EXPECT_EQ(body(), "hello world\nfrom a file\n");
    // The filter gets the whole body and its output replaces it, so both the typed line and the
    // line read from the file come back in capitals.
    EXPECT_EQ(esc("~| tr a-z A-Z"), ESCAPE_DONE);
    EXPECT_EQ(body(), "HELLO WORLD\nFROM A FILE\n");
    // A filter that fails leaves the text as it was.
    EXPECT_EQ(esc("~| echo lost; exit 1"), ESCAPE_REFUSED);
    EXPECT_EQ(body(), "HELLO WORLD\nFROM A FILE\n");
    EXPECT_EQ(esc("~|"), ESCAPE_REFUSED);
    EXPECT_EQ(esc("~w " + dir.path() + "/out.txt"), ESCAPE_DONE);
    EXPECT_EQ(ScratchDir::read(dir.path() + "/out.txt"), "HELLO WORLD\nFROM A FILE\n");
    EXPECT_EQ(esc("~r"), ESCAPE_REFUSED);
    // The C++ literal holds a backslash and a t. The body checked below has a real tab there, so
    // the sequence is converted somewhere between the assignment and the stored line.
    ASSERT_EQ(set_var("greeting", "=", "a\\tb"), 0);
    EXPECT_EQ(esc("~$greeting"), ESCAPE_DONE);
    EXPECT_EQ(esc("~$nosuchvariable"), ESCAPE_REFUSED);
    EXPECT_EQ(body(), "HELLO WORLD\nFROM A FILE\na\tb\n");
    EXPECT_EQ(esc("~E!"), ESCAPE_DONE);
    EXPECT_EQ(body(), "");
}

TEST_F(Escapes, IncludeAndForwardCopyMessagesOfTheFolder) {
    MboxTest box;
    // The second body line looks like an escape. Both ways of copying a message must carry it as
    // text and leave the composition current.
    ASSERT_NE(box.open(mbox_of({"From: Ann <ann@example.org>\nSubject: one\n"}, "first body\n~x not an escape\n")),
              nullptr);
    ASSERT_EQ(set_var("indent_str", "=", "> "), 0);
    EXPECT_EQ(esc("~i 1"), ESCAPE_DONE);
    EXPECT_EQ(body(), "> first body\n> ~x not an escape\n\n");
    EXPECT_EQ(esc("~E!"), ESCAPE_DONE);
    EXPECT_EQ(esc("~f"), ESCAPE_DONE);
    const std::string forwarded = body();
    EXPECT_NE(forwarded.find("Ann <ann@example.org>"), std::string::npos) << forwarded;
    // The newline before "first body" pins the text to the start of a line: a forwarded message is
    // copied without the indent_str that "~i" puts before each line.
    EXPECT_NE(forwarded.find("\nfirst body\n~x not an escape\n"), std::string::npos) << forwarded;
    // Message groups count from 0, so message 1 of the folder is member 0.
    EXPECT_TRUE(msg_group_test(comp->forwarded, 0));
    EXPECT_EQ(comp_current(), comp);
}

TEST_F(Escapes, LeavingComposeMode) {
    // While the send hook runs, "~q" and "~x" only record the wish in a flag and return
    // ESCAPE_DONE. The composition stays alive, which is why comp can still be read after both.
    comp->comp_flags |= CF_IN_SEND_HOOK;
    EXPECT_EQ(esc("~q"), ESCAPE_DONE);
    EXPECT_TRUE(comp->comp_flags2 & CF2_KEPT);
    EXPECT_EQ(esc("~x"), ESCAPE_DONE);
    EXPECT_TRUE(comp->comp_flags2 & CF2_KILLED);
    comp->comp_flags &= ~CF_IN_SEND_HOOK;

    ov_engine().engine_flags &= ~(EF_GUI_READY | EF_INTERACTIVE);
    EXPECT_EQ(esc("~z"), ESCAPE_REFUSED);
    EXPECT_EQ(comp_current(), comp);
    EXPECT_EQ(esc("~."), ESCAPE_SEND);
    EXPECT_EQ(esc("~nonsense"), ESCAPE_REFUSED);
    // Outside the hook the same escape ends the composition at once. No current one is left, and
    // comp is not used after this.
    EXPECT_EQ(esc("~x"), ESCAPE_ENDED);
    EXPECT_EQ(comp_current(), nullptr);
}

TEST(EscapeLines, AreTakenApart) {
    struct Case {
        const char* line;
        bool is_escape;
        char letter;
        bool off;
        const char* arg;
    };
    // Blanks before the argument are dropped but inner and trailing ones stay: "~s  a  b " gives
    // "a  b ". Whether "!" means off depends on the letter: "~R!me@x" is off with "me@x", while
    // "~s! x" keeps "! x" as its argument. A lone "~" is an escape with no letter.
    const Case cases[] = {
        {"text", false, 0, false, ""},      {"~", true, '\0', false, ""},
        {"~s  a  b ", true, 's', false, "a  b "}, {"~S!", true, 'S', true, ""},
        {"~H! X-A", true, 'H', true, "X-A"}, {"~A ! 2", true, 'A', true, "2"},
        {"~s! x", true, 's', false, "! x"}, {"~R!me@x", true, 'R', true, "me@x"},
    };
    for (const Case& c : cases) {
        const EscapeLine e = parse_escape_line(c.line, '~');
        EXPECT_EQ(e.is_escape, c.is_escape) << c.line;
        EXPECT_EQ(e.letter, c.letter) << c.line;
        EXPECT_EQ(e.off, c.off) << c.line;
        EXPECT_EQ(e.arg, c.arg) << c.line;
    }
}

}  // namespace
