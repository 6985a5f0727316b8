#pragma once
// The attachment area of compose and message windows: a labelled,
// scrollable row of cells, one per attachment, each an icon button over a
// short label.  It keeps no attachment data of its own: what it shows is
// copied into the icon buttons at every SetAttachments.  Cells grow with the
// longest list shown and are hidden, not freed, when a shorter one follows.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "wingui/items/frameitem.h"

struct attach_rec;
struct attach_type_entry;
class OAttachIconButton;
class OManager;
class ORowColumn;
class OScrolledWindow;
class OStatic;

class OAttachArea : public OFrameItem {
public:
    OAttachArea(OManager& parent, std::uint32_t placement);
    ~OAttachArea() override;

    // Shows the records of the ring that begins at `first` (the multipart
    // top part left out) and "Attachments: %d".
    void SetAttachments(attach_rec* first);
    // Takes cell n out and deletes it with its button and label.
    void RemoveIcon(int n);
    // The button of cell n; null beyond the cells or for an empty cell.
    [[nodiscard]] OAttachIconButton* GetIconButton(int n) const;
    // The cells shown now.
    [[nodiscard]] int ShownCount() const { return shown; }
    // The cells made so far, shown or hidden.
    [[nodiscard]] int CellCount() const { return static_cast<int>(cells_.size()); }
    // The type and encoding texts a record's icon shows: a composition's
    // "text" is "text/plain", and "None" stands for no encoding.
    [[nodiscard]] std::pair<std::string, std::string> GetTypeAndEncoding(const attach_rec& record,
                                                                         const attach_type_entry* entry) const;
    // The icon's file: the attached file's path in a compose window; in a
    // message window the part's name made safe (SafeAttachmentName), or
    // "part<k+1>" when the sender gave none that is usable.
    [[nodiscard]] std::string GetFileName(const attach_rec& record, int k) const;

    bool OnCommand(int id, int code, NativeWnd from) override;

    OStatic* label = nullptr;
    ORowColumn* outer = nullptr;
    ORowColumn* cells = nullptr;
    OScrolledWindow* scroller = nullptr;
    bool compose = false;

private:
    struct Cell {
        ORowColumn* box = nullptr;
        OAttachIconButton* button = nullptr;
        OStatic* label = nullptr;
    };
    Cell& GetCell(int k);
    void SetCell(int k, attach_rec& record);

    std::vector<Cell> cells_;
    int shown = 0;
    // The viewer program found for each extension shown, kept while the
    // area lives: finding one may start a program, and the area is filled
    // again after every command.
    std::map<std::string, std::string> viewers_;
};
