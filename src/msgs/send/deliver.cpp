#include "msgs/send/deliver.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/msgid.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/copies.h"
#include "msgs/compose/dirserv_recipients.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/envelope_headers.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/mark_sent.h"
#include "msgs/compose/outgoing_parts.h"
#include "msgs/compose/recipients.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/send/smtp_client.h"
#include "shell/delivery.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"
#include "shell/transport_env.h"

namespace {

constexpr std::array<int, 4> saved_fields = {FIELD_TO, FIELD_CC, FIELD_BCC, FIELD_FCC};

bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The address fields as they were before the recipient list was built, put
// back when the message fails before it has left, so that it can be sent
// again unchanged.
class SavedFields {
public:
    explicit SavedFields(Composition& comp) : comp_(comp) {
        for (std::size_t i = 0; i < saved_fields.size(); ++i)
            text_[i] = field_text(comp, saved_fields[i]);
    }
    void restore() {
        for (std::size_t i = 0; i < saved_fields.size(); ++i) {
            if (text_[i].empty())
                drop_field(comp_, saved_fields[i]);
            else
                store_field(comp_, saved_fields[i], text_[i]);
        }
    }

private:
    Composition& comp_;
    std::array<std::string, saved_fields.size()> text_;
};

struct RecipientList {
    std::vector<std::string> addresses;  // bare addresses, in order
    std::vector<DeliveryFile> files;     // folder, file and program recipients
};


RecordFolders record_mode(const Composition& comp) {
    if (!(comp.comp_flags2 & CF2_RECORD_USER)) return RecordFolders::none;
    return var_has_word("record_users", "all") ? RecordFolders::all : RecordFolders::existing;
}

// Expands one address field, takes its file recipients out and adds its
// bare addresses.  False after reporting when the aliases failed.
bool take_field(Composition& comp, int n, RecipientList& out) {
    std::string text = field_text(comp, n);
    if (blank(text)) return true;
    std::string expanded = expand_field_aliases(comp, text);
    if (blank(expanded)) {
        if (n == FIELD_CC)
            error_message(MSG_WARNING, CATMSG(24109));
        else if (n == FIELD_BCC)
            error_message(MSG_WARNING, CATMSG(24110));
        else
            error_message(MSG_WARNING, CATMSG(24108));
        return false;
    }
    FileRecipients fr =
        file_recipients(list_recipients(comp, expanded), n == FIELD_FCC, record_mode(comp));
    for (DeliveryFile& f : fr.files) out.files.push_back(std::move(f));
    if (n == FIELD_FCC) return true;
    std::string kept = join_addresses(fr.addresses);
    if (!get_var("no_expand") || n == FIELD_BCC) {
        if (kept.empty())
            drop_field(comp, n);
        else
            store_field(comp, n, kept);
    }
    for (std::string& a : address_list_to_vec(strip_names(kept)))
        if (!blank(a)) out.addresses.push_back(a);
    return true;
}

std::optional<RecipientList> build_recipient_list(Composition& comp) {
    RecipientList out;
    if (std::optional<std::string> env = take_envelope_recipients(comp)) {
        for (std::string& a : address_list_to_vec(strip_names(*env)))
            if (!blank(a)) out.addresses.push_back(a);
        return out;
    }
    if (!take_field(comp, FIELD_TO, out)) return std::nullopt;
    std::string to_list;
    for (const std::string& a : out.addresses) to_list += (to_list.empty() ? "" : ", ") + a;
    if (!take_field(comp, FIELD_CC, out)) return std::nullopt;
    // The signature goes in once, where the recipients are known, unless
    // it is in already (the flags are cleared then).
    if (!to_list.empty() && (comp.comp_flags2 & (CF2_AUTOSIGN | CF2_FORTUNE)) &&
        !(ov_engine().engine_flags & EF_NOT_TTY) && !(comp.comp_flags & CF_FORWARD) &&
        !(comp.comp_flags2 & CF2_BODY_FROM_INPUT) && comp.edit_stream) {
        add_signature(comp.edit_stream.get(), to_list, comp.comp_flags2);
        comp.comp_flags2 &= ~(CF2_AUTOSIGN | CF2_FORTUNE);
    }
    if (!take_field(comp, FIELD_BCC, out) || !take_field(comp, FIELD_FCC, out)) return std::nullopt;
    return out;
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& a : v) {
        if (!s.empty()) s += ", ";
        s += a;
    }
    return s;
}

// The command line a local mail program would have been given, for the
// trace only: nothing is run.
std::string trace_line(const Composition& comp, const std::string& recipients) {
    std::string line = !comp.transport.empty() ? comp.transport
                       : get_var("sendmail")   ? get_var("sendmail")
                                               : "/usr/lib/sendmail -i";
    for (const char* name : {"verbose", "metoo"}) {
        const char* v = get_var(name);
        if (!v) continue;
        std::string word = *v ? v : (name[0] == 'v' ? "-v" : "-m");
        line += (word[0] == '-' ? " " : "") + word;
    }
    return line + " " + recipients;
}

bool same_server(const SmtpSettings& a, const SmtpSettings& b) {
    return a.host == b.host && a.port == b.port && a.user == b.user && a.ca_file == b.ca_file &&
           a.tls_verify == b.tls_verify && a.implicit_tls == b.implicit_tls &&
           a.helo_name == b.helo_name && a.timeout_ms == b.timeout_ms;
}

// The kept session to the server of `s`, when there is one.
SmtpSession* kept_session(const SmtpSettings& s) {
    SendState& st = send_state();
    if (!st.keep_session || !st.session || !same_server(st.session->settings(), s)) return nullptr;
    return st.session.get();
}

std::optional<std::string> ask_password(const std::string& user, const std::string& host) {
    if (send_hooks().smtp_password) return send_hooks().smtp_password(user, host);
    // Only someone at the front end can answer; a password is never read
    // from input meant for something else.
    if (!gui_interactive()) return std::nullopt;
    return gui_prompt("Password for " + user + " at " + host + ": ", {}, PROMPT_HIDDEN);
}

// A copy output that is named but not yet opened: the copies other than
// the queue are opened only once the transport took the message, so that
// none of them says a message went that never did.
std::unique_ptr<CopyOutput> planned_copy(std::string name, bool is_pipe, bool is_log) {
    auto out = std::make_unique<CopyOutput>();
    out->name = std::move(name);
    out->is_pipe = is_pipe;
    out->is_log = is_log;
    return out;
}

// The copy outputs named by the log or record variable (or override).
void add_named_copy(std::string_view name, bool is_log,
                    std::vector<std::unique_ptr<CopyOutput>>& copies) {
    std::string path = copy_path(name);
    FileRecipients fr =
        file_recipients({Recipient{path, RecipientOrigin::user}}, true, RecordFolders::none);
    for (DeliveryFile& f : fr.files) copies.push_back(planned_copy(f.name, f.is_pipe, is_log));
}

// Writes one copy: the output opened when it is only planned, then the
// separator, `block` and the body.  False after reporting a failure.
bool write_copy(std::unique_ptr<CopyOutput>& c, const std::string& block, const std::string& body,
                const std::string& recipients) {
    if (!c->is_open()) {
        MailValue<std::unique_ptr<CopyOutput>> out = open_copy_output(c->name, c->is_pipe);
        if (!out.ok()) {
            (void)mail_report(out.result());
            return false;
        }
        out.value()->is_log = c->is_log;
        out.value()->is_queue = c->is_queue;
        c = std::move(out.value());
    }
    bool ok = begin_copy(*c, c->is_queue ? std::optional<std::string_view>(recipients)
                                         : std::nullopt) &&
              std::fwrite(block.data(), 1, block.size(), c->stream()) == block.size();
    if (ok && !c->is_log) ok = copy_body(*c, body);
    MailResult r = end_copy(*c, ok);
    if (r.ok()) return true;
    (void)mail_report(r);
    return false;
}

// The text a stream collects.
class TextStream {
public:
    TextStream() : f_(open_memstream(&buf_, &len_)) {}
    ~TextStream() {
        if (f_) std::fclose(f_);
        std::free(buf_);
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    FILE* get() const { return f_; }
    // The text, or nothing when a write failed; the stream is closed.
    std::optional<std::string> take() {
        if (!f_) return std::nullopt;
        bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
        std::fclose(f_);
        f_ = nullptr;
        if (!ok) return std::nullopt;
        return std::string(buf_ ? buf_ : "", len_);
    }

private:
    char* buf_ = nullptr;
    std::size_t len_ = 0;
    FILE* f_;
};

// The header blocks of the delivery: the transport's (when `transport`)
// and each copy's, made in one pass so that they carry the same
// Message-Id.  Nothing when memory ran out.
std::optional<std::vector<std::string>> header_blocks(
    bool transport, EnvelopeTransport kind,
    const std::vector<std::unique_ptr<CopyOutput>>& copies) {
    std::vector<std::unique_ptr<TextStream>> texts;
    std::vector<FILE*> outputs;
    int log_index = -1;
    for (std::size_t i = 0; i <= copies.size(); ++i) {
        if (i == 0 && !transport) {
            texts.emplace_back();
            outputs.push_back(nullptr);
            continue;
        }
        if (i > 0 && copies[i - 1]->is_log) log_index = static_cast<int>(i);
        texts.push_back(std::make_unique<TextStream>());
        if (!texts.back()->get()) return std::nullopt;
        outputs.push_back(texts.back()->get());
    }
    (void)write_envelope_headers(outputs, log_index, kind);
    std::vector<std::string> blocks;
    for (auto& t : texts) {
        if (!t) {
            blocks.emplace_back();
            continue;
        }
        std::optional<std::string> text = t->take();
        if (!text) return std::nullopt;
        blocks.push_back(std::move(*text));
    }
    return blocks;
}

// The body: the edit file from the end of its header part.
std::optional<std::string> read_body(Composition& comp) {
    FILE* edit = comp.edit_stream.get();
    if (!edit || std::fflush(edit) != 0 || fseeko(edit, comp.header_len, SEEK_SET) != 0)
        return std::nullopt;
    std::string body;
    std::vector<char> buf(65536);
    for (;;) {
        std::size_t got = std::fread(buf.data(), 1, buf.size(), edit);
        if (got == 0) break;
        body.append(buf.data(), got);
    }
    if (std::ferror(edit)) return std::nullopt;
    return body;
}

// The session a delivery to the server of `s` goes over: the kept one
// while the queue runs, else one of its own in `own`.
SmtpSession& session_for(const SmtpSettings& s, std::unique_ptr<SmtpSession>& own) {
    SendState& st = send_state();
    if (!st.keep_session) {
        own = std::make_unique<SmtpSession>(s);
        return *own;
    }
    SmtpSession* kept = kept_session(s);
    if (!kept || kept->settings().password != s.password) {
        st.session = std::make_unique<SmtpSession>(s);
        kept = st.session.get();
    }
    return *kept;
}

}  // namespace

SendHooks& send_hooks() {
    return ov_state<SendHooks>();
}

SendState& send_state() {
    return ov_state<SendState>();
}

std::string envelope_sender(const Composition& comp) {
    bool resend = (comp.comp_flags & CF_FORWARD) && (comp.comp_flags2 & CF2_UNEDITED) &&
                  !(comp.comp_flags2 & CF2_FROM_QUEUE);
    const HeaderNode* from = nullptr;
    if (resend) from = find_header(comp.headers, "Resent-From");
    if (!from) from = find_header(comp.headers, "From");
    std::string address;
    if (from) {
        strvec all = address_list_to_vec(strip_names(from->value));
        if (!all.empty()) address = all.front();
    }
    if (blank(address)) address = var_login_name();
    if (address.find('@') == std::string::npos) {
        std::string host = qualified_host_name();
        if (!host.empty()) address += "@" + host;
    }
    return address;
}

namespace {

// One delivery on its way through its steps.  A step that returns false
// has reported why the message does not go, and has left the composition
// marked as it should stay.
struct Delivery {
    explicit Delivery(Composition& c) : comp(c) {}
    Composition& comp;
    bool uucp = using_uucp();
    bool online = get_var("connected") != nullptr || uucp;
    std::optional<SavedFields> saved;
    std::optional<RecipientList> rl;
    std::string recipients;
    std::optional<SmtpSettings> smtp;
    bool to_uucp = false;
    std::vector<std::unique_ptr<CopyOutput>> copies;
    bool queued = false;
    std::optional<std::vector<std::string>> blocks;
    std::optional<std::string> body;
    std::unique_ptr<SmtpSession> own;
    SmtpSession* session = nullptr;
};

// The failure of a step before the message left: it is not sent, and its
// address fields are put back.
bool abandon(Delivery& d) {
    d.comp.comp_flags2 |= CF2_KILLED;
    d.saved->restore();
    return false;
}

// Somewhere to send to, the headers and the interposers' verdict.  The
// result of the delivery when it ends here, nothing when it goes on.
std::optional<int> prepare_headers(Delivery& d) {
    Composition& comp = d.comp;
    const char* queue = get_var("mail_queue");
    if (!d.online && (!queue || !*queue)) {
        error_message(MSG_WARNING, CATMSG(24439), "mail_queue");
        return -1;
    }
    if ((comp.comp_flags & CF_EDIT_HEADERS) && comp.headers.empty()) {
        error_message(MSG_WARNING, CATMSG(24113));
        return -1;
    }
    assemble_headers(comp);
    int hooks = send_hooks().send_interposers ? send_hooks().send_interposers(comp) : 0;
    if (comp.comp_flags2 & (CF2_KEPT | CF2_KILLED)) return 0;
    if (hooks < 0) return -1;
    if (hooks > 0) assemble_headers(comp);
    const bool from_queue = comp.comp_flags2 & CF2_FROM_QUEUE;
    if (!from_queue && blank(field_text(comp, FIELD_TO))) {
        error_message(MSG_WARNING, CATMSG(24114));
        return -1;
    }
    return std::nullopt;
}

// The recipient list, from the address fields as they stand now.
bool take_recipients(Delivery& d) {
    Composition& comp = d.comp;
    d.saved.emplace(comp);
    d.rl = build_recipient_list(comp);
    if (!d.rl) {
        d.saved->restore();
        return false;
    }
    if (d.rl->addresses.empty() && d.rl->files.empty()) {
        error_message(MSG_WARNING, CATMSG(24116));
        return false;
    }
    // Mail for other machines names its sender with a domain: a bare login
    // name is answered to a wrong address, or refused.
    if (!d.uucp && !d.rl->addresses.empty() &&
        envelope_sender(comp).find('@') == std::string::npos) {
        error_message(MSG_WARNING, CATMSG(24121));
        d.saved->restore();
        return false;
    }
    d.recipients = join(d.rl->addresses);
    if (ov_engine().debug_level != 0)
        debug_print(CATMSG(24115), trace_line(comp, d.recipients).c_str());
    if (ov_engine().engine_flags & EF_STOP) return false;
    comp.comp_flags2 |= CF2_VERBOSE;
    return true;
}

// The attached files go into the edit file behind the text once; after
// that the list holds the one record that says where they stand, and a
// second try sends what is there.  A forward goes as it was read.
bool write_parts(Delivery& d) {
    Composition& comp = d.comp;
    const bool parts_written = comp.attachments && comp.attachments->type == "multipart";
    if (!(comp.comp_flags & CF_FORWARD) && !parts_written && write_attachments(comp) != 0)
        return abandon(d);
    return true;
}

// The transport that takes the addresses: the UUCP program, or the SMTP
// server with its settings and the password for its login.
bool take_transport(Delivery& d) {
    const RecipientList& rl = *d.rl;
    d.to_uucp = d.uucp && !rl.addresses.empty();
    if (d.to_uucp && !send_hooks().uucp_send) {
        error_message(MSG_WARNING, CATMSG(24448));
        return abandon(d);
    }
    if (d.online && !d.uucp && !rl.addresses.empty()) {
        MailValue<SmtpSettings> s = smtp_settings_from_vars();
        if (!s.ok()) {
            (void)mail_report(s.result());
            return abandon(d);
        }
        std::optional<SmtpSettings>& smtp = d.smtp;
        smtp = std::move(s.value());
        smtp->timeout_ms = send_hooks().smtp_timeout_ms;
        if (SmtpSession* kept = kept_session(*smtp); kept && !smtp->user.empty()) {
            smtp->password = kept->settings().password;
        } else if (!smtp->user.empty()) {
            std::optional<std::string> pw = ask_password(smtp->user, smtp->host);
            if (!pw) {
                error_message(MSG_WARNING, CATMSG(24111), smtp->user.c_str(), smtp->host.c_str());
                return abandon(d);
            }
            smtp->password = std::move(*pw);
        }
    }
    return true;
}

// The copies (the files among the recipients, the log, the record, the
// queue when offline) and the texts each is written from.
bool plan_copies(Delivery& d) {
    Composition& comp = d.comp;
    std::vector<std::unique_ptr<CopyOutput>>& copies = d.copies;
    for (DeliveryFile& f : d.rl->files) copies.push_back(planned_copy(f.name, f.is_pipe, false));
    if (comp.comp_flags2 & CF2_LOG_MSG) {
        const char* v = get_var("logfile");
        add_named_copy(!comp.log_file.empty() ? comp.log_file
                       : v                    ? v
                                              : default_log_file,
                       true, copies);
    }
    if ((comp.comp_flags2 & CF2_RECORD_MSG) && record_allowed(comp)) {
        const char* v = get_var("record");
        add_named_copy(!comp.record_file.empty() ? comp.record_file
                       : v                       ? v
                                                 : default_record_file,
                       false, copies);
    }
    if (!d.online) {
        if (open_queue_output(copies) < 0) return abandon(d);
        d.queued = true;
    }

    d.blocks = header_blocks(d.smtp.has_value() || d.to_uucp,
                             d.to_uucp ? EnvelopeTransport::local_program
                                       : EnvelopeTransport::smtp,
                             copies);
    d.body = read_body(comp);
    if (!d.blocks || !d.body) {
        error_message(MSG_SYS_ERROR, CATMSG(24118), comp.edit_file.c_str());
        return abandon(d);  // the copies opened are taken back: nothing is written
    }
    return true;
}

// The server takes the envelope before any copy is written, so that a
// refused recipient leaves nothing behind.
bool offer_envelope(Delivery& d) {
    Composition& comp = d.comp;
    if (!d.smtp) return true;
    const SmtpEnvelope envelope{envelope_sender(comp), d.rl->addresses};
    SmtpSession* session = &session_for(*d.smtp, d.own);
    d.session = session;
    MailResult r;
    if (var_has_word("picky_mta", "precheck")) r = session->check_addresses(envelope);
    if (r.ok()) r = session->begin(envelope, (*d.blocks)[0] + *d.body);
    if (!r.ok()) {
        (void)mail_report(r);
        comp.comp_flags2 |= var_has_word("picky_mta", "precheck") ? CF2_KEPT : CF2_KILLED;
        d.saved->restore();
        return false;
    }
    return true;
}

// The queue copy is the hand-over itself when offline; every other copy
// follows once the message was handed over.
bool hand_over(Delivery& d) {
    Composition& comp = d.comp;
    std::vector<std::unique_ptr<CopyOutput>>& copies = d.copies;
    const std::vector<std::string>& blocks = *d.blocks;
    if (d.queued) {
        bool queue_ok = false;
        for (std::size_t i = 0; i < copies.size(); ++i)
            if (copies[i]->is_queue)
                queue_ok = write_copy(copies[i], blocks[i + 1], *d.body, d.recipients);
        if (!queue_ok) {
            comp.comp_flags2 |= CF2_KILLED;
            return false;
        }
    }
    if (d.session || d.to_uucp) {
        MailResult r = d.session ? d.session->finish()
                                 : send_hooks().uucp_send(d.rl->addresses, blocks[0], *d.body);
        if (!r.ok()) {
            (void)mail_report(r);
            comp.comp_flags2 |= CF2_KILLED;
            return false;
        }
    }
    // Once a transport has it, a crash must not bring the composition back;
    // a message only to files is handed over by writing them.
    const bool transported = d.session || d.to_uucp || d.queued;
    if (transported && send_hooks().handed_over) send_hooks().handed_over(comp);
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (!copies[i]->is_queue)
            (void)write_copy(copies[i], blocks[i + 1], *d.body, d.recipients);
    if (!transported && send_hooks().handed_over) send_hooks().handed_over(comp);
    comp.comp_flags2 |= CF2_DELIVERED;
    return true;
}

// What the user is told once the message went, and the end of the
// composition's files.
void finish_delivery(Delivery& d) {
    Composition& comp = d.comp;
    const bool queued = d.queued;
    if (!(ov_engine().engine_flags & EF_NOT_TTY)) {
        if (!queued)
            print(CATMSG(24127));
        else
            print(CATMSG(24440), get_var("always_send_spooled")
                                     ? "Message queued for delivery. It will be sent when you "
                                       "reconnect."
                                     : "Message queued.");
    }
    // A queue folder being looked at shows the message just queued.
    if (queued && !(ov_engine().engine_flags & EF_NOT_TTY)) {
        msg_folder* current = folder_state().current_folder;
        if (current && (current->mf_flags & MF_QUEUE)) (void)mail_report(check_new_mail().result());
    }
    mark_sent_messages(comp);
    (void)close_edit_file(comp);
}

}  // namespace

int deliver_message() {
    Composition* cp = comp_current();
    if (!cp) return -1;
    Delivery d(*cp);
    if (std::optional<int> end = prepare_headers(d)) return *end;
    if (!take_recipients(d) || !write_parts(d) || !take_transport(d)) return -1;
    if (!(ov_engine().engine_flags & EF_NOT_TTY)) {
        print(CATMSG(24122));
        std::fflush(stdout);
    }
    if (!plan_copies(d) || !offer_envelope(d) || !hand_over(d)) return -1;
    finish_delivery(d);
    return 0;
}

int send_composition() {
    Composition* cp = comp_current();
    if (!cp) return -1;
    Composition& comp = *cp;
    const bool gui = !gui_on_terminal();
    const bool edited = !(comp.comp_flags2 & CF2_UNEDITED);
    // A try that failed left the message open to be sent again: its mark
    // is no verdict on this try.
    comp.comp_flags2 &= ~CF2_KILLED;
    if (comp.comp_flags & CF_FORWARD) {
        int r = deliver_message();
        if (r != 0)
            print(CATMSG(24065));
        else
            free_composition();
        return r;
    }
    if (!(ov_engine().engine_flags & (EF_NOT_TTY | EF_STARTUP))) {
        if (!gui && get_var("askcc")) {
            std::optional<std::string> cc =
                prompt_header("Cc: ", field_text(comp, FIELD_CC), false);
            if (cc) {
                // "~v" asks for the message to be checked: it names no Cc.
                if (cc->starts_with("~v") || blank(*cc))
                    drop_field(comp, FIELD_CC);
                else
                    store_field(comp, FIELD_CC, *cc);
            }
        }
        // The directory check of the recipients: one the user stopped, or
        // an address the service rejected, stops the send.
        if ((comp.comp_flags & CF_SENDTIME_CHECK) && get_var("connected") && !using_uucp() &&
            check_recipients(comp, true) < 0)
            return -1;
    }
    // The confirmation shows the sender and the header fields, in the
    // windows as at the terminal; the windows always have someone to ask,
    // whatever the standard input is.
    const uint32_t ef = ov_engine().engine_flags;
    if (!(ef & EF_STARTUP) && (gui || !(ef & EF_NOT_TTY))) {
        if (comp.comp_flags & CF_CONFIRM_SEND) {
            int answer = confirm_addresses(comp, gui || !edited ? 3 : 1);
            if (answer == 2) {
                if (!gui && edited) print(CATMSG(23836));
                return -1;
            }
            if (answer == 4) {
                if (gui) {
                    comp.comp_flags2 |= CF2_KEPT;
                    return -1;
                }
                if (compose_hooks().finish_composition)
                    compose_hooks().finish_composition(-2);
                else
                    free_composition();
                return 0;
            }
        }
    }
    int r = deliver_message();
    if (r < 0) {
        if (!gui && edited) print(CATMSG(24107));
        return -1;
    }
    if (comp.comp_flags2 & (CF2_KEPT | CF2_KILLED)) {
        if (gui) return -1;
        if (compose_hooks().finish_composition)
            compose_hooks().finish_composition(9);
        else
            free_composition();
        return 0;
    }
    free_composition();
    return 0;
}
