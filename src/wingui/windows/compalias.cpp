/*
 * Fills a list box with the user's aliases as padded text lines and turns the chosen lines back
 * into alias names for an engine command. The line text is the only link between the two
 * directions: CompAliasEntries puts the name first, and CompAliasName cuts it off at the first
 * blank. AddToField collects the names, has CompAliasCommand quote them into one line, and runs
 * that line in the compose frame the dialog was created for. The To, Cc and Bcc buttons and a
 * double click in the list all go through it.
 */
#include "wingui/windows/compalias.h"

#include <algorithm>
#include <set>

#include "general/strfmt.h"
#include "shell/front_end.h"
#include "shell/option_list.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/windows/compopts.h"
#include "msgs/compose/composition.h"

std::vector<std::string> CompAliasEntries() {
    const std::vector<const Option*> aliases = option_list_entries(OptionListId::alias_list);
    size_t longest = 0;
    for (const Option* a : aliases) longest = std::max(longest, a->name.size());
    // The format adds one more blank after the padding: with a longest name of 7 the width is 12
    // and values start at offset 13.
    const int width = static_cast<int>(longest + 5);
    std::vector<std::string> out;
    out.reserve(aliases.size());
    for (const Option* a : aliases) {
        if (a->value.empty()) out.push_back(a->name);
        else out.push_back(str_format("%-*.*s %s", width, width, a->name.c_str(), a->value.c_str()));
    }
    return out;
}

// Without a blank, find returns npos and the whole entry is the name, which covers an alias
// without a value. The result points into `entry`, so it must be copied before that text goes
// away.
std::string_view CompAliasName(std::string_view entry) { return entry.substr(0, entry.find(' ')); }

std::string CompAliasCommand(std::string_view composition, std::string_view field,
                             const std::vector<std::string>& names) {
    // The engine's compcmd takes "%" and the composition's name as two
    // words ("%1" would be read as an action).
    std::string line = "builtin compcmd % ";
    AppendQuotedWord(line, composition);
    line.append(field);
    line += ' ';
    for (const std::string& n : names) AppendQuotedWord(line, n);
    return line;
}

OCompAliasesDialog::OCompAliasesDialog(OFrame& compose)
    : ODialog(kTemplate, compose.window ? compose.window->wnd : 0), frame_(&compose) {}

bool OCompAliasesDialog::OnInitDialog() {
    FillList();
    return true;
}

void OCompAliasesDialog::FillList() {
    if (const NativeWnd list = Control(kList)) native().list_set_items(list, CompAliasEntries());
}

bool OCompAliasesDialog::AddToField(std::string_view field) {
    if (OFrame::IsDeleted(frame_)) return false;
    const Composition* comp = FrameComposition(frame_);
    const NativeWnd list = Control(kList);
    if (!comp || !list) return false;
    std::vector<std::string> names;
    if (native().list_count(list) > 0) {
        // The set drops duplicates and puts the names into the command in list order, whatever
        // order the selection came in.
        std::set<int> rows;
        for (const int r : native().list_selection(list)) rows.insert(r);
        // A list of one selection reports its line as the current one.
        if (const int cur = native().list_current(list); cur >= 0 && rows.empty()) rows.insert(cur);
        for (const int r : rows) names.emplace_back(CompAliasName(native().list_text(list, r)));
    } else {
        std::string typed;
        if (!TypedText(typed)) return false;
        names.push_back(typed);
    }
    // A negative result counts as failure and leaves the list as it was.
    if (frame_->ExecCommand(CompAliasCommand(comp->name, field, names), 0) < 0) return false;
    AfterCommand();
    FillList();
    return true;
}

bool OCompAliasesDialog::OnControl(int id, int code) {
    // The result of AddToField is dropped, so the double click counts as handled even when nothing
    // was added.
    if (id == kList && code == NC_DBLCLK) return AddToField("to"), true;
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    switch (id) {
    case kTo: (void)AddToField("to"); return true;
    case kCc: (void)AddToField("cc"); return true;
    case kBcc: (void)AddToField("bcc"); return true;
    case kHelp: (void)gui_show_help("Mailing to Aliases", 2); return true;
    default: return ODialog::OnControl(id, code);
    }
}

void compalias_install() {
    frame_db().RegisterMaker(FT_COMP_ALIASES, DialogMaker{{}, []() -> int {
                                                              OFrame* cur = OFrame::GetCurrent();
                                                              // Without a current compose frame no dialog is
                                                              // created and the maker returns -1.
                                                              if (!cur || cur->type != FT_COMPOSE) return -1;
                                                              OCompAliasesDialog dialog(*cur);
                                                              return dialog.DoModal();
                                                          }});
}
