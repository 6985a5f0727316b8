/*
 * Turns assignment words into changes of an option list. assign_words parses one assignment at a
 * time and passes it to add_option, which works out the new text for the mode and ends in store or
 * unset_var. For set_options those two run the side effects first and announce the change
 * afterwards, so a refused value is never announced as set. Access rules apply only on the checked
 * entry points; option_assign, set_var, add_option and unset_var do not consult them.
 */
#include "shell/var_assign.h"

#include <cstdlib>
#include <vector>

#include "general/callback.h"
#include "general/ov_strings.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/var_desc.h"
#include "shell/var_effects.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"

namespace {

// Names that setting replaces by the variable they stand for: rows whose
// synonym the table records, and the help files of other window systems.
constexpr const char* replaced_rows[] = {
    var_name("tool_help"), var_name("filec"),   var_name("hdr_format"), var_name("title"),
    var_name("crt_win"),   var_name("msg_win"), var_name("screen_win"),
};
constexpr const char* foreign_help_names[] = {"motif_help", "olit_help", "vesk_help"};

// The result of find_var_entry is used without a test, so each name in replaced_rows must have a
// row in the variable table.
std::string_view set_name_of(std::string_view name) {
    for (const char* r : replaced_rows)
        if (name == r) return var_synonym(*find_var_entry(r)).name;
    for (const char* f : foreign_help_names)
        if (name == f) return var_name("gui_help");
    return name;
}

// One assignment parsed from the words.
struct Assignment {
    // The name and value are views into the words given to assign_words, and hold only while those
    // words stay unchanged.
    std::string_view name;
    std::string_view value;
    bool data = false;  // the value is data
    int mode = 0;
    size_t next = 0;  // where the rest begins
};

// The text of a word that is the user's own: all of an ordinary word, the
// part before the data of a data word.
std::string_view own_text(const Word& w) {
    // For the data word "subject=Hello" with data_at 8 this is "subject=", so an "=" inside the
    // data is never taken for the separator.
    return is_data(w) ? std::string_view(w).substr(0, std::min(w.data_at, w.size()))
                      : std::string_view(w);
}

bool is_operator(const Word& w) {
    return !is_data(w) && (w == "=" || w == "+=" || w == "-=");
}

// Three shapes take a value: "a=1" uses one word, "a=" "1" two, and "a" "+=" "1" three. When the
// words run out before the value, it stays empty and next is held at the end of argv.
std::optional<Assignment> parse_assignment(std::span<const Word> argv, size_t i) {
    Assignment a;
    const Word& word = argv[i];
    const std::string_view own = own_text(word);
    size_t eq = own.find('=');
    if (eq != std::string::npos) {
        if (eq == 0) {
            error_message(MSG_WARNING, CATMSG(27127), word.c_str());
            return std::nullopt;
        }
        a.name = own.substr(0, eq);
        if (eq + 1 < word.size()) {
            a.value = std::string_view(word).substr(eq + 1);
            a.data = is_data(word);
            a.next = i + 1;
        } else {
            if (i + 1 < argv.size()) {
                a.value = argv[i + 1];
                a.data = is_data(argv[i + 1]);
            }
            a.next = std::min(i + 2, argv.size());
        }
        return a;
    }
    if (is_data(word)) {
        error_message(MSG_WARNING, CATMSG(36102), word.c_str());
        return std::nullopt;
    }
    a.name = word;
    if (i + 1 < argv.size()) {
        const Word& op = argv[i + 1];
        if (is_operator(op)) {
            a.mode = op == "+=" ? 1 : op == "-=" ? -1 : 0;
            if (i + 2 < argv.size()) {
                a.value = argv[i + 2];
                a.data = is_data(argv[i + 2]);
            }
            a.next = std::min(i + 3, argv.size());
            return a;
        }
    }
    a.next = i + 1;
    return a;
}

int assign_words(OptionListId list, std::span<const Word> argv, bool checked) {
    if (argv.empty()) return 1;
    const bool vars = list == OptionListId::set_options;
    int result = 0;
    // Each pass moves on by Assignment::next, which is always beyond i, so the loop ends.
    for (size_t i = 0; i < argv.size();) {
        std::optional<Assignment> a = parse_assignment(argv, i);
        if (!a) return -1;
        if (checked && !check_var_access(list, a->name)) return -1;
        std::string_view name = vars ? set_name_of(a->name) : a->name;
        if (vars && name == "compose_state") {
            if (const VarHooks& h = var_hooks(); h.compose_state)
                h.compose_state(a->value, a->mode);
            return 0;
        }
        if (vars && magic_var_value(name)) {
            const std::string n(name);
            error_message(MSG_WARNING, CATMSG(27128), n.c_str());
            return -1;
        }
        // The words may change under the side effects of a store; keep the
        // parts of this assignment.
        const std::string n(name), v(a->value);
        if (add_option(list, n, v, a->mode, a->data) < 0) return -1;
        // Only the last assignment decides the result: "a += x b = y" gives 0.
        result = a->mode == 1 ? 1 : 0;
        i = a->next;
    }
    return result;
}

bool is_multi(const VariableInfo* info) {
    return info && (info->flags & (VAR_MULTIVALUE | VAR_SINGLEVALUE));
}

// Stores `value` under `name`, then runs the side effects and callbacks.
int store(OptionListId list, const std::string& name, std::string value, bool data) {
    Option* o = find_option(list, name);
    if (o)
        o->value = std::move(value);
    else
        o = &option_list_add(list, name, value);
    o->data = data;
    // The other lists have no side effects or callbacks, so a store to them cannot fail.
    if (list != OptionListId::set_options) return 0;
    // The old value is already overwritten here. A refused value therefore takes the variable out,
    // unless unset_side_effects keeps it; the earlier value does not come back.
    if (set_side_effects(*o) < 0) {
        (void)unset_var(list, name);
        return -1;
    }
    // The callbacks see the value as the side effects left it.
    const std::string now = o->value;
    // Both calls get the copy, which stays valid even if one of them changes or removes this
    // option; o is not used after this point.
    follow_variable(name, 1, now.c_str());
    call_callbacks(name.c_str(), CB_VARIABLE, 1, const_cast<char*>(now.c_str()));
    return 0;
}

}  // namespace

int option_assign(OptionListId list, std::span<const Word> argv) {
    return assign_words(list, argv, false);
}

int option_assign(OptionListId list, std::initializer_list<Word> argv) {
    return assign_words(list, std::span<const Word>(argv.begin(), argv.size()), false);
}

int set_checked(OptionListId list, std::span<const Word> argv) {
    return assign_words(list, argv, true);
}

int add_option(OptionListId list, std::string_view name_in, std::string_view value, int mode,
               bool data) {
    const std::string name(name_in);
    const bool vars = list == OptionListId::set_options;
    const VariableInfo* info = nullptr;
    if (mode != 0) {
        // A plain replacement needs no description. In the other lists info stays null, so "+="
        // appends text and "-=" is refused.
        if (vars) info = find_var_info(name);
        if (info && (info->flags & VAR_SINGLEVALUE) && mode > 0) mode = 0;
        if (mode < 0 && !is_multi(info)) {
            error_message(MSG_WARNING, CATMSG(27126), name.c_str());
            return -1;
        }
    }
    if (mode == 0) return store(list, name, std::string(value), data);

    Option* o = find_option(list, name);
    // Adding to an absent name stores the value as given, without splitting it; removing from one
    // is no error.
    if (!o) return mode > 0 ? store(list, name, std::string(value), data) : 0;
    if (value.empty()) return 0;
    // The data mark stays through additions and removals once it is set. The word named in a
    // removal does not bring it in, because none of its text is stored.
    const bool now_data = o->data || (data && mode > 0);
    if (!is_multi(info)) return store(list, name, o->value + std::string(value), now_data);

    // With "a, b" stored, adding "c" gives "a,b,c", and removing "B" gives "a".
    strvec words = vec_split(o->value, ", \t", true);
    // A value that holds no words, such as an empty one, makes a removal fail, while an addition
    // goes on with the empty list.
    if (words.empty() && mode < 0) return -1;
    auto it = std::find_if(words.begin(), words.end(),
                           [&](const std::string& w) { return ci_strcmp(w, value) == 0; });
    if (mode > 0) {
        // A word already there ends the call before store, so no side effects or callbacks run.
        if (it != words.end()) return 0;
        words.emplace_back(value);
    } else {
        if (it == words.end()) return 0;
        words.erase(it);
        if (words.empty()) {
            (void)unset_var(list, name);
            return 0;
        }
    }
    return store(list, name, vec_join(words, ","), now_data);
}

int set_var(std::string_view name, std::string_view op, std::optional<std::string_view> value) {
    if (name.empty()) return -1;
    // Without a value op is not used, and the name goes through the parser as a single word.
    if (!value) return option_assign(OptionListId::set_options, {std::string(name)});
    return option_assign(OptionListId::set_options,
                         {std::string(name), std::string(op), std::string(*value)});
}

int set_data_var(std::string_view name, std::string_view value) {
    if (name.empty()) return -1;
    return option_assign(OptionListId::set_options,
                         {Word(std::string(name)), Word("="), data_word(std::string(value))});
}

int set_var_num(std::string_view name, std::string_view op, long number) {
    return set_var(name, op, int_to_str(number));
}

int set_var_checked(std::string_view name, std::string_view op,
                    std::optional<std::string_view> value) {
    if (!check_var_access(OptionListId::set_options, name)) return -1;
    return set_var(name, op, value);
}

int unset_var(OptionListId list, std::string_view name_in) {
    if (name_in.empty() || option_list_size(list) == 0) return 0;
    // The caller's view may point into the option being removed, and the name is still needed for
    // the callbacks afterwards.
    const std::string name(name_in);
    if (!find_option(list, name)) return 0;
    const bool vars = list == OptionListId::set_options;
    // The side effects run while the option is still in the list, because they may refuse the
    // removal; the callbacks come only once it is gone.
    if (vars && !unset_side_effects(name)) return 0;
    if (!option_remove(list, name)) return 0;
    if (vars) {
        follow_variable(name, 2, nullptr);
        call_callbacks(name.c_str(), CB_VARIABLE, 2, nullptr);
    }
    return 1;
}

int unset_var_checked(OptionListId list, std::string_view name) {
    VariableInfo* info = nullptr;
    if (!check_var_access(list, name, &info)) return -1;
    // The default goes back through option_assign, so its side effects and callbacks run as for
    // any other set.
    if (info && (info->flags & VAR_PERMANENT) && info->default_value) {
        const std::string def = *info->default_value;
        (void)option_assign(list, {std::string(name), "=", def});
        return 1;
    }
    return unset_var(list, name);
}

bool check_var_access(OptionListId list, std::string_view name, VariableInfo** info_out) {
    if (list != OptionListId::set_options) return true;
    name = name.substr(0, name.find('='));
    VariableInfo* info = find_var_info(name);
    if (!info) return true;
    // Written only when a description is found, so the caller must set its pointer to null
    // beforehand, as unset_var_checked does.
    if (info_out) *info_out = info;
    const EngineState& st = ov_engine();
    const bool refused = (info->flags & VAR_READONLY) ||
                         ((info->flags & VAR_ADMIN) && !(st.engine_flags & EF_PRIVILEGED));
    if (!refused) return true;
    if (st.engine_flags & EF_WARNING) {
        const std::string n(name);
        error_message(MSG_WARNING, CATMSG(27357), n.c_str());
    }
    return false;
}

int set_env(std::string_view name, std::string_view value) {
    if (name.empty()) return -1;
    // The copies give setenv the terminating null that a string_view need not have; the last
    // argument replaces an existing value.
    return ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0 ? 0 : -1;
}

int unset_env(std::string_view name) {
    if (name.empty()) return -1;
    return ::unsetenv(std::string(name).c_str()) == 0 ? 0 : -1;
}
