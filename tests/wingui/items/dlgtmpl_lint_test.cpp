// The lint of every dialog template the build compiled: the controls each
// dialog's code uses are there with their classes, in the tab order the
// code expects; no two controls overlap (a group box may hold others
// whole); every control lies inside the dialog; no two share a mnemonic;
// every enabled input control is a tab stop, a radio group once at its
// first button, and the control after a radio group starts a group.
// The lint itself is shown to catch each fault on a spoilt copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "wingui/items/dlgtmpl.h"

namespace {

// What each dialog's code needs of its template: the controls it reaches
// by id, with their classes, in tab order.  A new template gets its row
// here, or the lint fails.
struct Need {
    int id;
    const char* kind;
};
const std::map<int, std::vector<Need>>& needs() {
    static const std::map<int, std::vector<Need>> table = {
        {105,
         {{1000, "LISTBOX"},
          {1001, "EDITTEXT"},
          {1002, "COMBOBOX"},
          {1003, "COMBOBOX"},
          {1, "DEFPUSHBUTTON"},
          {30, "PUSHBUTTON"},
          {90, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {142,
         {{1021, "LISTBOX"},
          {1, "DEFPUSHBUTTON"},
          {1027, "PUSHBUTTON"},
          {1025, "PUSHBUTTON"},
          {1026, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {144, {{1199, "AUTORADIOBUTTON"}, {1200, "AUTORADIOBUTTON"}, {1, "DEFPUSHBUTTON"}, {2, "PUSHBUTTON"}}},
        // The setup dialog's pages (their controls join the setup dialog).
        {129, {{1195, "AUTORADIOBUTTON"}, {1196, "AUTORADIOBUTTON"}}},
        {130, {{1070, "EDITTEXT"}, {1071, "EDITTEXT"}, {1072, "EDITTEXT"}, {1074, "EDITTEXT"}}},
        {131,
         {{106, "EDITTEXT"},
          {107, "EDITTEXT"},
          {121, "EDITTEXT"},
          {116, "AUTOCHECKBOX"},
          {117, "AUTOCHECKBOX"},
          {1201, "AUTOCHECKBOX"}}},
        {132,
         {{104, "EDITTEXT"},
          {1082, "EDITTEXT"},
          {109, "EDITTEXT"},
          {115, "EDITTEXT"},
          {110, "EDITTEXT"},
          {119, "EDITTEXT"},
          {120, "COMBOBOX"}}},
        {133,
         {{101, "AUTORADIOBUTTON"},
          {104, "AUTORADIOBUTTON"},
          {108, "EDITTEXT"},
          {109, "GROUPBOX"},
          {107, "AUTOCHECKBOX"}}},
        {134, {{105, "EDITTEXT"}, {106, "EDITTEXT"}, {1002, "AUTOCHECKBOX"}, {108, "AUTOCHECKBOX"}}},
        {135, {{104, "LISTBOX"}, {105, "LTEXT"}, {103, "EDITTEXT"}, {102, "PUSHBUTTON"}}},
        {136,
         {{1056, "COMBOBOX"},
          {1059, "COMBOBOX"},
          {1050, "COMBOBOX"},
          {1051, "COMBOBOX"},
          {1052, "COMBOBOX"},
          {1053, "COMBOBOX"},
          {1054, "COMBOBOX"},
          {1055, "COMBOBOX"},
          {1057, "EDITTEXT"},
          {1060, "EDITTEXT"},
          {1063, "EDITTEXT"},
          {1061, "EDITTEXT"},
          {1062, "EDITTEXT"}}},
        {735, {{1, "DEFPUSHBUTTON"}, {736, "EDITTEXT"}}},
        {1020,
         {{1000, "LISTBOX"},
          {1001, "EDITTEXT"},
          {1002, "COMBOBOX"},
          {1003, "COMBOBOX"},
          {1, "DEFPUSHBUTTON"},
          {10, "PUSHBUTTON"},
          {20, "PUSHBUTTON"},
          {30, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
    };
    return table;
}

bool is_static(const DialogControl& c) {
    return c.kind == "LTEXT" || c.kind == "CTEXT" || c.kind == "RTEXT" || c.kind == "GROUPBOX";
}
bool is_radio(const DialogControl& c) { return c.kind == "RADIOBUTTON" || c.kind == "AUTORADIOBUTTON"; }
bool shows_contents(const DialogControl& c) {
    return c.kind == "EDITTEXT" || c.kind == "LISTBOX" || c.kind == "COMBOBOX";
}

std::string name_of(const DialogControl& c) {
    return c.id > 0 ? std::to_string(c.id) : "\"" + c.text + "\"";
}

bool holds(const DialogControl& outer, const DialogControl& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}
bool overlap(const DialogControl& a, const DialogControl& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every fault of `t`, one line each.
std::vector<std::string> Lint(const DialogTemplate& t) {
    std::vector<std::string> faults;
    const std::vector<DialogControl>& cs = t.controls;
    auto fault = [&](const std::string& s) { faults.push_back("dialog " + std::to_string(t.id) + ": " + s); };

    const auto row = needs().find(t.id);
    if (row == needs().end()) {
        fault("no row in the lint's table of what its code needs");
    } else {
        for (const Need& n : row->second) {
            auto it = std::find_if(cs.begin(), cs.end(), [&](const DialogControl& c) { return c.id == n.id; });
            if (it == cs.end()) fault("control " + std::to_string(n.id) + " is missing");
            else if (it->kind != n.kind)
                fault("control " + std::to_string(n.id) + " is a " + it->kind + ", its code needs a " + n.kind);
        }
    }

    int defaults = 0;
    std::map<char, std::string> mnemonics;
    for (size_t i = 0; i < cs.size(); ++i) {
        const DialogControl& c = cs[i];
        if (c.width <= 0 || c.height <= 0 || c.x < 0 || c.y < 0 || c.x + c.width > t.width ||
            c.y + c.height > t.height)
            fault("control " + name_of(c) + " lies outside the dialog");
        for (size_t j = i + 1; j < cs.size(); ++j) {
            const DialogControl& d = cs[j];
            if (!overlap(c, d)) continue;
            if ((c.kind == "GROUPBOX" && holds(c, d)) || (d.kind == "GROUPBOX" && holds(d, c))) continue;
            fault("controls " + name_of(c) + " and " + name_of(d) + " overlap");
        }
        if (c.kind == "DEFPUSHBUTTON") ++defaults;
        if (const char m = shows_contents(c) ? 0 : DialogMnemonic(c.text)) {
            auto [it, fresh] = mnemonics.emplace(m, name_of(c));
            if (!fresh) fault("controls " + it->second + " and " + name_of(c) + " share the mnemonic " + m);
            if (is_static(c) && (i + 1 == cs.size() || is_static(cs[i + 1])))
                fault("label " + name_of(c) + " has a mnemonic but no control after it");
        }

        // Tab stops.
        const bool tab = (c.style & WS_TABSTOP) != 0;
        const bool group = (c.style & WS_GROUP) != 0;
        if (is_static(c)) {
            if (tab) fault("label " + name_of(c) + " is a tab stop");
        } else if (is_radio(c)) {
            const bool first = i == 0 || !is_radio(cs[i - 1]) || group;
            if (first && !group) fault("radio button " + name_of(c) + " begins a group without WS_GROUP");
            if (first && !tab && !(c.style & WS_DISABLED))
                fault("radio group at " + name_of(c) + " is no tab stop");
            if (!first && tab) fault("radio button " + name_of(c) + " is a second tab stop of its group");
        } else if (!tab && !(c.style & WS_DISABLED)) {
            fault("control " + name_of(c) + " is no tab stop");
        }
        if (i > 0 && is_radio(cs[i - 1]) && !is_radio(c) && !group)
            fault("control " + name_of(c) + " after a radio group does not start a group");
    }
    if (defaults > 1) fault("more than one default button");

    // The tab order of the controls the code names is the code's.
    if (row != needs().end()) {
        std::vector<int> want, got;
        for (const Need& n : row->second) want.push_back(n.id);
        for (const DialogControl& c : cs)
            if (std::any_of(want.begin(), want.end(), [&](int id) { return id == c.id; })) got.push_back(c.id);
        if (got != want && got.size() == want.size()) fault("the tab order is not the one its code expects");
    }
    return faults;
}

TEST(DialogTemplates, EveryTemplatePassesTheLint) {
    ASSERT_FALSE(AllDialogTemplates().empty());
    std::vector<int> ids;
    for (const DialogTemplate& t : AllDialogTemplates()) {
        SCOPED_TRACE(t.id);
        ids.push_back(t.id);
        EXPECT_EQ(Lint(t), std::vector<std::string>{});
        EXPECT_EQ(FindDialogTemplate(t.id), &t);
        EXPECT_FALSE(t.caption.empty());
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (const auto& [id, row] : needs()) EXPECT_NE(FindDialogTemplate(id), nullptr) << "dialog " << id;
    EXPECT_EQ(FindDialogTemplate(1), nullptr);
}

// The lint on spoilt copies of Close Options: each spoils one thing.
TEST(DialogTemplates, TheLintCatchesEachFault) {
    const DialogTemplate* base = FindDialogTemplate(144);
    ASSERT_NE(base, nullptr);
    auto control = [](DialogTemplate& t, int id) -> DialogControl& {
        return *std::find_if(t.controls.begin(), t.controls.end(), [&](const DialogControl& c) { return c.id == id; });
    };
    struct Case {
        const char* name;
        std::function<void(DialogTemplate&)> spoil;
        const char* fault;   // a part of the one fault expected; null: none
    };
    const Case cases[] = {
        {"a group box holding the radio buttons whole", [](DialogTemplate& t) {
             t.controls.insert(t.controls.begin(), DialogControl{"Letter", -1, "GROUPBOX", 0, 3, 1, 98, 40, {}});
         }, nullptr},
        {"a group box cutting a button", [](DialogTemplate& t) {
             t.controls.insert(t.controls.begin(), DialogControl{"Letter", -1, "GROUPBOX", 0, 3, 1, 110, 19, {}});
         }, "overlap"},
        {"a button over another", [&](DialogTemplate& t) { control(t, 2).y = 15; }, "controls 1 and 2 overlap"},
        {"a button past the right edge", [&](DialogTemplate& t) { control(t, 2).width = 58; }, "outside"},
        {"a control of no height", [&](DialogTemplate& t) { control(t, 2).height = 0; }, "outside"},
        {"a missing control", [](DialogTemplate& t) { t.controls.erase(t.controls.begin() + 1); },
         "1200 is missing"},
        {"a control of another class", [&](DialogTemplate& t) { control(t, 2).kind = "CHECKBOX"; },
         "2 is a CHECKBOX"},
        {"two controls with one mnemonic", [&](DialogTemplate& t) {
             control(t, 1199).text = "&Discard Letter";
             control(t, 2).text = "&don't close";
         }, "share the mnemonic D"},
        {"an ampersand is no mnemonic", [&](DialogTemplate& t) {
             control(t, 1199).text = "&Discard && Close";
             control(t, 2).text = "&Cancel";
         }, nullptr},
        {"a label whose mnemonic names nothing", [](DialogTemplate& t) {
             t.controls.push_back(DialogControl{"&Note", -1, "LTEXT", 0, 7, 36, 40, 8, {}});
         }, "no control after it"},
        {"a button no tab stop", [&](DialogTemplate& t) { control(t, 2).style &= ~WS_TABSTOP; }, "2 is no tab stop"},
        {"a disabled button needs none", [&](DialogTemplate& t) { control(t, 2).style = WS_DISABLED; }, nullptr},
        {"a label a tab stop", [](DialogTemplate& t) {
             t.controls.push_back(DialogControl{"Note", -1, "LTEXT", WS_TABSTOP, 7, 36, 40, 8, {}});
         }, "is a tab stop"},
        {"every radio button a tab stop", [&](DialogTemplate& t) { control(t, 1200).style |= WS_TABSTOP; },
         "second tab stop"},
        {"a radio group without its start", [&](DialogTemplate& t) { control(t, 1199).style &= ~WS_GROUP; },
         "without WS_GROUP"},
        {"a radio group that runs into the buttons", [&](DialogTemplate& t) { control(t, 1).style &= ~WS_GROUP; },
         "does not start a group"},
        {"the buttons in the wrong order", [](DialogTemplate& t) {
             std::swap(t.controls[2], t.controls[3]);
             t.controls[2].style |= WS_GROUP;
         }, "tab order"},
        {"two default buttons", [](DialogTemplate& t) {
             t.controls.push_back(DialogControl{"&Later", 3, "DEFPUSHBUTTON", WS_TABSTOP, 7, 36, 50, 9, {}});
         }, "more than one default"},
        {"a dialog the table does not know", [](DialogTemplate& t) { t.id = 9999; }, "no row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogTemplate t = *base;
        c.spoil(t);
        const std::vector<std::string> faults = Lint(t);
        if (!c.fault) {
            EXPECT_EQ(faults, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(faults);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}

}  // namespace
