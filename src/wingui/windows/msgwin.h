#pragma once
// The message window: one message of a folder in a window of its own, its
// header summary (msg_win_hdr_fmt), its Subject, its body and, when the
// message carries an "X-Face" header, the sender's picture in the row of
// the status line.  The engine shows a message through its pager; the
// window's pager rows write the text into a message window's buffer and
// pop the window up (frames/pager.h).  Its attachment area shows the
// message's parts; a part saved or opened from it is written only inside
// the directory named for it, under a safe name (see PrepareAttachmentFile).
//
// A message window follows its folder: when the folder is read again it
// finds its message again (by its place in the folder file), shows the
// next one when its message is deleted (autoprint), and closes when the
// folder goes away or has no messages.  It is either reusable (the next
// message shown for its folder replaces its content) or pinned (a
// top-level window that keeps its message); a reusable one becomes pinned
// when it is moved out of the main window, never back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/static.h"
#include "wingui/windows/attach.h"

class OBigEdit;
class OLabelText;
struct callback_record;

// Item ids of the message window (its resource id is 70).
inline constexpr int MSGWIN_RESOURCE_ID = 70;
inline constexpr int MSGWIN_ID_TOOLBAR = 71;
inline constexpr int MSGWIN_ID_FOLDER_PANE = 72;
inline constexpr int MSGWIN_ID_FACE = 77;
inline constexpr int MSGWIN_ID_HEADER_PANE = 78;
inline constexpr int MSGWIN_ID_HEADERS = 79;
inline constexpr int MSGWIN_ID_ATTACH_AREA = 80;
inline constexpr int MSGWIN_ID_SUBJECT = 83;
inline constexpr int MSGWIN_ID_ALT_SUBJECT = 85;
inline constexpr int MSGWIN_ID_BODY = 86;
inline constexpr int MSGWIN_ID_ACTIONS = 87;
inline constexpr int MSGWIN_ID_STATUS_BAR = 88;

// The body's right margin (its wrap column): the number wrapcolumn holds,
// 72 when it is unset or holds no positive number.
[[nodiscard]] int MessageBodyMargin();

// The sender's picture: a label that shows a 48 by 48 picture of one bit a
// pixel, or nothing.
class OFaceIcon : public OStatic {
public:
    OFaceIcon(OManager* parent, std::uint32_t add_flags);
    ~OFaceIcon() override;

    // Makes the picture of an X-Face header's value (the previous one
    // goes): true when a picture was made; false, and no picture, for a
    // value that does not decode (malformed, too long) or when the window
    // system could not make the image.
    bool SetFace(std::string_view value);
    void ClearFace();
    [[nodiscard]] NativeImage Face() const { return image_; }

    // The picture's size with the padding; nothing without a picture.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;

private:
    NativeImage image_ = 0;   // owned
};

class OMessageFrame : public OAttachFrame {
public:
    // A reusable frame (a child of the main window unless autopinup holds
    // the word "message"), or a pinned top-level one.
    explicit OMessageFrame(bool pinned);
    ~OMessageFrame() override;

    // The frame the next display on the engine's current folder reuses:
    // the current frame when it is a reusable message frame showing that
    // folder, else the first reusable message frame (frame database order)
    // that shows it; null when there is none.
    static OMessageFrame* FindForCurrentFolder();

    [[nodiscard]] msg_folder* GetFolder() const override;
    void UpdateDisplay(std::uint32_t bits) override;
    // 0: is there a next message, 1: a previous one, 2: is the frame
    // pinned, 3: has the shown message attachments (1 yes, 0 no); other
    // kinds as every frame answers them.
    int MoveMessage(int kind) override;
    int Close() override;
    void BuildPanes() override;
    // A reusable frame moved out of the main window becomes pinned.
    bool SetTopLevel(bool top_level) override;
    [[nodiscard]] bool OwnsFrameType(int frame_type) const override;
    // The frame closes when its folder is gone; a folder read again or
    // sorted is followed by the next update (FollowMessage).
    void OnFolderChanged() override;
    // The pager shows the frame: the engine's current folder and its
    // current message are shown (the placement restored at the first show).
    void Popup() override;

    // Shows the header summary, the Subject, the title and the face of
    // message n of the frame's folder (the body is the text the pager
    // wrote), and makes n the frame's selection.
    void ShowMessage(int n);
    // After the folder was read again: finds the shown message by its
    // place in the file and shows it under its new number (1).  When it
    // is gone a pinned frame closes and a reusable one displays the message
    // now at its number (0).  1 in every other case.
    int FollowMessage();
    // The shown message was deleted: with autoprint the next message is
    // displayed; otherwise the frame keeps it (show_deleted set and
    // autodismiss without "message"), iconifies (autoiconify holds
    // "message") or closes.  A pinned frame closes at once.
    void OnMessageDeleted();
    void SavePlacement();

    // The attachments, over the shown message's parts (read only).
    // Writes attachment n: into the file `path` the user chose, or inside
    // it under the part's safe name when it is a directory.  False after a
    // report.
    bool SaveAttachment(int n, const std::string& path) override;
    // The attachments shown (the message's multipart top part not counted).
    int GetAttachmentCount() override;
    // Writes the button's part, decoded, to a file and sets `path` to it.
    // For viewing, and for a `path` that is not absolute, the file is a
    // fresh one in the detach directory (a private one of the user's, or
    // the private temporary directory) named by the last component of
    // `path` made safe; only a save goes to an absolute path, the file the
    // user chose or inside the directory chosen.  Nothing is written
    // through a symbolic link.  0, or -1 after a report.
    int PrepareAttachmentFile(OAttachIconButton& button, std::string& path, bool for_view) override;
    void UpdateAttachment(AttachmentInfo& info) override;
    void GetAttachmentInfo(int position, AttachmentInfo& info) override;
    [[nodiscard]] std::vector<std::string> GetTypeList() override;
    [[nodiscard]] std::vector<std::string> GetEncodingList() override;
    void RemoveAttachment(const std::string&) override {}
    void SetAttachmentInfo(int n, AttachmentInfo& info) override;
    [[nodiscard]] attach_rec* GetAttachmentList() override;
    [[nodiscard]] bool IsReadOnly() override { return true; }
    // Writes the part to a fresh file for viewing (PrepareAttachmentFile)
    // and runs the command `format` with that file.
    void AfterAttachmentAction(const std::string& format, OAttachIconButton& button) override;

    [[nodiscard]] bool IsPinned() const { return !reusable; }

    OBigEdit* header_pane = nullptr;      // the panes belong to the frame's tree of items
    OBigEdit* subject_line = nullptr;     // null with alternate_message
    OLabelText* alt_subject = nullptr;    // the Subject with alternate_message
    OBigEdit* body = nullptr;             // also the pager frame's text pane
    OFaceIcon* face = nullptr;
    int message_number = 0;               // index of the shown message
    bool reusable = true;
    bool first_show = true;
    // The shown message as last seen: offset and size find it again when
    // the folder is read anew.
    std::uint32_t shown_flags = 0;
    std::int64_t shown_offset = 0;
    std::int64_t shown_size = 0;

private:
    // The number detach knows the record by among the message's parts
    // (from 1); 0 when it is none of them.
    [[nodiscard]] int PartNumber(const attach_rec& record) const;
    void RecordShown();
    void RaiseState();
    callback_record* panes_watch_ = nullptr;
    callback_record* hdr_fmt_watch_ = nullptr;
};

// Registers the pager rows' maker of message windows (pager_window_makers).
void msgwin_install();
