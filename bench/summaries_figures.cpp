// The summaries list of the window application, measured inside the real
// program: the application starts as orvex does (offscreen unless the run
// names a platform), opens the in-box that $MAIL names, and this program
// watches for the first paint of the summaries list that shows rows (while
// the in-box still loads) and for the first that shows all of them (the
// first full listing), with the number of row counts painted between.  Then
// it runs, in the main frame, the changes whose update cost is measured:
// one new message, 100 flag changes, hiding and unhiding 10% of the
// messages.  It prints one line of figures for bench/summaries_compare.py:
//   first=<s> full=<s> paints=<n> count=<n> rows=<n> new1=<ms> flags100=<ms> hide10=<ms>
//   unhide10=<ms> rss_kb=<peak KB>
// Usage: summaries_figures  (HOME, MAIL, TMPDIR, ORVEX_WINDIR as orvex
// takes them; ONE names a file of one message to merge.)

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "custom/custom_install.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder/folder_state.h"
#include "platform/qt/qt_install.h"
#include "platform/qt/qt_native.h"
#include "shell/cmdline.h"
#include "syncstore/tomb.h"
#include "uidefs/uidefs_install.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/frames/mainfrm.h"
#include "wingui/frames/ovapp.h"
#include "wingui/windows/summaries.h"
#include "wingui/windows/windows.h"

namespace {

// The peak resident memory of this program (VmHWM).  Not getrusage: its
// peak counts the pages of the process this one was started from, held
// before the exec.
long own_peak_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

using Clock = std::chrono::steady_clock;
const Clock::time_point started = Clock::now();

double since_start() { return std::chrono::duration<double>(Clock::now() - started).count(); }

// Notes the paints of a list view that shows rows: the first one, and the
// time each row count was first painted (the rows grow while the folder
// loads; the full listing is the first paint of all of them).
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(obj);
            auto* view = w ? qobject_cast<QListView*>(w->parentWidget()) : nullptr;
            const int n = view && view->viewport() == w && view->model() ? view->model()->rowCount() : 0;
            if (n > 0 && n != last_rows) {
                last_rows = n;
                paints.emplace_back(since_start(), n);
                if (seconds < 0) {
                    seconds = paints.back().first;
                    rows = n;
                }
            }
        }
        return false;
    }
    // When `n` rows were first painted; -1 when they never were.
    [[nodiscard]] double painted(int n) const {
        for (const auto& [t, rows_then] : paints)
            if (rows_then == n) return t;
        return -1;
    }
    double seconds = -1;
    int rows = 0;
    int last_rows = 0;
    std::vector<std::pair<double, int>> paints;
};

// What is pending is delivered (the repaint of what an update changed).
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Milliseconds of `engine_part` (the engine's command, no update pass)
// followed by the update pass and the repaint; the command's own time is
// left out, so that the figure is the windows' cost.
template <typename F>
double update_ms(F engine_part) {
    engine_part();
    QElapsedTimer t;
    t.start();
    frame_db().UpdateAll(UB_TITLES);
    settle();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void run(const std::string& line) {
    if (cmd_line(line, nullptr) != 0) std::fprintf(stderr, "summaries_figures: %s failed\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QtInstall qt(argc, argv);
    FirstPaint first;
    qApp->installEventFilter(&first);
    (void)gui_front_end_install();
    uidefs_install();
    msgs_install();
    custom_install();
    sync_install();
    windows_install();
    // NO_SUMMARIES=1: the main frame without its summaries (what the rest
    // of the application costs, for the memory figure).
    const bool without = std::getenv("NO_SUMMARIES") != nullptr;
    if (without) gui_state().pane_makers.summaries = nullptr;
    OApp app(strvec(argv + 1, argv + argc));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "summaries_figures: the application did not start\n");
        return 1;
    }
    for (int spins = 0; !without && first.seconds < 0 && spins < 100000; ++spins) QApplication::processEvents();
    if (without) {
        settle();
        std::printf("first=0 count=%d rows=0 rss_kb=%ld\n", folder_state().current_folder->mf_group.msg_cnt,
                    own_peak_kb());
        std::fflush(stdout);
        std::_Exit(0);
    }
    const double first_screen = first.seconds;
    auto* main = dynamic_cast<OMainFrame*>(gui_state().main_frame);
    auto* pane = main ? dynamic_cast<OSummaries*>(main->summaries) : nullptr;
    msg_folder* folder = folder_state().current_folder;
    if (!pane || !folder) {
        std::fprintf(stderr, "summaries_figures: no summaries pane\n");
        return 1;
    }
    const int count = folder->mf_group.msg_cnt;
    // The first paint of every row: the first full listing.
    for (int spins = 0; first.painted(count) < 0 && spins < 100000; ++spins) QApplication::processEvents();
    const double full = first.painted(count);
    settle();
    const size_t formatted = folder_data().Get(*folder).summaries.size();
    const NativeSize list_size = native().client_size(pane->List()->GetWnd());
    main->MakeCurrent();

    const char* one = std::getenv("ONE");
    const double new1 = update_ms([&] { run(std::string("merge ") + (one ? one : "/dev/null")); });
    const double flags100 = update_ms([&] { run("preserve 1-100"); });
    // Every tenth message marked, then hidden and shown again.
    std::string tenth;
    for (int i = 1; i <= count; i += 10) tenth += (tenth.empty() ? "" : ",") + std::to_string(i);
    run("unpreserve 1-$");
    frame_db().UpdateAll(0);
    run("preserve " + tenth);
    frame_db().UpdateAll(0);
    settle();
    const double hide10 = update_ms([&] { run("set hidden=preserved"); });
    const int shown_hidden = native().vlist_count(pane->List()->GetWnd());
    const double unhide10 = update_ms([&] { run("unset hidden"); });

    std::printf("first=%.3f full=%.3f paints=%zu count=%d rows=%d new1=%.2f flags100=%.2f hide10=%.2f unhide10=%.2f "
                "hidden_rows=%d formatted=%zu list=%dx%d rss_kb=%ld\n",
                first_screen, full, first.paints.size(), count, first.rows, new1, flags100, hide10, unhide10, shown_hidden, formatted, list_size.cx, list_size.cy,
                own_peak_kb());
    std::fflush(stdout);
    // Nothing is written back: the in-box stays as it was for the next run.
    std::_Exit(0);
}
