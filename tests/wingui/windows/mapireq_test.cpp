// The lines of other programs' requests: mailto: URLs, request and answer
// lines, the window program's own arguments, and the names documents are
// copied under.
#include "wingui/windows/mapireq.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the text layer of the requests with tables of input and expected result, without windows,
// files or state shared between cases. The parsers return an empty optional for input they refuse,
// and those that take an error string are mostly checked for a non-empty reason as well. Where a
// writer exists, for request lines and for answers, its output is fed back to the matching parser,
// so both sides must agree on the escaping and the codes. The last tests cover the step before
// that, in which command line arguments become a request.
struct MailtoCase {
    const char* url;
    // False means the URL must be refused; the four expected texts are then not looked at.
    bool ok;
    const char* to;
    const char* cc;
    const char* subject;
    const char* body;
};

TEST(Mailto, ReadsTheFieldsOfTheRfc) {
    // Repeated To values are joined with ", ", while a comma inside one value stays as it is. In a
    // body CR LF, a lone CR and a lone LF each become one "\n", so "%0D%0D%0A" gives two. A line
    // break in a subject or an address refuses the whole URL, since it could start a header of its
    // own. An escape that is cut short or not hexadecimal does the same.
    const MailtoCase cases[] = {
        {"mailto:someone@example.org?subject=Hi", true, "someone@example.org", "", "Hi", ""},
        {"MAILTO:a@x.org,b@x.org?cc=c@x.org&to=d@x.org", true, "a@x.org,b@x.org, d@x.org", "c@x.org", "", ""},
        {"mailto:?to=a%40x.org&subject=%C3%A9t%C3%A9", true, "a@x.org", "", "\xc3\xa9t\xc3\xa9", ""},
        {"mailto:a@x.org?body=one%0D%0Atwo%0Athree", true, "a@x.org", "", "", "one\ntwo\nthree"},
        {"mailto:a@x.org?body=one%0D%0D%0Atwo%0Dthree%0D", true, "a@x.org", "", "", "one\n\ntwo\nthree\n"},
        // "+" is a plus in a mailto: URL, never a blank.
        {"mailto:a@x.org?subject=a+b%20c", true, "a@x.org", "", "a+b c", ""},
        // Fields other than the four are not read; a later subject wins.
        {"mailto:a@x.org?bcc=hidden@x.org&X-Other=1&subject=one&subject=two", true, "a@x.org", "", "two", ""},
        // An address is data whatever it spells.
        {"mailto:%7Ccat%20%3E%20f", true, "|cat > f", "", "", ""},
        {"mailto:a@x.org?subject=x%0D%0ABcc:%20evil@x.org", false, "", "", "", ""},
        {"mailto:a@x.org%0A", false, "", "", "", ""},
        {"mailto:a@x.org?subject=%zz", false, "", "", "", ""},
        {"mailto:a@x.org%", false, "", "", "", ""},
        {"mailto:a@x.org?body=%4", false, "", "", "", ""},
        {"http://example.org/", false, "", "", "", ""},
        {"mailt", false, "", "", "", ""},
    };
    for (const MailtoCase& c : cases) {
        std::string error;
        const std::optional<MailtoUrl> m = parse_mailto(c.url, error);
        // An assertion, because the code below reads the result whenever there is one.
        ASSERT_EQ(m.has_value(), c.ok) << c.url << ": " << error;
        if (!m) {
            EXPECT_FALSE(error.empty()) << c.url;
            continue;
        }
        EXPECT_EQ(m->to, c.to) << c.url;
        EXPECT_EQ(m->cc, c.cc) << c.url;
        EXPECT_EQ(m->subject, c.subject) << c.url;
        EXPECT_EQ(m->body, c.body) << c.url;
    }
}

TEST(MapiRequestLine, ReadsBackWhatItWrites) {
    MapiRequest mail;
    mail.code = MAPICMD_SENDMAIL;
    mail.to = "Ann <ann@example.org>, bob@example.org";
    mail.cc = "c@example.org";
    // The texts hold the characters a line format could trip over: percent, ampersand, equals
    // sign, quotes, tab and line ends. The path "/tmp/%41" must not come back as "/tmp/A", so the
    // percent sign itself has to be escaped.
    mail.subject = "50% off & more = \"deals\"";
    mail.body = "line one\n\tline two\r\n";
    mail.files = {{"/home/u/a b.pdf", ""}, {"/tmp/x", "../../x"}, {"/tmp/%41", "%41"}};
    MapiRequest docs;
    docs.code = MAPICMD_SENDDOCUMENTS;
    docs.documents = "/a/one.txt;/a/two.txt";
    MapiRequest script;
    script.code = MAPICMD_RUNSCRIPT;
    script.line = "source '/home/u/my script'; echo \"done\"";
    MapiRequest odd;
    // A code without a name must survive too, written as its number.
    odd.code = 99;
    for (const MapiRequest& r : {mail, docs, script, odd}) {
        const std::string line = format_mapi_request(r);
        ASSERT_TRUE(line.starts_with("MAPI ")) << line;
        // A request is one line of text, so a raw line end from the body would cut it in two. The
        // unsigned type matters: with a signed char, bytes from 0x80 up would be negative and fail
        // the first comparison.
        for (unsigned char c : line) ASSERT_TRUE(c >= 0x20 && c != 0x7f) << line;
        std::string error;
        // Drops the five characters of "MAPI ", as the parser takes only what follows the request
        // word.
        const std::optional<MapiRequest> back = parse_mapi_request(line.substr(5), error);
        ASSERT_TRUE(back) << line << ": " << error;
        EXPECT_EQ(back->code, r.code);
        EXPECT_EQ(back->to, r.to);
        EXPECT_EQ(back->cc, r.cc);
        EXPECT_EQ(back->subject, r.subject);
        EXPECT_EQ(back->body, r.body);
        EXPECT_EQ(back->documents, r.documents);
        EXPECT_EQ(back->line, r.line);
        // The loop indexes both lists, so unequal lengths have to stop the test here.
        ASSERT_EQ(back->files.size(), r.files.size());
        for (std::size_t i = 0; i < r.files.size(); ++i) {
            EXPECT_EQ(back->files[i].path, r.files[i].path);
            EXPECT_EQ(back->files[i].name, r.files[i].name);
        }
    }
}

TEST(MapiRequestLine, NamesTheCommandByNameOrNumber) {
    // A name is taken in either case, with or without its MAPICMD_ prefix and with blanks around
    // it. A decimal number is taken even when no command has it: "77" gives 77, and refusing it is
    // left to whoever carries out the request.
    const struct {
        const char* argument;
        int code;
    } cases[] = {
        {"SENDMAIL", MAPICMD_SENDMAIL}, {"sendmail", MAPICMD_SENDMAIL}, {"MAPICMD_LOGON", MAPICMD_LOGON},
        {"12", MAPICMD_SENDDOCUMENTS},  {"0", MAPICMD_NULL},           {"77", 77},
        {"  LOGOFF  ", MAPICMD_LOGOFF},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<MapiRequest> r = parse_mapi_request(c.argument, error);
        ASSERT_TRUE(r) << c.argument << ": " << error;
        EXPECT_EQ(r->code, c.code) << c.argument;
    }
}

TEST(MapiRequestLine, RefusesWhatItCannotReadWhole) {
    // One bad part refuses the whole line. A field given twice is an error here, unlike in a
    // mailto: URL, where the later subject wins. An "as" must follow a "file", may come once for
    // it and may not be empty. Escapes are decoded before the check, so "%0A" in a subject and
    // "%00" in a path are caught.
    const char* bad[] = {
        "",
        "BOGUS",
        "-1",
        "SENDMAIL to",
        "SENDMAIL to=a to=b",
        "SENDMAIL as=x",
        "SENDMAIL file=a as=b as=c",
        "SENDMAIL file=a as=",
        "SENDMAIL subject=a%0Ab",
        "SENDMAIL file=a%00b",
        "SENDMAIL colour=red",
        "SENDMAIL file=%2",
        "SENDDOCUMENTS documents=a documents=b",
    };
    for (const char* a : bad) {
        std::string error;
        EXPECT_FALSE(parse_mapi_request(a, error)) << a;
        EXPECT_FALSE(error.empty()) << a;
    }
}

TEST(FrameRequestLine, TakesCloseOrDeleteAndANumber) {
    // The number runs from 1 to 4294967295, the largest in 32 bits. One more would wrap to 0, so
    // it has to be refused rather than cut. A sign, a hexadecimal form or a second number is
    // refused as well, and the command word is taken in either case.
    const struct {
        const char* argument;
        bool ok;
        bool remove;
        std::uint32_t id;
    } cases[] = {
        {"CLOSE 12", true, false, 12},     {"delete 4294967295", true, true, 4294967295u},
        {"CLOSE 0", false, false, 0},      {"CLOSE 4294967296", false, false, 0},
        {"CLOSE -3", false, false, 0},     {"CLOSE 12 13", false, false, 0},
        {"CLOSE", false, false, 0},        {"DESTROY 1", false, false, 0},
        {"CLOSE 0x10", false, false, 0},   {"", false, false, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<FrameRequest> r = parse_frame_request(c.argument, error);
        ASSERT_EQ(r.has_value(), c.ok) << c.argument;
        // A refused line has no fields to compare; the zeros in its row only fill the table.
        if (!r) continue;
        EXPECT_EQ(r->remove, c.remove) << c.argument;
        EXPECT_EQ(r->id, c.id) << c.argument;
    }
}

TEST(BridgeAnswer, ReadsCodesAndTheExitStatus) {
    // An ERR line without a number counts as code 2, but an OK line must carry its number to be
    // read at all. Codes 2 and 26 become the exit status unchanged. -1 and 300 do not fit in the 0
    // to 255 a process can return and become 1; cut to eight bits, 300 would have shown as 44.
    const struct {
        const char* line;
        bool read;
        bool ok;
        int code;
        const char* text;
        int status;
    } cases[] = {
        {"OK 0 frame 5", true, true, 0, "frame 5", 0},
        {"OK 0", true, true, 0, "", 0},
        {"ERR 2 no compose window opened", true, false, 2, "no compose window opened", 2},
        {"ERR 26 not supported", true, false, 26, "not supported", 26},
        // The socket's own refusals carry no code: a failure.
        {"ERR unknown request", true, false, 2, "unknown request", 2},
        {"ERR", true, false, 2, "", 2},
        // A command line's status.
        {"ERR -1", true, false, -1, "", 1},
        {"ERR 300 odd", true, false, 300, "odd", 1},
        {"OK", false, false, 0, "", 0},
        {"OK frame", false, false, 0, "", 0},
        {"HELLO 0", false, false, 0, "", 0},
        {"OKAY 0", false, false, 0, "", 0},
    };
    for (const auto& c : cases) {
        const std::optional<BridgeAnswer> a = parse_bridge_answer(c.line);
        ASSERT_EQ(a.has_value(), c.read) << c.line;
        if (!a) continue;
        EXPECT_EQ(a->ok, c.ok) << c.line;
        EXPECT_EQ(a->code, c.code) << c.line;
        EXPECT_EQ(a->text, c.text) << c.line;
        EXPECT_EQ(bridge_exit_status(*a), c.status) << c.line;
    }
    for (int code : {0, 2, 26, -1}) {
        const std::optional<BridgeAnswer> a = parse_bridge_answer(format_bridge_answer(code, "why"));
        ASSERT_TRUE(a) << code;
        // The writer chooses between OK and ERR from the code alone: 0 is success, anything else
        // is not.
        EXPECT_EQ(a->ok, code == 0);
        EXPECT_EQ(a->code, code);
        EXPECT_EQ(a->text, "why");
    }
}

TEST(DocumentBaseName, KeepsTheLastComponentAlone) {
    // What follows the last slash is kept. If that is empty, "." or "..", the name becomes
    // "document", so the result always names a file. Control characters turn into "_", one for
    // one, so the escape and the tab in "x\x1b[31m\ty" give "x_[31m_y". A leading dash stays.
    const struct {
        const char* name;
        const char* base;
    } cases[] = {
        {"../../x", "x"},         {"/home/u/a b.pdf", "a b.pdf"}, {"report.txt", "report.txt"},
        {"dir/", "document"},     {"..", "document"},            {".", "document"},
        {"", "document"},         {"a/..", "document"},          {"x\x1b[31m\ty", "x_[31m_y"},
        {"-rf", "-rf"},
    };
    for (const auto& c : cases) EXPECT_EQ(document_base_name(c.name), c.base) << c.name;
}

TEST(BridgeArguments, SortsTheRequestFromTheRest) {
    // Relative files are made absolute against the directory passed in: "a b.pdf" under "/home/u"
    // becomes "/home/u/a b.pdf", while "/abs/f" stays. An argument that starts with "@" is not
    // taken as the address after --compose but goes to the rest. An address after --compose and
    // one from a mailto: URL are joined with ", ".
    const struct {
        std::vector<std::string> args;
        bool wanted;
        int code;
        const char* to;
        const char* subject;
        std::vector<std::string> files;
        const char* line;
        // The arguments that are no part of a request, in their order. With no request among them
        // the call still parses, wanted is false and everything ends up here.
        std::vector<std::string> rest;
    } cases[] = {
        {{"--attach", "a b.pdf", "--compose", "to@example.org"}, true, MAPICMD_SENDMAIL, "to@example.org", "",
         {"/home/u/a b.pdf"}, "", {}},
        {{"@/p/prof.ini", "mailto:x@y.org?subject=Hi"}, true, MAPICMD_SENDMAIL, "x@y.org", "Hi", {}, "",
         {"@/p/prof.ini"}},
        {{"--compose", "@prof.ini"}, true, MAPICMD_SENDMAIL, "", "", {}, "", {"@prof.ini"}},
        {{"--compose", "--attach", "/abs/f"}, true, MAPICMD_SENDMAIL, "", "", {"/abs/f"}, "", {}},
        {{"--compose", "a@x.org", "mailto:b@x.org"}, true, MAPICMD_SENDMAIL, "a@x.org, b@x.org", "", {}, "", {}},
        {{"--run-script", "s.ovs"}, true, MAPICMD_RUNSCRIPT, "", "", {}, "source /home/u/s.ovs", {}},
        {{"-n", "@p"}, false, MAPICMD_SENDMAIL, "", "", {}, "", {"-n", "@p"}},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<BridgeCall> call = parse_bridge_arguments(c.args, "/home/u", error);
        ASSERT_TRUE(call) << c.args[0] << ": " << error;
        EXPECT_EQ(call->wanted, c.wanted) << c.args[0];
        EXPECT_EQ(call->request.code, c.code) << c.args[0];
        EXPECT_EQ(call->request.to, c.to) << c.args[0];
        EXPECT_EQ(call->request.subject, c.subject) << c.args[0];
        std::vector<std::string> files;
        // Only the paths are compared; the names the copies would get are not part of this table.
        for (const BridgeFile& f : call->request.files) files.push_back(f.path);
        EXPECT_EQ(files, c.files) << c.args[0];
        EXPECT_EQ(call->request.line, c.line) << c.args[0];
        EXPECT_EQ(call->rest, c.rest) << c.args[0];
    }
}

TEST(BridgeArguments, RefusesIncompleteOrMixedRequests) {
    // An option without its value or with an empty one, a script mixed with a letter, two scripts,
    // two URLs, and a URL that parse_mailto itself refuses. The last shows that its refusal is
    // passed on instead of leaving a half-filled letter.
    const std::vector<std::vector<std::string>> bad = {
        {"--attach"},
        {"--run-script"},
        {"--attach", ""},
        {"--run-script", "a", "--compose"},
        {"--run-script", "a", "--run-script", "b"},
        {"mailto:a@x.org", "mailto:b@x.org"},
        {"mailto:a@x.org?subject=%0A"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(parse_bridge_arguments(args, "/home/u", error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
