#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <list>
#include <optional>

namespace ks {

// Runs the frame routines of all components, in the order they were started.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineId start(Component& host, Routine routine, std::int64_t frame, double now);
    void stop(RoutineId id);
    void stopAll(const Component& host);

    // Resumes every routine whose wait (other than end-of-frame) is over;
    // returns how many it resumed.
    std::size_t resumeDue(std::int64_t frame, double now);
    // Resumes every routine waiting for the end of the frame; returns how
    // many it resumed.
    std::size_t resumeEndOfFrame(std::int64_t frame, double now);

    // Whether resumeDue may resume one now (a wait for a condition may: it
    // is asked then, not here).
    bool hasDue(std::int64_t frame, double now) const;
    // Whether one waits for something that only a frame can tell: the next
    // frame, the end of a frame or a condition.
    bool waitsEveryFrame() const;
    // The earliest time a timed wait ends, if one waits.
    std::optional<double> nextDueTime() const;

    std::size_t count() const;

private:
    struct Entry {
        RoutineId id;
        const Component* host;
        Routine::Handle handle;
        std::int64_t waitFrame = 0;
        double dueTime = 0.0;
        bool running = false;
        bool finished = false;
    };
    void resume(Entry& entry, std::int64_t frame, double now);
    bool isDue(const Entry& entry, std::int64_t frame, double now) const;
    bool mayBeDue(const Entry& entry, std::int64_t frame, double now) const;
    static bool isWaiting(const Entry& entry) { return !entry.finished && !entry.running; }
    void end(Entry& entry);
    void purge();

    std::list<Entry> entries_;
    RoutineId nextId_ = 1;
    int depth_ = 0;
};

} // namespace ks
