#pragma once

#include "platform/Routine.h"

#include <chrono>
#include <functional>
#include <future>
#include <utility>

namespace ks {

// Work too long for a frame, run on a worker thread while the frames go on;
// a frame routine awaits `done()` and then takes the result (or the job's
// exception). A settled job (a headless run) is waited for on the first
// frame that asks, so that the frame its result lands on does not depend on
// the machine's speed.
template <typename Result> class WorkerJob {
public:
    WorkerJob(std::function<Result()> job, bool settle)
        : future_(std::async(std::launch::async, std::move(job))), settle_(settle) {}

    WaitAwaiter done() {
        return until([this] {
            if (settle_) {
                future_.wait();
            }
            return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }
    Result take() { return future_.get(); }

private:
    std::future<Result> future_;
    bool settle_;
};

} // namespace ks
