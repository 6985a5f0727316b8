// The message window of the window application, measured inside the real
// program (offscreen unless the run names a platform): the application
// starts as orvex does and opens the in-box that $MAIL names; then message
// 1 is shown in a message window the way a display reaches it (the
// engine's display text of the message into the window's buffer, the
// buffer into the body, the window popped up and painted), and shown again
// in the same window after the folder was written back and read anew
// (update).  It prints one line of figures for bench/msgwin_compare.sh:
//   show=<s> reshow=<s> bytes=<n> shown=<n>
// (bytes: the display text's length; shown: what the body holds, which must
// be the same.)
// Usage: msgwin_figures  (HOME, MAIL, TMPDIR, ORVEX_WINDIR as orvex takes
// them.)
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "custom/custom_install.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "platform/qt/qt_install.h"
#include "shell/cmdline.h"
#include "syncstore/tomb.h"
#include "uidefs/uidefs_install.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/frames/ovapp.h"
#include "wingui/frames/pager.h"
#include "wingui/items/edit.h"
#include "wingui/windows/msgwin.h"
#include "wingui/windows/windows.h"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

struct Shown {
    double seconds = 0;
    size_t bytes = 0;
    size_t shown = 0;
};

// What the windows' pager rows do for a display of message n.
Shown show(int n) {
    QElapsedTimer t;
    t.start();
    msg_folder& f = *folder_state().current_folder;
    f.mf_group.mg_current = n;
    char* text = nullptr;
    size_t length = 0;
    FILE* fp = open_memstream(&text, &length);
    const bool copied = fp && copy_msg(n, fp, COPY_DISPLAY | COPY_DROP_SEPARATORS).ok();
    if (fp) std::fclose(fp);
    Shown out;
    OPagerFrame* frame = copied ? pager_window_makers().message_window(false) : nullptr;
    if (frame) {
        frame->EnsurePanes();
        frame->buffer.Free();
        frame->buffer.AppendText(std::string_view(text, length));
        if (frame->text_pane) frame->buffer.StoreToItem(*frame->text_pane);
        frame->buffer.Free();
        frame->Popup();
        frame_db().UpdateAll(0);
        settle();
        out.shown = frame->text_pane ? static_cast<size_t>(frame->text_pane->GetTextLength()) : 0;
    }
    out.seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    out.bytes = length;
    std::free(text);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QtInstall qt(argc, argv);
    (void)gui_front_end_install();
    uidefs_install();
    msgs_install();
    custom_install();
    sync_install();
    windows_install();
    OApp app(strvec(argv + 1, argv + argc));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "msgwin_figures: the application did not start\n");
        return 1;
    }
    for (int spins = 0; spins < 100000; ++spins) {
        const msg_folder* f = folder_state().current_folder;
        if (f && f->mf_group.msg_cnt > 0 && !(f->mf_flags & MF_BUSY)) break;
        QApplication::processEvents();
    }
    settle();
    if (!folder_state().current_folder || folder_state().current_folder->mf_group.msg_cnt <= 0) {
        std::fprintf(stderr, "msgwin_figures: the in-box has no message\n");
        return 1;
    }
    const Shown first = show(0);
    if (cmd_line("update", nullptr) != 0) std::fprintf(stderr, "msgwin_figures: update failed\n");
    frame_db().UpdateAll(UB_COMMAND_RAN);
    settle();
    const Shown again = show(0);
    std::printf("show=%.3f reshow=%.3f bytes=%zu shown=%zu reshown=%zu\n", first.seconds, again.seconds, first.bytes,
                first.shown, again.shown);
    std::fflush(stdout);
    std::_Exit(0);
}
