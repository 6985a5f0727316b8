// Callbacks on named events.
#include "general/callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The log shared by the callbacks below; SetUp empties it, and tests that call twice clear it in
// between.
std::vector<std::string> calls;

// Passed as the data pointer of a callback, its fields tell probe what to do. A Probe must outlive
// its registration, because the record is given its address.
struct Probe {
    std::string label;
    int result = 0;
    bool stop = false;
    callback_record* remove = nullptr;  // removed when this one runs
    bool remove_self = false;
    // Filled in by Callback::add; a probe registered directly with add_callback has to leave
    // remove_self off.
    callback_record* self = nullptr;
};

// Logs first and acts afterwards, so a callback that removes itself or stops the walk still shows
// in calls. An entry reads label, event, data: "a:1:1", or "a:2:-" when data is null.
int probe(void* data, callback_event* ev) {
    auto* p = static_cast<Probe*>(data);
    calls.push_back(p->label + ":" + std::to_string(ev->event) + ":" +
                    (ev->data ? static_cast<const char*>(ev->data) : "-"));
    if (p->remove) remove_callback(p->remove);
    if (p->remove_self) remove_callback(p->self);
    // Writing -1 into the event is how a callback ends the walk.
    if (p->stop) ev->event = -1;
    return p->result;
}

// Each test starts on an engine of its own, and removes what it added.
class Callback : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    callback_record* add(const char* name, int cls, Probe& p) {
        p.self = add_callback(name, cls, probe, &p);
        return p.self;
    }
};

TEST_F(Callback, RunInOrderOfAddingUntilOneStops) {
    Probe a{"a", 5}, b{"b", 7}, c{"c", 9};
    add("connected", CB_VARIABLE, a);
    add("connected", CB_VARIABLE, b);
    add("connected", CB_FUNCTION, c);  // another class: another key
    char value[] = "1";
    // The result is that of the last callback run: a returns 5, then b returns 7. The 9 of c would
    // show if the class weren't part of the key.
    EXPECT_EQ(call_callbacks("connected", CB_VARIABLE, 1, value), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1:1", "b:1:1"}));

    calls.clear();
    a.stop = true;
    // Now a stops the walk, so its own 5 is returned and b isn't reached.
    EXPECT_EQ(call_callbacks("connected", CB_VARIABLE, 2, nullptr), 5);
    EXPECT_EQ(calls, std::vector<std::string>{"a:2:-"});
    EXPECT_EQ(call_callbacks("nothing", CB_VARIABLE, 1, nullptr), 0);
    for (Probe* p : {&a, &b, &c}) remove_callback(p->self);
}

TEST_F(Callback, NullNameAndEmptyNameAreDifferentKeys) {
    Probe null_name{"null"}, empty_name{"empty"};
    add(nullptr, CB_FILTER, null_name);
    add("", CB_FILTER, empty_name);
    call_callbacks(nullptr, CB_FILTER, 0, nullptr);
    call_callbacks("", CB_FILTER, 0, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"null:0:-", "empty:0:-"}));
    remove_callback(null_name.self);
    remove_callback(empty_name.self);
}

TEST_F(Callback, RemovingTheOnlyCallbackLeavesAnEmptyKey) {
    Probe a{"a", 3};
    callback_record* r = add_callback("hidden", CB_VARIABLE, probe, &a);
    remove_callback(r);
    // Removing a null record must be harmless.
    remove_callback(nullptr);
    // A result of 3 would mean that the removed callback still ran.
    EXPECT_EQ(call_callbacks("hidden", CB_VARIABLE, 1, nullptr), 0);
    EXPECT_TRUE(calls.empty());
}

// A callback may remove any record of the key it is called for, its own or
// the one after it, without the walk touching what was removed.
TEST_F(Callback, RemovalDuringTheWalk) {
    Probe a{"a"}, b{"b"}, c{"c"}, d{"d"};
    add("", CB_FUNCTION, a);
    callback_record* rb = add_callback("", CB_FUNCTION, probe, &b);
    add("", CB_FUNCTION, c);
    add("", CB_FUNCTION, d);
    a.remove = rb;         // the successor of a
    c.remove_self = true;  // c removes itself
    // While a runs, b is removed before the walk reaches it; c then removes itself and d must
    // still be reached.
    call_callbacks("", CB_FUNCTION, 1, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1:-", "c:1:-", "d:1:-"}));

    calls.clear();
    // Both flags are reset because the records of b and c are gone, and a second run would remove
    // them again.
    a.remove = nullptr;
    c.remove_self = false;
    call_callbacks("", CB_FUNCTION, 2, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2:-", "d:2:-"}));
    remove_callback(a.self);
    remove_callback(d.self);
}

int adds_another(void*, callback_event*);
// Global because adds_another is registered with null data and has no other way to reach it.
Probe late{"late"};
callback_record* late_record = nullptr;
int adds_another(void*, callback_event*) {
    calls.emplace_back("adder");
    // Adds only once, however often the adder runs, which leaves a single record for the test to
    // remove.
    if (!late_record) late_record = add_callback("compose_state", CB_VARIABLE, probe, &late);
    return 0;
}

TEST_F(Callback, CallbackAddedDuringTheWalkRunsAfterTheOthers) {
    late_record = nullptr;  // a record of an earlier run belonged to another engine
    callback_record* r = add_callback("compose_state", CB_VARIABLE, adds_another, nullptr);
    call_callbacks("compose_state", CB_VARIABLE, 1, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "late:1:-"}));
    remove_callback(r);
    remove_callback(late_record);
}

}  // namespace
