#pragma once
// The synchronisation's three questions to the user, each a modal dialog
// owned by the window of the frame the run started in (centred on the
// screen without one): which scenario to run, whether to
// see the changes before they are made, and, in the preview, which of the
// changes to make.  The dialogs never change a scenario; the preview
// changes only the action flags of the rows it is given.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syncstore/sync_scenario.h"
#include "wingui/items/dlgtmpl.h"

class OFrame;

class OSyncSelectDialog : public ODialog {
public:
    static constexpr int kTemplate = 110;
    static constexpr int kList = 1042;
    static constexpr int kDescription = 1043;
    static constexpr int kSynchronize = ID_OK;
    static constexpr int kHelp = 1058;

    // The choice goes to `*index` when the dialog ends with ID_OK.
    OSyncSelectDialog(OFrame* parent, const ScenarioList& list, int* index);

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;
    void OnSelchangeList();
    void OnDblclkList();

private:
    const ScenarioList& list_;
    int* index_;
};

class OSyncConfirmDialog : public ODialog {
public:
    static constexpr int kTemplate = 111;
    static constexpr int kPreview = ID_OK;
    static constexpr int kSynchronize = 1045;
    static constexpr int kPreviewText = 1132;

    // Ends with kPreview, kSynchronize or ID_CANCEL.
    explicit OSyncConfirmDialog(OFrame* parent);

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
};

// The summary of a row's message (the message's own Summary), or none
// when the row names no message of its folder.
using SyncSummarySource = std::function<std::optional<std::string>(const SyncPreviewRow&)>;
[[nodiscard]] std::optional<std::string> SyncRowSummary(const SyncPreviewRow& row);

// The list line of a row: mark, PC column, direction, host column, cost
// in KB (at least 1) and summary, separated by tabs.  A row of no known
// kind, or without a summary, is the invalid-record line.
[[nodiscard]] std::string SyncPreviewLine(const SyncPreviewRow& row,
                                          const std::optional<std::string>& summary);
// "(n message(s) selected, k K)" for the rows whose action flag is set.
[[nodiscard]] std::string SyncMarkedCountText(const std::vector<SyncPreviewRow>& rows);

class OSyncPreviewDialog : public ODialog {
public:
    static constexpr int kTemplate = 112;
    static constexpr int kCount = 1131;
    static constexpr int kList = 1124;
    static constexpr int kSynchronize = ID_OK;
    static constexpr int kMark = 1118;
    static constexpr int kUnmark = 1119;
    static constexpr int kHelp = 1121;

    // Ends with ID_OK (make the marked changes) or ID_CANCEL.
    OSyncPreviewDialog(OFrame* parent, std::vector<SyncPreviewRow>& rows,
                       SyncSummarySource summary = SyncRowSummary);

    // Marks (or unmarks) the rows of every selected entry; the selection
    // is cleared.  What Mark and Unmark do.
    void MarkSelected(bool on);

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;
    void OnSelchangeList();

private:
    void ShowCount();
    void EnableMarking(bool on);

    std::vector<SyncPreviewRow>& rows_;
    SyncSummarySource summary_;
    std::vector<int> entry_map_;        // the row of each list entry
    std::vector<std::string> entries_;  // the list's lines, as shown
};

// Puts the three dialogs where the engine's questions reach them.
void syncdlg_install();
