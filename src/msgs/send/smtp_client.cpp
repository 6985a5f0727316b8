/*
 * Sends mail to an SMTP server over connections that can carry several messages. SmtpSession
 * checks the envelope and decides when to reuse, drop or retry a connection, while its Impl speaks
 * the protocol. A message goes in two steps: begin gets the sender and recipients accepted and
 * keeps the encoded message in wire_, and finish sends that text after DATA; submit does both. A
 * non-empty wire_ thus marks a message begun and not finished. Replies pass from the connection
 * through reader_ into last_, from which refusals are worded.
 */
#include "msgs/send/smtp_client.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "general/display_render.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/addr/msgid.h"
#include "msgs/send/smtp_reply.h"
#include "platform/sockets/net_conn.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/signals.h"

namespace {

bool tracing() {
    return ov_engine().debug_level != 0;
}

std::string base64(std::string_view in) {
    // Base64 makes four characters of every three bytes begun, and EVP_EncodeBlock adds a NUL.
    // Five bytes need 8 + 1 = 9, and the resize to the returned 8 takes the NUL off again.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// An address goes into a command line as it is; one that could end the
// line or the brackets early would smuggle a command of its own.
bool safe_address(std::string_view a) {
    if (a.size() > 900) return false;
    for (char c : a) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '<' || c == '>') return false;
    }
    return true;
}

}  // namespace

class SmtpSession::Impl {
public:
    explicit Impl(SmtpSettings s) : s_(std::move(s)) {}

    // Connects, greets, protects and logs in; on a failure nothing stays
    // open.
    MailResult open();
    // MAIL FROM and RCPT TO for `message`, which is kept for data().
    MailResult envelope(const SmtpEnvelope& env, std::string_view message);
    // DATA and the message given to envelope().
    MailResult data();
    // MAIL FROM and RCPT TO, then RSET: whether the server takes them all.
    MailResult check(const SmtpEnvelope& env);
    // send_body ends even an empty message with the final "." line, so wire_ is never empty
    // between a successful envelope() and data().
    [[nodiscard]] bool has_envelope() const { return !wire_.empty(); }
    // Whether the last failure was the server closing the session (no
    // answer, or 421) rather than a refusal.
    [[nodiscard]] bool server_left() const { return server_left_; }
    [[nodiscard]] bool is_open() const { return conn_ && conn_->is_open(); }
    void close() { quit(); }
    // Forgets the connection without a word: after a failure it may not
    // answer at all.
    void drop() {
        wire_.clear();
        conn_.reset();
        // The reader is replaced too, or bytes left from the old connection would be taken for
        // replies on the next one.
        reader_ = SmtpReplyReader{};
    }
    const SmtpSettings& settings() const { return s_; }

private:
    MailResult fail(const char* what) {
        // The text is built from last_, so callers make this result before quit(), which reads the
        // answer to QUIT into last_ and then drops the connection.
        if (last_.code == 421) server_left_ = true;
        std::string why = last_.lines.empty() ? net_error_text(conn_->error()) : reply_text();
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "SMTP: %s %s:\n%s", what,
                            s_.host.c_str(), why.c_str());
    }
    MailResult net_fail(const char* what) {
        // For the case that no usable reply came: the reader's own complaint is shown if it has
        // one, otherwise the error of the connection. It needs conn_, so it too has to come before
        // quit().
        server_left_ = true;
        std::string why =
            reader_.error().empty() ? net_error_text(conn_->error()) : display_render(reader_.error());
        return mail_failure(MailCode::system, 0, MSG_WARNING, "SMTP: %s %s:\n%s", what,
                            s_.host.c_str(), why.c_str());
    }
    std::string reply_text() const {
        std::string t;
        for (const std::string& l : last_.lines) {
            if (!t.empty()) t += '\n';
            // The server's words are shown as the program's message, with
            // their controls made visible wherever the message goes.
            t += std::to_string(last_.code) + " " + display_render(l);
        }
        return t;
    }
    // Sends one command line; `shown` is what the trace shows of it.
    bool send(const std::string& line, std::string_view shown = {}) {
        // A caller with a secret in the line passes a mask as shown; when shown is empty the line
        // itself is traced.
        if (tracing())
            debug_print(" SMTP> %s\n", std::string(shown.empty() ? line : shown).c_str());
        return conn_->write_all(line + "\r\n");
    }
    // Reads the next whole reply into last_; false when none came.
    bool read_reply() {
        // Emptied first, so that after a failed read last_.lines is empty, which callers use to
        // tell silence from a refusal.
        last_ = SmtpReply{};
        for (;;) {
            SmtpReply r;
            // The reader is asked before the network, since one read can bring several replies, as
            // it may for a pipelined envelope; those left over answer the next calls.
            SmtpReadStatus st = reader_.next(r);
            if (st == SmtpReadStatus::reply) {
                if (tracing())
                    for (const std::string& l : r.lines)
                        debug_print(" SMTP: %d %s\n", r.code, l.c_str());
                last_ = std::move(r);
                return true;
            }
            if (st == SmtpReadStatus::error) return false;
            poll_signals();
            std::string got = conn_->read_some();
            if (got.empty()) return false;
            reader_.feed(got);
        }
    }
    bool command(const std::string& line, int want_class, std::string_view shown = {}) {
        // want_class is the first digit of the code: 2 takes 250 and 235, 3 takes 334 and 354.
        // False can mean a failed send, no reply, or a reply of another class.
        return send(line, shown) && read_reply() && last_.code / 100 == want_class;
    }
    MailResult greet();
    bool has_ext(std::string_view name, std::string* arg = nullptr) const;
    // Ends the session politely; the connection is gone afterwards.
    void quit() {
        if (conn_ && conn_->is_open() && send("QUIT")) (void)read_reply();
        drop();
    }
    std::string send_body(std::string_view message);

    SmtpSettings s_;
    std::string wire_;  // the message as it goes after DATA, between envelope() and data()
    bool server_left_ = false;
    std::unique_ptr<NetConn> conn_;
    SmtpReplyReader reader_;
    SmtpReply last_;
    std::vector<std::string> ext_;  // EHLO keywords with their arguments, upper-cased keyword
    std::string helo_;
};

// name has to be given in capitals, because only the server's keyword is converted for the
// comparison. For "SIZE 1000" arg becomes "1000"; a keyword without arguments sets it empty.
bool SmtpSession::Impl::has_ext(std::string_view name, std::string* arg) const {
    for (const std::string& e : ext_) {
        std::size_t sp = e.find(' ');
        std::string_view kw = std::string_view(e).substr(0, sp);
        if (kw.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < kw.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(kw[i])) != name[i]) same = false;
        if (!same) continue;
        if (arg) *arg = sp == std::string::npos ? std::string() : e.substr(sp + 1);
        return true;
    }
    return false;
}

MailResult SmtpSession::Impl::greet() {
    // What was offered before TLS must not count after it. After a fallback to HELO the list stays
    // empty, so no extension is used.
    ext_.clear();
    if (!send("EHLO " + helo_) || !read_reply()) return net_fail("no answer to EHLO from");
    if (last_.code / 100 == 2) {
        ext_.assign(last_.lines.begin() + 1, last_.lines.end());
        return {};
    }
    // Only a permanent refusal suggests a server that does not know EHLO; a 4xx answer fails here
    // without trying HELO.
    if (last_.code / 100 != 5) return fail("EHLO refused by");
    if (!command("HELO " + helo_, 2))
        return last_.lines.empty() ? net_fail("no answer to HELO from") : fail("HELO refused by");
    return {};
}

std::string SmtpSession::Impl::send_body(std::string_view message) {
    // Every line end, and a lone CR or LF, becomes CR LF; a line beginning
    // with "." gets one more so the server does not read it as the end.
    // Runs without line ends are copied whole.
    std::string out;
    out.reserve(message.size() + message.size() / 32 + 8);
    std::size_t i = 0;
    const std::size_t n = message.size();
    while (i < n) {
        // i is at a line start on each pass. ".a\nb" becomes the lines "..a", "b" and the final
        // ".", each with CR LF; the missing line end after "b" is added.
        if (message[i] == '.') out += '.';
        std::size_t end = i;
        while (end < n && message[end] != '\n' && message[end] != '\r') {
            // Finds the nearer of the next LF and CR: the search for CR stops at the LF found.
            // After one pass end is at a line end or at n, so this loop body runs at most once per
            // line.
            const void* nl = std::memchr(message.data() + end, '\n', n - end);
            std::size_t stop =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - message.data()) : n;
            const void* cr = std::memchr(message.data() + end, '\r', stop - end);
            end =
                cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - message.data()) : stop;
        }
        out.append(message, i, end - i);
        out += "\r\n";
        // CR LF counts as one line end; without the extra step the LF would start an empty line of
        // its own.
        if (end < n && message[end] == '\r' && end + 1 < n && message[end + 1] == '\n') ++end;
        i = end + 1;
    }
    out += ".\r\n";
    return out;
}

MailResult SmtpSession::Impl::open() {
    conn_ =
        s_.transport ? s_.transport(s_.timeout_ms) : NetConn::open(s_.host, s_.port, s_.timeout_ms);
    if (!conn_ || !conn_->is_open())
        return mail_failure(MailCode::system, 0, MSG_WARNING,
                            "Error opening SMTP connection to %s\nCode = %s", s_.host.c_str(),
                            conn_ ? net_error_text(conn_->error()).c_str()
                                  : "the dial-up line did not reach the server");
    TlsOptions tls{s_.ca_file, s_.tls_verify};
    auto start_tls = [&]() -> MailResult {
        if (!s_.tls_verify)
            error_message(MSG_WARNING,
                          "SMTP: the certificate of %s is not checked (smtp_tls_insecure is set)",
                          s_.host.c_str());
        if (!conn_->start_tls(s_.host, tls))
            return mail_failure(MailCode::refused, 0, MSG_WARNING,
                                "SMTP: no secure connection to %s:\n%s", s_.host.c_str(),
                                net_error_text(conn_->error()).c_str());
        return {};
    };
    // Here TLS comes before the greeting, because a server with implicit TLS says nothing until
    // the handshake is done. A failed start returns with conn_ still set, and open_for drops it.
    if (s_.implicit_tls || s_.port == 465) {
        MailResult r = start_tls();
        if (!r.ok()) return r;
    }
    if (!read_reply()) return net_fail("no greeting from");
    if (last_.code != 220) {
        MailResult r = fail("Error opening connection to");
        quit();
        return r;
    }
    helo_ = s_.helo_name;
    if (helo_.empty()) helo_ = qualified_host_name();
    if (helo_.empty()) helo_ = conn_->local_address_literal();
    if (helo_.empty()) helo_ = "[127.0.0.1]";

    MailResult g = greet();
    if (!g.ok()) {
        quit();
        return g;
    }
    // Port 587 and any login insist on TLS. Elsewhere STARTTLS is used when offered, and the
    // session stays plain when it is not. Once STARTTLS has been tried, a failure ends the attempt
    // and does not fall back to plain text.
    bool need_tls = s_.port == 587 || !s_.user.empty();
    if (!conn_->is_tls() && (has_ext("STARTTLS") || need_tls)) {
        if (!has_ext("STARTTLS")) {
            quit();
            return mail_failure(MailCode::refused, 0, MSG_WARNING,
                                "SMTP: %s offers no STARTTLS; the session would not be private",
                                s_.host.c_str());
        }
        if (!command("STARTTLS", 2)) {
            MailResult r = last_.lines.empty() ? net_fail("no answer to STARTTLS from")
                                               : fail("STARTTLS refused by");
            quit();
            return r;
        }
        MailResult r = start_tls();
        if (!r.ok()) return r;
        // What the server said before TLS could have been changed on the way.
        reader_ = SmtpReplyReader{};
        // The extensions are asked for again, since a server may offer others inside TLS, AUTH in
        // particular.
        MailResult g2 = greet();
        if (!g2.ok()) {
            quit();
            return g2;
        }
    }
    if (!s_.user.empty()) {
        std::string mechs;
        if (!conn_->is_tls() || !has_ext("AUTH", &mechs)) {
            quit();
            return mail_failure(MailCode::refused, 0, MSG_WARNING,
                                "SMTP: %s offers no login inside TLS", s_.host.c_str());
        }
        auto offers = [&](std::string_view m) {
            std::string up;
            for (char c : mechs)
                up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Spaces at both ends make every mechanism a whole word, so "PLAIN" is not found
            // inside a longer name such as "XPLAIN".
            up = " " + up + " ";
            return up.find(" " + std::string(m) + " ") != std::string::npos;
        };
        bool ok;
        if (offers("PLAIN")) {
            // The token is an empty authorization identity, the user and the password, with a NUL
            // between them. The first NUL is built with a count because a "\0" literal would
            // convert to an empty string.
            std::string token = std::string(1, '\0') + s_.user + '\0' + s_.password;
            ok = command("AUTH PLAIN " + base64(token), 2, "AUTH PLAIN ********");
        } else if (offers("LOGIN")) {
            // Each step waits for its prompt, and && stops at the first wrong answer, so the
            // password goes out only after the user name got a 3xx reply.
            ok = command("AUTH LOGIN", 3) && command(base64(s_.user), 3) &&
                 command(base64(s_.password), 2, "********");
        } else {
            quit();
            return mail_failure(MailCode::refused, 0, MSG_WARNING,
                                "SMTP: %s offers neither PLAIN nor LOGIN for the login",
                                s_.host.c_str());
        }
        if (!ok) {
            MailResult r = last_.lines.empty() ? net_fail("no answer to the login from")
                                               : fail("login refused by");
            quit();
            return r;
        }
    }

    return {};
}

MailResult SmtpSession::Impl::envelope(const SmtpEnvelope& env, std::string_view message) {
    server_left_ = false;
    std::string mail = "MAIL FROM:<" + env.sender + ">";
    std::string size_arg;
    // SIZE counts the message as it goes on the wire, without the final ".".
    wire_ = send_body(message);
    if (has_ext("SIZE", &size_arg)) mail += " SIZE=" + std::to_string(wire_.size() - 3);
    bool eight_bit = false;
    for (char c : message) eight_bit |= static_cast<unsigned char>(c) >= 0x80;
    if (eight_bit && has_ext("8BITMIME")) mail += " BODY=8BITMIME";
    auto rcpt_refused = [&](const std::string& rcpt) {
        return mail_failure(MailCode::refused, 0, MSG_WARNING,
                            "SMTP:\nError sending to address\n  %s\n%s\nThis "
                            "message has not been sent",
                            rcpt.c_str(), reply_text().c_str());
    };
    if (has_ext("PIPELINING")) {
        // The envelope goes in one write and its replies come in order.
        std::vector<std::string> lines{mail};
        for (const std::string& rcpt : env.recipients) lines.push_back("RCPT TO:<" + rcpt + ">");
        std::string batch;
        for (const std::string& l : lines) {
            if (tracing()) debug_print(" SMTP> %s\n", l.c_str());
            batch += l + "\r\n";
        }
        if (!conn_->write_all(batch) || !read_reply())
            return net_fail("no answer to MAIL FROM from");
        // Every reply has to be read even after a refusal, or the later ones would be taken for
        // answers to other commands. Two recipients bring three replies in all; only the first
        // refusal is reported.
        std::optional<MailResult> refused;
        if (last_.code / 100 != 2) refused = fail("MAIL FROM refused by");
        for (const std::string& rcpt : env.recipients) {
            if (!read_reply()) return net_fail("no answer to RCPT TO from");
            if (!refused && last_.code / 100 != 2) refused = rcpt_refused(rcpt);
        }
        if (refused) {
            quit();
            return std::move(*refused);
        }
        return {};
    }
    if (!command(mail, 2)) {
        MailResult r = last_.lines.empty() ? net_fail("no answer to MAIL FROM from")
                                           : fail("MAIL FROM refused by");
        quit();
        return r;
    }
    for (const std::string& rcpt : env.recipients) {
        // A single refused recipient gives up the whole message, so DATA is not sent for part of
        // the list.
        if (!command("RCPT TO:<" + rcpt + ">", 2)) {
            MailResult r =
                last_.lines.empty() ? net_fail("no answer to RCPT TO from") : rcpt_refused(rcpt);
            quit();
            return r;
        }
    }
    return {};
}

MailResult SmtpSession::Impl::data() {
    if (!command("DATA", 3)) {
        MailResult r =
            last_.lines.empty() ? net_fail("no answer to DATA from") : fail("DATA refused by");
        quit();
        return r;
    }
    if (tracing()) debug_print(" SMTP> (%zu bytes of message)\n", wire_.size());
    bool sent = conn_->write_all(wire_);
    // Cleared before the answer is known. If none comes, the server may or may not have the
    // message, so finish() reports the failure without sending again, which could deliver it
    // twice.
    wire_.clear();
    if (!sent || !read_reply()) return net_fail("the message was not taken by");
    if (last_.code / 100 != 2) {
        MailResult r = fail("the message was refused by");
        quit();
        return r;
    }
    return {};
}

MailResult SmtpSession::Impl::check(const SmtpEnvelope& env) {
    MailResult r = envelope(env, {});
    // With wire_ empty the session does not look like one with a message begun, so it can be used
    // again; RSET makes the server forget the envelope.
    wire_.clear();
    if (!r.ok()) return r;
    if (send("RSET")) (void)read_reply();
    return {};
}

SmtpTransportHook& smtp_transport_hook() {
    return ov_state<SmtpTransportHook>();
}

MailValue<SmtpSettings> smtp_settings_from_vars() {
    SmtpSettings s;
    if (const SmtpTransportHook& h = smtp_transport_hook(); h.in_use && h.in_use())
        s.transport = h.open;
    const char* hostvar = get_var("SMTPHOST");
    if (!hostvar || !*hostvar)
        return MailResult(mail_failure(MailCode::refused, 0, MSG_WARNING,
                                       "Error sending mail: no SMTP server specified (set SMTPHOST to host or host:port)"));
    std::string v = hostvar;
    std::string port;
    if (v[0] == '[') {
        std::size_t close = v.find(']');
        // In "[::1]:2525" close is 4, so the host is the three characters "::1" and the port
        // starts at index 6. Without brackets the first colon ends the host, so an IPv6 address
        // needs them.
        s.host = v.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && close + 1 < v.size() && v[close + 1] == ':')
            port = v.substr(close + 2);
    } else {
        std::size_t colon = v.find(':');
        s.host = v.substr(0, colon);
        if (colon != std::string::npos) port = v.substr(colon + 1);
    }
    char* end = nullptr;
    long p = port.empty() ? 0 : std::strtol(port.c_str(), &end, 10);
    // An empty port, trailing text as in "587x", and numbers outside 1 to 65535 all give 25.
    s.port = (p > 0 && p < 65536 && end && *end == '\0') ? static_cast<int>(p) : 25;
    s.implicit_tls = s.port == 465;
    if (const char* ca = get_var("smtp_ca_file")) s.ca_file = ca;
    s.tls_verify = get_var("smtp_tls_insecure") == nullptr;
    if (const char* u = get_var("smtp_user")) s.user = u;
    return s;
}

SmtpSession::SmtpSession(const SmtpSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

SmtpSession::~SmtpSession() {
    // Sends QUIT when the connection is still open, which is how smtp_submit ends its session
    // after a success.
    impl_->close();
}

const SmtpSettings& SmtpSession::settings() const {
    return impl_->settings();
}

void SmtpSession::close() {
    impl_->close();
}

// Refuses an envelope that cannot go into command lines.
MailResult check_envelope(const SmtpEnvelope& env) {
    // An empty sender passes and gives MAIL FROM:<>, the null return path; an empty recipient is
    // refused below.
    if (!safe_address(env.sender))
        return mail_failure(MailCode::refused, 0, MSG_WARNING,
                            "SMTP: the sender address \"%s\" cannot be sent", env.sender.c_str());
    for (const std::string& r : env.recipients)
        if (!safe_address(r) || r.empty())
            return mail_failure(MailCode::refused, 0, MSG_WARNING,
                                "SMTP: the recipient address \"%s\" cannot be sent", r.c_str());
    if (env.recipients.empty())
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "SMTP: no recipients");
    return {};
}

MailResult SmtpSession::open_for(const SmtpEnvelope& env) {
    // Comes before the connection is touched, so a refused address leaves an open session as it
    // was.
    MailResult r = check_envelope(env);
    if (!r.ok()) return r;
    // A message begun and never finished leaves the server in no known
    // state: start again.
    if (impl_->has_envelope()) impl_->drop();
    if (impl_->is_open()) return {};
    r = impl_->open();
    if (!r.ok()) impl_->drop();
    return r;
}

MailResult SmtpSession::begin(const SmtpEnvelope& env, std::string_view message) {
    // Noted before open_for, which may open a new connection; afterwards the two cases look alike.
    const bool reused = impl_->is_open() && !impl_->has_envelope();
    MailResult r = open_for(env);
    if (!r.ok()) return r;
    r = impl_->envelope(env, message);
    // Only a session that was already open gets a second try, and only one: an ordinary refusal,
    // or silence on a fresh connection, is final.
    if (!r.ok() && reused && impl_->server_left()) {
        // A server may close a session that waited between two messages;
        // nothing of this one has gone yet, so it goes once more on a new
        // session.
        impl_->drop();
        r = open_for(env);
        if (r.ok()) r = impl_->envelope(env, message);
    }
    // After a failure the session is in no known state: the next message
    // starts a new one.
    if (!r.ok()) impl_->drop();
    return r;
}

MailResult SmtpSession::finish() {
    if (!impl_->has_envelope() || !impl_->is_open())
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "SMTP: no message was begun");
    MailResult r = impl_->data();
    // On success the connection stays open with wire_ empty, ready for the next begin().
    if (!r.ok()) impl_->drop();
    return r;
}

MailResult SmtpSession::submit(const SmtpEnvelope& env, std::string_view message) {
    MailResult r = begin(env, message);
    return r.ok() ? finish() : r;
}

MailResult SmtpSession::check_addresses(const SmtpEnvelope& env) {
    MailResult r = open_for(env);
    if (!r.ok()) return r;
    r = impl_->check(env);
    if (!r.ok()) impl_->drop();
    return r;
}

MailResult smtp_submit(const SmtpSettings& settings, const SmtpEnvelope& envelope,
                       std::string_view message) {
    SmtpSession session(settings);
    return session.submit(envelope, message);
}
