#include "shell/loop_hooks.h"

#include "general/engine_record.h"

LoopHooks& loop_hooks() {
    return ov_state<LoopHooks>();
}
