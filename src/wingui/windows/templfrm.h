#pragma once
// The Templates frame: the message templates listed, composed from,
// edited and created.
//
// The list holds the templates of the directories the variable
// "templates" names (uisupp/uitempl.h), read again each time the frame is
// shown and whenever the variable is set.  OK (or a double click) composes
// a message from the selected template and closes the frame when the
// compose command succeeded; Edit opens the template in the editor (a
// template of a directory the user cannot write is copied into the first
// writable one first); New asks for a name and starts a new template file
// there.  A name is a file name of the directory: one with "/", or "." or
// "..", is refused.

#include "wingui/frames/frame.h"

struct callback_record;
class OListBox;

inline constexpr int FT_TEMPLATES = 30;

class OTemplatesFrame : public OFrame {
public:
    static constexpr int kResource = 270;
    static constexpr int kList = 274;
    static constexpr int kActions = 275;
    static constexpr int kOK = 276;
    static constexpr int kCancel = 277;
    static constexpr int kNew = 278;
    static constexpr int kEdit = 279;
    static constexpr int kHelp = 280;

    OTemplatesFrame();
    ~OTemplatesFrame() override;

    void BuildPanes() override;
    void OnShow() override;
    bool OnCmdMsg(int id, int code) override;

    // Lists the templates again, the first selected.
    void FillList();
    // Composes from the selected template; true when the command
    // succeeded (the frame is then closed).
    bool OnCompose();
    bool OnEdit();
    bool OnNew();

    OListBox* list = nullptr;   // owned by its container
    callback_record* templates_watch = nullptr;
};

// Registers the frame with the frame database (type 30).
void templfrm_install();
