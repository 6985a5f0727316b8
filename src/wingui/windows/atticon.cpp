/*
 * Maps attachment types, file extensions and viewer programs to one another, and draws and runs
 * the icon buttons built on those lookups. A button released while pressed goes to OpenAttachment,
 * which first tries the type's engine command. Failing that, it settles a path and a viewer, has
 * the frame prepare the file outside compose windows, and starts the program. Theme icons sit in
 * one shared cache from which buttons borrow, while fallback icons belong to the button that
 * loaded them. Names chosen by a sender pass through SafeAttachmentName and UniquePathIn before
 * they become paths.
 */
#include "wingui/windows/atticon.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <utility>
#include <vector>

#include "compat/process.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/display_render.h"
#include "general/dynstr.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/part_class.h"
#include "shell/ask.h"
#include "shell/front_end.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/guibox.h"
#include "wingui/items/images.h"
#include "wingui/items/rowcol.h"
#include "wingui/windows/attach.h"
#include "wingui/windows/compose.h"
#include "wingui/windows/viewer.h"

namespace {

// The theme's icons of attachment types, shared by all buttons for the
// life of the program, so that a folder full of one kind asks once.
struct AttachIconState {
    // Keyed by the MIME type exactly as LoadIcon worked it out. Buttons hold these images unowned,
    // so an entry must stay valid as long as a button may show it.
    std::vector<std::pair<std::string, NativeImage>> type_icons;
};

AttachIconState& icon_state() { return ov_state<AttachIconState>(); }

// The file selection of choose_one_dyn, executable files offered first.
constexpr std::uint32_t CHOOSE_VIEWER_PROGRAM = 0x2042;

constexpr int icon_size = 32;

// Both separators count, whatever the platform; a path that ends in one gives an empty name.
std::string_view last_component(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The letters of an extension (without its dot), at most 3 of them.
std::string_view extension_letters(std::string_view ext) {
    // The cut makes long and short spellings meet: ".html" and "htm" both give "htm".
    if (ext.starts_with('.')) ext.remove_prefix(1);
    return ext.substr(0, 3);
}

// Every ill-formed UTF-8 sequence becomes "_".
std::string valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        const Utf8Char u = utf8_char_at(s, pos);
        if (u.valid) out.append(s, pos, u.length);
        else out += '_';
        // An ill-formed sequence is skipped by its reported length as well, giving one "_" for
        // each; the loop relies on that length being at least 1.
        pos += u.length;
    }
    return out;
}

// The length of the longest start of `s` of at most `n` bytes that ends
// between two characters.
size_t whole_chars(std::string_view s, size_t n) {
    // Returning here also keeps s[n] below in range. Otherwise n moves back over continuation
    // bytes: for "aé" (3 bytes) and n = 2, s[2] is the second byte of "é", so the result is 1 and
    // "a" remains.
    if (n >= s.size()) return s.size();
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80) --n;
    return n;
}

// `name` cut to `limit` bytes, its extension (up to 16 bytes, at most half
// the room) kept.
std::string cut_name(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    const size_t dot = name.rfind('.');
    std::string ext;
    // A dot at the very front starts no extension. The half-room limit keeps `limit - ext.size()`
    // below from wrapping: with limit 200, a 300-byte name ending in ".pdf" keeps 196 bytes of
    // stem plus the 4 of the extension.
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16 && name.size() - dot <= limit / 2)
        ext = name.substr(dot);
    const std::string_view stem = std::string_view(name).substr(0, name.size() - ext.size());
    return std::string(stem.substr(0, whole_chars(stem, limit - ext.size()))) + ext;
}

// lstat looks at a link itself, so a dangling one counts as present. An error other than ENOENT,
// such as a refused search permission, counts as present too: a name is free only when the system
// says so.
bool exists_as_anything(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::optional<ViewerCommand> viewer_for_extension(std::string_view extension) {
    if (extension.empty() || extension == ".") return std::nullopt;
    // A "/" marks the argument as a MIME type already. An extension nobody knows becomes
    // "application/octet-stream", and a viewer is still looked up for that.
    const std::string type = extension.find('/') != std::string_view::npos ? std::string(extension)
                                                                           : MimeTypeForExtension(extension);
    return find_viewer_for_type(type);
}

}  // namespace

std::string MimeTypeForExtension(std::string_view extension) {
    const std::string_view letters = extension_letters(extension);
    if (!letters.empty()) {
        // The configured types come before the desktop's database, so a WINTYPE entry overrides
        // it; among entries with the same three letters the first wins.
        for (const auto& [type, ext] : attach_types().wintypes)
            if (ci_equal(extension_letters(ext), letters)) return type;
        // The database is asked by file name, so a made-up one carries the letters: ".jpeg" is
        // looked up as "file.jpe".
        std::string known = native().mime_type_for_name("file." + std::string(letters));
        if (!known.empty()) return known;
    }
    return "application/octet-stream";
}

std::string ExtensionForMimeType(std::string_view type) {
    if (type.empty()) return {};
    // An entry of the right type but without an extension is passed over, so that a later entry of
    // the same type can still supply one.
    for (const auto& [name, ext] : attach_types().wintypes)
        if (ci_equal(name, type) && !extension_letters(ext).empty()) return "." + std::string(extension_letters(ext));
    const std::string suffix = native().mime_suffix(type);
    if (suffix.empty()) return {};
    return "." + std::string(extension_letters(suffix));
}

std::string AttachTypeIconName(const attach_type_entry* entry) {
    if (!entry || entry->bitmap.empty()) return "unknown";
    // For example "icons\Word.BMP" gives "word"; a last component such as ".bmp" has nothing
    // before its dot and ends as "unknown".
    std::string_view name = last_component(entry->bitmap);
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty()) return "unknown";
    std::string out;
    // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
    // above 127 take where char is signed.
    for (char c : name) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool FindViewerProgram(std::string_view extension, std::string& program) {
    program.clear();
    const std::optional<ViewerCommand> v = viewer_for_extension(extension);
    if (!v) return false;
    // Only the program word is handed out, without the definition's arguments; this needs a found
    // viewer to have at least one word.
    program = v->words.front();
    return true;
}

std::string SafeAttachmentName(std::string_view sent, std::size_t max_bytes) {
    if (max_bytes == 0) return {};
    // The order counts: whole_chars finds character borders only in well-formed UTF-8, so repair
    // comes before the cut, and the checks below see the final name.
    std::string name = cut_name(valid_utf8(part_file_name(sent)), max_bytes);
    if (name.empty() || name == "." || name == "..") return {};
    // Cutting may have left the extension alone at the front.
    if (name.front() == '.') name.front() = '_';
    return name;
}

std::string UniquePathIn(std::string_view dir, std::string_view name) {
    std::string base(dir);
    // An empty `dir` means the root directory, which is what remains when the text before the
    // slash of "/name" is taken.
    if (base.empty() || base.back() != '/') base += '/';
    if (!exists_as_anything(base + std::string(name))) return base + std::string(name);
    const size_t dot = name.rfind('.');
    // A leading dot starts no extension here, so a second ".profile" becomes ".profile-2".
    const bool has_ext = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = has_ext ? name.substr(0, dot) : name;
    const std::string_view ext = has_ext ? name.substr(dot) : std::string_view{};
    constexpr size_t name_max = 255;
    for (int n = 2; n < 10000; ++n) {
        const std::string tail = "-" + std::to_string(n) + std::string(ext);
        // The stem gives way so that number and extension fit within 255 bytes: for the tail
        // "-2.pdf" (6 bytes) at most 249 bytes of stem remain.
        const size_t room = name_max > tail.size() ? name_max - tail.size() : 0;
        std::string candidate = base + std::string(stem.substr(0, whole_chars(stem, room))) + tail;
        if (!exists_as_anything(candidate)) return candidate;
    }
    // Reached when the plain name and all the numbers from 2 to 9999 are taken; callers must check
    // for the empty path.
    return {};
}

// --- the buttons --------------------------------------------------------------

OIconButton::OIconButton(ORowColumn& c) : OBitmapButton(&c, 0, -1, 0), cell(&c) {}

OIconButton::~OIconButton() {
    // A borrowed icon is left alone, since the cache and other buttons still use it.
    if (icon_owned_ && type_icon != 0) native().free_image(type_icon);
}

void OIconButton::SetTypeIcon(NativeImage img, bool owned) {
    // The old icon is freed only when it is a different one; setting the same image again must not
    // destroy it.
    if (icon_owned_ && type_icon != 0 && type_icon != img) native().free_image(type_icon);
    type_icon = img;
    icon_owned_ = owned && img != 0;
}

void OIconButton::DrawFace(NativePainter& p, const NativeRect& r) {
    // Runs on the first paint of a button that LoadIcon gave no icon. If neither image loads,
    // type_icon stays 0, nothing is drawn, and the next paint tries again.
    if (type_icon == 0) {
        NativeImage img = LoadNamedImage(icon_name, {icon_size, icon_size});
        if (img == 0) img = LoadNamedImage("unknown", {icon_size, icon_size});
        SetTypeIcon(img, true);
    }
    if (type_icon == 0) return;
    p.image(type_icon, r.left + (r.width() - icon_size) / 2, r.top + (r.height() - icon_size) / 2);
}

void OAttachIconButton::LoadIcon(std::string_view extension, std::string_view program) {
    (void)program;
    std::string t = type;
    // The button's own type decides first, then the extension passed in, and the file name's
    // extension last.
    if (t.empty()) t = MimeTypeForExtension(extension.empty() ? GetFileExtension(file_name) : std::string(extension));
    auto& cache = icon_state().type_icons;
    for (const auto& [name, img] : cache) {
        if (name == t) {
            SetTypeIcon(img, false);
            return;
        }
    }
    // Only icons that were found are cached; a type the theme lacks is asked for again by the next
    // button.
    if (const NativeImage img = native().mime_icon(t, icon_size); img != 0) {
        cache.emplace_back(t, img);
        SetTypeIcon(img, false);
        return;
    }
    // Kept out of the cache because the icon name belongs to this button, while the cache is keyed
    // by type alone; hence it is owned.
    NativeImage own = icon_name.empty() ? 0 : LoadNamedImage(icon_name, {icon_size, icon_size});
    if (own == 0) own = LoadNamedImage("unknown", {icon_size, icon_size});
    SetTypeIcon(own, true);
}

bool OAttachIconButton::on_mouse(const NativeMouse& mouse) {
    if (mouse.button == 1 && (mouse.kind == NativeMouse::down || mouse.kind == NativeMouse::double_click)) {
        const bool taken = OBitmapButton::on_mouse(mouse);
        // The flag lets the text be shown once for a press and its double click, and makes the
        // release restore the status bar only if this button changed it.
        if (taken && !press_text_shown_) {
            status_text = description;
            ShowPressText();
            press_text_shown_ = true;
        }
        return taken;
    }
    if (mouse.kind == NativeMouse::up && mouse.button == 1) {
        // Released off the button too, the status bar gets its text back.
        if (press_text_shown_) {
            RestoreStatusText();
            press_text_shown_ = false;
        }
        // The pressed state is read before the base class handles the release below.
        if (IsPressed()) OpenAttachment(true);
    }
    return OBitmapButton::on_mouse(mouse);
}

void OAttachIconButton::Open() { OpenAttachment(false); }

bool OAttachIconButton::RunTypeCommand() {
    attach_type_entry* entry = lookup_attach_type(ATTACH_TYPE, nullptr, type);
    // Only internal commands are run here; false sends OpenAttachment on to look for an outside
    // viewer.
    if (!entry || !entry->write_program || !entry->write_program->internal) return false;
    auto* frame = dynamic_cast<OAttachFrame*>(cell ? cell->GetFrame() : nullptr);
    if (!frame) return false;
    frame->MakeCurrent();
    frame->AfterAttachmentAction(entry->write_program->command, *this);
    return true;
}

std::string OAttachIconButton::GetViewFileName() {
    std::string_view stem = last_component(file_name);
    const size_t dot = stem.rfind('.');
    const std::string own = dot == std::string_view::npos ? std::string() : std::string(stem.substr(dot));
    if (dot != std::string_view::npos) stem = stem.substr(0, dot);
    // Its own extension when a viewer is known for it, else its type's;
    // with neither its own again.
    std::string ext = own;
    // Say "report.xyz" has no known viewer and its type maps to ".pdf": the view file becomes
    // "report.pdf". The size test covers both a missing extension and a lone dot.
    if (own.size() <= 1 || !viewer_for_extension(own)) {
        const std::string typed = ExtensionForMimeType(type);
        if (!typed.empty()) ext = typed;
    }
    // A dot alone is no extension.
    if (ext.size() <= 1) ext.clear();
    // A name that leaves nothing of its own is called "attachment".
    if (SafeAttachmentName(stem).empty()) stem = "attachment";
    // Made safe again after joining, so that the length limit and character rules hold for stem
    // and extension together.
    const std::string name = SafeAttachmentName(std::string(stem) + ext);
    std::string error;
    const std::optional<std::string> dir = private_tmp_dir(error);
    if (!dir) return {};
    return UniquePathIn(*dir, name);
}

std::optional<std::string> OAttachIconButton::ChooseViewer(const std::string& prompt) {
    dynstr answer;
    if (choose_one_dyn(&answer, prompt, nullptr, {}, 0, CHOOSE_VIEWER_PROGRAM) != 0 || answer.text.empty())
        return std::nullopt;
    struct stat st {};
    // stat follows links, so a link to a directory is refused too. A word that names no existing
    // file passes, and OpenAttachment later looks it up with find_program.
    if (stat(answer.text.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error_message(MSG_WARNING, CATMSG(41623), answer.text.c_str());
        return std::nullopt;
    }
    return answer.text;
}

void OAttachIconButton::OpenAttachment(bool from_click) {
    // Read before MakeCurrent below can change which frame is current.
    OFrame* current = OFrame::GetCurrent();
    if (from_click) {
        if (const auto* compose = dynamic_cast<OComposeFrame*>(current); compose && compose->for_mail_client) {
            (void)window_message_box(MSG_INFO, CATMSG(41620), wnd);
            if (wnd != 0) native().repaint(wnd);
            return;
        }
    }
    GuiWaitCursor busy;
    auto* frame = dynamic_cast<OFrame*>(cell ? cell->GetFrame() : nullptr);
    if (!frame) return;
    frame->MakeCurrent();
    if (RunTypeCommand()) return;

    // A compose window shows the attached file itself, never a copy.
    const bool compose = dynamic_cast<OComposeFrame*>(frame) != nullptr;
    std::string path = compose ? file_name : GetViewFileName();
    if (path.empty()) return;
    // The dot and three letters, as in the lookups: ".html" becomes ".htm".
    const std::string ext = GetFileExtension(path).substr(0, 4);
    std::optional<ViewerCommand> viewer = viewer_for_extension(ext);
    // A name the sender gave no extension still comes with its part's
    // type, whose viewer mailcap or the desktop may know.
    if (!viewer && !type.empty()) viewer = find_viewer_for_type(type);
    if (!viewer) {
        // The name may come from a sender, so its escapes are made visible before it goes into the
        // prompt.
        const std::string shown = show_escapes(std::string(last_component(path)), 0);
        const std::string prompt = ext.empty() || ext == "."
                                       ? str_format(CATMSG(41621), shown.c_str(), shown.c_str())
                                       : str_format(CATMSG(41622), show_escapes(ext, 0).c_str(), shown.c_str());
        const std::optional<std::string> program = ChooseViewer(prompt);
        if (!program) return;
        viewer = viewer_for_program(*program);
        // A copy without an extension is named with a final "." so that a
        // viewer that adds its own extension to a bare name opens this one.
        if (!compose && last_component(path).find('.') == std::string_view::npos) {
            // This path came from UniquePathIn, which puts a slash before the name, so rfind finds
            // one. "report" becomes "report.", again checked for a clash.
            const size_t slash = path.rfind('/');
            path = UniquePathIn(path.substr(0, slash), path.substr(slash + 1) + ".");
            if (path.empty()) return;
        }
    }
    if (!compose) {
        auto* attach_frame = dynamic_cast<OAttachFrame*>(frame);
        // Comes after the viewer and the final path are settled, so cancelling the prompt returns
        // before a file is asked for.
        if (!attach_frame || attach_frame->PrepareAttachmentFile(*this, path, true) < 0) return;
    }
    std::vector<std::string> argv = viewer_argv(*viewer, path);
    // The program as a path, so that the front end reads no word of it as
    // its own option and never takes the file for the program.
    const std::optional<std::string> found = find_program(argv.front());
    if (!found) {
        // Saved at once, since building the message below may change errno.
        const int error = errno;
        std::string line;
        for (const std::string& w : argv) line += (line.empty() ? "" : " ") + w;
        error_message(MSG_PLAIN, "Can't execute \"%s\", error %d", show_escapes(line, 0).c_str(), error);
        return;
    }
    argv.front() = *found;
    strvec words;
    for (std::string& w : argv) words.emplace_back(std::move(w));
    (void)gui_exec_program(words);
}
