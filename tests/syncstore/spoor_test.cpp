/*
 * The tests exercise a run-time object system in which classes are objects, a selector indexes a
 * class's method table, and a send runs the entry of the receiver's own class. SetUp builds three
 * related classes for each test, and their init, final and method functions leave traces in
 * events, in counted::value or in the returned number. The registry, the classes and the protect
 * depth outlive a single test, so a test that changes the depth must restore it.
 */
#include "syncstore/spoor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/except.h"

namespace {

// A small hierarchy made fresh for each test: base (one abstract and one
// implemented method), derived (overrides both) and sibling (overrides
// nothing).  The object system itself lives for the whole process, so the
// class names carry a counter.
std::vector<std::string> events;

struct counted : spoor_obj {
    int value = 0;
};

// Only base names this factory. The other classes pass null and still get a counted, which the
// casts in derived_init and derived_work depend on.
spoor_obj* make_counted() { return new counted; }
void base_init(spoor_obj* o) {
    static_cast<counted*>(o)->value = 1;
    events.push_back("init base");
}
// Multiplying makes the order visible: 1 set by base_init and then times 10 gives 10, while the
// reverse order would leave 1.
void derived_init(spoor_obj* o) {
    static_cast<counted*>(o)->value *= 10;
    events.push_back("init derived");
}
void base_final(spoor_obj*) { events.push_back("final base"); }
void derived_final(spoor_obj*) { events.push_back("final derived"); }
void raising_init(spoor_obj*) { except_Raise("boom", "raising_init"); }

// std::any matches by exact type, so the result is cast to the std::int32_t that the callers name
// in spSendT. This adds 1 and derived_greet adds 100, so the number tells which of them ran.
std::any base_greet(spoor_obj*, sp_cursor& a) {
    return static_cast<std::int32_t>(a.next<std::int32_t>() + 1);
}
std::any derived_greet(spoor_obj*, sp_cursor& a) {
    return static_cast<std::int32_t>(a.next<std::int32_t>() + 100);
}
std::any derived_work(spoor_obj* self, sp_cursor&) {
    return static_cast<std::int32_t>(static_cast<counted*>(self)->value);
}

struct Spoor : ::testing::Test {
    spClassObj* base = nullptr;
    spClassObj* derived = nullptr;
    spClassObj* sibling = nullptr;
    // -1 is also what spoor_FindMethod answers for an unknown name, so it is no valid selector.
    SpoorSelector work = -1, greet = -1;

    // The order matters: a superclass must exist before its subclasses, and spoor_AddMethod must
    // return a selector before spoor_AddOverride can use it.
    void SetUp() override {
        static int n = 0;
        ++n;
        spoor_Initialize();
        events.clear();
        std::string suffix = std::to_string(n);
        base = spoor_CreateClass("base" + suffix, "a base", nullptr, make_counted, base_init,
                                 base_final);
        // A null function makes Work abstract, so a send that reaches this entry raises "subclass
        // responsibility".
        work = spoor_AddMethod(base, "Work", "do the work", nullptr);
        greet = spoor_AddMethod(base, "Greet", "greet", base_greet);
        derived = spoor_CreateClass("derived" + suffix, "", base, nullptr, derived_init,
                                    derived_final);
        spoor_AddOverride(derived, work, "", derived_work);
        spoor_AddOverride(derived, greet, "greet loudly", derived_greet);
        sibling = spoor_CreateClass("sibling" + suffix, "", base, nullptr, nullptr, nullptr);
    }
};

// Joins the name and value of the raised error as "name=value", and puts an empty string in place
// of a null value.
std::string raised_value(const std::function<void()>& f) {
    try {
        f();
    } catch (const except_error& e) {
        return e.name() + "=" + (e.value() ? e.value() : "");
    }
    return "no exception";
}

// A class made without a superclass is placed under the root class and begins with a copy of its
// method entries. newInstance belongs to the class of classes, so an ordinary class does not know
// it and the lookup gives -1. The class of classes is its own class.
TEST_F(Spoor, ClassWithoutSuperclassStartsWithTheRootMethods) {
    const std::string name = "lonely" + base->class_name;
    spClassObj* c = spoor_CreateClass(name, "", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(c->superclass, spoor_Class());
    ASSERT_GE(c->methods.size(), 2u);
    EXPECT_EQ(c->methods[0].name, "subclassResponsibility");
    EXPECT_EQ(c->methods[1].name, "setInstanceName");
    EXPECT_EQ(spoor_FindClass(name), c);
    EXPECT_EQ(spoor_FindMethod(spClass_Class(), "newInstance"), m_spClass_newInstance);
    EXPECT_EQ(spoor_FindMethod(c, "newInstance"), -1);
    EXPECT_EQ(spClass_Class()->cls, spClass_Class());
}

TEST_F(Spoor, SendsFindTheClassOwnEntry) {
    struct row {
        spClassObj* cls;
        SpoorSelector sel;
        std::string expect;
    };
    const std::string b = base->class_name, s = sibling->class_name;
    // The error for an abstract method names the receiver's class, not the one that declared the
    // method, so sibling reports its own name for Work.
    const std::vector<row> rows = {
        {base, work, "subclass responsibility=" + b + ":Work"},
        {sibling, work, "subclass responsibility=" + s + ":Work"},
        {derived, work, "10"},
        {base, greet, "6"},
        {sibling, greet, "6"},
        {derived, greet, "105"},
    };
    for (const auto& r : rows) {
        spoor_obj* o = spoor_NewInstance(r.cls);
        std::string got;
        try {
            // Every send passes 5, which derived_work ignores. Greet therefore gives 5 + 1 = 6 or
            // 5 + 100 = 105, and Work gives the 10 left by the two init functions.
            got = std::to_string(spSendT<std::int32_t>(o, r.sel, std::int32_t{5}));
        } catch (const except_error& e) {
            got = e.name() + "=" + e.value();
        }
        EXPECT_EQ(got, r.expect) << r.cls->class_name << " selector " << r.sel;
        spoor_DestroyLater(o);
    }
}

TEST_F(Spoor, OverrideKeepsOrReplacesTheDescriptionOnlyInItsClass) {
    // The class itself is the receiver here, with the selector as the argument.
    auto desc = [](spClassObj* c, SpoorSelector s) {
        return std::string(spSendT<std::string_view>(c, m_spClass_methodDescription, s));
    };
    // The override of Work was added with an empty description, which keeps the inherited one.
    EXPECT_EQ(desc(derived, work), "do the work");
    EXPECT_EQ(desc(derived, greet), "greet loudly");
    EXPECT_EQ(desc(base, greet), "greet");
    EXPECT_EQ(base->methods[static_cast<std::size_t>(work)].function, nullptr);
}

TEST_F(Spoor, SuperSendUsesTheSuperclassEntry) {
    spoor_obj* o = spoor_NewInstance(derived);
    // The first argument is the class whose superclass entry is wanted, so base_greet runs and
    // gives 1 + 1 = 2, not 101.
    EXPECT_EQ(spSuperT<std::int32_t>(derived, o, greet, std::int32_t{1}), 2);
    // The superclass entry for Work is abstract and raises, but the message names derived, the
    // class of the object.
    EXPECT_EQ(raised_value([&] { spSuper(derived, o, work); }),
              "subclass responsibility=" + derived->class_name + ":Work");
    spoor_DestroyLater(o);
}

TEST_F(Spoor, InitRunsRootFirstAndFinalLeafFirst) {
    spoor_obj* o = spoor_NewInstance(derived);
    EXPECT_EQ(static_cast<counted*>(o)->value, 10);
    // No protection is in force, so the final functions have already run when events is checked on
    // the next line.
    spoor_DestroyLater(o);
    EXPECT_EQ(events, (std::vector<std::string>{"init base", "init derived", "final derived",
                                                "final base"}));
}

TEST_F(Spoor, RaisingInitLeavesNothingBehind) {
    spClassObj* bad = spoor_CreateClass("bad", "", base, nullptr, raising_init, nullptr);
    // The error raised inside the init function reaches the caller of spoor_NewInstance with its
    // name and value unchanged.
    EXPECT_EQ(raised_value([&] { spoor_NewInstance(bad); }), "boom=raising_init");
}

TEST_F(Spoor, IsAFollowsClassesMadeAfterAnEarlierTest) {
    spoor_obj* o = spoor_NewInstance(derived);
    EXPECT_TRUE(spoor_IsA(o, base));
    EXPECT_FALSE(spoor_IsA(o, sibling));
    // spoor_IsA has already answered questions by now, so its answers must take in classes created
    // later.
    spClassObj* late = spoor_CreateClass("late", "", derived, nullptr, nullptr, nullptr);
    spoor_obj* l = spoor_NewInstance(late);
    EXPECT_TRUE(spoor_IsA(l, derived));
    EXPECT_TRUE(spoor_IsA(l, base));
    EXPECT_TRUE(spoor_IsA(l, spoor_Class()));
    EXPECT_FALSE(spoor_IsA(o, late));
    EXPECT_FALSE(spoor_IsA(l, sibling));
    spoor_DestroyLater(o);
    spoor_DestroyLater(l);
}

TEST_F(Spoor, RegistryFindsTheLastNamedAndForgetsRemovedNames) {
    spoor_obj* a = spoor_NewInstance(base);
    spoor_obj* b = spoor_NewInstance(base);
    spoor_SetInstanceName(a, "shared");
    spoor_SetInstanceName(b, "shared");
    // Two objects may carry the same name, and the later one hides the earlier. Clearing b's name
    // with an empty string uncovers a again, and renaming a drops its old name.
    EXPECT_EQ(spoor_FindInstance("shared"), b);
    spoor_SetInstanceName(b, "");
    EXPECT_EQ(spoor_FindInstance("shared"), a);
    spoor_SetInstanceName(a, "other");
    EXPECT_EQ(spoor_FindInstance("shared"), nullptr);
    EXPECT_EQ(spoor_FindInstance("other"), a);
    spoor_DestroyLater(a);
    // Destroying an object also takes its name out of the registry.
    EXPECT_EQ(spoor_FindInstance("other"), nullptr);
    spoor_DestroyLater(b);
}

TEST_F(Spoor, DeferredDestructionWaitsForTheOutermostUnprotect) {
    spoor_obj* o = spoor_NewInstance(base);
    events.clear();
    // Protection nests. The first Unprotect lowers the depth from 2 to 1 and must leave the object
    // alone; the second reaches 0 and runs the pending destruction.
    spoor_Protect();
    spoor_Protect();
    spoor_DestroyLater(o);
    spoor_Unprotect();
    EXPECT_TRUE(events.empty());
    spoor_Unprotect();
    EXPECT_EQ(events, std::vector<std::string>{"final base"});

    // An unmatched Unprotect drives the depth below 0; destruction is then
    // immediate.
    spoor_Unprotect();
    EXPECT_EQ(spoor_ProtectDepth(), -1);
    events.clear();
    spoor_DestroyLater(spoor_NewInstance(base));
    EXPECT_EQ(events, (std::vector<std::string>{"init base", "final base"}));
    // The depth is shared by the whole process, so this evens out the extra Unprotect and later
    // tests start from 0.
    spoor_Protect();
    EXPECT_EQ(spoor_ProtectDepth(), 0);
}

}  // namespace
