// The output pane of the window application, measured in the window
// system the application uses (Qt, offscreen unless the run names a
// platform): the engine runs `echo` once a line, N times, and its output
// goes (a) into an output pane in a shown window, as gui_print puts it
// there, and (b) into a file, through the same engine and front-end print
// call.  The window's events are delivered every 1,000 lines and at the
// end, so that the pane's layout and painting are timed with it.  Prints
// one line of figures for bench/outpane_compare.sh:
//   lines=<n> pane_s=<s> file_s=<s> dropped=<lines the pane let go> bytes=<n>
// Usage: outpane_figures <lines> <scratch directory>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "bench_catalogue.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "platform/qt/qt_install.h"
#include "shell/cmdline.h"
#include "shell/echo_cmds.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/outpane.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/winitem.h"

namespace {

using Clock = std::chrono::steady_clock;

// A frame as the items see one: a shown top-level window, nothing more.
struct BenchFrame : ItemFrame {
    BenchFrame() {
        NativeCreate params;
        params.kind = NativeKind::top_level;
        params.text = "Output";
        wnd = native().create(params);
        native().set_geometry(wnd, {50, 50, 850, 650});
        native().show(wnd, SHOW_NORMAL);
    }
    void AddPendingUpdate(std::uint32_t) override {}
    void ClearRestoreState() override {}
    [[nodiscard]] NativeWnd FrameWnd() const override { return wnd; }
    [[nodiscard]] bool IsMdiChild() const override { return false; }
    void MakeCurrent() override {}
    int ExecCommand(std::string_view, std::uint32_t) override { return 0; }
    void RunButton(const ButtonItem&) override {}
    [[nodiscard]] msg_folder* GetFolder() const override { return nullptr; }
    void SetFolder(msg_folder*) override {}
    [[nodiscard]] bool IsFolderChanged() const override { return false; }
    [[nodiscard]] std::string GetSelection() override { return {}; }
    void SetSelection(std::string_view) override {}
    void AddPane(OFrameItem*) override {}
    void RemovePane(OFrameItem*) override {}
    void RecordEditId(int, int) override {}
    bool AddAccelerator(std::string_view, int) override { return false; }
    void RemoveAccelerator(int) override {}
    NativeWnd wnd = 0;
};

struct NoCommands : NativeEvents {};

OOutputPane* pane = nullptr;
std::FILE* file = nullptr;

void pane_print(std::string_view text) { pane->AppendText(text); }
void file_print(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) std::abort();
}

const FrontEnd* with_print(void (*print)(std::string_view)) {
    static FrontEnd t;
    t = front_end_plain();
    t.print = print;
    return &t;
}

void load_catalogue() { bench_catalogue::load_beside_program(); }

// The same mixed lines each run: a counter, a few words, a path.
std::string line(long i) {
    return "echo " + std::to_string(i) + " message from the engine: folder ~/Mail/inbox item " +
           std::to_string(i * 7 % 1000);
}

double run(long lines, const std::function<void(long)>& each_thousand) {
    const Clock::time_point t0 = Clock::now();
    for (long i = 0; i < lines; ++i) {
        (void)cmd_line(line(i), nullptr);
        if (i % 1000 == 999) each_thousand(i);
    }
    each_thousand(lines);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: outpane_figures <lines> <scratch directory>\n");
        return 2;
    }
    const long lines = std::atol(argv[1]);
    const std::string out = std::string(argv[2]) + "/engine-output.txt";
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    QtInstall qt(qt_argc, argv);

    ov_state_reset();
    load_catalogue();
    register_echo_commands();
    item_state_reset();

    BenchFrame frame;
    NoCommands receiver;
    OFrameManager root(&frame, WI_MANAGED | WI_VISIBLE, 1, &receiver);
    root.SetGeometry({0, 0, 800, 600});
    pane = new OOutputPane(root, ADD_FILL_WIDTH | ADD_FILL_HEIGHT);
    root.Layout();
    while (native().pump()) {
    }

    // The engine's first commands warm up the same for both.
    file = std::fopen("/dev/null", "w");
    if (!file) return 1;
    (void)front_end_install(with_print(file_print));
    (void)run(2000, [](long) {});
    (void)std::fclose(file);

    file = std::fopen(out.c_str(), "w");
    if (!file) return 1;
    (void)front_end_install(with_print(file_print));
    const double file_s = run(lines, [lines](long i) {
        if (i == lines && std::fflush(file) != 0) std::abort();
    });
    if (std::fclose(file) != 0) return 1;

    (void)front_end_install(with_print(pane_print));
    const double pane_s = run(lines, [](long) {
        while (native().pump()) {
        }
    });

    (void)front_end_install(nullptr);

    std::printf("lines=%ld pane_s=%.4f file_s=%.4f dropped=%zu bytes=%d\n", lines, pane_s, file_s,
                pane->DroppedLines(), native().text_length(pane->wnd));
    (void)std::remove(out.c_str());
    return 0;
}
