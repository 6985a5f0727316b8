#pragma once
// The setup dialog run over a scratch world: a windows directory whose
// orvex.ini names the user's profile in [Users], the user's profile (0600)
// with the directories it names, no desktop keyring.  A test gives the
// steps the user takes while the dialog is up; the dialog ends after them
// (with Cancel's answer when nothing ended it), and the test reads the
// files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/native/native_fake.h"
#include "support/outside_tool.h"
#include "wingui/frames/gui_state.h"
#include "wingui/windows/setupdlg.h"

class SetupWorld : public ::testing::Test {
protected:
    SetupWorld() {
        for (const char* n : kNames)
            if (const char* v = std::getenv(n)) saved_.emplace_back(n, v);
        gui_state_reset();
        (void)setenv("HOME", dir.path().c_str(), 1);
        (void)setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
        (void)setenv("ORVEX_WINDIR", (dir.path() + "/win").c_str(), 1);
        (void)setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        (void)unsetenv("DBUS_SESSION_BUS_ADDRESS");
        for (const char* d : {"/win", "/users", "/users/tester", "/users/tester/mail", "/users/tester/mail/detach.dir",
                              "/tmp"})
            (void)mkdir((dir.path() + d).c_str(), 0700);
        home = dir.path() + "/users/tester";
        profile = home + "/tester.ini";
        ini = dir.write("win/orvex.ini", "[Users]\ntester=" + profile + "\n[Environment]\nOVROOT=" + dir.path() + "\n");
        // The installation root's modem list (the Modem page's modems).
        (void)dir.write("modem.lst", "Acme 2400\tATZ\n");
        gui_state().user_name = "tester";
    }
    ~SetupWorld() override {
        gui_state_reset();
        for (const char* n : kNames) (void)unsetenv(n);
        for (const auto& [n, v] : saved_) (void)setenv(n.c_str(), v.c_str(), 1);
    }

    // The user's profile: its directories and the PC's host name (what OK
    // insists on), then `more`.
    void Profile(const std::string& more) {
        const std::string text = "[Environment]\nHOME=" + home + "\nFOLDER=" + home + "/mail\nDETACH_DIR=" + home +
                                 "/mail/detach.dir\nTMPDIR=" + dir.path() + "/tmp\nOVHOST=pc.example.org\n" + more;
        (void)dir.write("users/tester/tester.ini", text);
        (void)chmod(profile.c_str(), 0600);
    }

    // Runs the dialog with `steps` taken while it is up; its answer.
    int Run(const std::function<void(CParentDlg&)>& steps) {
        CParentDlg dlg(0);
        fake.loop_steps.push_back([&] { steps(dlg); });
        return dlg.DoModal();
    }

    // What the user does.
    static void Click(CParentDlg& dlg, int id) { native().click(dlg.Control(id)); }
    void Type(CParentDlg& dlg, int id, const std::string& text) { fake.at(dlg.Control(id)).text = text; }
    void Choose(CParentDlg& dlg, int id, int line) { fake.user_select(dlg.Control(id), {line}); }
    // The receiver of the dialog's notifications, as a control reaches it.
    void Notify(CParentDlg& dlg, int id, int code) {
        static_cast<NativeEvents&>(dlg).on_command(id, code, dlg.Control(id));
    }
    [[nodiscard]] std::string Text(CParentDlg& dlg, int id) const { return fake.windows.at(dlg.Control(id)).text; }

    ScratchDir dir;
    NativeFake fake;
    std::string home, profile, ini;

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "ORVEX_WINDIR", "XDG_RUNTIME_DIR",
                                             "DBUS_SESSION_BUS_ADDRESS"};
    std::vector<std::pair<std::string, std::string>> saved_;
};
