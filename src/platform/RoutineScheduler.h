#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <list>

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

    // Resumes every routine whose wait (other than end-of-frame) is over.
    void resumeDue(std::int64_t frame, double now);
    // Resumes every routine waiting for the end of the frame.
    void resumeEndOfFrame(std::int64_t frame, double now);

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
    void end(Entry& entry);
    void purge();

    std::list<Entry> entries_;
    RoutineId nextId_ = 1;
    int depth_ = 0;
};

} // namespace ks
