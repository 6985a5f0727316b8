#pragma once
// The built-in stream filters: Base64, quoted-printable and uuencode, each in
// an encoding and a decoding direction, as pipeline stages over the block
// coders of msgs/encode, and a registry that maps the text of an external
// coding command ("mimencode -b", ...) to the filter that does its job, so
// that such a command runs inside the engine.
//
// Decoders hand on every byte they can decode and count the errors they
// tolerated; dpipeline_filtfunc_close reports the count.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "general/dpipeline.h"

// Raised by dpipeline_filtfunc_open (value "dpipeline_filtfunc_open").
inline constexpr const char filtfunc_err_Unknown[] = "unknown filter function";
inline constexpr const char filtfunc_err_NoMemory[] = "couldn't allocate memory for filter data";

// The state of one open filter.  Every filter's own state extends it;
// decoders add up here the errors of their input.
struct filtstate {
    virtual ~filtstate() = default;
    std::int64_t errors = 0;
};

// The filters, in the dpipeline_filter form; `state` is the filtstate made
// by the matching filtstate_ function.  Each takes its input's head segment,
// codes it and hands the result on as one block; at the end of its input it
// writes what the coder still holds and closes its output.  Lines end in LF.
void dpFilter_Encode64(dpipe& input, dpipe& output, void* state);
void dpFilter_Decode64(dpipe& input, dpipe& output, void* state);
void dpFilter_EncodeQP(dpipe& input, dpipe& output, void* state);
void dpFilter_DecodeQP(dpipe& input, dpipe& output, void* state);
// The "begin" line carries mode 644 and the base name of the name given, in
// the form uu_encode_block writes it.
void dpFilter_EncodeUU(dpipe& input, dpipe& output, void* state);
// Input without any "begin" line counts one error.
void dpFilter_DecodeUU(dpipe& input, dpipe& output, void* state);

// New states for a stream (the file is not used; the name only by the
// uuencoder); null when out of memory.  filtstate_Free frees one; it is the
// state destructor to give the pipeline.
filtstate* filtstate_Encode64(FILE* file, const char* name);
filtstate* filtstate_Decode64(FILE* file, const char* name);
filtstate* filtstate_EncodeQP(FILE* file, const char* name);
filtstate* filtstate_DecodeQP(FILE* file, const char* name);
filtstate* filtstate_EncodeUU(FILE* file, const char* name);
filtstate* filtstate_DecodeUU(FILE* file, const char* name);
void filtstate_Free(dpipeline_filter filter, void* state);

// One row of the registry.
struct filter_entry {
    const char* command;  // the key, compared exactly
    dpipeline_filter filter;
    filtstate* (*new_state)(FILE* file, const char* name);
    dpipeline_state_destructor free_state;
    bool pass_name;  // the name given at open goes to new_state, else null
};

// The row whose command is exactly `command` (case and spacing count), or
// null.  The commands are "mimencode -b", "mimencode -b -u", "mimencode -q",
// "mimencode -q -u", "uuenpipe" and "uudepipe".
[[nodiscard]] const filter_entry* filtfunc_Find(std::string_view command);

// A file opened through a built-in filter.  Each is its own object, so any
// number can be open at once.  Dropping one without dpipeline_filtfunc_close
// (say while an exception unwinds) closes its file without finishing the
// coder.
struct filtfunc_file {
    filtfunc_file() = default;
    filtfunc_file(const filtfunc_file&) = delete;
    filtfunc_file& operator=(const filtfunc_file&) = delete;
    ~filtfunc_file();

    const filter_entry* entry = nullptr;
    std::string name;  // as given at open
    FILE* file = nullptr;
    filtstate* state = nullptr;  // owned by the pipeline's stage
    dpipeline pipeline;
    // Mode "r": the end to read the filtered contents of the file from.
    // Mode "w": the end to write into; the filtered bytes go to the file.
    dpipe* end = nullptr;
};

// Opens `name` through the filter of `command`.  The mode is passed to fopen
// and its first character chooses the direction: "r" reads the file through
// the filter, "w" writes through the filter into the file.  Raises
// filtfunc_err_Unknown for a command with no built-in filter,
// dputil_err_BadDirection for another mode, filtfunc_err_NoMemory when no
// state can be made, and the system error text when the file does not open
// (all with value "dpipeline_filtfunc_open").
std::unique_ptr<filtfunc_file> dpipeline_filtfunc_open(std::string_view command, const char* name,
                                                       const char* mode);

// Finishes and closes a filtered file: for a written one the coder's final
// bytes go to the file.  A read one must have been read to its end, else
// dpipe_err_NoReader is raised (the file is closed all the same).  Returns 0,
// or, when the decoder met errors, their count (at most INT_MAX) after
// reporting it as a warning.  A failing write or close raises the system
// error text (tag "dpipeline_filtfunc_close").
int dpipeline_filtfunc_close(std::unique_ptr<filtfunc_file> file);
