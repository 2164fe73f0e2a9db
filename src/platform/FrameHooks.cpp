/*
 * Keeps the per-frame callbacks in a list and ties each to a handle that finds it by id through a
 * weak pointer. Resetting the handle erases the entry at once or, during a run, only empties it,
 * so the indices the loop uses stay valid.
 */
#include "platform/FrameHooks.h"

#include "platform/Guard.h"

#include <algorithm>
#include <utility>

namespace ks {

// The source is left with id 0, which no hook gets as ids start at 1, so its destructor removes
// nothing.
FrameHooks::Handle::Handle(Handle&& other) noexcept
    : hooks_(std::move(other.hooks_)), id_(std::exchange(other.id_, 0)) {}

FrameHooks::Handle& FrameHooks::Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        // The hook held so far goes first; overwriting its id would leave it running with no
        // handle to remove it.
        reset();
        hooks_ = std::move(other.hooks_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void FrameHooks::Handle::reset() {
    if (const auto hooks = hooks_.lock()) {
        hooks->remove(id_);
    }
    hooks_.reset();
    id_ = 0;
}

FrameHooks::Handle FrameHooks::add(std::function<void()> hook) {
    const std::uint64_t id = nextId_++;
    entries_.push_back({id, std::make_shared<const std::function<void()>>(std::move(hook))});
    return Handle(weak_from_this(), id);
}

void FrameHooks::runAll() {
    running_ = true;
    // By index, as a hook may add others; the entries of removed ones stay
    // until the end of the run.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (const auto hook = entries_[i].hook) {
            guarded(*hook);
        }
    }
    running_ = false;
    std::erase_if(entries_, [](const Entry& entry) { return !entry.hook; });
}

void FrameHooks::remove(std::uint64_t id) {
    const auto found = std::ranges::find(entries_, id, &Entry::id);
    if (found == entries_.end()) {
        return;
    }
    if (running_) {
        found->hook.reset();
    } else {
        entries_.erase(found);
    }
}

} // namespace ks
