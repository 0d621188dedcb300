// Resumable routines owned by behaviours: C++20 coroutines that wait in game time.
#pragma once

#include <exception>
#include <utility>

#if __has_include(<coroutine>)
#include <coroutine>
namespace fw::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace fw::coro
#else
// emscripten's libc++ only has the experimental header.
#include <experimental/coroutine>
namespace fw::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace fw::coro
#endif

namespace fw {

class Routine {
  public:
    struct promise_type {
        enum class WaitKind { None, Seconds, NextFrame };
        WaitKind kind = WaitKind::None;
        double wakeAt = 0;             // game time, for Seconds
        unsigned long long frame = 0;  // frame it suspended in, for NextFrame

        Routine get_return_object() { return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, nullptr); }

  private:
    Handle h_ = nullptr;
};

// co_await Wait(seconds): resumes once that much game time has passed (stands still while the time scale is 0).
struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace fw
