#include "wingui/windows/mapicmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "msgs/compose/recipients.h"
#include "platform/qt/instance.h"
#include "shell/exit.h"
#include "shell/option_list.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/windows_state.h"

namespace {

constexpr int FIELD_SUBJECT = 0;
constexpr int FIELD_TO = 1;
constexpr int FIELD_CC = 2;

MapiResult failure(const std::string& text) { return {MAPI_FAILURE, text}; }

// A request runs only where a user's click could: never inside a command
// or a dialog's loop, whose frame state it would change underneath.
bool busy() {
    const GuiState& g = gui_state();
    return g.command_depth > 0 || g.busy_count > 0 || g.modal_window != nullptr || !g.dialog_busy.empty();
}

OFrame* main_frame() {
    OFrame* m = gui_state().main_frame;
    return OFrame::IsDeleted(m) ? nullptr : m;
}

// Raised from before a request's "mail" runs until its answer is known:
// the compose window opened meanwhile is the request's.
class RequestScope {
public:
    RequestScope() : was_active_(windows_state().mapi_request_active), was_(windows_state().mapi_compose) {
        WindowsState& w = windows_state();
        w.mapi_request_active = true;
        w.mapi_compose = nullptr;
    }
    ~RequestScope() {
        WindowsState& w = windows_state();
        w.mapi_request_active = was_active_;
        w.mapi_compose = was_;
    }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    bool was_active_;
    OComposeFrame* was_;
};

// Runs "mail" in the main frame; the compose window it opened, bound to its
// letter, or null.
OComposeFrame* open_compose() {
    OFrame* m = main_frame();
    if (!m) return nullptr;
    (void)m->ExecCommand("mail", 0);
    OComposeFrame* c = windows_state().mapi_compose;
    if (!c || OFrame::IsDeleted(c) || !c->IsBound()) return nullptr;
    return c;
}

// A copy's directory holds the copy alone: both go, nothing else is
// followed or removed.
void remove_copies() {
    for (const std::string& copy : windows_state().mapi_copies) {
        (void)unlink(copy.c_str());
        (void)rmdir(copy.substr(0, copy.rfind('/')).c_str());
    }
    windows_state().mapi_copies.clear();
}

void fill_fields(OComposeFrame& frame, const MapiRequest& r) {
    Composition& c = *frame.GetComposition();
    const auto add = [&](int n, const std::string& list) {
        if (list.empty()) return;
        std::string text = field_text(c, n);
        if (!text.empty()) text += ", ";
        text += list;
        // What another program names is an address, whatever its form:
        // never a file or a program to deliver to.
        note_message_addresses(c, list);
        store_field(c, n, text);
    };
    add(FIELD_TO, r.to);
    add(FIELD_CC, r.cc);
    if (!r.subject.empty()) store_field(c, FIELD_SUBJECT, r.subject);
    frame.LoadHeaderFields();
    if (!r.body.empty())
        if (OWinEdit* body = frame.Body()) body->SetText(r.body + body->GetText());
    frame.FocusFirstEmptyField();
}

}  // namespace

std::uint32_t bridge_frame_id(const OFrame& frame) { return frame.GetWnd(); }

std::optional<std::string> CopyDocumentToTemp(const std::string& path, std::string_view name, std::string& error) {
    const std::optional<std::string> dir = tmp_dir();
    if (!dir) {
        error = str_format(CATMSG(42084), std::strerror(errno));
        return std::nullopt;
    }
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) {
        error = str_format(CATMSG(42082), path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct InClose {
        int fd;
        ~InClose() { close(fd); }
    } in_close{in};
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = str_format(CATMSG(42083), path.c_str());
        return std::nullopt;
    }
    std::string made = *dir + "/ovdocXXXXXX";
    if (!mkdtemp(made.data())) {
        error = str_format(CATMSG(42085), path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    const std::string target = made + "/" + document_base_name(name.empty() ? std::string_view(path) : name);
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    std::vector<char> buf(1 << 16);
    while (ok) {
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            if (ok) done += w;
        }
    }
    const int saved = errno;
    if (out >= 0 && close(out) != 0) ok = false;
    if (!ok) {
        error = str_format(CATMSG(42085), path.c_str(), std::strerror(saved != 0 ? saved : errno));
        (void)unlink(target.c_str());
        (void)rmdir(made.c_str());
        return std::nullopt;
    }
    windows_state().mapi_copies.push_back(target);
    return target;
}

int SendDocument(const std::string& path, std::string& text) {
    if (path.empty()) {
        text = CATMSG(42081);
        return MAPI_FAILURE;
    }
    RequestScope scope;
    OComposeFrame* c = open_compose();
    if (!c) {
        text = CATMSG(42086);
        return MAPI_FAILURE;
    }
    AttachmentInfo info;
    const AddAttachmentResult r = c->AddAttachmentFile(path, info);
    if (r.kind != AddAttachmentResult::added) {
        text = str_format(CATMSG(42092), document_base_name(path).c_str(), r.error.c_str());
        return MAPI_FAILURE;
    }
    frame_db().UpdateAll(UB_ATTACHMENTS);
    text = "frame " + std::to_string(bridge_frame_id(*c));
    return MAPI_SUCCESS;
}

MapiResult SendMapiMail(const MapiRequest& request) {
    // The files are copied before the window opens: a file that cannot be
    // read is known, and the asker may remove its own once answered.
    std::vector<std::string> copies;
    std::string first_error;
    for (const BridgeFile& f : request.files) {
        std::string error;
        if (std::optional<std::string> copy = CopyDocumentToTemp(f.path, f.name, error)) copies.push_back(*copy);
        else if (first_error.empty()) first_error = error;
    }
    if (!request.files.empty() && copies.empty()) return failure(str_format(CATMSG(42087), first_error.c_str()));
    RequestScope scope;
    OComposeFrame* c = open_compose();
    if (!c) return failure(CATMSG(42086));
    fill_fields(*c, request);
    std::size_t added = 0;
    for (const std::string& copy : copies) {
        AttachmentInfo info;
        const AddAttachmentResult r = c->AddAttachmentFile(copy, info);
        if (r.kind == AddAttachmentResult::added) ++added;
        else if (first_error.empty())
            first_error = str_format(CATMSG(42092), document_base_name(copy).c_str(), r.error.c_str());
    }
    if (added > 0) frame_db().UpdateAll(UB_ATTACHMENTS);
    if (!request.files.empty() && added == 0) return failure(str_format(CATMSG(42087), first_error.c_str()));
    std::string text = "frame " + std::to_string(bridge_frame_id(*c));
    if (added < request.files.size()) text += "; " + first_error;
    return {MAPI_SUCCESS, text};
}

MapiResult OnMapiCmd(const MapiRequest& request) {
    switch (request.code) {
    case MAPICMD_LOGON:
    case MAPICMD_LOGOFF:
        return {MAPI_SUCCESS, {}};
    case MAPICMD_RUNSCRIPT: {
        if (!get_var(BRIDGE_SCRIPTS_VAR)) return failure(str_format(CATMSG(42088), BRIDGE_SCRIPTS_VAR));
        OFrame* m = main_frame();
        if (!m) return failure(CATMSG(42093));
        return {m->ExecCommand(request.line, 0), {}};
    }
    case MAPICMD_SENDDOCUMENTS: {
        if (!request.documents || request.documents->empty()) return failure(CATMSG(42081));
        // Only the first document is sent.
        const std::string first = request.documents->substr(0, request.documents->find(';'));
        std::string error;
        const std::optional<std::string> copy = CopyDocumentToTemp(first, {}, error);
        if (!copy) return failure(error);
        std::string text;
        const int code = SendDocument(*copy, text);
        return {code, text};
    }
    case MAPICMD_SENDMAIL:
        return SendMapiMail(request);
    default:
        return {MAPI_NOT_SUPPORTED, CATMSG(42089)};
    }
}

MapiResult OnScriptCmd(const FrameRequest& request) {
    OFrame* frame = nullptr;
    for (OFrame* f : gui_state().frames)
        if (!OFrame::IsDeleted(f) && f->GetWnd() != 0 && f->GetWnd() == request.id) frame = f;
    if (!frame) return failure(str_format(CATMSG(42090), static_cast<unsigned>(request.id)));
    if (request.remove) {
        if (frame->IsMain()) return failure(CATMSG(42091));
        // Hidden and unregistered now, deleted at the next refresh.
        frame->Destroy();
    } else {
        (void)frame->Close();
        gui_state().closing_by_command = false;
    }
    frame_db().UpdateAll(UB_TITLES);
    return {MAPI_SUCCESS, {}};
}

MapiResult mapi_answer(std::string_view argument) {
    if (busy()) return failure(CATMSG(42080));
    std::string error;
    // Parsed into a request of our own: nothing of the line is kept.
    const std::optional<MapiRequest> r = parse_mapi_request(argument, error);
    if (!r) return failure(error);
    return OnMapiCmd(*r);
}

MapiResult frame_answer(std::string_view argument) {
    if (busy()) return failure(CATMSG(42080));
    std::string error;
    const std::optional<FrameRequest> r = parse_frame_request(argument, error);
    if (!r) return failure(error);
    return OnScriptCmd(*r);
}

void mapicmd_install() {
    const auto handler = [](MapiResult (*answer)(std::string_view)) {
        return [answer](std::string_view argument, std::string& error) -> std::optional<std::string> {
            const MapiResult r = answer(argument);
            // The answer line is "OK code text" or "ERR code text".
            const std::string line = format_bridge_answer(r.code, r.text);
            const std::size_t sp = line.find(' ');
            if (r.code == MAPI_SUCCESS) return line.substr(sp + 1);
            error = line.substr(sp + 1);
            return std::nullopt;
        };
    };
    instance_on("MAPI", handler(mapi_answer));
    instance_on("FRAME", handler(frame_answer));
    exit_add_cleanup(remove_copies);
}
