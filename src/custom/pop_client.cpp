/*
 * Runs the client's side of a POP3 session. Commands go out through pop_write_line; replies come
 * in by one loop shape: ask the PopReader for a status, a line or message data, and when it needs
 * more bytes let read_more feed it from the socket. A failing step records its text in the
 * PopConnection, and pop_failure makes the result from it. pop_open comes first, because its login
 * and STAT set the count that bounds pop_list and pop_uidl. The password of the last login is kept
 * in the engine-wide PopState, so that pop_masked can take it out of later error texts.
 */
#include "custom/pop_client.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "custom/serial_link.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/md5.h"
#include "general/ov_strings.h"
#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/signals.h"

namespace {

// RFC 2449: a command line is at most 255 octets with its CR LF.
constexpr std::size_t max_command = 253;

bool tracing() {
    return ov_engine().debug_level != 0;
}

// Feeds the reader with whatever the socket has next. On a connection already gone it returns
// false without touching c.error, so the earlier reason stays. An empty read means closed or
// failed, told apart by the error's kind.
bool read_more(PopConnection& c) {
    if (!c.conn || !c.conn->is_open()) return false;
    poll_signals();
    std::string got = c.conn->read_some(65536);
    if (got.empty()) {
        const NetError& e = c.conn->error();
        pop_set_error(c, e.kind == NetErrorKind::closed
                             ? std::string(CATMSG(11520))
                             : static_format(CATMSG(11519), net_error_text(e).c_str()));
        return false;
    }
    c.reader.feed(got);
    return true;
}

// Closes the socket after RSET (when the maildrop changed) and QUIT,
// without waiting for their replies.
void abandon(PopConnection& c) {
    // Once conn is reset a further call returns here, so callers may abandon a session that a
    // lower step has already abandoned. c.error is left alone and can still be read by pop_failure
    // afterwards.
    if (c.aborting || !c.conn) return;
    c.aborting = true;
    if (c.server_kind != pop_kind_smtp && c.conn->is_open()) {
        // RSET has to go before QUIT: a POP3 server removes the messages marked by DELE when it
        // gets QUIT, and RSET takes those marks back. Write failures are ignored, as the socket is
        // closed next anyway.
        if (c.dirty) (void)c.conn->write_all("RSET\r\n");
        (void)c.conn->write_all("QUIT\r\n");
    }
    c.conn.reset();
    c.aborting = false;
}

// The -1 serves pop_check_reply directly; functions returning bool write `fail_abandon(c) == 0`,
// which abandons and yields false.
int fail_abandon(PopConnection& c) {
    abandon(c);
    return -1;
}

// Looks at the local end of the connection: a socket connected to a loopback address has a
// loopback address on its own side as well.
bool is_loopback(const NetConn& conn) {
    const std::string local = conn.local_address_literal();
    return local.starts_with("[127.") || local == "[IPv6:::1]";
}

bool has_capability(const PopConnection& c, std::string_view name) {
    for (const std::string& line : c.capabilities) {
        // Just the keyword is compared, so "SASL PLAIN" counts as "SASL". The equal length keeps a
        // mere part of a word from matching.
        std::string_view word = std::string_view(line).substr(0, line.find(' '));
        if (word.size() == name.size() && word_in_list(name, word, " ")) return true;
    }
    return false;
}

// CAPA; a server that refuses it has no capabilities to tell.
bool read_capabilities(PopConnection& c) {
    c.capabilities.clear();
    if (!pop_write_line(c, "CAPA")) return false;
    PopStatusLine st;
    for (;;) {
        PopReadStatus r = c.reader.next_status(st);
        if (r == PopReadStatus::done) break;
        if (r == PopReadStatus::error) {
            pop_set_error(c, c.reader.error());
            return false;
        }
        if (!read_more(c)) return false;
    }
    if (!st.ok) return true;
    std::string_view line;
    bool end = false;
    for (;;) {
        PopReadStatus r = c.reader.next_data_line(line, end);
        if (r == PopReadStatus::done) {
            if (end) return true;
            // At most 200 lines of 200 characters are kept. Further lines are still read and
            // dropped, because the loop must reach the closing "." before the next command's reply
            // can be read.
            if (c.capabilities.size() < 200) c.capabilities.emplace_back(line.substr(0, 200));
            continue;
        }
        if (r == PopReadStatus::error) {
            pop_set_error(c, c.reader.error());
            return false;
        }
        if (!read_more(c)) return false;
    }
}

// The APOP time stamp of a greeting: "<...>" holding an "@".
std::string apop_stamp(std::string_view greeting) {
    std::size_t open = greeting.find('<');
    if (open == std::string_view::npos) return {};
    std::size_t close = greeting.find('>', open);
    if (close == std::string_view::npos) return {};
    std::string_view stamp = greeting.substr(open, close - open + 1);
    if (stamp.find('@') == std::string_view::npos) return {};
    for (char ch : stamp)
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f) return {};
    return std::string(stamp);
}

// A CR or LF in the user name or password would end the command line early and turn the rest into
// a command of its own.
bool safe_argument(std::string_view s) {
    for (char ch : s) {
        auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

// Logs in on `c`; false with the failure in c.error.  A warning the login
// got past goes to `warnings`.
bool login(PopConnection* c, const PopSettings& s, MailResult& warnings) {
    const std::string stamp = apop_stamp(c->greeting);
    // With TLS from the first byte this block is skipped, so CAPA is not sent and c.capabilities
    // stays empty.
    if (!c->conn->is_tls()) {
        if (!read_capabilities(*c)) return false;
        if (has_capability(*c, "STLS")) {
            std::string text;
            if (!pop_write_line(*c, "STLS") || pop_check_reply(*c, &text) != 0) return false;
            if (c->reader.pending() != 0) {
                // Bytes sent before the handshake could be a stranger's.
                pop_set_error(*c, static_format(CATMSG(11523), "STLS"));
                abandon(*c);
                return false;
            }
            // The handshake may start only after the "+OK" to STLS has been read and the reader is
            // empty. A failure ends the login; it does not fall back to the open session.
            if (!c->conn->start_tls(s.host, TlsOptions{s.ca_file, s.tls_verify})) {
                pop_set_error(*c, static_format(CATMSG(11544), net_error_text(c->conn->error()).c_str()));
                abandon(*c);
                return false;
            }
            // The list read before the handshake came over the open line, so it is replaced by one
            // read under TLS.
            if (!read_capabilities(*c)) return false;
        }
    }
    if (c->conn->is_tls() && !s.tls_verify)
        warnings.add(
            mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(11545), s.host.c_str()).as_warning());
    if (!safe_argument(s.user) || !safe_argument(s.password)) {
        pop_set_error(*c, CATMSG(11546));
        abandon(*c);
        return false;
    }
    // APOP hides only the password: everything after it (the messages, and
    // what an O-POP server hands back as settings) would still travel open
    // to whoever sits on the path.
    if (!c->conn->is_tls() && !s.allow_clear && !is_loopback(*c->conn)) {
        pop_set_error(*c, static_format(CATMSG(11547), s.host.c_str()));
        abandon(*c);
        return false;
    }
    if (!c->conn->is_tls() && !stamp.empty()) {
        // "APOP ", the blank and the 32 hex digits of the digest take 38 octets; the test allows
        // 40. A user name of 213 characters passes (253), one of 214 does not.
        if (s.user.size() + 40 > max_command) {
            pop_set_error(*c, CATMSG(11506));
            abandon(*c);
            return false;
        }
        if (tracing()) debug_print(" POP> APOP %s $digest\n", s.user.c_str());
        // Written straight to the connection, because pop_write_line would put the digest into the
        // trace.
        if (!c->conn->write_all("APOP " + s.user + " " + md5_hex(stamp + s.password) + "\r\n")) {
            pop_set_error(*c, static_format(CATMSG(11522), net_error_text(c->conn->error()).c_str()));
            abandon(*c);
            return false;
        }
        // Remembered before the reply is read, so that pop_check_reply already masks it in an
        // error text that repeats it. A failed login clears it again.
        pop_state().pop_password = s.password;
        if (pop_check_reply(*c) != 0) {
            pop_state().pop_password.clear();
            pop_set_error(*c, "-ERR invalid password", MailCode::refused);
            abandon(*c);
            return false;
        }
        return true;
    }
    if (!pop_write_line(*c, "USER " + s.user) || pop_check_reply(*c) != 0) {
        abandon(*c);
        return false;
    }
    // "PASS " is 5 octets, which leaves 248 for the password.
    if (s.password.size() + 5 > max_command) {
        pop_set_error(*c, CATMSG(11506));
        abandon(*c);
        return false;
    }
    pop_state().pop_password = s.password;
    if (tracing()) debug_print(" POP> PASS $password\n");
    // Bypasses pop_write_line for the same reason as APOP: that function traces the line it sends.
    if (!c->conn->write_all("PASS " + s.password + "\r\n")) {
        pop_set_error(*c, static_format(CATMSG(11522), net_error_text(c->conn->error()).c_str()),
                      MailCode::system, s.password);
        abandon(*c);
        return false;
    }
    if (pop_check_reply(*c) != 0) {
        // "assword" matches the word with a capital or a small p, and "AUTH" matches the "[AUTH]"
        // response code. Other failures keep the server's text and the remembered password.
        if (c->error.find("assword") != std::string::npos ||
            c->error.find("AUTH") != std::string::npos) {
            pop_state().pop_password.clear();
            pop_set_error(*c, "-ERR invalid password", MailCode::refused);
        }
        abandon(*c);
        return false;
    }
    return true;
}

// Reads the lines of a multi-line answer, handing each to `each`, which
// returns false for a malformed line.
template <typename F>
bool read_listing(PopConnection& c, const char* op, F each) {
    std::string_view line;
    bool end = false;
    for (;;) {
        PopReadStatus r = c.reader.next_data_line(line, end);
        if (r == PopReadStatus::done) {
            if (end) return true;
            // `each` gets a view, not a copy, and runs before the reader is asked or fed again; a
            // callback that keeps the text must copy it.
            if (!each(line)) {
                pop_set_error(c, static_format(CATMSG(11508), op));
                return fail_abandon(c) == 0;
            }
            continue;
        }
        if (r == PopReadStatus::error) {
            pop_set_error(c, c.reader.error());
            return fail_abandon(c) == 0;
        }
        // Reached when no complete line is ready, so what is pending is one unfinished line.
        // Without this test a server that sends no line end would make the buffer grow without
        // limit.
        if (c.reader.pending() > pop_data_line_max) {
            pop_set_error(c, CATMSG(11521));
            return fail_abandon(c) == 0;
        }
        if (!read_more(c)) {
            // Puts the message about a broken-off listing before the reason read_more recorded, so
            // both are shown.
            pop_set_error(c, std::string(CATMSG(11524)) + ": " + c.error);
            return fail_abandon(c) == 0;
        }
    }
}

}  // namespace

PopState& pop_state() {
    return ov_state<PopState>();
}

std::string pop_masked(std::string_view text, std::string_view password) {
    std::string t(text);
    // Both are needed: the caller's password may not be the remembered one. An empty secret is
    // skipped because find would match it at each position.
    for (std::string_view secret : {password, std::string_view(pop_state().pop_password)}) {
        if (secret.empty()) continue;
        // The search resumes 9 characters on, the length of "$password". Starting again at the
        // same place would find a password such as "word" inside the replacement and loop without
        // end.
        for (std::size_t at = t.find(secret); at != std::string::npos;
             at = t.find(secret, at + 9))
            t.replace(at, secret.size(), "$password");
    }
    // Rendering comes after masking, since it may rewrite characters of the password, which would
    // then no longer match.
    return display_render(t);
}

void pop_set_error(PopConnection& c, std::string_view text, MailCode code,
                   std::string_view password) {
    c.error = pop_masked(text, password);
    c.error_code = code;
}

MailResult pop_failure(const PopConnection& c) {
    // A step that failed without a word (none should) still fails the verb.
    const std::string& text = c.error.empty() ? std::string(CATMSG(11520)) : c.error;
    // The text goes in through "%s" because it may hold server text, where a percent sign would
    // otherwise be read as a format directive.
    return mail_failure(c.error_code, 0, MSG_ERROR, "%s", text.c_str());
}

MailResult pop_failure(std::string_view text, MailCode code, std::string_view password) {
    return mail_failure(code, 0, MSG_ERROR, "%s", pop_masked(text, password).c_str());
}

// "[::1]:995" gives host "::1" and port 995. An opening bracket without a closing one makes the
// whole text the host.
HostPort split_host_port(std::string_view text) {
    HostPort hp;
    std::string_view port;
    if (text.starts_with('[')) {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos) return {std::string(text), 0};
        hp.host.assign(text.substr(1, close - 1));
        if (close + 1 < text.size() && text[close + 1] == ':') port = text.substr(close + 2);
    } else {
        std::size_t colon = text.rfind(':');
        // A port is split off when there is exactly one colon. Bare "::1" has more, so it is taken
        // whole as the host with port 0.
        if (colon != std::string_view::npos && text.find(':') == colon) {
            hp.host.assign(text.substr(0, colon));
            port = text.substr(colon + 1);
        } else {
            hp.host.assign(text);
        }
    }
    std::string_view p = port;
    auto n = pop_leading_number(p);
    // p must be used up, so "110x" is no port and leaves 0.
    if (n && p.empty() && *n >= 1 && *n <= 65535) hp.port = static_cast<int>(*n);
    return hp;
}

MailValue<PopSettings> pop_settings_from_vars() {
    const char* host = std::getenv("MAILHOST");
    // An empty MAILHOST counts as unset, and the variable is tried next.
    if (!host || !*host) host = get_var("mailhost");
    if (!host || !*host) return pop_failure(CATMSG(11501));
    PopSettings s;
    HostPort hp = split_host_port(host);
    s.host = hp.host;
    s.port = hp.port ? hp.port : 110;
    if (const char* ca = get_var("pop_ca_file")) s.ca_file = ca;
    s.tls_verify = get_var("pop_tls_insecure") == nullptr;
    // The port decides first; the word "pop3s" below can turn TLS on for another port but cannot
    // turn it off for 995.
    s.implicit_tls = s.port == 995;
    if (serial_link_enabled()) s.transport = serial_open_pop;
    if (const char* opts = get_var("pop_options")) {
        s.allow_clear = word_in_list("clear_login", opts, " \t,");
        s.implicit_tls = s.implicit_tls || word_in_list("pop3s", opts, " \t,");
    }
    return s;
}

MailValue<std::unique_ptr<PopConnection>> pop_open(const PopSettings& s) {
    if (s.user.empty()) return pop_failure("Could not determine username");
    if (s.password.empty()) return pop_failure(CATMSG(11503));
    if (s.host.empty()) return pop_failure(CATMSG(11501));
    // A reference into the engine state, advanced before each stage, so that any early return
    // leaves the stage it failed in for the caller to read.
    PopOpenStep& step = pop_state().open_step;
    step = PopOpenStep::connect;
    auto c = std::make_unique<PopConnection>();
    c->host = s.host;
    // A transport replaces the TCP connect altogether and is not given host or port; s.host still
    // serves for the TLS handshake and the messages.
    c->conn = s.transport ? s.transport(s.timeout_ms) : NetConn::open(s.host, s.port, s.timeout_ms);
    if (!c->conn || !c->conn->is_open())
        return pop_failure(static_format(CATMSG(11517), s.host.c_str(),
                                         c->conn ? net_error_text(c->conn->error()).c_str() : ""),
                           MailCode::system);
    if (s.implicit_tls && !c->conn->start_tls(s.host, TlsOptions{s.ca_file, s.tls_verify}))
        return pop_failure(static_format(CATMSG(11544), net_error_text(c->conn->error()).c_str()),
                           MailCode::system);
    std::string greeting;
    step = PopOpenStep::greeting;
    // The greeting has the form of a status line, so it is read like a reply although no command
    // was sent.
    if (pop_check_reply(*c, &greeting) != 0) {
        abandon(*c);
        return pop_failure(*c);
    }
    c->greeting = greeting;
    c->server_kind = greeting.find("OPOP") != std::string::npos &&
                             greeting.find("version 1.0") != std::string::npos
                         ? pop_kind_opop
                         : pop_kind_pop3;
    step = PopOpenStep::login;
    // The warning of a certificate taken unchecked comes before whatever
    // follows, a failure included.
    MailResult shown;
    if (!login(c.get(), s, shown)) return std::move(shown.add(pop_failure(*c)));
    // Abandons after any STAT failure, whether or not pop_stat has closed the session itself. The
    // two texts looked for mean that another session holds the maildrop, and they are replaced by
    // one plain message.
    if (MailValue<PopStat> st = pop_stat(*c); !st.ok()) {
        abandon(*c);
        const std::string e = st.result().text();
        if (e.find("Maildrop lock busy") != std::string::npos ||
            e.find("[IN-USE]") != std::string::npos)
            return std::move(
                shown.add(pop_failure("POP server is in use by same user from another location.")));
        return std::move(shown.add(st.take_result()));
    }
    step = PopOpenStep::ready;
    return MailValue<std::unique_ptr<PopConnection>>(std::move(c), std::move(shown));
}

bool pop_write_line(PopConnection& c, std::string_view line) {
    if (!c.conn || !c.conn->is_open()) {
        // The reason it closed stays the text; it is a broken session now.
        if (c.error.empty()) pop_set_error(c, CATMSG(11520));
        c.error_code = MailCode::system;
        return false;
    }
    // The precision is needed because a string_view need not end in a NUL. The line is traced as
    // it stands, so a command carrying a secret must not come through here.
    if (tracing()) debug_print(" POP> %.*s\n", static_cast<int>(line.size()), line.data());
    std::string out(line);
    out += "\r\n";
    if (!c.conn->write_all(out)) {
        // The error text is taken before abandon, which destroys the connection it is read from.
        pop_set_error(c, static_format(CATMSG(11522), net_error_text(c.conn->error()).c_str()));
        abandon(c);
        return false;
    }
    return true;
}

// Both kinds of failure return -1, but differ in the session: after "-ERR" it stays open with code
// refused, while a protocol error or lost connection abandons it. Callers that cannot go on after
// a refusal call abandon themselves.
int pop_check_reply(PopConnection& c, std::string* text) {
    PopStatusLine st;
    for (;;) {
        PopReadStatus r = c.reader.next_status(st);
        if (r == PopReadStatus::done) break;
        if (r == PopReadStatus::error) {
            pop_set_error(c, c.reader.error());
            return fail_abandon(c);
        }
        if (!read_more(c)) return fail_abandon(c);
    }
    if (tracing()) debug_print(" POP: %s %s\n", st.ok ? "+OK" : "-ERR", st.text.c_str());
    if (!st.ok) {
        pop_set_error(c, "-ERR " + st.text, MailCode::refused);
        return -1;
    }
    if (text) *text = std::move(st.text);
    return 0;
}

MailValue<PopStat> pop_stat(PopConnection& c) {
    std::string text;
    if (!pop_write_line(c, "STAT")) return pop_failure(c);
    if (pop_check_reply(c, &text) != 0) {
        abandon(c);
        return pop_failure(c);
    }
    const PopStatAnswer a = pop_parse_stat(text);
    if (a.result == PopAnswer::past_bound) {
        pop_set_error(c, static_format(CATMSG(11551), (std::to_string(a.claimed) + " messages").c_str()));
        abandon(c);
        return pop_failure(c);
    }
    if (a.result != PopAnswer::ok) {
        pop_set_error(c, static_format(CATMSG(11508), "pop_stat"));
        return pop_failure(c);
    }
    // Later listings are held to this count, so it changes with each successful STAT.
    c.counted = a.stat.count;
    return a.stat;
}

int64_t pop_max_message() {
    if (const char* v = get_var("pop_max_message")) {
        std::string_view s = v;
        auto n = pop_leading_number(s);
        // The whole value must be digits: "5000000" is used, while "5M" or "0" falls back to the
        // default.
        if (n && s.empty() && *n > 0) return *n;
    }
    return pop_message_max_default;
}

MailValue<std::vector<PopListEntry>> pop_list(PopConnection& c, int number) {
    std::string text;
    std::vector<PopListEntry> out;
    // The single form is answered on the status line itself, the full form by a listing that must
    // be read to its end. A number of 0 or below asks for the full one.
    if (number > 0) {
        if (!pop_write_line(c, "LIST " + std::to_string(number))) return pop_failure(c);
        if (pop_check_reply(c, &text) != 0) {
            abandon(c);
            return pop_failure(c);
        }
        auto e = pop_parse_list_entry(text);
        if (!e) {
            pop_set_error(c, static_format(CATMSG(11508), "pop_list"));
            abandon(c);
            return pop_failure(c);
        }
        out.push_back(*e);
        return out;
    }
    if (!pop_write_line(c, "LIST")) return pop_failure(c);
    if (pop_check_reply(c) != 0) {
        abandon(c);
        return pop_failure(c);
    }
    PopListLines lines(c.counted);
    if (!read_listing(c, "pop_list", [&](std::string_view line) { return lines.line(line); }))
        return pop_failure(c);
    // The explicit move is needed: a member of a local object is not moved by a plain return and
    // would be copied.
    return std::move(lines.entries);
}

MailValue<std::vector<PopUid>> pop_uidl(PopConnection& c) {
    if (!pop_write_line(c, "UIDL")) return pop_failure(c);
    if (pop_check_reply(c) != 0) {
        // A refusal leaves the session open: the fetch goes on without ids.
        if (c.conn) c.error_code = MailCode::refused;
        return pop_failure(c);
    }
    PopUidlLines lines(c.counted);
    if (!read_listing(c, "pop_uidl", [&](std::string_view line) { return lines.line(line); })) {
        c.error_code = MailCode::system;
        return pop_failure(c);
    }
    return std::move(lines.uids);
}

MailValue<std::string> pop_top(PopConnection& c, int number, int lines) {
    c.reader.discard();
    if (!pop_write_line(c, "TOP " + std::to_string(number) + " " + std::to_string(lines)))
        return pop_failure(c);
    if (pop_check_reply(c) != 0) {
        abandon(c);
        return pop_failure(c);
    }
    // Collects the text in a local string, so a failure halfway returns no partial header, unlike
    // pop_retr, which appends to the caller's string.
    std::string out;
    for (;;) {
        PopReadStatus r = c.reader.read_data(out);
        if (r == PopReadStatus::done) return out;
        if (r == PopReadStatus::error) pop_set_error(c, c.reader.error());
        if (r == PopReadStatus::error || !read_more(c)) {
            abandon(c);
            return pop_failure(c);
        }
    }
}

MailResult pop_retr(PopConnection& c, int number, std::string& out, int64_t limit) {
    if (!pop_write_line(c, "RETR " + std::to_string(number))) return pop_failure(c);
    if (pop_check_reply(c) != 0) {
        abandon(c);
        return pop_failure(c);
    }
    // Set on "+OK", before the body is read, so that a transfer breaking off partway is already
    // abandoned with RSET.
    c.dirty = true;
    // `out` may already hold text, so the limit is measured from this point and not from the
    // string's beginning. `limit` must not be negative, as the cast would make it a huge number.
    const std::size_t start = out.size();
    const auto most = static_cast<std::size_t>(limit);
    for (;;) {
        // The buffer grows by doubling, but never past the limit, so the
        // largest message allowed is all that is ever held for one.
        const std::size_t want = out.size() + c.reader.pending() + 1;
        if (want - start > most) {
            pop_set_error(c, static_format(CATMSG(11553), number, std::to_string(limit).c_str()));
            abandon(c);
            return pop_failure(c);
        }
        // Past the test above, want is at most start + most, so the capped reserve still covers
        // it. Doubling keeps the copying low: at capacity 65536 a want of 70000 reserves 131072 if
        // the limit allows.
        if (want > out.capacity())
            out.reserve(std::min(start + most, std::max(want, out.capacity() * 2)));
        PopReadStatus r = c.reader.read_data(out);
        if (r == PopReadStatus::done) return {};
        if (r == PopReadStatus::error) pop_set_error(c, c.reader.error());
        if (r == PopReadStatus::error || !read_more(c)) {
            abandon(c);
            return pop_failure(c);
        }
    }
}

MailResult pop_dele(PopConnection& c, int number) {
    if (!pop_write_line(c, "DELE " + std::to_string(number)) || pop_check_reply(c) != 0)
        return pop_failure(c);
    // Set only after "+OK"; a refused DELE marked nothing that would need an RSET.
    c.dirty = true;
    return {};
}

MailResult pop_noop(PopConnection& c) {
    if (!pop_write_line(c, "NOOP") || pop_check_reply(c) != 0) return pop_failure(c);
    return {};
}

// `dirty` is left as it is, so abandoning the session later sends RSET once more.
MailResult pop_rset(PopConnection& c) {
    if (!pop_write_line(c, "RSET") || pop_check_reply(c) != 0) return pop_failure(c);
    return {};
}

MailValue<int> pop_last(PopConnection& c) {
    std::string text;
    if (!pop_write_line(c, "LAST") || pop_check_reply(c, &text) != 0) return pop_failure(c);
    std::string_view s = text;
    auto n = pop_leading_number(s);
    // 0 is a valid answer, and text after the number is ignored. The upper test keeps the cast to
    // int within range.
    if (!n || *n > INT32_MAX) {
        pop_set_error(c, CATMSG(11514));
        return pop_failure(c);
    }
    return static_cast<int>(*n);
}

MailResult pop_close(std::unique_ptr<PopConnection> c) {
    if (!c || !c->conn) return pop_failure(c ? c->error : std::string(CATMSG(11520)), MailCode::system);
    const bool ok = pop_write_line(*c, "QUIT") && pop_check_reply(*c) == 0;
    // Closes the connection also when QUIT was refused, a case in which pop_check_reply leaves it
    // open. After a break conn is already null and the reset does nothing.
    c->conn.reset();
    if (!ok) return pop_failure(*c);
    return {};
}

void pop_abort(std::unique_ptr<PopConnection> c) {
    // Takes ownership, so the PopConnection itself is destroyed on return and no error can be read
    // from it afterwards.
    if (c) abandon(*c);
}

bool pop_read_lines(PopConnection& c, const char* op,
                    const std::function<bool(std::string_view)>& each) {
    return read_listing(c, op, each);
}

// Gives one line per call, for callers that drive the loop themselves. They must go on until `end`
// is set, or the remaining lines would be taken for the reply to the next command.
bool pop_next_data_line(PopConnection& c, std::string& line, bool& end) {
    std::string_view got;
    for (;;) {
        PopReadStatus r = c.reader.next_data_line(got, end);
        if (r == PopReadStatus::done) {
            // Copied into the caller's string, so the line outlasts the next call.
            line.assign(got);
            return true;
        }
        if (r == PopReadStatus::error) {
            pop_set_error(c, c.reader.error());
            return fail_abandon(c) == 0;
        }
        if (c.reader.pending() > pop_data_line_max) {
            pop_set_error(c, CATMSG(11521));
            return fail_abandon(c) == 0;
        }
        if (!read_more(c)) return fail_abandon(c) == 0;
    }
}
