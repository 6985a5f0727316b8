#pragma once
// Attachment icons, and the helpers that map between MIME types, file-name
// extensions and viewer programs.
//
// Every attachment shown in an attachment area is an icon button: its icon
// is the desktop's for the attachment's type, else one of our own named by
// the attachment type's BITMAP setting.  A click opens the attachment:
// through an engine command the type names (a view program ":format"), or
// by starting a viewer on a file that holds it.  A viewer is started with
// an argument vector {program, path}; no shell sees a name a sender chose.

#include <string>
#include <string_view>

#include "wingui/items/button.h"

class OAttachArea;
class ORowColumn;
class OStatic;
struct attach_type_entry;

// The text from the last "." of the name (its last component), the dot
// included, at most 4 characters; "" when there is none.
[[nodiscard]] std::string GetFileExtension(std::string_view name);
// The type of the first WINTYPE entry of the attachment types whose
// extension is `extension` (case ignored), else the desktop's MIME
// database's, else "application/octet-stream".
[[nodiscard]] std::string MimeTypeForExtension(std::string_view extension);
// The extension (at most 4 characters) of the first WINTYPE entry named
// `type` (case ignored) that has one, else the MIME database's; "" for none.
[[nodiscard]] std::string ExtensionForMimeType(std::string_view type);
// The last component of the entry's BITMAP path; "unknown" for none.
[[nodiscard]] std::string AttachTypeIconName(const attach_type_entry* entry);

// The viewer of files with `extension` (a ".ext", or a MIME type when it
// holds a "/"): from mailcap, else the desktop's default application for
// the type.  `program` is an executable found on PATH or a full path;
// false when none.
bool FindViewerProgram(std::string_view extension, std::string& program);

// A name a sender chose made fit to be a file in a directory of ours: its
// last component only, no leading ".", no control characters, no "/" or
// "..", at most `max_bytes` bytes in whole UTF-8 characters (its extension
// kept); "" when nothing usable is left.
[[nodiscard]] std::string SafeAttachmentName(std::string_view sent, std::size_t max_bytes = 200);
// `dir`/`name`, or when that exists a fresh name made from it
// ("name-2.ext", ...) that did not exist when asked.
[[nodiscard]] std::string UniquePathIn(std::string_view dir, std::string_view name);

class OIconButton : public OBitmapButton {
public:
    OIconButton(ORowColumn& cell);
    ~OIconButton() override;

    // Draws the icon centred in the face.
    void on_paint(NativePainter& painter) override;
    virtual void LoadIcon(std::string_view extension, std::string_view program) = 0;
    virtual void Open() = 0;

    ORowColumn* cell = nullptr;
    OStatic* label = nullptr;
    std::string encoding;
    std::string type;
    std::string description;
    NativeImage type_icon = 0;   // owned
    std::string icon_name;
    std::string file_name;
};

class OAttachIconButton : public OIconButton {
public:
    using OIconButton::OIconButton;

    void LoadIcon(std::string_view extension, std::string_view program) override;
    // Opens the attachment as a click does.
    void Open() override;
    bool on_mouse(const NativeMouse& mouse) override;
};
