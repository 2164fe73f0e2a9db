/*
 * Runs coroutines from one wait to the next. start() resumes a routine at once; after each run
 * resume() notes the frame and the due time, and the two resume passes walk the list and continue
 * the routines whose wait is over. A routine may start or stop routines while it runs, itself
 * included, so end() only marks the entry and destroys a coroutine that is not running, and
 * purge() drops finished entries later.
 */
#include "platform/RoutineScheduler.h"

#include "platform/Guard.h"
#include "platform/Log.h"

#include <algorithm>
#include <iterator>

namespace ks {

namespace {
// Frame times are sums of steps; a wait that ends exactly on a frame must not
// slip to the next one because of rounding.
constexpr double timeTolerance = 1e-9;
} // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& entry : entries_) {
        if (entry.handle) {
            entry.handle.destroy();
        }
    }
}

RoutineId RoutineScheduler::start(Component& host, Routine routine, std::int64_t frame,
                                  double now) {
    // Ids count up from 1, so 0 can stand for a routine that was not started.
    if (!routine.valid()) {
        return 0;
    }
    entries_.push_back({nextId_++, &host, routine.release()});
    // A list keeps this reference good when the routine starts others from inside resume() and
    // more entries are added.
    Entry& entry = entries_.back();
    resume(entry, frame, now);
    return entry.id;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& entry : entries_) {
        if (entry.id == id) {
            end(entry);
        }
    }
    purge();
}

void RoutineScheduler::stopAll(const Component& host) {
    for (auto& entry : entries_) {
        if (entry.host == &host) {
            end(entry);
        }
    }
    purge();
}

std::size_t RoutineScheduler::resumeDue(std::int64_t frame, double now) {
    if (entries_.empty()) {
        return 0;
    }
    std::size_t resumed = 0;
    // Routines started while this pass runs have just run to their first wait.
    const auto last = std::prev(entries_.end());
    for (auto it = entries_.begin();; ++it) {
        if (isDue(*it, frame, now)) {
            resume(*it, frame, now);
            ++resumed;
        }
        if (it == last) {
            break;
        }
    }
    purge();
    return resumed;
}

std::size_t RoutineScheduler::resumeEndOfFrame(std::int64_t frame, double now) {
    if (entries_.empty()) {
        return 0;
    }
    std::size_t resumed = 0;
    // Fixed before the pass: a routine started during it that already waits for the end of the
    // frame is appended behind this entry and is left for the next call.
    const auto last = std::prev(entries_.end());
    for (auto it = entries_.begin();; ++it) {
        Entry& entry = *it;
        if (isWaiting(entry) && entry.handle.promise().wait.kind == WaitKind::EndOfFrame) {
            resume(entry, frame, now);
            ++resumed;
        }
        if (it == last) {
            break;
        }
    }
    purge();
    return resumed;
}

bool RoutineScheduler::hasDue(std::int64_t frame, double now) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return mayBeDue(entry, frame, now); });
}

bool RoutineScheduler::waitsEveryFrame() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) {
        return isWaiting(entry) && entry.handle.promise().wait.kind != WaitKind::Seconds;
    });
}

std::optional<double> RoutineScheduler::nextDueTime() const {
    std::optional<double> earliest;
    for (const auto& entry : entries_) {
        if (isWaiting(entry) && entry.handle.promise().wait.kind == WaitKind::Seconds &&
            (!earliest || entry.dueTime < *earliest)) {
            earliest = entry.dueTime;
        }
    }
    return earliest;
}

std::size_t RoutineScheduler::count() const {
    std::size_t running = 0;
    for (const auto& entry : entries_) {
        running += entry.finished ? 0 : 1;
    }
    return running;
}

bool RoutineScheduler::isDue(const Entry& entry, std::int64_t frame, double now) const {
    if (!mayBeDue(entry, frame, now)) {
        return false;
    }
    const WaitRequest& wait = entry.handle.promise().wait;
    // The condition is called only after the other tests have passed. An Until wait with an empty
    // function counts as over, since calling that function would throw.
    return wait.kind != WaitKind::Until || !wait.done || wait.done();
}

bool RoutineScheduler::mayBeDue(const Entry& entry, std::int64_t frame, double now) const {
    // A routine that suspended in this frame is not due again in it: a wait of 0 seconds begun in
    // frame 5 is first due in frame 6.
    if (!isWaiting(entry) || entry.waitFrame >= frame) {
        return false;
    }
    const WaitRequest& wait = entry.handle.promise().wait;
    switch (wait.kind) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Seconds:
        // With a due time of 1.0, a frame at 0.9999999995 gives 1.0000000005 and ends the wait.
        return now + timeTolerance >= entry.dueTime;
    case WaitKind::Until:
        return true;
    case WaitKind::EndOfFrame:
        return false;
    }
    return false;
}

void RoutineScheduler::resume(Entry& entry, std::int64_t frame, double now) {
    entry.running = true;
    ++depth_;
    entry.handle.resume();
    --depth_;
    entry.running = false;

    auto& promise = entry.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (...) {
            Log::error(currentExceptionMessage());
        }
    }
    // finished is already set here when the routine was stopped during its own run; end() left the
    // handle alone because a running coroutine must not be destroyed. The error is read above,
    // before this, as the promise is destroyed together with the coroutine.
    if (entry.finished || promise.error || entry.handle.done()) {
        entry.finished = true;
        entry.handle.destroy();
        entry.handle = {};
        return;
    }
    entry.waitFrame = frame;
    // Counted from the time passed in for this frame: seconds(0.5) awaited at 2.0 is due at 2.5.
    // For other kinds of wait the due time is not read.
    entry.dueTime = now + promise.wait.seconds;
}

void RoutineScheduler::end(Entry& entry) {
    if (entry.finished) {
        return;
    }
    entry.finished = true;
    // A routine that stops itself is destroyed once it has suspended.
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void RoutineScheduler::purge() {
    // Inside a resume, an outer resume() or a pass over the list may still refer to an entry that
    // has finished, so erasing waits until no routine is running.
    if (depth_ > 0) {
        return;
    }
    entries_.remove_if([](const Entry& entry) { return entry.finished && !entry.handle; });
}

} // namespace ks
