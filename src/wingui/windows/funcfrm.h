#pragma once
// The Functions frame: the user's functions listed, shown, defined,
// replaced and removed.
//
// The frame keeps nothing of its own: the list is the engine's function
// list, a selected entry shows that function's body, Install defines the
// function of the name field with the text typed (every carriage return
// taken out) through the engine's function loader, and Delete removes it
// with the function command, the name quoted as one word.  The list
// follows the engine's events of defined and removed functions while the
// frame is open, whoever caused them, and stays sorted.
//
// A double click on an entry announces the function as chosen to
// whoever listens (the callbacks of the user functions' empty key, event
// 3, with the function's name): the Filters frame takes it as the command
// of an O-Script action.
//
// Its menu bar:
//   File: Load (the user's start-up file read again), Save (saveopts),
//         Close;
//   Edit: Cut, Copy, Paste, Select All and Clear in the function text;
//   Help: the frame's topic, the help's contents, the built-in commands.

#include <array>
#include <string>
#include <string_view>

#include "platform/qt/native.h"
#include "wingui/frames/frame.h"

class OLabelText;
class OListBox;
class OWinEdit;
struct callback_record;

inline constexpr int FT_FUNCTIONS = 42;

class OFunctionsFrame : public OFrame {
public:
    static constexpr int kResource = 195;
    // Item ids.
    static constexpr int kDirectionsPane = 196;
    static constexpr int kNameLabel = 199;
    static constexpr int kNameField = 200;
    static constexpr int kListLabel = 201;
    static constexpr int kList = 202;
    static constexpr int kTextLabel = 203;
    static constexpr int kText = 204;
    static constexpr int kActionArea = 205;
    static constexpr int kClose = 206;
    static constexpr int kInstall = 207;
    static constexpr int kDelete = 208;
    static constexpr int kSave = 209;
    static constexpr int kClear = 210;
    static constexpr int kHelp = 211;
    // Command ids of the menu bar.
    static constexpr int kMenuLoad = 2600;
    static constexpr int kMenuSave = 2601;
    static constexpr int kMenuClose = 2602;
    static constexpr int kMenuCut = 2603;
    static constexpr int kMenuCopy = 2604;
    static constexpr int kMenuPaste = 2605;
    static constexpr int kMenuSelectAll = 2606;
    static constexpr int kMenuClearText = 2607;
    static constexpr int kMenuContents = 2608;
    static constexpr int kMenuCommands = 2610;
    static constexpr int kMenuAbout = 2612;

    OFunctionsFrame();
    ~OFunctionsFrame() override;

    // The directions, the name field, the list beside the function text,
    // the action area and the menu bar; the list filled; the engine's
    // function events followed.
    void BuildPanes() override;
    bool OnCmdMsg(int id, int code) override;

    // The names of the user functions, sorted; the list left as it was
    // when there are none.
    void FillList();
    // The selected function's name and body into the fields.
    void OnSelect();
    // Defines the function of the name field with the function text; false
    // after the engine's report.
    bool OnInstall();
    // Removes the function of the name field and empties both fields;
    // false after the engine's report.
    bool OnDelete();
    void OnClear();
    // Tells the listeners of chosen functions about the selected one.
    void AnnounceSelected();
    // The engine defined (event 1) or removed (event 2) the function `name`.
    void OnFunctionEvent(int event, std::string_view name);

    [[nodiscard]] std::string Name() const;
    [[nodiscard]] std::string Text() const;

    OLabelText* name_field = nullptr;
    OListBox* list = nullptr;
    OWinEdit* text = nullptr;
    callback_record* watch = nullptr;   // the function events; null until registered

private:
    void BuildMenuBar();
    // An edit of the function text through its own machinery.
    void TextOp(NativeTextOp op);
    // The entry of exactly `name`; -1 none.
    [[nodiscard]] int FindExact(std::string_view name) const;
    NativeMenu menu_bar_ = 0;
    std::array<NativeMenu, 3> popups_{};
};

// `text` without any carriage return.
[[nodiscard]] std::string StripCarriageReturns(std::string_view text);

// Registers the unit's makers with the frame database.
void funcfrm_install();
