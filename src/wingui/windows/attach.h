#pragma once
// What compose and message windows offer about the attachments they hold,
// so that the attachment area and the attachments dialog work on either
// without knowing which they have.
//
// Attachments are numbered from 0 among those shown.  The frame's list of
// attachment records (the engine's ring, msgs/mime/attach_rec.h) may begin
// with the message's own multipart top part, which is never shown: then
// attachment n is record n + 2 of the ring (counted from 1), else n + 1.

#include <string>
#include <string_view>
#include <vector>

#include "wingui/frames/pager.h"

struct attach_rec;
class OAttachArea;
class OAttachIconButton;

// What the attachments dialog and the frames hand each other about one
// attachment.
struct AttachmentInfo {
    attach_rec* attachment = nullptr;  // borrowed; null for a file not attached yet
    std::string type;                  // the MIME type chosen for it
    std::string encoding;              // the transfer encoding ("None": none)
    std::string comment;
};

// What adding a file came to.
struct AddAttachmentResult {
    enum Kind { added, cancelled, unsupported, failed };
    Kind kind = unsupported;
    std::string error;  // failed: why, for the user
};

class OAttachFrame : public OPagerFrame {
public:
    using OPagerFrame::OPagerFrame;

    // Adds a file as an attachment (and fills `info`).  The frames that hold
    // no composition answer unsupported.
    virtual AddAttachmentResult AddAttachmentFile(const std::string& path, AttachmentInfo& info);
    virtual void FocusFirstEmptyField() {}
    // Writes attachment n to the file: false after a report.
    virtual bool SaveAttachment(int n, const std::string& path);
    // Takes attachment n's cell out of the attachment area.
    virtual void RemoveAttachmentIcon(int n, bool refresh);
    // The number of records of the attachment list (the top part counted).
    virtual int GetAttachmentCount();
    // Makes the file behind an icon exist before it is viewed (`for_view`)
    // or saved; `path` may be changed to where it is.  Negative: failed.
    virtual int PrepareAttachmentFile(OAttachIconButton& button, std::string& path, bool for_view);

    // The bound record's encoding from `info`.
    virtual void UpdateAttachment(AttachmentInfo& info) = 0;
    // Binds `info` to the record at `position` of the list (from 1) and
    // stores info's type as the record's data type.
    virtual void GetAttachmentInfo(int position, AttachmentInfo& info) = 0;
    [[nodiscard]] virtual std::vector<std::string> GetTypeList() = 0;
    [[nodiscard]] virtual std::vector<std::string> GetEncodingList() = 0;
    // Removes the attachment numbered from 1 (as decimal text).
    virtual void RemoveAttachment(const std::string& number) = 0;
    // A changed type (and in compose windows encoding) for attachment n.
    virtual void SetAttachmentInfo(int n, AttachmentInfo& info) = 0;
    // The first record of the frame's ring, or null.
    [[nodiscard]] virtual attach_rec* GetAttachmentList() = 0;
    [[nodiscard]] virtual bool IsReadOnly() = 0;
    // Runs the engine action an attachment type names for an icon (the
    // type's view program ":command format").
    virtual void AfterAttachmentAction(const std::string& format, OAttachIconButton& button) = 0;

    // The record of attachment n, by the numbering above; null when none.
    [[nodiscard]] attach_rec* AttachmentAt(int n);
    // The record's description, else its type's (attachment types), else "".
    [[nodiscard]] std::string GetComment(int n);
    void SetComment(int n, std::string_view text);

    // Replaces the record's encoding ("None", or empty: none) and forgets
    // what belonged to the old one.
    static void SetAttachmentEncoding(attach_rec& rec, std::string_view encoding);
    // Runs the engine command line `format` with `file` in place of each
    // "%s": the line is split into words first and the name goes inside
    // its word, so that no name is ever read as commands or options.  The
    // current folder is put back afterwards.  The command's status; -1
    // when engine commands cannot run.
    static int RunAttachmentCommand(std::string_view format, const std::string& file);

    OAttachArea* attach_area = nullptr;  // among the frame's panes

protected:
    // What GetAttachmentInfo and SetAttachmentInfo do in every frame that
    // lets a type be changed: the record at `position` of the list is
    // bound and given info's type (an empty type changes nothing); and for
    // attachment n by the numbering above, its type and encoding.
    void BindAttachmentInfo(int position, AttachmentInfo& info);
    void ApplyAttachmentInfo(int n, AttachmentInfo& info);
};
