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

// Replaces the file at `path` with `text`: the text goes to a new file in
// the same directory (mode of the old file, else as a created file), every
// write, the flush to disk and the close are checked, and only then is it
// renamed over `path` (a link's target is what is replaced).  False, with
// the new file gone and the old one as it was, on any failure; errno then
// tells why.
[[nodiscard]] bool WriteTextFile(const std::string& path, std::string_view text);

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
    // first argument) and text-unindent of the selected lines, the result in
    // place of the selection (the text around it stays; a line end that
    // ended the selection stays) and the caret after it: 0.  -1 with no
    // selection, a missing argument, no fill width, no common indent to
    // take away or a field that cannot be edited; then nothing is changed
    // and a warning says why.  The large-text editor fills with this too.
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
    // could not start.  The checker is given $OVROOT (else the library
    // directory's parent) and the library directory; the user's settings
    // file is the frames' and is not known here (the checker reads none).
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
    // The actions of every text item, on the field (the character and line
    // motions beyond these are the field's own keys): see edit.cpp's table.
    // 0 done, -1 not supported here, refused or missing an argument (and
    // then nothing changed).  A password field refuses every action that
    // would hand its text out: get-text, get-selection, copy, cut, save to
    // a file and the spell check.
    int PerformAction(int action, TextActionRequest* request) override;
    void SetFocus() override;
    void SetGeometry(const NativeRect& cell) override;

    // --- NativeEvents of the item's own window -----------------------------
    // A key with a binding runs its action (and is taken).  With
    // EO_RETURN_NOTIFY, Return is handled here as the field would (a line
    // end in a multi-line field, NC_ACCEPT from a one-line one) unless a
    // binding took it, and then NC_RETURN goes to the parent.  (The seam
    // tells the parent of every field's focus with NC_SETFOCUS, so
    // EO_FOCUS_NOTIFY asks for what every field does.)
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
    // The key bindings: this table when set (not owned), else the item's
    // resolved resources' (their "bind" entries), looked up at each key.
    const KeyBindingTable* bindings = nullptr;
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
    // The character a key types as the bindings see it (Ctrl or Alt with a
    // letter: its control character); 0 for none.
    [[nodiscard]] static char32_t BindingChar(const NativeKey& key);
    [[nodiscard]] const KeyBindingTable* ActiveBindings() const;
    // Re-creates the window for a new style (password, word wrap) and asks
    // for a relayout; nothing when the style stays.
    void ChangeStyle(std::uint32_t new_style);
    // The arguments of a request (none from a key).
    [[nodiscard]] static const std::string* Argument(const TextActionRequest* request, size_t n);
    OManager* parent_manager = nullptr;
};
