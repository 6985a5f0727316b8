#pragma once
// What the composition tests share: an engine with the mail layer's seams
// and a user of its own, compositions started as the mail command starts
// them, header blocks written to text, and Python's email package as the
// reader that judges a header block.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compat/env_guard.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/envelope_headers.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/header_list.h"
#include "msgs/compose/recipients.h"
#include "msgs/folder/folder_state.h"
#include "msgs/mbox_fixture.h"
#include "shell/engine_state.h"
#include "term/line_input.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/outside_tool.h"
#include "support/term_questions.h"

// The text `write` puts into a stream.
template <typename Write>
std::string written_text(Write write) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    write(f);
    std::fclose(f);
    std::string out(buf, len);
    std::free(buf);
    return out;
}

inline std::string header_block(const HeaderList& list, bool raw = false) {
    return written_text([&](FILE* f) { EXPECT_EQ(write_headers(list, f, raw), 0); });
}

// What Python's email package (policy.default) made of a message.
struct PyMessage {
    bool ran = false;
    std::vector<std::string> defects;  // "where: Class"
    std::vector<std::pair<std::string, std::string>> headers;
    std::map<std::string, std::vector<std::string>> addresses;  // by header name as written
    std::string body;

    [[nodiscard]] std::optional<std::string> header(const std::string& name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return v;
        return std::nullopt;
    }
    [[nodiscard]] std::vector<std::string> addresses_of(const std::string& name) const {
        auto it = addresses.find(name);
        return it == addresses.end() ? std::vector<std::string>{} : it->second;
    }
    [[nodiscard]] int count(const std::string& name) const {
        int n = 0;
        for (const auto& h : headers) n += h.first == name;
        return n;
    }
};

inline std::string unescape_py(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

inline PyMessage read_with_python(const std::string& message) {
    PyMessage m;
    const std::string python = find_tool("python3");
    if (python.empty()) return m;
    const ToolRun r = run_tool(
        {python, std::string(OV_SOURCE_LIB_DIR) + "/../tests/msgs/compose/read_message.py"},
        message);
    if (r.status != 0) return m;
    m.ran = true;
    size_t pos = 0;
    while (pos < r.output.size()) {
        size_t nl = r.output.find('\n', pos);
        if (nl == std::string::npos) nl = r.output.size();
        const std::string line = r.output.substr(pos, nl - pos);
        pos = nl + 1;
        std::vector<std::string> f;
        size_t s = 0;
        while (true) {
            const size_t t = line.find('\t', s);
            f.push_back(line.substr(s, t == std::string::npos ? std::string::npos : t - s));
            if (t == std::string::npos) break;
            s = t + 1;
        }
        if (f[0] == "defect" && f.size() == 3) m.defects.push_back(f[1] + ": " + f[2]);
        if (f[0] == "header" && f.size() == 3) m.headers.emplace_back(f[1], unescape_py(f[2]));
        if (f[0] == "address" && f.size() == 3) m.addresses[f[1]].push_back(f[2]);
        if (f[0] == "body" && f.size() == 2) m.body = unescape_py(f[1]);
    }
    return m;
}

#define SKIP_WITHOUT_PYTHON(m) \
    if (!(m).ran) GTEST_SKIP() << "python3 is not installed"

// A terminal that types `keys` and then ends the input, installed for its
// lifetime with the terminal's questions; what the editor shows collects in
// `screen`.
struct TypedKeys final : LineTerminal {
    explicit TypedKeys(std::string k) : keys(std::move(k)) {
        before = line_input_set_terminal(this);
    }
    ~TypedKeys() override { line_input_set_terminal(before); }
    TypedKeys(const TypedKeys&) = delete;
    TypedKeys& operator=(const TypedKeys&) = delete;
    int get_key() override {
        if (position >= keys.size()) return KEY_END;
        return static_cast<unsigned char>(keys[position++]);
    }
    void show(std::string_view t) override { screen += t; }
    std::string keys;
    size_t position = 0;
    std::string screen;
    LineTerminal* before = nullptr;
    TermQuestions questions;
};

// An engine for composing: the mail layer's seams, the user "tester" at
// home.example, headers encoded in UTF-8, and no terminal to prompt at.
class ComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        msgs_install();
        register_variable_commands();
        ASSERT_EQ(set_var("user", "=", "tester"), 0);
        ASSERT_EQ(set_var("hostname", "=", "home.example"), 0);
        ASSERT_EQ(set_var("textpart_charset", "=", "utf-8"), 0);
        ov_engine().engine_flags |= EF_NOT_TTY;
    }

    // A new current composition with these flags added.
    Composition& start(uint32_t flags = 0, uint32_t flags2 = 0) {
        EXPECT_EQ(new_composition(), 0);
        Composition& c = *comp_current();
        c.comp_flags |= flags;
        c.comp_flags2 |= flags2;
        return c;
    }

    // Starts a composition as the mail command does for the messages of
    // `answered` (1-based numbers of the open folder): recipients, then
    // the headers.
    Composition& start_on(std::vector<int> answered, uint32_t flags, uint32_t flags2 = 0,
                          bool all = false, std::vector<Recipient> words = {}) {
        Composition& c = start(flags, flags2);
        msg_group g;
        EXPECT_TRUE(msg_group_init(g, current_folder().mf_group.msg_cnt));
        for (int n : answered) (void)msg_group_add(g, n - 1);
        if (!answered.empty()) current_folder().mf_group.mg_current = answered.front() - 1;
        EXPECT_EQ(setup_recipients(words, std::nullopt, all, &g), 0);
        EXPECT_GE(load_composition_headers(c, nullptr, 0), 0);
        return c;
    }

    // The block the transport and a folder copy get, each followed by a
    // body (or by `after` for a forward, whose text ends the block).
    std::pair<std::string, std::string> envelope(EnvelopeTransport t = EnvelopeTransport::smtp,
                                                 const std::string& after = "body\n") {
        char* b0 = nullptr;
        char* b1 = nullptr;
        size_t l0 = 0, l1 = 0;
        FILE* out0 = open_memstream(&b0, &l0);
        FILE* out1 = open_memstream(&b1, &l1);
        FILE* outs[] = {out0, out1};
        EXPECT_EQ(write_envelope_headers(outs, -1, t), 0);
        std::fclose(out0);
        std::fclose(out1);
        std::pair<std::string, std::string> r{std::string(b0, l0) + after,
                                              std::string(b1, l1) + after};
        std::free(b0);
        std::free(b1);
        return r;
    }

    // The environment stands in for unset variables: the tester's NAME
    // must not name this user.
    EnvGuard env{{"NAME", std::nullopt}, {"REALNAME", std::nullopt}};
    MboxTest box;
};
