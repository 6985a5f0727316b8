#include "wingui/items/msgdlg.h"

#include "wingui/items/images.h"
#include "wingui/items/item_state.h"

namespace {

constexpr NativeColor kMessageText = 0x000000;
constexpr NativeColor kMessageGround = 0xC0C0C0;

// The field's line ends are LF; a notice may come with CR LF.
std::string with_lf_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::string MessageDialogPicture(int n) { return "msgback" + std::to_string(n + 1); }

int PickMessageDialogPicture(std::minstd_rand& random) {
    return static_cast<int>(random() % static_cast<unsigned>(MESSAGE_PICTURES));
}

OMessageDialog::OMessageDialog(NativeWnd owner, std::string_view caption, std::string_view message, long value)
    : ODialog(IDD_MESSAGE, owner), caption_(caption), message_(with_lf_ends(message)), value_(value) {}

OMessageDialog::~OMessageDialog() {
    if (picture_) native().free_image(picture_);
    if (logo_) native().free_image(logo_);
}

bool OMessageDialog::SetBackground(std::string_view picture) {
    if (picture_) native().free_image(picture_);
    picture_ = LoadNamedImage(picture);
    return picture_ != 0;
}

bool OMessageDialog::OnInitDialog() {
    NativeSystem& ns = native();
    const NativeWnd w = Wnd();
    if (!caption_.empty()) ns.set_text(w, caption_);
    const NativeWnd text = Control(IDC_MESSAGE_TEXT);
    ns.set_text(text, message_);
    // The logo is this window's icon alone: the owner's and every other
    // window's stay as they are, and it goes with the window.
    if (!logo_) logo_ = LoadNamedImage("orvex_logo");
    if (logo_) ns.set_image(w, logo_);
    if (picture_) {
        ns.set_tiled_background(w, picture_);
        ns.set_text_colors(text, kMessageText, kMessageGround);
    }
    return true;
}

bool ShowMessageDialog(NativeWnd owner, std::string_view message, std::string_view caption, long value) {
    std::optional<std::minstd_rand>& random = item_state().message_pictures;
    if (!random) random.emplace(std::random_device{}());
    OMessageDialog dialog(owner, caption, message, value);
    (void)dialog.SetBackground(MessageDialogPicture(PickMessageDialogPicture(*random)));
    // The modal loop keeps every other window of the program from input
    // while the dialog is up, the owner with them.
    return dialog.DoModal() != -1;
}
