#pragma once
// The terminal window: what crosses the dial-up line, shown the way a
// terminal shows it.  The bytes are interpreted by libvterm inside a screen
// of cells of our own, and an item window of ours paints those cells; the
// line's text never reaches a real terminal.  What a terminal would send
// back (answers to queries) is dropped, and nothing the line says changes
// a window title or anything outside the screen.
//
// The window is made hidden; the dial-up link shows it while it dials and
// logs in (when the user's TerminalEmulation is not "Disabled"), and hides
// it at the hang-up.  Closing it only hides it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/qt/native.h"

struct VTerm;
struct VTermScreen;

// A screen of `rows` x `cols` cells fed with a line's bytes (UTF-8, with the
// control and escape sequences of a VT100-like terminal).
class TerminalScreen {
public:
    TerminalScreen(int rows, int cols);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // A character split between two feeds is shown whole.
    void Feed(std::string_view bytes);
    // Sizes outside 1 to 500 are brought inside.
    void Resize(int rows, int cols);
    [[nodiscard]] int Rows() const { return rows_; }
    [[nodiscard]] int Cols() const { return cols_; }

    struct Cell {
        std::string text;   // UTF-8 of one printable character; " " for an empty cell,
                            // "" for the right half of a wide character
        NativeColor fg = 0, bg = 0;
        bool bold = false;
    };
    [[nodiscard]] Cell CellAt(int row, int col) const;
    // The screen as text: its rows joined by LF, each without its trailing
    // blanks, and no empty rows at the end.
    [[nodiscard]] std::string Text() const;

    static constexpr NativeColor kForeground = 0xD0D0D0;
    static constexpr NativeColor kBackground = 0x000000;

private:
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_ = 0, cols_ = 0;
    std::string partial_;   // the start of a character the last feed ended in
};

// The child that shows the line: an item window filling its parent,
// painted from the screen's cells in a fixed-pitch font.
class OTerminal final : public NativeEvents {
public:
    explicit OTerminal(NativeWnd parent);
    ~OTerminal();
    OTerminal(const OTerminal&) = delete;
    OTerminal& operator=(const OTerminal&) = delete;

    // Bytes that crossed the line (sent: written by this side).  Both go on
    // the screen: what is sent stands where the far side's echo of it would.
    void Feed(bool sent, std::string_view bytes);
    // Takes the whole client area of its parent.
    void Fill();
    [[nodiscard]] NativeWnd Wnd() const { return wnd_; }
    [[nodiscard]] const TerminalScreen& Screen() const { return screen_; }
    [[nodiscard]] NativeSize CellSize() const { return {cell_w_, cell_h_}; }

protected:
    void on_paint(NativePainter& painter) override;
    void on_size(int width, int height, int state) override;
    void on_destroy() override { wnd_ = 0; }

private:
    NativeWnd parent_ = 0;
    NativeWnd wnd_ = 0;
    TerminalScreen screen_{24, 80};
    NativeFont font_;
    int cell_w_ = 8, cell_h_ = 16;
};

class ODialupDlg;

// The top-level window "Orvex Terminal", made hidden at (20, 20)-(320, 220).
class OTerminalWnd final : public NativeEvents {
public:
    OTerminalWnd();
    ~OTerminalWnd();
    OTerminalWnd(const OTerminalWnd&) = delete;
    OTerminalWnd& operator=(const OTerminalWnd&) = delete;

    [[nodiscard]] NativeWnd Wnd() const { return wnd_; }
    // The child that shows the line (null when the window could not be made).
    [[nodiscard]] OTerminal* Comm() const { return comm_.get(); }
    void Show(bool shown);

    // The "Connecting ..." box while it is up, else null.
    [[nodiscard]] ODialupDlg* DialDlg() const;
    // Puts the box up (a second call keeps the one that is up) and takes
    // it down.
    void OpenDialDlg();
    void CloseDialDlg();

protected:
    void on_size(int width, int height, int state) override;
    void on_close() override;
    void on_destroy() override { wnd_ = 0; }

private:
    NativeWnd wnd_ = 0;
    std::unique_ptr<OTerminal> comm_;
    // Kept after it went down until the next one is made: it may go down
    // from inside its own button's handler.
    std::unique_ptr<ODialupDlg> dial_dlg_;
};
