/*
 * Chains filter functions by giving each pipe callbacks that run the stages next to it. A pipe
 * between two stages has the stage before it as writer, through dpipeline_RunForOutput, and the
 * stage after it as reader, through dpipeline_RunForInput, so activity on one pipe can travel
 * along the whole chain. The pipeline's own reader and writer sit on the outer pipes, and a
 * caller's pipe may replace either of those once there is a stage. The stages and pipes deques
 * grow together, with one pipe slot more than stages.
 */
#include "general/dpipeline.h"

#include <cassert>
#include <cerrno>
#include <new>

#include "general/except.h"

namespace {

// Turns a failed allocation into the ENOMEM system error under the tag of the public operation
// that needed the memory.
template <typename T>
std::unique_ptr<T> make(const char* tag) {
    try {
        return std::make_unique<T>();
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, tag);
    }
}

// The answer is fixed into a pipe's autoflush flag when the pipe is made, so the pipeline's reader
// has to be set before stages are added.
bool pushed(const dpipeline& pl) {
    return pl.reader != nullptr;
}

// Wires the pipe as if the stage were the head: the pipeline's writer feeds it. When a stage is
// later put in front, dpipeline_Prepend replaces that writer.
std::unique_ptr<dpipe> new_input(const dpipeline& pl, dpipeline_stage* stage, const char* tag) {
    auto p = make<dpipe>(tag);
    dpipe_Init(*p, dpipeline_RunForInput, stage, pl.writer, pl.writer_data, pushed(pl));
    return p;
}

// Mirror of new_input for a tail stage; dpipeline_Append replaces the reader when another stage
// follows.
std::unique_ptr<dpipe> new_output(const dpipeline& pl, dpipeline_stage* stage, const char* tag) {
    auto p = make<dpipe>(tag);
    dpipe_Init(*p, pl.reader, pl.reader_data, dpipeline_RunForOutput, stage, pushed(pl));
    return p;
}

// The stage comes back with null pipes; the caller must link input and output before any callback
// can run it.
std::unique_ptr<dpipeline_stage> new_stage(dpipeline_filter filter, void* state,
                                           dpipeline_state_destructor destructor, const char* tag) {
    auto st = make<dpipeline_stage>(tag);
    st->filter = filter;
    st->state = state;
    st->state_destructor = destructor;
    return st;
}

// Runs the stage's filter until `done` holds.  A call that neither takes
// input nor adds or closes output would be repeated for ever.
template <typename Done>
void run_stage(dpipeline_stage& st, Done done, const char* op) {
    // The condition is tested before the first call, so an output that is already closed never
    // runs the filter again.
    while (!done()) {
        // Any one of these three marks changing counts as progress. A filter that takes 10 bytes
        // and only stores them is therefore called again, not treated as stuck.
        std::int64_t taken = st.input->read_count;
        std::int64_t given = st.output->written_count;
        bool closed = st.output->closed;
        st.filter(*st.input, *st.output, st.state);
        if (st.input->read_count == taken && st.output->written_count == given &&
            st.output->closed == closed)
            except_Raise(dpipe_err_Pipeline, op);
    }
}

}  // namespace

dpipeline::~dpipeline() {
    dpipeline_Destroy(*this);
}

void dpipeline_Init(dpipeline& pipeline, dpipe_callback reader, void* reader_data,
                    dpipe_callback writer, void* writer_data) {
    // Must come before the assignments below, because it hands callers' pipes the saved callbacks
    // that are about to be cleared.
    dpipeline_Destroy(pipeline);
    pipeline.writer = writer;
    pipeline.reader = reader;
    pipeline.reader_data = reader_data;
    pipeline.writer_data = writer_data;
    pipeline.prepended = false;
    pipeline.appended = false;
    pipeline.saved_reader = nullptr;
    pipeline.saved_reader_data = nullptr;
    pipeline.saved_writer = nullptr;
    pipeline.saved_writer_data = nullptr;
}

void dpipeline_Prepend(dpipeline& pipeline, dpipeline_filter filter, void* state,
                       dpipeline_state_destructor destructor) {
    const char* tag = "dpipeline_Prepend";
    if (pipeline.prepended) except_Raise(dpipe_err_Pipeline, tag);
    // The stage and its input pipe are allocated before the old front pipe is rewired, so running
    // out of memory here leaves the chain as it was.
    auto st = new_stage(filter, state, destructor, tag);
    auto in = new_input(pipeline, st.get(), tag);
    if (pipeline.stages.empty()) {
        auto out = new_output(pipeline, st.get(), tag);
        st->output = out.get();
        pipeline.pipes.push_back(std::move(out));
    } else {
        // With stages [B] and pipes [p0, p1], prepending A gives [A, B] and [new, p0, p1]. p0
        // already has B as its reader, so only its writer changes, from the pipeline's to A.
        dpipe& old = *pipeline.pipes.front();
        old.writer = dpipeline_RunForOutput;
        old.writer_data = st.get();
        st->output = &old;
    }
    // The raw pointer is taken before the move below, which leaves the unique_ptr null.
    st->input = in.get();
    pipeline.pipes.push_front(std::move(in));
    pipeline.stages.push_front(std::move(st));
}

void dpipeline_Append(dpipeline& pipeline, dpipeline_filter filter, void* state,
                      dpipeline_state_destructor destructor) {
    const char* tag = "dpipeline_Append";
    if (pipeline.appended) except_Raise(dpipe_err_Pipeline, tag);
    auto st = new_stage(filter, state, destructor, tag);
    auto out = new_output(pipeline, st.get(), tag);
    if (pipeline.stages.empty()) {
        auto in = new_input(pipeline, st.get(), tag);
        st->input = in.get();
        pipeline.pipes.push_back(std::move(in));
    } else {
        // The slot cannot be null here, since the check on appended has ruled out a caller's pipe
        // at this end. The pipe keeps its writer, the former tail stage.
        dpipe& old = *pipeline.pipes.back();
        old.reader = dpipeline_RunForInput;
        old.reader_data = st.get();
        st->input = &old;
    }
    st->output = out.get();
    pipeline.pipes.push_back(std::move(out));
    pipeline.stages.push_back(std::move(st));
}

dpipe& dpipeline_WriteEnd(dpipeline& pipeline) {
    assert(!pipeline.stages.empty());
    return *pipeline.stages.front()->input;
}

dpipe& dpipeline_ReadEnd(dpipeline& pipeline) {
    assert(!pipeline.stages.empty());
    return *pipeline.stages.back()->output;
}

dpipe& dpipeline_PrependDpipe(dpipeline& pipeline, dpipe& pipe) {
    if (pipeline.stages.empty()) except_Raise(dpipe_err_Pipeline, "dpipeline_PrependDpipe");
    dpipeline_stage& head = *pipeline.stages.front();
    if (pipeline.prepended) {
        // Restored before the saved fields are overwritten below. Putting in the pipe that already
        // stands here also works: its real reader is back in place when it is saved again.
        head.input->reader = pipeline.saved_reader;
        head.input->reader_data = pipeline.saved_reader_data;
    } else {
        // Empties the slot but keeps it in the deque, so pipes[i] is still the input of stage i.
        // Bytes waiting in the internal pipe go with it.
        pipeline.pipes.front().reset();
    }
    pipeline.saved_reader = pipe.reader;
    pipeline.saved_reader_data = pipe.reader_data;
    // Only the reader is borrowed; the pipe's own writer stays and now feeds the pipeline.
    pipe.reader = dpipeline_RunForInput;
    pipe.reader_data = &head;
    head.input = &pipe;
    pipeline.prepended = true;
    return pipe;
}

dpipe& dpipeline_AppendDpipe(dpipeline& pipeline, dpipe& pipe) {
    if (pipeline.stages.empty()) except_Raise(dpipe_err_Pipeline, "dpipeline_AppendDpipe");
    dpipeline_stage& tail = *pipeline.stages.back();
    if (pipeline.appended) {
        // Same order as in dpipeline_PrependDpipe: the old pipe gets its writer back before the
        // saved pair is reused.
        tail.output->writer = pipeline.saved_writer;
        tail.output->writer_data = pipeline.saved_writer_data;
    } else {
        pipeline.pipes.back().reset();
    }
    pipeline.saved_writer = pipe.writer;
    pipeline.saved_writer_data = pipe.writer_data;
    pipe.writer = dpipeline_RunForOutput;
    pipe.writer_data = &tail;
    tail.output = &pipe;
    pipeline.appended = true;
    return pipe;
}

dpipe& dpipeline_UnprependDpipe(dpipeline& pipeline) {
    const char* tag = "dpipeline_UnprependDpipe";
    if (!pipeline.prepended) except_Raise(dpipe_err_Pipeline, tag);
    dpipeline_stage& head = *pipeline.stages.front();
    // Made first, so that a failed allocation leaves the caller's pipe connected and the record
    // unchanged.
    auto in = new_input(pipeline, &head, tag);
    dpipe& theirs = *head.input;
    theirs.reader = pipeline.saved_reader;
    theirs.reader_data = pipeline.saved_reader_data;
    head.input = in.get();
    // Fills the slot that dpipeline_PrependDpipe left null.
    pipeline.pipes.front() = std::move(in);
    pipeline.prepended = false;
    return theirs;
}

dpipe& dpipeline_UnappendDpipe(dpipeline& pipeline) {
    const char* tag = "dpipeline_UnappendDpipe";
    if (!pipeline.appended) except_Raise(dpipe_err_Pipeline, tag);
    dpipeline_stage& tail = *pipeline.stages.back();
    // Allocated before the caller's pipe is touched, as in dpipeline_UnprependDpipe.
    auto out = new_output(pipeline, &tail, tag);
    dpipe& theirs = *tail.output;
    theirs.writer = pipeline.saved_writer;
    theirs.writer_data = pipeline.saved_writer_data;
    tail.output = out.get();
    pipeline.pipes.back() = std::move(out);
    pipeline.appended = false;
    return theirs;
}

void dpipeline_Destroy(dpipeline& pipeline) {
    // Makes a second call harmless, such as the record's destructor running after an explicit
    // destroy.
    if (pipeline.stages.empty()) return;
    for (auto& st : pipeline.stages)
        if (st->state_destructor) st->state_destructor(st->filter, st->state);
    // The caller's pipes are reached through the end stages, so this must precede clearing the
    // stages, and those pipes must still exist at this point.
    if (pipeline.prepended) {
        dpipe& theirs = *pipeline.stages.front()->input;
        theirs.reader = pipeline.saved_reader;
        theirs.reader_data = pipeline.saved_reader_data;
    }
    if (pipeline.appended) {
        dpipe& theirs = *pipeline.stages.back()->output;
        theirs.writer = pipeline.saved_writer;
        theirs.writer_data = pipeline.saved_writer_data;
    }
    pipeline.prepended = pipeline.appended = false;
    pipeline.pipes.clear();
    pipeline.stages.clear();
}

// Only growth of the read count ends the loop. A filter that first writes out held bytes passes
// the progress check and is called again until it takes input.
void dpipeline_RunForInput(dpipe& input, void* stage) {
    auto& st = *static_cast<dpipeline_stage*>(stage);
    std::int64_t start = input.read_count;
    run_stage(
        st, [&] { return input.read_count > start; }, "dpipeline_RunForInput");
}

void dpipeline_RunForOutput(dpipe& output, void* stage) {
    auto& st = *static_cast<dpipeline_stage*>(stage);
    // Closing must also end the loop, since a filter at the end of its input may close without
    // writing a byte.
    std::int64_t start = output.written_count;
    run_stage(
        st, [&] { return output.written_count > start || output.closed; },
        "dpipeline_RunForOutput");
}
