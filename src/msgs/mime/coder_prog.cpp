/*
 * Turns a configured command into a coder_run, then carries that run out. coder_prog does the
 * choosing and starts nothing. In mode 'w' its result goes to open_coder_pipe, whose sink takes
 * the bytes and yields a status on close; in mode 'x' it goes to run_viewer or run_text_viewer. A
 * refusal travels inside the run as check_state -1 with its text, and open_coder_pipe and
 * run_viewer report it before doing anything else. Outside programs all go through run_program
 * with a word vector, and their wait status is folded into one int.
 */
#include "msgs/mime/coder_prog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "compat/process.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/argv.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/pager.h"

namespace {

// Takes the run by value, so a refusal keeps whatever was filled in before it, such as the command
// and the pipe flags.
coder_run refused(coder_run run, int level, std::string text) {
    run.check_state = -1;
    run.level = level;
    run.error = std::move(text);
    return run;
}

// The words of a command: the part's values put in (each staying one
// word) and split as a command line is.  "%s" stays in its word until the
// file is known.
std::optional<strvec> command_words(const program_spec& prog, const attach_rec* part) {
    // The part's values go in before the split, so the splitting sees the finished command line. A
    // failed split gives no words, and so does a separator among them, because the result must be
    // the argument vector of a single program.
    std::string text;
    expand_part_command(text, prog.command, part);
    std::optional<SplitResult> split = mk_argv(text, true);
    if (!split || split->count < 0) return std::nullopt;
    for (const Word& w : split->words)
        if (is_separator(w)) return std::nullopt;
    return std::move(split->words);
}

// The words with the file in place of every "%s".
strvec with_file(const strvec& words, const std::string& file) {
    strvec out = words;
    for (std::string& w : out) {
        size_t at = 0;
        while ((at = w.find("%s", at)) != std::string::npos) {
            w.replace(at, 2, file);
            // Searching goes on behind the inserted name, so a "%s" inside the name itself is left
            // alone and the loop ends. With the file "/tmp/%s", the word "-o%s" becomes
            // "-o/tmp/%s" and the search resumes at 9, its end.
            at += file.size();
        }
    }
    return out;
}

}  // namespace

// Works by elimination: find the entry, pick one of its two programs, check it, settle the file,
// then look for a built-in coder or split the words. The run's fields are filled on the way, so
// check_state is meaningful only on return. In mode 'r' the call may change the part's encoding,
// even when the run is refused further down.
coder_run coder_prog(bool is_code, attach_rec* part, std::string_view name, std::string_view file,
                     char mode) {
    coder_run run;
    std::string wanted(name);
    if (wanted.empty() && part)
        wanted = is_code ? part->encoding.str() : type_alias_target(part->data_type);
    attach_type_entry* entry =
        lookup_attach_type(is_code ? ATTACH_CODE : ATTACH_TYPE, part, wanted);
    if (!entry) {
        if (mode == 'x')
            return refused(
                run, MSG_WARNING,
                str_format(CATMSG(23634), is_code ? CATMSG(23635) : CATMSG(23636), wanted.c_str()));
        run.check_state = 0;
        return run;
    }
    // Sending starts from a type entry but needs an encoder, so the search moves on to a CODE
    // entry. From here on is_code is true and `wanted` names the encoding, which the checks and
    // messages below rely on.
    if (mode == 'r' && !is_code) {
        std::string encoding =
            part && !part->encoding.empty() ? part->encoding.str() : entry->default_encoding;
        attach_type_entry* code =
            encoding.empty() ? nullptr : lookup_attach_type(ATTACH_CODE, nullptr, encoding);
        if (!code) {
            run.check_state = 0;
            return run;
        }
        // check_program_spec gives a reason when it objects, so an empty result means the encoder
        // is usable. The part is changed only then, and before command_words expands the part's
        // values into the command.
        if (code->read_program && !check_program_spec(code->read_program, true) && part &&
            part->encoding != encoding)
            part->encoding = encoding;
        entry = code;
        is_code = true;
        wanted = encoding;
    }
    // An entry holds two programs. Mode 'r', and mode 'x' on a coder name, take read_program;
    // decoding in mode 'w' and showing a type take write_program.
    std::optional<program_spec>& prog =
        (mode == 'r' || (is_code && mode == 'x')) ? entry->read_program : entry->write_program;
    if (!prog) {
        if (mode == 'x')
            return refused(run, MSG_WARNING, str_format(CATMSG(23639), wanted.c_str()));
        run.check_state = 0;
        return run;
    }
    if (std::optional<std::string> why = check_program_spec(prog, is_code && mode != 'x'))
        return refused(run, MSG_ERROR, str_format("%s: %s", wanted.c_str(), why->c_str()));
    if (prog->internal && mode == 'r')
        return refused(run, MSG_WARNING, str_format(CATMSG(23637), prog->command.c_str()));
    run.has_program = true;
    run.command = prog->command;
    run.input_pipe = prog->input_pipe;
    run.output_pipe = prog->output_pipe;
    run.internal = prog->internal;
    // The word "none", in either case, is a configured entry that names no program. It is refused
    // in every mode, unlike a missing program, which outside mode 'x' leaves a plain copy.
    if (ci_equal(run.command, "none"))
        return refused(run, MSG_WARNING, str_format(CATMSG(23638), wanted.c_str()));

    std::string the_file(file);
    if (the_file.empty() && part)
        the_file = part->path.empty() ? part->content_name.str() : part->path.str();
    if (prog->has_file && the_file.empty())
        return refused(run, MSG_ERROR, str_format(CATMSG(23640), wanted.c_str()));

    if (is_code && mode != 'x') {
        // The whole command is looked up, options included. A built-in coder skips the test of its
        // pipes and the splitting below, so its `words` stay empty.
        run.builtin = filtfunc_Find(run.command);
        if (!run.builtin) {
            // An outside coder whose "%s" stands for its input file cannot
            // take the data on its way to the file it makes.
            const bool fits = mode == 'w' ? run.input_pipe || run.output_pipe
                                          : run.output_pipe && !run.input_pipe;
            // In mode 'w' one pipe is enough, because "%s" then names the other end; with neither,
            // one name would have to be both the data and the result. In mode 'r' "%s" is the
            // input, so the result must come out on standard output and nothing may be expected on
            // standard input.
            if (prog->has_file && !fits)
                return refused(run, MSG_ERROR, str_format(CATMSG(23642), run.command.c_str()));
        }
        run.check_state = 1;
    } else {
        run.check_state = 0;
    }
    if (!run.builtin) {
        std::optional<strvec> words = command_words(*prog, part);
        if (!words || words->empty())
            return refused(run, MSG_WARNING, str_format(CATMSG(23643), run.command.c_str()));
        run.words = std::move(*words);
        run.needs_file = prog->has_file;
    }
    if (ov_engine().debug_level) debug_print("coder_prog returning %s.\n", run.command.c_str());
    return run;
}

namespace {

// Straight into the file.
class FileSink : public coder_sink {
public:
    explicit FileSink(FILE* f) : f_(f) {}
    ~FileSink() override {
        if (f_) std::fclose(f_);
    }
    bool write(std::string_view bytes) override {
        if (!f_ || failed_) return false;
        // A short write is remembered: later writes are turned away and close answers -1, so a
        // truncated file cannot pass as complete.
        if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) failed_ = true;
        return !failed_;
    }
    int close(int64_t& errors) override {
        errors = 0;
        FILE* f = f_;
        // Cleared first, so the destructor does not close the same FILE again.
        f_ = nullptr;
        const bool ok = f && !failed_ && std::fflush(f) == 0 && !std::ferror(f);
        // Closed even when the flush or an earlier write failed, so the handle is released on
        // every path. A failing fclose counts as well, since buffered data may be lost there.
        const bool closed = f && std::fclose(f) == 0;
        return ok && closed ? 0 : -1;
    }

private:
    FILE* f_;
    bool failed_ = false;
};

// Through a built-in coder.
class FilterSink : public coder_sink {
public:
    explicit FilterSink(std::unique_ptr<filtfunc_file> f) : f_(std::move(f)) {}
    bool write(std::string_view bytes) override {
        if (!f_ || failed_) return false;
        try {
            dpipe_Write(*f_->end, bytes.data(), bytes.size());
        } catch (const except_error&) {
            // The exception stops here; callers of a sink learn of trouble only through the false
            // result and, later, the -1 of close.
            failed_ = true;
        }
        return !failed_;
    }
    int close(int64_t& errors) override {
        errors = 0;
        if (!f_) return -1;
        try {
            // The pipeline is closed even after a failed write, and only then does failed_ turn
            // the result into -1.
            errors = dpipeline_filtfunc_close(std::move(f_));
        } catch (const except_error& e) {
            error_message(MSG_WARNING, "%s", e.what());
            return -1;
        }
        return failed_ ? -1 : 0;
    }

private:
    std::unique_ptr<filtfunc_file> f_;
    bool failed_ = false;
};

// Through an outside program: the data is gathered in a private file, which
// the program then reads on its standard input or by name.
class ProgramSink : public coder_sink {
public:
    // Keeps a reference to the run, so the coder_run must outlive the sink: close reads its words
    // and pipe flags. The temporary file belongs to the sink and is removed by name in the
    // destructor, whether or not close was called.
    ProgramSink(coder_run& run, std::string path, std::string error_file, TmpFile data)
        : run_(run),
          path_(std::move(path)),
          error_file_(std::move(error_file)),
          data_(std::move(data)) {}
    ~ProgramSink() override { (void)remove_tmp_file(data_.name); }
    bool write(std::string_view bytes) override {
        if (failed_) return false;
        if (std::fwrite(bytes.data(), 1, bytes.size(), data_.file.get()) != bytes.size())
            failed_ = true;
        return !failed_;
    }
    int close(int64_t& errors) override {
        errors = 0;
        // The program opens the data by name, so bytes still in the stdio buffer would be missing
        // from what it reads.
        if (failed_ || std::fflush(data_.file.get()) != 0) return -1;
        // "%s" is the file the program makes, or, when it writes its result
        // on its standard output, the data it reads.
        const strvec words = with_file(run_.words, run_.output_pipe ? data_.name : path_);
        run_options options;
        const int in = run_.input_pipe ? ::open(data_.name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        const int out = run_.output_pipe
                            ? ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                            : -1;
        // Opened without O_CREAT: the caller must have made the error file already.
        const int err = ::open(error_file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        // A program that takes its data by name gets an empty standard input, so it cannot wait on
        // the engine's own.
        options.stdin_fd = in >= 0 ? in : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        options.stdout_fd = out;
        options.stderr_fd = err;
        const run_result r = run_program(word_texts(words), options);
        for (int fd : {options.stdin_fd, out, err})
            if (fd >= 0) ::close(fd);
        if (!r.started) {
            // The close calls above may have changed errno, so the start error is put back before
            // the system error is reported.
            errno = r.error;
            error_message(MSG_SYS_ERROR, CATMSG(23644), run_.command.c_str());
            return -1;
        }
        // An exit with 3 gives 3; a program killed by signal 9 gives 137.
        return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : 128 + WTERMSIG(r.status);
    }

private:
    coder_run& run_;
    std::string path_;
    std::string error_file_;
    TmpFile data_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<coder_sink> open_coder_pipe(coder_run& run, const std::string& path,
                                            const std::string& error_file) {
    if (run.check_state < 0) {
        error_message(run.level, "%s", run.error.c_str());
        return nullptr;
    }
    if (!run.has_program) {
        if (path.empty()) {
            error_message(MSG_ERROR, "%s", CATMSG(23650));
            return nullptr;
        }
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            error_message(MSG_SYS_ERROR, CATMSG(26897), path.c_str());
            return nullptr;
        }
        return std::make_unique<FileSink>(f);
    }
    if (run.builtin) {
        try {
            std::unique_ptr<filtfunc_file> f =
                dpipeline_filtfunc_open(run.builtin->command, path.c_str(), "wb");
            if (ov_engine().engine_flags & EF_STOP) {
                int64_t ignored = 0;
                // When the engine was told to stop, the freshly opened pipeline is still closed
                // through a FilterSink, which catches and reports an exception from the close. The
                // caller gets null.
                FilterSink(std::move(f)).close(ignored);
                return nullptr;
            }
            return std::make_unique<FilterSink>(std::move(f));
        } catch (const except_error& e) {
            error_message(MSG_WARNING, "%s: %s", path.c_str(), e.what());
            return nullptr;
        }
    }
    std::optional<TmpFile> data = open_tmp_file("dat");
    if (!data) return nullptr;
    return std::make_unique<ProgramSink>(run, path, error_file, std::move(*data));
}

int run_viewer(coder_run& run, const std::string& file, const std::string& error_file) {
    if (run.check_state < 0) {
        error_message(run.level, "%s", run.error.c_str());
        return -1;
    }
    // A copy is filled in and run.words keeps its "%s", so the same run can serve another file.
    strvec words = with_file(run.words, file);
    if (run.internal) {
        if (!coder_hooks().run_engine_command) return -1;
        // The words of an engine command return its status directly; neither the error file nor
        // report_coder_status is involved.
        return coder_hooks().run_engine_command(words);
    }
    run_options options;
    options.program_takes_interrupts = true;
    const int in = run.input_pipe ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const int err =
        error_file.empty() ? -1 : ::open(error_file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    options.stdin_fd = in;
    options.stderr_fd = err;
    const run_result r = run_program(word_texts(words), options);
    for (int fd : {in, err})
        if (fd >= 0) ::close(fd);
    if (!r.started) {
        errno = r.error;
        error_message(MSG_SYS_ERROR, CATMSG(23644), run.command.c_str());
        return -1;
    }
    const int status = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : 128 + WTERMSIG(r.status);
    return report_coder_status(status, run.command, error_file);
}

int run_text_viewer(const coder_run& run, const std::string& input, const std::string& output,
                    const std::string& error_file) {
    const strvec words = with_file(run.words, input);
    run_options options;
    options.stdin_fd = ::open(run.needs_file ? "/dev/null" : input.c_str(), O_RDONLY | O_CLOEXEC);
    options.stdout_fd = ::open(output.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    options.stderr_fd = ::open(error_file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    run_result r;
    // The program starts only with all three files open. Otherwise errno is kept in the result,
    // and the common path below closes those that did open and returns -1.
    if (options.stdin_fd >= 0 && options.stdout_fd >= 0 && options.stderr_fd >= 0)
        r = run_program(word_texts(words), options);
    else
        r.error = errno;
    for (int fd : {options.stdin_fd, options.stdout_fd, options.stderr_fd})
        if (fd >= 0) ::close(fd);
    if (!r.started) {
        errno = r.error;
        return -1;
    }
    return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : 128 + WTERMSIG(r.status);
}

int report_coder_status(int status, std::string_view command, const std::string& error_file) {
    // Without an error file no listing appears, not even for a failing status.
    if (error_file.empty()) return status;
    std::string errors;
    if (FILE* f = std::fopen(error_file.c_str(), "rb")) {
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) errors.append(buf, n);
        std::fclose(f);
    }
    if (status == 0 && errors.empty()) return status;
    std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
    pager->title = CATMSG(23548);
    // The view need not end in a NUL, so it is copied to a string before "%s" reads it.
    std::string text = str_format(CATMSG(23549), std::string(command).c_str(), status,
                                  errors.empty() ? "" : CATMSG(23550));
    // Appended after formatting, so a percent sign in the program's output is shown as it stands.
    text += errors;
    if (!text.empty() && text.back() != '\n') text += '\n';
    pager_write(*pager, text);
    (void)pager_end(std::move(pager));
    return status;
}

CoderHooks& coder_hooks() {
    // Handed out by reference so the hook can be set in place; while it is null, run_viewer
    // answers -1 for an engine command.
    return ov_state<CoderHooks>();
}
