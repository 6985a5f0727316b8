#pragma once
// Text items: the operations every text field of the windows shares, on
// a native field with the item mix-in.  Keys typed into an item with key
// bindings (its resources' "bind" entries) run text actions; an action
// reaches the item from a key or from the textedit command through
// PerformAction.  OWinEdit (winedit.h) implements them on the ordinary
// field, OBigEdit (bigedit.h) on the large-text editor.
//
// No text has a size limit on the way from the engine to a field and back:
// every text, selection and file is taken whole.  A password field
// (ES_PASSWORD) gives its text to no one but its owner: the actions that
// would read or copy it answer -1.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/qt/native.h"
#include "wingui/items/keybind.h"
#include "wingui/items/winitem.h"

class OManager;

// Window style words of fields, as callers give them: the low word the
// field's own bits, the high word the window's.
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_PASSWORD = 0x0020;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr std::uint32_t ES_NOHIDESEL = 0x0100;
inline constexpr std::uint32_t ES_READONLY = 0x0800;

// Options of a text item (AddOptions).
inline constexpr std::uint32_t EO_FOCUS_NOTIFY = 0x1;    // NC_SETFOCUS to the parent on focus
inline constexpr std::uint32_t EO_RETURN_NOTIFY = 0x2;   // NC_RETURN after Return was handled

// What InsertFile and LoadFile answer.
inline constexpr int EDIT_FILE_DONE = 0;
inline constexpr int EDIT_FILE_UNREADABLE = 1;
inline constexpr int EDIT_FILE_TRUNCATED = 2;   // never from these items: nothing is cut

class OEdit : public WinItem, public NativeEvents {
public:
    ~OEdit() override;

    // --- the operations of every text item --------------------------------
    // Word starts: a word character is a letter, a digit or one the
    // character classes call alphanumeric (bytes of 0x80 and up count as
    // letters, so a UTF-8 word is one word).
    [[nodiscard]] virtual int NextWordStart(int pos) const;
    [[nodiscard]] virtual int PreviousWordStart(int pos) const;
    // text-get-selection: the selected text into text 1 (TAR_TEXT1).
    virtual int GetSelectionRequest(TextActionRequest& request);
    // text-get-selection-position: start and end in decimal into text 1
    // and text 2.
    virtual int GetSelectionPositionRequest(TextActionRequest& request);
    // text-set-selection-position: the selection from the first two
    // arguments (decimal numbers); -1 without two arguments.
    virtual int SetSelectionPositionRequest(TextActionRequest& request);
    // text-fill (with the fill width), text-indent (with the prefix in the
    // first argument) and text-unindent of the selected lines: -1 with no
    // selection, a missing argument or nothing that could be made, and then
    // nothing changed.
    virtual int FormatSelection(TextActionRequest& request);
    [[nodiscard]] virtual int GetVisibleLines() const;
    [[nodiscard]] virtual int GetFillWidth() const { return fill_width; }
    virtual void SetVisibleLines(int n) { visible_lines = n; }
    virtual void SetFillWidth(int n) { fill_width = n; }
    [[nodiscard]] virtual std::uint32_t GetOptions() const { return options; }
    virtual void AddOptions(std::uint32_t bits) { options |= bits; }
    // Re-creates the window when the style changes (text, id and place
    // kept) and asks the frame for a relayout.
    virtual void SetPassword(bool on);
    virtual void SetWordWrap(bool on);
    [[nodiscard]] virtual bool IsEditable() const { return !(style & ES_READONLY); }
    // Runs the spell check on the item's window, then says what it did
    // through gui_print ("Spell checked ..."), or warns that the checker
    // could not start.
    virtual void SpellCheck();
    [[nodiscard]] virtual std::string GetSelectedText() const;
    [[nodiscard]] virtual std::string GetText() const;
    void SetText(std::string_view text) override;
    [[nodiscard]] virtual int GetTextLength() const;
    [[nodiscard]] virtual int GetColumns() const { return fill_width; }
    virtual void DeleteAll() { SetText(""); }
    virtual void SelectAll();
    // Puts the file's text in at the caret (`at_caret`) or in place of the
    // whole text: EDIT_FILE_DONE, or EDIT_FILE_UNREADABLE (nothing
    // changed).  The text is marked modified.
    virtual int InsertFile(const std::string& path, bool at_caret);
    // Writes the text (lines as shown for a wrapping item) to a new file
    // beside `path` and renames it over `path`: true when every write and
    // the close succeeded; otherwise the old file stays and false.
    virtual bool SaveToFile(const std::string& path);

    // --- WinItem ------------------------------------------------------------
    int PerformAction(int action, TextActionRequest* request) override;
    void SetFocus() override;
    void SetGeometry(const NativeRect& cell) override;

    // --- NativeEvents of the item's own window -----------------------------
    // A key with a binding runs its action (and is taken); Return then
    // tells the parent NC_RETURN with EO_RETURN_NOTIFY.
    bool on_key(const NativeKey& key, NativeWnd target) override;
    void on_destroy() override { wnd = 0; }

    // Helpers of the actions.
    [[nodiscard]] NativeSel Selection() const;
    void SetSelectionRange(int start, int end);   // -1: the end
    [[nodiscard]] bool IsPassword() const { return (style & ES_PASSWORD) != 0; }
    // Marks the text unmodified or modified (the frames' "was it changed").
    void SetModified(bool on);
    [[nodiscard]] bool IsModified() const;

    std::uint32_t style = 0;   // ES_ bits (low word) and WS_ bits (high word)
    int visible_lines = 1;
    int fill_width = 0;
    std::uint32_t options = 0;
    const KeyBindingTable* bindings = nullptr;   // from the resolved resources; not owned
    int control_id = 0;

protected:
    OEdit() = default;
    // The steps of construction both kinds share: item id, resource class
    // (Text, EditText or Inputfield), rows, columns, bindings, joining
    // `parent` with `add_flags`; then CreateEditWindow.
    void Construct(OManager* parent, std::uint32_t edit_style, int id_of_control, std::uint32_t add_flags);
    // Creates (or re-creates, keeping text, id and rectangle) the window.
    virtual void CreateEditWindow(std::string_view text);
    [[nodiscard]] virtual NativeKind EditKind() const;
    OManager* parent_manager = nullptr;
};
