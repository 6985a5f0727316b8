/*
 * Runs data through Base64, quoted-printable and uuencode coders as pipeline stages, and opens
 * files with such a stage in between. Opening looks the command up in filter_table, makes the
 * coder state and joins filter and file into one pipeline, whose free end the caller reads or
 * writes. Blocks pass through run_filter, which keeps the coder's position between calls in a
 * filtstate and adds up its errors there. Closing signals the end of input and drains the pipeline
 * before the error count is read and the stage destroyed.
 */
#include "msgs/mime/dpfilter.h"

#include <climits>
#include <new>

#include "general/catalog.h"
#include "general/dputil.h"
#include "general/except.h"
#include "general/report.h"
#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"

namespace {

constexpr std::string_view line_end = "\n";

struct encode64_state : filtstate {
    base64_encode_state coder;
};
struct decode64_state : filtstate {
    base64_decode_state coder;
};
struct encodeqp_state : filtstate {
    qp_encode_state coder;
};
struct decodeqp_state : filtstate {
    qp_decode_state coder;
};
struct encodeuu_state : filtstate {
    uu_encode_state coder;
};
struct decodeuu_state : filtstate {
    uu_decode_state coder;
};

template <typename State>
State& state_of(void* state) {
    // The pointer became void* as a filtstate*, so it is turned back into exactly that type first
    // and only then into the derived state.
    return static_cast<State&>(*static_cast<filtstate*>(state));
}

// The shape every filter shares.  `code` codes one block into a string and
// returns the errors it found; an empty block finishes the stream.  Coded
// bytes go on as one block, so nothing is copied again on the way out.
template <typename Code>
void run_filter(dpipe& input, dpipe& output, filtstate& st, Code code) {
    dpipe_block in = dpipe_Get(input);
    // An empty block can also mean that no input has arrived yet. Without this test the coder
    // would be finished in mid-stream and the output closed too early.
    if (in.empty() && !dpipe_Eof(input)) return;
    dpipe_block out;
    out.reserve(in.size() + in.size() / 2 + 128);
    st.errors += code(std::string_view(in), out);
    dpipe_Put(output, std::move(out));
    // Closed after the last put, so that what the coder still held goes out ahead of the end of
    // stream.
    if (in.empty()) dpipe_Close(output);
}

template <typename State>
filtstate* make_state() {
    return new (std::nothrow) State();
}

}  // namespace

void dpFilter_Encode64(dpipe& input, dpipe& output, void* state) {
    auto& st = state_of<encode64_state>(state);
    run_filter(input, output, st, [&](std::string_view in, std::string& out) {
        base64_encode_block(in, out, line_end, st.coder);
        return 0;
    });
}

void dpFilter_Decode64(dpipe& input, dpipe& output, void* state) {
    auto& st = state_of<decode64_state>(state);
    run_filter(input, output, st, [&](std::string_view in, std::string& out) {
        return base64_decode_block(in, out, st.coder);
    });
}

void dpFilter_EncodeQP(dpipe& input, dpipe& output, void* state) {
    auto& st = state_of<encodeqp_state>(state);
    run_filter(input, output, st, [&](std::string_view in, std::string& out) {
        qp_encode_block(in, out, line_end, st.coder);
        return 0;
    });
}

void dpFilter_DecodeQP(dpipe& input, dpipe& output, void* state) {
    auto& st = state_of<decodeqp_state>(state);
    run_filter(input, output, st, [&](std::string_view in, std::string& out) {
        return qp_decode_block(in, out, st.coder);
    });
}

void dpFilter_EncodeUU(dpipe& input, dpipe& output, void* state) {
    auto& st = state_of<encodeuu_state>(state);
    run_filter(input, output, st, [&](std::string_view in, std::string& out) {
        uu_encode_block(in, out, line_end, st.coder);
        return 0;
    });
}

void dpFilter_DecodeUU(dpipe& input, dpipe& output, void* state) {
    auto& st = state_of<decodeuu_state>(state);
    run_filter(input, output, st, [&](std::string_view in, std::string& out) -> std::int64_t {
        // Earlier calls already added their counts to st.errors and run_filter adds this result
        // too, so the final total is returned less what is counted. With 3 errors counted and a
        // total of 5, the last call gives 2.
        std::int64_t r = uudecode_line(in, out, st.coder);
        if (!in.empty()) return r;
        // The finishing call gives the stream's whole total, or -1 for input
        // that never began: text that was not uuencoded at all.
        return r < 0 ? 1 : r - st.errors;
    });
}

filtstate* filtstate_Encode64(FILE*, const char*) {
    return make_state<encode64_state>();
}
filtstate* filtstate_Decode64(FILE*, const char*) {
    return make_state<decode64_state>();
}
filtstate* filtstate_EncodeQP(FILE*, const char*) {
    return make_state<encodeqp_state>();
}
filtstate* filtstate_DecodeQP(FILE*, const char*) {
    return make_state<decodeqp_state>();
}
filtstate* filtstate_DecodeUU(FILE*, const char*) {
    return make_state<decodeuu_state>();
}

filtstate* filtstate_EncodeUU(FILE*, const char* name) {
    auto* st = new (std::nothrow) encodeuu_state();
    if (!st) return nullptr;
    // Copying the name may run out of memory while no pipeline owns the state yet, so it is freed
    // here and null returned, as for a failed allocation.
    try {
        st->coder.name = name ? name : "";
    } catch (const std::bad_alloc&) {
        delete st;
        return nullptr;
    }
    st->coder.mode = 0644;
    return st;
}

void filtstate_Free(dpipeline_filter, void* state) {
    delete static_cast<filtstate*>(state);
}

namespace {

constexpr filter_entry filter_table[] = {
    {"mimencode -b", dpFilter_Encode64, filtstate_Encode64, filtstate_Free, false},
    {"mimencode -b -u", dpFilter_Decode64, filtstate_Decode64, filtstate_Free, false},
    {"mimencode -q", dpFilter_EncodeQP, filtstate_EncodeQP, filtstate_Free, false},
    {"mimencode -q -u", dpFilter_DecodeQP, filtstate_DecodeQP, filtstate_Free, false},
    {"uuenpipe", dpFilter_EncodeUU, filtstate_EncodeUU, filtstate_Free, true},
    {"uudepipe", dpFilter_DecodeUU, filtstate_DecodeUU, filtstate_Free, true},
};

}  // namespace

const filter_entry* filtfunc_Find(std::string_view command) {
    if (command.empty()) return nullptr;
    for (const auto& row : filter_table)
        if (command == row.command) return &row;
    return nullptr;
}

filtfunc_file::~filtfunc_file() {
    // The pipeline goes first because its end stage was given this FILE. This also runs after
    // dpipeline_filtfunc_close, which has destroyed the pipeline and cleared file, and after an
    // open that failed before dpipeline_Init.
    dpipeline_Destroy(pipeline);
    if (file) std::fclose(file);
}

std::unique_ptr<filtfunc_file> dpipeline_filtfunc_open(std::string_view command, const char* name,
                                                       const char* mode) {
    const char* tag = "dpipeline_filtfunc_open";
    const filter_entry* entry = filtfunc_Find(command);
    // Command and mode are checked before efopen, so a wrong one cannot truncate an existing file.
    // A null or empty mode yields '\0' and is refused as a bad direction.
    if (!entry) except_Raise(filtfunc_err_Unknown, tag);
    char dir = mode ? mode[0] : '\0';
    if (dir != 'r' && dir != 'w') except_Raise(dputil_err_BadDirection, tag);

    auto f = std::make_unique<filtfunc_file>();
    f->entry = entry;
    f->name = name;
    f->file = efopen(name, mode, tag);
    f->state = entry->new_state(f->file, entry->pass_name ? name : nullptr);
    if (!f->state) except_Raise(filtfunc_err_NoMemory, tag);
    if (dir == 'r') {
        dpipeline_Init(f->pipeline, nullptr, nullptr, dputil_FILEtoDpipe, f->file);
        // The stage owns the state once Prepend has returned. If it throws, ~filtfunc_file would
        // not delete the state, so it is freed here; the write branch does the same.
        try {
            dpipeline_Prepend(f->pipeline, entry->filter, f->state, entry->free_state);
        } catch (...) {
            entry->free_state(entry->filter, f->state);
            throw;
        }
        f->end = &dpipeline_ReadEnd(f->pipeline);
    } else {
        dpipeline_Init(f->pipeline, dputil_DpipeToFILE, f->file, nullptr, nullptr);
        try {
            dpipeline_Append(f->pipeline, entry->filter, f->state, entry->free_state);
        } catch (...) {
            entry->free_state(entry->filter, f->state);
            throw;
        }
        f->end = &dpipeline_WriteEnd(f->pipeline);
    }
    return f;
}

int dpipeline_filtfunc_close(std::unique_ptr<filtfunc_file> f) {
    dpipe_Close(dpipeline_WriteEnd(f->pipeline));
    (void)dpipe_Drain(dpipeline_ReadEnd(f->pipeline));
    // Read now because destroying the pipeline frees the state.
    std::int64_t errors = f->state->errors;
    dpipeline_Destroy(f->pipeline);
    f->state = nullptr;
    FILE* file = f->file;
    // Cleared before efclose, so that the destructor does not close the file a second time, even
    // if efclose raises.
    f->file = nullptr;
    (void)efclose(file, "dpipeline_filtfunc_close");
    if (errors == 0) return 0;
    error_message(MSG_WARNING, CATMSG(27460), f->entry->command, static_cast<long long>(errors),
                  f->name.c_str());
    // A bare cast could turn a huge count into 0 or a negative number: 4294967296 would become 0
    // and read as success.
    return errors > INT_MAX ? INT_MAX : static_cast<int>(errors);
}
