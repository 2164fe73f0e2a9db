#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ks {

// Callbacks that run once a frame, in the order they were added. Each lives
// only as long as the handle that adding it returned, so a hook never runs
// after what it uses has gone; a hook may add or remove hooks while they run.
class FrameHooks : public std::enable_shared_from_this<FrameHooks> {
public:
    // Removes its hook when destroyed or reset; it may outlive the hooks.
    class Handle {
    public:
        Handle() = default;
        Handle(Handle&& other) noexcept;
        Handle& operator=(Handle&& other) noexcept;
        ~Handle() { reset(); }
        void reset();

    private:
        friend class FrameHooks;
        Handle(std::weak_ptr<FrameHooks> hooks, std::uint64_t id)
            : hooks_(std::move(hooks)), id_(id) {}

        std::weak_ptr<FrameHooks> hooks_;
        std::uint64_t id_ = 0;
    };

    // Must be held by a shared_ptr. A hook added while the hooks run first
    // runs in the next frame.
    [[nodiscard]] Handle add(std::function<void()> hook);
    // Runs every hook at the edge of the engine (guarded).
    void runAll();

private:
    struct Entry {
        std::uint64_t id;
        // Shared so that a hook removed while it runs ends after its call.
        std::shared_ptr<const std::function<void()>> hook;
    };
    void remove(std::uint64_t id);

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    bool running_ = false;
};

} // namespace ks
