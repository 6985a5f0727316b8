/*
 * Carries out the set, alias and related commands on the option lists. One handler serves several
 * commands: it works out from argv[0] which list is meant, and ov_set also whether to set or
 * unset. The set family changes variables through the access-checked calls of var_assign.h, while
 * the alias family uses the unchecked ones, since only set_options has access rules. After a
 * change the front end is told, if its windows are up. Registration also connects variable lookup
 * for message output and variable assignment for arith.
 */
#include "shell/var_cmds.h"

#include <cstring>
#include <span>

#include "shell/arith.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_desc.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"

namespace {

// ov_set, show_help and ov_alternates return -1 after mere printing when this is true, so there -1
// does not mean that something failed.
bool piped() {
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0;
}
bool windows_up() {
    return gui_windows_up();
}

// Only the two letters go: "unset" gives "set", but "un_hdr" gives "_hdr", which alias_list_of
// relies on.
std::string_view without_un(std::string_view word) {
    return word.starts_with("un") ? word.substr(2) : word;
}

// The arguments without the command name, as a view into argv that holds while argv is not
// resized. A negative argc counts as 0, and one larger than argv is cut to its size.
std::span<const Word> args_of(const strvec& argv, int argc) {
    size_t n = std::min(static_cast<size_t>(std::max(argc, 0)), argv.size());
    return n > 1 ? std::span<const Word>(argv).subspan(1, n - 1)
                 : std::span<const Word>();
}

void tell_windows_var(const char* name) {
    if (windows_up()) gui_var_changed(name);
}

void tell_windows_list(OptionListId list) {
    if (windows_up()) gui_option_list_changed(list);
}

int show_help(const std::string& topic) {
    if (topic == "all") {
        if (!gui_on_terminal()) {
            (void)gui_open_dialog("variables");
            return -1;
        }
        // The indexed form of print_var_help returns nothing past the last description, which is
        // what ends this loop.
        for (size_t i = 0;; ++i) {
            std::optional<std::string> text = print_var_help(i);
            if (!text) break;
            print("%s", text->c_str());
        }
    } else {
        print("%s", print_var_help(topic).c_str());
    }
    return piped() ? -1 : 0;
}

int unset_names(OptionListId list, std::span<const Word> names) {
    // A refusal is remembered but does not stop the loop, so later names are still tried. Refusals
    // met under "*" are not counted.
    bool refused = false;
    for (const std::string& name : names) {
        if (name == "*") {
            // Each option is tried once; those that stay are passed over.
            for (const std::string& n : option_list_vecs(list).names)
                (void)unset_var_checked(list, n);
            // One call with null stands for all the variables instead of a call for each name.
            if (list == OptionListId::set_options) tell_windows_var(nullptr);
            continue;
        }
        if (unset_var_checked(list, name) < 0) refused = true;
        if (list == OptionListId::set_options) tell_windows_var(name.c_str());
    }
    if (list != OptionListId::set_options) tell_windows_list(list);
    return refused ? -1 : 0;
}

// Stores the text of the piped messages in the variable named by the first argument; further
// arguments are not looked at. The caller must have made sure that argv[1] exists.
int set_piped(OptionListId list, const strvec& argv, msg_group* group) {
    if (list != OptionListId::set_options) {
        error_message(MSG_WARNING, CATMSG(27133), argv[0].c_str());
        return -1;
    }
    // The value comes from the pipe, so anything after an "=" is dropped: "x=5" names x.
    const std::string name = argv[1].substr(0, argv[1].find('='));
    std::string text;
    if (const VarHooks& h = var_hooks(); h.msg_group_text) {
        std::optional<std::string> t = h.msg_group_text(group);
        if (!t) return -1;
        text = std::move(*t);
    }
    // Empty text does not create a variable, but it does empty one that exists.
    if (text.empty() && !find_option(OptionListId::set_options, name)) return 0;
    return set_var_checked(name, "=", text) < 0 ? -1 : 0;
}

// The first letter after "un" decides: alias and expand give the address aliases, cmd and uncmd
// the command aliases. my_hdr and un_hdr ("_hdr" once stripped) fall through to the headers, as
// would any new command with another first letter.
OptionListId alias_list_of(std::string_view command) {
    std::string_view base = without_un(command);
    const char c = base.empty() ? '\0' : base[0];
    if (c == 'a' || c == 'e' || c == 'g') return OptionListId::alias_list;
    if (c == 'c') return OptionListId::cmd_list;
    return OptionListId::my_hdr_list;
}

bool has_blank(std::string_view word) {
    return word.find_first_of(" \t") != std::string_view::npos;
}

// The definition text: the words joined by blanks, the first blank, tab or
// "=" made the "=" between the name and its value.  In an address alias a
// value word holding blanks was quoted as one recipient ("Bob Baker
// <bob@example.test>"): it is set apart from its neighbours by ", ", so
// that it stays one recipient beside the others.
std::string definition_text(std::span<const Word> words, OptionListId list) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // The joint after a bare name is left plain, because its blank becomes the "=". The
            // words "grp", "a b" and "c" join as "grp a b, c" and end as "grp=a b, c".
            const bool value_before = i > 1 || words[0].find_first_of(" \t=") != std::string::npos;
            const bool apart = list == OptionListId::alias_list && value_before &&
                               (has_blank(words[i - 1]) || has_blank(words[i]));
            text += apart ? ", " : " ";
        }
        text += words[i];
    }
    // Only the first separator is replaced: "n a=b" becomes "n=a=b", with n as the name and "a=b"
    // as the value.
    size_t sep = text.find_first_of(" \t=");
    if (sep == std::string::npos) return text;
    text[sep] = '=';
    if (list == OptionListId::alias_list) {
        // Only the value is normalized; the name and its "=" are kept as they are.
        if (const VarHooks& h = var_hooks(); h.normalize_address_list)
            text = text.substr(0, sep + 1) + h.normalize_address_list(text.substr(sep + 1));
    }
    return text;
}

}  // namespace

int ov_set(int argc, strvec& argv, msg_group* group) {
    const std::string_view command = argv[0];
    const std::string_view base = without_un(command);
    const OptionListId list = base == "ignore"   ? OptionListId::ignore_list
                              : base == "retain" ? OptionListId::retain_list
                                                 : OptionListId::set_options;
    const bool unsetting = command.starts_with("un");
    std::span<const Word> args = args_of(argv, argc);

    // The "?" and "-" forms are recognized only in ordinary words, so a data word cannot ask for
    // them.
    if (list == OptionListId::set_options && !args.empty() && !is_data(args[0])) {
        if (!args[0].empty() && args[0][0] == '?') return show_help(args[0].substr(1));
        if (args[0] == "-" || args[0] == "--") {
            if (const VarHooks& h = var_hooks(); h.replace_positional)
                h.replace_positional(strvec(args.begin(), args.end()));
            return 0;
        }
    }
    if (unsetting) {
        if (args.empty()) {
            error_message(MSG_WARNING, CATMSG(27131), argv[0].c_str());
            return -1;
        }
        return unset_names(list, args);
    }
    if (args.empty()) {
        print_option_list(list);
        return piped() ? -1 : 0;
    }
    // This comes after the unset and listing cases, so those work in a pipe too, and set_piped can
    // count on a first argument.
    if (ov_engine().engine_flags & EF_INPUT_PIPED) return set_piped(list, argv, group);

    int r = set_checked(list, args);
    if (list == OptionListId::set_options) {
        // The windows are told even after a failure, because the assignments before the failing
        // one stay in force.
        for (const std::string& w : args) tell_windows_var(w.c_str());
    } else {
        tell_windows_list(list);
    }
    return r < 0 ? -1 : 0;
}

int ov_readonly(int argc, strvec& argv, msg_group*) {
    for (const std::string& name : args_of(argv, argc)) {
        VariableInfo* info = find_var_info(name);
        if (!info) {
            print(CATMSG(27358), argv[0].c_str(), name.c_str());
            return -1;
        }
        // The mark goes on the description, not on the option, so it holds whether or not the
        // variable is set. Names before an unknown one stay marked.
        info->flags |= VAR_READONLY;
    }
    return 0;
}

int ov_alternates(int argc, strvec& argv, msg_group*) {
    std::span<const Word> names = args_of(argv, argc);
    if (names.empty()) {
        strvec shown = alternates_readable();
        if (!shown.empty()) {
            for (const std::string& s : shown) gui_print("%s ", s.c_str());
            gui_print("\n");
        }
        return piped() ? -1 : 0;
    }
    strvec words(names.begin(), names.end());
    alternates_store(words);
    // An empty first word goes to alternates_store alone, and the variable keeps the text it had.
    if (!words[0].empty()) {
        // The variable records the names as given; storing it directly keeps
        // its side effect from building the list a second time.
        const std::string value = vec_join(words, " ");
        const char* name = var_name("alternates");
        if (Option* o = find_option(OptionListId::set_options, name))
            o->value = value;
        else
            option_list_add(OptionListId::set_options, name, value);
        tell_windows_var(name);
    }
    return 0;
}

int ov_alias(int argc, strvec& argv, msg_group*) {
    const std::string& command = argv[0];
    const OptionListId list = alias_list_of(command);
    const bool expand = command == "expand";
    std::span<const Word> args = args_of(argv, argc);

    if (expand) {
        if (args.empty()) {
            error_message(MSG_WARNING, CATMSG(27160));
            return -1;
        }
        const VarHooks& h = var_hooks();
        for (const std::string& name : args) {
            print("%s: ", name.c_str());
            if (h.expand_aliases) {
                if (std::optional<std::string> r = h.expand_aliases(name))
                    print("%s\n", r->c_str());
            }
        }
        return 0;
    }
    if (args.empty()) {
        print_option_list(list);
        return 0;
    }
    // A silent test: 1 as soon as one of the names is defined, 0 when none is.
    if (!is_data(args[0]) && args[0] == "-q") {
        for (const std::string& name : args.subspan(1))
            if (find_option(list, name)) return 1;
        return 0;
    }
    // This comes before the lookup below, so a header must be given with its colon even when it is
    // only to be shown.
    if (list == OptionListId::my_hdr_list && args[0].find(':') == std::string::npos) {
        error_message(MSG_WARNING, CATMSG(27161), args[0].c_str());
        return -1;
    }
    // Such a word would leave the name empty. A leading "=" passes here and is refused later by
    // parse_assignment.
    if (args[0].empty() || args[0][0] == ' ' || args[0][0] == '\t') {
        error_message(MSG_WARNING, CATMSG(27162), command.c_str());
        return -1;
    }
    // A single word without "=" asks for the definition instead of making one; the result is 1
    // when there is none.
    if (args.size() == 1 && args[0].find('=') == std::string::npos) {
        if (const Option* o = find_option(list, args[0])) {
            print("%s\n", o->value.c_str());
            return 0;
        }
        print(CATMSG(27163), args[0].c_str());
        return 1;
    }
    const std::string name = args[0].substr(0, args[0].find_first_of(" \t="));
    // name may be empty here when the word begins with "="; name[0] of an empty std::string is
    // then the null character, so the test is still defined.
    if (name == "builtin" || (list == OptionListId::cmd_list && name[0] == '\\')) {
        error_message(MSG_WARNING, CATMSG(27164), name.c_str());
        return -1;
    }
    // Text from a message never names a definition, and never becomes the
    // text of a command alias; in an address alias or a header it is data.
    bool any_data = false;
    for (const Word& w : args) any_data = any_data || is_data(w);
    if (any_data && list == OptionListId::cmd_list) {
        error_message(MSG_WARNING, CATMSG(36104), command.c_str());
        return -1;
    }
    // The "=" after the name must be the user's own as well: in "n=v" the data may begin at 2 or
    // later, while 1 is refused.
    if (is_data(args[0]) && args[0].data_at <= name.size()) {
        error_message(MSG_WARNING, CATMSG(36102), command.c_str());
        return -1;
    }
    Word definition = definition_text(args, list);
    if (any_data) {
        definition.kind = WordKind::data;
        // Joining the words lost their marks, so the boundary is set anew just after the "=". For
        // "n=text" it is 2, which lets parse_assignment accept the name, and the whole value is
        // stored as data even if only one word was.
        definition.data_at = std::min(definition.find('=') + 1, definition.size());
    }
    int r = option_assign(list, {definition});
    tell_windows_list(list);
    return r < 0 ? -1 : 0;
}

int ov_unalias(int argc, strvec& argv, msg_group*) {
    const std::string& command = argv[0];
    const OptionListId list = alias_list_of(command);
    std::span<const Word> names = args_of(argv, argc);
    if (names.empty()) {
        error_message(MSG_INFO, CATMSG(26529), command.c_str());
        return -1;
    }
    for (const std::string& name : names) {
        if (name == "*") {
            for (const std::string& n : option_list_vecs(list).names) (void)unset_var(list, n);
            continue;
        }
        // A name that could not be removed is reported only when warnings are on, and the result
        // stays 0 either way.
        if (!unset_var(list, name) && (ov_engine().engine_flags & EF_WARNING))
            error_message(MSG_INFO, CATMSG(27166), command.c_str(), name.c_str());
    }
    tell_windows_list(list);
    return 0;
}

namespace {

// The handlers find the command again from argv[0], so a new row for ov_set, ov_alias or
// ov_unalias must have a name that their list choice understands.
CommandEntry variable_rows[] = {
    {"set", ov_set, 0},           {"unset", ov_set, 0},
    {"ignore", ov_set, 0},        {"unignore", ov_set, 0},
    {"retain", ov_set, 0},        {"unretain", ov_set, 0},
    {"readonly", ov_readonly, 0}, {"alternates", ov_alternates, 0},
    {"alias", ov_alias, 0},       {"cmd", ov_alias, 0},
    {"expand", ov_alias, 0},      {"my_hdr", ov_alias, 0},
    {"unalias", ov_unalias, 0},   {"uncmd", ov_unalias, 0},
    {"un_hdr", ov_unalias, 0},
};

const char* variable_lookup(const char* name) {
    return name ? get_var(name) : nullptr;
}

// arith assigns through the store, checked as set checks.
bool arith_settable(const char* name) {
    // With an "=" in it, the name would be split by parse_assignment, and the part before the "="
    // would be assigned instead.
    if (!*name || std::strchr(name, '=')) {
        error_message(MSG_WARNING, CATMSG(26507), "arith");
        return false;
    }
    return check_var_access(OptionListId::set_options, name);
}

int arith_assign(const char* name, const char* value) {
    // No access check is made here; it belongs to arith_settable, the other half of the
    // ArithVarStore.
    return set_var(name, "=", value) < 0 ? -1 : 0;
}

}  // namespace

void register_variable_commands(const std::string& library_dir) {
    register_commands(variable_rows);
    msgout_set_var_lookup(variable_lookup);
    arith_set_var_store(ArithVarStore{arith_settable, arith_assign});
    // Without a library directory the commands still work, but no descriptions are loaded here,
    // and check_var_access accepts any variable that has none.
    if (library_dir.empty()) return;
    var_hooks().library_dir = library_dir;
    (void)load_var_descriptions(library_dir + "/" + var_file_name);
}
