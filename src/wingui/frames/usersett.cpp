/*
 * Holds one user's profile settings in memory between loading and saving. The constructor fills
 * one slot per Key with its loaded and current text, parses the login script, and fetches the
 * password and hidden script texts from the password store. Getters and setters work on the
 * current texts through a few shared helpers for plain, enumerated, host:port and word-list
 * values. Save compares current with loaded, sends secrets to the store, writes the differences to
 * the profile and then makes the current state the new baseline. A set refusal_ keeps the stored
 * secrets and the script out of both loading and saving.
 */
#include "wingui/frames/usersett.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>

#include "platform/profile/profile.h"
#include "platform/qt/native.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/pwstore.h"
#include "wingui/frames/timezone.h"

// Each value is an index into both slots_ and the table in keys(), so a key added here needs its
// row at the same place there.
enum OUserSettings::Key : int {
    // Environment, in the order the keys are written.
    kHome, kFolder, kDetachDir, kTmpDir, kConnectMode, kMailHost, kMail, kPopOptions, kSmtpHost,
    kAddressBook, kOvHost, kMailQueue, kTz, kRealName, kPasswd, kUser, kOyncHost, kOyncOptions,
    // Modem Settings.
    kModemBrand, kPhoneNumber, kPort, kBaud, kParity, kDataBits, kStopBits, kHandshaking,
    kDialRetries, kTimeoutSeconds, kRedialDelaySeconds, kIOTimeoutSeconds, kTerminalEmulation,
    // Script Settings.
    kScriptTimeoutSeconds, kLogScriptExchange, kHostPrompt,
    // Stays last: its value is the number of keys and sizes the table and slots_.
    kKeyCount
};

namespace {

constexpr char env_section[] = "Environment";
constexpr char modem_section[] = "Modem Settings";
constexpr char script_section[] = "Script Settings";
constexpr char login_section[] = "Login Script";
constexpr char stored_mark[] = "stored";       // PASSWD: a password is in the store
constexpr char hidden_text_mark[] = "*";       // a hidden statement's text is in the store
constexpr int line_gap_limit = 10;             // missing LineN keys in a row that end the script

// The position of a text in `values` is the number that the enumerated getters and setters use, so
// reordering a list changes what those numbers mean to callers.
struct KeyInfo {
    const char* section;
    const char* name;
    std::vector<std::string_view> values;  // an enumeration's list; empty for other keys
};

// Built on the first call and shared afterwards. The section belongs to a key's identity:
// "TimeoutSeconds" stands both under the modem settings and under the script settings.
const std::array<KeyInfo, OUserSettings::kKeyCount>& keys() {
    static const std::array<KeyInfo, OUserSettings::kKeyCount> k{{
        {env_section, "HOME", {}},
        {env_section, "FOLDER", {}},
        {env_section, "DETACH_DIR", {}},
        {env_section, "TMPDIR", {}},
        {env_section, "CONNECTMODE", {"network", "serial"}},
        {env_section, "MAILHOST", {}},
        {env_section, "MAIL", {}},
        {env_section, "POP_OPTIONS", {}},
        {env_section, "SMTPHOST", {}},
        {env_section, "ADDRESS_BOOK", {}},
        {env_section, "OVHOST", {}},
        {env_section, "MAIL_QUEUE", {}},
        {env_section, "TZ", {}},
        {env_section, "REALNAME", {}},
        {env_section, "PASSWD", {}},
        {env_section, "USER", {}},
        {env_section, "OYNCHOST", {}},
        {env_section, "OYNC_OPTIONS", {}},
        {modem_section, "ModemBrand", {}},
        {modem_section, "PhoneNumber", {}},
        {modem_section, "Port", {"COM1", "COM2", "COM3", "COM4"}},
        {modem_section, "Baud",
         {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000",
          "128000"}},
        {modem_section, "Parity", {"None", "Even", "Odd", "Mark", "Space"}},
        {modem_section, "DataBits", {"8", "7", "6", "5", "4"}},
        {modem_section, "StopBits", {"1", "1.5", "2"}},
        {modem_section, "Handshaking", {"None", "XOn/XOff", "CTS/RTS", "Both"}},
        {modem_section, "DialRetries", {}},
        {modem_section, "TimeoutSeconds", {}},
        {modem_section, "RedialDelaySeconds", {}},
        {modem_section, "IOTimeoutSeconds", {}},
        {modem_section, "TerminalEmulation", {"Disabled", "TTY", "ANSI", "VT52", "VT100"}},
        {script_section, "TimeoutSeconds", {}},
        {script_section, "LogScriptExchange", {"Off", "On"}},
        {script_section, "HostPrompt", {}},
    }};
    return k;
}

// The cast matters: tolower is undefined for a negative char, which a byte of UTF-8 text can be.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool same_ci(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

bool is_separator(char c) { return c == ',' || c == ' '; }

// The words of a list with the separators in front of each.
struct Word {
    // Both are views into the list given to words_of, so that text must outlive the words.
    std::string_view sep, word;
};

// Splits at runs of commas and blanks: "a, b" gives "a" with nothing in front and "b" with ", " in
// front. Separators at the end of the list belong to no word and are dropped.
std::vector<Word> words_of(std::string_view list) {
    std::vector<Word> out;
    size_t i = 0;
    while (i < list.size()) {
        size_t s = i;
        while (i < list.size() && is_separator(list[i])) ++i;
        if (i == list.size()) break;
        size_t w = i;
        while (i < list.size() && !is_separator(list[i])) ++i;
        out.push_back({list.substr(s, w - s), list.substr(w, i - w)});
    }
    return out;
}

// Compares whole words, so "sync" is not found in "use_sync".
bool list_has(std::string_view list, std::string_view word) {
    for (const Word& w : words_of(list))
        if (same_ci(w.word, word)) return true;
    return false;
}

// The whole text must be the number: "12" gives 12, while "12x", " 12", an empty text and a value
// too large for int give nothing.
std::optional<int> parse_number(std::string_view v) {
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size() || v.empty()) return std::nullopt;
    return n;
}

void refuse_once(const std::string& path, const std::string& why) {
    // insert tells whether the entry is new, so a second settings object for the same file shows
    // no second box. The prefix keeps these entries apart from plain paths in the same set.
    if (!gui_state().unreadable_reported.insert("refused:" + path).second) return;
    native().message_box(gui_state().profile_box_owner, why, "Orvex 4.0 - Error",
                         MB_OK | MB_ICONSTOP);
}

// The name of a hidden statement's text in the password store. The number is that of its LineN
// key, so storing, looking up and clearing must agree on the numbering.
std::string line_item(int n) { return "Login Script Line" + std::to_string(n); }

}  // namespace

// Reads one LineN value word by word. "HideOff Send ATDT 555 CROn" gives hide false, action 0,
// text "ATDT 555" and cr true; the text may hold blanks because the CR word is taken from the end.
CStatement statement_parse(std::string_view v) {
    CStatement s;
    // Takes the text up to the next blank and moves v past that one blank; a further blank stays
    // in front of what is left.
    auto next_word = [&v]() {
        size_t b = v.find(' ');
        std::string_view w = v.substr(0, b);
        v = b == std::string_view::npos ? std::string_view{} : v.substr(b + 1);
        return w;
    };
    // The first word is used up whatever it is; an unknown one leaves hide unset, which the rest
    // of the code treats as not hidden.
    std::string_view hide = next_word();
    if (hide == "HideOn") s.hide = true;
    if (hide == "HideOff") s.hide = false;
    std::string_view action = next_word();
    static constexpr std::array<std::string_view, 4> actions{"Send", "Expect", "Prompt", "Pause"};
    for (size_t i = 0; i < actions.size(); ++i)
        if (action == actions[i]) s.action = static_cast<int>(i);
    // An unknown action word is kept so that statement_format can write it back as it stood.
    if (!s.action && action != "NoAction") s.action_word = std::string(action);
    // What is left is the text and the CR word, one blank between.
    size_t last = v.rfind(' ');
    // A last word other than the two CR words is part of the text and stays in v, with cr left
    // unset.
    std::string_view tail = last == std::string_view::npos ? v : v.substr(last + 1);
    if (tail == "CROn" || tail == "CROff") {
        s.cr = tail == "CROn";
        v = last == std::string_view::npos ? std::string_view{} : v.substr(0, last);
    }
    if (!v.empty()) s.text = std::string(v);
    return s;
}

// The reverse of statement_parse. The text is a parameter of its own so that Save can pass the
// mark for a hidden statement: one that sends with a CR becomes "HideOn Send * CROn". An unset
// hide or cr is written as Off.
std::string statement_format(const CStatement& s, std::string_view text) {
    static constexpr std::array<std::string_view, 4> actions{"Send", "Expect", "Prompt", "Pause"};
    std::string out = s.hide.value_or(false) ? "HideOn " : "HideOff ";
    if (s.action && *s.action >= 0 && *s.action < 4)
        out += actions[static_cast<size_t>(*s.action)];
    else
        out += s.action_word.empty() ? "NoAction" : s.action_word;
    out += " ";
    out += text;
    out += s.cr.value_or(false) ? " CROn" : " CROff";
    return out;
}

OUserSettings::OUserSettings(std::string file) : file_(std::move(file)), slots_(kKeyCount) {
    std::map<std::string, std::map<std::string, std::string>> sections;
    for (const char* name : {env_section, modem_section, script_section, login_section}) {
        ProfileSection s = profile_section(file_, name);
        // Reading stops at the first unreadable section, so the problem is reported once for these
        // four; the keys of that section and of those after it stay unset.
        if (s.status == ProfileSection::unreadable) {
            report_unreadable_profile(file_, name);
            break;
        }
        // Keys are kept in lower case, which lets find match any spelling. When a key occurs twice
        // in a section, the later entry wins.
        for (auto& [k, v] : s.entries) sections[name][lowered(k)] = v;
    }
    auto find = [&](const char* section, std::string_view key) -> std::optional<std::string> {
        auto s = sections.find(section);
        if (s == sections.end()) return std::nullopt;
        auto k = s->second.find(lowered(key));
        if (k == s->second.end()) return std::nullopt;
        return k->second;
    };
    for (int k = 0; k < kKeyCount; ++k) {
        const KeyInfo& info = keys()[static_cast<size_t>(k)];
        slots_[static_cast<size_t>(k)].loaded = find(info.section, info.name);
        // Starting equal means Save sees no difference until a setter changes the slot.
        slots_[static_cast<size_t>(k)].current = slots_[static_cast<size_t>(k)].loaded;
    }

    std::map<int, std::string> lines;
    // Gaps in the numbering are allowed: with Line1 and Line3 both are read, and each line found
    // starts the count of missing keys afresh. Ten missing in a row end the search.
    for (int n = 1, missing = 0; missing < line_gap_limit; ++n) {
        auto v = find(login_section, "Line" + std::to_string(n));
        if (!v) {
            ++missing;
            continue;
        }
        missing = 0;
        lines[n] = *v;
    }
    if (!fonts_->Load(file_)) report_unreadable_profile(file_, "Fonts");
    // Only a profile that points into the password store, by the password mark or by a hidden
    // statement, is put to the pw_profile_refusal check; for others refusal_ is not set here.
    bool secrets = raw(kPasswd) == stored_mark;
    for (const auto& [n, v] : lines) {
        script_.push_back(statement_parse(v));
        secrets = secrets || script_.back().hide.value_or(false);
    }
    if (secrets) refusal_ = pw_profile_refusal(file_);
    if (refusal_) refuse_once(file_, *refusal_);
    if (!refusal_) {
        if (raw(kPasswd) == stored_mark) password_ = pw_lookup(file_, "PASSWD");
        size_t i = 0;
        for (const auto& [n, v] : lines) {
            // script_ was filled from `lines` in the same order, so stepping i along with the map
            // pairs each statement with its line number, even where the numbers have gaps.
            CStatement& s = script_[i++];
            if (!s.hide.value_or(false)) continue;
            // Replaces the text read from the profile, normally just the mark, with what the store
            // gives for that line.
            s.text = pw_lookup(file_, line_item(n));
            // Save needs these numbers to clear the store items of statements that are no longer
            // hidden.
            loaded_hidden_.push_back(n);
        }
    } else {
        // Without the store the profile holds only the mark for these statements, and the mark
        // must not pass for their text.
        for (CStatement& s : script_)
            if (s.hide.value_or(false)) s.text.reset();
    }
    // The baselines are taken after the secrets have been filled in; taken earlier, each fetched
    // secret would look like a change by the user.
    loaded_password_ = password_;
    loaded_script_ = script_;
}

// Changes not yet saved are written when the object goes away. The result is dropped, so a caller
// that must know of a failure calls Save itself first.
OUserSettings::~OUserSettings() { (void)Save(); }

void OUserSettings::SetModified(bool m) {
    modified_ = m;
    // Clearing the flag also takes the present values as the baseline. Otherwise Save would still
    // find the script or the fonts changed and write them. Nothing goes to the file or the
    // password store here.
    if (m) return;
    for (Slot& s : slots_) s.loaded = s.current;
    loaded_password_ = password_;
    loaded_script_ = script_;
    if (fonts_) fonts_->MarkSaved();
}

bool OUserSettings::Save() {
    // Script and font changes are found by comparison, so they are saved even when no setter has
    // raised modified_.
    if (script_ != loaded_script_ || (fonts_ && fonts_->IsModified())) modified_ = true;
    // Settings without a file have nowhere to go, and that counts as success.
    if (!modified_ || file_.empty()) return true;
    const bool allow_file = gui_state().password_file_allowed;
    bool unstored = false;  // a secret no store would take
    // The password goes to its store before the mark that says so.
    if (!refusal_ && (password_ != loaded_password_ || raw(kPasswd) != slots_[kPasswd].loaded)) {
        // No PASSWD key means that storing is not wanted, so an item left from before is removed;
        // password_ itself stays in memory.
        if (!raw(kPasswd)) {
            pw_clear(file_, "PASSWD");
        } else if (password_ && !password_->empty()) {
            // The mark is written only when a store took the password. Otherwise the key stays
            // with an empty value, so the wish to store is kept although nothing is stored.
            bool stored = pw_store(file_, "PASSWD", *password_, allow_file) != PwWhere::none;
            slots_[kPasswd].current = stored ? stored_mark : "";
            unstored = unstored || !stored;
        } else {
            // Storing is wanted but there is no password: the old item goes, and the empty key
            // remains.
            pw_clear(file_, "PASSWD");
            slots_[kPasswd].current = "";
        }
    }
    std::vector<ProfileEdit> edits;
    for (int k = 0; k < kKeyCount; ++k) {
        const Slot& s = slots_[static_cast<size_t>(k)];
        // Unchanged keys make no edit, so a key that was unset at loading and stays unset is not
        // added to the file.
        if (s.current == s.loaded) continue;
        // Under a refusal the PASSWD key on file stays as it is, since its store was not touched
        // either.
        if (k == kPasswd && refusal_) continue;
        const KeyInfo& info = keys()[static_cast<size_t>(k)];
        edits.push_back({info.section, info.name, s.current});
    }
    std::vector<int> hidden;
    // A changed script is written anew as a whole. Its statements are numbered from 1 without
    // gaps, so a script read from Line1 and Line3 comes back as Line1 and Line2.
    if (script_ != loaded_script_ && !refusal_) {
        edits.push_back({login_section, std::nullopt, std::nullopt});
        int n = 0;
        for (const CStatement& s : script_) {
            bool hide = s.hide.value_or(false);
            if (!s.text && !hide) continue;  // a statement without a text is dropped
            // Counted only for statements that are kept, so the LineN key and the store item of
            // one statement get the same number.
            ++n;
            if (hide) {
                // pw_store stands before `unstored` in the condition on purpose: the other way
                // round, one failure would keep the later texts from being stored at all.
                if (s.text)
                    unstored = pw_store(file_, line_item(n), *s.text, allow_file) == PwWhere::none ||
                               unstored;
                hidden.push_back(n);
            }
            edits.push_back({login_section, "Line" + std::to_string(n),
                             statement_format(s, hide ? hidden_text_mark : *s.text)});
        }
        for (int old : loaded_hidden_)
            if (std::find(hidden.begin(), hidden.end(), old) == hidden.end())
                pw_clear(file_, line_item(old));
    }
    // The font changes join the same list, so one write covers all the changes to the profile.
    if (fonts_) {
        std::vector<ProfileEdit> font_edits = fonts_->PendingEdits();
        edits.insert(edits.end(), font_edits.begin(), font_edits.end());
    }
    if (unstored)
        native().message_box(gui_state().profile_box_owner,
                             "No keyring answers on the session bus, and no password file was "
                             "agreed to: the password is not stored.",
                             "Orvex 4.0 - Warning", MB_OK | MB_ICONEXCLAMATION);
    // On failure the baselines and modified_ stay as they are, so the next Save finds the same
    // differences and tries again.
    if (profile_write_all(file_, edits) != 0) return false;
    for (Slot& s : slots_) s.loaded = s.current;
    if (fonts_) fonts_->MarkSaved();
    loaded_password_ = password_;
    // Under a refusal the script was not written, so its baseline stays and the change still
    // counts as unsaved.
    if (script_ != loaded_script_ && !refusal_) {
        loaded_script_ = script_;
        loaded_hidden_ = hidden;
    }
    modified_ = false;
    return true;
}

// Drops every occurrence of the word, in any case, each with the separators in front of it: taking
// "init_check" out of "preserve, init_check, use_sync" leaves "preserve, use_sync".
std::string OUserSettings::RemoveWord(std::string_view list, std::string_view word) {
    std::vector<Word> words = words_of(list);
    bool found = false;
    for (const Word& w : words) found = found || same_ci(w.word, word);
    // A list without the word comes back unchanged, odd spacing included, so the setter sees no
    // change.
    if (!found) return std::string(list);
    std::string out;
    for (const Word& w : words) {
        if (same_ci(w.word, word)) continue;
        // The separators of the first word kept are left out, so removing the word at the front
        // leaves no comma there.
        if (!out.empty()) out += w.sep;
        out += w.word;
    }
    return out;
}

// Tells an absent key (unset) from a key with an empty value; str treats both as unset.
const std::optional<std::string>& OUserSettings::raw(Key k) const {
    return slots_[static_cast<size_t>(k)].current;
}

void OUserSettings::set_raw(Key k, std::optional<std::string> v) {
    Slot& s = slots_[static_cast<size_t>(k)];
    // Setting the same value again does not mark the settings modified.
    if (s.current == v) return;
    s.current = std::move(v);
    modified_ = true;
}

std::optional<std::string> OUserSettings::str(Key k) const {
    const auto& v = raw(k);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

void OUserSettings::set_str(Key k, std::optional<std::string> v) {
    if (v && v->empty()) v.reset();
    // Compares through str, so clearing a key that is present but empty leaves it as it is in the
    // file.
    if (str(k) == v) return;
    set_raw(k, std::move(v));
}

// Gives the position of the value in the key's list, ignoring case: a Baud of "9600" is 6. A value
// not in the list reads as unset, just like an absent key.
std::optional<int> OUserSettings::enumerated(Key k) const {
    const auto& v = raw(k);
    if (!v) return std::nullopt;
    // The modem brand has no list here; its value is the number itself.
    if (k == kModemBrand) return parse_number(*v);
    if (k == kTz) {
        // Ignores case, unlike tz_index, which compares exactly.
        for (int i = 0; i < tz_count; ++i)
            if (same_ci(tz_table_value(i), *v)) return i;
        return std::nullopt;
    }
    const auto& values = keys()[static_cast<size_t>(k)].values;
    for (size_t i = 0; i < values.size(); ++i)
        if (same_ci(values[i], *v)) return static_cast<int>(i);
    return std::nullopt;
}

void OUserSettings::set_enumerated(Key k, std::optional<int> v) {
    // A text outside the list reads as unset, so setting "unset" leaves it alone: a TZ of
    // "Europe/Berlin" survives a caller that passes back what GetTimeZone gave.
    if (enumerated(k) == v) return;
    std::optional<std::string> text;
    if (v) {
        // For a value outside the list `text` stays unset, and so does the key after it.
        const auto& values = keys()[static_cast<size_t>(k)].values;
        if (k == kModemBrand)
            text = std::to_string(*v);
        else if (k == kTz && *v >= 0 && *v < tz_count)
            text = std::string(tz_table_value(*v));
        else if (*v >= 0 && static_cast<size_t>(*v) < values.size())
            text = std::string(values[static_cast<size_t>(*v)]);
    }
    set_raw(k, std::move(text));
}

// Splits "host:port" at the first colon: "mailhost:110" gives "mailhost" and "110", while
// "mailhost" alone has no port.
std::optional<std::string> OUserSettings::host_part(Key k, bool port) const {
    const auto& v = raw(k);
    if (!v) return std::nullopt;
    size_t colon = v->find(':');
    if (colon == std::string::npos) {
        // OYNCHOST differs from the other host keys: when it is present but empty, both parts read
        // as an empty text instead of unset.
        if (port) return k == kOyncHost && v->empty() ? std::optional<std::string>("") : std::nullopt;
        if (v->empty() && k != kOyncHost) return std::nullopt;
        return v;
    }
    return port ? v->substr(colon + 1) : v->substr(0, colon);
}

void OUserSettings::set_host_part(Key k, bool port, const std::optional<std::string>& v) {
    auto given = [](std::optional<std::string> x) {
        return x && !x->empty() ? x : std::nullopt;
    };
    // The part not being set is taken from the present value, so changing the host keeps the port
    // and the other way round.
    std::optional<std::string> host = given(port ? host_part(k, false) : v);
    std::optional<std::string> prt = given(port ? v : host_part(k, true));
    // Unset and empty count as equal, so a caller that passes an empty field for a missing part
    // changes nothing.
    if (given(host_part(k, port)) == given(v)) return;
    // A port without a host keeps its place, so the host can follow.
    std::optional<std::string> joined;
    if (host && prt)
        joined = *host + ":" + *prt;
    else if (host)
        joined = host;
    else if (prt)
        joined = ":" + *prt;
    set_raw(k, std::move(joined));
}

// Three answers: unset when the key is absent, else whether its list holds the word.
std::optional<bool> OUserSettings::word_flag(Key k, std::string_view word) const {
    const auto& v = raw(k);
    if (!v) return std::nullopt;
    return list_has(*v, word);
}

void OUserSettings::set_word_flag(Key k, std::string_view word, bool present) {
    // An absent key reads as unset, which differs from false, so setting false on it goes on and
    // leaves the key present with an empty list.
    if (word_flag(k, word) == present) return;
    std::string v = raw(k).value_or("");
    // A word added to "preserve" gives "preserve, use_sync"; a list without words gets no comma in
    // front.
    if (present)
        v += (words_of(v).empty() ? "" : ", ") + std::string(word);
    else
        v = RemoveWord(v, word);
    set_raw(k, std::move(v));
}

// The getters and setters of the table's keys.
std::optional<int> OUserSettings::GetConnectMode() const { return enumerated(kConnectMode); }
void OUserSettings::SetConnectMode(std::optional<int> v) { set_enumerated(kConnectMode, v); }
std::optional<std::string> OUserSettings::GetDetachDir() const { return str(kDetachDir); }
void OUserSettings::SetDetachDir(std::optional<std::string> v) { set_str(kDetachDir, std::move(v)); }
std::optional<std::string> OUserSettings::GetFolder() const { return str(kFolder); }
void OUserSettings::SetFolder(std::optional<std::string> v) { set_str(kFolder, std::move(v)); }
std::optional<std::string> OUserSettings::GetHome() const { return str(kHome); }
void OUserSettings::SetHome(std::optional<std::string> v) { set_str(kHome, std::move(v)); }
std::optional<std::string> OUserSettings::GetTmpDir() const { return str(kTmpDir); }
void OUserSettings::SetTmpDir(std::optional<std::string> v) { set_str(kTmpDir, std::move(v)); }
std::optional<std::string> OUserSettings::GetMail() const { return str(kMail); }
void OUserSettings::SetMail(std::optional<std::string> v) { set_str(kMail, std::move(v)); }
std::optional<std::string> OUserSettings::GetMailQueue() const { return str(kMailQueue); }
void OUserSettings::SetMailQueue(std::optional<std::string> v) { set_str(kMailQueue, std::move(v)); }
std::optional<std::string> OUserSettings::GetPcHostName() const { return str(kOvHost); }
void OUserSettings::SetPcHostName(std::optional<std::string> v) { set_str(kOvHost, std::move(v)); }
std::optional<std::string> OUserSettings::GetRealName() const { return str(kRealName); }
void OUserSettings::SetRealName(std::optional<std::string> v) { set_str(kRealName, std::move(v)); }
std::optional<std::string> OUserSettings::GetUser() const { return str(kUser); }
void OUserSettings::SetUser(std::optional<std::string> v) { set_str(kUser, std::move(v)); }

// Host and port share the one MAILHOST value, so each setter rewrites it from both parts. The
// address book, SMTP and OYNC pairs below work the same way.
std::optional<std::string> OUserSettings::GetMailHost() const { return host_part(kMailHost, false); }
void OUserSettings::SetMailHost(const std::optional<std::string>& v) {
    set_host_part(kMailHost, false, v);
}
std::optional<std::string> OUserSettings::GetMailPort() const { return host_part(kMailHost, true); }
void OUserSettings::SetMailPort(const std::optional<std::string>& v) {
    set_host_part(kMailHost, true, v);
}
std::optional<std::string> OUserSettings::GetAddressBookHost() const { return host_part(kAddressBook, false); }
void OUserSettings::SetAddressBookHost(const std::optional<std::string>& v) {
    set_host_part(kAddressBook, false, v);
}
std::optional<std::string> OUserSettings::GetAddressBookPort() const { return host_part(kAddressBook, true); }
void OUserSettings::SetAddressBookPort(const std::optional<std::string>& v) {
    set_host_part(kAddressBook, true, v);
}
std::optional<std::string> OUserSettings::GetSmtpHost() const { return host_part(kSmtpHost, false); }
void OUserSettings::SetSmtpHost(const std::optional<std::string>& v) {
    set_host_part(kSmtpHost, false, v);
}
std::optional<std::string> OUserSettings::GetSmtpPort() const { return host_part(kSmtpHost, true); }
void OUserSettings::SetSmtpPort(const std::optional<std::string>& v) {
    set_host_part(kSmtpHost, true, v);
}
std::optional<std::string> OUserSettings::GetOyncHost() const { return host_part(kOyncHost, false); }
void OUserSettings::SetOyncHost(const std::optional<std::string>& v) {
    set_host_part(kOyncHost, false, v);
}
std::optional<std::string> OUserSettings::GetOyncPort() const { return host_part(kOyncHost, true); }
void OUserSettings::SetOyncPort(const std::optional<std::string>& v) {
    set_host_part(kOyncHost, true, v);
}

std::optional<int> OUserSettings::GetTimeZone() const { return enumerated(kTz); }
void OUserSettings::SetTimeZone(std::optional<int> v) { set_enumerated(kTz, v); }
// Gives the stored text even when it is a zone name outside the list, for which GetTimeZone
// answers unset.
std::optional<std::string> OUserSettings::GetTimeZoneText() const { return str(kTz); }

std::optional<bool> OUserSettings::GetPreserve() const { return word_flag(kPopOptions, "preserve"); }
void OUserSettings::SetPreserve(bool v) { set_word_flag(kPopOptions, "preserve", v); }
std::optional<bool> OUserSettings::GetInitCheck() const { return word_flag(kPopOptions, "init_check"); }
void OUserSettings::SetInitCheck(bool v) { set_word_flag(kPopOptions, "init_check", v); }
std::optional<bool> OUserSettings::GetUseSync() const { return word_flag(kPopOptions, "use_sync"); }
void OUserSettings::SetUseSync(bool v) { set_word_flag(kPopOptions, "use_sync", v); }
// The sense is turned round: the word "realname" in the list means false here, so the setter adds
// the word for false and removes it for true.
std::optional<bool> OUserSettings::GetSyncRealName() const {
    auto f = word_flag(kOyncOptions, "realname");
    if (!f) return std::nullopt;
    return !*f;
}
void OUserSettings::SetSyncRealName(bool v) { set_word_flag(kOyncOptions, "realname", !v); }
std::optional<bool> OUserSettings::GetSyncConfig() const { return word_flag(kOyncOptions, "config"); }
void OUserSettings::SetSyncConfig(bool v) { set_word_flag(kOyncOptions, "config", v); }
std::optional<bool> OUserSettings::GetSyncPrefs() const { return word_flag(kOyncOptions, "prefs"); }
void OUserSettings::SetSyncPrefs(bool v) { set_word_flag(kOyncOptions, "prefs", v); }

// Any PASSWD value counts as yes, an empty one too, so the answer is true or unset and never
// false.
std::optional<bool> OUserSettings::GetStorePassword() const {
    if (!raw(kPasswd)) return std::nullopt;
    return true;
}
void OUserSettings::SetStorePassword(std::optional<bool> v) {
    if (v.value_or(false) == raw(kPasswd).has_value()) return;
    if (!v.value_or(false)) {
        // The stored password itself is cleared later, in Save.
        set_raw(kPasswd, std::nullopt);
        return;
    }
    // Storing is asked for: the mark is made when the password is stored.
    const auto& loaded = slots_[kPasswd].loaded;
    // Going back to the loaded value means that switching storing off and on again leaves no
    // difference in this key. Without a loaded value the key is empty until Save makes the mark.
    set_raw(kPasswd, loaded ? *loaded : "");
}
// An empty password counts as none. The new one stays in memory until Save, which stores it only
// while the PASSWD key is present.
void OUserSettings::SetPassword(std::optional<std::string> v) {
    if (v && v->empty()) v.reset();
    if (password_ == v) return;
    password_ = std::move(v);
    modified_ = true;
}

std::optional<int> OUserSettings::GetModemBrand() const { return enumerated(kModemBrand); }
void OUserSettings::SetModemBrand(std::optional<int> v) { set_enumerated(kModemBrand, v); }
std::optional<std::string> OUserSettings::GetPhoneNumber() const { return str(kPhoneNumber); }
void OUserSettings::SetPhoneNumber(std::optional<std::string> v) { set_str(kPhoneNumber, std::move(v)); }
std::optional<int> OUserSettings::GetPort() const { return enumerated(kPort); }
void OUserSettings::SetPort(std::optional<int> v) { set_enumerated(kPort, v); }
std::optional<int> OUserSettings::GetBaud() const { return enumerated(kBaud); }
void OUserSettings::SetBaud(std::optional<int> v) { set_enumerated(kBaud, v); }
std::optional<int> OUserSettings::GetParity() const { return enumerated(kParity); }
void OUserSettings::SetParity(std::optional<int> v) { set_enumerated(kParity, v); }
// The number is a place in the list, not a count of bits: "8" is 0 and "7" is 1.
std::optional<int> OUserSettings::GetDataBits() const { return enumerated(kDataBits); }
void OUserSettings::SetDataBits(std::optional<int> v) { set_enumerated(kDataBits, v); }
std::optional<int> OUserSettings::GetStopBits() const { return enumerated(kStopBits); }
void OUserSettings::SetStopBits(std::optional<int> v) { set_enumerated(kStopBits, v); }
std::optional<int> OUserSettings::GetHandshaking() const { return enumerated(kHandshaking); }
void OUserSettings::SetHandshaking(std::optional<int> v) { set_enumerated(kHandshaking, v); }
// The retry count and the times below are kept as text; nothing here checks that they are numbers.
std::optional<std::string> OUserSettings::GetDialRetries() const { return str(kDialRetries); }
void OUserSettings::SetDialRetries(std::optional<std::string> v) { set_str(kDialRetries, std::move(v)); }
std::optional<std::string> OUserSettings::GetTimeoutSeconds() const { return str(kTimeoutSeconds); }
void OUserSettings::SetTimeoutSeconds(std::optional<std::string> v) { set_str(kTimeoutSeconds, std::move(v)); }
std::optional<std::string> OUserSettings::GetRedialDelaySeconds() const { return str(kRedialDelaySeconds); }
void OUserSettings::SetRedialDelaySeconds(std::optional<std::string> v) { set_str(kRedialDelaySeconds, std::move(v)); }
std::optional<std::string> OUserSettings::GetIOTimeoutSeconds() const { return str(kIOTimeoutSeconds); }
void OUserSettings::SetIOTimeoutSeconds(std::optional<std::string> v) { set_str(kIOTimeoutSeconds, std::move(v)); }
std::optional<int> OUserSettings::GetTerminalEmulation() const { return enumerated(kTerminalEmulation); }
void OUserSettings::SetTerminalEmulation(std::optional<int> v) { set_enumerated(kTerminalEmulation, v); }

std::optional<int> OUserSettings::GetLogScriptExchange() const { return enumerated(kLogScriptExchange); }
void OUserSettings::SetLogScriptExchange(std::optional<int> v) { set_enumerated(kLogScriptExchange, v); }
// A key of its own in the script section, apart from the modem's TimeoutSeconds of the same name.
std::optional<std::string> OUserSettings::GetScriptTimeoutSeconds() const { return str(kScriptTimeoutSeconds); }
void OUserSettings::SetScriptTimeoutSeconds(std::optional<std::string> v) { set_str(kScriptTimeoutSeconds, std::move(v)); }
std::optional<std::string> OUserSettings::GetHostPrompt() const { return str(kHostPrompt); }
void OUserSettings::SetHostPrompt(std::optional<std::string> v) { set_str(kHostPrompt, std::move(v)); }
