#pragma once
// Attachment icons, and the helpers that map between MIME types, file-name
// extensions and viewer programs.
//
// Every attachment shown in an attachment area is an icon button: its icon
// is the desktop's for the attachment's type, else one of our own named by
// the attachment type's BITMAP setting.  A click opens the attachment:
// through an engine command the type names (a view program ":format"), or
// by starting a viewer on a file that holds it.  A viewer is started with
// an argument vector, the program, the arguments its definition gives and
// the path as one argument; no shell sees a name a sender chose.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "wingui/frames/guicmds.h"
#include "wingui/items/button.h"

class OAttachArea;
class ORowColumn;
class OStatic;
struct attach_type_entry;

// The extension of a file name is the frames' GetFileExtension, declared
// there; every lookup below cuts it to 3 letters.
//
// The type of the first WINTYPE entry of the attachment types whose
// extension is `extension` (with or without its dot; both cut to 3 letters,
// case ignored), else the desktop's MIME database's, else
// "application/octet-stream".
[[nodiscard]] std::string MimeTypeForExtension(std::string_view extension);
// The extension, with its dot and at most 3 letters, of the first WINTYPE
// entry named `type` (case ignored) that has one, else the MIME database's
// suffix of the type; "" for none.
[[nodiscard]] std::string ExtensionForMimeType(std::string_view type);
// The name of our own icon for an attachment type: the last component of
// the entry's BITMAP path (after "\\" or "/"), without an extension, in
// lower case; "unknown" for no entry or no BITMAP setting.
[[nodiscard]] std::string AttachTypeIconName(const attach_type_entry* entry);

// The viewer of files with `extension` (a ".ext", or a MIME type when it
// holds a "/"): from mailcap, else the desktop's default application for
// the type (windows/viewer.h).  `program` is its program word, found on
// PATH or a full path; false, and `program` empty, when none.
bool FindViewerProgram(std::string_view extension, std::string& program);

// A name a sender chose made fit to be a file in a directory of ours: its
// last component only, no leading ".", no control characters (an escape
// sequence loses its ESC), none of the characters a shell reads specially,
// valid UTF-8 (an ill-formed byte becomes "_"), at most `max_bytes` bytes
// in whole UTF-8 characters, its extension kept; "" when nothing usable is
// left.
[[nodiscard]] std::string SafeAttachmentName(std::string_view sent, std::size_t max_bytes = 200);
// `dir`/`name`, or when that exists (a dangling symbolic link counts) a
// fresh name made from it ("name-2.ext", "name-3.ext", ...) that did not
// exist when asked; "" when no fresh name was found.
[[nodiscard]] std::string UniquePathIn(std::string_view dir, std::string_view name);

class OIconButton : public OBitmapButton {
public:
    explicit OIconButton(ORowColumn& cell);
    ~OIconButton() override;

    virtual void LoadIcon(std::string_view extension, std::string_view program) = 0;
    virtual void Open() = 0;

    ORowColumn* cell = nullptr;
    OStatic* label = nullptr;
    std::string encoding;
    std::string type;
    std::string description;
    NativeImage type_icon = 0;
    std::string icon_name;
    std::string file_name;

protected:
    // The icon at the top left of a 32 x 32 square centred in the face;
    // without one yet, our own icon of the icon name.
    void DrawFace(NativePainter& painter, const NativeRect& r) override;
    // Takes `img` as the icon; `owned`: this button frees it.
    void SetTypeIcon(NativeImage img, bool owned);

private:
    bool icon_owned_ = false;
};

class OAttachIconButton : public OIconButton {
public:
    using OIconButton::OIconButton;

    // The desktop theme's icon of the button's type (of the type of
    // `extension`, else of the file name's extension, when the button has
    // none), shared by all buttons of that type; else our own icon of the
    // icon name, else "unknown".  `program` is the viewer found for it.
    void LoadIcon(std::string_view extension, std::string_view program) override;
    // Opens the attachment as a click does, also in a compose window begun
    // by another program.
    void Open() override;
    // A press shows the description in the main window's status bar; a
    // release over the button opens the attachment.
    bool on_mouse(const NativeMouse& mouse) override;

    // The name and place of the file a message's attachment is viewed
    // from: the safe form of its file name in the private temporary
    // directory, a fresh name there, with its own extension when a viewer
    // is known for that, else the extension of its type.
    [[nodiscard]] std::string GetViewFileName();

private:
    // The opening steps; `from_click` refuses a compose window begun by
    // another program.
    void OpenAttachment(bool from_click);
    // Runs the engine command of the type's view program ":format"; false
    // when the type names none.
    bool RunTypeCommand();
    // Asks the user for a viewer program after `prompt`: nothing when none
    // was chosen or a directory was (then after a warning).
    std::optional<std::string> ChooseViewer(const std::string& prompt);

    bool press_text_shown_ = false;
};
