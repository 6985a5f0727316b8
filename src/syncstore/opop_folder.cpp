/*
 * Presents the maildrop of an O-POP server as a folder and messages of the synchronisation store,
 * and runs a synchronisation of the system mailbox against it. Message objects are made from the
 * server's count alone; their digests, status and text are requested when a slot is called. The
 * folder and its messages share one connection, so an answer of several lines must be read to its
 * end before the next request is sent. A failed request raises err_opop, which opop_sync_spools
 * catches and reports before it stops the keep-alive and closes the session.
 */
#include "syncstore/opop_folder.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <unordered_map>


#include <cstdlib>

#include "compat/passwd.h"
#include "custom/pop_client.h"
#include "msgs/cmds/filter_run.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/front_end.h"
#include "shell/refresh.h"
#include "general/report.h"
#include "syncstore/sync_command.h"
#include "syncstore/sync_scenario.h"
#include "syncstore/tomb.h"
#include "syncstore/v7folder.h"
#include "general/dputil.h"
#include "general/except.h"
#include "shell/init.h"
#include "shell/option_list.h"
#include "syncstore/mime_read.h"
#include "syncstore/opop_answers.h"
#include "shell/transport_env.h"

namespace {

// Both classes are made once and kept here. append_message needs message_class set, which
// opopfolder_InitializeClass sees to.
spClassObj* folder_class = nullptr;
spClassObj* message_class = nullptr;

constexpr const char* err_opop = "opopfolder_err_opop";

[[noreturn]] void fail(const std::string& why) { except_Raise(err_opop, why.c_str()); }
// The reason the session recorded for the step that failed.
[[noreturn]] void fail_pop(const PopConnection& c) { fail(c.error); }

opopfolder_obj* as_folder(spoor_obj* o) { return static_cast<opopfolder_obj*>(o); }
PopConnection& conn_of(spoor_obj* folder) {
    PopConnection* c = as_folder(folder)->conn;
    if (!c) fail("no connection");
    return *c;
}
// A message has no connection of its own and reaches it through its folder, so the folder pointer
// must be set before any message slot is called.
PopConnection& conn_of_msg(spoor_obj* msg) {
    return conn_of(static_cast<mmsg_obj*>(msg)->folder);
}
// The store counts messages from 0 and the server from 1. Every per-message request here relies on
// msgnum still being the index the server's numbering began with.
int server_number(spoor_obj* msg) { return static_cast<mmsg_obj*>(msg)->msgnum + 1; }

// Sends `line` and reads its reply; the reply's text after "+OK ".
std::string request(PopConnection& c, const std::string& line) {
    // Only the first line of the reply is taken here. For requests that answer with more lines,
    // the caller must go on with read_lines, or the next request would find those lines as its
    // reply.
    std::string text;
    if (!pop_write_line(c, line) || pop_check_reply(c, &text) != 0) fail_pop(c);
    return text;
}

void read_lines(PopConnection& c, const std::function<bool(std::string_view)>& each) {
    if (!pop_read_lines(c, "an O-POP request", each)) fail_pop(c);
}

// For the message with msgnum 4 and the verb OSIZ this sends "OSIZ 5" and takes the number the
// reply text begins with.
std::uint32_t number_reply(spoor_obj* msg, const char* verb) {
    std::string text =
        request(conn_of_msg(msg), std::string(verb) + " " + std::to_string(server_number(msg)));
    std::optional<std::uint32_t> n = opop_parse_number(text);
    if (!n) fail("malformed response");
    return *n;
}

// The server numbers of a message set, or "1-<count>" when it is missing
// or empty.
std::string message_ranges(const MessageSet* set, std::size_t count) {
    // The set is a row of flags by message index, and flags past count are ignored. Flags 1,1,0,1
    // give "1-2,4"; flags that are all 0 name the whole folder, not an empty selection.
    std::vector<int> members;
    if (set)
        for (std::size_t i = 0; i < set->size() && i < count; ++i)
            if ((*set)[i]) members.push_back(static_cast<int>(i));
    std::string out;
    if (members.empty())
        out = "1-" + std::to_string(count);
    else
        ranges_from_set(members, out, 1);
    return out;
}

std::any folder_diff_stati(spoor_obj* self, sp_cursor& args) {
    auto* list = args.next<std::vector<SyncDiffEntry>*>();
    // Without entries the request would carry no numbers at all, so nothing is sent.
    if (list->empty()) return {};
    std::vector<int> numbers;
    for (const SyncDiffEntry& e : *list) numbers.push_back(e.msg);
    // ranges_from_set expects ascending, distinct members, while the list may name a message
    // several times and in any order.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string line = "OST2 ";
    ranges_from_set(numbers, line, 1);
    PopConnection& c = conn_of(self);
    (void)request(c, line);
    // The entries by message, so that an answer in any order costs one
    // look-up.
    std::unordered_map<int, std::vector<SyncDiffEntry*>> by_msg;
    // The map points into the caller's list, which must not grow or move until the answer is read.
    for (SyncDiffEntry& e : *list) by_msg[e.msg].push_back(&e);
    OpopStatusLines answer(numbers.size());
    read_lines(c, [&](std::string_view l) {
        std::optional<OpopStatus> s = answer.line(l);
        if (!s) return false;
        // One status line fills every entry of that message. A line for a message not in the list
        // changes nothing, and an entry that gets no line keeps the status it had.
        if (auto it = by_msg.find(s->number - 1); it != by_msg.end())
            for (SyncDiffEntry* e : it->second) e->status = s->status;
        return true;
    });
    return {};
}

std::any folder_super_hash(spoor_obj* self, sp_cursor& args) {
    auto* f = as_folder(self);
    int depth = args.next<int>();
    const auto* buckets = args.next<const BucketSet*>();
    auto* out = args.next<std::vector<msg_digest>*>();
    bool key_only = args.next<bool>();
    const auto* only = args.next<const MessageSet*>();
    // One digest is expected for each bucket: the chosen ones, or all 2^depth when none are named,
    // so depth 3 expects 8.
    std::size_t want = buckets && !buckets->empty() ? buckets->size() : std::size_t{1} << depth;
    // An empty folder is answered without the server, since message_ranges would make the range
    // "1-0" of it. Each bucket then has the digest of no messages, which is worked out once.
    if (f->messages.empty()) {
        static const msg_digest empty = mfldr_SuperHashOf({});
        out->insert(out->end(), want, empty);
        return {};
    }
    std::string line = "OPSH " + std::to_string(depth) + " ";
    if (buckets && !buckets->empty()) {
        std::vector<int> set(buckets->begin(), buckets->end());
        // Bucket numbers start at 0 on both sides, so the offset is 0 here, whereas message
        // numbers get 1 added.
        ranges_from_set(set, line, 0);
    } else {
        line += "0-" + std::to_string((std::uint64_t{1} << depth) - 1);
    }
    line += key_only ? " 1 " : " 0 ";
    // With depth 3, no buckets named, full digests and five messages, the line reads "OPSH 3 0-7 0
    // 1-5".
    line += message_ranges(only, f->messages.size());
    PopConnection& c = conn_of(self);
    (void)request(c, line);
    OpopDigestLines answer(want, *out);
    read_lines(c, [&](std::string_view l) { return answer.line(l); });
    // The digests carry no bucket number and are matched by position alone, so a short answer
    // cannot be used. Those already appended to out stay there when this raises.
    if (!answer.complete()) fail("malformed response");
    return {};
}

std::any folder_hash_bucket(spoor_obj* self, sp_cursor& args) {
    int depth = args.next<int>();
    auto bucket = args.next<std::uint32_t>();
    bool key_only = args.next<bool>();
    auto* out = args.next<std::vector<BucketEntry>*>();
    PopConnection& c = conn_of(self);
    (void)request(c, "OHB2 " + std::to_string(depth) + " " + std::to_string(bucket) + " " +
                         (key_only ? "1" : "0"));
    // The folder's own message count bounds both the number of lines and the message numbers in
    // them.
    const std::size_t count = as_folder(self)->messages.size();
    OpopBucketLines answer(count, key_only, *out);
    read_lines(c, [&](std::string_view l) { return answer.line(l); });
    // Checked only after the last line, so a bad line leaves no rest of the answer on the
    // connection. The good entries are in out by then.
    if (answer.malformed()) fail("malformed response");
    return {};
}

std::any folder_hash_bucket_members(spoor_obj* self, sp_cursor& args) {
    int depth = args.next<int>();
    auto bucket = args.next<std::uint32_t>();
    // In this slot out comes before key_only, the reverse of folder_hash_bucket; the cursor hands
    // arguments out in order, so the order must match the caller's.
    auto* out = args.next<std::vector<std::int32_t>*>();
    bool key_only = args.next<bool>();
    std::string text = request(conn_of(self), "OHBM " + std::to_string(depth) + " " +
                                                  std::to_string(bucket) + " " +
                                                  (key_only ? "1" : "0"));
    const int count = static_cast<int>(as_folder(self)->messages.size());
    // This answer fits in the reply line, so no read_lines follows. Server numbers outside the
    // folder are dropped by the parser and do not raise.
    std::optional<std::vector<int>> set = opop_parse_bucket_members(text, count);
    if (!set) fail("malformed response");
    out->insert(out->end(), set->begin(), set->end());
    return {};
}

std::any folder_delete(spoor_obj* self, sp_cursor& args) {
    // Only the server is told. The message stays in the folder's list, and the indexes of the
    // others do not shift.
    auto i = args.next<std::int32_t>();
    (void)request(conn_of(self), "DELE " + std::to_string(i + 1));
    return {};
}

mmsg_obj* append_message(opopfolder_obj* f) {
    auto* m = static_cast<opopmessage_obj*>(spoor_NewInstance(message_class));
    // The index is taken before the push, so it equals the place the message gets in the list.
    m->msgnum = static_cast<std::int32_t>(f->messages.size());
    m->folder = f;
    f->messages.push_back(m);
    return m;
}

// Sends a message in three steps: OMSG and its reply, then the From line and the text without
// replies between them, then "." and the final reply. The new message joins the folder's list only
// when that last reply is good.
std::any folder_import(spoor_obj* self, sp_cursor& args) {
    auto* from = args.next<mmsg_obj*>();
    (void)args.next<std::int32_t>();
    PopConnection& c = conn_of(self);
    (void)request(c, "OMSG");
    std::string from_line;
    spSend(from, m_mmsg_FromLine, &from_line);
    // pop_write_line sends one line at a time, so the line end that the From line may carry is
    // taken off.
    while (!from_line.empty() && (from_line.back() == '\n' || from_line.back() == '\r'))
        from_line.pop_back();
    if (!pop_write_line(c, from_line)) fail_pop(c);
    mmsg_stream stream;
    spSend(from, m_mmsg_Stream, &stream);
    try {
        for (;;) {
            std::string text;
            // An empty end means the data ran out. With no text either, the message is finished;
            // with text, it is a last line without a line end, which is still sent before the loop
            // stops.
            std::string_view end = mime_ReadLine(*stream.pipe, &text);
            if (end.empty() && text.empty()) break;
            // A line of a single "." ends the message for the server, so a leading dot is doubled:
            // "." goes out as ".." and ".x" as "..x".
            if (!text.empty() && text.front() == '.') text.insert(text.begin(), '.');
            if (!pop_write_line(c, text)) fail_pop(c);
            if (end.empty()) break;
        }
    } catch (...) {
        // The source's cleanup must also run when a write or a read raises, and the error then
        // goes on to the caller.
        mmsg_CloseStream(stream);
        throw;
    }
    mmsg_CloseStream(stream);
    (void)request(c, ".");
    // The result holds a void* made from an mmsg_obj*, so the caller must take it out as void* and
    // cast it back to that type.
    return static_cast<void*>(append_message(as_folder(self)));
}

std::any folder_update(spoor_obj* self, sp_cursor&) {
    (void)request(conn_of(self), "UPDT");
    return {};
}

// The reply line itself is not used; the digest comes on the one line after it. No line, a second
// line or a malformed one raises.
msg_digest digest_reply(spoor_obj* msg, const char* verb) {
    PopConnection& c = conn_of_msg(msg);
    (void)request(c, std::string(verb) + " " + std::to_string(server_number(msg)));
    OpopDigestReply answer;
    read_lines(c, [&](std::string_view l) { return answer.line(l); });
    std::optional<msg_digest> d = answer.digest();
    if (!d) fail("malformed response");
    return *d;
}

std::any msg_key_hash(spoor_obj* self, sp_cursor& args) {
    auto* m = static_cast<mmsg_obj*>(self);
    if (!m->key_valid) {
        m->key_digest = digest_reply(self, "OMHK");
        // Set only after digest_reply has returned, so a failed request leaves the digest unmarked
        // and the next call asks again.
        m->key_valid = true;
    }
    *args.next<msg_digest*>() = m->key_digest;
    return {};
}

std::any msg_header_hash(spoor_obj* self, sp_cursor& args) {
    auto* m = static_cast<mmsg_obj*>(self);
    if (!m->header_valid) {
        m->header_digest = digest_reply(self, "OMHQ");
        m->header_valid = true;
    }
    *args.next<msg_digest*>() = m->header_digest;
    return {};
}

std::any msg_date(spoor_obj* self, sp_cursor& args) {
    // The number is taken as seconds since 1970 and broken down in UTC, not in local time.
    std::time_t t = static_cast<std::time_t>(number_reply(self, "ODAT"));
    gmtime_r(&t, args.next<std::tm*>());
    return {};
}

// The result holds a std::uint32_t, as does that of msg_status; std::any gives it back only under
// exactly that type.
std::any msg_size(spoor_obj* self, sp_cursor&) { return number_reply(self, "OSIZ"); }
std::any msg_status(spoor_obj* self, sp_cursor&) { return number_reply(self, "OSTS"); }

std::any msg_summary(spoor_obj* self, sp_cursor& args) {
    (void)args.next<std::string_view>();
    // The format before it is passed over, as the server composes the summary. The text is added
    // to what out already holds.
    auto* out = args.next<std::string*>();
    *out += request(conn_of_msg(self), "OSMY " + std::to_string(server_number(self)));
    return {};
}

std::any msg_from_line(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<std::string*>();
    *out += request(conn_of_msg(self), "OFRL " + std::to_string(server_number(self)));
    return {};
}

std::any msg_set_status(spoor_obj* self, sp_cursor& args) {
    auto mask = args.next<std::uint32_t>();
    auto value = args.next<std::uint32_t>();
    (void)request(conn_of_msg(self), "OSST " + std::to_string(server_number(self)) + " " +
                                         std::to_string(mask) + " " + std::to_string(value));
    return {};
}

// Finds use_sync as a whole word between blanks, tabs or commas. In "use_synchro,use_sync" the
// match at 0 is followed by "h" and refused; the search resumes at 8, finds the word at 12 and
// accepts it.
bool use_sync_retrieval() {
    const char* opts = get_var("pop_options");
    if (!opts) return false;
    std::string_view s(opts);
    size_t at = 0;
    while ((at = s.find("use_sync", at)) != std::string_view::npos) {
        bool start = at == 0 || s[at - 1] == ' ' || s[at - 1] == '\t' || s[at - 1] == ',';
        size_t end = at + 8;
        bool stop = end == s.size() || s[end] == ' ' || s[end] == '\t' || s[end] == ',';
        if (start && stop) return true;
        at = end;
    }
    return false;
}

// The message is read whole from the server first: a stream over a
// session must not be left half read while the caller sends other
// requests on it.
std::any msg_stream(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<mmsg_stream*>();
    PopConnection& c = conn_of_msg(self);
    (void)request(c, std::string(use_sync_retrieval() ? "ORTR " : "RETR ") +
                         std::to_string(server_number(self)));
    std::string text;
    const auto most = static_cast<std::size_t>(pop_max_message());
    read_lines(c, [&](std::string_view l) {
        // The extra 1 is the newline added below, so the text held never exceeds the bound,
        // however much the server sends.
        if (text.size() + l.size() + 1 > most) return false;
        text.append(l);
        text += '\n';
        return true;
    });
    // No cleanup is set, because the whole answer has been read and nothing on the session is left
    // to finish.
    out->pipe = dputil_StrToDpipe(text);
    return {};
}

spoor_obj* make_folder() { return new opopfolder_obj; }
spoor_obj* make_message() { return new opopmessage_obj; }

}  // namespace

spClassObj* opopfolder_InitializeClass() {
    if (folder_class) return folder_class;
    spClassObj* base = mfldr_InitializeClass();
    spClassObj* c = spoor_CreateClass("opopfolder", "OPOP subclass of mfldr", base, make_folder,
                                      nullptr, nullptr);
    spoor_AddOverride(c, m_mfldr_DiffStati, "", folder_diff_stati);
    spoor_AddOverride(c, m_mfldr_SuperHash, "", folder_super_hash);
    spoor_AddOverride(c, m_mfldr_HashBucket, "", folder_hash_bucket);
    spoor_AddOverride(c, m_mfldr_HashBucketMembers, "", folder_hash_bucket_members);
    spoor_AddOverride(c, m_mfldr_DeleteMsg, "", folder_delete);
    spoor_AddOverride(c, m_mfldr_Import, "", folder_import);
    spoor_AddOverride(c, m_mfldr_Update, "", folder_update);
    // Stored only after the overrides are in place, so a later call that returns early gets a
    // finished class.
    folder_class = c;
    (void)opopmessage_InitializeClass();
    return c;
}

spClassObj* opopmessage_InitializeClass() {
    if (message_class) return message_class;
    // The base class must come first, because making it sets the m_mmsg_ selectors used below.
    spClassObj* base = mmsg_InitializeClass();
    spClassObj* c = spoor_CreateClass("opopmessage", "OPOP subclass of mmsg", base, make_message,
                                      nullptr, nullptr);
    spoor_AddOverride(c, m_mmsg_KeyHash, "", msg_key_hash);
    spoor_AddOverride(c, m_mmsg_HeaderHash, "", msg_header_hash);
    spoor_AddOverride(c, m_mmsg_Date, "", msg_date);
    spoor_AddOverride(c, m_mmsg_Size, "", msg_size);
    spoor_AddOverride(c, m_mmsg_Summary, "", msg_summary);
    spoor_AddOverride(c, m_mmsg_Status, "", msg_status);
    spoor_AddOverride(c, m_mmsg_SetStatus, "", msg_set_status);
    spoor_AddOverride(c, m_mmsg_Stream, "", msg_stream);
    spoor_AddOverride(c, m_mmsg_FromLine, "", msg_from_line);
    message_class = c;
    return c;
}

// Makes a folder with one message object for each message the server counts. It keeps only the
// address of the connection, which must outlive every request made through the folder or its
// messages.
opopfolder_obj* opopfolder_New(PopConnection& conn) {
    (void)opopfolder_InitializeClass();
    const OpopCount answer = opop_parse_maildrop(request(conn, "RSET"), conn.counted);
    const int count = answer.count;
    if (answer.result == PopAnswer::malformed) fail("malformed response");
    // The count is the server's word: it must not decide on its own how
    // much is allocated here.
    if (answer.result == PopAnswer::past_bound)
        fail("the server counts more messages than its maildrop holds (" + std::to_string(count) +
             ")");
    auto* f = static_cast<opopfolder_obj*>(spoor_NewInstance(folder_class));
    f->conn = &conn;
    // A count of 0 leaves the folder empty. The messages get indexes 0 to count - 1, matching
    // server numbers 1 to count.
    for (int i = 0; i < count; ++i) (void)append_message(f);
    return f;
}

// Unlike the requests of the folder, a refusal or a failed write raises nothing here and just
// gives 0.
int opop_d4ip(PopConnection& conn) {
    if (!pop_write_line(conn, "D4IP")) return 0;
    return pop_check_reply(conn) == 0 ? 1 : 0;
}

namespace {


// Called by the keep-alive with the pointer given to StartKeepAlive, which must therefore be a
// PopConnection*. A failed call is ignored here.
void send_noop(void* conn) { (void)pop_noop(*static_cast<PopConnection*>(conn)); }

std::string sync_user() {
    if (const char* u = get_var("user"); u && *u) return u;
    if (const char* u = ov_getlogin(); u && *u) return u;
    return {};
}

// The new messages of the system mailbox after a run: the unread ones from
// `before` on go through the filters, as the new-mail check's would.
void filter_arrivals(msg_folder& system, int before) {
    // Arrivals are taken to be at the end of the mailbox: with 10 messages before and 13 after,
    // indexes 10 to 12 are looked at.
    const int after = system.mf_group.msg_cnt;
    if (after <= before) return;
    msg_group group;
    if (!msg_group_init(group, after)) return;
    for (int i = before; i < after; ++i)
        if (system.mf_msgs[static_cast<size_t>(i)].m_flags & UNREAD) (void)msg_group_add(group, i);
    // A mailbox that had no current message gets the first unread arrival as its current one.
    if (system.mf_group.mg_current < 0 && msg_group_count(group) > 0)
        system.mf_group.mg_current = msg_group_next(-1, group);
    // run_filters is given the group but not the folder, so the filters run only while the system
    // mailbox is the current folder.
    if (msg_group_count(group) > 0 && &current_folder() == &system) {
        run_filters("", &group, FilterListId::filters);
        run_filters("", &group, FilterListId::new_mail_filters);
    }
    msg_group_free(group);
    system.mf_flags |= MF_NEW_MAIL;
}

}  // namespace

int opop_sync_spools(msg_folder& system, const char* scenario_name) {
    // Taken before anything can add messages, since filter_arrivals tells the new ones by this
    // count.
    const int before = system.mf_group.msg_cnt;
    if (!get_var("connected") || using_uucp() || !using_pop()) {
        gui_bell();
        error_message(MSG_WARNING, "Cannot synchronize mailboxes without a O-POP connection");
        return -1;
    }
    const std::string user = sync_user();
    MailCheckClock& clock = mail_check_clock();
    // A login already verified is not asked for again. Without a hook, or when the hook refuses,
    // the run ends here with -1.
    if (!clock.login_verified && refresh_hooks().pop_login)
        clock.login_verified = refresh_hooks().pop_login(user);
    if (!clock.login_verified) return -1;
    gui_print_status("Connecting to mail host...");
    // Settings that cannot be read and a connection that cannot be opened both end up as a failed
    // value, so one test below handles them. The password from the environment goes before the one
    // kept in the POP state.
    MailValue<std::unique_ptr<PopConnection>> opened = [&]() -> MailValue<std::unique_ptr<PopConnection>> {
        MailValue<PopSettings> s = pop_settings_from_vars();
        if (!s.ok()) return s.take_result();
        s->user = user;
        const std::string& p = env_password();
        s->password = !p.empty() ? p : pop_state().pop_password;
        return pop_open(*s);
    }();
    gui_print_status("");
    if (!opened.ok()) {
        gui_bell();
        error_message(MSG_ERROR, "Error opening connection with post office: %s\n",
                      opened.result().text().c_str());
        return -1;
    }
    std::unique_ptr<PopConnection> conn = std::move(opened.value());
    (void)mail_report(opened.result());
    // The session is already open at this point, so it has to be ended before returning.
    if (conn->server_kind < pop_kind_opop) {
        gui_bell();
        error_message(MSG_WARNING, "Your mail server doesn't support synchronization");
        pop_abort(std::move(conn));
        return -1;
    }
    sync_Initialize();
    // Stays -1 when no scenario is picked; the connection is still closed further down.
    int result = -1;
    const SyncScenario* scenario = PickScenario(scenario_name, 0);
    if (scenario) {
        // Declared outside the try so that whichever folder was made before an error is still
        // released after it.
        v7folder_obj* f1 = nullptr;
        opopfolder_obj* f2 = nullptr;
        try {
            f1 = v7folder_New(system);
            // Started before the first request of the folder, so the session is also kept up while
            // the local side works.
            StartKeepAlive(conn.get(), send_noop);
            f2 = opopfolder_New(*conn);
            result = SyncWithScenario(f1, f2, scenario, true);
        } catch (const except_error& e) {
            gui_bell();
            error_message(MSG_ERROR, "Error during synchronization:  %s",
                          e.value() ? e.value() : e.name().c_str());
            result = -1;
        } catch (const std::bad_alloc&) {
            gui_bell();
            error_message(MSG_ERROR, "Error during synchronization:  %s", "out of memory");
            result = -1;
        }
        // Must come before the connection is closed, because the keep-alive holds a bare pointer
        // to it. Both the normal path and the caught errors pass here.
        StopKeepAlive();
        if (f1) spoor_DestroyLater(f1);
        if (f2) spoor_DestroyLater(f2);
    }
    FreeScenarioTable();
    // conn->conn is null when the session has no connection left, and then there is nothing to
    // close in an orderly way.
    if (conn->conn)
        if (MailResult closed = pop_close(std::move(conn)); !closed.ok())
            error_message(MSG_ERROR, "%s", closed.text().c_str());
    // Runs after a failed synchronisation too, since messages may have arrived before the error.
    filter_arrivals(system, before);
    return result;
}

// Hands opop_sync_spools to the synchronisation command as a callback, so that the command reaches
// it through the runner set here.
void opop_folder_install() { sync_set_spool_runner(opop_sync_spools); }
