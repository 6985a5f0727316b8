#pragma once
// The Pattern Search dialog: patterns for the whole message, the body, To,
// From, Subject and one other header of the current folder's messages.
// It searches nothing itself: each filled field becomes one "pick" command
// run in the frame that opened the dialog, among the matches of the fields
// before it (the fields are combined with AND), and the last matches
// become the main window's selection, or the only messages it shows.
//
// Every word the user typed reaches the command as one quoted word: the
// patterns, the other header's name, and the message list, which is read
// first and handed on in its canonical form ("1-3,5") so that what the
// user typed is never command text.
//
// Also what the date search shares with it: the report of a search and the
// way its result is shown.

#include <optional>
#include <string>
#include <string_view>

#include "wingui/items/dlgtmpl.h"

struct msg_group;
class OFrame;

inline constexpr int FT_PATTERN_SEARCH = 22;

// "Found %d %s\n": `count` and the last search's description from after
// its second blank on (the blanks and tabs there skipped; the whole
// description when it holds fewer than two blanks).
[[nodiscard]] std::string SearchFoundText(int count);

// The messages a message-list text of the current folder names, in the
// canonical form ("1-3,5"; empty when it names none).  Nothing after a
// report when the text is no message list.
[[nodiscard]] std::optional<std::string> CanonicalMessageList(std::string_view text);

// Shows a search's matches in the main frame: as its selection, or with
// `view_only` as the only messages its summaries show ("hide *", the
// matches selected, "unhide").  Nothing when there is no main frame.
void ShowSearchResult(const msg_group& result, bool view_only);

// What the user filled in.
struct PatternSearchFields {
    // The search fields in the order they are searched: Entire Message,
    // Message Body, To, From, Subject, the other header's pattern.
    static constexpr int kCount = 6;
    std::string patterns[kCount];
    std::string header_name;   // the other header's name
    bool ignore_case = true;
    bool invert = false;
    bool extended = false;

    [[nodiscard]] bool AnyFilled() const;
};

// The pick command of search field `field` (0 to kCount - 1) among the
// messages `within` (a canonical message list); the other header goes in
// by its name alone, a colon after it dropped.
[[nodiscard]] std::string PatternSearchCommand(const PatternSearchFields& fields, int field,
                                               std::string_view within);

class OSearchDialog : public ODialog {
public:
    static constexpr int kTemplate = 170;
    static constexpr int kFolder = 1018;
    static constexpr int kEntire = 1020;
    static constexpr int kBody = 1034;
    static constexpr int kTo = 1022;
    static constexpr int kFrom = 1023;
    static constexpr int kSubject = 1024;
    static constexpr int kHeaderName = 1028;
    static constexpr int kHeaderPattern = 1027;
    static constexpr int kConstrain = 1030;
    static constexpr int kIgnoreCase = 1031;
    static constexpr int kExtended = 1033;
    static constexpr int kInvert = 1032;
    static constexpr int kSelect = 1025;
    static constexpr int kViewOnly = 1026;
    static constexpr int kResults = 1029;
    static constexpr int kMessages = 1019;
    static constexpr int kApply = 10;
    static constexpr int kClear = 30;
    static constexpr int kHelp = 99;
    // The pattern fields, in search order.
    static constexpr int kFieldIds[PatternSearchFields::kCount] = {kEntire, kBody, kTo, kFrom, kSubject,
                                                                   kHeaderPattern};

    // Searches in `frame` (which must outlive the dialog's run).
    explicit OSearchDialog(OFrame& frame);

    // Runs the searches of the filled fields; true when the last one found
    // messages (which are then shown), false when no field is filled (the
    // user is told), a search failed or one found nothing (the frame's
    // selection is then put back).
    bool OnApply();
    void OnClear();
    [[nodiscard]] PatternSearchFields Fields() const;

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;

private:
    void AppendResult(std::string_view text);
    OFrame* frame_;
};

// Registers the dialog with the frame database (type 22).
void patsrch_install();
