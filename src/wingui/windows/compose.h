#pragma once
// The compose window: the frame in which the user writes a message.
//
// Unlike the other windows, which run command lines, a compose window is
// bound to one engine Composition and calls the engine's composition
// functions itself.  It copies its header fields and body into the
// composition before the engine acts on it (StoreComposition), reloads
// them after the engine changed it (ReloadComposition), and drives
// sending, aborting and dead letters.  The engine reaches it through the
// front end's compose hooks: compose_open when a composition is started in
// the windows, compose_escape for each compose escape, compose_refresh
// after the engine carried one out.
//
// The body's text is the composition's edit file, which the engine has
// closed before the window gets it.  Writing it back never happens under
// an open engine stream: the stream is closed first, the text written to a
// new file beside the edit file and renamed over it; the engine then
// reopens the file.  When the file cannot be read again, the window keeps
// the text and the composition: nothing is thrown away unless the user
// says so, and a dead letter is offered whatever autodismiss and nosave
// say.
//
// At most five compose windows hold a composition at once; each takes one
// of five slots and is titled Compose1 to Compose5 by its slot.  A window
// left without a composition (after a send that neither dismissed nor
// iconified it) is used again for the next one.
//
// The window's attachments are the composition's: its attachment area
// shows them, and files dropped on a bound window (or added through the
// Attachments dialog) are attached to it.

#include <optional>
#include <string>
#include <vector>

#include "wingui/items/dlgtmpl.h"
#include "wingui/windows/attach.h"

struct Composition;
struct callback_record;
class OHeaderPrompt;
class OLabelText;
class OWinEdit;

// The frame's resource id.
inline constexpr int COMPOSE_RESOURCE = 25;
// The most compose windows that hold a composition at once.
inline constexpr int COMPOSE_FRAME_LIMIT = 5;

class OComposeFrame : public OAttachFrame {
public:
    OComposeFrame();
    ~OComposeFrame() override;

    // Binds the composition (its edit file complete and closed, the
    // composition suspended) and shows it.
    void Start(Composition& c);
    [[nodiscard]] Composition* GetComposition() const { return comp; }
    // Whether the window holds a composition the engine still has (one the
    // engine ended on its own leaves the window idle).
    [[nodiscard]] bool IsBound();

    // What the compose escapes and the window's commands do.
    // 0 sent or queued, -1 not sent (the window stays bound, or the user
    // ended the composition through the Close Options).
    int Send();
    // The fields and the body into the composition and its edit file: 1,
    // or 0 when they could not be stored (the window keeps its text and
    // the user was asked what to do; "Message not sent." was printed).
    int StoreComposition();
    // Mode 0 asks "Abort Message?" and about the dead letter, mode 1 the
    // Close Options.  The answer code: 2 No or Cancel of the Close
    // Options, 4 Cancel of the dead-letter question, the result of Send
    // for "Send Letter", 1 when the composition was ended.
    int Close(int mode);
    void FocusHeaderField(int n);
    void FocusFirstEmptyField() override;
    // The file into the body at the caret; false when it could not be read.
    bool InsertFile(const std::string& path);
    // The body into the file (a new file renamed over it): false when it
    // could not be written; the old file then stays.
    bool WriteBodyToFile(const std::string& path);
    void EditExternal() {}
    void ReloadComposition();

    void LoadBody();
    // The body into the edit file (see the unit): false when it could not
    // be written; the edit file is then as it was.
    bool StoreBody();
    void LoadHeaderFields();
    void StoreHeaderFields();
    // The header fields, the body and the attachment area take input, and
    // files may be dropped on the window, or none of them.
    void EnableEditing(bool on);

    // The attachments, over the composition's list.  A file is attached
    // with the type of its extension and that type's encoding, where the
    // attachment types know them; the engine chooses the rest.  Nothing is
    // reported here: the caller tells the user why a file was not added.
    AddAttachmentResult AddAttachmentFile(const std::string& path, AttachmentInfo& info) override;
    void UpdateAttachment(AttachmentInfo& info) override;
    // An empty type in `info` leaves the record's type as it is.
    void GetAttachmentInfo(int position, AttachmentInfo& info) override;
    [[nodiscard]] std::vector<std::string> GetTypeList() override;
    [[nodiscard]] std::vector<std::string> GetEncodingList() override;
    void RemoveAttachment(const std::string& number) override;
    void SetAttachmentInfo(int n, AttachmentInfo& info) override;
    [[nodiscard]] attach_rec* GetAttachmentList() override;
    [[nodiscard]] bool IsReadOnly() override { return false; }
    // Runs the engine command `format` with the icon's file in place of
    // each "%s" (inside its word: the name is never read as commands).
    void AfterAttachmentAction(const std::string& format, OAttachIconButton& button) override;
    // Gives the slot back (the window no longer counts against the limit)
    // or takes the first free one.
    void ReleaseSlot();
    void TakeSlot();

    // OFrame.
    bool OnCommand(int id, int code, NativeWnd from) override;
    void UpdateDisplay(std::uint32_t bits) override;
    void MakeCurrent() override;
    int MoveMessage(int kind) override;
    // Closing the window: a bound window asks the Close Options, an idle
    // one closes.
    int Close() override;
    void BuildPanes() override;
    [[nodiscard]] bool OwnsFrameType(int frame_type) const override;
    int OnDropFiles(const std::vector<std::string>& paths) override;
    void MakeCompositionCurrent() override { MakeCurrent(); }

    [[nodiscard]] OWinEdit* Body() const;
    [[nodiscard]] int Slot() const { return slot; }

    OHeaderPrompt* header_prompt = nullptr;
    Composition* comp = nullptr;
    callback_record* panes_watch = nullptr;
    callback_record* wrap_watch = nullptr;
    callback_record* state_watch = nullptr;
    bool for_mail_client = false;
    int slot = -1;
    OLabelText* subject_field = nullptr;

private:
    // Ends the bound composition: with a dead letter (`dead`) or without.
    // A dead letter is made only from a file the engine can read; when the
    // edit file cannot be read, from the window's text in a new file.
    // False when the dead letter could not be made: nothing was ended.
    bool EndComposition(bool dead);
    // The edit file could not be read again: the user decides, the
    // window keeps its text until then.
    void LostEditFile();
    // Writes the window's text as the composition's new edit file.
    bool RescueText();
    int Finish(bool closing);
};

// The Close Options dialog: "Discard Letter" (checked at start) or "Send
// Letter".  `choice` receives 0 or 1 on OK; the dialog answers ID_OK, or
// ID_CANCEL.
class OCloseOptionsDialog : public ODialog {
public:
    OCloseOptionsDialog(NativeWnd owner, int* choice);

    static constexpr int TEMPLATE_ID = 144;
    static constexpr int ID_DISCARD = 1199;
    static constexpr int ID_SEND = 1200;

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;

private:
    int* caller_choice_;
    int choice_ = 0;
};

// The Close Options question over `owner`: 0 discard, 1 send, 2 cancel.
int AskCloseOptions(NativeWnd owner);

// The window side of the engine's compose hooks.
int compose_window_open(Composition& comp);
int compose_window_escape(int escape, const char* argument, Composition& comp);
void compose_window_refresh(Composition& comp);

// Registers the hooks with the window front end (windows_install).
void compose_install();
