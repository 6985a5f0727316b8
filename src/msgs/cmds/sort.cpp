#include "msgs/cmds/sort.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/search_window.h"
#include "msgs/folder/summary.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/task.h"

SortState& sort_state() {
    return ov_state<SortState>();
}

namespace {

constexpr std::string_view author_cache_name = "x-ov-author-sort-string";
constexpr std::string_view header_cache_name = "x-ov-header-sort-string";
constexpr std::string_view subject_cache_name = "x-ov-subject-sort-string";
constexpr int64_t thread_window = 900;  // seconds

bool is_key(char c) {
    return std::string_view("RSadhlprs").find(c) != std::string_view::npos;
}

bool starts_list(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '^' || c == '$' || c == '*';
}

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string s) {
    for (char& c : s) c = fold(c);
    return s;
}

std::string clipped(std::string s) {
    if (s.size() > summary_text_max) s.resize(summary_text_max);
    return s;
}

// One key of the chain with the direction it sorts in.
struct KeyStep {
    char key;
    int dir;
};

// The chain as the comparison walks it: an "r" turns the next key round.
std::vector<KeyStep> key_steps(std::string_view keys) {
    std::vector<KeyStep> steps;
    int dir = 1;
    for (char c : keys) {
        if (c == 'r') {
            dir = -1;
            continue;
        }
        steps.push_back({c, dir});
        dir = 1;
    }
    return steps;
}

// The sort strings of message n.
std::string author_string(int n, const SortState& st) {
    if (!st.author_fmt.empty()) return format_hdr_fmt(n, st.author_fmt, false);
    return reply_to(n, false);
}

std::string header_string(int n, const SortState& st) {
    return format_hdr_fmt(n, st.header_fmt.empty() ? summary_format() : st.header_fmt, false);
}

// The subject key of a decoded Subject value: past its reply and forward
// prefixes, as a reply would carry it after its "Re: ".
std::string subject_key(std::string_view subject) {
    const std::string re = "Re: " + std::string(strip_reply_prefixes(subject, true));
    std::string_view rest = std::string_view(re).substr(4);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    return std::string(rest);
}

std::string subject_string(int n) {
    const std::optional<std::string> subject = msg_subject(n);
    if (!subject) return std::string();
    return subject_key(*subject);
}

// The cached sort string of message n, computed and stored on first use.
std::string sort_string(int n, char key, const SortState& st) {
    msg_rec& msg = current_folder().mf_msgs[static_cast<size_t>(n)];
    const std::string_view name = key == 'a'   ? author_cache_name
                                  : key == 'h' ? header_cache_name
                                               : subject_cache_name;
    if (const HcacheEntry* e = mcache_get(msg, name)) return e->raw;
    std::string value = clipped(key == 'a'   ? author_string(n, st)
                                : key == 'h' ? header_string(n, st)
                                             : subject_string(n));
    mcache_put(msg, name, value);
    return value;
}

// The keys of the messages of the run, read once before the sort.
class SortKeys {
public:
    SortKeys(const SortState& st, int first, int count) : st_(st), first_(first), count_(count) {}

    // Reads what the chain asks for, as an interruptible operation; false
    // when the user stopped it.
    bool prefetch(const std::vector<KeyStep>& steps) {
        read_headers(steps);
        for (const KeyStep& s : steps) {
            if (s.key == 'd' && dates_.empty()) {
                const bool recv = (ov_engine().engine_flags & EF_DATE_RECEIVED) != 0;
                dates_.resize(static_cast<size_t>(count_));
                for (int i = 0; i < count_; ++i) {
                    const msg_rec& m = rec(i);
                    dates_[static_cast<size_t>(i)] =
                        packed_date_seconds(recv ? m.m_date_recv : m.m_date_sent);
                }
                if (st_.threading && !refs_kept()) {
                    ids_.resize(static_cast<size_t>(count_));
                    refs_.resize(static_cast<size_t>(count_));
                }
            }
            if (s.key == 'a' || s.key == 'h' || s.key == 's' || s.key == 'R') strings_for(s.key);
        }
        bool wanted = false;
        for (const KeyStep& s : steps)
            wanted |= s.key == 'a' || s.key == 'h' || s.key == 's' || s.key == 'R';
        if (!wanted) return true;
        const std::string text = str_format(CATMSG(24443), count_);
        TaskScope task(TASK_START, text.c_str(), count_ / 10);
        if (task.stopped_at_start()) return false;
        const int step = std::max(1, count_ / 10);
        for (int i = 0; i < count_; ++i) {
            if (count_ > 10 && i % step == 0) {
                const std::string pct = str_format(CATMSG(24444), i * 100 / count_);
                if (task.update(TASK_TEXT, pct.c_str(), i * 100 / count_)) {
                    if (ov_engine().debug_level > 0) debug_print("%s", CATMSG(24445));
                    return false;
                }
            }
            for (auto& [key, k] : strings_) {
                if (k.by_entry) continue;
                std::string v = key == 'R' ? msg_subject(first_ + i).value_or(std::string())
                                           : sort_string(first_ + i, key, st_);
                if (st_.ignore_case) v = folded(std::move(v));
                k.values[static_cast<size_t>(i)] = std::move(v);
            }
        }
        for (auto& [key, k] : strings_) {
            if (k.by_entry)
                rank_kept(key, k);
            else
                rank(k);
        }
        if (ov_engine().debug_level > 0) debug_print("%s", CATMSG(24446));
        return true;
    }

    // Orders the messages of run positions a and b by one key: negative
    // when a sorts first.
    int compare(char key, int a, int b) {
        const msg_rec& ma = rec(a);
        const msg_rec& mb = rec(b);
        switch (key) {
            case 'S':
                return compare_status(ma, mb);
            case 'p':
                return compare_priority(ma.m_pri, mb.m_pri);
            case 'l':
                return ma.m_size < mb.m_size ? -1 : ma.m_size > mb.m_size ? 1 : 0;
            case 'd':
                return compare_dates(a, b);
            default: {
                const std::vector<uint32_t>& r = values_of(key).ranks;
                const uint32_t ra = r[static_cast<size_t>(a)], rb = r[static_cast<size_t>(b)];
                return ra < rb ? -1 : ra > rb ? 1 : 0;
            }
        }
    }

private:
    // Fills the header caches with what the keys read, in one pass over the
    // folder file.
    void read_headers(const std::vector<KeyStep>& steps) {
        std::vector<std::string_view> names;
        auto want = [&names](std::initializer_list<std::string_view> more) {
            for (std::string_view n : more)
                if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        };
        for (const KeyStep& s : steps) {
            if ((s.key == 's' || s.key == 'R') && subjects_kept()) continue;
            if (s.key == 'd' && st_.threading && refs_kept()) continue;
            if (s.key == 's') want({subject_cache_name, "subject"});
            if (s.key == 'R') want({"subject"});
            if (s.key == 'h') want({header_cache_name});
            if (s.key == 'a') want({author_cache_name});
            if (s.key == 'a' && st_.author_fmt.empty() && !get_var("reply_to_hdr"))
                want({"reply-to", "from", "return-path", "resent-from"});
            if (s.key == 'd' && st_.threading) want({"message-id", "in-reply-to", "references"});
        }
        if (names.empty()) return;
        msg_group run;
        if (!msg_group_init(run, first_ + count_)) return;
        for (int i = 0; i < count_; ++i) (void)msg_group_add(run, first_ + i);
        prefetch_headers(run, names);
    }

    msg_rec& rec(int i) { return current_folder().mf_msgs[static_cast<size_t>(first_) + static_cast<size_t>(i)]; }

    // The strings of one key, and the place of each among the distinct
    // strings in order: equal strings have equal ranks, and ranks order as
    // the strings do, so that the sort compares numbers.
    struct StringKey {
        std::vector<std::string> values;
        std::vector<uint32_t> ranks;
        bool by_entry = false;  // ranked over the kept subjects (rank_kept)
    };

    static void rank(StringKey& k) {
        const size_t n = k.values.size();
        std::unordered_map<std::string_view, uint32_t> ids;
        ids.reserve(n);
        std::vector<std::string_view> distinct;
        k.ranks.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const auto [it, fresh] =
                ids.try_emplace(k.values[i], static_cast<uint32_t>(distinct.size()));
            if (fresh) distinct.push_back(k.values[i]);
            k.ranks[i] = it->second;
        }
        std::vector<uint32_t> order(distinct.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::sort(order.begin(), order.end(),
                  [&distinct](uint32_t a, uint32_t b) { return distinct[a] < distinct[b]; });
        std::vector<uint32_t> place(distinct.size());
        for (size_t r = 0; r < order.size(); ++r) place[order[r]] = static_cast<uint32_t>(r);
        for (uint32_t& r : k.ranks) r = place[r];
    }

    void strings_for(char key) {
        for (auto& [k, v] : strings_)
            if (k == key) return;
        // The subject keys come from the subjects the load kept, made once
        // per distinct subject rather than once per message.
        if ((key == 's' || key == 'R') && subjects_kept()) {
            strings_.emplace_back(key, StringKey{{}, {}, true});
            return;
        }
        strings_.emplace_back(key, StringKey{std::vector<std::string>(static_cast<size_t>(count_)), {}, false});
    }

    // Whether every message of the run has its subject kept, and no sort
    // string of its own was stored.
    bool subjects_kept() {
        if (subjects_kept_) return *subjects_kept_;
        bool all = true;
        for (int i = 0; i < count_ && all; ++i) {
            const msg_rec& m = rec(i);
            all = m.m_subject && !mcache_peek(m, subject_cache_name);
        }
        subjects_kept_ = all;
        return all;
    }

    // The ranks of a subject key over the kept subjects: the key of each
    // distinct subject entry is made once, equal keys rank alike.
    void rank_kept(char key, StringKey& k) {
        // The messages in the order of their subject entries, so that each
        // entry's key is made once; the entries with their key ids are then
        // looked up by halving, in less memory than a hash table of them.
        std::vector<uint32_t>& ids = k.ranks;
        ids.resize(static_cast<size_t>(count_));
        for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<uint32_t>(i);
        const std::less<const HcacheEntry*> before;
        auto entry = [this](uint32_t i) { return rec(static_cast<int>(i)).m_subject.get(); };
        std::sort(ids.begin(), ids.end(),
                  [&](uint32_t a, uint32_t b) { return before(entry(a), entry(b)); });
        std::vector<std::pair<const HcacheEntry*, uint32_t>> entries;
        std::unordered_map<std::string, uint32_t> key_ids;
        std::vector<const std::string*> distinct;
        for (uint32_t i : ids) {
            const HcacheEntry* e = entry(i);
            if (!entries.empty() && entries.back().first == e) continue;
            std::string v;
            if (!e->raw.empty()) v = key == 'R' ? e->decoded() : clipped(subject_key(e->decoded()));
            if (st_.ignore_case) v = folded(std::move(v));
            auto [kt, new_key] = key_ids.try_emplace(std::move(v), static_cast<uint32_t>(distinct.size()));
            if (new_key) distinct.push_back(&kt->first);
            entries.emplace_back(e, kt->second);
        }
        // The id of each message's key, then its rank in its place.
        for (size_t i = 0; i < ids.size(); ++i) {
            const HcacheEntry* e = entry(static_cast<uint32_t>(i));
            ids[i] = std::lower_bound(entries.begin(), entries.end(), e,
                                      [&](const auto& p, const HcacheEntry* x) { return before(p.first, x); })
                         ->second;
        }
        std::vector<uint32_t> order(distinct.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::sort(order.begin(), order.end(),
                  [&distinct](uint32_t a, uint32_t b) { return *distinct[a] < *distinct[b]; });
        std::vector<uint32_t> place(distinct.size());
        for (size_t r = 0; r < order.size(); ++r) place[order[r]] = static_cast<uint32_t>(r);
        for (uint32_t& r : ids) r = place[r];
    }

    // Whether every message of the run has its references kept and its
    // Message-Id known.
    bool refs_kept() {
        if (refs_kept_) return *refs_kept_;
        bool all = true;
        for (int i = 0; i < count_ && all; ++i) all = rec(i).m_refs.kept && !rec(i).m_msgid.empty();
        refs_kept_ = all;
        return all;
    }

    const StringKey& values_of(char key) const {
        for (const auto& [k, v] : strings_)
            if (k == key) return v;
        return strings_.front().second;  // every string key was prefetched
    }

    static int compare_priority(uint32_t a, uint32_t b) {
        const uint32_t differ = a ^ b;
        if (differ == 0) return 0;
        const uint32_t lowest = differ & (~differ + 1);
        return (a & lowest) ? -1 : 1;
    }

    static int compare_status(const msg_rec& a, const msg_rec& b) {
        const uint32_t fa = a.m_flags, fb = b.m_flags;
        if (fa == fb) return 0;
        // Bits whose absence sorts first, then bits whose presence does.
        for (uint32_t bit : {uint32_t{DELETED}, uint32_t{OLD}})
            if ((fa ^ fb) & bit) return (fa & bit) ? 1 : -1;
        for (uint32_t bit : {uint32_t{UNREAD}, uint32_t{PRESERVED}, uint32_t{REPLIED},
                             uint32_t{SAVED}, uint32_t{PRINTED}, uint32_t{FORWARDED}})
            if ((fa ^ fb) & bit) return (fa & bit) ? -1 : 1;
        return compare_priority(a.m_pri, b.m_pri);
    }

    const std::string& id_of(int i) {
        std::optional<std::string>& id = ids_[static_cast<size_t>(i)];
        if (!id) id = msg_id(first_ + i);
        return *id;
    }

    const std::string& refs_of(int i) {
        std::optional<std::string>& r = refs_[static_cast<size_t>(i)];
        if (!r)
            r = join_headers(first_ + i, "in-reply-to,references", true).value_or(std::string());
        return *r;
    }

    bool refers_to(int from, int to) {
        if (refs_kept()) {
            // The hash of the other's id only when this one refers to any:
            // no table of every message's hash beside the open's records.
            const RefHashes& refs = rec(from).m_refs;
            if (refs.empty()) return false;
            const uint64_t id = std::hash<std::string_view>{}(rec(to).m_msgid);
            return std::find(refs.begin(), refs.end(), id) != refs.end();
        }
        const std::string& id = id_of(to);
        return !id.empty() && refs_of(from).find(id) != std::string::npos;
    }

    int compare_dates(int a, int b) {
        const int64_t da = dates_[static_cast<size_t>(a)], db = dates_[static_cast<size_t>(b)];
        if (st_.threading && (da > db ? da - db : db - da) <= thread_window) {
            if (refers_to(a, b)) return 1;
            if (refers_to(b, a)) return -1;
        }
        return da < db ? -1 : da > db ? 1 : 0;
    }

    const SortState& st_;
    int first_;
    int count_;
    std::vector<int64_t> dates_;
    std::vector<std::optional<std::string>> ids_;
    std::vector<std::optional<std::string>> refs_;
    std::vector<std::pair<char, StringKey>> strings_;
    std::optional<bool> subjects_kept_;
    std::optional<bool> refs_kept_;
};

// A stable bottom-up merge sort of `order` by `less_than`; it only ever
// moves elements from one run to the other, so the result is a permutation
// of the input whatever the comparison answers.  `stop` is asked before
// each comparison; false when it said stop (`order` then holds no order to
// use).  The runs go back and forth between `order` and one other array.
template <typename Cmp, typename Stop>
bool merge_sort(std::vector<int>& order, Cmp&& cmp, Stop&& stop) {
    const size_t n = order.size();
    std::vector<int> work;
    work.swap(order);
    std::vector<int> other(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            if (mid < hi) {
                if (stop()) return false;
                if (cmp(work[mid], work[mid - 1]) >= 0) {  // already in order
                    std::copy(work.begin() + static_cast<ptrdiff_t>(lo),
                              work.begin() + static_cast<ptrdiff_t>(hi),
                              other.begin() + static_cast<ptrdiff_t>(lo));
                    continue;
                }
            }
            while (i < mid && j < hi) {
                if (stop()) return false;
                other[k++] = cmp(work[j], work[i]) < 0 ? work[j++] : work[i++];
            }
            while (i < mid) other[k++] = work[i++];
            while (j < hi) other[k++] = work[j++];
        }
        work.swap(other);
    }
    order.swap(work);
    return true;
}

// Puts the records of the run [first, first + order.size()) in the order
// given (positions within the run), and the hidden marks with them: the
// records move along the cycles of the permutation, in place, so that the
// sort needs no second array of them.
void apply_order(msg_folder& f, int first, const std::vector<int>& order) {
    const size_t n = order.size();
    std::vector<bool> hidden(n);
    for (size_t i = 0; i < n; ++i) hidden[i] = msg_group_test(f.mf_hidden, first + static_cast<int>(i));
    std::vector<bool> placed(n, false);
    msg_rec* run = f.mf_msgs.data() + first;
    for (size_t start = 0; start < n; ++start) {
        if (placed[start]) continue;
        // Position i receives the record at order[i].
        msg_rec held = std::move(run[start]);
        size_t i = start;
        for (;;) {
            placed[i] = true;
            const size_t from = static_cast<size_t>(order[i]);
            if (from == start) {
                run[i] = std::move(held);
                break;
            }
            run[i] = std::move(run[from]);
            i = from;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const int at = first + static_cast<int>(i);
        if (hidden[static_cast<size_t>(order[i])])
            (void)msg_group_add(f.mf_hidden, at);
        else
            msg_group_remove(f.mf_hidden, at);
    }
}

bool warning_set() {
    return (ov_engine().engine_flags & EF_WARNING) != 0;
}

}  // namespace

int ov_sort(int argc, strvec& argv, msg_group* group) {
    EngineState& eng = ov_engine();
    msg_folder& f = current_folder();
    if ((eng.engine_flags & EF_NO_REFRESH) || (f.mf_flags & MF_LOCKED)) return -1;

    SortState& st = sort_state();
    std::function<void()> hook = std::move(st.poll_hook);
    st = SortState{};
    st.poll_hook = std::move(hook);
    st.threading = get_var("thread_dates") != nullptr;
    if (const char* v = get_var("author_fmt")) st.author_fmt = v;
    if (const char* v = get_var("sort_fmt")) st.header_fmt = v;

    auto add_key = [&st](char c) {
        if (st.keys.size() < sort_max_keys && (st.keys.empty() || st.keys.back() != c))
            st.keys += c;
    };
    int word = 1;
    for (; word < argc; ++word) {
        const Word& w = argv[static_cast<size_t>(word)];
        // Text from a message is never a key: the keys end before it.
        if (is_data(w) || (!w.empty() && group && starts_list(w[0]))) break;
        for (size_t k = (w.size() > 1 && w[0] == '-') ? 1 : 0; k < w.size(); ++k) {
            const char c = w[k];
            if (c == '-') {
                add_key('r');
            } else if (is_key(c)) {
                add_key(c);
            } else if (c == 'i') {
                st.ignore_case = true;
            } else if (c == 't') {
                st.threading = true;
                st.ignore_case = true;
            } else if (c == '?') {
                return print_help(0, "sort", command_help_file());
            } else {
                // A key word is an option word too: refused alike.
                error_message(MSG_WARNING, CATMSG(24290), c);
                print_usage("sort");
                return -1;
            }
        }
    }
    if (st.keys.empty() || st.keys.back() == 'r') st.keys += 'S';

    const int cnt = f.mf_group.msg_cnt;
    if (cnt < 2) {
        if (warning_set()) error_message(MSG_INFO, CATMSG(24291));
        return -1;
    }

    int first = 0, last = cnt - 1;
    const bool piped = (eng.engine_flags & EF_INPUT_PIPED) != 0;
    if (group && (word < argc || piped)) {
        if (word < argc) {
            std::span<const Word> rest(argv);
            if (get_msg_list(rest.subspan(static_cast<size_t>(word)), *group) < 0) return -1;
        }
        first = msg_group_next(-1, *group);
        last = first;
        for (int i = msg_group_next(first, *group); i >= 0 && i < cnt;
             i = msg_group_next(i, *group)) {
            if (i != last + 1) {
                error_message(MSG_WARNING, CATMSG(24292), i + 1);
                return -1;
            }
            last = i;
        }
        if (first < 0 || first >= cnt) {
            first = 0;
            last = -1;
        }
    }
    const int count = last - first + 1;
    if (count < 2) {
        if (warning_set()) error_message(MSG_WARNING, CATMSG(24293));
        return -1;
    }
    const int64_t current_offset =
        f.mf_group.mg_current >= 0 && f.mf_group.mg_current < cnt
            ? f.mf_msgs[static_cast<size_t>(f.mf_group.mg_current)].m_offset
            : -1;
    if (eng.debug_level > 0) debug_print(CATMSG(24294), count, first + 1);

    const std::vector<KeyStep> steps = key_steps(st.keys);
    SortKeys keys(st, first, count);
    f.mf_flags |= MF_SORTING;
    bool done = keys.prefetch(steps);
    if (done) {
        const std::string text = str_format(CATMSG(24295), count, first + 1);
        TaskScope task(TASK_START, text.c_str(), count / 10);
        std::vector<int> order(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
        auto cmp = [&](int a, int b) {
            for (const KeyStep& s : steps)
                if (const int r = keys.compare(s.key, a, b) * s.dir) return r;
            return 0;
        };
        auto stop = [&]() {
            ++st.comparisons;
            if (st.comparisons % 100 != 0 && !(eng.engine_flags & EF_STOP)) return false;
            if (st.poll_hook) st.poll_hook();
            return task.update(0, nullptr, 0);
        };
        done = !task.stopped_at_start() && merge_sort(order, cmp, stop);
        if (done) {
            apply_order(f, first, order);
            f.mf_flags |= MF_NEEDS_UPDATE;
            if (group)
                for (int i = first; i <= last; ++i) (void)msg_group_add(*group, i);
            for (int i = first; i <= last; ++i)
                if (f.mf_msgs[static_cast<size_t>(i)].m_offset == current_offset)
                    f.mf_group.mg_current = i;
            mcache_reset();
            // A folder being opened is told whole when the open is done.
            if (!(f.mf_flags & MF_BUSY)) gui_folder_resorted(f);
        } else if (gui_on_terminal()) {
            error_message(MSG_WARNING, CATMSG(24296));
        }
        if (eng.debug_level > 0) debug_print(CATMSG(24297), done ? CATMSG(24298) : CATMSG(24299));
    }
    f.mf_flags &= ~MF_SORTING;
    return done ? 0 : -1;
}

namespace {

constexpr CommandEntry sort_rows[] = {
    {"sort", ov_sort, 0},
};

}  // namespace

void register_sort_commands() {
    register_commands(sort_rows);
}
