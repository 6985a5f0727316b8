/*
 * Checks the reading of Content-Type parameters and the work built on it. A table of header values
 * is parsed here and by Python's email package, and each row either agrees or states its
 * difference. Further tests take the helpers one by one, then the uses: values made fit for a
 * shell command, sizes of compositions, marks on oversized parts, and removal of parts. Parts are
 * made by make_part, which sends its type through the same parser.
 */
#include "msgs/mime/mime_params.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "general/callback.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_types.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Turns the parameters into plain pairs, which gtest can compare and which keep order and
// duplicates.
Pairs pairs_of(const mime_params& p) {
    Pairs out;
    for (const mime_param& m : p.pairs) out.emplace_back(m.name, m.value);
    return out;
}

struct Parsed {
    std::string type;
    Pairs pairs;
};

// mime_params_parse cuts the text down to the type and moves the rest into params, so it is given
// a copy and both halves are returned.
Parsed parse(const std::string& value) {
    std::string text = value;
    mime_params params;
    mime_params_parse(text, params);
    return {text, pairs_of(params)};
}

// A Content-Type value and, where our reading differs from Python's
// email.message.Message.get_params, what we give and why.
struct ParamCase {
    // One header value on a single line: the values go to Python one per line, so a newline inside
    // would shift all later answers.
    const char* value;
    const char* differs = nullptr;  // why we differ from Python; null: we agree
    // Used only when differs is set; for the other rows Python's answer is the expected one.
    Parsed ours = {};
};

// Names come out in lower case, while the type and the values keep their case. Most rows list only
// the value, and so claim agreement with Python.
const ParamCase param_cases[] = {
    {"text/plain"},
    {"Text/Plain"},
    {"text/plain; charset=ISO-8859-1"},
    {"text/plain;charset=us-ascii"},
    {"text/plain ; charset=x"},
    {"text/plain;\tcharset=x;\tformat=flowed"},
    {"text/plain; Format=Flowed; DelSp=Yes"},
    {"text/plain; charset=\"us-ascii\""},
    {"multipart/mixed; boundary=\"----=_Part_1;x\""},
    {"multipart/mixed; boundary=\"=_abc==\""},
    {"multipart/mixed; boundary=\"a\\\"b\""},
    {"multipart/mixed; BOUNDARY = \"x y\" "},
    {"text/plain; a=\" x \""},
    {"text/plain; a=\"\""},
    {"text/plain; a=1 2"},
    {"text/plain; name=\"a\\\";b\"; c=1"},
    {"application/octet-stream; name=\"C:\\\\dir\\\\file.txt\""},
    {"message/external-body; access-type=x-removed-by-recipient"},
    // Missing boundary, empty boundary.
    {"multipart/alternative"},
    {"multipart/mixed; charset=a; boundary="},
    // Duplicates are kept in order, whatever the case of their names.
    {"text/plain; a=1; a=2; A=3"},
    {"multipart/mixed; boundary=\"a\\\"b\"; boundary=c"},
    // Comments: unquoted values keep them as text, as Python does; a
    // comment in front of a name stays part of the name.
    {"text/plain; charset=us-ascii (Plain text)"},
    {"text/plain; (c) charset=x"},
    {"text/plain; charset=\"us-ascii\" (Plain text)",
     "a quoted value ends at its closing quote: the comment after it is dropped",
     {"text/plain", {{"charset", "us-ascii"}}}},
    {"text/plain; (c) charset=\"x;y\" (Plain)",
     "the comment after the quoted value is dropped",
     {"text/plain", {{"(c) charset", "x;y"}}}},
    {"text/plain; a= \"x\"y",
     "what follows the closing quote is dropped",
     {"text/plain", {{"a", "x"}}}},
    // A quote inside an unquoted value opens a quoted stretch for both.
    {"text/plain; name=a\"b; c=d\"; e=f"},
    // Parameters without "=" are skipped, not kept with an empty value.
    {"text/plain; foo; charset=x",
     "a parameter without \"=\" is skipped",
     {"text/plain", {{"charset", "x"}}}},
    {"text/plain;;charset=a", "an empty parameter is skipped", {"text/plain", {{"charset", "a"}}}},
    {"text/plain; charset=x;",
     "a trailing \";\" gives no empty parameter",
     {"text/plain", {{"charset", "x"}}}},
    {"text/plain; =\"x\""},
    {"text/plain; \"A\"=x", "a quoted name is unquoted", {"text/plain", {{"a", "x"}}}},
    // An unterminated quote: we take the text up to the end.
    {"text/plain; a=\"b c",
     "an unterminated quoted value is unquoted to its end",
     {"text/plain", {{"a", "b c"}}}},
    {"text/plain; a=\"b\\",
     "a backslash at the end of a quoted value ends it",
     {"text/plain", {{"a", "b"}}}},
    // RFC 2231 extended parameters are not decoded.
    {"text/plain; name*=utf-8''%41b",
     "RFC 2231 parameters are kept as written",
     {"text/plain", {{"name*", "utf-8''%41b"}}}},
};

// Python's reading of every case, one line each: the type, then name and
// value of each parameter, separated by \x1f; an RFC 2231 value is written
// charset'language'value after "rfc2231:".
std::vector<std::vector<std::string>> python_params(const std::string& python) {
    std::string input;
    for (const ParamCase& c : param_cases) input += std::string(c.value) + "\n";
    // get_params gives the type as a first pair with an empty value. Joining out[:1] and out[2:]
    // leaves that empty value out, so a line is the type followed by names and values in turn.
    const char* script =
        "import sys\n"
        "from email.message import Message\n"
        "for v in sys.stdin.read().split('\\n')[:-1]:\n"
        "    m = Message(); m['Content-Type'] = v\n"
        "    out = []\n"
        "    for n, x in m.get_params():\n"
        "        if isinstance(x, tuple): x = 'rfc2231:' + \"'\".join(x)\n"
        "        out += [n, x]\n"
        "    print('\\x1f'.join(out[:1] + out[2:]))\n";
    const ToolRun run = run_tool({python, "-c", script}, input);
    // EXPECT and not ASSERT, because a gtest ASSERT can't be used in a function that returns a
    // value. A failed run is caught again by the caller's count of lines.
    EXPECT_EQ(run.status, 0);
    std::vector<std::vector<std::string>> lines;
    std::size_t at = 0;
    while (at < run.output.size()) {
        std::size_t nl = run.output.find('\n', at);
        std::string line = run.output.substr(at, nl - at);
        // A last line without a newline is still taken, and the position then moves to the end so
        // that the loop stops.
        at = nl == std::string::npos ? run.output.size() : nl + 1;
        std::vector<std::string> fields;
        std::size_t f = 0;
        // Empty fields are kept: a line of "text/plain", \x1f, "a", \x1f gives three fields, the
        // last one empty, which is how a="" arrives.
        for (;;) {
            std::size_t sep = line.find('\x1f', f);
            fields.push_back(line.substr(f, sep - f));
            if (sep == std::string::npos) break;
            f = sep + 1;
        }
        lines.push_back(fields);
    }
    return lines;
}

// Brings our reading into the order of a line from Python, so that the two can be compared field
// by field.
std::vector<std::string> flatten(const Parsed& p) {
    std::vector<std::string> out{p.type};
    for (const auto& [n, v] : p.pairs) {
        out.push_back(n);
        out.push_back(v);
    }
    return out;
}

TEST(MimeParams, AgreeWithPythonGetParams) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    const auto expected = python_params(python);
    // Rows and answers are matched by position, so one answer too few or too many must stop the
    // test.
    ASSERT_EQ(expected.size(), std::size(param_cases));
    for (std::size_t i = 0; i < std::size(param_cases); ++i) {
        const ParamCase& c = param_cases[i];
        const std::vector<std::string> ours = flatten(parse(c.value));
        if (!c.differs) {
            EXPECT_EQ(ours, expected[i]) << c.value;
        } else {
            EXPECT_EQ(ours, flatten(c.ours)) << c.value << ": " << c.differs;
            // A row that claims a difference must still have one. Should the two readings come to
            // agree, this fails and the row needs to be brought up to date.
            EXPECT_NE(ours, expected[i]) << c.value << ": no longer differs (" << c.differs << ")";
        }
    }
}

TEST(MimeParams, TextWithoutParametersStaysAsItWas) {
    // Without a ";" the text is left untouched, spaces at both ends included.
    for (const char* value : {"text/plain  ", " text/plain", ""}) {
        Parsed p = parse(value);
        EXPECT_EQ(p.type, value);
        EXPECT_TRUE(p.pairs.empty()) << value;
    }
    // A new parse forgets the pairs of the last.
    mime_params params;
    mime_param_add(params, "old", "1");
    std::string text = "text/plain";
    mime_params_parse(text, params);
    EXPECT_TRUE(params.pairs.empty());
}

TEST(MimeParams, LookupFindsTheFirstOfEqualNames) {
    mime_params params;
    // Eleven pairs share the names n0, n1 and n2, so n2 holds 2, 5 and 8 and the lookup must give
    // "2". Lookup heeds case: "N2" finds nothing, and callers have to pass the lower-case form
    // that parsing produces.
    for (int i = 0; i < 11; ++i)
        mime_param_add(params, "n" + std::to_string(i % 3), std::to_string(i));
    ASSERT_EQ(params.pairs.size(), 11u);
    ASSERT_NE(mime_param_get("n2", params), nullptr);
    EXPECT_EQ(*mime_param_get("n2", params), "2");
    EXPECT_EQ(mime_param_get("N2", params), nullptr);
    EXPECT_EQ(mime_param_get("n3", params), nullptr);

    mime_params copy;
    // A pair already in the target must be gone afterwards: copying replaces the list and doesn't
    // add to it.
    mime_param_add(copy, "gone", "x");
    mime_params_copy(copy, params);
    EXPECT_EQ(pairs_of(copy), pairs_of(params));
    mime_params_free(copy);
    EXPECT_TRUE(copy.pairs.empty());
}

// The result is the position of the first ";" outside quotes, or npos if there is none. In the
// third row the escaped quote at 5 doesn't close the value, so the ";" at 6 is passed over and the
// one at 9 is found.
TEST(MimeParams, FindParamEnd) {
    const struct {
        const char* text;
        std::size_t end;
    } cases[] = {
        {"a=b; c", 3},
        {"a=\"b;c\"; d", 7},
        {"a=\"b\\\";c\"; d", 9},
        {"a=b\\;c", 4},  // a backslash outside quotes is ordinary
        {"a=\"b;c", std::string_view::npos},
        {"", std::string_view::npos},
    };
    for (const auto& c : cases) EXPECT_EQ(find_param_end(c.text), c.end) << c.text;
}

// Only text that begins with a quote is unquoted. It ends at the closing quote, at a lone
// backslash at the end, or where the text ends; so x"y" stays as it is and "x"rest gives x.
TEST(MimeParams, UnquoteAndNames) {
    const struct {
        const char* in;
        const char* out;
    } unquote[] = {
        {"plain", "plain"}, {"\"q\"", "q"},     {"\"a\\\"b\"", "a\"b"}, {"\"a\\", "a"},
        {"\"", ""},         {"\"x\"rest", "x"}, {"x\"y\"", "x\"y\""},   {"", ""},
    };
    for (const auto& c : unquote) EXPECT_EQ(unquote_param(c.in), c.out) << c.in;
    EXPECT_EQ(normalize_param_name("  BoUnDaRy \t"), "boundary");
    EXPECT_EQ(normalize_param_name(" \"NaMe\" "), "name");
    EXPECT_EQ(normalize_param_name("\xc4X"), "\xc4x");  // ASCII capitals only
    EXPECT_EQ(trim_trailing_space(" a \t\r\n"), " a");
    EXPECT_EQ(trim_leading_space(" \t a "), "a ");
    EXPECT_EQ(trim_leading_space("   "), "");
}

TEST(MimeParams, ShellSafe) {
    std::string out;
    // The return value tells whether something was changed. The last argument extends the
    // replacement to the wildcard characters * ? [ and ], which otherwise pass.
    EXPECT_TRUE(shell_safe(out, "a\"b'c`d;e|f^g&h$i<j>k(l)m", false));
    EXPECT_EQ(out, "a_b_c_d_e_f_g_h_i_j_k_l_m");
    out.clear();
    EXPECT_FALSE(shell_safe(out, "*?[x] ~!#\\", false));
    EXPECT_EQ(out, "*?[x] ~!#\\");
    // The result is appended to what out already holds, which is why the other checks clear it
    // first.
    out = "kept:";
    EXPECT_TRUE(shell_safe(out, "*?[x]", true));
    EXPECT_EQ(out, "kept:___x_");

    // Control characters go: a name made safe shows nothing to a terminal.
    struct Case {
        std::string text;
        std::string safe;
        bool changed;
    };
    // Controls are dropped, not replaced: C0, DEL, and the range 0x80 to 0x9f, as a lone byte or
    // as its UTF-8 pair such as \xc2\x9b. The bytes of other characters stay, so é, U+00A0 and a
    // lone \xe9 are unchanged. The row with \0 gives its length, because the string would
    // otherwise end there, and "\x9b" is split from "2J" so that the 2 is not read into the
    // escape.
    const Case cases[] = {
        {"a\x1b]0;title\x07.txt", "a]0_title.txt", true},
        {std::string("n\0u\tl\r\n\x7f", 9), "nul", true},
        {"x\x9b" "2J\xc2\x9b" "2J", "x2J2J", true},
        {"\xc2\x85next", "next", true},
        {"caf\xc3\xa9 \xe4\xb8\xad.pdf", "caf\xc3\xa9 \xe4\xb8\xad.pdf", false},
        {"latin1 caf\xe9", "latin1 caf\xe9", false},
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp", false},
    };
    for (const Case& c : cases) {
        out.clear();
        EXPECT_EQ(shell_safe(out, c.text, false), c.changed) << c.text;
        EXPECT_EQ(out, c.safe) << c.text;
    }
}

TEST(MimeParams, FormatMakesValuesSafeAndWarns) {
    GuiFake gui;
    mime_params params;
    mime_param_add(params, "charset", "us-ascii");
    mime_param_add(params, "name", "a;b.txt");
    // The type is already in out, and the parameters are appended after it.
    std::string out = "text/plain";
    mime_params_format(out, params);
    EXPECT_EQ(out, "text/plain ; charset=us-ascii ; name=a_b.txt");
    // One box for the one value that had to be changed. It shows the value as it came, with the
    // ";", while the output has the "_".
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_NE(gui.rec().boxes[0].text.find("a;b.txt"), std::string::npos);
}

// The caller owns the part: the tests put it in a unique_ptr or on a list that is freed later.
attach_rec* make_part(const char* content_type) {
    auto* a = new attach_rec;
    a->content_type = content_type;
    parse_content_type(*a);
    return a;
}

TEST(MimeParams, ExpandPartCommand) {
    GuiFake gui;
    // The name has a space and a ";", which are treated differently: the space is kept and quoted,
    // the ";" becomes "_" with a warning.
    std::unique_ptr<attach_rec> part(
        make_part("application/octet-stream; name=\"my file;x.txt\"; empty=\"\"; opt=-rf"));
    // Quotes are added only where the template has none: my' file_x.txt' outside, nothing extra
    // inside. An empty or missing parameter becomes "" so that the command still gets its
    // argument. An unclosed %{ is dropped with a warning, and its text stays. In the last row the
    // first name runs to the first "}", is not found and gives "", and the two unclosed ones after
    // it share one warning.
    const struct {
        const char* tmpl;
        const char* out;
        std::size_t warnings;
    } cases[] = {
        {"view %t", "view application/octet-stream", 0},
        {"100%% %x %", "100% %x %", 0},
        {"view %{name}", "view my' file_x.txt'", 1},
        {"view \"%{NAME}\"", "view \"my file_x.txt\"", 1},
        {"view '%{name}'", "view 'my file_x.txt'", 1},
        {"view %{missing}", "view \"\"", 0},
        {"view \"%{missing}\"", "view \"\"", 0},
        {"view %{empty}", "view \"\"", 0},
        {"view %{opt}", "view -rf", 0},
        {"view %{name", "view name", 1},
        {"%{a%{b} %{c %{d", "\"\" c d", 1},
    };
    for (const auto& c : cases) {
        gui.rec().boxes.clear();
        std::string out;
        expand_part_command(out, c.tmpl, part.get());
        EXPECT_EQ(out, c.out) << c.tmpl;
        EXPECT_EQ(gui.rec().boxes.size(), c.warnings) << c.tmpl;
    }
    std::string out;
    // With no part to take values from, the template is copied as it stands.
    expand_part_command(out, "view %t %{name}", nullptr);
    EXPECT_EQ(out, "view %t %{name}");
}

TEST(MimeParams, ExpandUsesTheTypeAlias) {
    std::unique_ptr<attach_rec> part(make_part("image/gif"));
    // The alias goes through the same replacement as a parameter value, so the "$" it ends in
    // comes out as "_".
    mime_hooks().resolve_type_alias = [](std::string_view name) {
        return "alias-of-" + std::string(name) + "$x";
    };
    std::string out;
    expand_part_command(out, "%t", part.get());
    EXPECT_EQ(out, "alias-of-image/gif_x");
}

TEST(MimeParams, SizeOfAComposition) {
    ScratchDir dir;
    // Sizes are rounded up to whole kilobytes: 1025 bytes count as 2.
    const std::string edit = dir.write("edit", std::string(1025, 'x'));
    const std::string small = dir.write("small", std::string(10, 'x'));
    const std::string big = dir.write("big", std::string(3 * 1024, 'x'));
    EXPECT_EQ(path_file_size(edit.c_str()), 1025u);
    EXPECT_EQ(path_file_size((dir.path() + "/none").c_str()), 0u);
    EXPECT_EQ(composition_size_kb(edit.c_str(), nullptr), 2u);

    attach_rec* list = nullptr;
    // The encoding is matched without regard to case, and only base64 adds to the size;
    // quoted-printable is counted as the file stands.
    const struct {
        const std::string& file;
        const char* encoding;
    } files[] = {{small, "base64"}, {big, "BASE64"}, {small, ""}, {big, "quoted-printable"}};
    for (const auto& f : files) {
        auto* a = new attach_rec;
        attach_set_name(*a, f.file);
        a->encoding = f.encoding;
        attach_append(list, a);
    }
    // 2 + (1 -> 2) + (3 -> 4) + 1 + 3: a small base64 file is not free.
    EXPECT_EQ(composition_size_kb(edit.c_str(), list), 12u);
    // No edit file adds nothing: the 12 less the 2 of the text leaves 10.
    EXPECT_EQ(composition_size_kb(nullptr, list), 10u);
    free_attach_list(list, false);
}

// Builds a list of parts with set lengths and frees it when the test ends. Positions count from 1,
// so at(1) is the head.
struct Ring {
    attach_rec* head = nullptr;
    explicit Ring(std::vector<std::pair<const char*, int64_t>> parts) {
        for (auto [type, length] : parts) {
            attach_rec* a = make_part(type);
            a->length = length;
            attach_append(head, a);
        }
    }
    ~Ring() { free_attach_list(head, false); }
    attach_rec* at(long n) const { return attach_nth(head, n); }
};

TEST(MimeParams, OversizedParts) {
    // The container is larger than the first limit of 6000, yet its children, 100 and 5000, are
    // not, so nothing is marked. With 1000 only the image is over.
    Ring ring({{"multipart/mixed; boundary=b", 9000}, {"text/plain", 100}, {"image/gif", 5000}});
    // The container's own length counts for nothing.
    EXPECT_FALSE(mark_oversized_parts(ring.head, 6000));
    EXPECT_TRUE(mark_oversized_parts(ring.head, 1000));
    EXPECT_FALSE(ring.at(1)->flags & AF_OVERSIZED);
    EXPECT_FALSE(ring.at(2)->flags & AF_OVERSIZED);
    EXPECT_TRUE(ring.at(3)->flags & AF_OVERSIZED);
    // Starting from the second part, the clearing must still reach the third.
    clear_oversized_marks(ring.at(2));
    EXPECT_FALSE(ring.at(3)->flags & AF_OVERSIZED);

    // Without a limit only parts already removed count.
    EXPECT_FALSE(mark_oversized_parts(ring.head, 0));
    // A limit of 0 switches the size test off; the answer is then true only because of this flag.
    ring.at(2)->flags |= AF_REMOVED;
    EXPECT_TRUE(mark_oversized_parts(ring.head, 0));
    EXPECT_FALSE(mark_oversized_parts(nullptr, 1));

    // A part that is no container starts the walk with itself.
    Ring single({{"text/plain", 50}});
    EXPECT_TRUE(mark_oversized_parts(single.head, 10));
    EXPECT_TRUE(single.head->flags & AF_OVERSIZED);

    // A lone part not on any list.
    std::unique_ptr<attach_rec> lone(make_part("text/plain"));
    // Such a part has no neighbours, so both the marking and the clearing have to cope with a part
    // that was never appended.
    lone->length = 50;
    EXPECT_TRUE(mark_oversized_parts(lone.get(), 10));
    clear_oversized_marks(lone.get());
    EXPECT_FALSE(lone->flags & AF_OVERSIZED);
}

TEST(MimeParams, RemovingAndRestoringParts) {
    std::vector<int> events;
    add_callback(
        "", 8,
        [](void* data, callback_event* ev) {
            // The callback's data pointer is the events vector, so the list records which events
            // were raised and in what order.
            static_cast<std::vector<int>*>(data)->push_back(ev->event);
            return 0;
        },
        &events);

    std::unique_ptr<attach_rec> part(make_part("image/gif"));
    // The access type is compared without regard to case, and other access types, such as ftp
    // below, don't count as removed.
    std::unique_ptr<attach_rec> stub(
        make_part("message/external-body; access-type=\"X-Removed-By-Recipient\""));
    EXPECT_TRUE(part_removed_by_recipient(*stub));
    EXPECT_FALSE(part_removed_by_recipient(*part));
    std::unique_ptr<attach_rec> other(make_part("message/external-body; access-type=ftp"));
    EXPECT_FALSE(part_removed_by_recipient(*other));

    uint32_t folder = 0x1, msg = 0x80, read_only = 0x4;
    // Each refusal gives -1: a read-only folder, a null argument, a part that is already a stub,
    // or a restore of a part not marked as removed. The checks after them make sure that no flag
    // was changed and no event raised on the way.
    EXPECT_EQ(remove_part(&read_only, &msg, part.get()), -1);
    EXPECT_EQ(remove_part(nullptr, &msg, part.get()), -1);
    EXPECT_EQ(remove_part(&folder, nullptr, part.get()), -1);
    EXPECT_EQ(remove_part(&folder, &msg, nullptr), -1);
    EXPECT_EQ(remove_part(&folder, &msg, stub.get()), -1);
    EXPECT_EQ(restore_part(&folder, &msg, stub.get()), -1);
    EXPECT_EQ(folder, 0x1u);
    EXPECT_EQ(msg, 0x80u);
    EXPECT_TRUE(events.empty());

    EXPECT_EQ(remove_part(&folder, &msg, part.get()), 0);
    EXPECT_TRUE(part->flags & AF_REMOVED);
    // Removal sets bit 0x400 in the folder's and the message's flags and leaves the others: 0x1
    // becomes 0x401 and 0x80 becomes 0x480.
    EXPECT_EQ(folder, 0x401u);
    EXPECT_EQ(msg, 0x480u);
    EXPECT_EQ(restore_part(&folder, &msg, part.get()), 0);
    EXPECT_FALSE(part->flags & AF_REMOVED);
    // One event for each call that succeeded, the removal first.
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
}

}  // namespace
