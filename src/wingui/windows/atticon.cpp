#include "wingui/windows/atticon.h"

#include "wingui/items/rowcol.h"

std::string GetFileExtension(std::string_view name) { (void)name; return {}; }
std::string MimeTypeForExtension(std::string_view extension) { (void)extension; return "application/octet-stream"; }
std::string ExtensionForMimeType(std::string_view type) { (void)type; return {}; }
std::string AttachTypeIconName(const attach_type_entry* entry) { (void)entry; return "unknown"; }
bool FindViewerProgram(std::string_view extension, std::string& program) {
    (void)extension;
    program.clear();
    return false;
}
std::string SafeAttachmentName(std::string_view sent, std::size_t max_bytes) {
    (void)sent;
    (void)max_bytes;
    return {};
}
std::string UniquePathIn(std::string_view dir, std::string_view name) {
    return std::string(dir) + "/" + std::string(name);
}

OIconButton::OIconButton(ORowColumn& c) : OBitmapButton(&c, 0, -1, 0), cell(&c) {}

OIconButton::~OIconButton() = default;

void OIconButton::on_paint(NativePainter& painter) { OBitmapButton::on_paint(painter); }

void OAttachIconButton::LoadIcon(std::string_view extension, std::string_view program) {
    (void)extension;
    (void)program;
}

void OAttachIconButton::Open() {}

bool OAttachIconButton::on_mouse(const NativeMouse& mouse) { return OBitmapButton::on_mouse(mouse); }
