#pragma once
// The user's font settings: eleven fonts, each named by a key of the
// profile section "Fonts" and a label the setup dialog shows, and each for
// one item or resource class.  A setting's value is a font description
// (gdicache.h); a key the profile lacks has the setting's default.
//
// A setting is the text that was read until it is changed: a description
// the reader makes nothing of is kept, and written back, as it stands.
// Reading changes nothing; saving writes only the settings whose values
// changed, and the other lines of the profile (keys of "Fonts" that are
// no setting's among them) stay as they were.
//
// A setting's font reaches the screen through the resource records: at
// start-up (and after the setup dialog changes the fonts) ApplyToResources
// puts each setting's font into the record of its id, and an item uses it
// only when [ResourceData] gave that record a "font" key.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/qt/native.h"

struct FontSettingRow {
    std::string_view key;           // in section "Fonts": the resource name of `id`
    std::string_view label;         // what the setup dialog lists
    std::string_view description;   // the default
    int id;                         // item or resource class id
};
inline constexpr int FONT_SETTING_COUNT = 11;
// The settings, in the order the setup dialog lists them.
[[nodiscard]] const std::array<FontSettingRow, FONT_SETTING_COUNT>& FontSettingsTable();

class OFontSettings {
public:
    // Every setting at its default; nothing loaded.
    OFontSettings() = default;

    // Reads the settings from section "Fonts" of the profile at `path`
    // (keys compare case-blind); a missing file or key leaves the
    // default.  False when the file exists but cannot be read (the
    // settings then are the defaults).  Changes nothing to be saved.
    bool Load(const std::string& path);
    [[nodiscard]] bool IsLoaded() const { return loaded_; }

    // Whether a setting differs from what was read (or last saved).
    [[nodiscard]] bool IsModified() const;
    // The profile writes that save the changed settings (none when nothing
    // changed), for a caller that writes its other sections with them;
    // MarkSaved() after they were written.
    [[nodiscard]] std::vector<ProfileEdit> PendingEdits() const;
    void MarkSaved();
    // Writes the changed settings to `path`; true when nothing needed
    // writing or it was written.
    bool Save(const std::string& path);

    // The description of the setting of that label (exact); nothing when
    // no setting has it.
    [[nodiscard]] std::optional<std::string> GetByLabel(std::string_view label) const;
    // Sets it; false when no setting has the label.  The description the
    // setting has already changes nothing.
    bool SetByLabel(std::string_view label, std::string_view description);
    // The id of the setting of that label; 0 when none.
    [[nodiscard]] int GetIdByLabel(std::string_view label) const;
    // The description of setting `index` (table order).
    [[nodiscard]] std::string Description(int index) const;

    // Takes the other's values (as changes of this one's).
    void Assign(const OFontSettings& other);
    // Enters each setting's description into the font cache and gives its
    // index to the resource data record of the setting's id, where there is
    // one; the records' masks stay as they are.
    void ApplyToResources() const;
    // Puts the labels, in table order, into the list `list`.
    void ApplyToControls(NativeWnd list) const;

private:
    struct Value {
        std::optional<std::string> loaded;    // as read (or last saved)
        std::optional<std::string> current;   // nothing: the key is absent
    };
    std::array<Value, FONT_SETTING_COUNT> values_{};
    bool loaded_ = false;
};
