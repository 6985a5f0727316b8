/*
 * Runs the Custom Sort dialog over the current frame. Each click on a key or reverse box edits
 * choice_ at once, and the numbered order text is then redrawn from it, so the display follows the
 * engine's own record and not the boxes. OK reads the options once more, makes the opening frame
 * current and runs the sort there.
 */
#include "wingui/windows/sortdlg.h"

#include "msgs/folder/folder_rec.h"
#include "shell/front_end.h"
#include "shell/paths.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"

OSortDialog::OSortDialog(OFrame& frame) : ODialog(kTemplate, frame.GetWnd()), frame_(&frame) {}

bool OSortDialog::OnInitDialog() {
    // A template that lacks one of the controls tested here ends the dialog with result 0 before
    // any of them is used.
    for (int k = 0; k < sort_key_count; ++k)
        if (Control(kFirstKey + k) == 0 || Control(kFirstReverse + k) == 0) {
            EndDialog(0);
            return false;
        }
    for (const int id : {kIgnoreCase, kSubjectRe, kByReceived, kOrder, kOK})
        if (Control(id) == 0) {
            EndDialog(0);
            return false;
        }
    if (msg_folder* f = frame_->GetFolder()) native().set_text(Control(kFolder), abbrev_path(f->mf_name));
    choice_ = {};
    ShowOrder();
    native().set_focus(Control(kFirstKey));
    return false;
}

std::uint32_t OSortDialog::Options() const {
    NativeSystem& ns = native();
    std::uint32_t o = 0;
    if (ns.checked(Control(kIgnoreCase))) o |= SORT_IGNORE_CASE;
    if (ns.checked(Control(kSubjectRe))) o |= SORT_SUBJECT_RE;
    if (ns.checked(Control(kByReceived))) o |= SORT_OTHER_DATE;
    return o;
}

std::string OSortDialog::OrderText() const {
    std::string text;
    for (const std::string& line : uisort_describe(choice_)) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

void OSortDialog::ShowOrder() { native().set_text(Control(kOrder), OrderText()); }

bool OSortDialog::Apply() {
    // The frame may have been deleted while the dialog was up, so this test must come before
    // frame_ is used.
    if (OFrame::IsDeleted(frame_)) return false;
    choice_.options = Options();
    // The sort acts on the current frame, so the opening frame has to be made current first.
    frame_->MakeCurrent();
    if (!uisort_run(choice_)) return false;
    frame_db().UpdateAll(UB_TITLES);
    return true;
}

void OSortDialog::OnOK() {
    // The window is a dialog of its own, never a modal frame: OK always
    // sorts, as the sort window that is not modal does.
    if (Apply()) EndDialog(ID_OK);
}

bool OSortDialog::OnControl(int id, int code) {
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    NativeSystem& ns = native();
    // Box ids map to key numbers by their distance from the first: key box 413 and reverse box 421
    // both give key 2.
    if (id >= kFirstKey && id < kFirstKey + sort_key_count) {
        if (ns.checked(Control(id))) uisort_add_key(choice_, id - kFirstKey);
        else uisort_remove_key(choice_, id - kFirstKey);
    } else if (id >= kFirstReverse && id < kFirstReverse + sort_key_count) {
        uisort_set_reverse(choice_, id - kFirstReverse, ns.checked(Control(id)));
    } else if (id == kIgnoreCase || id == kSubjectRe || id == kByReceived) {
        choice_.options = Options();
    } else {
        switch (id) {
        case kOK: OnOK(); return true;
        case kCancel: OnCancel(); return true;
        case kHelp: (void)gui_show_help("Custom Sort Dialog", 2); return true;
        default: return ODialog::OnControl(id, code);
        }
    }
    // Reached only after a box changed; the buttons have returned above.
    ShowOrder();
    return true;
}

void sortdlg_install() {
    frame_db().RegisterMaker(FT_SORT, DialogMaker{{}, []() -> int {
                                                      OFrame* cur = OFrame::GetCurrent();
                                                      if (!cur) return -1;
                                                      OSortDialog dialog(*cur);
                                                      return dialog.DoModal();
                                                  }});
}
