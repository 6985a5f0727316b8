/*
 * Prints messages, or files if the words form no message list, through a print command. ov_lpr
 * reads the options into a PrintRequest and copy flags, then hands over to print_messages or
 * print_files. Both ask a Jobs object for a job before each item and finish the last one after the
 * loop. Messages are held while their job runs and marked printed in the folder once it has ended
 * well, so the result of pager_end decides and not the copying alone.
 */
#include "msgs/cmds/lpr.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <span>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_notices.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/print_cmd.h"
#include "shell/task.h"
#include "shell/var_effects.h"

namespace {

// The jobs of one lpr: the current one and the messages it holds, marked
// printed when it ends well.
class Jobs {
public:
    // The request is held by reference and must outlive this object.
    explicit Jobs(const PrintRequest& r) : request_(r) {}

    // Begins the next job; false when none could be started.
    bool next() {
        // With single_job one job takes the items in turn; the form feed is written before the
        // second and later ones, not before the first.
        if (job_ && request_.single_job) {
            pager_write(*job_, "\f");
            return true;
        }
        // A job that ended badly is remembered, and the next one is begun all the same.
        if (job_ && !finish()) failed_ = true;
        job_ = print_command(request_);
        if (job_) ++begun_;
        return job_ != nullptr;
    }
    // Ends the current job; false when it failed.
    bool finish() {
        if (!job_) return true;
        // A result of 0 is what counts as printed. The held numbers index the current folder,
        // which must be the same one as when they were held.
        const bool ok = pager_end(std::move(job_)) == 0;
        if (ok) {
            msg_folder& f = current_folder();
            MsgChanges changes(f);
            for (const int n : held_) {
                msg_rec& m = f.mf_msgs[static_cast<size_t>(n)];
                const uint32_t was = m.m_flags;
                m.m_flags = (m.m_flags | PRINTED | UPDATE) & ~ARRIVED;
                f.mf_flags |= MF_NEEDS_UPDATE;
                changes.note(n, was, m.m_pri);
                ++printed_;
            }
            changes.notify();
        }
        // Cleared after a failure as well, so a later job does not mark messages that belonged to
        // a failed one.
        held_.clear();
        return ok;
    }
    Pager* job() { return job_.get(); }
    void hold(int n) { held_.push_back(n); }
    int begun() const { return begun_; }
    int printed() const { return printed_; }
    bool failed() const { return failed_; }

private:
    const PrintRequest& request_;
    std::unique_ptr<Pager> job_;
    std::vector<int> held_;
    int begun_ = 0;
    int printed_ = 0;
    bool failed_ = false;
};

// Where the first condition holds, the task both gets the progress text and answers the stop
// question; otherwise the text is ignored and the engine's stop flag decides.
bool stop_asked(TaskScope& task, const std::string& text, int percent) {
    if (!gui_on_terminal() && var_words().intr_level >= 0)
        return task.update(TASK_TEXT | TASK_SHOW_A, text.c_str(), percent);
    return (ov_engine().engine_flags & EF_STOP) != 0;
}

int print_messages(msg_group& group, const PrintRequest& request, uint32_t copy_flags) {
    const int count = msg_group_count(group);
    if (count == 0) {
        if (!gui_on_terminal()) print(CATMSG(26626));
        return 0;
    }
    const std::string what = count == 1 ? str_format(CATMSG(27368), count) : str_format(CATMSG(27369), count);
    TaskScope task(TASK_START | TASK_TEXT | TASK_SHOW_A, what.c_str(), count);
    if (count > 1) print("%s\n", what.c_str());
    Jobs jobs(request);
    int status = 0;
    int done = 0;
    bool refused = false;
    const int cnt = current_folder().mf_group.msg_cnt;
    for (int i = msg_group_next(-1, group); i >= 0 && i < cnt; i = msg_group_next(i, group)) {
        if (!jobs.next()) break;
        jobs.job()->number = i;
        // With 1 of 4 messages done the task is told 25 percent; count is not 0 here. A stop
        // leaves the job open for finish below.
        if (stop_asked(task, str_format(CATMSG(26629), i + 1), done * 100 / count)) break;
        print(CATMSG(26629), i + 1);
        MailValue<int64_t> lines = copy_msg(i, nullptr, copy_flags);
        if (!lines.ok() || (jobs.job()->flags & PAGER_FAILED)) {
            if (!lines.ok()) (void)mail_report(lines.result());
            print(CATMSG(26630));
            status = -1;
            break;
        }
        // A job without output ends the loop without an error status, and refused holds back the
        // warning at the end.
        if (jobs.job()->flags & PAGER_NO_OUTPUT) {
            print(CATMSG(27393));
            refused = true;
            break;
        }
        print(CATMSG(26631), static_cast<long long>(*lines));
        jobs.hold(i);
        ++done;
    }
    // finish stands first so that it runs in either case; failed covers the jobs ended earlier
    // inside next. printed is read after this, because the last job's messages are counted here.
    if (!jobs.finish() || jobs.failed()) status = -1;
    const int printed = jobs.printed();
    std::string outcome = CATMSG(26635);
    if (printed > 0) {
        outcome = printed == 1 ? str_format(CATMSG(27370), printed) : str_format(CATMSG(27371), printed);
        print("%s.\n", outcome.c_str());
    }
    (void)task.update(TASK_TEXT | TASK_SHOW_A, outcome.c_str(), done * 100 / count);
    if (gui_windows_up() && printed < count && jobs.begun() > 0 && !refused)
        error_message(MSG_WARNING, CATMSG(26636), printed, count);
    return status;
}

int print_files(std::span<const Word> files, const PrintRequest& request) {
    const int n = static_cast<int>(files.size());
    const std::string what = str_format(CATMSG(27339), n, n / 10);
    TaskScope task(TASK_START | TASK_TEXT | TASK_SHOW_A, what.c_str(), n / 10);
    Jobs jobs(request);
    int status = 0;
    int done = 0;
    for (const Word& name : files) {
        if (!jobs.next()) {
            print(CATMSG(27379));
            break;
        }
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            status = -1;
            error_message(MSG_SYS_ERROR, CATMSG(26897), name.c_str());
            // One unreadable file sets the status, and the loop goes on with the others.
            continue;
        }
        if (stop_asked(task, str_format(CATMSG(27341), name.c_str()), done * 100 / n)) break;
        char buf[8192];
        // The last read fails when the block is short, yet gcount still holds its bytes: a file of
        // 10000 bytes is written as 8192 and then 1808.
        while (in.read(buf, sizeof buf) || in.gcount() > 0)
            pager_write(*jobs.job(), std::string_view(buf, static_cast<size_t>(in.gcount())));
        if (jobs.job()->flags & PAGER_FAILED) {
            print(CATMSG(27355), name.c_str());
            status = -1;
            break;
        }
        print(CATMSG(27342), name.c_str(), jobs.job()->program.c_str());
        ++done;
    }
    if (!jobs.finish() || jobs.failed()) status = -1;
    (void)task.update(TASK_TEXT | TASK_SHOW_A, CATMSG(26618), done * 100 / (n ? n : 1));
    return status;
}

}  // namespace

int ov_lpr(int argc, strvec& argv, msg_group* group) {
    PrintRequest request;
    uint32_t copy_flags = COPY_DISPLAY | COPY_DROP_SEPARATORS;
    if (!var_has_word("alwaysignore", "printer")) copy_flags |= COPY_ALL_HEADERS;
    int at = 1;
    // A word from a message is data and ends the options, and so does a lone dash.
    for (; at < argc && !is_data(argv[at]) && argv[at].size() > 1 && argv[at][0] == '-'; ++at) {
        const std::string& w = argv[at];
        for (size_t k = 1; k < w.size(); ++k) {
            const char c = w[k];
            if (c == 'P' || c == 'd' || c == 'c') {
                // The name comes joined to the option or as the next word,
                // as the usage line writes it; a word taken from a message
                // names no printer or command.
                std::string rest = w.substr(k + 1);
                // For -P laser the value is the next word: at moves onto it here and the outer
                // loop then steps past it. In -nPlaser the rest of the same word is the value.
                if (rest.empty() && at + 1 < argc && !is_data(argv[at + 1])) rest = argv[++at];
                if (rest.empty()) {
                    error_message(MSG_INFO, c == 'c' ? CATMSG(27382) : CATMSG(26623), argv[0].c_str());
                    return -1;
                }
                (c == 'c' ? request.command : request.printer) = rest;
                break;
            }
            switch (c) {
                case 'a':
                    copy_flags |= COPY_ALL_HEADERS;
                    break;
                case 'h':
                    // The letters a and h set and clear the same flag, so the later one wins.
                    copy_flags &= ~uint32_t{COPY_ALL_HEADERS};
                    break;
                case 'n':
                    copy_flags |= COPY_BODY_ONLY;
                    break;
                case 's':
                    request.single_job = true;
                    break;
                case '?':
                    return print_help(0, "lpr", command_help_file());
                default:
                    (void)print_help(0, "lpr", command_help_file());
                    return -1;
            }
        }
    }
    const std::span<const Word> rest(argv.data() + at, static_cast<size_t>(argc - at));
    // Checked after the options, so that help works without a message set.
    if (!group) return -1;
    const int used = get_msg_list(rest, *group);
    if (used < 0) return -1;
    // With no words left the set goes to print_messages as get_msg_list leaves it; words of which
    // the list takes none give used 0 and are treated as file names.
    if (used > 0 || rest.empty()) return print_messages(*group, request, copy_flags);
    return print_files(rest, request);
}

namespace {

constexpr CommandEntry lpr_rows[] = {{"lpr", ov_lpr, 0x4000}};

}  // namespace

void register_lpr_commands() {
    register_commands(lpr_rows);
}
