/*
 * Holds each font setting as a pair of optional texts, the one last read or saved and the current
 * one, and derives everything else from comparing them. Load fills both halves alike, SetByLabel
 * and Assign touch only the current half, and the pending edits are the settings whose halves
 * differ. A position in the settings table is also the position in values_, so the two are walked
 * together. ApplyToResources then passes the resulting descriptions on to the shared font cache
 * and resource records.
 */
#include "wingui/items/fontset.h"

#include <cctype>

#include "wingui/items/item_state.h"
#include "wingui/items/resdata.h"

namespace {

constexpr char fonts_section[] = "Fonts";

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool same_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int index_of_label(std::string_view label) {
    const auto& table = FontSettingsTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].label == label) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Rows are matched to values_ by position, so a new row needs FONT_SETTING_COUNT raised with it;
// too many rows fail to compile, while too few would leave blank ones at the end.
const std::array<FontSettingRow, FONT_SETTING_COUNT>& FontSettingsTable() {
    // "MS San Serif" is the default as it has always been spelled; the
    // window system takes the nearest face it has either way.
    static constexpr std::array<FontSettingRow, FONT_SETTING_COUNT> table{{
        {"main-summaries-headers", "Main Window - Column Titles", "MS San Serif.10", 11},
        {"List", "Main Window - Message Summaries", "Courier New.8", 1608},
        {"StatusBar", "Main Window - Status Bar Text", "MS Sans Serif.8", 1645},
        {"message-headers", "Message Headers Panel", "Courier New.9", 79},
        {"Text", "Messages, Output, and Text Pager", "Courier New.9", 1634},
        {"compose-body", "Compositions", "Courier New.9", 54},
        {"Screen", "Buttons, Attachment Panel Text", "MS Sans Serif.8b", 1628},
        {"custsort-sort-order-list", "Custom Sort List", "Courier New.9", 431},
        {"Toolbar", "Toolbar Text", "Courier New.7", 1644},
        {"toolbox-buttonpanel", "Toolbox Button Label Text", "Courier New.7", 441},
        {"MessageSummaries", "Summary Dialog Text", "Courier New.8", 1611},
    }};
    return table;
}

bool OFontSettings::Load(const std::string& path) {
    // The values are cleared before reading, so an unreadable file leaves defaults and not the
    // values of an earlier load; the object counts as loaded even then.
    values_ = {};
    loaded_ = true;
    const ProfileSection s = profile_section(path, fonts_section);
    if (s.status == ProfileSection::unreadable) return false;
    const auto& table = FontSettingsTable();
    for (size_t i = 0; i < table.size(); ++i) {
        for (const auto& [k, v] : s.entries) {
            if (!same_ci(k, table[i].key)) continue;
            // The first matching line wins: with "Text=A" followed by "text=B" the setting is A.
            values_[i].loaded = v;
            break;
        }
        values_[i].current = values_[i].loaded;
    }
    return true;
}

bool OFontSettings::IsModified() const {
    for (const Value& v : values_)
        if (v.current != v.loaded) return true;
    return false;
}

std::vector<ProfileEdit> OFontSettings::PendingEdits() const {
    std::vector<ProfileEdit> edits;
    const auto& table = FontSettingsTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (values_[i].current != values_[i].loaded)
            edits.push_back({fonts_section, std::string(table[i].key), values_[i].current});
    return edits;
}

void OFontSettings::MarkSaved() {
    for (Value& v : values_) v.loaded = v.current;
}

bool OFontSettings::Save(const std::string& path) {
    const std::vector<ProfileEdit> edits = PendingEdits();
    if (edits.empty()) return true;
    // After a failed write the loaded halves stay as they were, so the settings still count as
    // modified and a later Save produces the same edits.
    if (profile_write_all(path, edits) != 0) return false;
    MarkSaved();
    return true;
}

std::string OFontSettings::Description(int index) const {
    // A bad index throws std::out_of_range here, before the table is touched; a negative one
    // becomes a huge size_t and throws too.
    const Value& v = values_.at(static_cast<size_t>(index));
    // Text that is present but empty is returned as it is; only an absent key gives the default.
    if (v.current) return *v.current;
    return std::string(FontSettingsTable()[static_cast<size_t>(index)].description);
}

std::optional<std::string> OFontSettings::GetByLabel(std::string_view label) const {
    const int i = index_of_label(label);
    if (i < 0) return std::nullopt;
    return Description(i);
}

bool OFontSettings::SetByLabel(std::string_view label, std::string_view description) {
    const int i = index_of_label(label);
    if (i < 0) return false;
    // The comparison is with the effective description: giving "Toolbar Text" its default "Courier
    // New.7" while the key is absent leaves it absent, and nothing is to be saved.
    if (Description(i) != description) values_[static_cast<size_t>(i)].current = std::string(description);
    return true;
}

int OFontSettings::GetIdByLabel(std::string_view label) const {
    const int i = index_of_label(label);
    return i < 0 ? 0 : FontSettingsTable()[static_cast<size_t>(i)].id;
}

void OFontSettings::Assign(const OFontSettings& other) {
    for (size_t i = 0; i < values_.size(); ++i) {
        const int n = static_cast<int>(i);
        // An absent key of the other stays absent here: the default
        // follows the program, not a copy of it.
        if (Description(n) != other.Description(n)) values_[i].current = other.values_[i].current;
    }
}

void OFontSettings::ApplyToResources() const {
    ItemState& st = item_state();
    const auto& table = FontSettingsTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (ItemResources* r = st.resource_data.Get(table[i].id)) {
            // Equal descriptions share one cache index, as the four settings with the default
            // "Courier New.9" do.
            r->font_index = st.fonts.FindOrAdd(Description(static_cast<int>(i)));
            r->font_assigned = true;
        }
}

void OFontSettings::ApplyToControls(NativeWnd list) const {
    std::vector<std::string> labels;
    // Table order makes a line's position in the list usable as the index for Description.
    for (const FontSettingRow& row : FontSettingsTable()) labels.emplace_back(row.label);
    native().list_set_items(list, labels);
}
