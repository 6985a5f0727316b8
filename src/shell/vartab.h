#pragma once
// The built-in variable table: one row for every variable the engine knows,
// with its kind and the interfaces it applies to, and for a few names the
// variable the name stands for.
//
// The rows are data, fixed at compile time, and hold the one written form of
// every built-in variable name.  Code names a variable through var_name(),
// which refuses at compile time a name that has no row.  The run-time
// descriptions of the same variables (defaults, choices, help) come from the
// library file "variable" (shell/var_desc.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

// Kind and interface bits of a variable.  The attribute words of the
// library file "variable" set the same bits, except the two marks, which
// only the table carries and nothing here reads.
enum : uint32_t {
    VAR_TTY = 0x1,             // the line-mode interface
    VAR_FULLSCREEN = 0x2,      // the full-screen character interface
    VAR_GUI = 0x4,             // the windowed interface
    VAR_READONLY = 0x8,        // cannot be set with "set"
    VAR_BOOLEAN = 0x10,        // set or unset, no value
    VAR_STRING = 0x20,         // takes a text
    VAR_MULTIVALUE = 0x40,     // a list of words; += and -= add and remove words
    VAR_NUMERIC = 0x80,        // takes a number
    VAR_PERMANENT = 0x100,     // unsetting restores its default
    VAR_MARK_200 = 0x200,      // attach_types, cdpath, templates
    VAR_MARK_400 = 0x400,      // autodisplay, fignore, hostname and six more
    VAR_VESK = 0x1000,         // the small character-terminal edition
    VAR_SINGLEVALUE = 0x2000,  // one word out of a list of choices
    VAR_ADMIN = 0x4000,        // may be set only while the engine is privileged
    VAR_MAC = 0x8000,          // the Macintosh interface
    VAR_MSWINDOWS = 0x10000,   // the Windows interface
};

// The three interfaces most variables apply to.
inline constexpr uint32_t VAR_EVERY_UI = VAR_TTY | VAR_FULLSCREEN | VAR_GUI;

struct VariableEntry {
    const char* name;
    uint32_t flags;
    // The variable this name stands for, or null.
    const char* synonym = nullptr;
};

inline constexpr VariableEntry variable_table[] = {
    {"address_book", VAR_EVERY_UI | VAR_STRING},
    {"address_cache", VAR_EVERY_UI | VAR_BOOLEAN | VAR_MULTIVALUE},
    {"address_check", VAR_EVERY_UI | VAR_BOOLEAN | VAR_MULTIVALUE},
    {"address_filter", VAR_EVERY_UI | VAR_STRING},
    {"address_sort", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"afterlife", VAR_EVERY_UI | VAR_NUMERIC},
    {"alternates", VAR_EVERY_UI | VAR_BOOLEAN},
    {"alternate_compose", VAR_BOOLEAN | VAR_MSWINDOWS},
    {"alternate_message", VAR_BOOLEAN | VAR_MSWINDOWS},
    {"alwaysexpand", VAR_EVERY_UI | VAR_BOOLEAN},
    {"alwaysignore", VAR_EVERY_UI | VAR_BOOLEAN | VAR_MULTIVALUE},
    {"always_send_spooled", VAR_BOOLEAN | VAR_MSWINDOWS},
    {"always_show_taskm", VAR_BOOLEAN | VAR_MSWINDOWS},
    {"always_sort", VAR_EVERY_UI | VAR_BOOLEAN},
    {"ask", VAR_EVERY_UI | VAR_BOOLEAN},
    {"askbcc", VAR_EVERY_UI | VAR_BOOLEAN},
    {"askcc", VAR_EVERY_UI | VAR_BOOLEAN},
    {"asksub", VAR_EVERY_UI | VAR_BOOLEAN, "ask"},
    {"attach_label", VAR_GUI | VAR_SINGLEVALUE},
    {"attach_prune_size", VAR_GUI | VAR_NUMERIC},
    {"attach_types", VAR_EVERY_UI | VAR_STRING | VAR_MARK_200},
    {"auto_route", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"autoclear", VAR_GUI | VAR_BOOLEAN},
    {"autodismiss", VAR_GUI | VAR_MULTIVALUE},
    {"autodisplay", VAR_EVERY_UI | VAR_STRING | VAR_MARK_400},
    {"autoedit", VAR_EVERY_UI | VAR_BOOLEAN | VAR_MULTIVALUE},
    {"autoformat", VAR_GUI | VAR_MULTIVALUE},
    {"autoiconify", VAR_GUI | VAR_MULTIVALUE},
    {"autoinclude", VAR_EVERY_UI | VAR_BOOLEAN},
    {"autopinup", VAR_GUI | VAR_MULTIVALUE},
    {"autoprint", VAR_EVERY_UI | VAR_BOOLEAN},
    {"autosave_count", VAR_GUI | VAR_NUMERIC},
    {"autosend", VAR_GUI | VAR_BOOLEAN},
    {"autosign", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"autosign2", VAR_EVERY_UI | VAR_STRING},
    {"autotyper", VAR_EVERY_UI | VAR_STRING},
    {"baud", VAR_GUI | VAR_NUMERIC},
    {"blink_time", VAR_GUI | VAR_NUMERIC},
    {"bridge_scripts", VAR_GUI | VAR_BOOLEAN},
    {"cdpath", VAR_EVERY_UI | VAR_STRING | VAR_MARK_200},
    {"child", VAR_EVERY_UI | VAR_NUMERIC},
    {"cmd_help", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"colors_db", VAR_GUI | VAR_STRING},
    {"comp_attach_label", VAR_TTY | VAR_GUI | VAR_SINGLEVALUE},
    {"comp_status_bar_fmt", VAR_GUI | VAR_STRING},
    {"complete", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"compose_lines", VAR_GUI | VAR_NUMERIC | VAR_PERMANENT},
    {"compose_panes", VAR_GUI | VAR_MULTIVALUE},
    {"connected", VAR_EVERY_UI | VAR_BOOLEAN},
    {"connect_type", VAR_EVERY_UI | VAR_SINGLEVALUE},
    {"crt", VAR_EVERY_UI | VAR_NUMERIC | VAR_PERMANENT},
    {"crt_win", VAR_GUI | VAR_NUMERIC | VAR_PERMANENT, "message_lines"},
    {"cwd", VAR_EVERY_UI | VAR_READONLY | VAR_STRING},
    {"date_received", VAR_EVERY_UI | VAR_BOOLEAN},
    {"dead", VAR_EVERY_UI | VAR_STRING},
    {"deletesave", VAR_EVERY_UI | VAR_BOOLEAN},
    {"detach_dir", VAR_EVERY_UI | VAR_STRING},
    {"display_headers", VAR_GUI | VAR_SINGLEVALUE},
    {"domain_route", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"dot", VAR_TTY | VAR_FULLSCREEN | VAR_BOOLEAN},
    {"dot_lock", VAR_EVERY_UI | VAR_BOOLEAN},
    {"edit_hdrs", VAR_EVERY_UI | VAR_BOOLEAN},
    {"editor", VAR_EVERY_UI | VAR_STRING},
    {"escape", VAR_TTY | VAR_FULLSCREEN | VAR_STRING},
    {"exit_saveopts", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"expire_cache", VAR_TTY | VAR_FULLSCREEN | VAR_STRING},
    {"ext_summary_fmt", VAR_STRING | VAR_PERMANENT | VAR_MSWINDOWS},
    {"fetch_timeout", VAR_EVERY_UI | VAR_NUMERIC},
    {"fignore", VAR_EVERY_UI | VAR_STRING | VAR_MARK_400},
    {"filec", VAR_EVERY_UI | VAR_BOOLEAN, "complete"},
    {"filelist_fmt", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"file_test", VAR_EVERY_UI | VAR_STRING},
    {"first_part_primary", VAR_TTY | VAR_GUI | VAR_BOOLEAN},
    {"fkeylabels", VAR_GUI | VAR_BOOLEAN},
    {"folder", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"folder_title", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"folder_type", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"fonts_db", VAR_GUI | VAR_STRING},
    {"fortunates", VAR_EVERY_UI | VAR_STRING | VAR_MARK_400},
    {"fortune", VAR_EVERY_UI | VAR_STRING},
    {"fullscreen_help", VAR_TTY | VAR_FULLSCREEN | VAR_BOOLEAN | VAR_STRING | VAR_MARK_400},
    {"function_help", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"gui_help", VAR_GUI | VAR_STRING | VAR_PERMANENT},
    {"hangup", VAR_EVERY_UI | VAR_BOOLEAN},
    {"hdr_format", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT, "summary_fmt"},
    {"hidden", VAR_GUI | VAR_MULTIVALUE},
    {"history", VAR_TTY | VAR_FULLSCREEN | VAR_NUMERIC},
    {"hold", VAR_EVERY_UI | VAR_BOOLEAN},
    {"home", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"hostname", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT | VAR_MARK_400},
    {"ignore_bang", VAR_TTY | VAR_FULLSCREEN | VAR_BOOLEAN},
    {"ignoreeof", VAR_TTY | VAR_FULLSCREEN | VAR_BOOLEAN | VAR_STRING},
    {"in_reply_to", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"indent_str", VAR_EVERY_UI | VAR_STRING},
    {"index_dir", VAR_EVERY_UI | VAR_STRING},
    {"index_size", VAR_EVERY_UI | VAR_BOOLEAN | VAR_NUMERIC},
    {"intr_level", VAR_EVERY_UI | VAR_NUMERIC},
    {"ispeller", VAR_EVERY_UI | VAR_STRING | VAR_VESK},
    {"keepsave", VAR_EVERY_UI | VAR_BOOLEAN},
    {"known_hosts", VAR_EVERY_UI | VAR_STRING | VAR_MARK_400},
    {"layout_db", VAR_GUI | VAR_STRING},
    {"logfile", VAR_EVERY_UI | VAR_STRING},
    {"lookup_file", VAR_EVERY_UI | VAR_STRING},
    {"lookup_host_ip", VAR_EVERY_UI | VAR_STRING},
    {"lookup_max", VAR_EVERY_UI | VAR_NUMERIC},
    {"lookup_mode", VAR_EVERY_UI | VAR_MULTIVALUE},
    {"lookup_sep", VAR_EVERY_UI | VAR_STRING},
    {"lookup_service", VAR_EVERY_UI | VAR_STRING},
    {"mailhost", VAR_EVERY_UI | VAR_STRING},
    {"mail_icon", VAR_GUI | VAR_STRING},
    {"mail_queue", VAR_EVERY_UI | VAR_STRING},
    {"mailbox_name", VAR_GUI | VAR_STRING},
    {"main_folder_title", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"main_panes", VAR_GUI | VAR_MULTIVALUE},
    {"main_status_bar_fmt", VAR_GUI | VAR_STRING},
    {"mbox", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"message_field", VAR_GUI | VAR_MULTIVALUE},
    {"message_lines", VAR_GUI | VAR_NUMERIC | VAR_PERMANENT},
    {"message_panes", VAR_GUI | VAR_MULTIVALUE},
    {"metoo", VAR_EVERY_UI | VAR_BOOLEAN},
    {"mil_time", VAR_EVERY_UI | VAR_BOOLEAN},
    {"msg_attach_label", VAR_TTY | VAR_GUI | VAR_SINGLEVALUE},
    {"msg_separator", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"msg_status_bar_fmt", VAR_GUI | VAR_STRING},
    {"msg_win", VAR_GUI | VAR_NUMERIC | VAR_PERMANENT, "compose_lines"},
    {"msg_win_hdr_fmt", VAR_GUI | VAR_STRING},
    {"name", VAR_EVERY_UI | VAR_STRING, "realname"},
    {"newline", VAR_TTY | VAR_STRING},
    {"newmail_icon", VAR_GUI | VAR_STRING},
    {"newmail_scroll", VAR_GUI | VAR_BOOLEAN},
    {"no_expand", VAR_EVERY_UI | VAR_BOOLEAN},
    {"no_hdrs", VAR_EVERY_UI | VAR_BOOLEAN},
    {"no_reverse", VAR_TTY | VAR_FULLSCREEN | VAR_BOOLEAN | VAR_VESK},
    {"nonobang", VAR_TTY | VAR_FULLSCREEN | VAR_BOOLEAN},
    {"nosave", VAR_EVERY_UI | VAR_BOOLEAN},
    {"organization", VAR_READONLY | VAR_MSWINDOWS},
    {"output", VAR_EVERY_UI | VAR_READONLY | VAR_STRING},
    {"pager", VAR_TTY | VAR_FULLSCREEN | VAR_STRING},
    {"picky_mta", VAR_EVERY_UI | VAR_BOOLEAN | VAR_MULTIVALUE},
    {"pop_ca_file", VAR_EVERY_UI | VAR_STRING},
    {"pop_max_message", VAR_EVERY_UI | VAR_NUMERIC},
    {"pop_options", VAR_EVERY_UI | VAR_MULTIVALUE},
    {"pop_timeout", VAR_EVERY_UI | VAR_NUMERIC},
    {"pop_tls_insecure", VAR_EVERY_UI | VAR_BOOLEAN},
    {"pop_user", VAR_EVERY_UI | VAR_STRING},
    {"post_indent_str", VAR_EVERY_UI | VAR_STRING},
    {"pre_indent_str", VAR_EVERY_UI | VAR_STRING},
    {"presign", VAR_EVERY_UI | VAR_STRING},
    {"print_cmd", VAR_EVERY_UI | VAR_STRING},
    {"printer", VAR_EVERY_UI | VAR_STRING | VAR_MARK_400},
    {"printer_opt", VAR_EVERY_UI | VAR_STRING},
    {"prompt", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"quiet", VAR_EVERY_UI | VAR_BOOLEAN | VAR_MULTIVALUE},
    {"realname", VAR_EVERY_UI | VAR_STRING},
    {"record", VAR_EVERY_UI | VAR_STRING},
    {"record_control", VAR_EVERY_UI | VAR_MULTIVALUE},
    {"record_max", VAR_EVERY_UI | VAR_NUMERIC},
    {"record_users", VAR_EVERY_UI | VAR_BOOLEAN},
    {"recursive", VAR_EVERY_UI | VAR_BOOLEAN},
    {"reply_to_hdr", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING | VAR_MARK_400},
    {"save_empty", VAR_EVERY_UI | VAR_BOOLEAN},
    {"screen", VAR_EVERY_UI | VAR_NUMERIC | VAR_PERMANENT},
    {"screen_win", VAR_GUI | VAR_NUMERIC, "summary_lines"},
    {"scrollpct", VAR_BOOLEAN | VAR_VESK},
    {"sendmail", VAR_EVERY_UI | VAR_STRING},
    {"shell", VAR_EVERY_UI | VAR_STRING},
    {"show_deleted", VAR_EVERY_UI | VAR_BOOLEAN},
    {"SMTPHOST", VAR_EVERY_UI | VAR_STRING},
    {"smtp_ca_file", VAR_EVERY_UI | VAR_STRING},
    {"smtp_tls_insecure", VAR_EVERY_UI | VAR_BOOLEAN},
    {"smtp_user", VAR_EVERY_UI | VAR_STRING},
    {"sort", VAR_EVERY_UI | VAR_BOOLEAN | VAR_STRING},
    {"speller", VAR_GUI | VAR_STRING},
    {"squeeze", VAR_EVERY_UI | VAR_BOOLEAN},
    {"status", VAR_EVERY_UI | VAR_READONLY | VAR_NUMERIC},
    {"status_bar_fmt", VAR_GUI | VAR_STRING},
    {"summary_fmt", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"summary_lines", VAR_GUI | VAR_NUMERIC},
    {"templates", VAR_EVERY_UI | VAR_STRING | VAR_MARK_200},
    {"textpart_charset", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"thisfolder", VAR_EVERY_UI | VAR_READONLY | VAR_STRING},
    {"timeout", VAR_GUI | VAR_NUMERIC},
    {"title", VAR_EVERY_UI | VAR_STRING, "folder_title"},
    {"tmpdir", VAR_EVERY_UI | VAR_STRING | VAR_PERMANENT},
    {"tombfile", VAR_EVERY_UI | VAR_STRING},
    {"tool_help", VAR_GUI | VAR_STRING, "gui_help"},
    {"toplines", VAR_EVERY_UI | VAR_NUMERIC | VAR_PERMANENT},
    {"trusted_functions", VAR_GUI | VAR_STRING | VAR_MARK_400},
    {"unix", VAR_TTY | VAR_FULLSCREEN | VAR_BOOLEAN},
    {"use_pop", VAR_EVERY_UI | VAR_BOOLEAN},
    {"user", VAR_EVERY_UI | VAR_STRING},
    {"uucp_root", VAR_EVERY_UI | VAR_STRING},
    {"verbose", VAR_EVERY_UI | VAR_BOOLEAN},
    {"verify", VAR_EVERY_UI | VAR_BOOLEAN | VAR_MULTIVALUE},
    {"visual", VAR_EVERY_UI | VAR_STRING, "editor"},
    {"warning", VAR_EVERY_UI | VAR_BOOLEAN},
    {"window_shell", VAR_GUI | VAR_STRING},
    {"wineditor", VAR_GUI | VAR_STRING},
    {"winterm", VAR_GUI | VAR_STRING},
    {"wrap", VAR_EVERY_UI | VAR_BOOLEAN},
    {"wrapcolumn", VAR_EVERY_UI | VAR_BOOLEAN | VAR_NUMERIC},
    {"oynchost", VAR_EVERY_UI | VAR_STRING},
    {"oync_options", VAR_EVERY_UI | VAR_MULTIVALUE},
    {"oync_user", VAR_EVERY_UI | VAR_STRING},
};

inline constexpr size_t variable_table_size = std::size(variable_table);
static_assert(variable_table_size == 204);

// The index of the row of `name` (exact, case-sensitive), or var_npos.
// Usable at compile time.
inline constexpr size_t var_npos = static_cast<size_t>(-1);
constexpr size_t var_row_index(std::string_view name) {
    for (size_t i = 0; i < variable_table_size; ++i)
        if (name == variable_table[i].name) return i;
    return var_npos;
}

// The row of `name`, or null.
inline const VariableEntry* find_var_entry(std::string_view name) {
    size_t i = var_row_index(name);
    return i == var_npos ? nullptr : &variable_table[i];
}

// The row's name, for naming a built-in variable in code: a name without a
// row does not compile.
consteval const char* var_name(std::string_view name) {
    size_t i = var_row_index(name);
    if (i == var_npos) throw "not a built-in variable";
    return variable_table[i].name;
}

// The row a synonym row stands for; the row itself when it is no synonym.
inline const VariableEntry& var_synonym(const VariableEntry& row) {
    size_t i = row.synonym ? var_row_index(row.synonym) : var_npos;
    return i == var_npos ? row : variable_table[i];
}

// The table's flags word of `name`, 0 for a name without a row.
constexpr uint32_t var_table_flags(std::string_view name) {
    size_t i = var_row_index(name);
    return i == var_npos ? 0 : variable_table[i].flags;
}

namespace vartab_detail {
consteval bool synonyms_have_rows() {
    for (const VariableEntry& row : variable_table)
        if (row.synonym && var_row_index(row.synonym) == var_npos) return false;
    return true;
}
}  // namespace vartab_detail
static_assert(vartab_detail::synonyms_have_rows(), "a synonym without its row");
