#pragma once
// Three small panes that frames place among their standard panes: the
// message field, in which the user types a message list ("3-5", "*") that
// becomes the frame's selection; the message label, "Messages: " and the
// frame's selection; and the folder list, the open folder slots of the
// main window, where double-clicking a line switches to that folder.

#include <cstdint>
#include <string>

#include "wingui/items/frameitem.h"

class OListBox;
class OManager;
class OStatic;
class ORowColumn;
class OWinEdit;

// Fixed control ids.
inline constexpr int ID_FOLDER_LIST = 2511;
inline constexpr int ID_MESSAGE_FIELD = 2513;

class OMessageField : public OFrameItem {
public:
    // Joins the frame of `container` (and becomes its message field, which
    // the frame's selection is read from); a row with the label (its text
    // from its item id) and a bordered one-line field.
    OMessageField(OManager* container, std::uint32_t add_flags);
    ~OMessageField() override;

    // The typed text.
    [[nodiscard]] std::string GetSelectionText() const;
    // Return in the field: its text becomes the frame's selection, and
    // every frame shows it.
    void OnAccept();
    bool OnCmdMsg(int id, int code) override;
    // A set selection (0x1) is shown in the field.
    void Update(std::uint32_t bits) override;

    OWinEdit* field = nullptr;          // parts, owned by the row
    ORowColumn* row_column = nullptr;   // owned by the container
    OStatic* label = nullptr;
};

class OMessageLabel : public OFrameItem {
public:
    OMessageLabel(OManager* container, std::uint32_t add_flags);
    // A set selection (0x1): "Messages: " and the frame's selection.
    void Update(std::uint32_t bits) override;

    OStatic* label = nullptr;   // owned by the container
};

class OFolderList : public OFrameItem {
public:
    OFolderList(OManager* container, std::uint32_t add_flags);

    // The line at the caret gives the slot: "folder #n" runs in the frame.
    void OnOpen();
    bool OnCmdMsg(int id, int code) override;
    // With the titles bit (0x4), or when the frame's folder changed, every
    // slot's title line is shown anew and the frame's folder selected.
    void Update(std::uint32_t bits) override;

    OListBox* list = nullptr;   // owned by the container
    int lines = 0;
};

// Registers the three makers in the frames' pane makers (folder_list,
// message_field, message_label) and links the folder selectors to the
// windows' list of open folders and the frames' update pass.  Once, before
// the main frame is built.
void RegisterMessagePanes();
