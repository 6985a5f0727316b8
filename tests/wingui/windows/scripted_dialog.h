#pragma once
// A template dialog with what the user does once it is up: `user` runs
// from inside the dialog's start, where its controls exist, and drives
// them as a user would (the dialog's own loop then runs what it posted).

#include <functional>
#include <utility>

#include "platform/qt/native.h"

class OFrame;

template <class D>
class Scripted : public D {
public:
    using User = std::function<void(Scripted&)>;
    // The dialogs that take the frame they work in.
    Scripted(OFrame& frame, User user) : D(frame), user_(std::move(user)) {}
    // Any other: the user first, then what the dialog is made with.
    template <class... A>
    explicit Scripted(User user, A&&... args) : D(std::forward<A>(args)...), user_(std::move(user)) {}
    NativeWnd Ctl(int id) const { return D::Control(id); }

protected:
    bool OnInitDialog() override {
        const bool r = D::OnInitDialog();
        if (user_) user_(*this);
        return r;
    }

private:
    User user_;
};
