/*
 * Lists message summaries of the current folder, a screenful or a status selection at a time.
 * ov_headers sorts out the argument: selections go to headers_select, piped messages are listed on
 * the spot, and the rest is reduced to a start index that list_screen adjusts and prints.
 * list_screen leaves the indexes it showed in HeadersState, and the next ov_headers call reads
 * them to find the following or preceding screenful. Message indexes count from 0 here, while the
 * numbers a user types count from 1.
 */
#include "msgs/cmds/headers_cmd.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/summary.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/task.h"
#include "shell/var_effects.h"

namespace {

// What the command keeps between listings.
struct HeadersState {
    int next_start = 0;      // the first message of the next listing
    int last_screen = 0;     // the screen size of the last listing
    std::vector<int> lines;  // the message of each line of the last screenful
};

HeadersState& hstate() {
    return ov_state<HeadersState>();
}

uint32_t eflags() {
    return ov_engine().engine_flags;
}
bool output_piped() {
    return (eflags() & EF_OUTPUT_PIPED) != 0;
}
bool input_piped() {
    return (eflags() & EF_INPUT_PIPED) != 0;
}
bool show_deleted() {
    return get_var("show_deleted") != nullptr;
}

bool starts_msg_number(const std::string& word) {
    if (word.empty()) return false;
    const char c = word[0];
    return (c >= '0' && c <= '9') || c == '^' || c == '$' || c == '.';
}

// The summaries of one command, through a listing pager opened at the
// first line.  False once the reader asked to stop.
class SummaryOutput {
public:
    // The pager opens with the first summary, so a listing without a line opens none; the
    // destructor ends it, also on an early return.
    bool write(int i) {
        if (!pager_) pager_ = pager_start(PAGER_LISTING);
        pager_write(*pager_, format_summary(i) + "\n");
        return !pager_stopped(*pager_);
    }
    ~SummaryOutput() {
        if (pager_) (void)pager_end(std::move(pager_));
    }

private:
    std::unique_ptr<Pager> pager_;
};

// Whether message i is counted and listed by "h".
bool shown(const msg_folder& f, int i, bool skip_deleted) {
    return !(skip_deleted && (f.mf_msgs[static_cast<size_t>(i)].m_flags & DELETED));
}

// Shows up to a screenful from start, or the one before it when backward, and records it for the
// next call. With the letter h the start is moved by counting the messages that will be shown;
// other letters step back by plain message count.
int list_screen(msg_folder& f, char letter, int start, bool backward, msg_group* group) {
    HeadersState& st = hstate();
    const int cnt = f.mf_group.msg_cnt;
    const int screen = std::max(1, var_words().screen_lines);
    const bool skip_deleted = letter == 'h' && !show_deleted();
    st.last_screen = screen;

    if (letter == 'h' && start > 0) {
        if (!backward) {
            int found = 0;
            for (int i = start; i < cnt && found < screen; ++i)
                if (shown(f, i, skip_deleted)) ++found;
            // Too few messages remain, so start moves back until the screen is full, or to 0 if
            // the folder cannot fill it. With 30 messages, none deleted, a screen of 10 and start
            // 25, five are found ahead and five more back to index 20.
            if (found < screen) {
                int earliest = -1;
                for (int j = start - 1; j >= 0 && found < screen; --j) {
                    if (shown(f, j, skip_deleted)) {
                        ++found;
                        earliest = j;
                    }
                }
                start = found == screen && earliest >= 0 ? earliest : (found == screen ? start : 0);
            }
        } else {
            int found = 0;
            int last = start;
            // start itself is counted, so the step to last - 1 below lands a full screen before
            // it: from 20 with a screen of 10 and nothing deleted, the walk ends at 11 and the
            // listing begins at 10.
            for (int i = std::min(start, cnt - 1); i >= 0 && found < screen; --i) {
                if (shown(f, i, skip_deleted)) {
                    ++found;
                    last = i;
                }
            }
            start = std::max(0, last - 1);
        }
    } else if (backward) {
        start = std::max(0, start - screen);
    }
    start = std::clamp(start, 0, std::max(0, cnt - 1));

    const bool write =
        gui_on_terminal() && !output_piped() && !((eflags() & EF_NO_REFRESH) && group);
    // Unused lines hold cnt + 1, an index past the folder. After a listing that did not fill the
    // screen, lines.back() is thus larger than a valid current message, and ov_headers takes the
    // messages from the first line on as still on screen.
    st.lines.assign(static_cast<size_t>(screen), cnt + 1);
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    SummaryOutput out;
    int line = 0;
    int i = start;
    for (; i < cnt && line < screen; ++i) {
        // A break here leaves i on a message not yet listed, so the next listing begins with it;
        // the stop after a write steps past i, which was already handed to the pager.
        if (task.update(TASK_UPDATE, nullptr, 0)) break;
        if (!shown(f, i, skip_deleted)) continue;
        st.lines[static_cast<size_t>(line++)] = i;
        if (group) (void)msg_group_add(*group, i);
        if (write && !out.write(i)) {
            ++i;
            break;
        }
    }
    st.next_start = i;
    return 0;
}

}  // namespace

int headers_select(std::string_view word, msg_group* group) {
    msg_folder& f = current_folder();
    uint32_t any_bits = 0;
    bool any_status = false, marked = false, is_new = false;
    int hidden = 0;  // 1 hidden, -1 not hidden, 0 neither asked
    // Letters add up, so matching one of them is enough; of h and v the later wins. An unknown
    // letter returns before the message set is touched.
    for (size_t k = 1; k < word.size(); ++k) {
        switch (word[k]) {
            case 'a':
                any_status = true;
                break;
            case 'd':
                any_bits |= DELETED;
                break;
            case 'f':
                any_bits |= FORWARDED;
                break;
            case 'h':
                hidden = 1;
                break;
            case 'm':
                marked = true;
                break;
            case 'n':
                is_new = true;
                break;
            case 'o':
                any_bits |= OLD;
                break;
            case 'p':
                any_bits |= PRESERVED;
                break;
            case 'r':
                any_bits |= REPLIED;
                break;
            case 's':
                any_bits |= SAVED;
                break;
            case 'u':
                any_bits |= UNREAD;
                break;
            case 'v':
                hidden = -1;
                break;
            default:
                error_message(MSG_INFO, CATMSG(24045), word[k]);
                return -1;
        }
    }
    const bool gui = gui_windows_up();
    const bool only_group = input_piped() && group;
    const bool write = !output_piped() && !(eflags() & EF_NO_REFRESH);
    const int cnt = f.mf_group.msg_cnt;
    SummaryOutput out;
    bool stopped = false;
    for (int i = 0; i < cnt; ++i) {
        if (only_group && !msg_group_test(*group, i)) continue;
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        const uint32_t fl = m.m_flags;
        bool sel = (fl & any_bits) != 0;
        if (any_status && fl != 0) sel = true;
        if (marked && (m.m_pri & 1)) sel = true;
        // New means just arrived, or unread and neither deleted nor old: UNREAD alone qualifies,
        // UNREAD with OLD does not unless ARRIVED is set too.
        if (is_new && ((fl & ARRIVED) || ((fl & UNREAD) && !(fl & (DELETED | OLD))))) sel = true;
        if (gui && hidden != 0 && (msg_group_test(f.mf_hidden, i) == (hidden > 0))) sel = true;
        if (sel) {
            // A reader who quits the pager ends the printing but not the loop, since the set must
            // still gain the selected messages and lose the others.
            if (write && !stopped) stopped = !out.write(i);
            if (group) (void)msg_group_add(*group, i);
        } else {
            if (group) msg_group_remove(*group, i);
            if (ov_engine().debug_level > 0) debug_print("msg[%d]->m_flags: %u\n", i, fl);
        }
    }
    return 0;
}

int ov_headers(int argc, strvec& argv, msg_group* group) {
    msg_folder& f = current_folder();
    HeadersState& st = hstate();
    const std::string& cmd = argv[0];
    const char letter = cmd.empty() ? 'h' : cmd[0];
    const char second = cmd.size() > 1 ? cmd[1] : '\0';
    const int cnt = f.mf_group.msg_cnt;
    if (cnt <= 0) return 0;

    // Text from a message is no selection, sign or number here.
    const std::string first = argc > 1 && !is_data(argv[1]) ? argv[1] : std::string();
    if (letter == ':') return headers_select(cmd, group);
    if (!first.empty() && first[0] == ':') return headers_select(first, group);
    if (first.size() > 3 && first.compare(0, 3, "-H:") == 0)
        return headers_select(first.substr(2), group);
    if (first.size() > 1 && first[0] == '-' && !std::isdigit(static_cast<unsigned char>(first[1])))
        return refuse_option(cmd, first, "headers");

    const int screen = std::max(1, var_words().screen_lines);
    const int line1 = st.lines.empty() ? -1 : st.lines.front();
    bool backward = false;
    int start;
    if (second == '-' || first == "-") {
        start = std::max(line1, 0);
        backward = true;
    } else if (second == '+' || first == "+" || (letter == 'z' && argc < 2)) {
        // The last screenful is kept full: with 30 messages, a screen of 10 and a first line at
        // 15, the start is 20 rather than 25.
        start = cnt <= screen ? 0 : std::min(std::max(line1, 0) + screen, cnt - screen);
    } else if (input_piped() && group) {
        if (!output_piped()) {
            SummaryOutput out;
            for (int i = msg_group_next(-1, *group); i >= 0 && i < cnt;
                 i = msg_group_next(i, *group))
                if (!out.write(i)) break;
        }
        return 0;
    } else if (starts_msg_number(first)) {
        const int number = parse_msg_number(first);
        if (number == 0) {
            error_message(MSG_WARNING, CATMSG(26806), first.c_str());
            return -1;
        }
        // For message 25 of 30 and a screen of 10 this gives 20, so the message appears within a
        // full last screen.
        start = std::max(0, std::min(number - 1, cnt - screen));
    } else {
        const int current = std::max(f.mf_group.mg_current, 0);
        const int last_line = st.lines.empty() ? -1 : st.lines.back();
        // The listing restarts at the current message when that lies outside the last screen, or
        // when the screen size changed and next_start is more than a screen away. Otherwise an
        // argument continues at next_start while that is inside the folder, and a bare command
        // repeats the last screen.
        if (st.lines.empty() || current < line1 || current > last_line ||
            (screen != st.last_screen && std::abs(st.next_start - current) > screen)) {
            start = current;
        } else if (argc > 1 && st.next_start >= 0 && st.next_start < cnt) {
            start = st.next_start;
        } else {
            start = line1 < cnt ? line1 : current;
        }
    }
    return list_screen(f, letter, start, backward, group);
}

namespace {

// The rows share one handler, which tells the commands apart by argv[0].
constexpr CommandEntry headers_rows[] = {
    {"headers", ov_headers, 0}, {"z", ov_headers, 0},  {"z+", ov_headers, 0}, {"z-", ov_headers, 0},
    {":a", ov_headers, 0},      {":d", ov_headers, 0}, {":f", ov_headers, 0}, {":h", ov_headers, 0},
    {":m", ov_headers, 0},      {":n", ov_headers, 0}, {":o", ov_headers, 0}, {":p", ov_headers, 0},
    {":r", ov_headers, 0},      {":s", ov_headers, 0}, {":u", ov_headers, 0}, {":v", ov_headers, 0},
};

}  // namespace

void register_headers_commands() {
    register_commands(headers_rows);
}
