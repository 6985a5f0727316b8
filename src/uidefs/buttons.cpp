/*
 * Keeps named lists of buttons and menu items and carries out the commands that define, change,
 * relabel, show and remove them. ov_button parses the options, picks a list by window, popup, list
 * name or remembered default, and hands the request to define_item, relabel_item or
 * list_or_remove. Before the first change after a snapshot it copies the list's items, and
 * write_button_defs later compares that copy with the list to write the differences. Items change
 * in their list first; the front end's hooks are told afterwards, if the windows are up.
 */
#include "uidefs/buttons.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/cmdtab.h"
#include "shell/cparse.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/saveopts.h"

namespace {

// The index of a name here is also its offset in the slots: "compose" is 2, so its buttons are in
// slot 2 and its menu in slot 4 + 2 = 6.
constexpr std::array<const char*, 4> window_contexts = {"main", "message", "compose", "ocal"};
// The same holds for popups, counted from slot 13: "read-message-body" is 2 and stands for slot
// 15.
constexpr std::array<const char*, 4> popup_contexts = {"main-summaries", "output-statictext",
                                                       "read-message-body", "commandline-af"};
// The order is fixed, since slots are addressed by number below: 0 to 3 are the windows' buttons,
// 4 to 7 their menus and 13 to 16 the popup menus.
constexpr std::array<const char*, button_slot_count> initial_slots = {
    "MainActions",          "MessageActions",         "ComposeActions",
    "OCalActions",          "MainMenu",               "MessageMenu",
    "ComposeMenu",          "OCalMenu",               "ToolboxItems",
    "MainFrameToolbar",     "MessageFrameToolbar",    "ComposeFrameToolbar",
    "ComposeAddressOptions", "MainSummariesPopupMenu", "OutputStatictextPopupMenu",
    "ReadMessageBodyPopupMenu", "CommandlineAFPopupMenu", "MainChildToolbar",
    "ComposeChildToolbar",  "MessageChildToolbar"};

constexpr uint32_t O = CPARSE_OPTIONAL;
constexpr uint32_t T = CPARSE_TEXT;
constexpr uint32_t R = CPARSE_RECORD;

// The row for 'n' has to stay first: ov_button points to row 0 when a capitalised command implies
// that option.
constexpr CparseSpec button_options[] = {
    {'n', R, 0},     {'W', T | O, 0}, {'w', T | O, 0}, {'B', T | O, 0}, {'b', T | O, 0},
    {'f', T, 0},     {'r', R, 0},     {'m', T | O, 0}, {'p', CPARSE_NUMBER, 0},
    {'l', R, 0},     {'L', T, 0},     {'d', R, 0},     {'s', T | O, 0}, {'M', T | O, 0},
    {'a', T | O, 0}, {'S', R, 0},     {'N', T, 0},     {'h', R, 0},     {'v', T | O, 0},
    {'U', T | O, 0}, {'u', T | O, 0}, {'i', R, 0},     {'F', R, 0},     {'I', T, 0},
    {'o', T, 0},     {'O', T | O, 0}, {'t', T, 0},     {'q', R, 0},
};

// Several long names may lead to one letter: -buttonlist and -menulist are both -b, and -help-menu
// and -right-justify are both -h.
constexpr LongOption button_long[] = {
    {"-no-msgs", "-n"},      {"-window-context", "-W"}, {"-window", "-w"},
    {"-buttonlist-context", "-B"}, {"-buttonlist", "-b"}, {"-focus-condition", "-f"},
    {"-menulist", "-b"},     {"-relabel", "-r"},        {"-menu", "-m"},
    {"-position", "-p"},     {"-list", "-l"},           {"-label", "-L"},
    {"-delete", "-d"},       {"-sensitivity", "-s"},    {"-mnemonic", "-M"},
    {"-accelerator", "-a"},  {"-separator", "-S"},      {"-name", "-N"},
    {"-help-menu", "-h"},    {"-right-justify", "-h"},  {"-value", "-v"},
    {"-popup-context", "-U"}, {"-popup", "-u"},         {"-invisible", "-i"},
    {"-final", "-F"},        {"-icon", "-I"},           {"-on-icon", "-o"},
    {"-script", "-O"},       {"-type", "-t"},
};

bool gui_up() {
    return gui_windows_up();
}

// data is the address of the item whose watch fired, as apply_options registered it. An item must
// therefore stay where it is while it has watches; the lists hold items by unique_ptr, so moving
// entries about does not move the items.
int condition_changed(void* data, callback_event*) {
    ButtonState& bs = button_state();
    if (gui_up() && bs.hooks.update) bs.hooks.update(*static_cast<ButtonItem*>(data), nullptr);
    return 0;
}

// No watch gives no text, which differs from a watch with an empty condition.
OptText text_of(const std::unique_ptr<DyncondWatch>& w) {
    if (!w) return std::nullopt;
    return w->text;
}

// Takes a copy that can be compared and written later without live watches: a condition is kept as
// its text.
SavedButtonItem save_item(const ButtonItem& it) {
    SavedButtonItem s;
    s.name = it.name;
    s.label = it.label;
    s.flags = it.flags;
    s.list_name = it.list_name;
    s.script = it.script;
    s.mnemonic = it.mnemonic;
    s.accelerator = it.accelerator;
    s.submenu = it.submenu;
    s.icon = it.icon;
    s.on_icon = it.on_icon;
    s.sensitivity = text_of(it.sensitivity);
    s.value = text_of(it.value);
    s.type = it.type;
    return s;
}

// Two missing items count as the same, one missing item as a difference. The position is not
// compared, so an item that merely moved up because another was removed still matches its saved
// copy.
bool same_item(const ButtonItem* cur, const SavedButtonItem* saved) {
    if (!cur || !saved) return !cur && !saved;
    return cur->flags == saved->flags && cur->type == saved->type &&
           cur->list_name == saved->list_name && cur->mnemonic == saved->mnemonic &&
           cur->name == saved->name && cur->icon == saved->icon && cur->on_icon == saved->on_icon &&
           cur->label == saved->label && cur->accelerator == saved->accelerator &&
           cur->submenu == saved->submenu && cur->script == saved->script &&
           text_of(cur->sensitivity) == saved->sensitivity && text_of(cur->value) == saved->value;
}

// Positions count from 1 and must be renewed after an insertion or removal, because describe_item
// prints them and -position is checked against them.
void renumber(ButtonList& list) {
    for (size_t i = 0; i < list.items.size(); ++i) list.items[i]->position = static_cast<int>(i + 1);
}

// The first item whose label (its name when it has none) is `label`.
ButtonItem* find_by_label(ButtonList& list, std::string_view label) {
    for (auto& it : list.items)
        if ((it->label ? *it->label : it->name) == label) return it.get();
    return nullptr;
}

ButtonItem* find_by_name(ButtonList& list, std::string_view name) {
    for (auto& it : list.items)
        if (it->name == name) return it.get();
    return nullptr;
}

void remove_item(ButtonList& list, ButtonItem* item) {
    auto at = std::find_if(list.items.begin(), list.items.end(),
                           [item](const auto& p) { return p.get() == item; });
    if (at == list.items.end()) return;
    // The item is kept alive here past the erase, so that the hook can still look at it; it is
    // destroyed on return, and the caller's pointer with it becomes useless.
    std::unique_ptr<ButtonItem> owned = std::move(*at);
    list.items.erase(at);
    renumber(list);
    ButtonState& bs = button_state();
    if (gui_up() && bs.hooks.remove) bs.hooks.remove(*owned);
}

std::string absent_or(const OptText& t) {
    return t ? *t : std::string(CATMSG(27321));
}

void describe_item(const ButtonItem& it) {
    print(CATMSG(26579), (it.flags & BTN_MENU_ITEM) ? CATMSG(26580) : CATMSG(26581),
          absent_or(it.label).c_str(), it.name.empty() ? CATMSG(27321) : it.name.c_str(),
          it.list_name.c_str(), it.position);
    if (it.submenu) print(CATMSG(26582), it.submenu->c_str());
    if (it.script) print("    O-Script: %s\n", it.script->c_str());
}

std::string dq(std::string_view s) {
    // If quote_word returns nothing, an empty text is written in its place.
    return quote_word(s, '"').value_or(std::string());
}
std::string sq(std::string_view s) {
    return quote_word(s, '\'').value_or(std::string());
}

// The option that names `list_name` on a written line.
std::string list_option(std::string_view list_name, bool buttons, bool implicit) {
    const ButtonState& bs = button_state();
    const char* word = buttons ? "button" : "menu";
    size_t slot = 0;
    while (slot < button_slot_count && bs.slots[slot] != list_name) ++slot;
    // A list that no slot shows can be named only by itself; an empty name gives no option.
    if (slot == button_slot_count) {
        if (list_name.empty()) return {};
        return str_format(" -%slist %s", word, std::string(list_name).c_str());
    }
    const size_t main_slot = buttons ? 0 : 4;
    // With implicit set, the main window's list needs no option. The slots are searched in order
    // and the first match counts: with the initial slots "ComposeMenu" is found at 6, and 6 - 4
    // gives " -window compose", while "ToolboxItems" at 8 is written with its list name.
    if (implicit && slot == main_slot) return {};
    if (slot >= main_slot && slot < main_slot + 4)
        return str_format(" -window %s", window_contexts[slot - main_slot]);
    if (slot >= 13 && slot <= 16) return str_format(" -popup %s", popup_contexts[slot - 13]);
    return str_format(" -%slist %s", word, bs.slots[slot].c_str());
}

// Writes one command line that ov_button can read back into the same kind of item, leaving out
// what a new item has by default.
void write_item(std::string& out, const ButtonItem& it) {
    const bool menu = (it.flags & BTN_MENU_ITEM) != 0;
    out += menu ? "menu" : "button";
    // define_item starts a new item with BTN_NEEDS_MSGS set, so it is the missing flag that has to
    // be written.
    if (!(it.flags & BTN_NEEDS_MSGS)) out += " -no-msgs";
    out += list_option(it.list_name, !menu, true);
    if (it.mnemonic) out += str_format(" -mnemonic %c", it.mnemonic);
    if (it.accelerator) out += " -accelerator \"" + dq(*it.accelerator) + "\"";
    if (it.icon) out += " -icon \"" + dq(*it.icon) + "\"";
    if (it.on_icon) out += " -on-icon \"" + dq(*it.on_icon) + "\"";
    // Separators and submenus have options of their own. Of the other types, those from 4 up are
    // written by their name in button_type_names, the table in which -type looks them up again.
    if (it.type == BTN_TYPE_SEPARATOR) out += " -separator";
    else if (it.type == BTN_TYPE_SUBMENU) out += " -menu " + dq(it.submenu.value_or(""));
    else if (it.type >= 4 && it.type < button_type_names.size())
        out += std::string(" -type ") + button_type_names[it.type];
    if (it.flags & BTN_HELP_MENU) out += " -help-menu";
    if (it.sensitivity) out += " -sensitivity '" + sq(it.sensitivity->text) + "'";
    if (it.value) out += " -value '" + sq(it.value->text) + "'";
    if (it.label) {
        // A name equal to make_identifier of the label is what define_item would derive by itself,
        // so it is left out. Once -name is written the label needs -label, because ov_button takes
        // the first word as label only when neither was given. A label beginning with '-' needs it
        // too, or it would be read as an option.
        if (it.name != make_identifier(*it.label)) out += " -name \"" + dq(it.name) + "\" -label";
        else if (!it.label->empty() && it.label->front() == '-') out += " -label";
        out += " \"" + dq(*it.label) + "\"";
    } else {
        out += " -name \"" + dq(it.name) + "\"";
    }
    // The script follows as a plain word; define_item joins the words left after the label into
    // the script.
    if (it.script) out += " \"" + dq(*it.script) + "\"";
    out += '\n';
}

bool menu_kind(uint32_t flags) {
    return (flags & BTN_MENU_ITEM) != 0;
}

// What one command asked for, gathered from its options.
struct Request {
    std::string command;
    const char* kind;  // "button" or "menu"
    bool menu;
    CparseState opts;
    // The words after the options; ov_button takes the first one out if it has to serve as the
    // label.
    strvec words;
    OptText label, name;
    bool has(int letter) const { return opts.letters[letter] != CPARSE_ABSENT; }
    // Null means either that the option is absent or that it came without a text, so callers use
    // has to tell the two apart.
    const std::string* value(int letter) const {
        const CparseValue* v = cparse_value(opts, letter);
        return v ? std::get_if<std::string>(v) : nullptr;
    }
};

// Buttons and menus remember separate defaults. The reference lets ov_button set the name as well
// as read it.
std::string& default_name(const Request& r) {
    ButtonState& bs = button_state();
    return r.menu ? bs.default_menu_list : bs.default_button_list;
}
// May be null, and ov_button then looks the list up by its default name. It must be changed
// together with default_name so that the two keep naming the same list.
ButtonList*& default_list(const Request& r) {
    ButtonState& bs = button_state();
    return r.menu ? bs.default_menu : bs.default_button;
}

// Gives the index in names or -1. ov_button matches window names in any case but popup names
// exactly.
int find_context(const std::array<const char*, 4>& names, std::string_view v, bool any_case) {
    for (size_t i = 0; i < names.size(); ++i)
        if (any_case ? ci_equal(v, names[i]) : v == names[i]) return static_cast<int>(i);
    return -1;
}

// Applies the options of the definition form to `it`, in the order given.
// False when one failed (reported, apart from a condition that cannot be
// watched).
bool apply_options(const Request& r, ButtonItem& it, bool is_new) {
    // Works on a copy, since cparse_next moves the cursor, and rewinds it so that the walk starts
    // at the first option.
    CparseState st = r.opts;
    st.cursor = 0;
    while (const CparseEntry* e = cparse_next(st)) {
        const std::string* v = std::get_if<std::string>(&e->value);
        const bool negated = std::holds_alternative<int32_t>(e->value) &&
                             std::get<int32_t>(e->value) == CPARSE_NEGATED;
        switch (e->row->letter) {
            case 'n':
                if (negated) it.flags |= BTN_NEEDS_MSGS;
                else it.flags &= ~BTN_NEEDS_MSGS;
                break;
            case 'f':
            case 's':
            case 'v': {
                std::unique_ptr<DyncondWatch>& w =
                    e->row->letter == 'f' ? it.focus : e->row->letter == 's' ? it.sensitivity : it.value;
                // The old watch goes first, also when the option comes without a condition; that
                // form just removes the watch.
                dyncond_free(std::move(w));
                if (v) {
                    w = dyncond_watch(*v, condition_changed, &it);
                    if (!w) return false;
                }
                // A value condition makes the item a toggle. Taking the condition away makes it a
                // push button again only if it still has the toggle type, so a separator stays a
                // separator.
                if (e->row->letter == 'v') {
                    if (v) {
                        it.type = BTN_TYPE_TOGGLE;
                        it.flags |= BTN_TOGGLE;
                    } else {
                        it.flags &= ~BTN_TOGGLE;
                        if (it.type == BTN_TYPE_TOGGLE) it.type = BTN_PUSHBUTTON;
                    }
                }
                break;
            }
            case 'm':
                // The submenu's name, the type and the flag change together; other code here tests
                // the type alone to decide whether to write -menu.
                if (v) {
                    it.submenu = *v;
                    it.type = BTN_TYPE_SUBMENU;
                    it.flags |= BTN_SUBMENU;
                } else {
                    it.submenu.reset();
                    it.type = BTN_PUSHBUTTON;
                    it.flags &= ~BTN_SUBMENU;
                }
                break;
            case 'p': {
                const int32_t* n = std::get_if<int32_t>(&e->value);
                // An existing item cannot be moved: a position other than its present one is
                // refused, while repeating the present one is accepted. For a new item define_item
                // works out the place.
                if (!is_new && n && *n != it.position) {
                    error_message(MSG_WARNING, CATMSG(26577), r.kind);
                    return false;
                }
                break;
            }
            case 'M':
                // Only the first character counts; no text or an empty one clears the mnemonic.
                it.mnemonic = v && !v->empty() ? v->front() : '\0';
                break;
            case 'a':
                it.accelerator = v ? OptText(*v) : std::nullopt;
                break;
            case 'S':
                if (negated) {
                    if (it.type == BTN_TYPE_SEPARATOR) it.type = BTN_PUSHBUTTON;
                } else {
                    it.type = BTN_TYPE_SEPARATOR;
                }
                break;
            case 'I':
                it.icon = *v;
                break;
            case 'o':
                it.on_icon = *v;
                break;
            case 'O':
                it.script = v ? OptText(*v) : std::nullopt;
                break;
            case 't': {
                // The index of the name in the table, compared in any case, is the type number
                // itself.
                size_t i = 0;
                while (i < button_type_names.size() && !ci_equal(*v, button_type_names[i])) ++i;
                if (i == button_type_names.size()) {
                    error_message(MSG_WARNING, CATMSG(27383), r.command.c_str(), v->c_str());
                    return false;
                }
                it.type = static_cast<uint16_t>(i);
                break;
            }
            case 'L':
                // For an existing item without a label, -label alone served to find it by its name
                // and must not become its label. With -name the item was found by name, so -label
                // does set a new label.
                if (is_new || it.label || r.name) it.label = *v;
                break;
            default:
                break;
        }
    }
    return true;
}

// Collects the flags whose options are in the given state. define_item calls it once for the bits
// to set and once for the bits to clear, so a flag whose option is absent keeps its value.
uint32_t flag_bits(const CparseState& st, uint8_t state) {
    uint32_t bits = 0;
    const std::pair<int, uint32_t> flags[] = {
        {'S', BTN_SEPARATOR}, {'h', BTN_HELP_MENU}, {'i', BTN_INVISIBLE}, {'F', BTN_FINAL}};
    for (const auto& [letter, bit] : flags)
        if (st.letters[letter] == state) bits |= bit;
    return bits;
}

int define_item(Request& r, ButtonList& list) {
    ButtonItem* found = nullptr;
    std::string name;
    // A name takes precedence over a label for finding the item; a label also matches the name of
    // an item that has no label.
    if (r.name) {
        found = find_by_name(list, *r.name);
        name = *r.name;
    } else if (r.label) {
        found = find_by_label(list, *r.label);
        name = found ? found->name : *r.label;
    } else {
        error_message(MSG_WARNING, CATMSG(27346), r.command.c_str());
        return -1;
    }
    // The query form answers by status, 0 when the item exists and 1 when it does not, and ends
    // before an item is touched.
    if (r.has('q')) return found ? 0 : 1;
    // A new item needs something that gives it a purpose: script words, or one of the options for
    // a separator, a submenu, a value or a type.
    if (!found && r.words.empty() && !r.has('S') && !r.has('m') && !r.has('v') && !r.has('t')) {
        error_message(MSG_WARNING, CATMSG(26578), r.command.c_str());
        return -1;
    }
    name = make_identifier(name);
    if (name.size() > 255) name.resize(255);
    std::unique_ptr<ButtonItem> fresh;
    ButtonItem old;
    ButtonItem* it = found;
    if (found) {
        // These five fields are copied before the options overwrite them, for the update hook to
        // compare with. The other fields of old stay at their defaults, so a hook must not read
        // them as former values.
        old.flags = found->flags;
        old.mnemonic = found->mnemonic;
        old.accelerator = found->accelerator;
        old.submenu = found->submenu;
        old.type = found->type;
    } else {
        try {
            fresh = std::make_unique<ButtonItem>();
        } catch (const std::bad_alloc&) {
            print(CATMSG(26576), r.command.c_str(), r.kind);
            return -1;
        }
        fresh->name = name;
        fresh->flags = BTN_NEEDS_MSGS | (r.menu ? uint32_t{BTN_MENU_ITEM} : 0U);
        fresh->list_name = list.name;
        if (r.label) fresh->label = *r.label;
        // This pointer stays good after fresh is moved into the list, as the move hands over
        // ownership and leaves the item at its address.
        it = fresh.get();
    }
    // A new item is not in the list yet, so when an option fails it is simply destroyed on return.
    if (!apply_options(r, *it, !found)) return -1;
    it->flags |= flag_bits(r.opts, CPARSE_GIVEN);
    it->flags &= ~flag_bits(r.opts, CPARSE_NEGATED);
    // Done after the options, so words on the line replace a script given with -script.
    if (!r.words.empty()) it->script = vec_join(r.words, " ");
    ButtonState& bs = button_state();
    if (found) {
        if (gui_up() && bs.hooks.update) bs.hooks.update(*found, &old);
        return 0;
    }
    // Places count from 1, and count is the place after the last item. Items with BTN_FINAL go
    // there.
    const size_t count = list.items.size() + 1;
    size_t place = count;
    const int32_t* pos = nullptr;
    if (const CparseValue* v = cparse_value(r.opts, 'p')) pos = std::get_if<int32_t>(v);
    if (!(it->flags & BTN_FINAL)) {
        // Without a usable position the item goes before the final items at the end: in a list of
        // 5 whose last two are final, place goes from 6 to 4 and the item is inserted at index 3.
        // A position of 2 inserts at index 1, and one of 6 or more leaves the item at the end.
        if (!pos || *pos < 1) {
            for (size_t i = list.items.size(); i > 0 && place > 1 && (list.items[i - 1]->flags & BTN_FINAL); --i)
                --place;
        } else if (static_cast<size_t>(*pos) < count) {
            place = static_cast<size_t>(*pos);
        }
    }
    list.items.insert(list.items.begin() + static_cast<std::ptrdiff_t>(place - 1), std::move(fresh));
    renumber(list);
    // The hook runs after the renumbering, so the item it gets already has its position.
    if (gui_up() && bs.hooks.add) bs.hooks.add(*it, list);
    return 0;
}

int relabel_item(Request& r, ButtonList& list) {
    for (const CparseSpec& s : button_options) {
        // Options without a meaning for relabelling are reported one by one and then ignored; they
        // do not stop the command.
        if (std::string_view("wWuUbBrLl").find(static_cast<char>(s.letter)) != std::string_view::npos) continue;
        if (r.opts.letters[s.letter] != CPARSE_ABSENT) print(CATMSG(27333), r.command.c_str(), s.letter);
    }
    if (!r.label) {
        print(CATMSG(26560), r.command.c_str());
        return -1;
    }
    if (r.words.empty()) {
        print(CATMSG(26561), r.command.c_str());
        return -1;
    }
    // The label found by ov_button is the old one and the remaining words are the new one: "button
    // -relabel Old New Name" turns "Old" into "New Name".
    ButtonItem* it = find_by_label(list, *r.label);
    if (!it) {
        error_message(MSG_WARNING, CATMSG(26573), r.command.c_str(), r.label->c_str());
        return -1;
    }
    const std::string label = vec_join(r.words, " ");
    // An unchanged label causes no update. The item's name stays as it was, so it can still be
    // found by it.
    if (!it->label || *it->label != label) {
        it->label = label;
        ButtonState& bs = button_state();
        // The item is passed as its own old state, so a hook that compares the two sees no
        // difference.
        if (gui_up() && bs.hooks.update) bs.hooks.update(*it, it);
    }
    return 0;
}

int list_or_remove(Request& r, ButtonList& list, bool removing, bool only_selected) {
    for (const CparseSpec& s : button_options) {
        if (std::string_view("wWuUbBNLld").find(static_cast<char>(s.letter)) != std::string_view::npos) continue;
        if (r.opts.letters[s.letter] != CPARSE_ABSENT) print(CATMSG(27334), r.command.c_str(), s.letter);
    }
    if (!r.name && !r.label && r.words.empty()) {
        // The command just chose a default or bound a slot, which is complete without listing
        // anything.
        if (only_selected) return 0;
        if (removing) {
            print(CATMSG(27335), r.command.c_str());
            return -1;
        }
        for (const auto& it : list.items) describe_item(*it);
        return 0;
    }
    // A label of "*" stands for the whole list, unless a name was given as well.
    if (!r.name && r.label && *r.label == "*") {
        // Items are taken from the back, so those still waiting keep their positions and no
        // entries have to be shifted.
        if (removing) {
            while (!list.items.empty()) remove_item(list, list.items.back().get());
        } else {
            for (const auto& it : list.items) describe_item(*it);
        }
        return 0;
    }
    std::vector<std::pair<std::string, bool>> wanted;  // text, by name
    // With both a name and a label the name decides and the label is dropped. Further words are
    // looked up as labels.
    if (r.name) wanted.emplace_back(*r.name, true);
    else if (r.label) wanted.emplace_back(*r.label, false);
    for (const Word& w : r.words) wanted.emplace_back(w, false);
    for (const auto& [text, by_name] : wanted) {
        ButtonItem* it = by_name ? find_by_name(list, text) : find_by_label(list, text);
        if (!it) {
            // An item that is not found is skipped and the rest are still handled; the status
            // stays 0, and the message depends on EF_WARNING.
            if (ov_engine().engine_flags & EF_WARNING) print(CATMSG(27336), r.command.c_str(), text.c_str());
            continue;
        }
        if (removing) remove_item(list, it);
        else describe_item(*it);
    }
    return 0;
}

void rebind_slot(int slot, const std::string& name) {
    ButtonState& bs = button_state();
    // With the windows up the hook is handed the change instead, and the slot is not written here.
    if (gui_up() && bs.hooks.set_context_panel) bs.hooks.set_context_panel(slot, name);
    else bs.slots[static_cast<size_t>(slot)] = name;
}

}  // namespace

ButtonState::ButtonState() {
    // The items' condition watches hold callbacks: the callback table must
    // be older than this record so that it is dropped after it.
    (void)call_callbacks("", CB_VARIABLE, 0, nullptr);
    for (size_t i = 0; i < button_slot_count; ++i) slots[i] = initial_slots[i];
}

ButtonState& button_state() {
    return ov_state<ButtonState>();
}

void init_button_lists() {
    (void)button_state();
}

ButtonList* get_button_list(std::string_view name) {
    if (name.empty()) {
        if (ov_engine().debug_level > 0) (void)debug_print(CATMSG(26584));
        return nullptr;
    }
    ButtonState& bs = button_state();
    // Names match in any case, and a list keeps the spelling it was created with. Asking for an
    // unknown name creates an empty list. The result stays valid when more lists are added,
    // because the vector holds pointers.
    for (auto& l : bs.lists)
        if (ci_equal(l->name, name)) return l.get();
    bs.lists.push_back(std::make_unique<ButtonList>());
    bs.lists.back()->name = std::string(name);
    return bs.lists.back().get();
}

void set_button_slot(int slot, std::string_view name) {
    // Slot numbers outside the table are ignored; the sign is tested first, as a negative number
    // would turn into a huge size_t.
    if (slot >= 0 && static_cast<size_t>(slot) < button_slot_count)
        button_state().slots[static_cast<size_t>(slot)] = std::string(name);
}

void snapshot_button_lists() {
    ButtonState& bs = button_state();
    for (auto& l : bs.lists) {
        // No items are copied here: the flag tells ov_button to save them just before the list's
        // first change. Copies kept since an earlier snapshot are dropped.
        l->flags |= BTN_LIST_UNCHANGED;
        l->saved.clear();
    }
    bs.snapshot_slots = bs.slots;
    bs.snapshot_taken = true;
}

void write_button_defs(std::string& out, bool buttons, bool all) {
    const ButtonState& bs = button_state();
    const char* word = buttons ? "button" : "menu";
    std::vector<size_t> slots;
    if (buttons) {
        slots = {0, 1, 2, 3};
    } else {
        // The four window menus and the four popup menus; the remaining slots are not written for
        // either kind.
        slots = {4, 5, 6, 7, 13, 14, 15, 16};
    }
    for (const size_t s : slots) {
        if (all || !bs.snapshot_taken || bs.slots[s] != bs.snapshot_slots[s]) {
            const std::string opt = s >= 13 ? str_format(" -popup %s", popup_contexts[s - 13])
                                            : str_format(" -window %s", window_contexts[s - (buttons ? 0 : 4)]);
            out += str_format("%s%s -%slist %s\n", word, opt.c_str(), word, bs.slots[s].c_str());
        }
    }
    for (const auto& l : bs.lists) {
        if ((l->flags & BTN_LIST_UNCHANGED) && !all) continue;
        // A list's first item tells whether it holds menus or buttons, and menu_kind equal to
        // buttons means the other kind. For a list emptied since the snapshot the first saved item
        // decides, so that its removals are written under the right command.
        if (!l->items.empty() && menu_kind(l->items.front()->flags) == buttons) continue;
        if (l->items.empty() && !l->saved.empty() && menu_kind(l->saved.front().flags) == buttons) continue;
        size_t i = 0;
        size_t j = 0;
        // With all the saved copy is ignored, which makes the loop write each present item and no
        // removals.
        const size_t saved = all ? 0 : l->saved.size();
        // Walks the present and saved items side by side. Where they differ the saved one is
        // removed and the next saved one tried; once those run out, the present items left are
        // written. Saved A B C and present A C give one removal, of B. Saved A B C and present A X
        // B C remove B and C and then write X, B and C, which keeps the order because new lines
        // append.
        while (i < l->items.size() || j < saved) {
            const ButtonItem* cur = i < l->items.size() ? l->items[i].get() : nullptr;
            const SavedButtonItem* old = j < saved ? &l->saved[j] : nullptr;
            if (cur && old && same_item(cur, old)) {
                ++i;
                ++j;
            } else if (old) {
                out += str_format("un%s%s -name \"%s\"\n", word, list_option(l->name, buttons, true).c_str(),
                                  dq(old->name).c_str());
                ++j;
            } else {
                write_item(out, *cur);
                ++i;
            }
        }
    }
}

int ov_button(int argc, strvec& argv, msg_group*) {
    if (argc > 1 && argv[1] == "-?") return print_help(0, argv[0], command_help_file());
    Request r;
    r.command = argv[0];
    // Of the registered names, "menu" and "unmenu" contain an m and the button commands do not.
    r.menu = r.command.find('m') != std::string::npos;
    r.kind = r.menu ? "menu" : "button";
    const strvec args(argv.begin(), argv.begin() + argc);
    if (!cparse_options(r.opts, args, button_options, button_long)) return -1;
    const bool implied_no_msgs = !r.command.empty() && std::isupper(static_cast<unsigned char>(r.command[0]));
    const bool implied_delete = !r.command.empty() && r.command[0] == 'u';
    if (implied_no_msgs && !r.has('n')) {
        // The implied option is entered in both places, because apply_options walks the entries
        // while has looks at the letters.
        r.opts.entries.insert(r.opts.entries.begin(), CparseEntry{&button_options[0], CparseValue(int32_t{CPARSE_GIVEN})});
        r.opts.letters['n'] = CPARSE_GIVEN;
    }
    r.words.assign(args.begin() + static_cast<std::ptrdiff_t>(r.opts.argv), args.end());

    ButtonState& bs = button_state();
    std::string list_name = default_name(r);
    ButtonList* list = default_list(r);
    int slot = -1;
    // If both forms of an option were given, the capital one, which also sets the default, is the
    // one whose value is read.
    const int w = r.has('W') ? 'W' : r.has('w') ? 'w' : 0;
    const int u = r.has('U') ? 'U' : r.has('u') ? 'u' : 0;
    const int b = r.has('B') ? 'B' : r.has('b') ? 'b' : 0;
    if (w) {
        const std::string* v = r.value(w);
        // Without a value the option is a question: it reports which window shows the default
        // list, or just the list's name if none does, and changes nothing.
        if (!v) {
            const size_t first = r.menu ? 4 : 0;
            for (size_t s = first; s < first + 4; ++s) {
                if (bs.slots[s] == default_name(r)) {
                    print(CATMSG(27337), r.kind, window_contexts[s - first]);
                    return 0;
                }
            }
            print(CATMSG(27338), r.kind, default_name(r).c_str());
            return 0;
        }
        const int i = find_context(window_contexts, *v, true);
        if (i < 0) {
            print(CATMSG(27332), r.command.c_str(), v->c_str());
            return -1;
        }
        slot = i + (r.menu ? 4 : 0);
        list_name = bs.slots[static_cast<size_t>(slot)];
    }
    // Handled after the window option, so a popup replaces the slot and list chosen there.
    if (u) {
        const std::string* v = r.value(u);
        const int i = v ? find_context(popup_contexts, *v, false) : -1;
        if (i < 0) {
            print(CATMSG(26567), r.command.c_str(), v ? v->c_str() : "");
            return -1;
        }
        slot = 13 + i;
        list_name = bs.slots[static_cast<size_t>(slot)];
    }
    if (b) {
        const std::string* v = r.value(b);
        if (!v) {
            print(CATMSG(27338), r.kind, default_name(r).c_str());
            return 0;
        }
        if (v->empty() || v->size() > button_list_name_max) {
            print(CATMSG(26583), r.command.c_str(), v->c_str());
            return -1;
        }
        list_name = *v;
        // A list name together with a window or popup binds that slot to the list, unless it
        // already shows it. Alone it merely selects the list.
        if (slot >= 0 && bs.slots[static_cast<size_t>(slot)] != *v) rebind_slot(slot, *v);
    }
    // The remembered default is used only when no option chose a list and it has been set;
    // otherwise the list is looked up by name and created if needed.
    if (w || u || b || !list) list = get_button_list(list_name);
    if (!list) return -1;
    // The capital options also make the list the default for later commands of the same kind.
    if (r.has('B') || r.has('U') || r.has('W')) {
        default_name(r) = list_name;
        default_list(r) = list;
    }
    if (const std::string* v = r.value('L')) r.label = *v;
    if (const std::string* v = r.value('N')) r.name = *v;
    if (!r.words.empty() && !r.label && !r.name) {
        r.label = r.words.front();
        r.words.erase(r.words.begin());
    }
    bool other_option = implied_delete;
    // Options that merely choose a list or name an item do not count. "button Foo" therefore shows
    // the item, as its word became the label and none is left, while "button Foo cmd" defines it.
    for (const CparseSpec& s : button_options)
        if (std::string_view("LNwWuUbB").find(static_cast<char>(s.letter)) == std::string_view::npos &&
            r.opts.letters[s.letter] != CPARSE_ABSENT)
            other_option = true;
    const bool removing = r.has('d') || implied_delete;
    if (!r.has('l') && (!r.words.empty() || other_option)) {
        if (!removing || r.name || r.label || !r.words.empty()) {
            // The copy must be made before the handlers below change the list, and once per
            // snapshot, or write_button_defs would compare with a state already changed. A removal
            // that names nothing is left out, since it changes nothing.
            if (list->flags & BTN_LIST_UNCHANGED) {
                list->flags &= ~BTN_LIST_UNCHANGED;
                list->saved.clear();
                for (const auto& it : list->items) list->saved.push_back(save_item(*it));
            }
        }
        if (r.has('r')) return relabel_item(r, *list);
        if (removing) return list_or_remove(r, *list, true, false);
        return define_item(r, *list);
    }
    // "button -W main" sets the default and prints nothing, while "button -w main" lists that
    // window's buttons. A list bound to a slot by -b with -w or -u is silent too.
    const bool only_selected = r.has('B') || r.has('U') || r.has('W') || (b && (w || u));
    return list_or_remove(r, *list, false, only_selected);
}

namespace {

constexpr CommandEntry button_rows[] = {
    {"button", ov_button, 0}, {"Button", ov_button, 0}, {"menu", ov_button, 0},
    {"unbutton", ov_button, 0}, {"unmenu", ov_button, 0},
};

}  // namespace

// The snapshot covers the lists of both kinds, so it is registered once, with "button".
void register_button_commands() {
    register_commands(button_rows);
    (void)saveopts_add_category("button", {[](SaveoptsContext& c) { write_button_defs(c.out, true, c.save_all); },
                                           snapshot_button_lists});
    (void)saveopts_add_category("menu", {[](SaveoptsContext& c) { write_button_defs(c.out, false, c.save_all); }, {}});
}
