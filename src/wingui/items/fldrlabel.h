#pragma once
// The folder label pane: "Folder: " and the frame's folder in the format
// of the variable folder_title, kept up to date with the titles.

#include <cstdint>
#include <string>

#include "wingui/items/frameitem.h"

class OManager;
class OStatic;

class OFolderLabel : public OFrameItem {
public:
    // Joins the frame of `parent`; the label in `parent`, as wide as it.
    OFolderLabel(OManager* parent, std::uint32_t add_flags);

    // With the titles bit (0x4) the label shows the frame's folder anew.
    void Update(std::uint32_t bits) override;

    OStatic* label = nullptr;   // owned by its container
};

// "Folder: " and the frame's folder in the format of folder_title ("%f"
// when unset or empty); "" when the frame has no folder.
[[nodiscard]] std::string FormatFolderLabel(const ItemFrame* frame);
