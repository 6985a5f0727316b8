/*
 * Turns what is typed or picked in two modal dialogs into command lines, runs them in the frame
 * that opened the dialog, and fills the list boxes from the engine's option lists. The free
 * functions check the field text and build the line, giving nothing after a warning when the text
 * is refused. The dialog methods read the controls, pass a finished line to run_in and, by its
 * result, empty the fields and refill the list. The dialogs hold no copy of the header lists, so a
 * change made by a command shows only after a refill.
 */
#include "wingui/windows/hdrdlgs.h"

#include <algorithm>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/front_end.h"
#include "uisupp/uiprint.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"

namespace {

// Line breaks are not blanks here: trim leaves them at the ends of a text, and plain_header_text
// then refuses the text.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A header name the engine stores as typed: printable characters without
// a colon, and none of the characters its list commands read otherwise.
bool plain_header_name(std::string_view name) {
    // all_of is true for an empty range, so the empty name needs its own test.
    if (name.empty() || name == "*") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && c != ':' && c != '=';
    });
}

bool plain_header_text(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // The cast lets text beyond ASCII through: the byte 0xC3 is 195 as unsigned, but negative
        // where char is signed, and would then count as below 32 and be refused.
        const auto u = static_cast<unsigned char>(c);
        return (u < 32 && c != '\t') || u == 127;
    });
}

void refuse_name(std::string_view name) {
    error_message(MSG_WARNING, CATMSG(41973), std::string(name).c_str());
}

// A deleted frame counts as a failed command: the -1 comes before the pointer is used, and the
// callers test only for a negative result.
int run_in(OFrame* frame, const std::string& line) {
    if (OFrame::IsDeleted(frame)) return -1;
    return frame->ExecCommand(line, 0);
}

}  // namespace

std::vector<std::string> HeaderListLines(OptionListId list) {
    std::vector<const Option*> options = option_list_entries(list);
    // Stable, so entries of the same name stay in the order the option list has them.
    std::stable_sort(options.begin(), options.end(),
                     [](const Option* a, const Option* b) { return a->name < b->name; });
    size_t longest = 0;
    for (const Option* o : options) longest = std::max(longest, o->name.size());
    // With the names "Cc" and "Reply-To" the longest is 8, the width 13, and each value starts
    // after 14 characters, the blank of the format included. Names without a value count towards
    // the width too.
    const int width = static_cast<int>(longest) + 5;
    std::vector<std::string> lines;
    lines.reserve(options.size());
    for (const Option* o : options)
        lines.push_back(o->value.empty() ? o->name
                                         : str_format("%-*.*s %s", width, width, o->name.c_str(), o->value.c_str()));
    return lines;
}

const std::vector<std::string>& AvailableHeaderNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<std::string> names = {
        "Cc",          "Content-Abstract",  "Content-Length", "Content-Name",      "Content-Type",
        "Date",        "Encoding-Algorithm", "Errors-To",     "From",              "Message-Id",
        "Name",        "Priority",          "Received",       "References",        "Reply-To",
        "Resent-Cc",   "Resent-Date",       "Resent-From",    "Resent-Message-Id", "Resent-To",
        "Return-Path", "Return-Receipt-To", "Sender",         "Status",            "Subject",
        "To",          "Via",               "X-Face",         "X-Mailer"};
    return names;
}

std::optional<std::string> HeadersCommand(bool remove, bool ignored, std::string_view field) {
    std::string line = remove ? "un" : "";
    line += ignored ? "ignore " : "retain ";
    std::string_view name = trim(field);
    // Only the first word counts, which lets TakeEntry copy a list row whole into the field: its
    // padding and value are cut off here. Without a blank the search gives npos, and min turns
    // that into the full length.
    name = name.substr(0, std::min(name.find_first_of(" \t"), name.size()));
    // The name as it heads a message ("Subject:") names the header too.
    if (name.size() > 1 && name.back() == ':') name.remove_suffix(1);
    if (name.empty()) {
        error_message(MSG_WARNING, CATMSG(41970));
        return std::nullopt;
    }
    // A lone ":" kept its colon above, so it is refused here with the name in the warning instead
    // of being reported as an empty field.
    if (!plain_header_name(name)) {
        refuse_name(name);
        return std::nullopt;
    }
    AppendQuotedWord(line, name);
    return line;
}

// Unlike HeadersCommand, this takes the entire trimmed field as one name: "X-Note" and "X-Note:"
// both give "X-Note:", while "X Note" is refused for the blank inside it.
std::optional<std::string> CustomHeaderName(std::string_view field) {
    std::string_view name = trim(field);
    if (name.empty()) {
        error_message(MSG_WARNING, CATMSG(41971));
        return std::nullopt;
    }
    std::string_view bare = name;
    // The field is not empty at this point, so back() is valid. A lone ":" becomes empty here and
    // plain_header_name refuses it.
    if (bare.back() == ':') bare.remove_suffix(1);
    if (!plain_header_name(bare)) {
        refuse_name(name);
        return std::nullopt;
    }
    return std::string(bare) + ":";
}

std::optional<std::string> CustomHeaderCommand(std::string_view name_field, std::string_view text) {
    const std::optional<std::string> name = CustomHeaderName(name_field);
    // CustomHeaderName has already warned, so a bad name ends the call before the text can raise a
    // second warning.
    if (!name) return std::nullopt;
    const std::string_view value = trim(text);
    if (value.empty()) {
        error_message(MSG_WARNING, CATMSG(41972));
        return std::nullopt;
    }
    if (!plain_header_text(value)) {
        error_message(MSG_WARNING, CATMSG(41974), name->c_str());
        return std::nullopt;
    }
    std::string line = "my_hdr ";
    AppendQuotedWord(line, *name);
    AppendQuotedWord(line, value);
    return line;
}

// Undoes the layout of HeaderListLines: "X-Note:" padded and followed by "hi there" gives the name
// "X-Note:" and the text "hi there". A line without a blank gives an empty text; min keeps substr
// from being called with npos, which would throw.
CustomHeaderEntry ParseCustomHeaderLine(std::string_view line) {
    const size_t blank = std::min(line.find_first_of(" \t"), line.size());
    std::string_view rest = line.substr(blank);
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    return {std::string(line.substr(0, blank)), std::string(rest)};
}

// --- Mail Headers ------------------------------------------------------------

OHeadersDialog::OHeadersDialog(OFrame& frame) : ODialog(kTemplate, frame.GetWnd()), frame_(&frame) {}

bool OHeadersDialog::OnInitDialog() {
    for (const int id : {kName, kIgnored, kShowOnly, kCurrent, kAvailable})
        if (Control(id) == 0) {
            // A template without one of these controls ends the dialog with result 0 before any
            // list is filled.
            EndDialog(0);
            return false;
        }
    // Has to come before FillSettings, which reads this button to choose the list.
    native().set_check(Control(kIgnored), true);
    FillSettings();
    native().list_set_items(Control(kAvailable), AvailableHeaderNames());
    return true;
}

void OHeadersDialog::FillSettings() {
    // Only this button is read; unchecked means the retain list.
    const bool ignored = native().checked(Control(kIgnored));
    native().list_set_items(Control(kCurrent),
                            HeaderListLines(ignored ? OptionListId::ignore_list : OptionListId::retain_list));
}

void OHeadersDialog::TakeEntry(int list_id) {
    NativeSystem& ns = native();
    const int i = ns.list_current(Control(list_id));
    if (i < 0) return;
    const std::string text = ns.list_text(Control(list_id), i);
    if (!text.empty()) ns.set_text(Control(kName), text);
}

// A refused name or a failed command leaves the field and the list as they are, so the name can be
// corrected and tried again.
bool OHeadersDialog::ApplyNames(bool remove) {
    NativeSystem& ns = native();
    const std::optional<std::string> line =
        HeadersCommand(remove, ns.checked(Control(kIgnored)), ns.text(Control(kName)));
    if (!line) return false;
    if (run_in(frame_, *line) < 0) return false;
    ns.set_text(Control(kName), "");
    FillSettings();
    return true;
}

bool OHeadersDialog::OnControl(int id, int code) {
    if ((id == kCurrent || id == kAvailable) && code == NC_SELCHANGE) {
        TakeEntry(id);
        return true;
    }
    if (id == kAvailable && code == NC_DBLCLK) {
        // ApplyNames reads the name field, so the double-clicked entry has to be copied there
        // first. A double click here adds the header to the chosen list; one in the current list
        // removes it.
        TakeEntry(id);
        (void)ApplyNames(false);
        return true;
    }
    if (id == kCurrent && code == NC_DBLCLK) {
        TakeEntry(id);
        (void)ApplyNames(true);
        return true;
    }
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    // Either button changes which list is in force, so the current list is filled again.
    case kIgnored:
    case kShowOnly: FillSettings(); return true;
    case kApply: (void)ApplyNames(false); return true;
    case kDelete: (void)ApplyNames(true); return true;
    case kSave: (void)ui_prefs(true); return true;
    case kHelp: (void)gui_show_help("Message Headers", 2); return true;
    case kClose: EndDialog(ID_OK); return true;
    default: return ODialog::OnControl(id, code);
    }
}

// --- Custom Headers ------------------------------------------------------------

OEnvelopeDialog::OEnvelopeDialog(OFrame& frame) : ODialog(kTemplate, frame.GetWnd()), frame_(&frame) {}

bool OEnvelopeDialog::OnInitDialog() {
    for (const int id : {kName, kText, kList})
        if (Control(id) == 0) {
            EndDialog(0);
            return false;
        }
    FillList();
    return true;
}

void OEnvelopeDialog::FillList() { native().list_set_items(Control(kList), HeaderListLines(OptionListId::my_hdr_list)); }

void OEnvelopeDialog::Clear() {
    native().set_text(Control(kName), "");
    native().set_text(Control(kText), "");
    FillList();
}

void OEnvelopeDialog::ParseEntry() {
    NativeSystem& ns = native();
    const int i = ns.list_current(Control(kList));
    if (i < 0) return;
    const CustomHeaderEntry e = ParseCustomHeaderLine(ns.list_text(Control(kList), i));
    ns.set_text(Control(kName), e.name);
    ns.set_text(Control(kText), e.text);
}

bool OEnvelopeDialog::Apply() {
    NativeSystem& ns = native();
    const std::optional<std::string> line = CustomHeaderCommand(ns.text(Control(kName)), ns.text(Control(kText)));
    // On failure the fields keep what was typed.
    if (!line || run_in(frame_, *line) < 0) return false;
    Clear();
    return true;
}

bool OEnvelopeDialog::Delete() {
    // Gives un_hdr the name in the same form as my_hdr got it, ending in a colon whether or not
    // one was typed. A refused name returns before Clear, so the field keeps it.
    const std::optional<std::string> name = CustomHeaderName(native().text(Control(kName)));
    if (!name) return false;
    std::string line = "un_hdr ";
    AppendQuotedWord(line, *name);
    const bool ok = run_in(frame_, line) >= 0;
    Clear();
    return ok;
}

bool OEnvelopeDialog::OnControl(int id, int code) {
    if (id == kList && code == NC_SELCHANGE) {
        ParseEntry();
        return true;
    }
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    case kApply: (void)Apply(); return true;
    case kDelete: (void)Delete(); return true;
    case kClear: Clear(); return true;
    case kSave: (void)ui_prefs(true); return true;
    case kHelp: (void)gui_show_help("Custom Headers", 2); return true;
    case kClose: EndDialog(ID_OK); return true;
    default: return ODialog::OnControl(id, code);
    }
}

// --- registration ----------------------------------------------------------------

namespace {

template <class D>
int run_dialog() {
    // Without a current frame there is nowhere to run commands, and -1 is returned with no dialog
    // shown. The dialog lives on the stack just for the modal run.
    OFrame* cur = OFrame::GetCurrent();
    if (!cur) return -1;
    D dialog(*cur);
    return dialog.DoModal();
}

}  // namespace

void hdrdlgs_install() {
    frame_db().RegisterMaker(FT_HEADERS, DialogMaker{{}, run_dialog<OHeadersDialog>});
    frame_db().RegisterMaker(FT_ENVELOPE, DialogMaker{{}, run_dialog<OEnvelopeDialog>});
}
