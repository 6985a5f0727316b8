/*
 * Turns a variable's text into engine words, lists, flag bits, environment entries and hook calls.
 * Plain cases are rows of constant tables that follow_variable searches in turn, stopping at the
 * first match; variables with logic of their own are branches of set_side_effects and
 * unset_side_effects. Most results land in the one VarWords that var_words returns. The set step
 * works on the stored Option by reference, so a corrected text written to option.value is what the
 * variable holds afterwards.
 */
#include "shell/var_effects.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <optional>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"

namespace {

// A numeric variable bound to an engine word.  The number in the value is
// multiplied, then raised to the minimum and lowered to the maximum (0: no
// maximum).  Unset, the word takes `unset`; set without a value, `bare`.
struct VarBinding {
    const char* name;
    int32_t VarWords::*target;
    int32_t multiplier;
    int32_t minimum;
    int32_t maximum;
    int32_t unset;
    int32_t bare;
};

// With the pop_timeout row, "5" gives 5 * 60 = 300, "0" is raised to 60, an empty value gives 900
// and unsetting gives 0. The `unset` column repeats the member initialisers of VarWords, so a
// fresh state and an unset variable agree; change both together.
constexpr VarBinding var_bindings[] = {
    {var_name("pop_timeout"), &VarWords::pop_timeout, 60, 60, 0, 0, 900},
    {var_name("timeout"), &VarWords::timeout, 1, 1, 0, 30, 30},
    {var_name("intr_level"), &VarWords::intr_level, 1, 2, 0, -1, 10},
    {var_name("index_size"), &VarWords::index_size, 1, 0, 0, -1, 0},
    {var_name("expire_cache"), &VarWords::expire_cache, 1, 0, 0, 0, 0},
    {var_name("autosave_count"), &VarWords::autosave_count, 1, 5, 0, 100, 100},
};

// A text variable bound to an engine text, with its default.
struct VarTextBinding {
    const char* name;
    std::string VarWords::*target;
    const char* fallback;
};

constexpr VarTextBinding var_text_bindings[] = {
    {var_name("prompt"), &VarWords::prompt, "Msg %m of %t: "},
    {var_name("escape"), &VarWords::escape, "~"},
    {var_name("msg_separator"), &VarWords::msg_separator, "\1\1\1\1\n"},
};

// The bit is on while the variable is set; the value's text plays no part.
struct VarFlagBit {
    const char* name;
    uint32_t bit;
};

constexpr VarFlagBit var_flag_bits[] = {
    {var_name("warning"), EF_WARNING},
    {var_name("mil_time"), EF_MIL_TIME},
    {var_name("date_received"), EF_DATE_RECEIVED},
    {var_name("dot_lock"), EF_DOT_LOCK},
};

struct VarExport {
    const char* name;
    const char* env;
};

constexpr VarExport var_exports[] = {
    {var_name("realname"), "NAME"},
    {var_name("mailhost"), "MAILHOST"},
    {var_name("oynchost"), "OYNCHOST"},
};

template <typename Row, size_t N>
const Row* row_of(const Row (&rows)[N], std::string_view name) {
    for (const Row& r : rows)
        if (name == r.name) return &r;
    return nullptr;
}

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t saturating_mul(int64_t a, int64_t b) {
    int64_t r;
    // A product with a zero factor cannot overflow, so the signs of the two factors alone tell
    // which end to saturate to.
    if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? INT64_MIN : INT64_MAX;
    return r;
}

int32_t bound_value(const VarBinding& b, const char* value) {
    // `bare` and `unset` bypass the limits, which is how intr_level can be -1 when unset although
    // its minimum is 2.
    if (!value || !*value) return b.bare;
    int64_t v = saturating_mul(value_number(value), b.multiplier);
    v = std::max<int64_t>(v, b.minimum);
    if (b.maximum) v = std::min<int64_t>(v, b.maximum);
    return clamp32(v);
}

bool is_plain_file(const std::string& path) {
    struct stat sb {};
    // stat follows symbolic links, so a link to a regular file counts. A path that cannot be
    // examined is treated like a missing file.
    return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

std::string library_path(std::string_view file) {
    const std::string& dir = var_hooks().library_dir;
    if (dir.empty()) return std::string(file);
    return dir + "/" + std::string(file);
}

// The path through the expansion hook; the path as written without one.
std::optional<std::string> expanded(const std::string& path) {
    const VarHooks& h = var_hooks();
    if (!h.expand_path) return path;
    std::string error;
    // The reason for a failure is dropped here; callers see an empty result and fall back to the
    // library's file.
    return h.expand_path(path, error);
}

struct HelpFile {
    const char* variable;
    const char* env;
    const char* library_file;
    std::string VarWords::*target;
};

constexpr HelpFile help_files[] = {
    {var_name("gui_help"), "GUI_HELP", "tool.hlp", &VarWords::gui_help_file},
    {var_name("cmd_help"), "CMD_HELP", "command.hlp", &VarWords::cmd_help_file},
};

std::string help_file_source(const HelpFile& hf) {
    const char* env = std::getenv(hf.env);
    // An environment variable that is set but empty counts as absent.
    return (env && *env) ? std::string(env) : library_path(hf.library_file);
}

// A value given by the user is taken as written, neither expanded nor checked. Only an empty value
// starts the search: environment, then library, with the library path again when the file found is
// not a regular one. The result is written back, so the variable shows the file in use.
void help_file_set(const HelpFile& hf, Option& option) {
    std::string& target = var_words().*hf.target;
    if (!option.value.empty()) {
        target = option.value;
        return;
    }
    std::optional<std::string> path = expanded(help_file_source(hf));
    target = (path && is_plain_file(*path)) ? *path : library_path(hf.library_file);
    option.value = target;
}

void help_file_unset(const HelpFile& hf) {
    std::optional<std::string> path = expanded(help_file_source(hf));
    // Unlike help_file_set, the last resort is the bare file name, without the library directory.
    var_words().*hf.target = (path && is_plain_file(*path)) ? *path : std::string(hf.library_file);
}

int at_least(std::string_view value, int minimum) {
    return clamp32(std::max<int64_t>(value_number(value), minimum));
}

void folder_type_set(Option& option) {
    VarWords& w = var_words();
    if (ci_strcmp(option.value, "standard") == 0) {
        w.folder_type = 8;
    } else if (ci_strcmp(option.value, "delimited") == 0) {
        w.folder_type = 24;
    } else {
        error_message(MSG_WARNING, CATMSG(27123), option.value.c_str());
        // The rejected text is replaced by the name of the type still in force, so the variable
        // and w.folder_type keep saying the same thing.
        option.value = w.folder_type != 8 ? "delimited" : "standard";
    }
}

void complete_set(Option& option) {
    VarWords& w = var_words();
    if (option.value.empty()) option.value = "\\E\\CD";
    // The cut to 7 characters comes before the escapes are converted, so it limits the text as
    // written, not the number of keys.
    std::string keys = convert_escapes(std::string_view(option.value).substr(0, 7));
    // The cast keeps bytes above 127 positive: 0xE9 is stored as 233, whatever the sign of char. A
    // key that the text does not supply becomes 0.
    w.complete_key = keys.size() > 0 ? static_cast<unsigned char>(keys[0]) : 0;
    w.list_complete_key = keys.size() > 1 ? static_cast<unsigned char>(keys[1]) : 0;
}

// The retained headers follow show_hdrs: the list is emptied and refilled
// with the words of the value.  The words are stored as header names, never
// read as a command line.
void show_hdrs_follow(const char* value) {
    for (const Option* o : option_list_entries(OptionListId::retain_list))
        (void)unset_var(OptionListId::retain_list, std::string(o->name));
    // Null means the variable was unset, and the list stays empty. An empty value ends the same
    // way, since it yields no words to assign.
    if (!value) return;
    strvec words = vec_split(value, " \t", true);
    if (!words.empty()) (void)option_assign(OptionListId::retain_list, words);
}

// An address in path form: "<...>" stripped, "user@host" as "host!user" and
// "%" routes unfolded ("user%b@a" is "a!b!user").
std::string bang_form(std::string_view address) {
    size_t lt = address.find('<');
    if (lt != std::string_view::npos) {
        size_t gt = address.find('>', lt);
        // Without a closing ">" the count is npos, so everything after "<" is taken.
        address = address.substr(lt + 1, gt == std::string_view::npos ? gt : gt - lt - 1);
    }
    size_t at = address.rfind('@');
    if (at == std::string_view::npos) return std::string(address);
    std::string out(address.substr(at + 1));
    std::string_view local = address.substr(0, at);
    // Routes unfold from the right, because the last "%" names the host nearest the "@". For
    // "user%c%b@a", out grows from "a" to "a!b" to "a!b!c", local shrinks to "user", and the
    // result is "a!b!c!user".
    for (size_t p; (p = local.rfind('%')) != std::string_view::npos; local = local.substr(0, p)) {
        out += '!';
        out.append(local.substr(p + 1));
    }
    out += '!';
    out.append(local);
    return out;
}

}  // namespace

VarWords& var_words() {
    return ov_state<VarWords>();
}

int64_t value_number(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The index moves past the character only when it is a sign; a second sign then ends the
    // number at 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int d = text[i] - '0';
        // Tests before multiplying, so v * 10 + d cannot overflow. With v at 922337203685477580, a
        // digit 7 still fits and gives exactly INT64_MAX, while an 8 saturates.
        if (v > (INT64_MAX - d) / 10) {
            v = INT64_MAX;
            break;
        }
        v = v * 10 + d;
    }
    // v is never above INT64_MAX, so the negation cannot overflow; the lowest result is
    // -INT64_MAX.
    return negative ? -v : v;
}

int set_side_effects(Option& option) {
    const std::string& name = option.name;
    VarWords& w = var_words();
    for (const HelpFile& hf : help_files) {
        if (name == hf.variable) {
            help_file_set(hf, option);
            return 0;
        }
    }
    if (name == var_name("crt")) {
        // The windows size their own pages.
        if (gui_on_terminal()) w.crt_lines = at_least(option.value, 2);
    } else if (name == var_name("screen")) {
        w.screen_lines = at_least(option.value, 1);
    } else if (name == var_name("wrapcolumn")) {
        w.wrap_column = option.value.empty() ? 78 : at_least(option.value, 0);
        // The text is normalised to the number in use: "72abc" becomes "72", "-5" becomes "0" and
        // an empty value becomes "78".
        option.value = int_to_str(w.wrap_column);
    } else if (name == var_name("history")) {
        w.history_size = option.value.empty() ? 1 : clamp32(value_number(option.value));
        if (const VarHooks& h = var_hooks(); h.history_size) h.history_size(w.history_size);
    } else if (name == "show_hdrs") {
        show_hdrs_follow(option.value.c_str());
    } else if (name == var_name("known_hosts")) {
        w.known_hosts_list = vec_split(option.value, ", ", true);
    } else if (name == var_name("hostname")) {
        w.host_names = vec_split(option.value, ", ", true);
    } else if (name == var_name("folder_type")) {
        folder_type_set(option);
    } else if (name == var_name("complete")) {
        complete_set(option);
    } else if (name == var_name("alternates")) {
        strvec words = vec_split(option.value, " \t,", true);
        // A value made only of separators leaves both the text and the stored list as they were.
        if (!words.empty()) {
            option.value = vec_join(words, " ");
            alternates_store(words);
        }
    }
    return 0;
}

// Runs while the variable is still set. The refusal for "connected" comes before any engine state
// is touched, so returning false leaves nothing to undo.
bool unset_side_effects(std::string_view name) {
    VarWords& w = var_words();
    EngineState& st = ov_engine();
    for (const HelpFile& hf : help_files) {
        if (name == hf.variable) {
            help_file_unset(hf);
            return true;
        }
    }
    if (name == var_name("crt")) {
        w.crt_lines = 18;
    } else if (name == var_name("screen")) {
        w.screen_lines = 18;
    } else if (name == var_name("wrapcolumn")) {
        w.wrap_column = 0;
    } else if (name == var_name("history")) {
        w.history_size = 1;
        if (const VarHooks& h = var_hooks(); h.history_size) h.history_size(w.history_size);
    } else if (name == var_name("folder_type")) {
        w.folder_type = 8;
    } else if (name == var_name("complete")) {
        w.complete_key = 0;
        w.list_complete_key = 0;
    } else if (name == "show_hdrs") {
        show_hdrs_follow(nullptr);
    } else if (name == var_name("known_hosts")) {
        w.known_hosts_list.clear();
    } else if (name == var_name("hostname")) {
        w.host_names.clear();
    } else if (name == var_name("alternates")) {
        w.alternates_list.clear();
    } else if (name == var_name("edit_hdrs")) {
        if (st.engine_flags & EF_COMPOSE_MODE) print(CATMSG(27130), var_name("edit_hdrs"));
    } else if (name == var_name("connected")) {
        const char* verify = get_var(var_name("verify"));
        if (verify && word_in_list("disconnect", verify, " \t,") &&
            ask_confirm(3, CATMSG(27412)) == 4)
            return false;
    }
    return true;
}

void follow_variable(std::string_view name, int event, const char* value) {
    VarWords& w = var_words();
    const bool set = event == 1;
    if (const VarBinding* b = row_of(var_bindings, name)) {
        // `->` binds tighter than `.*`, so this selects the member of w that b->target points to.
        w.*b->target = set ? bound_value(*b, value) : b->unset;
        return;
    }
    if (const VarTextBinding* t = row_of(var_text_bindings, name)) {
        // A variable set to an empty text keeps that empty text; only a null value or unsetting
        // brings the default back.
        w.*t->target = (set && value) ? value : t->fallback;
        return;
    }
    if (const VarFlagBit* f = row_of(var_flag_bits, name)) {
        if (set)
            ov_engine().engine_flags |= f->bit;
        else
            ov_engine().engine_flags &= ~f->bit;
        return;
    }
    if (const VarExport* e = row_of(var_exports, name)) {
        // An empty value removes the environment entry instead of exporting an empty string.
        if (set && value && *value)
            (void)set_env(e->env, value);
        else
            (void)unset_env(e->env);
        return;
    }
    const VarHooks& h = var_hooks();
    if (name == var_name("summary_fmt")) {
        // A fresh VarWords supplies the default, so its text is kept in one place, the member
        // initialiser.
        w.summary_fmt = (set && value) ? value : VarWords().summary_fmt;
    } else if (name == var_name("hidden") || name == var_name("show_deleted")) {
        if (h.clear_hidden_marks) h.clear_hidden_marks();
    } else if (name == var_name("function_help")) {
        // Unset (or set empty) leaves the file in use.
        if (set && value && *value) w.function_help_file = value;
    } else if (name == var_name("textpart_charset")) {
        if (h.textpart_charset) h.textpart_charset(set ? value : nullptr);
    } else if (name == var_name("connected")) {
        // Coming on line sends what was queued while off line, at the next
        // mail check.
        if (set) mail_check_clock().flush_wanted = true;
    }
}

// With login "ann", the name "host" becomes "host!ann" and is stored as "nna!tsoh"; "bob@host"
// becomes "host!bob" and is stored as "bob!tsoh". The new list is built aside and replaces the old
// one whole.
void alternates_store(const strvec& names) {
    const std::string login = var_login_name();
    strvec stored;
    stored.reserve(names.size());
    for (const std::string& n : names) {
        if (n.empty()) continue;
        if (n[0] == '*')
            stored.push_back(n);
        else if (n[0] == '!')
            stored.push_back(reverse_string(std::string_view(n).substr(1)));
        else if (n.find('@') != std::string::npos)
            stored.push_back(reverse_string(bang_form(n)));
        else
            stored.push_back(reverse_string(std::string(n).append("!").append(login)));
    }
    var_words().alternates_list = std::move(stored);
}

// Undoes the reversal of alternates_store. With login "ann", "nna!tsoh" reads back as "host", and
// "bob!tsoh" as "!host!bob". The leading "!" marks a full path, so alternates_store given that
// name would reverse it without adding the login.
strvec alternates_readable() {
    const std::string login = var_login_name();
    strvec out;
    for (const std::string& entry : var_words().alternates_list) {
        if (!entry.empty() && entry[0] == '*') {
            out.push_back(entry);
            continue;
        }
        std::string text = reverse_string(entry);
        size_t bang = text.rfind('!');
        if (bang != std::string::npos &&
            ci_strcmp(std::string_view(text).substr(bang + 1), login) == 0)
            out.push_back(text.substr(0, bang));
        else
            out.push_back("!" + text);
    }
    return out;
}
