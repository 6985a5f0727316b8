#pragma once
// The summaries list: the main window's pane that shows one summary line
// per visible message of the main frame's folder, under the column header
// bar.  It keeps no copy of the lines: the list window holds only a row
// count and asks the pane for a row's text when it shows the row, and the
// pane answers from the folder's display data (wingui/frames/fldrdata.h),
// which formats a line the first time it is asked and caches it.  An update
// turns the messages the display data marks changed into row operations
// (a shown message that changed, one that became hidden, one that became
// shown) and lists the folder anew only when the frame shows another folder
// or the folder was sorted again, so its cost follows what changed.
//
// While the engine's current folder loads, the pane shows the rows of the
// messages read so far (the front end's folder_loading, through the
// loading view it registers): the first screenful appears and the list
// grows as the load goes on, painted with user input held back.  Those
// rows are the messages in the order read; a load whose folder hides
// messages, or an in-box that is sorted once read, shows nothing until
// it ends.  The first update after the load lists the folder anew, as
// it would have without the rows shown meanwhile.
//
// The pane follows the frame's selection both ways: the user's selection of
// rows becomes the frame's message selection, and every update applies the
// frame's selection to the rows (which never notifies, so it never runs a
// command).  It also owns the column list from which the header bar and the
// engine's summary format are made, and lists again whenever the variables
// hidden, summary_fmt and ext_summary_fmt change.

#include <cstdint>
#include <string>
#include <vector>

#include "msgs/folder/summary_layout.h"
#include "platform/qt/native.h"
#include "wingui/items/frameitem.h"
#include "wingui/items/listbox.h"
#include "wingui/items/winitem.h"

class OHeaderManager;
class OManager;
class OMsgGroup;
struct callback_record;
struct callback_event;
struct msg_folder;

class OSummaries : public OFrameItem, public NativeListSource {
public:
    // Joins the frame that owns `parent`, builds the header bar in `parent`
    // with `add_flags` and `second` and the list (class MessageSummaries,
    // control id ID_SUMMARIES_LIST) inside it, registers the variable
    // callbacks and applies the current ext_summary_fmt.
    OSummaries(OManager& parent, std::uint32_t add_flags, std::uint32_t second);
    // Removes the callbacks; the bar and the list go with their manager.
    ~OSummaries() override;

    // The frame's update pass: runs when bit 0 (the selection was set) is
    // in `bits` or the folder's display data asks for a repaint.
    void Update(std::uint32_t bits) override;
    bool OnCmdMsg(int id, int code) override;

    // Parses the column list `layout` (ext_summary_fmt) into the shared
    // columns and lays them out for the list's width (which sets
    // summary_fmt); the header bar gets them, or none when the list is
    // invalid.  Null does nothing.
    void ApplyColumnSpec(const char* layout);
    // The user changed the rows selected: they become the frame's selection.
    void OnSelChange();
    // The user double-clicked a row: "read" runs in the frame.
    void OnDoubleClick();

    // The rows of the first `loaded` messages of `folder`, which is being
    // loaded (see the top of this file).
    void ShowLoading(msg_folder& folder, int loaded);

    // The text of a row, from the display data of the folder last listed
    // (empty when the frame shows another one by now).
    [[nodiscard]] std::string row_text(int row) override;

    [[nodiscard]] OListBox* List() const { return list_; }
    [[nodiscard]] OHeaderManager* Header() const { return header_; }
    // The folder's message count at the end of the last update.
    [[nodiscard]] int ShownCount() const { return shown_count_; }

private:
    static int OnHiddenChanged(void* data, callback_event* event);
    static int OnSummaryFormatChanged(void* data, callback_event* event);
    static int OnColumnSpecChanged(void* data, callback_event* event);
    // Hands the columns (null: none) to the header bar.
    void ShowColumns(ExtsummList* columns);
    // Re-lists, removes or inserts the rows of the changed messages.
    void ListChanged(msg_folder& folder, const OMsgGroup& work, const OMsgGroup& hidden_before, int count);
    // Applies the frame's selection to the rows; answers the first and the
    // last message newly selected (-1 when none).
    std::pair<int, int> ApplySelection(msg_folder& folder, int count);

    OHeaderManager* header_ = nullptr;   // owned by the parent manager
    OListBox* list_ = nullptr;           // owned by the header bar
    int shown_count_ = 0;
    msg_folder* listed_ = nullptr;     // the folder the rows are of (not owned)
    msg_folder* loading_ = nullptr;    // the folder being loaded the rows show meanwhile
    int loading_rows_ = 0;
    callback_record* on_hidden_ = nullptr;
    callback_record* on_format_ = nullptr;
    callback_record* on_columns_ = nullptr;
};

// Registers the summaries pane's maker in the window state
// (GuiState::pane_makers.summaries): the main frame builds it through that.
void summaries_install_pane();
