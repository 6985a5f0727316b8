#pragma once
// The engine's questions as windows.  When the engine asks the user to pick
// one of several words, to pick messages, to type an answer, to retry or
// omit after an error, or to choose a file (choose_one_dyn, shell/ask.h),
// the window front end hands the question to choice_choose_one, which asks
// it in a small modal frame opened from the current frame, or in the file
// dialog.
//
// The frames:
//  - OListChoiceFrame (type 49): a list of the choices with an answer field
//    below it that the selection fills; "OK", "Cancel" and "&Browse...".
//  - OMessageChoiceFrame (type 52): the same over messages of the current
//    folder, one summary line each; its answer is a message number.
//  - OInputFrame (type 50): an answer field; "OK", "Cancel", "&Browse...".
//  - OSelectionFrame (type 51): an answer field; "OK", "Cancel", "&Retry"
//    and "O&mit".
// Each shows the question icon and the prompt above what it asks.  Types 49
// to 51 opened from a frame are its children and die with it; a message
// choice has no parent.  A prompt frame is destroyed when it closes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"
#include "wingui/frames/frame.h"

class OListBox;
class OStatic;
class OWinEdit;

inline constexpr int FT_LIST_CHOICE = 49;
inline constexpr int FT_INPUT = 50;
inline constexpr int FT_SELECTION = 51;
inline constexpr int FT_MESSAGE_CHOICE = 52;

// Resources and items of the list frames (both kinds).
inline constexpr int CHOICE_LIST_RESOURCE = 495;
inline constexpr int CHOICE_ID_LIST = 498;
inline constexpr int CHOICE_ID_LIST_FIELD = 499;
inline constexpr int CHOICE_ID_LIST_OK = 501;
inline constexpr int CHOICE_ID_LIST_CANCEL = 502;
inline constexpr int CHOICE_ID_LIST_BROWSE = 503;
// The input frame.
inline constexpr int CHOICE_INPUT_RESOURCE = 520;
inline constexpr int CHOICE_ID_INPUT_FIELD = 523;
inline constexpr int CHOICE_ID_INPUT_OK = 525;
inline constexpr int CHOICE_ID_INPUT_CANCEL = 526;
inline constexpr int CHOICE_ID_INPUT_BROWSE = 527;
// The selection frame.
inline constexpr int CHOICE_SELECTION_RESOURCE = 585;
inline constexpr int CHOICE_ID_SELECTION_FIELD = 588;
inline constexpr int CHOICE_ID_SELECTION_OK = 590;
inline constexpr int CHOICE_ID_SELECTION_CANCEL = 591;
inline constexpr int CHOICE_ID_SELECTION_RETRY = 592;
inline constexpr int CHOICE_ID_SELECTION_OMIT = 593;

// How a prompt frame ended (its modal result).
inline constexpr int CHOICE_OK = 0;
inline constexpr int CHOICE_CANCEL = 1;
inline constexpr int CHOICE_RETRY = 2;
inline constexpr int CHOICE_OMIT = 3;
inline constexpr int CHOICE_BROWSE = 5;

// Bits of choose_one_dyn's flags that only the windows read (the others are
// in shell/ask.h).
inline constexpr std::uint32_t CHOOSE_FILE_MUST_EXIST = 0x20;   // the file chosen must exist
inline constexpr std::uint32_t CHOOSE_EXECUTABLES = 0x2000;     // offer the files the user may run first

// The summary format of the message choice's lines (the engine's own is put
// back after the lines are made).
inline constexpr std::string_view CHOICE_SUMMARY_FORMAT = "%18n %M %-2N %.18s";

class OChoiceFrame : public OFrame {
public:
    OChoiceFrame(int frame_type, int resource_id);
    ~OChoiceFrame() override;

    // The answer field shows `text`.
    virtual void SetDefault(std::string_view text);
    // The answer field's text.
    [[nodiscard]] virtual std::string GetAnswer();
    // Shows what the question's flags ask for (each kind its own); the
    // flags are kept.
    virtual void SetFlags(std::uint32_t question_flags);

    // Builds the panes when they are not built; the prompt text and the
    // default answer are emptied.
    void Prepare();
    // Asks: shows the frame with the prompt and the default answer and runs
    // it modally.  Answers how it ended (CHOICE_*) and leaves the answer
    // field's text in `answer`.  A loop that ends without the frame being
    // closed (the program ends, the frame's parent goes) is a Cancel.
    int Run(std::string& answer, std::uint32_t question_flags);

    bool OnCmdMsg(int id, int code) override;
    // Keeps the answer for Run before the frame goes; a hidden answer is
    // wiped from its field.
    int Close() override;

    OStatic* prompt_label = nullptr;
    OWinEdit* answer_field = nullptr;
    std::string prompt_text;
    std::string default_answer;
    std::uint32_t question_flags = 0;

protected:
    struct Button {
        int item_id;
        const char* label;
        int result;
    };
    // The frame's window and its root holding one column (the pane
    // parent), which the kinds fill.
    ORowColumn* BuildRoot();
    // The icon and the prompt label in a row of `column`, the ids from the
    // one after the resource id.
    void BuildPrompt(ORowColumn& column);
    // The action area of `buttons`, their ids and labels from the table.
    void BuildButtons(const std::vector<Button>& buttons);
    // Ends the frame's loop with `result`.
    void End(int result);
    // Whether OK may end the question now (a list that must be picked from
    // needs a selection).
    [[nodiscard]] virtual bool MayAccept() { return true; }
    // The notifications of the kind's own items; true when handled.
    virtual bool OnItemNotify(int id, int code) {
        (void)id, (void)code;
        return false;
    }

    std::vector<Button> buttons_;
    int field_id_ = 0;

private:
    struct Outcome {
        std::string answer;
        bool closed = false;
        bool deleted = false;
    };
    [[nodiscard]] std::string FieldText() const;
    Outcome* outcome_ = nullptr;   // the Run in progress
};

class OListChoiceFrame : public OChoiceFrame {
public:
    OListChoiceFrame();

    void BuildPanes() override;
    void SetDefault(std::string_view text) override;
    void SetFlags(std::uint32_t question_flags) override;
    // The list holds `choices` (the first `count`); its width in characters
    // is the longest choice's, or the number in ask_list_width when that is
    // above 10 and below it.
    virtual void SetChoices(const strvec& choices, std::size_t count);
    // Several selections are allowed (an extended-selection list); takes
    // effect when the panes are built.
    void AllowSeveral(bool on) { several_ = on; }
    [[nodiscard]] bool AllowsSeveral() const { return several_; }

    OListBox* list = nullptr;

protected:
    OListChoiceFrame(int frame_type);
    bool OnItemNotify(int id, int code) override;
    bool MayAccept() override;
    // The selection changed: the answer field follows it.
    virtual void OnSelectionChanged();

    bool several_ = false;
};

class OMessageChoiceFrame : public OListChoiceFrame {
public:
    OMessageChoiceFrame();

    // `text` read as a number above 0 selects that message's line and the
    // answer field shows the number.
    void SetDefault(std::string_view text) override;
    // The choices are read as one message list of the current folder; a
    // line for each message, in order.
    void SetChoices(const strvec& choices, std::size_t count) override;

    std::vector<int> numbers;   // the message number (1-based) of each line

protected:
    void OnSelectionChanged() override;
};

class OInputFrame : public OChoiceFrame {
public:
    // With CHOOSE_HIDDEN in `question_flags` the answer field hides what
    // is typed.
    explicit OInputFrame(std::uint32_t question_flags);

    void BuildPanes() override;
    void SetFlags(std::uint32_t question_flags) override;

    const bool hidden;
};

class OSelectionFrame : public OChoiceFrame {
public:
    OSelectionFrame();

    void BuildPanes() override;
};

// The window front end's question (FrontEnd::choose_one): 0 with the answer
// in `answer`, 1 after Retry with the typed text, 0 with an empty answer
// after Omit, -1 on Cancel.  The question is a list when there is more than
// one choice, when it is a message question, or when its single choice
// differs from a given default; a file question (CHOOSE_FILE), and a
// "&Browse..." answer, ask the file dialog instead.
int choice_choose_one(std::string& answer, std::string_view prompt, const char* deflt, const strvec& choices,
                      std::uint32_t flags);

// The window front end's line question (FrontEnd::prompt): the input frame;
// the answer, or nothing on Cancel.
std::optional<std::string> choice_prompt(std::string_view prompt, std::string_view deflt, std::uint32_t flags);

// The file dialog's question: 0 with the chosen path in `answer`, -1 on
// Cancel.  The dialog is titled by the prompt ("Remove Mail Folder" when the
// prompt is the value of __ask_folder_remove); a default is expanded as a
// path and proposed, or, when it names no file or ends in "/", is the
// directory to start in.
int choice_file_selection(std::string& answer, std::string_view prompt, const char* deflt, std::uint32_t flags);
