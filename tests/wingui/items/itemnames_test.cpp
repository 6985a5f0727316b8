// Item names: the table of every named item id and resource class, read
// from a list kept beside the tests, against the names the program looks
// up in both directions; and the default label of every item id.
#include "wingui/items/itemnames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "wingui/items/resdata.h"

namespace {

struct Named {
    std::string name;
    std::string parent;   // classes only: the parent class's name, "-" none
};

std::ifstream data_file(const char* name) { return std::ifstream(std::string(OV_TEST_DATA_DIR) + "/wingui/" + name); }

std::map<int, Named> read_names() {
    std::map<int, Named> out;
    std::ifstream in = data_file("item_names.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        int id = 0;
        Named n;
        words >> id >> n.name >> n.parent;
        out[id] = n;
    }
    return out;
}

// The labels' list: an id, then the label in quotes with \r \n \" \\.
std::map<int, std::string> read_labels() {
    std::map<int, std::string> out;
    std::ifstream in = data_file("item_labels.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t open = line.find(" \"");
        EXPECT_NE(open, std::string::npos) << line;
        EXPECT_EQ(line.back(), '"') << line;
        if (open == std::string::npos) continue;
        std::string label;
        for (size_t i = open + 2; i + 1 < line.size(); ++i) {
            char c = line[i];
            if (c == '\\' && i + 2 < line.size()) {
                c = line[++i];
                c = c == 'r' ? '\r' : c == 'n' ? '\n' : c;
            }
            label.push_back(c);
        }
        out[std::stoi(line.substr(0, open))] = label;
    }
    return out;
}

TEST(ItemNames, EveryIdHasExactlyTheNameOfTheList) {
    const std::map<int, Named> want = read_names();
    ASSERT_EQ(want.size(), 615u + 48u);
    // Every id of both ranges, and the ids just outside them, named or not.
    for (int id = -1; id <= 1700; ++id) {
        SCOPED_TRACE(id);
        const auto it = want.find(id);
        const std::string name = it == want.end() ? "" : it->second.name;
        EXPECT_EQ(ItemResourceName(id), name);
        if (!name.empty()) {
            EXPECT_EQ(LookupResourceName(name), id);
        }
    }
    // The list the program walks is the same, in id order.
    auto w = want.begin();
    for (const ItemName* n = ItemNamesBegin(); n != ItemNamesEnd(); ++n, ++w) {
        ASSERT_NE(w, want.end());
        EXPECT_EQ(n->id, w->first);
        EXPECT_EQ(n->name, w->second.name);
    }
    EXPECT_EQ(w, want.end());
}

TEST(ItemNames, ClassesHangFromTheirParents) {
    const std::map<int, Named> want = read_names();
    for (int c = ITEM_ID_FIRST_CLASS; c <= ITEM_ID_LAST_CLASS; ++c) {
        SCOPED_TRACE(c);
        const std::string& parent = want.at(c).parent;
        EXPECT_EQ(ClassParent(c), parent == "-" ? 0 : LookupResourceName(parent));
    }
    EXPECT_EQ(ClassParent(ITEM_ID_FIRST_CLASS - 1), 0);
    EXPECT_EQ(ClassParent(12), 0);
}

TEST(ItemNames, EveryItemHasExactlyTheDefaultLabelOfTheList) {
    const std::map<int, std::string> want = read_labels();
    ASSERT_EQ(want.size(), 172u);
    const std::map<int, Named> names = read_names();
    for (int id = -1; id <= 1700; ++id) {
        SCOPED_TRACE(id);
        const auto it = want.find(id);
        EXPECT_EQ(ItemDefaultLabel(id), it == want.end() ? "" : it->second);
        // Only a named item has a label: a label no [ResourceData] entry
        // could reach would sit at an id no frame builds.
        if (it != want.end()) {
            EXPECT_EQ(names.count(id), 1u);
        }
    }
}

TEST(ItemNames, ANameMatchesOnlyAsSpelt) {
    struct Case {
        const char* name;
        int id;
    };
    const Case cases[] = {
        {"main-summaries-headers", 11}, {"List", RC_LIST},         {"list", -1},
        {"main-summaries-header", -1},  {"Main-summaries", -1},    {"main-summaries ", -1},
        {"", -1},                       {"about-aa-ok", 797},      {"FolderPane", RC_FOLDER_PANE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LookupResourceName(c.name), c.id);
    }
}

}  // namespace
