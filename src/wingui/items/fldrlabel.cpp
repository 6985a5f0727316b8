/*
 * Builds the folder label's text from a user variable and refreshes the label when the titles
 * change.
 */
#include "wingui/items/fldrlabel.h"

#include "msgs/folder/folder_prompt.h"
#include "shell/option_list.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"

namespace {

constexpr std::uint32_t kTitlesBit = 0x4;

}  // namespace

std::string FormatFolderLabel(const ItemFrame* frame) {
    msg_folder* f = frame ? frame->GetFolder() : nullptr;
    if (!f) return {};
    const char* v = get_var("folder_title");
    const std::string format = v && *v ? v : "%f";
    // The prefix joins the format before expansion, so the default expands "Folder: %f".
    return format_folder_prompt(*f, "Folder: " + format);
}

OFolderLabel::OFolderLabel(OManager* parent, std::uint32_t add_flags) {
    if (parent) AttachToFrame(*parent);
    label = new OStatic(parent, std::nullopt, SS_LEFT, 0, add_flags | ADD_FILL_WIDTH);
    // All bits set includes the titles bit, so the label gets its first text here.
    Update(0xFFFFFFFFu);
}

void OFolderLabel::Update(std::uint32_t bits) {
    if (!(bits & kTitlesBit) || !label) return;
    const std::string text = FormatFolderLabel(frame);
    if (text != label->Text()) label->SetText(text);
}
