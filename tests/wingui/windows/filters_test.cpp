// The Filters frame driven through its controls on the fake window system:
// what Install defines in the engine (each action kind, patterns and dates,
// names and words holding quotes, blanks, ";", "$(x)" or a leading "-"),
// the checks that stop an Install, a filter read back into the controls,
// Delete, Clear, and the engine's events the frame follows.
#include "wingui/windows/filters.h"

#include <gtest/gtest.h>

#include <string>
#include <optional>
#include <tuple>
#include <vector>

#include "general/callback.h"
#include "general/catalog.h"
#include "shell/filters.h"
#include "wingui/frames/choice.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/items/button.h"
#include "wingui/items/combo.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/listbox.h"
#include "wingui/items/togglegrp.h"
#include "wingui/items/winedit.h"
#include "uisupp/uifunc.h"
#include "wingui/windows/funcfrm.h"
#include "wingui/windows/windows.h"

namespace {

// Positions in the action list.
enum ActionPos { kSaveToFile, kSaveByAuthor, kSaveBySubject, kCopy, kMark, kUnmark, kDelete, kUndelete,
                 // The values are the row numbers handed to the action list and compared with its
                 // GetCurSel, so their order has to match the order of the frame's entries:
                 // kSaveToFile is row 0, kDelete row 6 and kOScript row 10.
                 kForward, kReply, kOScript };

// The tests act through the fake window system and then read two sides: the frame's controls, and
// the engine's records through Defined, uifilter_names and uifilter_load. The helpers that click
// or choose pump the messages before they return, so a test can check the result on its next line.
class FiltersFrame : public GuiApiTest {
protected:
    // The order matters: the base fixture sets up first, and the filter commands have to be
    // registered before the command line below can use one.
    void SetUp() override {
        GuiApiTest::SetUp();
        register_filter_commands();
        windows_install();
        main = &MakeMain();
        // The engine's filters do not belong to the fixture. The tests compare whole lists and
        // exact counts, so a filter left by an earlier test would break them.
        ASSERT_EQ(cmd_line("unfilter *", nullptr), 0);
    }

    // EXPECT is used here because gtest's ASSERT macros return without a value, which a function
    // returning a reference cannot do. The helper expects exactly one Filters frame, so a test
    // that opens several in turn has to destroy each one before the next call.
    OFiltersFrame& Open() {
        EXPECT_EQ(frame_db().OpenDialog(FT_FILTERS), 0);
        const std::list<OFrame*> up = frame_db().Frames(FT_FILTERS);
        EXPECT_EQ(up.size(), 1u);
        auto* f = dynamic_cast<OFiltersFrame*>(up.front());
        EXPECT_NE(f, nullptr);
        EXPECT_TRUE(f->IsShown());
        return *f;
    }
    // Posted messages wait until this loop runs. It goes on until the fake reports nothing left,
    // so messages posted by a handler are handled as well.
    void Pump() {
        while (fake.pump()) {
        }
    }
    // The range 0 to -1 selects the whole text, so what is typed replaces the old content and is
    // not added to it.
    void Type(OWinEdit* field, const std::string& text) {
        fake.select_text(field->GetWnd(), 0, -1);
        fake.user_type(field->GetWnd(), text);
    }
    void Type(OLabelText* field, const std::string& text) { Type(field->field, text); }
    // The row is passed as a list of one. The pump afterwards lets the frame finish reacting to
    // the choice, such as enabling fields, before the test goes on.
    void Choose(WinItem* list, int row) {
        fake.user_select(list->GetWnd(), {row});
        Pump();
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The click is posted
    // and then pumped, so the button's handler has run by the time Click returns.
    void Click(WinItem* item) {
        ASSERT_NE(item, nullptr);
        fake.post_click(item->GetWnd());
        Pump();
    }
    // The button is looked up by id below the root pane. An id that is not there gives null, which
    // the assertion in Click reports.
    void Press(OFiltersFrame& f, int id) { Click(f.root_pane->FindChildById(id)); }
    // Answers the next question for a text (the filter's name) with
    // `answer`, or cancels it when null; the prompt and the proposed text
    // land in `asked`.
    void AnswerName(const char* answer, std::string* asked = nullptr) {
        // The step is only queued here, so AnswerName has to come before the press that raises the
        // question. The lambda keeps the two pointers and not the texts, so both must still be
        // valid when the step runs.
        fake.loop_steps.push_back([this, answer, asked] {
            OChoiceFrame* q = nullptr;
            // Frames of other types fail the cast and hidden prompts are skipped. If several
            // prompts are shown, the last one in the list is answered.
            for (OFrame* fr : gui_state().frames)
                if (auto* c = dynamic_cast<OChoiceFrame*>(fr); c && c->IsShown()) q = c;
            ASSERT_NE(q, nullptr);
            // Prompt and proposal are joined by "|" so that one comparison checks both, as in the
            // prompt's text followed by "|delete-cheap-pills".
            if (asked) *asked = q->prompt_label->Text() + "|" + q->answer_field->GetText();
            // The proposed text is selected first, so the answer replaces it. When the answer is
            // null the field is left alone and the Cancel button is picked below.
            if (answer) {
                native().select_text(q->answer_field->GetWnd(), 0, -1);
                fake.user_type(q->answer_field->GetWnd(), answer);
            }
            WinItem* b = q->root_pane->FindChildById(answer ? CHOICE_ID_INPUT_OK : CHOICE_ID_INPUT_CANCEL);
            ASSERT_NE(b, nullptr);
            // The click is posted, not carried out here, so the prompt handles it after this step
            // has returned.
            fake.post_click(b->GetWnd());
        });
    }
    // The engine's record of the filter `name`, as "[-n ]action|word|word...".
    static std::string Defined(const std::string& name) {
        // Both engine lists are searched, the ordinary filters first, and the first match is
        // returned. Because the "-n " prefix comes from the list that held the record, a filter
        // installed in the wrong list fails the comparison.
        for (FilterListId id : {FilterListId::filters, FilterListId::new_mail_filters})
            for (const FilterRecord& r : filter_records(id))
                if (r.name == name) {
                    std::string out = id == FilterListId::new_mail_filters ? "-n " : "";
                    // The separator goes before each word but the first. The words "save +lists'
                    // box'", "-s", "-e" and "weekly; news" give "save +lists' box'|-s|-e|weekly;
                    // news", so a pattern that had been split at its blank would show an extra
                    // "|".
                    for (size_t i = 0; i < r.action.size(); ++i) out += (i ? "|" : "") + r.action[i];
                    return out;
                }
        return "(none)";
    }
    // Whether the window and every window around it are shown.
    [[nodiscard]] bool Shown(const WinItem* item) const {
        // A control can be marked visible while the pane around it is hidden, so the walk climbs
        // through the parents and one hidden window is enough for false. It ends at a parent of 0
        // or at a handle the fake does not hold.
        for (NativeWnd w = item->GetWnd(); w != 0 && fake.windows.count(w); w = fake.windows.at(w).parent)
            if (!native().is_visible(w)) return false;
        return true;
    }
    // With no box shown this gives an empty string, so a test can search or print the result
    // without first checking that there was a box.
    [[nodiscard]] std::string LastBox() const { return fake.boxes.empty() ? std::string() : fake.boxes.back(); }
    // The rows are returned as displayed, with the position before the name, as in " 1 keep".
    static std::vector<std::string> ListRows(const OFiltersFrame& f) {
        std::vector<std::string> rows;
        for (int i = 0; i < f.list->GetCount(); ++i) rows.push_back(f.list->GetText(i));
        return rows;
    }

    TestFrame* main = nullptr;
};

// Install with each action kind and words that a command reader would
// otherwise take apart: the engine's filter holds each word whole.
TEST_F(FiltersFrame, InstallDefinesWhatTheControlsSay) {
    // Each row gives the input for the controls and, in the last member, the record expected from
    // Defined. Bit i of options stands for button i of the options group, so 3 sets both, and the
    // record then lists "-x" before "-i".
    struct Row {
        const char* name;
        int action;
        const char* argument;   // null: the action takes none
        int where;
        const char* header;
        const char* pattern;
        std::uint32_t options;
        bool new_mail;
        const char* defined;
    } rows[] = {
        {"by-file", kSaveToFile, "+lists box", OFiltersFrame::kSubject, "", "weekly; news", 0, false,
         "save +lists' box'|-s|-e|weekly; news"},
        {"o'brien", kSaveByAuthor, "+$(x)", OFiltersFrame::kFrom, "", "$(rm -rf ~)", OFiltersFrame::kIgnoreCase,
         true, "-n save -a +'$(x)'|-i|-f|-e|$(rm -rf ~)"},
        {"subj", kSaveBySubject, "+", OFiltersFrame::kTo, "", "it's \"quoted\"", OFiltersFrame::kInvert, false,
         "save -s +|-x|-t|-e|it's \"quoted\""},
        // A leading "-" stays a file for copy, never one of its options.
        {"-dash", kCopy, "-out", OFiltersFrame::kOtherHeader, "X-$(y) list", "-x", 0, false,
         "copy ./-out|-h|X-$(y) list|-e|-x"},
        {"marker", kMark, nullptr, OFiltersFrame::kEntireMessage, "", "a b", 3, false, "mark|-x|-i|-e|a b"},
        {"unmarker", kUnmark, nullptr, OFiltersFrame::kEntireMessage, "", "z", 0, false, "unmark|-e|z"},
        {"del", kDelete, nullptr, OFiltersFrame::kSubject, "", "spam", 0, true, "-n delete|-s|-e|spam"},
        {"undel", kUndelete, nullptr, OFiltersFrame::kFrom, "", "boss", 0, false, "undelete|-f|-e|boss"},
        {"fwd", kForward, "me@example.org", OFiltersFrame::kTo, "", "list", 0, false,
         "mail -resend me@example.org|-t|-e|list"},
        {"reply", kReply, "~/away notice", OFiltersFrame::kSubject, "", "hi", 0, false,
         "ovfilter_reply '~/away notice'|-s|-e|hi"},
        // The O-Script command is the action itself: one word of the filter.
        {"script", kOScript, "echo 'got one'; set seen", OFiltersFrame::kSubject, "", "x", 0, false,
         "echo 'got one'; set seen|-s|-e|x"},
    };
    // One frame serves all the rows, so each pass starts with Clear. Clear keeps the action and
    // the where entry, which is why both are chosen again in each pass.
    OFiltersFrame& f = Open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Press(f, OFiltersFrame::kClear);
        // The action comes before its argument because choosing an action resets the argument
        // field; in the other order the typed text would be lost.
        Choose(f.action_list, r.action);
        if (r.argument) Type(f.argument_field, r.argument);
        // The header field is enabled only while the where entry is kOtherHeader, so the entry is
        // chosen before the header is typed.
        Choose(f.where_list, r.where);
        Type(f.header_field, r.header);
        Type(f.pattern_field, r.pattern);
        // A click flips a button, so this sets the right options only because Clear has just
        // switched both off. With options 3 both buttons are clicked, with 0 neither.
        for (int i = 0; i < 2; ++i)
            if (r.options & (1u << i)) Click(f.options->GetButton(i));
        if (r.new_mail) Press(f, OFiltersFrame::kNewMail);
        Type(f.name_field, r.name);
        // The count is taken just before Install, so any warning the press raises shows up as a
        // difference, and its text is printed with the failure.
        const size_t boxes = fake.boxes.size();
        Press(f, OFiltersFrame::kInstall);
        EXPECT_EQ(fake.boxes.size(), boxes) << LastBox();
        EXPECT_EQ(Defined(r.name), r.defined);
    }
    // The list follows the engine, in the engine's order.
    const strvec names = uifilter_names();
    // The names in the table all differ, so no row replaced another. The frame puts the position,
    // counted from 1, before the name, hence the " 1 " expected for the first entry.
    ASSERT_EQ(f.list->GetCount(), static_cast<int>(names.size()));
    EXPECT_EQ(f.list->GetText(0), " 1 " + names[0]);
}

// Names the engine refuses leave the engine as it was; a name beginning
// with "-" is a name, not an option of the filter command.
TEST_F(FiltersFrame, NamesAreOneWordOfTheCommand) {
    struct Row {
        const char* name;
        bool defined;
    } rows[] = {
        {"-q", true}, {"-n", true}, {"it's", true}, {"say\"hi\"", true},
        {"a b", false}, {"a;b", false}, {"$(x)", false}, {"x|y", false},
    };
    // The form is filled in once and only the name changes between installs. This relies on
    // Install leaving the other controls as they are, so each accepted name gets the same
    // "delete|-s|-e|spam".
    OFiltersFrame& f = Open();
    Choose(f.action_list, kDelete);
    Choose(f.where_list, OFiltersFrame::kSubject);
    Type(f.pattern_field, "spam");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Type(f.name_field, r.name);
        Press(f, OFiltersFrame::kInstall);
        // Defined looks through both engine lists, so "(none)" shows that a refused name reached
        // neither of them.
        EXPECT_EQ(Defined(r.name), r.defined ? "delete|-s|-e|spam" : "(none)");
    }
    // Four of the eight names are accepted, which also shows that none of them replaced another.
    EXPECT_EQ(uifilter_names().size(), 4u);
    // The frame's list shows them all, and each is removed by its name.
    EXPECT_EQ(ListRows(f), (std::vector<std::string>{" 1 -n", " 2 -q", " 3 it's", " 4 say\"hi\""}));
    // Row 0 is chosen in each pass because the rows move up after a deletion. It has to be chosen
    // again because Delete leaves no row selected.
    for (int i = 0; i < 4; ++i) {
        Choose(f.list, 0);
        Press(f, OFiltersFrame::kDelete);
    }
    EXPECT_TRUE(uifilter_names().empty());
    EXPECT_EQ(f.list->GetCount(), 0);
}

// Every check stops the Install with its warning and defines nothing.
TEST_F(FiltersFrame, InstallRefusesIncompleteFilters) {
    // A row describes a form with one thing missing or wrong, and a part of the warning it must
    // raise. Null and "" differ here: a null argument or count leaves the field alone, while ""
    // deliberately makes it empty.
    struct Row {
        const char* what;
        bool by_date;
        int where;            // -1: none chosen
        const char* header;
        const char* pattern;
        const char* older;    // null: the row is off
        int action;
        const char* argument;
        std::string warning;
    } rows[] = {
        {"no search type", false, -1, "", "x", nullptr, kDelete, nullptr, "You must provide a search type."},
        {"no header name", false, OFiltersFrame::kOtherHeader, "", "x", nullptr, kDelete, nullptr, CATMSG(22749)},
        {"no pattern", false, OFiltersFrame::kSubject, "", "", nullptr, kDelete, nullptr, CATMSG(22751)},
        {"no argument", false, OFiltersFrame::kSubject, "", "x", nullptr, kSaveToFile, "",
         "You must provide a filename."},
        {"no address", false, OFiltersFrame::kSubject, "", "x", nullptr, kForward, "",
         "You must provide an address."},
        {"an address as an option", false, OFiltersFrame::kSubject, "", "x", nullptr, kForward, "-oQ/tmp",
         "an address cannot begin with"},
        {"no command", false, OFiltersFrame::kSubject, "", "x", nullptr, kOScript, "",
         "You must provide a o-script command."},
        {"no date row on", true, -1, "", "", nullptr, kDelete, nullptr, CATMSG(22750)},
        {"an empty count", true, -1, "", "", "", kDelete, nullptr, CATMSG(22750)},
        {"a count of letters", true, -1, "", "", "two", kDelete, nullptr, "\"two\" is no count"},
        {"a count of 0", true, -1, "", "", "0", kDelete, nullptr, "\"0\" is no count"},
        {"a count past the limit", true, -1, "", "", "123456", kDelete, nullptr, "\"123456\" is no count"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets a new frame, not a Clear, because Clear would carry the action and the
        // where entry over from the row before.
        OFiltersFrame& f = Open();
        Choose(f.action_list, r.action);
        if (r.argument) Type(f.argument_field, r.argument);
        // Choose always picks a row, so the state with no search type is set on the control
        // directly.
        if (r.where >= 0) Choose(f.where_list, r.where);
        else f.where_list->SetCurSel(-1);
        Type(f.header_field, r.header);
        Type(f.pattern_field, r.pattern);
        // Button 1 of the type group is the filter by date and button 0 the filter by pattern. The
        // date controls are shown only after this click.
        if (r.by_date) Click(f.type_group->GetButton(1));
        // The toggle is pressed before typing because the count field is disabled while its row is
        // off. An empty count still switches the row on, yet it must give the same warning as
        // having no row on at all.
        if (r.older) {
            Press(f, OFiltersFrame::kOlderToggle);
            Type(f.older.count, r.older);
        }
        Type(f.name_field, "refused");
        // Exactly one more box is expected, so the first check that fails has to end the Install.
        // The date rows also leave the pattern empty, which must not raise a second warning.
        const size_t boxes = fake.boxes.size();
        Press(f, OFiltersFrame::kInstall);
        ASSERT_EQ(fake.boxes.size(), boxes + 1);
        // The warning is searched for within the box, so a table entry may be just a part of the
        // message, such as "\"0\" is no count".
        EXPECT_NE(LastBox().find(r.warning), std::string::npos) << LastBox();
        EXPECT_TRUE(uifilter_names().empty());
        // The controls keep what the user typed.
        EXPECT_EQ(f.name_field->field->GetText(), "refused");
        EXPECT_EQ(f.pattern_field->field->GetText(), r.pattern);
        // The frame has to be gone before the next pass, since Open expects a single Filters
        // frame. The reference f must not be used after this.
        f.Destroy();
        run_deferred();
    }
}

// A filter by date makes one criterion a row: older first, then newer.
TEST_F(FiltersFrame, DateRowsMakeOneCriterionEach) {
    // The units are positions in the unit list, and the table shows their letters: 0 is y, 1 is m,
    // 2 is w and 3 is d. An older row gets a minus sign and a newer row a plus sign, so an older
    // count of 2 with unit 2 becomes "-ago" and "-2w".
    struct Row {
        const char* older;   // count; null: off
        int older_unit;
        const char* newer;
        int newer_unit;
        const char* defined;
    } rows[] = {
        {"2", 2, nullptr, 0, "delete|-ago|-2w"},
        {nullptr, 0, "3", 3, "delete|-ago|+3d"},
        {"1", 0, "6", 1, "delete|-ago|-1y|-ago|+6m"},
    };
    OFiltersFrame& f = Open();
    Choose(f.action_list, kDelete);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.defined);
        // Clear goes back to the filter by pattern and switches both date rows off. The click on
        // button 1 and the toggles below rely on that starting point in each pass.
        Press(f, OFiltersFrame::kClear);
        Click(f.type_group->GetButton(1));
        // Both date rows go through the same steps. The tuple holds the address of the frame's own
        // row, so the clicks reach the real controls, and a null count leaves that row off.
        for (auto [row, count, unit] : {std::tuple{&f.older, r.older, r.older_unit},
                                        std::tuple{&f.newer, r.newer, r.newer_unit}}) {
            if (!count) continue;
            Click(row->toggle);
            EXPECT_TRUE(native().is_enabled(row->count->GetWnd()));
            Type(row->count, count);
            Choose(row->unit, unit);
        }
        // The same name is used in each pass, so an Install replaces the filter of the pass
        // before. The list therefore keeps one entry, which is why row 0 is the right one to
        // choose below.
        Type(f.name_field, "aged");
        Press(f, OFiltersFrame::kInstall);
        EXPECT_EQ(Defined("aged"), r.defined) << LastBox();
        // Read back, the rows show the counts again.
        Press(f, OFiltersFrame::kClear);
        // The form was cleared first, so whatever the controls show now was read from the engine's
        // record and is not left over from typing.
        Choose(f.list, 0);
        EXPECT_EQ(f.type_group->GetValue(), OFiltersFrame::kByDate);
        EXPECT_EQ(f.older.toggle->GetCheck() > 0, r.older != nullptr);
        EXPECT_EQ(f.newer.toggle->GetCheck() > 0, r.newer != nullptr);
        EXPECT_EQ(f.older.count->GetText(), r.older ? r.older : "");
        EXPECT_EQ(f.newer.count->GetText(), r.newer ? r.newer : "");
        // The unit is compared only for a row that is on, because the record holds no unit for the
        // other one.
        if (r.older) {
            EXPECT_EQ(f.older.unit->GetCurSel(), r.older_unit);
        }
        if (r.newer) {
            EXPECT_EQ(f.newer.unit->GetCurSel(), r.newer_unit);
        }
        EXPECT_EQ(native().is_enabled(f.newer.count->GetWnd()), r.newer != nullptr);
    }
}

// Filters defined by command lines are shown in the controls.
TEST_F(FiltersFrame, ChoosingAFilterShowsIt) {
    // The line defines the filter and the other members are what the controls must show for it. In
    // the first line the single quotes make the action one word and the inner double quotes hold
    // the folder together, so the argument field shows "+my box" without quotes.
    struct Row {
        const char* line;
        const char* name;
        bool new_mail;
        std::uint32_t options;
        int where;
        const char* header;
        const char* pattern;
        int action;
        const char* argument;
    } rows[] = {
        {"filter -n a 'save \"+my box\"' -i -s -e 'big news'", "a", true, OFiltersFrame::kIgnoreCase,
         OFiltersFrame::kSubject, "", "big news", kSaveToFile, "+my box"},
        {"filter b 'mail -resend x@y.org' -x -h X-List -e ours", "b", false, OFiltersFrame::kInvert,
         OFiltersFrame::kOtherHeader, "X-List", "ours", kForward, "x@y.org"},
        {"filter c 'echo hi; delete' -e anything", "c", false, 0, OFiltersFrame::kEntireMessage, "", "anything",
         kOScript, "echo hi; delete"},
        {"filter d unmark -t -e me", "d", false, 0, OFiltersFrame::kTo, "", "me", kUnmark, ""},
    };
    // The filters are defined before the frame opens, so the list has to be filled from the engine
    // at opening and not from a later change.
    for (const Row& r : rows) ASSERT_EQ(cmd_line(r.line, nullptr), 0) << r.line;
    OFiltersFrame& f = Open();
    ASSERT_EQ(ListRows(f), (std::vector<std::string>{" 1 a", " 2 b", " 3 c", " 4 d"}));
    // The index i serves three times: as the table row, as the list row and as the position given
    // to uifilter_load. That works because the names a to d are listed in the table's order, as
    // just asserted.
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.line);
        Choose(f.list, i);
        EXPECT_EQ(f.name_field->field->GetText(), r.name);
        EXPECT_EQ(f.new_mail->GetCheck() > 0, r.new_mail);
        EXPECT_EQ(f.options->GetValue(), r.options);
        EXPECT_EQ(f.where_list->GetCurSel(), r.where);
        EXPECT_EQ(f.header_field->field->GetText(), r.header);
        EXPECT_EQ(native().is_enabled(f.header_field->field->GetWnd()), r.where == OFiltersFrame::kOtherHeader);
        EXPECT_EQ(f.pattern_field->field->GetText(), r.pattern);
        EXPECT_EQ(f.action_list->GetCurSel(), r.action);
        EXPECT_EQ(f.argument_field->field->GetText(), r.argument);
        EXPECT_EQ(f.type_group->GetValue(), OFiltersFrame::kByPattern);
        EXPECT_TRUE(Shown(f.pattern_field->field));
        EXPECT_FALSE(Shown(f.older.count));
        // Installed again unchanged, the filter means the same.
        const std::optional<FilterEdit> before = uifilter_load(static_cast<size_t>(i));
        ASSERT_TRUE(before);
        Press(f, OFiltersFrame::kInstall);
        EXPECT_EQ(uifilter_names().size(), 4u) << LastBox();
        const std::optional<FilterEdit> after = uifilter_load(static_cast<size_t>(i));
        ASSERT_TRUE(after);
        EXPECT_EQ(after->flags, before->flags);
        EXPECT_EQ(after->action, before->action);
        // The sizes are asserted first because the loop reads both lists with one index. The items
        // are dereferenced so that their content is compared and not their addresses.
        ASSERT_EQ(after->criteria.items.size(), before->criteria.items.size());
        for (size_t k = 0; k < after->criteria.items.size(); ++k)
            EXPECT_EQ(*after->criteria.items[k], *before->criteria.items[k]);
    }
}

// The action decides the argument's label, default and Browse button.
TEST_F(FiltersFrame, TheActionSetsUpItsArgument) {
    struct Row {
        int action;
        bool field_on;
        const char* label;   // null: unchanged (no argument)
        bool browse;
        const char* start;
    } rows[] = {
        {kSaveToFile, true, "Filename:", true, ""},
        {kSaveByAuthor, true, "Directory name:", true, "+"},
        {kDelete, false, nullptr, false, ""},
        {kForward, true, "Address:", false, ""},
        {kOScript, true, "O-Script command:", true, ""},
    };
    OFiltersFrame& f = Open();
    // The first table row chooses this same action again, so it also shows that picking the
    // current entry resets the argument.
    EXPECT_EQ(f.action_list->GetCurSel(), kSaveToFile);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        // Some text is put in first, so the value expected afterwards shows what the action did:
        // "typed" must become "+" for kSaveByAuthor and empty for the others.
        Type(f.argument_field, "typed");
        Choose(f.action_list, r.action);
        EXPECT_EQ(native().is_enabled(f.argument_field->field->GetWnd()), r.field_on);
        if (r.label) {
            EXPECT_EQ(f.argument_field->label->Text(), r.label);
        }
        EXPECT_EQ(native().is_enabled(f.argument_field->button->GetWnd()), r.browse);
        EXPECT_EQ(f.argument_field->field->GetText(), r.start);
    }
    // The last table row left kOScript chosen, and the button's caption belongs to the action: the
    // catalog text here, "&Browse..." once kCopy is chosen.
    EXPECT_EQ(native().text(f.argument_field->button->GetWnd()), CATMSG(22833));
    Choose(f.action_list, kCopy);
    EXPECT_EQ(native().text(f.argument_field->button->GetWnd()), "&Browse...");
    // Browse asks for the file, starting from what the field holds.
    Type(f.argument_field, "~/old");
    // One answer is queued for two presses. The first press uses it up, and the second finds none,
    // which counts as a cancelled dialog.
    fake.file_answers.push_back({"/tmp/chosen box"});
    Press(f, OFiltersFrame::kBrowse);
    EXPECT_EQ(f.argument_field->field->GetText(), "/tmp/chosen box");
    ASSERT_FALSE(fake.file_queries.empty());
    EXPECT_EQ(fake.file_queries.back().title, CATMSG(22834));
    // Cancelled, the field keeps its text.
    Press(f, OFiltersFrame::kBrowse);
    EXPECT_EQ(f.argument_field->field->GetText(), "/tmp/chosen box");
}

// The where entry and the filter type decide what can be typed.
TEST_F(FiltersFrame, WhereAndTypeShowTheirRows) {
    OFiltersFrame& f = Open();
    // Positions 0 to 4 cover the where entries; the header field is enabled for just one of them,
    // the option buttons for each.
    for (int where = 0; where < 5; ++where) {
        Choose(f.where_list, where);
        EXPECT_EQ(native().is_enabled(f.header_field->field->GetWnd()), where == OFiltersFrame::kOtherHeader);
        EXPECT_TRUE(native().is_enabled(f.options->GetButton(0)->GetWnd()));
    }
    f.where_list->SetCurSel(-1);
    // The selection was taken away in code and not by a user, so the update that follows a choice
    // is called by hand.
    f.UpdateWhere();
    EXPECT_FALSE(native().is_enabled(f.options->GetButton(0)->GetWnd()));
    // The frame opens on the filter by pattern, so button 1 comes first and makes a real change;
    // button 0 then has to bring the pattern rows back.
    for (const auto& [button, by_date] : {std::pair{1, true}, std::pair{0, false}}) {
        Click(f.type_group->GetButton(button));
        EXPECT_EQ(Shown(f.pattern_field->field), !by_date);
        EXPECT_EQ(Shown(f.header_field->field), !by_date);
        EXPECT_EQ(Shown(f.options->GetButton(1)), !by_date);
        EXPECT_EQ(Shown(f.older.toggle), by_date);
        EXPECT_EQ(Shown(f.newer.unit), by_date);
    }
}

// Clear empties what was typed and keeps the action and the where entry.
TEST_F(FiltersFrame, ClearKeepsTheActionAndWhere) {
    // Each control that Clear must reset is first moved away from its cleared state, or the checks
    // below would prove nothing. The options button is clicked before the change to dates, which
    // hides it.
    OFiltersFrame& f = Open();
    Choose(f.action_list, kCopy);
    Choose(f.where_list, OFiltersFrame::kFrom);
    Type(f.argument_field, "box");
    Type(f.pattern_field, "x");
    Type(f.name_field, "n");
    Click(f.options->GetButton(0));
    Press(f, OFiltersFrame::kNewMail);
    Click(f.type_group->GetButton(1));
    Press(f, OFiltersFrame::kOlderToggle);
    Type(f.older.count, "4");
    Press(f, OFiltersFrame::kClear);
    EXPECT_EQ(f.action_list->GetCurSel(), kCopy);
    EXPECT_EQ(f.where_list->GetCurSel(), OFiltersFrame::kFrom);
    for (OLabelText* t : {f.argument_field, f.pattern_field, f.name_field}) EXPECT_EQ(t->field->GetText(), "");
    EXPECT_EQ(f.options->GetValue(), 0u);
    EXPECT_EQ(f.new_mail->GetCheck(), 0);
    EXPECT_EQ(f.type_group->GetValue(), OFiltersFrame::kByPattern);
    EXPECT_EQ(f.older.toggle->GetCheck(), 0);
    EXPECT_EQ(f.older.count->GetText(), "");
    EXPECT_FALSE(native().is_enabled(f.older.count->GetWnd()));
    EXPECT_TRUE(Shown(f.pattern_field->field));
    EXPECT_FALSE(Shown(f.older.toggle));
}

// Without a name the frame proposes one; cancelling installs nothing.
TEST_F(FiltersFrame, AFilterWithoutANameIsNamedFirst) {
    OFiltersFrame& f = Open();
    Choose(f.action_list, kDelete);
    Choose(f.where_list, OFiltersFrame::kSubject);
    // The proposal is built from the action and the pattern: "delete" and "Cheap Pills" give
    // "delete-cheap-pills", in small letters with the blank turned into a hyphen.
    Type(f.pattern_field, "Cheap Pills");
    std::string asked;
    AnswerName(nullptr, &asked);
    Press(f, OFiltersFrame::kInstall);
    EXPECT_EQ(asked, std::string(CATMSG(22836)) + "|delete-cheap-pills");
    EXPECT_TRUE(uifilter_names().empty());
    // The cancelled prompt left the name field empty, so the second Install asks again and needs
    // an answer of its own.
    AnswerName("pills");
    Press(f, OFiltersFrame::kInstall);
    // An empty queue shows that both prompts really appeared and used up their steps.
    EXPECT_TRUE(fake.loop_steps.empty());
    EXPECT_EQ(Defined("pills"), "delete|-s|-e|Cheap Pills");
    EXPECT_EQ(f.name_field->field->GetText(), "pills");
}

// Delete needs a filter chosen; it removes that one and clears the form.
TEST_F(FiltersFrame, DeleteRemovesTheChosenFilter) {
    ASSERT_EQ(cmd_line("filter keep delete -e a", nullptr), 0);
    // The "--" ends the options, so "-gone" is read as a name. With "-n" it goes into the new-mail
    // list, so the test covers deleting from that list too.
    ASSERT_EQ(cmd_line("filter -n -- '-gone' mark -e b", nullptr), 0);
    OFiltersFrame& f = Open();
    // No row is chosen yet, so this press must only warn, and both filters stay.
    Press(f, OFiltersFrame::kDelete);
    EXPECT_NE(LastBox().find(CATMSG(22754)), std::string::npos) << LastBox();
    EXPECT_EQ(uifilter_names().size(), 2u);
    Choose(f.list, 0);
    EXPECT_EQ(f.name_field->field->GetText(), "-gone");
    Press(f, OFiltersFrame::kDelete);
    EXPECT_EQ(uifilter_names(), strvec{"keep"});
    EXPECT_EQ(ListRows(f), std::vector<std::string>{" 1 keep"});
    EXPECT_EQ(f.name_field->field->GetText(), "");
    EXPECT_EQ(f.list->GetSelectedIndex(), -1);
}

// The list follows filters defined anywhere; a function chosen or defined
// elsewhere fills the command field only while the action is O-Script.
TEST_F(FiltersFrame, TheFrameFollowsTheEngine) {
    OFiltersFrame& f = Open();
    EXPECT_FALSE(native().is_enabled(f.list->GetWnd()));
    // There is no Pump after the command, so the list has to be brought up to date while the
    // command itself runs.
    ASSERT_EQ(cmd_line("filter typed delete -e x", nullptr), 0);
    EXPECT_EQ(ListRows(f), std::vector<std::string>{" 1 typed"});
    EXPECT_TRUE(native().is_enabled(f.list->GetWnd()));
    ASSERT_EQ(cmd_line("unfilter typed", nullptr), 0);
    EXPECT_EQ(f.list->GetCount(), 0);

    // Events 3 and 1 must fill the field under kOScript, while event 2 must leave it empty; under
    // the other two actions no event may fill it.
    struct Row {
        int action;
        int event;
        const char* field;   // after the event
    } rows[] = {
        {kOScript, 3, "chosen_fn"}, {kOScript, 1, "chosen_fn"}, {kOScript, 2, ""},
        {kSaveToFile, 3, ""},       {kDelete, 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.action) + "/" + std::to_string(r.event));
        // Choosing the action empties the argument field, so a name left by the row before cannot
        // make this one pass.
        Choose(f.action_list, r.action);
        // The event's data is passed as a pointer to writable memory, so the name is an array and
        // not a string literal.
        char name[] = "chosen_fn";
        (void)call_callbacks("", CB_FUNCTION, r.event, name);
        EXPECT_EQ(f.argument_field->field->GetText(), r.field);
    }
}

// Browse beside an O-Script command opens the Functions frame; the function
// chosen there becomes the command, and only while the action is O-Script.
TEST_F(FiltersFrame, BrowseChoosesTheCommandInTheFunctionsFrame) {
    ASSERT_TRUE(uifunc_define("alpha", "echo a"));
    ASSERT_TRUE(uifunc_define("beta", "echo b"));
    OFiltersFrame& f = Open();
    Choose(f.action_list, kOScript);
    // For this action Browse opens a frame and not a file dialog, so no file answer is queued.
    Press(f, OFiltersFrame::kBrowse);
    const std::list<OFrame*> up = frame_db().Frames(FT_FUNCTIONS);
    ASSERT_EQ(up.size(), 1u);
    auto* functions = dynamic_cast<OFunctionsFrame*>(up.front());
    ASSERT_NE(functions, nullptr);
    // The Functions list is sorted, so row 1 is "beta" and row 0 is "alpha".
    fake.user_double_click(functions->list->GetWnd(), 1);
    EXPECT_EQ(f.argument_field->field->GetText(), "beta");
    // The new action empties the field. The Functions frame stays open and still reports the next
    // double click, so it is the Filters frame that has to ignore it.
    Choose(f.action_list, kDelete);
    fake.user_double_click(functions->list->GetWnd(), 0);
    EXPECT_EQ(f.argument_field->field->GetText(), "");
}

}  // namespace
