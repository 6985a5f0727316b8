#pragma once
// The Attachments dialog of a compose or message window: the window's
// attachments in a list (name, type, encoding), with their comment, type
// and encoding to change; in a compose window files are added (Browse) and
// taken out (Unattach, or a double click on a line), in a message window
// an attachment is saved to a file the user names.  Show opens one as a
// click on its icon does.
//
// Everything goes through the frame's attachment interface (OAttachFrame);
// after each change every frame re-shows its attachment area.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/dlgtmpl.h"

class OAttachFrame;
class OIconButton;

inline constexpr int FT_ATTACHMENTS = 2;

// The filters of the Add Attachment file dialog: "All Files" first, then one
// for each type with an extension (`extension_of`, "" for none), shown
// without a leading "application/"; a type whose name already occurs in an
// earlier filter's line ("All Files (*)", "name (*.ext)") gets no line.
[[nodiscard]] std::vector<NativeFileFilter> AttachmentFileFilters(
    const std::vector<std::string>& types, const std::function<std::string(std::string_view)>& extension_of);

// A path made to fit `room` characters: when it is longer, the directories
// between its first component and its file name become "..."
// ("/home/u/.../report.doc"); a path that cannot be cut so stays whole.
[[nodiscard]] std::string ShortenPathTo(std::string_view path, int room);

class OAttachmentsDialog : public ODialog {
public:
    static constexpr int kComposeTemplate = 1020;
    static constexpr int kMessageTemplate = 105;
    static constexpr int kList = 1000;
    static constexpr int kComment = 1001;
    static constexpr int kType = 1002;
    static constexpr int kEncoding = 1003;
    static constexpr int kClose = 1;
    static constexpr int kBrowse = 10;
    static constexpr int kUnattach = 20;
    static constexpr int kShow = 30;
    static constexpr int kSave = 90;
    static constexpr int kHelp = 99;

    // Owned by the frame's window; `compose` for a compose frame.
    OAttachmentsDialog(OAttachFrame& frame, bool compose);

    // The list from the frame's attachments, the last one selected, or the
    // line `keep` when there is one.
    void Refill(int keep = -1);
    void FillTypes();
    void FillEncodings();
    // Selects the first entry that begins with `name` ("None" for an empty
    // one), else "base64".
    void SelectEncoding(std::string_view name);
    void SelectType(std::string_view name);
    // The name as the list's name column has room for it.
    [[nodiscard]] std::string ShortenPath(std::string_view name) const;

    void OnAddAttachment();
    void OnUnattach();
    void OnShow();
    void OnHelp();
    void OnSave();
    void OnSelChange();
    void OnTypeChange();
    void OnEncodingChange();
    void OnDoubleClick();
    // Stores a comment the user typed into the selected attachment.
    void OnCommentKillFocus();

    // The selected line (-1 none), and the attachment it shows.
    [[nodiscard]] int Selected() const { return selected_; }
    [[nodiscard]] int SelectedAttachment() const;
    // The name column's width in the list's pixels.
    [[nodiscard]] int NameColumnWidth() const { return name_width_; }

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;
    // The icon of attachment n in the frame's attachment area (null: none);
    // what the list shows of an attachment is what its icon holds.
    [[nodiscard]] virtual OIconButton* ButtonAt(int attachment) const;

private:
    void ShowAttachment(int line);
    void RemoveSelected();
    void ChangeInfo(bool type_changed);
    void UpdateFrames();
    void EnableFields(bool on);

    OAttachFrame* frame_;
    bool compose_;
    int selected_ = -1;
    int name_width_ = 0;
    // The attachment each list line shows (lines are only made for icons
    // that name a file).
    std::vector<int> rows_;
    // The comment field was edited and not yet stored: it is stored when
    // the user turns to anything else, as when the field loses the focus.
    bool comment_edited_ = false;
};

// Registers the dialog with the frame database (type 2, from a compose or
// message frame).
void attdlg_install();
