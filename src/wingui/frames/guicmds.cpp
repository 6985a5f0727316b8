/*
 * Implements the window commands and adds their table to the start-up list through
 * guicmds_install. The dialog command parses its words into DialogWords, then acts on the current
 * frame when no name is given, or on frame types by name. The textedit command works on an item
 * chosen by an earlier set-item, remembered in GuiApiState as a frame and an id. The get_server
 * command maps a file's extension to an attachment type and stores that type's viewer command in a
 * variable.
 */
#include "wingui/frames/guicmds.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <optional>
#include <string_view>

#include "general/report.h"
#include "msgs/folder/folder_state.h"
#include "msgs/mime/attach_types.h"
#include "shell/cmdtab.h"
#include "shell/engine_main.h"
#include "shell/front_end.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/keybind.h"
#include "wingui/items/resdata.h"

namespace {

// The open folders' deferred work.  The global list waits for the next
// refresh: a frame closed here is deleted from there, never inside the
// command that closed it.
void refresh_folders() {
    if (const RefreshHooks& h = refresh_hooks(); h.refresh_folders) h.refresh_folders();
}

int unknown_dialog(const std::string& name) {
    error_message(MSG_WARNING, "unrecognized dialog name: %s", name.c_str());
    return -1;
}

void act_on_current(const DialogWords& w) {
    OFrame* f = OFrame::GetCurrent();
    if (!f) return;
    if (w.close) {
        GuiState& g = gui_state();
        // Stays set through both the close and the folder refresh, so code reached from either can
        // tell that a command is closing the frame.
        g.closing_by_command = true;
        (void)f->Close();
        refresh_folders();
        g.closing_by_command = false;
    }
    // What a close took away has nothing left for the other options.
    const auto gone = [&] { return OFrame::IsDeleted(f) || (w.close && !(f->flags & FF_SHOWN)); };
    // The options run in a fixed order, whatever order they were typed in. A frame still shown
    // after the close is not gone, so the remaining options apply to it.
    if (w.iconify && !gone()) f->Iconify();
    if (w.top_level && !gone()) (void)f->SetTopLevel(true);
    if (w.child && !gone()) (void)f->SetTopLevel(false);
}

// The text item set with set-item, if its frame and the item are still
// there.
WinItem* text_item() {
    const GuiApiState& a = gui_state().api;
    // The deletion check comes before the frame is followed, since the stored pointer may outlive
    // its frame.
    if (!a.text_frame || OFrame::IsDeleted(a.text_frame) || !a.text_frame->root_pane) return nullptr;
    return a.text_frame->root_pane->FindChildById(a.text_item_id);
}

// Both values are stored only after every lookup has succeeded, so a failed set-item leaves the
// earlier text item in force.
int set_text_item(const std::string& name) {
    GuiApiState& a = gui_state().api;
    const int id = LookupResourceName(name);
    if (id < 0) return -1;
    WinItem* item = frame_db().FindItem(id);
    if (!item) return -1;
    auto* frame = dynamic_cast<OFrame*>(item->GetFrame());
    if (!frame) return -1;
    a.text_frame = frame;
    a.text_item_id = id;
    return 0;
}

constexpr CommandEntry gui_rows[] = {
    {"dialog", ov_dialog, 0},
    {"uniconify", ov_uniconify, 0},
    {"redraw", ov_redraw, 0},
    {"textedit", ov_textedit, 0xd8},
    {"get_server", ov_get_server, 0xd8},
};

}  // namespace

DialogWords parse_dialog_words(int argc, const strvec& argv) {
    DialogWords w;
    const int n = std::min(argc, static_cast<int>(argv.size()));
    // Index 0 is the command word. Only the letter after the dash counts, so "-close" equals "-c".
    // An unknown option ends the options and becomes the first name: "-c -x Main" sets close and
    // gives the names "-x" and "Main".
    int i = 1;
    for (; i < n && argv[i].starts_with('-'); ++i) {
        const char letter = argv[i].size() > 1 ? argv[i][1] : '\0';
        if (letter == 'i') w.iconify = true;
        else if (letter == 'c') w.close = true;
        else if (letter == 'p') w.top_level = true;
        else if (letter == 'P') w.child = true;
        else break;
    }
    for (; i < n; ++i) w.names.emplace_back(argv[i]);
    return w;
}

int ov_dialog(int argc, strvec& argv, msg_group*) {
    const DialogWords w = parse_dialog_words(argc, argv);
    if (w.names.empty()) {
        act_on_current(w);
        return 0;
    }
    OFrameDb& db = frame_db();
    for (const std::string& name : w.names) {
        const int type = db.FindType(name);
        // An unknown name ends the command, but the names before it have already been acted on.
        if (type == 0) return unknown_dialog(name);
        if (w.close) {
            for (OFrame* f : db.Frames(type)) {
                // Closing one frame and refreshing may delete others of the same type, so each is
                // checked just before use.
                if (OFrame::IsDeleted(f)) continue;
                (void)f->Close();
                refresh_folders();
            }
        } else if (w.iconify) {
            for (OFrame* f : db.Frames(type))
                if (!OFrame::IsDeleted(f)) f->Iconify();
        } else {
            (void)db.OpenDialog(type);
        }
    }
    return 0;
}

int ov_uniconify(int, strvec&, msg_group*) {
    if (gui_kind() != FrontEndKind::windows) return -1;
    (void)frame_db().OpenDialog(FT_MAIN);
    return 0;
}

int ov_redraw(int, strvec&, msg_group*) {
    if (gui_kind() != FrontEndKind::windows) return 0;
    msg_folder& f = current_folder();
    gui_refresh_msg_range(f, 0, f.mf_group.msg_cnt - 1);
    return 0;
}

int ov_textedit(int argc, strvec& argv, msg_group*) {
    const int n = std::min(argc, static_cast<int>(argv.size()));
    if (n < 2) return -1;
    const std::string name = argv[1];
    if (name == "set-item") return n > 2 ? set_text_item(argv[2]) : -1;
    int action = TextActionIndex(name);
    // The short form is accepted too: a word foo that is no action by itself is tried again as
    // "text-foo".
    if (action == TA_NONE) action = TextActionIndex("text-" + name);
    if (action == TA_NONE) return -1;

    // The request keeps a pointer to this vector, so it must outlive PerformAction.
    const std::vector<std::string> words(argv.begin() + 2, argv.begin() + n);
    TextActionRequest request;
    request.action = action;
    request.arguments = &words;
    WinItem* item = text_item();
    if (!item) return -1;
    item->SetFocus();
    const int result = item->PerformAction(action, &request);
    // The first two arguments double as names of the variables that receive the results; a result
    // without a matching argument is dropped.
    if ((request.result_flags & TAR_TEXT1) && !words.empty())
        (void)set_var(words[0], "=", request.text1);
    if ((request.result_flags & TAR_TEXT2) && words.size() > 1)
        (void)set_var(words[1], "=", request.text2);
    return result;
}

std::string GetFileExtension(std::string_view name) {
    // Only the last path part is searched, so "dir.d/file" has no extension, while "a/b.tar.gz"
    // gives ".gz" and ".profile" gives ".profile".
    const size_t slash = name.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return {};
    return std::string(base.substr(dot));
}

int ov_get_server(int argc, strvec& argv, msg_group*) {
    const int n = std::min(argc, static_cast<int>(argv.size()));
    if (n < 3) return -1;
    const std::string ext = GetFileExtension(argv[1]);
    // Rejects both no extension and a lone dot, so bare is never empty.
    if (ext.size() < 2) return -1;
    const std::string_view bare = std::string_view(ext).substr(1);
    std::optional<std::string> type;
    for (const auto& [t, e] : attach_types().wintypes) {
        std::string_view written = e;
        // Table entries may be written with or without the dot, and case is ignored: ".TXT"
        // matches "txt". The first match wins.
        if (written.starts_with('.')) written.remove_prefix(1);
        if (written.size() == bare.size() &&
            std::equal(written.begin(), written.end(), bare.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            type = t;
            break;
        }
    }
    if (!type) return -1;
    const attach_type_entry* entry = lookup_attach_type(ATTACH_TYPE, nullptr, *type);
    if (!entry || !entry->write_program || entry->write_program->command.empty()) return -1;
    const program_spec& viewer = *entry->write_program;
    // The prefix tells how the command is run, internal taking precedence over a pipe. A viewer
    // "show" with both pipes becomes "|show|"; an internal one without an output pipe becomes
    // ":show".
    std::string text = viewer.internal ? ":" : viewer.input_pipe ? "|" : "";
    text += viewer.command;
    if (viewer.output_pipe) text += '|';
    return set_var(argv[2], "=", text) == 0 ? 0 : -1;
}

void register_gui_commands() { register_commands(gui_rows); }

void guicmds_install() {
    std::vector<void (*)()>& list = startup_seams().register_commands;
    // Looking for the function first makes repeated installs harmless: it is listed once.
    if (std::find(list.begin(), list.end(), register_gui_commands) == list.end())
        list.push_back(register_gui_commands);
}
