#include "support/gui_fake.h"

#include <utility>

#include "general/engine_record.h"

namespace {

// The record the table's functions write to: the fake's part of the engine
// record, so that a fresh engine has none.
struct FakeGuiState {
    GuiRecord* active = nullptr;
};

GuiRecord& active() { return *ov_state<FakeGuiState>().active; }

void fake_print(std::string_view text) { active().printed += text; }
// The engine's own controls land among the text, where the terminal shows
// their effect.
void fake_controls(std::string_view controls) { active().printed += controls; }
void fake_print_status(const char*) {}
int fake_box(int level, const char* text, void*) {
    active().boxes.push_back({level, text});
    return 1;
}
int fake_confirm(int, const char* text) {
    active().questions.emplace_back(text);
    return active().confirm_answer;
}
int fake_help(const char* topic, uint32_t) {
    active().help_topics.emplace_back(topic);
    return -1;
}
void fake_bell() { ++active().bells; }
void fake_wait(bool) {}
void fake_exit(int status) {
    active().exits.push_back(status);
    throw FakeExit{status};
}

const FrontEnd fake_table = [] {
    FrontEnd t = front_end_plain();
    t.print = fake_print;
    t.send_controls = fake_controls;
    t.print_status = fake_print_status;
    t.message_box = fake_box;
    t.confirm = fake_confirm;
    t.show_help = fake_help;
    t.bell = fake_bell;
    t.wait_cursor = fake_wait;
    t.exit = fake_exit;
    return t;
}();

}  // namespace

GuiFake::GuiFake() {
    previous_record_ = std::exchange(ov_state<FakeGuiState>().active, &record_);
    previous_ = front_end_install(&fake_table);
}

GuiFake::~GuiFake() {
    front_end_install(previous_);
    ov_state<FakeGuiState>().active = previous_record_;
}

GuiRecord& GuiFake::rec() { return record_; }
