#pragma once
// The Custom Sort dialog: the keys of a sort of the current folder, ticked
// in the order they should apply, each of them reversible, and three
// options of how they compare.  The chosen keys are the engine's sort
// choice (uisupp/uisort.h), shown as numbered lines; OK has the engine
// build the "sort" command for them and run it in the frame that opened
// the dialog.  A sort that fails keeps the dialog open.

#include "uisupp/uisort.h"
#include "wingui/items/dlgtmpl.h"

class OFrame;

inline constexpr int FT_SORT = 28;

class OSortDialog : public ODialog {
public:
    static constexpr int kTemplate = 405;
    static constexpr int kFolder = 406;
    static constexpr int kFirstKey = 411;       // 411-416: date, subject, author, length, priority, status
    static constexpr int kFirstReverse = 419;   // 419-424, one under each key
    static constexpr int kIgnoreCase = 427;
    static constexpr int kSubjectRe = 428;
    static constexpr int kByReceived = 429;
    static constexpr int kOrder = 431;
    static constexpr int kOK = 433;
    static constexpr int kCancel = 434;
    static constexpr int kHelp = 435;

    // Sorts in `frame` (which must outlive the dialog's run).
    explicit OSortDialog(OFrame& frame);

    // Sorts with the chosen keys; true when the command succeeded.
    bool Apply();
    [[nodiscard]] const SortChoice& Choice() const { return choice_; }
    // The text of the order display.
    [[nodiscard]] std::string OrderText() const;

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;

private:
    [[nodiscard]] std::uint32_t Options() const;
    void ShowOrder();

    OFrame* frame_;
    SortChoice choice_;
};

// Registers the dialog with the frame database (type 28).
void sortdlg_install();
