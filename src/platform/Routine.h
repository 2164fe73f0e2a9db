#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace ks {

// What a suspended routine waits for. The scheduler turns a request into an
// absolute due time when the routine suspends.
enum class WaitKind { NextFrame, Seconds, EndOfFrame, Until };

struct WaitRequest {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0.0;
    // For Until: polled once a frame; the routine resumes on the first frame it is true.
    // A web request's wait is one of these.
    std::function<bool()> done;
};

// A frame routine: a coroutine run by the frame loop. It does nothing until a
// component starts it; then it runs at once up to its first wait.
class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler, which destroys it when it ends.
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// The awaitable behind every wait: records the request in the promise.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) noexcept {
        handle.promise().wait = std::move(request);
    }
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
inline WaitAwaiter nextFrame() {
    return {{WaitKind::NextFrame, 0.0, {}}};
}
// Resumes on the first frame whose time is at or after now + s; a wait of 0
// still lasts until the next frame.
inline WaitAwaiter seconds(double s) {
    return {{WaitKind::Seconds, s, {}}};
}
// Resumes after the current frame has been rendered.
inline WaitAwaiter endOfFrame() {
    return {{WaitKind::EndOfFrame, 0.0, {}}};
}
// Resumes on the first later frame on which done() is true.
inline WaitAwaiter until(std::function<bool()> done) {
    return {{WaitKind::Until, 0.0, std::move(done)}};
}

} // namespace ks
