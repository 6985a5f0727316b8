#pragma once
// The task meter's two calls of the front end answered by the test: while
// alive, the table in use when it was made stands installed with its
// task_meter and task_meter_poll handed to `show` and `poll`.

#include <functional>

#include "shell/front_end.h"
#include "shell/task_meter.h"

class MeterCalls {
public:
    static inline std::function<void(const TaskMeterRecord&)> show;
    static inline std::function<int()> poll;  // 0 nothing, 1 Stop, 2 Cancel

    MeterCalls() : table_(front_end()) {
        table_.task_meter = [](const TaskMeterRecord& r) {
            if (show) show(r);
        };
        table_.task_meter_poll = [] { return poll ? poll() : 0; };
        before_ = front_end_install(&table_);
    }
    ~MeterCalls() {
        (void)front_end_install(before_);
        show = nullptr;
        poll = nullptr;
    }
    MeterCalls(const MeterCalls&) = delete;
    MeterCalls& operator=(const MeterCalls&) = delete;

private:
    FrontEnd table_;
    const FrontEnd* before_ = nullptr;
};
