#include "wingui/items/cmdline.h"

#include <string>

#include "shell/front_end.h"
#include "wingui/items/labeltext.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/winedit.h"

namespace {

// The field's width when its resources give none: room for a short line.
constexpr int kDefaultColumns = 15;

}  // namespace

OCommandLine::OCommandLine(OManager* parent, std::uint32_t rc_flags) {
    if (parent) AttachToFrame(*parent);
    const int reserved = WinItem::TakeNextItemId();
    label_text_ = std::make_unique<OLabelText>(parent, ID_COMMAND_LINE, rc_flags, 0, 0);
    if (label_text_->frame) label_text_->frame->RemovePane(label_text_.get());
    OWinEdit* field = label_text_->field;
    if (field->GetColumns() == 0) field->SetColumns(kDefaultColumns);
    ORowColumn* rc = label_text_->row_column;
    rc->id = reserved;
    rc->SetResourceClass(parent, -1);
    accept_wnd = field->GetWnd();
}

OCommandLine::~OCommandLine() {
    // The parts belong to their containers; only the holder goes.
    if (label_text_) label_text_->frame = nullptr;
}

OWinEdit* OCommandLine::Field() const { return label_text_->field; }

ORowColumn* OCommandLine::RowColumn() const { return label_text_->row_column; }

bool OCommandLine::OnCmdMsg(int id, int code) {
    if (id != ID_COMMAND_LINE || code != NC_ACCEPT) return false;
    Accept();
    return true;
}

void OCommandLine::Accept() {
    OWinEdit* field = Field();
    const std::string text = field->GetText();
    if (text.empty()) return;
    gui_print("%s\n", text.c_str());
    // Emptied before the line runs: keys typed while it runs reach the
    // field when the command lets the window system's queue through (a
    // question it asks, the end of its wait cursor), and are the next
    // line, never erased with this one.
    field->DeleteAll();
    ItemFrame* owner = frame;
    if (owner) (void)owner->ExecCommand(text, 0);
    // The focus goes back to the field for the next line.
    if (owner && owner->FrameWnd() != 0 && native().active_window() == owner->FrameWnd() && field->GetWnd() != 0)
        native().set_focus(field->GetWnd());
}

void OCommandLine::SetLabel(std::string_view text) { label_text_->SetLabel(text); }
