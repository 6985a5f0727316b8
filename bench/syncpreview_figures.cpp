// The synchronisation preview measured in the window system the
// application uses (Qt, offscreen unless the run names a platform): the
// dialog shown with N differences (from DoModal until its list is filled
// and painted), then Mark All (every line selected, Mark) and Unmark All
// (every line selected, Unmark), each with the window's events delivered
// after it so that the list's repaint is timed too.  Prints one line of
// figures for bench/syncpreview_compare.sh:
//   rows=<n> show_s=<s> mark_s=<s> unmark_s=<s> marked=<n> left=<n>
// (the rows marked after Mark All, and after Unmark All)
// and, with a file name, writes the list's lines there (the outside tool's
// input).
// Usage: syncpreview_figures <rows> [lines file]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_install.h"
#include "wingui/items/item_state.h"
#include "wingui/windows/syncdlg.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void settle() {
    while (native().pump()) {
    }
}

struct Timed : OSyncPreviewDialog {
    using OSyncPreviewDialog::OSyncPreviewDialog;
    Clock::time_point start;
    double show_s = 0, mark_s = 0, unmark_s = 0;
    std::vector<std::string> lines;
    const std::vector<char>* flags = nullptr;
    long marked = 0, left = 0;   // rows marked after Mark All, after Unmark All

    [[nodiscard]] long Count() const {
        long k = 0;
        for (const char f : *flags) k += f ? 1 : 0;
        return k;
    }

    bool OnInitDialog() override {
        OSyncPreviewDialog::OnInitDialog();
        settle();
        show_s = since(start);
        const NativeWnd list = Control(kList);
        const int n = native().list_count(list);
        for (int i = 0; i < n; ++i) lines.push_back(native().list_text(list, i));

        Clock::time_point t0 = Clock::now();
        native().list_set_selected(list, -1, true);
        MarkSelected(true);
        settle();
        mark_s = since(t0);
        marked = Count();

        t0 = Clock::now();
        native().list_set_selected(list, -1, true);
        MarkSelected(false);
        settle();
        unmark_s = since(t0);
        left = Count();
        EndDialog(ID_CANCEL);
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: syncpreview_figures <rows> [lines file]\n");
        return 2;
    }
    const long n = std::atol(argv[1]);
    if (n <= 0) return 2;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    QtInstall qt(qt_argc, argv);
    item_state_reset();

    // The differences of a run: the kinds in the order the engine sorts
    // them, message sizes from a few hundred bytes to some tens of KB.
    std::vector<char> flags(static_cast<size_t>(n), 0);
    std::vector<SyncPreviewRow> rows(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        SyncPreviewRow& r = rows[static_cast<size_t>(i)];
        r.kind = static_cast<int>(i * 8 / n);
        r.msg = static_cast<int>(i);
        r.size = static_cast<std::uint32_t>(300 + (i * 7919) % 40000);
        r.act = reinterpret_cast<bool*>(&flags[static_cast<size_t>(i)]);
    }
    auto summary = [](const SyncPreviewRow& r) -> std::optional<std::string> {
        return "  " + std::to_string(r.msg + 1) + "  sender" + std::to_string(r.msg % 97) +
               "@example.org  Dec  1  12/345  Subject of message " + std::to_string(r.msg);
    };

    // One small run first, so that the first-use costs are not the big one's.
    {
        std::vector<SyncPreviewRow> few(rows.begin(), rows.begin() + std::min<long>(n, 100));
        Timed warm(nullptr, few, summary);
        warm.flags = &flags;
        warm.start = Clock::now();
        (void)warm.DoModal();
    }
    for (char& f : flags) f = 0;
    Timed d(nullptr, rows, summary);
    d.flags = &flags;
    d.start = Clock::now();
    (void)d.DoModal();

    if (argc == 3) {
        std::ofstream out(argv[2]);
        for (const std::string& l : d.lines) out << l << '\n';
        if (!out) return 1;
    }
    std::printf("rows=%ld show_s=%.4f mark_s=%.4f unmark_s=%.4f marked=%ld left=%ld\n", n, d.show_s,
                d.mark_s, d.unmark_s, d.marked, d.left);
    return 0;
}
