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
#include <set>
#include <string>
#include <vector>

#include "wingui/items/dlgtmpl.h"
#include "wingui/items/edit.h"
#include "wingui/windows/setupdlg.h"

namespace {

// What each dialog's code needs of its template: the controls it reaches
// by id, with their classes, in tab order.  A new template gets its row
// here, or the lint fails.
struct Need {
    int id;
    // Compared as a whole word, so DEFPUSHBUTTON and PUSHBUTTON are different needs and a row also
    // fixes which button is the default.
    const char* kind;
};
const std::map<int, std::vector<Need>>& needs() {
    // Keyed by template id and built once, on the first call. The order within a row carries
    // meaning: Lint compares it with the order of the controls in the template, so a new id
    // belongs at its place in the tab order and not at the end. Ids are particular to a dialog:
    // 1083 is an edit in 100 and a radio button in 123. Controls of a template that no row names
    // are still checked for place, mnemonic and tab stop.
    static const std::map<int, std::vector<Need>> table = {
        {100, {{1197, "LTEXT"}, {1083, "EDITTEXT"}, {902, "DEFPUSHBUTTON"}}},
        {101,
         {{1014, "EDITTEXT"},
          {1013, "LISTBOX"},
          {1023, "AUTORADIOBUTTON"},
          {1024, "AUTORADIOBUTTON"},
          {10000, "DEFPUSHBUTTON"},
          {30, "PUSHBUTTON"},
          {1, "PUSHBUTTON"},
          {4, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {102,
         {{900, "LISTBOX"},
          {908, "LTEXT"},
          {902, "DEFPUSHBUTTON"},
          {903, "PUSHBUTTON"},
          {904, "PUSHBUTTON"},
          {909, "LTEXT"}}},
        {103,
         {{1017, "EDITTEXT"},
          {1020, "EDITTEXT"},
          {1021, "LISTBOX"},
          {1016, "LISTBOX"},
          {91, "DEFPUSHBUTTON"},
          {20, "PUSHBUTTON"},
          {21, "PUSHBUTTON"},
          {4, "PUSHBUTTON"},
          {1022, "PUSHBUTTON"},
          {1019, "AUTOCHECKBOX"},
          {1018, "AUTOCHECKBOX"},
          {30, "PUSHBUTTON"},
          {90, "PUSHBUTTON"},
          {2, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {104,
         {{1014, "EDITTEXT"},
          {1013, "LISTBOX"},
          {1023, "AUTORADIOBUTTON"},
          {1024, "AUTORADIOBUTTON"},
          {10000, "DEFPUSHBUTTON"},
          {30, "PUSHBUTTON"},
          {1, "PUSHBUTTON"},
          {1027, "PUSHBUTTON"},
          {1025, "PUSHBUTTON"},
          {1026, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {105,
         {{1000, "LISTBOX"},
          {1001, "EDITTEXT"},
          {1002, "COMBOBOX"},
          {1003, "COMBOBOX"},
          {1, "DEFPUSHBUTTON"},
          {30, "PUSHBUTTON"},
          {90, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {107,
         {{1004, "EDITTEXT"},
          {1005, "AUTORADIOBUTTON"},
          {1006, "AUTORADIOBUTTON"},
          {1007, "LISTBOX"},
          {1008, "LISTBOX"},
          {1, "PUSHBUTTON"},
          {10, "DEFPUSHBUTTON"},
          {20, "PUSHBUTTON"},
          {90, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {108,
         {{1009, "EDITTEXT"},
          {1010, "EDITTEXT"},
          {1194, "LISTBOX"},
          {1, "PUSHBUTTON"},
          {10, "DEFPUSHBUTTON"},
          {20, "PUSHBUTTON"},
          {30, "PUSHBUTTON"},
          {90, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {110,
         {{1042, "LISTBOX"},
          {1043, "EDITTEXT"},
          {1, "PUSHBUTTON"},
          {2, "PUSHBUTTON"},
          {1058, "PUSHBUTTON"}}},
        {111, {{1, "DEFPUSHBUTTON"}, {1045, "PUSHBUTTON"}, {2, "PUSHBUTTON"}}},
        {112,
         {{1131, "LTEXT"},
          {1124, "LISTBOX"},
          {1, "DEFPUSHBUTTON"},
          {1118, "PUSHBUTTON"},
          {1119, "PUSHBUTTON"},
          {2, "PUSHBUTTON"},
          {1121, "PUSHBUTTON"}}},
        {113,
         {{1054, "LISTBOX"},
          {1055, "EDITTEXT"},
          {1, "DEFPUSHBUTTON"},
          {1057, "PUSHBUTTON"},
          {1051, "PUSHBUTTON"},
          {1052, "PUSHBUTTON"},
          {1050, "PUSHBUTTON"},
          {1049, "PUSHBUTTON"}}},
        {114, {{1060, "LTEXT"}, {2, "DEFPUSHBUTTON"}, {1059, "PUSHBUTTON"}}},
        {115, {{1061, "LISTBOX"}, {1, "DEFPUSHBUTTON"}, {2, "PUSHBUTTON"}, {1122, "PUSHBUTTON"}, {1177, "EDITTEXT"}}},
        {118, {{1064, "EDITTEXT"}, {1068, "EDITTEXT"}}},
        {119, {{1073, "AUTORADIOBUTTON"}, {1074, "AUTORADIOBUTTON"}, {1075, "AUTORADIOBUTTON"}}},
        {120,
         {{1091, "COMBOBOX"}, {1087, "AUTOCHECKBOX"}, {1093, "EDITTEXT"}, {1088, "AUTOCHECKBOX"}, {1095, "EDITTEXT"},
          {1092, "COMBOBOX"}, {1089, "AUTOCHECKBOX"}, {1097, "EDITTEXT"}, {1090, "AUTOCHECKBOX"}, {1098, "EDITTEXT"}}},
        {121,
         {{1103, "COMBOBOX"}, {1104, "AUTOCHECKBOX"}, {1105, "EDITTEXT"}, {1107, "AUTOCHECKBOX"}, {1108, "EDITTEXT"},
          {1111, "COMBOBOX"}, {1112, "AUTOCHECKBOX"}, {1113, "EDITTEXT"}, {1115, "AUTOCHECKBOX"}, {1116, "EDITTEXT"}}},
        {122, {{1077, "AUTORADIOBUTTON"}, {1078, "AUTORADIOBUTTON"}, {1079, "AUTORADIOBUTTON"}}},
        {123, {{1081, "AUTORADIOBUTTON"}, {1082, "AUTORADIOBUTTON"}, {1083, "AUTORADIOBUTTON"}}},
        {137,
         {{1178, "AUTOCHECKBOX"}, {1041, "COMBOBOX"}, {1047, "EDITTEXT"}, {1054, "AUTOCHECKBOX"},
          {1179, "AUTOCHECKBOX"}, {1042, "COMBOBOX"}, {1048, "EDITTEXT"}, {1055, "AUTOCHECKBOX"},
          {1180, "AUTOCHECKBOX"}, {1043, "COMBOBOX"}, {1049, "EDITTEXT"}, {1056, "AUTOCHECKBOX"},
          {1181, "AUTOCHECKBOX"}, {1044, "COMBOBOX"}, {1050, "EDITTEXT"}, {1057, "AUTOCHECKBOX"},
          {1182, "AUTOCHECKBOX"}, {1045, "COMBOBOX"}, {1051, "EDITTEXT"}, {1058, "AUTOCHECKBOX"},
          {1025, "SCROLLBAR"},
          {1010, "PUSHBUTTON"},
          {1011, "PUSHBUTTON"},
          {1012, "PUSHBUTTON"},
          {1052, "EDITTEXT"},
          {1088, "EDITTEXT"},
          {1087, "AUTOCHECKBOX"}}},
        {138, {{903, "DEFPUSHBUTTON"}}},
        {139,
         {{1193, "LTEXT"},
          {1191, "DEFPUSHBUTTON"},
          {1190, "PUSHBUTTON"},
          {2, "PUSHBUTTON"},
          {1192, "PUSHBUTTON"}}},
        {142,
         {{1021, "LISTBOX"},
          {1, "DEFPUSHBUTTON"},
          {1027, "PUSHBUTTON"},
          {1025, "PUSHBUTTON"},
          {1026, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {144, {{1199, "AUTORADIOBUTTON"}, {1200, "AUTORADIOBUTTON"}, {1, "DEFPUSHBUTTON"}, {2, "PUSHBUTTON"}}},
        {145, {{1199, "LTEXT"}, {1200, "LTEXT"}, {902, "DEFPUSHBUTTON"}, {903, "PUSHBUTTON"}}},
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
        {147,
         {{151, "LTEXT"},
          {101, "EDITTEXT"},
          {1183, "LTEXT"},
          {102, "EDITTEXT"},
          {1, "DEFPUSHBUTTON"},
          {10, "PUSHBUTTON"},
          {2, "PUSHBUTTON"},
          {20, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {170,
         {{1020, "EDITTEXT"},
          {1034, "EDITTEXT"},
          {1022, "EDITTEXT"},
          {1023, "EDITTEXT"},
          {1024, "EDITTEXT"},
          {1028, "EDITTEXT"},
          {1027, "EDITTEXT"},
          {1030, "AUTOCHECKBOX"},
          {1031, "AUTOCHECKBOX"},
          {1033, "AUTOCHECKBOX"},
          {1032, "AUTOCHECKBOX"},
          {1025, "AUTORADIOBUTTON"},
          {1026, "AUTORADIOBUTTON"},
          {1029, "EDITTEXT"},
          {1019, "EDITTEXT"},
          {1, "DEFPUSHBUTTON"},
          {10, "PUSHBUTTON"},
          {2, "PUSHBUTTON"},
          {30, "PUSHBUTTON"},
          {99, "PUSHBUTTON"}}},
        {160, {{161, "LTEXT"}, {1, "DEFPUSHBUTTON"}}},
        {405,
         {{406, "LTEXT"},
          {411, "AUTOCHECKBOX"}, {412, "AUTOCHECKBOX"}, {413, "AUTOCHECKBOX"},
          {414, "AUTOCHECKBOX"}, {415, "AUTOCHECKBOX"}, {416, "AUTOCHECKBOX"},
          {419, "AUTOCHECKBOX"}, {420, "AUTOCHECKBOX"}, {421, "AUTOCHECKBOX"},
          {422, "AUTOCHECKBOX"}, {423, "AUTOCHECKBOX"}, {424, "AUTOCHECKBOX"},
          {427, "AUTOCHECKBOX"}, {428, "AUTOCHECKBOX"}, {429, "AUTOCHECKBOX"},
          {431, "EDITTEXT"},
          {433, "DEFPUSHBUTTON"},
          {434, "PUSHBUTTON"},
          {435, "PUSHBUTTON"}}},
        {450,
         {{451, "LTEXT"},
          {454, "EDITTEXT"},
          {456, "COMBOBOX"},
          {3000, "PUSHBUTTON"}, {3001, "PUSHBUTTON"}, {3002, "PUSHBUTTON"}, {3003, "PUSHBUTTON"}, {3004, "PUSHBUTTON"}, {3005, "PUSHBUTTON"},
          {3006, "PUSHBUTTON"}, {3007, "PUSHBUTTON"}, {3008, "PUSHBUTTON"}, {3009, "PUSHBUTTON"}, {3010, "PUSHBUTTON"}, {3011, "PUSHBUTTON"},
          {3012, "PUSHBUTTON"}, {3013, "PUSHBUTTON"}, {3014, "PUSHBUTTON"}, {3015, "PUSHBUTTON"}, {3016, "PUSHBUTTON"}, {3017, "PUSHBUTTON"},
          {3018, "PUSHBUTTON"}, {3019, "PUSHBUTTON"}, {3020, "PUSHBUTTON"}, {3021, "PUSHBUTTON"}, {3022, "PUSHBUTTON"}, {3023, "PUSHBUTTON"},
          {3024, "PUSHBUTTON"}, {3025, "PUSHBUTTON"}, {3026, "PUSHBUTTON"}, {3027, "PUSHBUTTON"}, {3028, "PUSHBUTTON"}, {3029, "PUSHBUTTON"},
          {3030, "PUSHBUTTON"}, {3031, "PUSHBUTTON"}, {3032, "PUSHBUTTON"}, {3033, "PUSHBUTTON"}, {3034, "PUSHBUTTON"}, {3035, "PUSHBUTTON"},
          {3036, "PUSHBUTTON"}, {3037, "PUSHBUTTON"}, {3038, "PUSHBUTTON"}, {3039, "PUSHBUTTON"}, {3040, "PUSHBUTTON"}, {3041, "PUSHBUTTON"},
          {465, "LISTBOX"},
          {467, "AUTOCHECKBOX"},
          {468, "AUTOCHECKBOX"},
          {469, "AUTOCHECKBOX"},
          {475, "AUTORADIOBUTTON"},
          {476, "AUTORADIOBUTTON"},
          {477, "AUTORADIOBUTTON"},
          {478, "AUTORADIOBUTTON"},
          {480, "AUTORADIOBUTTON"},
          {481, "AUTORADIOBUTTON"},
          {483, "AUTORADIOBUTTON"},
          {484, "AUTORADIOBUTTON"},
          {486, "DEFPUSHBUTTON"},
          {487, "PUSHBUTTON"},
          {488, "PUSHBUTTON"}}},
        {735, {{1, "DEFPUSHBUTTON"}, {736, "EDITTEXT"}}},
        {1001, {{1083, "EDITTEXT"}}},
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
        {1022, {{906, "PUSHBUTTON"}, {905, "PUSHBUTTON"}}},
    };
    return table;
}

// Group boxes count as static too: like labels they take no focus, so they must not be tab stops,
// and a mnemonic on one needs a control after it to go to.
bool is_static(const DialogControl& c) {
    return c.kind == "LTEXT" || c.kind == "CTEXT" || c.kind == "RTEXT" || c.kind == "GROUPBOX";
}
bool is_radio(const DialogControl& c) { return c.kind == "RADIOBUTTON" || c.kind == "AUTORADIOBUTTON"; }
// The text of these is contents and not a caption, so an ampersand in it names no key.
bool shows_contents(const DialogControl& c) {
    return c.kind == "EDITTEXT" || c.kind == "LISTBOX" || c.kind == "COMBOBOX";
}

// Labels and group boxes may share the id -1, so anything without a positive id is named by its
// caption in quotes.
std::string name_of(const DialogControl& c) {
    return c.id > 0 ? std::to_string(c.id) : "\"" + c.text + "\"";
}

// Shared edges count as held: a control that ends exactly at the box's border is still inside it.
bool holds(const DialogControl& outer, const DialogControl& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}
bool overlap(const DialogControl& a, const DialogControl& b) {
    // Strict comparisons, so controls that only touch do not overlap: one at x 0 with width 10 and
    // another at x 10 share no column, since 10 < 10 is false.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every fault of `t`, one line each.
std::vector<std::string> Lint(const DialogTemplate& t) {
    std::vector<std::string> faults;
    const std::vector<DialogControl>& cs = t.controls;
    // Puts the dialog's id before each message, so a fault can be read without the trace around
    // it.
    auto fault = [&](const std::string& s) { faults.push_back("dialog " + std::to_string(t.id) + ": " + s); };

    // Looked up once and used twice, here for the classes and at the end for the tab order. A
    // dialog without a row gets one fault for that, and the checks that need no row still run.
    const auto row = needs().find(t.id);
    if (row == needs().end()) {
        fault("no row in the lint's table of what its code needs");
    } else {
        for (const Need& n : row->second) {
            // Takes the first control with the id. A missing one and one of the wrong class give
            // different faults, so that each control yields at most one here.
            auto it = std::find_if(cs.begin(), cs.end(), [&](const DialogControl& c) { return c.id == n.id; });
            if (it == cs.end()) fault("control " + std::to_string(n.id) + " is missing");
            else if (it->kind != n.kind)
                fault("control " + std::to_string(n.id) + " is a " + it->kind + ", its code needs a " + n.kind);
        }
    }

    int defaults = 0;
    // Maps each mnemonic to the control that had it first, so that a clash can name both.
    std::map<char, std::string> mnemonics;
    for (size_t i = 0; i < cs.size(); ++i) {
        const DialogControl& c = cs[i];
        // A control may end exactly on the dialog's right or bottom edge; one unit more is
        // outside. A control of no width or height is reported here as well, since it could not be
        // seen.
        if (c.width <= 0 || c.height <= 0 || c.x < 0 || c.y < 0 || c.x + c.width > t.width ||
            c.y + c.height > t.height)
            fault("control " + name_of(c) + " lies outside the dialog");
        // Starts after i, so a pair of controls is compared once and an overlap gives one fault,
        // not two.
        for (size_t j = i + 1; j < cs.size(); ++j) {
            const DialogControl& d = cs[j];
            if (!overlap(c, d)) continue;
            // The box may come before or after what it holds in the template, so both ways round
            // are tried. A box that only cuts through a control stays a fault.
            if ((c.kind == "GROUPBOX" && holds(c, d)) || (d.kind == "GROUPBOX" && holds(d, c))) continue;
            fault("controls " + name_of(c) + " and " + name_of(d) + " overlap");
        }
        if (c.kind == "DEFPUSHBUTTON") ++defaults;
        // A mnemonic of 0 means the caption has none and skips the whole block.
        if (const char m = shows_contents(c) ? 0 : DialogMnemonic(c.text)) {
            // emplace leaves an existing entry alone, so a third control with the same key is also
            // reported against the first.
            auto [it, fresh] = mnemonics.emplace(m, name_of(c));
            if (!fresh) fault("controls " + it->second + " and " + name_of(c) + " share the mnemonic " + m);
            // A label cannot take the focus, so its key goes to the control after it. The last
            // control of the template, or a label followed by another label or a group box, has
            // nothing to pass it to.
            if (is_static(c) && (i + 1 == cs.size() || is_static(cs[i + 1])))
                fault("label " + name_of(c) + " has a mnemonic but no control after it");
        }

        // Tab stops.
        const bool tab = (c.style & WS_TABSTOP) != 0;
        // WS_GROUP marks the first control of a group, which runs on until the next control that
        // has the style.
        const bool group = (c.style & WS_GROUP) != 0;
        if (is_static(c)) {
            if (tab) fault("label " + name_of(c) + " is a tab stop");
        } else if (is_radio(c)) {
            // A radio button begins a group when nothing or something other than a radio button
            // comes before it, or when it has WS_GROUP itself. Of four in a row with the style on
            // the first and third, the first and third each begin a group of two.
            const bool first = i == 0 || !is_radio(cs[i - 1]) || group;
            if (first && !group) fault("radio button " + name_of(c) + " begins a group without WS_GROUP");
            // The Tab key enters a radio group through one button and the arrow keys move within
            // it, so the first button carries the tab stop. A disabled one cannot take the focus
            // and is let off.
            if (first && !tab && !(c.style & WS_DISABLED))
                fault("radio group at " + name_of(c) + " is no tab stop");
            if (!first && tab) fault("radio button " + name_of(c) + " is a second tab stop of its group");
        } else if (!tab && !(c.style & WS_DISABLED)) {
            fault("control " + name_of(c) + " is no tab stop");
        }
        // Without WS_GROUP here the radio group would run on into this control and the arrow keys
        // would leave the radio buttons. Labels and group boxes are held to this as well.
        if (i > 0 && is_radio(cs[i - 1]) && !is_radio(c) && !group)
            fault("control " + name_of(c) + " after a radio group does not start a group");
    }
    // A dialog with no default button passes; two would leave it open which one Enter presses.
    if (defaults > 1) fault("more than one default button");

    // The tab order of the controls the code names is the code's.
    if (row != needs().end()) {
        // Picks from the template the controls the row names, in template order, which is the tab
        // order. With a row of 1, 2 and a template holding 2, 7, 1 the result is 2, 1: the 7 is
        // passed over and the order is wrong.
        std::vector<int> want, got;
        for (const Need& n : row->second) want.push_back(n.id);
        for (const DialogControl& c : cs)
            if (std::any_of(want.begin(), want.end(), [&](int id) { return id == c.id; })) got.push_back(c.id);
        // When a control is missing the lists differ in length, and that was already reported
        // above, so no second fault is added for it.
        if (got != want && got.size() == want.size()) fault("the tab order is not the one its code expects");
    }
    return faults;
}

TEST(DialogTemplates, EveryTemplatePassesTheLint) {
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(AllDialogTemplates().empty());
    std::vector<int> ids;
    for (const DialogTemplate& t : AllDialogTemplates()) {
        SCOPED_TRACE(t.id);
        ids.push_back(t.id);
        // Comparing with an empty list, and not just asking whether it is empty, makes a failure
        // print the faults.
        EXPECT_EQ(Lint(t), std::vector<std::string>{});
        // Compares addresses: the lookup must give the very entry of the list and not another
        // template with the same id.
        EXPECT_EQ(FindDialogTemplate(t.id), &t);
        EXPECT_FALSE(t.caption.empty());
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // The other direction of the table check: Lint reports a template without a row, this a row
    // whose template is gone.
    for (const auto& [id, row] : needs()) EXPECT_NE(FindDialogTemplate(id), nullptr) << "dialog " << id;
    EXPECT_EQ(FindDialogTemplate(1), nullptr);
}

// The lint on spoilt copies of Close Options: each spoils one thing.
TEST(DialogTemplates, TheLintCatchesEachFault) {
    // Dialog 144 has two radio buttons followed by the buttons 1 and 2, so one small template can
    // show the radio group, tab order and overlap faults.
    const DialogTemplate* base = FindDialogTemplate(144);
    ASSERT_NE(base, nullptr);
    // Gives a reference into the copy so the case can change the control in place. It does not
    // check for a missing id, so use it only with ids the template has, and do not keep the
    // reference across an insertion or removal.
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
             // The box reaches from 3,1 to 101,41. It goes in at the front, so the first radio
             // button now follows a group box and still has to begin its group with WS_GROUP, as
             // it does.
             t.controls.insert(t.controls.begin(), DialogControl{"Letter", -1, "GROUPBOX", 0, 3, 1, 98, 40, {}});
         }, nullptr},
        {"a group box cutting a button", [](DialogTemplate& t) {
             // Wider but lower than the box above, ending at 113,20, so that it runs through a
             // control without holding it.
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
             // One caption uses a capital and the other a small letter: the keys are compared
             // without regard to case, and the fault names D.
             control(t, 1199).text = "&Discard Letter";
             control(t, 2).text = "&don't close";
         }, "share the mnemonic D"},
        {"an ampersand is no mnemonic", [&](DialogTemplate& t) {
             // A doubled ampersand shows as one and names no key, so this caption has the mnemonic
             // D alone and leaves C to the Cancel button.
             control(t, 1199).text = "&Discard && Close";
             control(t, 2).text = "&Cancel";
         }, nullptr},
        {"a label whose mnemonic names nothing", [](DialogTemplate& t) {
             // Added at the end, so no control follows it. Its place and its key are free in this
             // dialog, or a second fault would turn up.
             t.controls.push_back(DialogControl{"&Note", -1, "LTEXT", 0, 7, 36, 40, 8, {}});
         }, "no control after it"},
        {"a button no tab stop", [&](DialogTemplate& t) { control(t, 2).style &= ~WS_TABSTOP; }, "2 is no tab stop"},
        {"a disabled button needs none", [&](DialogTemplate& t) { control(t, 2).style = WS_DISABLED; }, nullptr},
        {"a label a tab stop", [](DialogTemplate& t) {
             // The caption has no ampersand, so the tab stop is the one thing wrong with this
             // label.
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
             // The button that now follows the radio buttons needs WS_GROUP, or the swap would
             // also be reported as a radio group that runs on, and the case expects one fault.
             t.controls[2].style |= WS_GROUP;
         }, "tab order"},
        {"two default buttons", [](DialogTemplate& t) {
             // Id 3 is not in the dialog's row, and controls the row does not name are no fault,
             // so only the count of default buttons goes wrong.
             t.controls.push_back(DialogControl{"&Later", 3, "DEFPUSHBUTTON", WS_TABSTOP, 7, 36, 50, 9, {}});
         }, "more than one default"},
        {"a dialog the table does not know", [](DialogTemplate& t) { t.id = 9999; }, "no row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a copy of its own, so no change reaches the next case or the built-in
        // template.
        DialogTemplate t = *base;
        c.spoil(t);
        const std::vector<std::string> faults = Lint(t);
        if (!c.fault) {
            EXPECT_EQ(faults, std::vector<std::string>{});
            continue;
        }
        // Exactly one fault, so a check that also fires on something unrelated fails here even if
        // the expected message is among the results.
        ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(faults);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}

// Dialogs whose pages are other templates' controls made as the dialog's
// own: where each page goes (a placeholder's top left corner and the area
// it may fill there) and which templates take turns there.  A place with
// one page always shows it.
struct PagePlace {
    // Only the position of this control is used. The area's size comes from the next two numbers,
    // in the units of the template's coordinates.
    int placeholder;
    int width, height;
    // Template ids. A single entry has a meaning of its own: PageLint then treats the page as
    // shown together with whatever the other places show.
    std::vector<int> pages;
};
struct PagedDialog {
    int dialog;
    std::vector<PagePlace> places;
    // A copy of the table that the setup dialog's code uses, held by value so that a test can add
    // entries to its own PagedDialog.
    std::vector<SetupMapEntry> map;   // who hears what its controls say
};
const std::vector<PagedDialog>& paged_dialogs() {
    // The setup dialog has to stay the first entry, since the test of the page lint takes the
    // front one. Its first place has nine pages taking turns; the second has the strip alone, so
    // that page counts as always shown.
    static const std::vector<PagedDialog> table = {
        {IDD_SETUP,
         {{IDC_SETUP_PAGE_AT, 223, 176,
           {IDD_SETUP_CONNECTION, IDD_SETUP_DIRECTORIES, IDD_SETUP_INCOMING, IDD_SETUP_OUTGOING,
            IDD_SETUP_USERINFO, IDD_SETUP_OPOP, IDD_SETUP_FONTS, IDD_SETUP_MODEM, IDD_SETUP_SCRIPT}},
          {IDC_SETUP_PREVNEXT_AT, 40, 34, {IDD_PREVNEXT}}},
         {std::begin(kSetupMessageMap), std::end(kSetupMessageMap)}},
    };
    return table;
}

// What the window system's controls of a class tell their parent.
bool sends(const DialogControl& c, int code) {
    const std::string& k = c.kind;
    if (k == "PUSHBUTTON" || k == "DEFPUSHBUTTON" || k == "CHECKBOX" || k == "AUTOCHECKBOX" || is_radio(c))
        return code == NC_CLICKED;
    if (k == "EDITTEXT")
        return code == NC_SETFOCUS || code == NC_CHANGE || code == ((c.style & ES_MULTILINE) ? NC_RETURN : NC_ACCEPT);
    if (k == "LISTBOX") return code == NC_SELCHANGE || code == NC_CLICKED || code == NC_DBLCLK || code == NC_DELETE;
    if (k == "COMBOBOX") return code == NC_SELCHANGE || code == NC_COMBO_SETFOCUS;
    // Labels, group boxes and scroll bars end here, so a message map entry for one of them is
    // reported as never sent.
    return false;
}

const DialogControl* find_control(const DialogTemplate& t, int id) {
    // The first match, as a pointer into the template, which is good only while the template's
    // list of controls is unchanged; null when the id is not there.
    for (const DialogControl& c : t.controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Every fault of a paged dialog over `parts` (its own template and those of
// its pages that exist, by id).
std::vector<std::string> PageLint(const PagedDialog& pd, const std::map<int, DialogTemplate>& parts) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& s) { faults.push_back("dialog " + std::to_string(pd.dialog) + ": " + s); };
    const auto own = parts.find(pd.dialog);
    if (own == parts.end()) {
        // Without the dialog's own template there is no frame to measure the pages against, so
        // nothing more is checked.
        fault("no template");
        return faults;
    }
    const DialogTemplate& dlg = own->second;
    // Null for a page that has no template. Such a page is passed over and not reported, here and
    // in the message map.
    auto part = [&](int id) -> const DialogTemplate* {
        auto it = parts.find(id);
        return it == parts.end() ? nullptr : &it->second;
    };

    // Collected before the main loop, because a place earlier in the list needs to know the pages
    // that later places show.
    std::vector<int> always;   // the pages shown all the time
    for (const PagePlace& place : pd.places)
        if (place.pages.size() == 1 && part(place.pages[0])) always.push_back(place.pages[0]);

    for (const PagePlace& place : pd.places) {
        const DialogControl* at = find_control(dlg, place.placeholder);
        if (!at) {
            fault("placeholder " + std::to_string(place.placeholder) + " is missing");
            // The area's corner comes from the placeholder, so without it none of the pages at
            // this place can be checked.
            continue;
        }
        // Corner plus size against the dialog's size. The left and top edges need no test here, as
        // the placeholder is itself a control that Lint keeps inside the dialog.
        if (at->x + place.width > dlg.width || at->y + place.height > dlg.height)
            fault("the page area at " + std::to_string(place.placeholder) + " runs out of the dialog");
        // The area is dressed up as a control so that overlap() can measure it. The placeholder is
        // left out because it lies in the area by design.
        for (const DialogControl& d : dlg.controls)
            if (d.id != place.placeholder && overlap(d, DialogControl{"", 0, "", 0, at->x, at->y, place.width, place.height, {}}))
                fault("the page area at " + std::to_string(place.placeholder) + " covers control " + name_of(d));
        for (const int page_id : place.pages) {
            const DialogTemplate* page = part(page_id);
            if (!page) continue;
            const std::string pname = "page " + std::to_string(page_id);
            for (const DialogControl& c : page->controls) {
                // A page's coordinates start at the area's corner, so they are compared with its
                // size alone. In an area 223 wide, a control at 180 may be at most 43 wide.
                if (c.x + c.width > place.width || c.y + c.height > place.height)
                    fault(pname + ": control " + name_of(c) + " lies outside the page area");
                // The page's controls become the dialog's own, so an id used twice among controls
                // shown together would no longer tell which one is meant. Ids of 0 or less are not
                // looked up and may repeat.
                if (c.id > 0 && find_control(dlg, c.id)) fault(pname + ": control " + name_of(c) + " has an id of the dialog's own");
                // Checked only against pages that are always shown: two pages that take turns at
                // one place may use the same ids.
                for (const int other : always)
                    if (other != page_id && c.id > 0 && find_control(*part(other), c.id))
                        fault(pname + ": control " + name_of(c) + " has an id of page " + std::to_string(other));
            }
            // Mnemonics: the dialog's, the pages always shown, and this one.
            if (place.pages.size() == 1 && page_id != place.pages[0]) continue;
            std::vector<const DialogTemplate*> shown = {&dlg};
            // part() cannot give null here, as only pages with a template were put in the list.
            for (const int other : always) shown.push_back(part(other));
            // A page that is always shown is in the list already; added again, each of its
            // mnemonics would clash with itself.
            if (std::find(always.begin(), always.end(), page_id) == always.end()) shown.push_back(page);
            // Begun anew for each page, so two pages that take turns may use the same key. A clash
            // between the dialog and an always shown page is therefore reported once for each page
            // that has a template.
            std::map<char, std::string> seen;
            for (const DialogTemplate* t : shown)
                for (const DialogControl& c : t->controls)
                    if (const char m = shows_contents(c) ? 0 : DialogMnemonic(c.text)) {
                        // Says which template the control is from, since an id alone may be on
                        // several pages.
                        const std::string who = (t == &dlg ? std::string("the dialog's ") : "page " + std::to_string(t->id) + "'s ") + name_of(c);
                        auto [it, fresh] = seen.emplace(m, who);
                        if (!fresh) fault("with " + pname + ": " + it->second + " and " + who + " share the mnemonic " + m);
                    }
        }
    }

    // The message map: each entry reaches a control of its own part that
    // sends its code, and no control of another part with its id sends it.
    std::vector<const DialogTemplate*> all_parts = {&dlg};
    // Pages from all places go in together, whether or not they are ever shown at the same time,
    // because the message map is checked across all of them.
    for (const PagePlace& place : pd.places)
        for (const int id : place.pages)
            if (const DialogTemplate* t = part(id)) all_parts.push_back(t);
    for (const SetupMapEntry& e : pd.map) {
        // Page 0 in an entry stands for the dialog's own template.
        const int home = e.page == 0 ? pd.dialog : e.page;
        const DialogTemplate* mine = part(home);
        // Both ends of the range belong to it, so an entry for a single control has the same id
        // twice.
        for (int id = e.first_id; id <= e.last_id; ++id) {
            const std::string what = "the entry for " + std::to_string(id) + " (code " + std::to_string(e.code) + ")";
            // When the entry's page has no template its own control cannot be checked, but the
            // controls of the other parts still are.
            if (mine) {
                const DialogControl* c = find_control(*mine, id);
                if (!c) fault(what + ": no such control on " + std::to_string(home));
                else if (!sends(*c, e.code)) fault(what + ": its " + c->kind + " never sends it");
            }
            for (const DialogTemplate* t : all_parts) {
                if (t->id == home) continue;
                const DialogControl* c = find_control(*t, id);
                // Sharing an id is fine as long as the other control does not send this code. An
                // entry for an edit's NC_CHANGE on one page is not disturbed by a combo box with
                // that id on another, but an edit there would set it off too.
                if (c && sends(*c, e.code))
                    fault(what + " of " + std::to_string(home) + " is reached by the " + c->kind + " of " +
                          std::to_string(t->id));
            }
        }
    }
    return faults;
}

std::map<int, DialogTemplate> parts_of(const PagedDialog& pd) {
    // Holds copies, so the tests may spoil them. Templates that do not exist are left out of the
    // map, which is how PageLint learns that a page is missing.
    std::map<int, DialogTemplate> parts;
    if (const DialogTemplate* t = FindDialogTemplate(pd.dialog)) parts[pd.dialog] = *t;
    for (const PagePlace& place : pd.places)
        for (const int id : place.pages)
            if (const DialogTemplate* t = FindDialogTemplate(id)) parts[id] = *t;
    return parts;
}

TEST(DialogTemplates, EveryPagedDialogPassesThePageLint) {
    for (const PagedDialog& pd : paged_dialogs()) {
        SCOPED_TRACE(pd.dialog);
        EXPECT_EQ(PageLint(pd, parts_of(pd)), std::vector<std::string>{});
    }
}

// The page lint on spoilt copies of the setup dialog with its strip and
// login script page: each spoils one thing.
TEST(DialogTemplates, ThePageLintCatchesEachFault) {
    const PagedDialog& setup = paged_dialogs().front();
    const std::map<int, DialogTemplate> base = parts_of(setup);
    // The cases reach into these three templates through at() and an unchecked search, so they
    // must be known to exist first.
    ASSERT_TRUE(base.count(IDD_SETUP) && base.count(IDD_PREVNEXT) && base.count(IDD_SETUP_SCRIPT));
    using Parts = std::map<int, DialogTemplate>;
    auto control = [](Parts& p, int t, int id) -> DialogControl& {
        // at() throws for a template that is not in the map, where operator[] would quietly add an
        // empty one.
        auto& cs = p.at(t).controls;
        return *std::find_if(cs.begin(), cs.end(), [&](const DialogControl& c) { return c.id == id; });
    };
    // A Modem Settings page of a few controls, whose ids are the script
    // page's too.
    auto modem = [](Parts& p, const char* kind_1050) {
        DialogTemplate m;
        // The id must be set by hand, because PageLint compares it with the entry's page to tell a
        // page from the others.
        m.id = IDD_SETUP_MODEM;
        // Both controls fit the page area of 223 by 176. On the script page 1050 is an edit and
        // 1056 a check box; the class given for 1050 here decides whether it sends the same code
        // as the script's edit.
        m.controls = {{"", 1050, kind_1050, WS_TABSTOP, 60, 20, 60, 13, {}},
                      {"", 1056, "COMBOBOX", WS_TABSTOP, 60, 40, 60, 13, {}}};
        // Takes the place of any Modem Settings page that was copied in, so the case does not
        // depend on the real one.
        p[IDD_SETUP_MODEM] = m;
    };
    struct Case {
        const char* name;
        // Gets the message map as well as the templates, as some faults lie in an entry and not in
        // a control.
        std::function<void(Parts&, std::vector<SetupMapEntry>&)> spoil;
        const char* fault;   // a part of the one fault expected; null: none
    };
    // The ids that clash come from the templates: 903 is a button of the setup dialog, 905 one of
    // the strip, template 1022. Both are given to control 1012 of the script page, which is number
    // 137.
    const Case cases[] = {
        {"a modem page whose combos share the script's ids", [&](Parts& p, auto&) { modem(p, "COMBOBOX"); }, nullptr},
        {"a modem page with an edit where the script's row has one", [&](Parts& p, auto&) { modem(p, "EDITTEXT"); },
         "the entry for 1050 (code 17) of 137 is reached by the EDITTEXT of 136"},
        {"a script control past the page area", [&](Parts& p, auto&) { control(p, 137, 1087).x = 180; },
         "1087 lies outside the page area"},
        {"a page control with the frame's id", [&](Parts& p, auto&) { control(p, 137, 1012).id = 903; },
         "has an id of the dialog's own"},
        {"a page control with the strip's id", [&](Parts& p, auto&) { control(p, 137, 1012).id = 905; },
         "has an id of page 1022"},
        {"a page's mnemonic that the strip has", [&](Parts& p, auto&) { control(p, 137, 1010).text = "&Next line"; },
         "share the mnemonic N"},
        {"the strip's mnemonic that the frame has", [&](Parts& p, auto&) { control(p, 1022, 906).text = "&Help"; },
         "share the mnemonic H"},
        {"an entry for a control that never sends its code",
         [](Parts&, auto& map) { map.push_back({NC_SELCHANGE, 1010, 1010, IDD_SETUP_SCRIPT, SetupHandler::insert_after}); },
         "its PUSHBUTTON never sends it"},
        {"an entry for a control its page lacks",
         [](Parts&, auto& map) { map.push_back({NC_CLICKED, 1013, 1013, IDD_SETUP_SCRIPT, SetupHandler::delete_statement}); },
         "no such control"},
        {"a frame placeholder moved so the page area covers OK", [&](Parts& p, auto&) { control(p, 102, 908).x = 100; },
         "covers control 902"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = base;
        // Copied as well, so that an entry added to the map does not stay in the shared table for
        // later cases.
        PagedDialog pd = setup;
        c.spoil(parts, pd.map);
        const std::vector<std::string> faults = PageLint(pd, parts);
        if (!c.fault) {
            EXPECT_EQ(faults, std::vector<std::string>{});
            continue;
        }
        // Not exactly one, as for Lint: a single change may show several times, like the strip's
        // mnemonic H, which clashes with the dialog's once for each page that has a template.
        ASSERT_FALSE(faults.empty());
        // Only the first fault is compared, so the expected one must come first. Page checks run
        // before the message map, so a changed control id is reported as a clash before any entry
        // that no longer finds its control.
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << testing::PrintToString(faults);
    }
}

}  // namespace
