#pragma once
// The dial-up link's questions and boxes in windows: the answer to a
// Prompt statement of the login script, the "Connecting ..." box that lets
// the user stop the dialling, the box that reports an Expect statement that
// timed out, and the terminal window that shows the line.  dialup_install
// hands them to the link (custom/serial_link.h) in place of the terminal's
// questions.

#include <string>

#include "platform/qt/native.h"
#include "wingui/items/dlgtmpl.h"

class OTerminalWnd;

// The answer to a Prompt statement: `prompt` shown above the field, typed
// blind (asterisks) when `hide` is set.  902 with `answer` (at most 128
// characters), or ID_CANCEL.
class OScriptPromptDlg : public ODialog {
public:
    OScriptPromptDlg();

    static constexpr int TEMPLATE_ID = 100;
    // The field that shows what is typed, put in place of the blind one.
    static constexpr int PLAIN_PAGE_ID = 1001;
    static constexpr int ID_PROMPT = 1197;
    static constexpr int ID_ANSWER = 1083;
    static constexpr int ID_GO = 902;
    static constexpr size_t kMaxAnswer = 128;

    std::string answer;
    std::string prompt;
    bool hide = false;

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
};

// "Orvex Login has timed out after N seconds awaiting the expect string":
// 902 goes on with the next statement, 903 (Cancel, Escape) abandons the
// login.
class OScriptTimeoutDlg : public ODialog {
public:
    explicit OScriptTimeoutDlg(NativeWnd owner);

    static constexpr int TEMPLATE_ID = 145;
    static constexpr int ID_SECONDS = 1199;
    static constexpr int ID_EXPECT = 1200;
    static constexpr int ID_GO = 902;
    static constexpr int ID_ABANDON = 903;

    std::string seconds;
    std::string expect;

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnCancel() override { EndDialog(ID_ABANDON); }
};

// The modeless "Connecting ..." box, over the terminal window, centred on
// the desktop.  Its button (903, also Return and Escape) stops the dialling:
// "unset connected" in the current frame, or with no frame yet the line
// is hung up directly.  Closing it takes only the box away.
class ODialupDlg final : public NativeEvents {
public:
    explicit ODialupDlg(NativeWnd owner);
    ~ODialupDlg();
    ODialupDlg(const ODialupDlg&) = delete;
    ODialupDlg& operator=(const ODialupDlg&) = delete;

    static constexpr int TEMPLATE_ID = 138;
    static constexpr int ID_STOP = 903;

    [[nodiscard]] NativeWnd Wnd() const { return wnd_; }
    [[nodiscard]] NativeWnd Control(int id) const;
    // Takes the box away (nothing when it is gone).
    void Close();
    void OnCancel();

protected:
    bool on_command(int id, int code, NativeWnd from) override;
    bool on_key(const NativeKey& key, NativeWnd target) override;
    void on_close() override { Close(); }
    void on_destroy() override { wnd_ = 0; }

private:
    NativeWnd wnd_ = 0;
};

// The terminal window of the session, made when the link first needs it.
OTerminalWnd& dialup_terminal();
// Sets the link's questions and window hooks to the windows above.
void dialup_install();
// Destroys the terminal window and its box (at the end of the session).
void dialup_close_windows();
