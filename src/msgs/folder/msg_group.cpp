/*
 * Keeps sets of message indexes as packed bits and turns a command's argument words into such a
 * set. get_msg_list chooses between a typed list, the window selection and the current message;
 * list text goes to parse_msg_list, which comes back here through parse_msg_number and
 * msg_group_add. The bit operations index mg_list after checking mg_max alone, so the two must
 * change together. Counting, number parsing and stepping read the current folder from shared
 * state, so their answers depend on which folder is current at the call.
 */
#include "msgs/folder/msg_group.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <new>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strvec.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_list.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/function_frame.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/vartab.h"

namespace {

// n raised to the next multiple of 8 (0 for a negative n); false when that
// is beyond any capacity.
bool capacity_for(int n, int& cap) {
    if (n <= 0) {
        cap = 0;
        return true;
    }
    // Keeps n + 7 below from overflowing. For example, 13 gives 20, and clearing the low three
    // bits leaves 16.
    if (n > INT_MAX - 7) return false;
    cap = (n + 7) & ~7;
    return true;
}

// Only presence counts: a variable set to any value, even an empty one, is on.
bool set_var(const char* name) {
    return get_var(name) != nullptr;
}

// Looks at the first nonblank character only, so "3com" passes here; parse_msg_list then takes
// nothing from it and get_msg_list returns 0, leaving the word as an operand.
bool starts_list(const Word& word) {
    // Text from a message is never list syntax.
    if (is_data(word)) return false;
    size_t i = word.find_first_not_of(" \t");
    if (i == std::string_view::npos) return false;
    const char c = word[i];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '^' || c == '$' ||
           c == '*' || c == '`';
}

// The folder's current message joins the set.
void add_current(msg_group& group) {
    const int cur = current_folder().mf_group.mg_current;
    if (cur >= 0) (void)msg_group_add(group, cur);
}

}  // namespace

bool msg_group_init(msg_group& group, int n) {
    int cap = 0;
    try {
        // A count too large to round up takes the same path as a failed allocation, so both are
        // reported alike.
        if (!capacity_for(n, cap)) throw std::bad_alloc();
        std::vector<unsigned char> bits(static_cast<size_t>(cap / 8));
        group.mg_list.swap(bits);
        group.mg_max = cap;
        return true;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        error_message(MSG_SYS_ERROR, CATMSG(24147), n);
        group.mg_list = {};
        group.mg_max = 0;
        return false;
    }
}

bool msg_group_resize(msg_group& group, int n) {
    int cap = 0;
    try {
        if (!capacity_for(n, cap)) throw std::bad_alloc();
        if (cap == 0) {
            group.mg_list = {};
        } else {
            group.mg_list.resize(static_cast<size_t>(cap / 8));
        }
        group.mg_max = cap;
        return true;
    } catch (const std::bad_alloc&) {
        // The set keeps what it had: a failed growth loses no member.
        errno = ENOMEM;
        error_message(MSG_SYS_ERROR, CATMSG(24149), n);
        return false;
    }
}

void msg_group_free(msg_group& group) {
    group.mg_list = {};
    group.mg_max = 0;
}

// Walks to the capacity, not to the folder's message count, so a caller that indexes messages must
// check the upper end itself.
int msg_group_next(int i, const msg_group& group) {
    if (i == INT_MAX) return -1;
    int v = i < 0 ? 0 : i + 1;
    const std::vector<unsigned char>& bits = group.mg_list;
    const auto max =
        static_cast<int>(std::min<int64_t>(group.mg_max, static_cast<int64_t>(bits.size()) * 8));
    while (v < max) {
        // Shifting drops the members below v, so the lowest bit left is the answer. With members
        // 11 and 13 and v = 10, byte 1 is 0b101000; shifted by 2 it is 0b1010, whose one trailing
        // zero gives 11.
        const unsigned byte = bits[static_cast<size_t>(v) / 8] >> (v & 7);
        if (byte) return v + std::countr_zero(byte);
        // Goes to the first bit of the next byte, since the rest of this one is empty.
        v = (v | 7) + 1;
    }
    return -1;
}

int msg_group_count(const msg_group& group) {
    const int limit = std::min(current_folder().mf_group.msg_cnt, group.mg_max);
    if (limit <= 0) return 0;
    int count = 0;
    const size_t whole = static_cast<size_t>(limit) / 8;
    for (size_t b = 0; b < whole; ++b)
        count += std::popcount(static_cast<unsigned>(group.mg_list[b]));
    // The last, partial byte is masked so that stale bits past the message count are not counted.
    // A limit of 13 gives one whole byte and the mask 0x1f.
    if (const int rest = limit & 7)
        count += std::popcount(static_cast<unsigned>(group.mg_list[whole] & ((1u << rest) - 1)));
    return count;
}

void msg_group_combine(msg_group& dst, MgOp op, const msg_group& src) {
    if (dst.mg_max != src.mg_max && ov_engine().debug_level)
        debug_print(CATMSG(17500), dst.mg_max, src.mg_max);
    if (op != MgOp::MG_SUB && dst.mg_max < src.mg_max && !msg_group_resize(dst, src.mg_max)) return;
    const size_t common = static_cast<size_t>(std::min(dst.mg_max, src.mg_max)) / 8;
    // Taken after the resize above, which may move the array.
    unsigned char* d = dst.mg_list.data();
    const unsigned char* s = src.mg_list.data();
    switch (op) {
        case MgOp::MG_SET:
            std::copy(s, s + common, d);
            std::fill(dst.mg_list.begin() + static_cast<std::ptrdiff_t>(common), dst.mg_list.end(),
                      0);
            break;
        case MgOp::MG_ADD:
            for (size_t b = 0; b < common; ++b) d[b] |= s[b];
            break;
        case MgOp::MG_SUB:
            for (size_t b = 0; b < common; ++b) d[b] &= static_cast<unsigned char>(~s[b]);
            break;
        case MgOp::MG_XOR:
            for (size_t b = 0; b < common; ++b) d[b] ^= s[b];
            break;
    }
}

bool msg_group_add(msg_group& group, int i) {
    if (i < 0) return false;
    // Adding index 8 to a set of capacity 8 asks for 9 and gets 16.
    if (i >= group.mg_max && !msg_group_resize(group, i + 1)) return false;
    group.mg_list[static_cast<size_t>(i) / 8] |= static_cast<unsigned char>(1u << (i & 7));
    return true;
}

void msg_group_remove(msg_group& group, int i) {
    if (i < 0 || i >= group.mg_max) return;
    group.mg_list[static_cast<size_t>(i) / 8] &= static_cast<unsigned char>(~(1u << (i & 7)));
}

bool msg_group_test(const msg_group& group, int i) {
    if (i < 0 || i >= group.mg_max) return false;
    return (group.mg_list[static_cast<size_t>(i) / 8] >> (i & 7)) & 1;
}

void msg_group_clear(msg_group& group) {
    std::fill(group.mg_list.begin(), group.mg_list.end(), 0);
}

int parse_msg_number(std::string_view word) {
    const msg_group& own = current_folder().mf_group;
    const int count = own.msg_cnt;
    if (word.empty() || count <= 0) return 0;
    if (word == "^") return 1;
    if (word == "$") return count;
    if (word == ".") return own.mg_current >= 0 && own.mg_current < count ? own.mg_current + 1 : 0;
    long n = 0;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
        // Stopping once the count is passed keeps a long run of digits from growing n further.
        // Leading zeros are accepted, and "0" itself yields 0, which means no message.
        if (n > count) return 0;
    }
    return static_cast<int>(n);
}

int next_msg(int i, int step) {
    const bool wrap = set_var(var_name("wrap"));
    const bool hidden = set_var(var_name("hidden"));
    FolderState& fs = folder_state();
    msg_folder& f = *fs.current_folder;
    const int count = f.mf_group.msg_cnt;
    if (count <= 0 || step == 0) return i;
    step = step > 0 ? 1 : -1;
    // Saved messages count as gone when keepsave is unset and either deletesave is set or this is
    // the spool folder.
    const bool saved_gone = !set_var(var_name("keepsave")) &&
                            (set_var(var_name("deletesave")) || &f == &fs.spool_folder);
    const bool gui = gui_windows_up();
    // At most one pass round the folder: every index is looked at once.
    int v = i;
    // The bound matters when i lies outside the folder, such as -1: with wrap on, v never equals i
    // and only the counter ends the walk.
    for (int seen = 0; seen <= count; ++seen) {
        v += step;
        if (v < 0 || v >= count) {
            if (!wrap) return i;
            v = step < 0 ? count - 1 : 0;
        }
        if (v == i) return i;
        // Tested apart from the variable hidden, which does not bring back what the windows hide.
        if (gui && msg_group_test(f.mf_hidden, v)) continue;
        // An index without a record in mf_msgs has no flags to test and counts as shown.
        if (!hidden && static_cast<size_t>(v) < f.mf_msgs.size()) {
            const uint32_t flags = f.mf_msgs[static_cast<size_t>(v)].m_flags;
            if (flags & DELETED) continue;
            if (saved_gone && (flags & SAVED)) continue;
        }
        return v;
    }
    return i;
}

int next_msg_in_folder(msg_folder& folder, int i, int step) {
    return with_current_folder(folder, [&] { return next_msg(i, step); });
}

int get_msg_list(std::span<const Word> words, msg_group& group) {
    EngineState& st = ov_engine();
    const bool list = !words.empty() && starts_list(words[0]);
    if (current_folder().mf_group.msg_cnt <= 0) {
        if (!list) return 0;
        error_message(MSG_INFO, CATMSG(26595));
        return -1;
    }
    FunctionFrame* frame = current_frame();
    const bool gui = gui_windows_up();
    if (!list) {
        if (st.engine_flags & EF_INPUT_PIPED) return 0;
        std::optional<std::string> selected;
        // The selection is used once per function frame, and not from within an interposer;
        // otherwise the current message is the default.
        if (gui && interposer_depth() == 0 && !(st.engine_flags & EF_NO_REFRESH) &&
            (!frame || !(frame->flags & FF_TOOK_LIST)))
            selected = gui_selected_msgs();
        if (selected) {
            (void)parse_msg_list(group, *selected);
            if (frame) frame->flags |= FF_TOOK_LIST;
        } else {
            add_current(group);
        }
        return 0;
    }
    // A typed list also uses up the frame's turn, so a later default in the same frame is the
    // current message, not the window selection.
    if (gui && frame) frame->flags |= FF_TOOK_LIST;

    // The words are joined as they were typed; where the first data word
    // begins, the list ends at the latest.
    std::string text;
    size_t data_from = std::string::npos;
    try {
        for (const Word& w : words) {
            if (!text.empty()) text += ' ';
            // Measured after the joining blank. For "1-3", "5" and a data word "7" the text is
            // "1-3 5 7" and data_from is 6.
            if (is_data(w) && data_from == std::string::npos) data_from = text.size();
            text += w;
        }
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        error_message(MSG_SYS_ERROR, CATMSG(24359));
        return -1;
    }
    if (st.debug_level) debug_print(CATMSG(24217), text.c_str());
    MailValue<size_t> end = parse_msg_list(group, text, data_from);
    if (mail_report(end.result()) != 0) return -1;
    // The words the list took: each one and the blank after it, until the
    // length of the list is used up.
    int64_t left = static_cast<int64_t>(end.value());
    // Turns a length in characters back into words. In the example above the list ends at 6: "1-3"
    // uses 4, "5" uses 2, so two words were taken. A last word without its blank takes left below
    // zero, hence the signed type.
    int used = 0;
    for (size_t w = 0; w < words.size() && left > 0; ++w) {
        ++used;
        left -= static_cast<int64_t>(words[w].size()) + 1;
    }
    if (st.debug_level) debug_print(CATMSG(24218), used);
    return used;
}
