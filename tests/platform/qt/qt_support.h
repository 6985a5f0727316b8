#pragma once
// What the widget tests share: the one application of the test program
// (made offscreen before the first test, see qt_app_test.cpp), a receiver
// that records what it is told, and windows that go when a test ends.

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <tuple>
#include <vector>

#include "platform/qt/qt_native.h"

// Waits, pumping events, until `cond` holds (at most a generous time, so
// that only a fault fails it).  QTRY_* report to a QTest run, not to gtest.
#define OV_SOON(cond) QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 10000)
#define ASSERT_SOON(cond) ASSERT_TRUE(OV_SOON(cond)) << "never came true: " #cond
#define EXPECT_SOON(cond) EXPECT_TRUE(OV_SOON(cond)) << "never came true: " #cond

// The window system of the test program.
QtNative& qt();

struct Recorder : NativeEvents {
    explicit Recorder(std::string n = {}, std::vector<std::string>* l = nullptr) : name(std::move(n)), log(l) {}

    struct Command {
        int id, code;
        NativeWnd from;
        friend bool operator==(const Command&, const Command&) = default;
    };
    std::string name;
    std::vector<std::string>* log;   // shared by several receivers, in order
    std::vector<Command> commands;
    std::vector<NativeKey> keys;
    std::vector<NativeWnd> key_targets;
    std::vector<int> timers;
    std::vector<bool> activations;
    std::vector<std::tuple<int, int, int>> sizes;
    std::vector<std::vector<std::string>> drops;
    int closes = 0;
    int destroyed = 0;
    bool consume_keys = false;

    bool on_command(int id, int code, NativeWnd from) override {
        commands.push_back({id, code, from});
        if (log) log->push_back(name + ":cmd" + std::to_string(code));
        return true;
    }
    bool on_key(const NativeKey& key, NativeWnd target) override {
        keys.push_back(key);
        key_targets.push_back(target);
        if (log) log->push_back(name + ":key" + std::to_string(key.vk) + (key.down ? "" : "up"));
        return consume_keys;
    }
    void on_size(int w, int h, int state) override { sizes.emplace_back(w, h, state); }
    void on_close() override { ++closes; }
    void on_activate(bool active) override { activations.push_back(active); }
    void on_timer(int id) override { timers.push_back(id); }
    void on_drop_files(const std::vector<std::string>& paths) override { drops.push_back(paths); }
    void on_destroy() override {
        ++destroyed;
        if (log) log->push_back(name + ":destroy");
    }
    // The keys other than Shift, Ctrl and Alt themselves.
    [[nodiscard]] std::vector<NativeKey> plain_keys() const {
        std::vector<NativeKey> v;
        for (const auto& k : keys)
            if (k.vk != VK_SHIFT && k.vk != VK_CONTROL && k.vk != VK_MENU) v.push_back(k);
        return v;
    }
    // The key presses, as their virtual keys.
    [[nodiscard]] std::vector<int> pressed() const {
        std::vector<int> v;
        for (const auto& k : keys)
            if (k.down) v.push_back(k.vk);
        return v;
    }
};

// A window destroyed at the end of the scope.  Its receivers and those of
// its children are not told: they may have gone before it.
struct Owned {
    NativeWnd w = 0;
    explicit Owned(const NativeCreate& params) : w(qt().create(params)) {}
    ~Owned() {
        detach(w);
        qt().destroy(w);
    }
    static void detach(NativeWnd h) {
        if (!qt().exists(h)) return;
        qt().set_events(h, nullptr);
        for (NativeWnd c : qt().children(h)) detach(c);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    operator NativeWnd() const { return w; }
};

inline NativeCreate window_params(NativeKind kind, NativeWnd parent = 0, int id = 0, std::string text = {},
                         std::uint32_t style = 0) {
    NativeCreate c;
    c.kind = kind;
    c.parent = parent;
    c.control_id = id;
    c.text = std::move(text);
    c.style = style;
    return c;
}

// Delivers everything pending, through the filter in force.
inline void pump_all() {
    for (int i = 0; i < 100 && qt().pump(); ++i) {
    }
}

template <typename T>
T* widget_as(NativeWnd w) {
    return qobject_cast<T*>(qt().widget(w));
}
