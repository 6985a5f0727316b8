#include "wingui/items/dlgtmpl.h"

const DialogTemplate* FindDialogTemplate(int) { return nullptr; }

const std::vector<DialogTemplate>& AllDialogTemplates() {
    static const std::vector<DialogTemplate> none;
    return none;
}

ODialog::ODialog(int template_id, NativeWnd owner) : template_(FindDialogTemplate(template_id)), owner_(owner) {}
ODialog::~ODialog() = default;
int ODialog::DoModal() { return -1; }
void ODialog::EndDialog(int result) {
    result_ = result;
    running_ = false;
}
NativeWnd ODialog::Control(int id) const {
    for (const auto& [cid, w] : controls_)
        if (cid == id) return w;
    return 0;
}
bool ODialog::OnControl(int, int) { return false; }
bool ODialog::on_command(int id, int code, NativeWnd) { return OnControl(id, code); }
bool ODialog::on_key(const NativeKey&, NativeWnd) { return false; }
