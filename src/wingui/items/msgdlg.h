#pragma once
// The message dialog: one notice in a read-only field over a picture that
// repeats across the dialog, an OK button, and the program's logo as the
// dialog's own icon while it is open.  It is modal for the whole
// application (while it is up no other window of the program takes input)
// and stays an ordinary window of the program: never above other programs'
// windows, and it never touches another window's icon.  The login dialog
// shows its notices through it.

#include <random>
#include <string>
#include <string_view>

#include "wingui/items/dlgtmpl.h"

inline constexpr int IDD_MESSAGE = 735;        // the dialog's template
inline constexpr int IDC_MESSAGE_TEXT = 736;   // the message field
inline constexpr int MESSAGE_PICTURES = 7;     // pictures to choose from

// The image name of picture `n` (0 .. MESSAGE_PICTURES - 1): the program's
// own tile "msgback<n + 1>".
[[nodiscard]] std::string MessageDialogPicture(int n);

// Picks the picture of the next message dialog from `random` (the program
// keeps one generator, seeded at the first pick).
[[nodiscard]] int PickMessageDialogPicture(std::minstd_rand& random);

class OMessageDialog : public ODialog {
public:
    // `caption` becomes the title (empty: the template's); `value` is the
    // caller's, kept with the dialog for it.
    OMessageDialog(NativeWnd owner, std::string_view caption, std::string_view message, long value = 0);
    ~OMessageDialog() override;
    OMessageDialog(const OMessageDialog&) = delete;
    OMessageDialog& operator=(const OMessageDialog&) = delete;

    // The picture behind the dialog, by image name (images.h), repeated
    // from the top left corner.  False, and no picture, when it cannot be
    // loaded.  While a picture is set the message is black on light grey.
    bool SetBackground(std::string_view picture);
    [[nodiscard]] long Value() const { return value_; }

protected:
    bool OnInitDialog() override;

private:
    std::string caption_;
    std::string message_;
    long value_ = 0;
    NativeImage picture_ = 0;
    NativeImage logo_ = 0;
};

// Shows `message` under `caption` over `owner` (0: none) with one of the
// pictures, chosen at random, and returns when the user closed it (OK,
// Escape or the close box).  False when the dialog could not be shown.
bool ShowMessageDialog(NativeWnd owner, std::string_view message, std::string_view caption, long value = 0);
