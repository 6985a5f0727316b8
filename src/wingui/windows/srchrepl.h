#pragma once
// The Search and Replace frame of a compose window ("Search Text" when the
// body cannot be changed): finds a regular expression of the engine's
// dialect in the compose body and replaces matches.
//
// Matching is done on the body's own text: with Ignore Case the pattern is
// compiled with a case fold (the matcher folds pattern and text characters
// alike), so escapes keep their meaning ("\W" stays "not a word
// character") and the offsets are those of the text the user sees.  The
// replacement goes in exactly as typed.  A match of no characters is never
// found: the search goes on one character further.
//
// Replace All looks for every match in one copy of the text and builds the
// new text in one pass, then sets the body once: its cost follows the
// length of the body and the number of matches, not their product.  With
// Confirm Replace each match is shown and asked about ("Replace text?":
// Yes replaces it at once, No leaves it, Cancel stops).

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "general/regex.h"
#include "wingui/frames/frame.h"

class OEdit;
class OLabelText;
class OToggleGroup;
class OWinEdit;
class OActionArea;

inline constexpr int FT_SEARCH_REPLACE = 27;

// A compiled search pattern with its own case-fold table (the compiled
// code borrows it, so the record is not copied or moved).
struct SearchPattern {
    SearchPattern();
    SearchPattern(const SearchPattern&) = delete;
    SearchPattern& operator=(const SearchPattern&) = delete;

    // Compiles `pattern` under the engine's dialect (syntax word 0),
    // case-blind with `ignore_case`.  Null, or the compiler's error text
    // (the pattern then matches nothing).
    const char* Compile(std::string_view pattern, bool ignore_case);
    [[nodiscard]] bool Compiled() const { return !re.code.empty(); }

    compiled_regex re;
    std::array<unsigned char, 256> fold{};
};

struct TextMatch {
    std::ptrdiff_t start = 0;
    std::ptrdiff_t end = 0;
};

enum class MatchOutcome { found, none, too_complex };

struct MatchResult {
    MatchOutcome outcome = MatchOutcome::none;
    TextMatch match;
};

// The first match of one character or more that begins at or after
// `from` in `text`.
[[nodiscard]] MatchResult FindTextMatch(SearchPattern& pattern, std::string_view text, std::ptrdiff_t from);

// The answer to "replace this one?": as ask_confirm gives it (1 yes,
// 2 no, 4 cancel).
using ReplaceQuestion = std::function<int(const TextMatch& match)>;

struct ReplaceAllResult {
    std::string text;    // the text with the replacements made
    int replaced = 0;    // how many matches were replaced
    bool cancelled = false;
    bool too_complex = false;   // the search gave up (nothing after it was replaced)
};

// Replaces every match in `text` by `replacement`, each match looked for
// behind the previous one in the original text.  `ask` (when given) is
// asked about each match: No leaves it, Cancel stops with what was
// replaced so far.
[[nodiscard]] ReplaceAllResult ReplaceAllMatches(SearchPattern& pattern, std::string_view text,
                                                 std::string_view replacement, const ReplaceQuestion& ask = {});

class OSearchReplaceFrame : public OFrame {
public:
    // Item ids of the search-and-replace form; the search-only form's
    // are in the unit.
    static constexpr int kResource = 715;
    static constexpr int kSearchOnlyResource = 745;
    // Option bits of the options group.
    static constexpr std::uint32_t kIgnoreCase = 0x1;
    static constexpr std::uint32_t kWrapAround = 0x2;
    static constexpr std::uint32_t kConfirmReplace = 0x4;

    OSearchReplaceFrame();
    ~OSearchReplaceFrame() override;

    // Takes the body of the current compose frame (replacing only when it
    // is editable) and builds the fields, the two groups, the notices and
    // the action area.
    void BuildPanes() override;
    bool OnCommand(int id, int code, NativeWnd from) override;
    bool OnCmdMsg(int id, int code) override;
    // Raised again from a compose frame, the frame searches that one's
    // body.
    void OnShow() override;

    // The button and Enter actions.
    void Search();
    void Replace();
    void Clear();
    // Looks for the pattern from the search start (compiling it first
    // when the search field or an option changed); with `wrap_allowed`
    // and Wrap Around checked, once more from the start of the text.
    // Records the match; false when none (a compile error is shown).
    bool Find(bool wrap_allowed);

    [[nodiscard]] bool IsNext() const;
    [[nodiscard]] std::uint32_t Options() const;
    // The notice the frame shows now.
    [[nodiscard]] std::string Notice() const;

    // The frame is not a child of the compose frame and outlives it: the
    // body is looked up again from the compose frame (`compose`, checked
    // with OFrame::IsDeleted) before each action, and is null once that
    // frame is gone or shows no composition.
    OFrame* compose = nullptr;
    OEdit* text_item = nullptr;   // the compose body; not owned
    bool replace_allowed = false;
    OLabelText* search_field = nullptr;
    OLabelText* replace_field = nullptr;
    OToggleGroup* occurrence = nullptr;
    OToggleGroup* options = nullptr;
    OWinEdit* output = nullptr;
    OActionArea* actions = nullptr;
    SearchPattern pattern;
    std::ptrdiff_t search_start = 0;
    std::ptrdiff_t match_start = 0, match_end = 0;

private:
    // Replaces the recorded match (asking first with Confirm Replace):
    // false when the user cancelled.
    bool ReplaceOne();
    // text_item from `compose`; false when there is none.
    bool TakeBody();
    void ReplaceAll();
    void ApplyEnabling();
    void ShowNotice(std::string_view notice);
    [[nodiscard]] int Id(int replace_form_id) const;
    [[nodiscard]] std::string ReplacementText() const;
    bool pattern_failed_ = false;   // the last Find stopped at a compile error
};

// Registers the frame with the frame database (type 27, from a compose
// frame that shows a composition).
void srchrepl_install();
