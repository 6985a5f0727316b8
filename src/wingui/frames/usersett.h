#pragma once
// One user's profile file in memory: the connection, directory and host
// settings of its section "Environment", the modem of "Modem Settings",
// the dial-up script options of "Script Settings", the dial-up login
// script of "Login Script" and the font settings of "Fonts" (fontset.h).
//
// A setting is present or absent; nothing inside stands for "absent".  An
// enumerated setting reads as the index of its value in the setting's list
// (names compared case-blind), or as nothing when the key is absent or holds
// a value the list does not know; such a value (a Baud of 115200, a device
// path as the Port) is kept as it was written and goes back unchanged.
//
// Reading does not mark the settings changed, and a setter that gives a
// setting the value it has changes nothing.  Save() (and the destructor)
// writes only the keys whose values changed, in one replacement of the
// file; every other line of the profile stays as it was.
//
// Passwords are not kept in the profile: PASSWD says only that one is
// stored ("stored"; empty when the user asked for storing but none was
// given), and the password and the texts of hidden login-script lines live
// in the password store (pwstore.h).  A profile that says it holds such a
// secret and can be read by group or others is refused: its secrets are
// neither read nor stored, and the reason is shown once.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/fontset.h"

// One statement of the dial-up login script.  Its profile form is four
// fields joined by single blanks: "HideOn" or "HideOff", the action
// ("Send", "Expect", "Prompt", "Pause"; "NoAction" for none), the text
// (blanks and any words included), "CROn" or "CROff".
struct CStatement {
    enum Action { Send = 0, Expect = 1, Prompt = 2, Pause = 3 };
    std::optional<bool> hide;         // the text is secret (a password)
    std::optional<int> action;        // an Action; nothing for none or an unknown word
    std::string action_word;          // an unknown action word as read, written back as it was
    std::optional<std::string> text;  // nothing: the statement has no text
    std::optional<bool> cr;           // a carriage return follows the text
    friend bool operator==(const CStatement&, const CStatement&) = default;
};
using CScriptList = std::vector<CStatement>;

// Reads a statement by position: the first word is the hide flag, the
// second the action, the last the CR flag when it is "CROn" or "CROff" (else
// the text runs to the end and the flag is absent); the text is what lies
// between, exactly, so a text holding "Send" or "CROn" reads as itself.
[[nodiscard]] CStatement statement_parse(std::string_view line);
// The profile form; `text` stands for the statement's text (a hidden one
// is written as a mark, not as itself).
[[nodiscard]] std::string statement_format(const CStatement& s, std::string_view text);

class OUserSettings {
public:
    // Reads the profile at `file`; a missing file gives absent settings, an
    // unreadable one too (said once).  The object is complete either way.
    explicit OUserSettings(std::string file);
    // Save() when changed.
    virtual ~OUserSettings();
    OUserSettings(const OUserSettings&) = delete;
    OUserSettings& operator=(const OUserSettings&) = delete;

    // Writes the changed keys back (the password to its store); true when
    // nothing needed writing or all was written.  Clears the changed flag
    // when it succeeds.
    bool Save();

    [[nodiscard]] bool IsModified() const {
        return modified_ || script_ != loaded_script_ || (fonts_ && fonts_->IsModified());
    }
    // false makes Save() and the destructor write nothing: what the object
    // holds now (keys, password, login script, fonts) counts as written.
    void SetModified(bool m);
    [[nodiscard]] const std::string& GetFileName() const { return file_; }
    // Another file for Save(); changes nothing else.
    void SetFileName(std::string f) { file_ = std::move(f); }
    // Why the profile's stored secrets are not used; nothing when they are.
    [[nodiscard]] const std::optional<std::string>& GetRefusal() const { return refusal_; }

    // Removes every occurrence of `word` from the list `list` (words
    // separated by commas and blanks), compared as whole words without
    // regard to case; the other words keep their spelling and the separator
    // in front of them.
    static std::string RemoveWord(std::string_view list, std::string_view word);

    // Section Environment.
    std::optional<int> GetConnectMode() const;  // 0 network, 1 serial
    void SetConnectMode(std::optional<int> v);
    std::optional<std::string> GetDetachDir() const;
    void SetDetachDir(std::optional<std::string> v);
    std::optional<std::string> GetFolder() const;
    void SetFolder(std::optional<std::string> v);
    std::optional<std::string> GetHome() const;
    void SetHome(std::optional<std::string> v);
    std::optional<std::string> GetTmpDir() const;
    void SetTmpDir(std::optional<std::string> v);
    std::optional<std::string> GetMail() const;
    void SetMail(std::optional<std::string> v);
    std::optional<std::string> GetMailQueue() const;
    void SetMailQueue(std::optional<std::string> v);
    std::optional<std::string> GetPcHostName() const;  // OVHOST
    void SetPcHostName(std::optional<std::string> v);
    std::optional<std::string> GetRealName() const;
    void SetRealName(std::optional<std::string> v);
    std::optional<std::string> GetUser() const;
    void SetUser(std::optional<std::string> v);

    // "host" or "host:port" keys: MAILHOST, ADDRESS_BOOK, SMTPHOST, OYNCHOST.
    std::optional<std::string> GetMailHost() const;
    void SetMailHost(const std::optional<std::string>& v);
    std::optional<std::string> GetMailPort() const;
    void SetMailPort(const std::optional<std::string>& v);
    std::optional<std::string> GetAddressBookHost() const;
    void SetAddressBookHost(const std::optional<std::string>& v);
    std::optional<std::string> GetAddressBookPort() const;
    void SetAddressBookPort(const std::optional<std::string>& v);
    std::optional<std::string> GetSmtpHost() const;
    void SetSmtpHost(const std::optional<std::string>& v);
    std::optional<std::string> GetSmtpPort() const;
    void SetSmtpPort(const std::optional<std::string>& v);
    std::optional<std::string> GetOyncHost() const;
    void SetOyncHost(const std::optional<std::string>& v);
    std::optional<std::string> GetOyncPort() const;
    void SetOyncPort(const std::optional<std::string>& v);

    // The zone list's index (timezone.h); a stored value not in the list
    // reads as nothing and is kept.
    std::optional<int> GetTimeZone() const;
    void SetTimeZone(std::optional<int> v);
    // TZ as stored, for the environment (tz_env_value).
    std::optional<std::string> GetTimeZoneText() const;

    // Words of POP_OPTIONS and OYNC_OPTIONS; nothing while the key is absent.
    std::optional<bool> GetPreserve() const;
    void SetPreserve(bool v);
    std::optional<bool> GetInitCheck() const;
    void SetInitCheck(bool v);
    std::optional<bool> GetUseSync() const;
    void SetUseSync(bool v);
    std::optional<bool> GetSyncRealName() const;  // true when "realname" is not there
    void SetSyncRealName(bool v);
    std::optional<bool> GetSyncConfig() const;
    void SetSyncConfig(bool v);
    std::optional<bool> GetSyncPrefs() const;
    void SetSyncPrefs(bool v);

    // PASSWD: whether a password is kept, and the password.
    std::optional<bool> GetStorePassword() const;
    void SetStorePassword(std::optional<bool> v);
    std::optional<std::string> GetPassword() const { return password_; }
    void SetPassword(std::optional<std::string> v);

    // Section Modem Settings.
    std::optional<int> GetModemBrand() const;
    void SetModemBrand(std::optional<int> v);
    std::optional<std::string> GetPhoneNumber() const;
    void SetPhoneNumber(std::optional<std::string> v);
    std::optional<int> GetPort() const;  // COM1 .. COM4
    void SetPort(std::optional<int> v);
    std::optional<int> GetBaud() const;
    void SetBaud(std::optional<int> v);
    std::optional<int> GetParity() const;
    void SetParity(std::optional<int> v);
    std::optional<int> GetDataBits() const;
    void SetDataBits(std::optional<int> v);
    std::optional<int> GetStopBits() const;
    void SetStopBits(std::optional<int> v);
    std::optional<int> GetHandshaking() const;
    void SetHandshaking(std::optional<int> v);
    std::optional<std::string> GetDialRetries() const;
    void SetDialRetries(std::optional<std::string> v);
    std::optional<std::string> GetTimeoutSeconds() const;
    void SetTimeoutSeconds(std::optional<std::string> v);
    std::optional<std::string> GetRedialDelaySeconds() const;
    void SetRedialDelaySeconds(std::optional<std::string> v);
    std::optional<std::string> GetIOTimeoutSeconds() const;
    void SetIOTimeoutSeconds(std::optional<std::string> v);
    std::optional<int> GetTerminalEmulation() const;
    void SetTerminalEmulation(std::optional<int> v);

    // Section Script Settings.
    std::optional<int> GetLogScriptExchange() const;  // 0 Off, 1 On
    void SetLogScriptExchange(std::optional<int> v);
    std::optional<std::string> GetScriptTimeoutSeconds() const;
    void SetScriptTimeoutSeconds(std::optional<std::string> v);
    std::optional<std::string> GetHostPrompt() const;
    void SetHostPrompt(std::optional<std::string> v);

    // The login script; a change of the list through this reference is
    // written back as a whole new section.
    CScriptList& GetLoginScript() { return script_; }
    [[nodiscard]] const CScriptList& GetLoginScript() const { return script_; }

    // The font settings, read with the rest; a change of them is written
    // back as the script's is.  Null after ReleaseFonts().
    [[nodiscard]] OFontSettings* GetFonts() { return fonts_.get(); }
    // Drops the font settings: Save() then writes no fonts (a second copy
    // of the settings that is not to overwrite them).
    void ReleaseFonts() { fonts_.reset(); }

    // The keys, in the order they are written (internal, and for tests).
    enum Key : int;

private:
    struct Slot {
        std::optional<std::string> loaded;   // as read from the file
        std::optional<std::string> current;  // what Save() makes of it
    };

    [[nodiscard]] const std::optional<std::string>& raw(Key k) const;
    void set_raw(Key k, std::optional<std::string> v);
    std::optional<std::string> str(Key k) const;
    void set_str(Key k, std::optional<std::string> v);
    std::optional<int> enumerated(Key k) const;
    void set_enumerated(Key k, std::optional<int> v);
    std::optional<std::string> host_part(Key k, bool port) const;
    void set_host_part(Key k, bool port, const std::optional<std::string>& v);
    std::optional<bool> word_flag(Key k, std::string_view word) const;
    void set_word_flag(Key k, std::string_view word, bool present);

    std::string file_;
    bool modified_ = false;
    std::optional<std::string> refusal_;
    std::vector<Slot> slots_;
    std::optional<std::string> password_, loaded_password_;
    CScriptList script_, loaded_script_;
    std::unique_ptr<OFontSettings> fonts_ = std::make_unique<OFontSettings>();
    std::vector<int> loaded_hidden_;  // line numbers whose texts are in the store
};
