#pragma once
// Pipelines of filters over byte pipes.
//
// A dpipeline chains filter functions with internal pipes between them, so
// that bytes written at its write end come out transformed at its read end.
// It is used in one of two ways.
//
// Pushed: the pipeline has a reader (one that writes a file, say).  Every
// internal pipe then autoflushes, so each write at the write end runs the
// filters stage by stage until the bytes reach the reader; no stage holds
// more than a few segments.  To finish, close the write end and drain the
// read end (dpipe_Drain): each stage in turn finds its input closed and
// empty, writes its final bytes and closes its output.
//
// Pulled: the pipeline has a writer (one that reads a file, say) and no
// reader.  Reading from the read end runs the tail filter, which reads its
// input, whose writer runs the filter before it, down to the pipeline's
// writer.
//
// A filter moves some bytes from its input pipe to its output pipe on each
// call; at the end of its input it writes what it still holds and closes its
// output.  A call that moves nothing and closes nothing raises
// dpipe_err_Pipeline ("dpipeline_RunForInput", "dpipeline_RunForOutput")
// instead of being repeated for ever.

#include <deque>
#include <memory>

#include "general/dpipe.h"

using dpipeline_filter = void (*)(dpipe& input, dpipe& output, void* state);
// Frees a filter's state when the pipeline is destroyed.
using dpipeline_state_destructor = void (*)(dpipeline_filter filter, void* state);

// One stage.  Its pipes belong to the pipeline or, at the ends, to a caller
// who put its own pipe there; the state belongs to the caller, and the
// pipeline only calls its destructor.
struct dpipeline_stage {
    dpipeline_filter filter = nullptr;
    dpipe* input = nullptr;
    dpipe* output = nullptr;
    void* state = nullptr;
    dpipeline_state_destructor state_destructor = nullptr;
};

// The pipeline record.  The head stage is where the user writes, the tail
// stage where the user reads; the output pipe of each stage is the input
// pipe of the next.
struct dpipeline {
    dpipeline() = default;
    dpipeline(const dpipeline&) = delete;
    dpipeline& operator=(const dpipeline&) = delete;
    // Destroys what dpipeline_Destroy would.
    ~dpipeline();

    std::deque<std::unique_ptr<dpipeline_stage>> stages;
    // The pipes the pipeline made: pipes[i] is the input of stage i and
    // pipes[i + 1] its output.  The first is null while a caller's pipe is
    // prepended, the last while one is appended.
    std::deque<std::unique_ptr<dpipe>> pipes;
    dpipe_callback writer = nullptr;  // feeds the write end
    dpipe_callback reader = nullptr;  // drains the read end
    void* reader_data = nullptr;
    void* writer_data = nullptr;
    bool prepended = false;
    dpipe_callback saved_reader = nullptr;  // of the prepended pipe
    void* saved_reader_data = nullptr;
    bool appended = false;
    dpipe_callback saved_writer = nullptr;  // of the appended pipe
    void* saved_writer_data = nullptr;
};

// Makes the pipeline empty (no stages, no caller's pipes) with the given
// reader and writer for its ends; either may be null.
void dpipeline_Init(dpipeline& pipeline, dpipe_callback reader, void* reader_data,
                    dpipe_callback writer, void* writer_data);

// Add a stage at the write end or at the read end.  Its new pipes autoflush
// exactly when the pipeline has a reader.  Raise dpipe_err_Pipeline
// ("dpipeline_Prepend", "dpipeline_Append") while a caller's pipe stands at
// that end.
void dpipeline_Prepend(dpipeline& pipeline, dpipeline_filter filter, void* state,
                       dpipeline_state_destructor destructor);
void dpipeline_Append(dpipeline& pipeline, dpipeline_filter filter, void* state,
                      dpipeline_state_destructor destructor);

// The head stage's input pipe, into which the user writes, and the tail
// stage's output pipe, from which the user reads.  The pipeline must have a
// stage.
dpipe& dpipeline_WriteEnd(dpipeline& pipeline);
dpipe& dpipeline_ReadEnd(dpipeline& pipeline);

// Put a caller's own pipe in place of the write-end (or read-end) pipe and
// return it.  The pipeline's own pipe there is destroyed; a caller's pipe
// already there gets its callback back.  The caller's pipe lends its reader
// (or writer) to the pipeline until it is taken out again.  Raise
// dpipe_err_Pipeline ("dpipeline_PrependDpipe", "dpipeline_AppendDpipe") on a
// pipeline without stages.
dpipe& dpipeline_PrependDpipe(dpipeline& pipeline, dpipe& pipe);
dpipe& dpipeline_AppendDpipe(dpipeline& pipeline, dpipe& pipe);

// Take the caller's pipe out again, restoring its callback, and put a fresh
// internal pipe in its place; return the caller's pipe.  Raise
// dpipe_err_Pipeline ("dpipeline_UnprependDpipe", "dpipeline_UnappendDpipe")
// when none is there.
dpipe& dpipeline_UnprependDpipe(dpipeline& pipeline);
dpipe& dpipeline_UnappendDpipe(dpipeline& pipeline);

// Calls every stage's state destructor, gives caller's pipes their callbacks
// back and frees the stages and the pipeline's own pipes.  The record may be
// initialised again.
void dpipeline_Destroy(dpipeline& pipeline);

// The callbacks that drive a stage (data: the stage).  RunForInput is the
// reader of a stage's input: it runs the filter until the input's read count
// has grown.  RunForOutput is the writer of a stage's output: it runs the
// filter until the output's written count has grown or the output is closed.
void dpipeline_RunForInput(dpipe& input, void* stage);
void dpipeline_RunForOutput(dpipe& output, void* stage);
