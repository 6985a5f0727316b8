// The setup dialog's names: the time-zone page's lines, the modem list
// file's modems, and the base a user's name gives the user's directory and
// profile file.

#include <string>
#include <string_view>
#include <vector>

#include "wingui/frames/timezone.h"
#include "wingui/windows/setupdlg.h"

namespace {

// The places of the time-zone list, a pair of lines (standard and daylight
// saving) each; the zones' texts are the settings' own values.
constexpr const char* kZonePlaces[] = {
    "Alaska; Yukon",
    "Atlantic Canada; C. Brazil",
    "Azores; Cape Verde Islands",
    "C. Australia; Adelaide; Darwin",
    "C. Pacific; Solomon Is; New Caledonia",
    "C. U.S./Canada; Mexico City; Honduras",
    "Chatham Island; New Zealand",
    "Eastern Australia; Guam; Vladivostok",
    "Eastern U.S./Canada; Colombia",
    "Finland; Greece; E. Europe; Israel",
    "Gorki; Volgograd; Abu Dhabi; Oman",
    "Greenland; East Brazil",
    "Hawaii; Aleutian",
    "India",
    "Iran",
    "Japan; Korea",
    "Kabul; Afghanistan",
    "Mid-Atlantic; Falklands",
    "Midway; Samoa; Bering Straits",
    "Mountain U.S./Canada; Arizona",
    "New Zland;Enewetak;Kwajalein;Dateline",
    "Norw;Fr;Berln;Madrd;Stkhlm;Rom;W.Eur",
    "Pacific U.S./Canada; Yukon; Tijuana",
    "Pakistan; Sverdlovsk; West Asia",
    "Saudi Arabia; Iraq; Kuwait",
    "South Africa",
    "St. John's, Newfoundland",
    "Suriname (Dutch Guiana)",
    "Taiwan; Beijing; Hong Kong; Singapore",
    "Tashkent; USSR; C. Asia",
    "Thailand; Jakarta; Hanoi",
    "Turkey; Moscow; St. Petersburg",
    nullptr,   // the two lines of the United Kingdom, whole below
    "Western Australia",
};

}  // namespace

std::vector<std::string> SetupTimeZoneLines() {
    std::vector<std::string> lines;
    lines.reserve(tz_count);
    for (int i = 0; i < tz_count; ++i) {
        const char* places = kZonePlaces[i / 2];
        const std::string zone(tz_table_value(i));
        if (!places)
            lines.push_back(i == 64 ? "United Kingdom, British Summer Time (" + zone + ")"
                                    : "United Kingdom; Coordinated Universal Time (" + zone + ")");
        else
            lines.push_back(std::string(places) + (i % 2 == 0 ? " (" : "*(") + zone + ")");
    }
    return lines;
}

std::vector<std::string> ModemListNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        names.emplace_back(line.substr(0, line.find('\t')));
    }
    return names;
}

std::optional<std::string> SafeBaseName(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
        name.find_first_not_of('.') == std::string_view::npos)
        return std::nullopt;
    // The name is also the key of its profile in [Users].
    for (unsigned char c : name)
        if (c == '=' || c < 0x20 || c == 0x7f) return std::nullopt;
    std::string base;
    for (char c : name.substr(0, 8)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        base += plain ? c : '_';
    }
    // No hidden file, no name an option could be read from.
    if (base[0] == '.' || base[0] == '-') base[0] = '_';
    return base;
}

bool ValidPathName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}
