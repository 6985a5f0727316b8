#pragma once
// Compositions: the messages being written, their list, the current one,
// and compose mode.
//
// Any number of compositions exist at once, in one list (comp_list, in the
// order they were made or last moved to its end); at most one of them is
// current, and every composition operation works on that one.  While the
// current composition is being worked on the engine is in compose mode
// (EF_COMPOSE_MODE of engine_flags).  The list, the current pointer and the
// serial counter that names compositions live in the engine record
// (compose_state()); the list owns the records.
//
// Operations that switch the current composition or compose mode hold the
// engine's in-a-command bit (EF_IN_LIST) while they work, so that the
// windows' timer runs no engine work in between.
//
// Where ending a composition needs the parts that send and save mail (a
// dead letter, the compose signals), the work goes through compose_hooks(),
// which those parts fill when they start.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "compat/runtime.h"
#include "msgs/compose/header_list.h"
#include "msgs/folder/msg_group.h"
#include "shell/interpose.h"

struct attach_rec;
struct msg_folder;

// comp_flags.
enum : uint32_t {
    CF_FIELDS_APART = 0x1,      // the five fields are texts of their own, not header values
    CF_REPLY = 0x2,             // answers the messages of `replied`
    CF_ASK_SUBJECT = 0x4,       // the subject is asked for; an empty Subject header stays
    CF_INCLUDE = 0x8,           // the selected messages are included, indented
    CF_INCLUDE_HEADERS = 0x10,  // ... with their headers
    CF_FORWARD = 0x20,          // forwards the selected messages; with CF2_UNEDITED a resend
    CF_ACTIVE = 0x40,           // shown in a compose window
    CF_IN_SEND_HOOK = 0x80,     // its "send" interposers are running
    CF_AUTOEDIT = 0x100,        // the editor is started at once
    CF_EDIT_HEADERS = 0x200,    // the headers are edited in the edit file
    CF_SORT_ADDRESSES = 0x400,
    CF_DIRECTORY_CHECK = 0x800,  // each address is checked against the directory as entered
    CF_SENDTIME_CHECK = 0x1000,  // addresses are checked when sending
    CF_CONFIRM_SEND = 0x2000,
    CF_AUTOCLEAR = 0x4000,
    CF_AUTOFORMAT = 0x8000,
    CF_EDITED = 0x20000,           // text was entered or edited since it was made
    CF_ATTACH_MESSAGES = 0x40000,  // the selected messages go as message parts
    CF_BACKGROUND = 0x80000,       // composed without prompting
};

// comp_flags2.
enum : uint32_t {
    CF2_AUTOSIGN = 0x1,
    CF2_FORTUNE = 0x4,
    CF2_RETURN_RECEIPT = 0x8,       // a Return-Receipt-To header is sent
    CF2_RETURN_RECEIPT_OFF = 0x10,  // turned off explicitly: a header asking for one is dropped
    CF2_RECORD_MSG = 0x20,
    CF2_LOG_MSG = 0x40,
    CF2_RECORD_USER = 0x80,
    CF2_SYNCHRONOUS = 0x100,
    CF2_VERBOSE = 0x200,
    CF2_BODY_FROM_INPUT = 0x400,  // the body comes from the input, not from an editor
    CF2_UNEDITED = 0x800,         // sent without editing; with CF_FORWARD a resend
    CF2_KEPT = 0x1000,            // not sent; kept open for correction
    CF2_KILLED = 0x2000,          // not sent; no transport took it
    CF2_DELIVERED = 0x4000,       // handed over: freeing removes its files
    CF2_FROM_QUEUE = 0x8000,      // a stored message sent as it is
    CF2_BODY_QUOTED_PRINTABLE = 0x10000,
};

// The prompted fields, by number.
enum : int {
    FIELD_SUBJECT = 0,
    FIELD_TO = 1,
    FIELD_CC = 2,
    FIELD_BCC = 3,
    FIELD_FCC = 4,
};
inline constexpr int field_count = 5;
inline constexpr std::array<std::string_view, field_count> field_names = {"Subject", "To", "Cc",
                                                                          "Bcc", "Fcc"};

// What a composition does to a message it refers to once it is sent.
enum class RefKind : uint16_t { replied = 0, deleted = 1, forwarded = 2 };

// One message a composition answers, forwards or sends from the queue.
// The message is known by its offset in the folder file, which stays when
// the folder is sorted.  `folder` is borrowed; `folder_name` is the
// folder's name when the reference was made, so that a folder record that
// was closed and reused for another folder is not taken for it.
struct ReferenceNode {
    msg_folder* folder = nullptr;
    std::string folder_name;
    int64_t offset = 0;
    RefKind kind = RefKind::replied;
};

struct Composition {
    Composition();
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    std::string name;  // its serial number in decimal
    // The prompted fields while CF_FIELDS_APART is set; afterwards each
    // field is the value of its header (compose_fields.h field_text).
    std::array<std::string, field_count> fields;
    HeaderList headers;
    // The bytes of the header part at the start of the edit file: where the
    // body begins.  Negative after a failed read.
    int64_t header_len = 0;
    attach_rec* attachments = nullptr;  // owned: freed with the composition
    std::string receipt_address;
    // The messages answered (bit i: message i of the folder of the
    // references); while marking, the messages that changed.
    msg_group replied;
    std::list<ReferenceNode> references;
    msg_group forwarded;                       // the messages forwarded or included
    std::string draft_file;                    // mail -h: consumed at the start
    std::string template_file;                 // mail -p: consumed at the start
    std::string edit_file;                     // empty while there is none
    unique_file edit_stream;                   // null while an editor or window owns the file
    int busy = 0;                              // non-zero: the compose commands refuse to act on it
    std::optional<std::string> mime_boundary;  // nothing: the Sun layout
    uint32_t comp_flags = CF_FIELDS_APART;
    uint32_t comp_flags2 = 0;
    std::string transport;
    std::string record_file;
    std::string log_file;
    std::string remarks;  // X-Remarks
    // "<id>": the Message-Id the first attempt to send it gave it (or its
    // header file before that); every later attempt, and the dead letter,
    // carry the same, so that a copy of it is known wherever it ends up.
    std::string message_id;
    std::string sort_argument;
    std::string directory_service;
    // The charset of the text's own bytes, judged when the attachments are
    // written (msgs/compose/outgoing_parts.h); empty until then.
    std::string body_charset;
    uint32_t mta_flags = 0;  // MTA_ bits, from picky_mta when the headers are assembled
    OperationList interposers;
    // The addresses of its recipient fields that came out of messages (a
    // reply's To and Cc), as recipient_key gives them.  Such an address is
    // always an address when the message is sent, never a file or a
    // program, whatever the user does with the field afterwards.
    std::unordered_set<std::string> message_addresses;
    // Borrowed: the compose window that shows it (set and cleared by the
    // windows); null at the terminal and while no window has it.
    void* window = nullptr;
};

// mta_flags, from the words of picky_mta.
enum : uint32_t {
    MTA_UUCP_STYLE = 0x8,
    MTA_OMIT_FROM = 0x10,
    MTA_OMIT_COMMAS = 0x20,
    MTA_EIGHT_BIT = 0x40,
};

// The compositions' part of the engine record.
struct ComposeState {
    std::list<std::unique_ptr<Composition>> comp_list;
    Composition* comp_current = nullptr;  // in comp_list, or null
    uint16_t serial = 0;
};
[[nodiscard]] ComposeState& compose_state();

// The current composition, or null.
[[nodiscard]] inline Composition* comp_current() {
    return compose_state().comp_current;
}

// What the parts above do for the compositions, filled as they start.  An
// empty hook does what its comment says.
struct ComposeHooks {
    // Installs (true) or restores (false) the signal handlers of compose
    // mode.  Empty: the handlers stay.
    std::function<void(bool on)> catch_compose_signals;
    // Ends the current composition for `signal` (saving a dead letter as
    // that part decides) and frees it.  Empty: it is freed.
    std::function<void(int signal)> finish_composition;
    // The windows' part when compositions are dropped at the end.  Empty:
    // nothing.
    std::function<void(int signal)> gui_compose_exit;
    // Checks an address list against the directory service as it is
    // entered: the list to keep (possibly changed), or nothing to drop it.
    // Empty: every list is kept as it is.
    std::function<std::optional<std::string>(std::string_view list)> directory_check;
    // Writes the body headers of the outgoing message (MIME-Version and the
    // top-level Content- headers, or the Sun layout's) to `out`: the block's
    // end when `first_part` is false, the first part's header text when it
    // is true.  0, or -1 when the stream refused a write.  Empty: nothing.
    std::function<int(Composition& comp, FILE* out, bool first_part)> body_headers;
};
[[nodiscard]] ComposeHooks& compose_hooks();

// Makes a composition, appends it to comp_list and makes it current (it
// does not enter compose mode).  The first one made while the list is empty
// is named "1", each later one the next number.  0, or -1 when memory ran
// out (nothing is made then; the caller reports).
[[nodiscard]] int new_composition();

// Frees the current composition and all it owns, leaves compose mode, and
// makes the last composition of the list current (null when none is left).
// A delivered composition's edit file and temporary attachment files are
// removed; those of one not delivered stay on disk.  Nothing when there is
// no current composition.
void free_composition();

// Leaves compose mode when `comp` is the current composition, which stays
// current; on the terminal (gui_on_terminal) it also moves to the end of the
// list.  A composition that is not current is left alone.
void suspend_composition(Composition& comp);

// Makes `comp` current and enters compose mode, suspending the composition
// that was current before when it is another one.
void resume_composition(Composition& comp);

// Ends every composition through finish_composition with `signal`: the
// current one first when in compose mode, then each from the front of the
// list, resumed in turn.  Under the windows (gui_windows_up) the windows' hook
// follows.  The list is empty afterwards.
void end_all_compositions(int signal);

// Fills a freshly made `destination` from `source`: headers, fields,
// receipt address, message sets, references, draft and template names, a
// copy of the edit file in a new temporary file, the MIME boundary, both
// flag words and mta_flags, and the other texts.  0, or -1 when the edit
// file could not be copied (reported; the destination then has no edit
// file, the rest is copied).
[[nodiscard]] int copy_composition(Composition& destination, Composition& source);

// Empties `comp` for another use: fields, headers, attachments, receipt
// address, the members of both message sets (their capacity stays), draft
// and template names, the edit file (closed; removed when delivered), the
// boundary, the flags (back to CF_FIELDS_APART alone) and the other texts.
// The name, the list place and the references stay.
void reset_composition(Composition& comp);

// The value of the variable compositions: the current composition's name,
// then the others' in list order, separated by single blanks; empty when
// there are none.
[[nodiscard]] std::string comp_list_value();

// Whether the engine is in compose mode.
[[nodiscard]] bool in_compose_mode();

// Holds the engine's in-a-command bit for its lifetime, and puts it back as
// it was.
class InCommand {
public:
    InCommand();
    ~InCommand();
    InCommand(const InCommand&) = delete;
    InCommand& operator=(const InCommand&) = delete;

private:
    bool had_;
};
