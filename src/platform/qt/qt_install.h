#pragma once
// The window system of the window application: the QApplication, one
// style and font for every machine, and QtNative installed as the seam
// (native.h).  The window application and the widget tests make one, once.

#include <memory>

class QtNative;

class QtInstall {
public:
    // Makes the QApplication from the program's arguments (Qt takes its
    // own options out of them; both must outlive this object), sets the
    // Fusion style with its standard palette and a fixed font, and
    // installs the window system.  Closing the last window does not end
    // the application: the engine's "quit" does.
    QtInstall(int& argc, char** argv);
    // Gives up the instance claim (instance.h), puts back the window
    // system installed before, destroys the windows left (their receivers
    // are not told) and then the QApplication.
    ~QtInstall();
    QtInstall(const QtInstall&) = delete;
    QtInstall& operator=(const QtInstall&) = delete;

    [[nodiscard]] QtNative& native();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
