#pragma once

#include "platform/Routine.h"

#include <chrono>
#include <functional>
#include <future>
#include <utility>

namespace ks {

// Work that takes longer than a frame (reading a large file) on a thread of
// its own, while the frames go on; a routine waits for it with workDone().
// Its end waits for the work: a screen left meanwhile waits for the rest.
template <class T> class Worker {
public:
    // Settled work is waited for when it is first asked about (the engine's
    // settlesWork(): a headless run's output is then the same on any machine).
    Worker(std::function<T()> work, bool settled)
        : result_(std::async(std::launch::async, std::move(work))), settled_(settled) {}

    bool isDone() const {
        if (settled_) {
            result_.wait();
        }
        return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // The work's result, or its exception thrown again here; once only.
    T take() { return result_.get(); }

private:
    std::future<T> result_;
    bool settled_;
};

// Resumes on the first later frame on which the work is done; the worker
// must outlive the wait.
template <class T> WaitAwaiter workDone(const Worker<T>& worker) {
    return until([&worker] { return worker.isDone(); });
}

} // namespace ks
