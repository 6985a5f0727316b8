#pragma once
// A folder of fabricated message records made current, for the tests of
// message sets and lists: no file behind it, only what the records say.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/mail_result.h"
#include "support/gui_fake.h"

// The folder table's calls as the commands make them: what the result
// carries is shown (once, by mail_report), then the value, or null and
// nothing when it failed.
inline msg_folder* slot_shown(int start, uint32_t kind) {
    MailValue<msg_folder*> v = new_folder_slot(start, kind);
    (void)mail_report(v.result());
    return v.ok() ? v.value() : nullptr;
}
inline msg_folder* lookup_shown(const char* name, int index, int flags) {
    MailValue<msg_folder*> v = lookup_folder(name, index, flags);
    (void)mail_report(v.result());
    return v.ok() ? v.value() : nullptr;
}
inline std::optional<std::string> expand_shown(std::string_view name, bool absolute) {
    MailValue<std::string> v = expand_folder_name(name, absolute);
    (void)mail_report(v.result());
    if (!v.ok()) return std::nullopt;
    return std::move(v.value());
}

// Opens a slot holding `count` messages (numbered 1 to count), with
// message `current` (1-based, 0 for none) current, and makes it current.
inline msg_folder& fake_folder(int count, int current, const std::string& name = "/tmp/fake-folder",
                               int start = 1) {
    msg_folder* f = slot_shown(start, FK_STANDARD);
    f->mf_name = name;
    f->mf_msgs.clear();
    for (int i = 0; i <= count; ++i) {
        msg_rec& m = f->mf_msgs.emplace_back();
        m.m_offset = 100 * i;
        m.m_flags = i < count ? uint32_t{UNREAD} : uint32_t{0};
    }
    f->mf_group.msg_cnt = count;
    f->mf_group.mg_current = current - 1;
    FolderState& fs = folder_state();
    if (fs.current_folder != f && !fs.current_folder->mf_name.empty())
        fs.prev_folder_name = fs.current_folder->mf_name;
    fs.current_folder = f;
    return *f;
}

// The members of a set below `limit`, as 1-based numbers joined by blanks.
inline std::string members(const msg_group& g, int limit = 1 << 20) {
    std::string out;
    for (int i = msg_group_next(-1, g); i >= 0 && i < limit; i = msg_group_next(i, g)) {
        if (!out.empty()) out += ' ';
        out += std::to_string(i + 1);
    }
    return out;
}

// Everything the engine reported or printed, one line each.
inline std::string reported(GuiFake& gui) {
    std::string all;
    for (const auto& b : gui.rec().boxes) all += b.text + "\n";
    return all + gui.rec().printed;
}

// A catalogue text formatted as error_message would show it.
template <typename... Args>
std::string catalogue_text(int id, Args... args) {
    return str_format(win_catlookup(id, __FILE__, __LINE__), args...);
}

// The value of a mail operation that must succeed with nothing to report.
template <typename T>
T clean_value(MailValue<T> r) {
    EXPECT_TRUE(r.ok()) << r.result().text();
    EXPECT_EQ(r.result().text(), "");
    return r.ok() ? std::move(r.value()) : T{};
}
