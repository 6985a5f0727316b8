/*
 * Drives compositions through their life: made, resumed, suspended, copied, reset, freed, and
 * ended together when the program quits. The state under test is shared: an ordered list that owns
 * the compositions, a current one, and whether compose mode is on. A table of short scripts checks
 * how each step reorders the list and picks the next current composition. The remaining tests
 * cover the hooks called along the way and what becomes of the edit file, which is looked up on
 * disk by name.
 */
#include "msgs/compose/composition.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "compat/tempfile.h"
#include "msgs/compose/compose_fixture.h"
#include "msgs/compose/edit_file.h"
#include "shell/exit.h"
#include "shell/expand_magic.h"
#include "shell/quit.h"

namespace {

// A failed stat() counts as absent, whatever the reason for the failure.
bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The names of the list in its order, the current one marked with "*".
std::string list_text() {
    std::string out;
    for (const auto& c : compose_state().comp_list) {
        if (!out.empty()) out += ' ';
        out += c->name;
        // The current composition is found by address, not by name, so the mark shows which object
        // is current.
        if (c.get() == comp_current()) out += '*';
    }
    return out;
}

// Positions count from 0 in the list's present order, so nth(0) can mean another composition after
// a suspend. The index must be below the list's size, as nothing checks it.
Composition& nth(size_t i) {
    auto it = compose_state().comp_list.begin();
    std::advance(it, i);
    return **it;
}

class Lifecycle : public ComposeTest {
protected:
    void make(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(new_composition(), 0);
    }
};

// Each step of a script acts on the list; the list and compose mode are
// checked after it.
struct LifecycleCase {
    const char* name;
    // A plain function pointer, so the script lambdas cannot capture anything. They reach the
    // compositions through the shared state and the free helpers.
    void (*steps)();
    const char* list;  // list_text() afterwards
    bool compose_mode;
    const char* value;  // comp_list_value()
};

class LifecycleSteps : public Lifecycle, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleSteps, ListCurrentAndMode) {
    const LifecycleCase& c = GetParam();
    c.steps();
    EXPECT_EQ(list_text(), c.list);
    EXPECT_EQ(in_compose_mode(), c.compose_mode);
    EXPECT_EQ(comp_list_value(), c.value);
    // The shell variable must show the same text as comp_list_value(), and it must exist even when
    // the list is empty: "(none)" would not match the expected empty value.
    EXPECT_EQ(var_lookup("compositions").value_or("(none)"), c.value);
}

// A free function and not a fixture member, because the captureless scripts below have no fixture
// object to call it on.
void three() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(new_composition(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleSteps,
    ::testing::Values(LifecycleCase{"NewIsCurrentOutsideComposeMode", [] { three(); }, "1 2 3*",
                                    false, "3 1 2"},
                      LifecycleCase{"ValueNamesTheCurrentFirst",
                                    [] {
                                        three();
                                        // Resuming turns compose mode on but leaves the order
                                        // alone: the list stays 1 2 3. Only the value puts the
                                        // current one first, giving 2 1 3.
                                        resume_composition(nth(1));
                                    },
                                    "1 2* 3", true, "2 1 3"},
                      LifecycleCase{"FreeingOneOfSeveralMakesTheLastCurrent",
                                    [] {
                                        three();
                                        resume_composition(nth(0));
                                        // Freeing 1 leaves 2 3, and the last in the list becomes
                                        // current, not the neighbour of the freed one. Compose
                                        // mode goes off, so 3 is current but not resumed.
                                        free_composition();
                                    },
                                    "2 3*", false, "3 2"},
                      LifecycleCase{"FreeingTheOnlyOneLeavesNone",
                                    [] {
                                        ASSERT_EQ(new_composition(), 0);
                                        free_composition();
                                    },
                                    "", false, ""},
                      LifecycleCase{"TheFirstAfterTheListEmptiedIsNamedOne",
                                    [] {
                                        three();
                                        // Three frees empty the list. Numbering then starts again,
                                        // so the next two are named 1 and 2 and not 4 and 5.
                                        for (int i = 0; i < 3; ++i) free_composition();
                                        ASSERT_EQ(new_composition(), 0);
                                        ASSERT_EQ(new_composition(), 0);
                                    },
                                    "1 2*", false, "2 1"},
                      LifecycleCase{"SuspendingMovesToTheEndOnATerminal",
                                    [] {
                                        three();
                                        resume_composition(nth(0));
                                        // 1 moves behind 3 and stays current. Being last is what
                                        // makes it the next choice after a free, as the following
                                        // case shows.
                                        suspend_composition(nth(0));
                                    },
                                    "2 3 1*", false, "1 2 3"},
                      LifecycleCase{"TheMostRecentlySuspendedBecomesCurrentAfterAFree",
                                    [] {
                                        three();
                                        resume_composition(nth(0));
                                        suspend_composition(nth(0));  // 2 3 1
                                        resume_composition(nth(0));   // 2 current
                                        free_composition();           // 3 1: 1 is last
                                    },
                                    "3 1*", false, "1 3"},
                      LifecycleCase{"SuspendingOneThatIsNotCurrentChangesNothing",
                                    [] {
                                        three();
                                        resume_composition(nth(2));
                                        // 3 is current, so the request to suspend 1 is ignored: 1
                                        // keeps its place and compose mode stays on.
                                        suspend_composition(nth(0));
                                    },
                                    "1 2 3*", true, "3 1 2"},
                      LifecycleCase{"ResumingAnotherSuspendsTheCurrent",
                                    [] {
                                        three();
                                        resume_composition(nth(2));
                                        resume_composition(nth(0));  // 3 suspended: to the end
                                    },
                                    "1* 2 3", true, "1 2 3"},
                      LifecycleCase{"ResumingTheCurrentDoesNotSuspendIt",
                                    [] {
                                        three();
                                        resume_composition(nth(0));
                                        // If this second call suspended the current composition
                                        // first, 1 would move to the end and the list would read 2
                                        // 3 1.
                                        resume_composition(nth(0));
                                    },
                                    "1* 2 3", true, "1 2 3"},
                      LifecycleCase{"InTheWindowsSuspendingKeepsThePlace",
                                    [] {
                                        three();
                                        // With gui_mode set, suspending leaves compose mode but
                                        // does not move 1 to the end. The mode is put back so that
                                        // the checks and later tests see a terminal again.
                                        ov_engine().gui_mode = 2;
                                        resume_composition(nth(0));
                                        suspend_composition(nth(0));
                                        ov_engine().gui_mode = 0;
                                    },
                                    "1* 2 3", false, "1 2 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, SwitchingHoldsTheInCommandBitAndRestoresIt) {
    bool held = false;
    // The hook runs in the middle of a switch, which makes it a place to look at EF_IN_LIST while
    // it is held. Results are gathered with "or", since it may be called several times.
    compose_hooks().catch_compose_signals = [&](bool) {
        held = held || (ov_engine().engine_flags & EF_IN_LIST);
    };
    make(1);
    free_composition();
    EXPECT_TRUE(held);
    EXPECT_FALSE(ov_engine().engine_flags & EF_IN_LIST);
    // The bit is now set by the caller beforehand. The switches must put back the earlier state
    // and not simply clear the bit.
    ov_engine().engine_flags |= EF_IN_LIST;
    make(1);
    resume_composition(*comp_current());
    free_composition();
    EXPECT_TRUE(ov_engine().engine_flags & EF_IN_LIST) << "a bit held before stays held";
}

TEST_F(Lifecycle, CatchesComposeSignalsWhileACompositionLives) {
    std::vector<bool> calls;
    compose_hooks().catch_compose_signals = [&](bool on) { calls.push_back(on); };
    make(2);
    free_composition();
    // Each new composition gives a call with true. The one free gives a call with false, although
    // the other composition is still in the list.
    EXPECT_EQ(calls, (std::vector<bool>{true, true, false}));
}

// The edit file stays for a composition that was not sent (a dead letter
// may be made of it) and goes with one that was.
TEST_F(Lifecycle, FreeingKeepsTheEditFileUnlessDelivered) {
    for (bool delivered : {false, true}) {
        SCOPED_TRACE(delivered);
        make(1);
        Composition& c = *comp_current();
        ASSERT_EQ(new_edit_file(c), 0);
        // The name is copied because free_composition() destroys the object that c refers to, and
        // the file is looked up after that.
        const std::string name = c.edit_file;
        ASSERT_TRUE(exists(name));
        if (delivered) c.comp_flags2 |= CF2_DELIVERED;
        free_composition();
        EXPECT_EQ(exists(name), !delivered);
        // The undelivered composition left its file behind on purpose, so the test removes it
        // itself.
        if (!delivered) (void)remove_tmp_file(name);
    }
}

TEST_F(Lifecycle, EndingAllEndsEachThroughTheHookAndEmptiesTheList) {
    make(3);
    // 2 is made current so that the order below tells the current one from the first in the list.
    resume_composition(nth(1));
    std::vector<std::string> ended;
    compose_hooks().finish_composition = [&](int signal) {
        // The hook takes no composition, only the signal, so the one to end must already be
        // current when it is called.
        ended.push_back(comp_current()->name + "/" + std::to_string(signal));
        if (ended.size() != 2) free_composition();  // the second one is left: freed for it
    };
    end_all_compositions(15);
    // The current one goes first, then the others in list order: 2, 1, 3. The hook frees 2 and 3
    // itself and leaves 1, which must be gone from the list all the same.
    EXPECT_EQ(ended, (std::vector<std::string>{"2/15", "1/15", "3/15"}));
    EXPECT_TRUE(compose_state().comp_list.empty());
    EXPECT_EQ(comp_current(), nullptr);
    EXPECT_FALSE(in_compose_mode());
}

TEST_F(Lifecycle, QuitAndExitEndTheCompositions) {
    for (const char* word : {"quit", "exit"}) {
        SCOPED_TRACE(word);
        // Two new ones for each word, since the turn before has emptied the list.
        make(2);
        strvec argv{word};
        // Leaving is reported by an exception, so ov_quit() does not return here. The list must
        // already be empty when the exception arrives.
        EXPECT_THROW((void)ov_quit(1, argv, nullptr), ov_exit_request);
        EXPECT_TRUE(compose_state().comp_list.empty());
    }
}

TEST_F(Lifecycle, CopyTakesEverythingAndItsOwnEditFile) {
    make(1);
    // The list holds pointers to its compositions, so this reference stays good when the second
    // one is added below.
    Composition& src = *comp_current();
    src.comp_flags |= CF_REPLY | CF_EDIT_HEADERS;
    src.comp_flags2 |= CF2_RETURN_RECEIPT;
    src.fields[FIELD_TO] = "al@x";
    src.headers.push_back(new_header("X-A", "1"));
    src.receipt_address = "me@x";
    src.remarks = "note";
    src.mime_boundary = "b1";
    (void)msg_group_add(src.replied, 20);
    src.references.push_back({nullptr, "/f", 42, RefKind::forwarded});
    src.message_addresses.insert("x!evil");
    ASSERT_EQ(new_edit_file(src), 0);
    // The text is not flushed here and may still sit in the stream's buffer. The copy has to
    // include it all the same.
    ASSERT_GE(std::fputs("the text\n", src.edit_stream.get()), 0);
    make(1);
    Composition& dst = *comp_current();
    ASSERT_EQ(copy_composition(dst, src), 0);
    EXPECT_EQ(dst.fields[FIELD_TO], "al@x");
    ASSERT_EQ(dst.headers.size(), 1u);
    EXPECT_EQ(dst.headers.front().value, "1");
    EXPECT_EQ(dst.receipt_address, "me@x");
    EXPECT_EQ(dst.remarks, "note");
    EXPECT_EQ(dst.mime_boundary, "b1");
    EXPECT_EQ(dst.comp_flags, src.comp_flags);
    EXPECT_EQ(dst.comp_flags2, src.comp_flags2);
    EXPECT_TRUE(msg_group_test(dst.replied, 20));
    ASSERT_EQ(dst.references.size(), 1u);
    EXPECT_EQ(dst.references.front().offset, 42);
    EXPECT_TRUE(dst.message_addresses.contains("x!evil"));
    ASSERT_FALSE(dst.edit_file.empty());
    // Each composition needs a file of its own: with a shared name, writing to or removing one
    // would change the other.
    EXPECT_NE(dst.edit_file, src.edit_file);
    // Closing writes out what is buffered, so the file can be read by name afterwards.
    ASSERT_EQ(close_edit_file(dst), 0);
    EXPECT_EQ(ScratchDir::read(dst.edit_file), "the text\n");
    // The source writes on where it was.
    ASSERT_GE(std::fputs("more\n", src.edit_stream.get()), 0);
    ASSERT_EQ(close_edit_file(src), 0);
    EXPECT_EQ(ScratchDir::read(src.edit_file), "the text\nmore\n");
}

TEST_F(Lifecycle, ResetEmptiesButKeepsNameAndCapacity) {
    make(1);
    Composition& c = *comp_current();
    c.comp_flags = CF_REPLY | CF_EDIT_HEADERS;
    // The delivered flag decides the fate of the edit file, so reset has to act on it before
    // clearing the flags.
    c.comp_flags2 = CF2_DELIVERED;
    c.fields[FIELD_SUBJECT] = "s";
    c.headers.push_back(new_header("To", "a@x"));
    c.transport = "smtp";
    c.mta_flags = MTA_OMIT_FROM;
    (void)msg_group_add(c.forwarded, 100);
    // Read after member 100 was added, so it is the grown size. Reset drops the members but must
    // keep this room.
    const int capacity = c.forwarded.mg_max;
    ASSERT_EQ(new_edit_file(c), 0);
    // Copied because reset empties the field, and the last check needs the path.
    const std::string file = c.edit_file;
    reset_composition(c);
    EXPECT_EQ(c.name, "1");
    // The flags do not go back to zero: CF_FIELDS_APART is the state after a reset, in which the
    // fields are not yet assembled into headers.
    EXPECT_EQ(c.comp_flags, CF_FIELDS_APART);
    EXPECT_EQ(c.comp_flags2, 0u);
    EXPECT_EQ(c.mta_flags, 0u);
    EXPECT_TRUE(c.fields[FIELD_SUBJECT].empty());
    EXPECT_TRUE(c.headers.empty());
    EXPECT_TRUE(c.transport.empty());
    EXPECT_FALSE(msg_group_test(c.forwarded, 100));
    EXPECT_EQ(c.forwarded.mg_max, capacity);
    EXPECT_TRUE(c.edit_file.empty());
    EXPECT_FALSE(exists(file)) << "a delivered composition's edit file goes";
}

}  // namespace
