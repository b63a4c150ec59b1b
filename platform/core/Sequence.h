#pragma once
// Timed sequences as C++20 coroutines. A sequence is a function returning Co that uses
//     co_await WaitSeconds(0.5f);      // seconds of scaled time
//     co_await NextFrame();            // one frame
//     co_await WaitUntil([&]{ ... });  // until a condition holds
//     co_await OtherSequence();        // runs another sequence to its end
// Started through Behaviour::StartCoroutine it runs at once up to its first wait; later steps run in
// the sequence phase of the frames after. It ends when its owner's object is destroyed. Each
// sequence reads the clock of the scene that started it (a nested one, its parent's), so that two
// scenes in one process keep their own time.
#include "platform/core/Pool.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>

namespace fx {

/// What a suspended sequence waits for.
struct Wait {
    enum class Kind { None, Seconds, Frame, Until, Child } kind = Kind::None;
    double until = 0;                 // Seconds: scaled time at which to resume
    std::uint64_t frame = 0;          // frame in which the wait began; never resumes in that frame
    std::function<bool()> condition;  // Until
    std::coroutine_handle<> child;    // Child: resume when it is done
};

struct SequenceClock;

class Co {
  public:
    struct promise_type {
        Wait wait;
        /// The clock of the scene that runs this sequence: set by the scene before the first step,
        /// or by the sequence that awaits this one.
        SequenceClock* clock = nullptr;
        std::coroutine_handle<> parentOf; // unused; kept for debugging of nested sequences
        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Sequence frames are made and dropped all the time in a running level (see Pool.h).
        static void* operator new(std::size_t n) { return PoolAllocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept { PoolRelease(p, n); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(Co&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Co(const Co&) = delete;
    ~Co() {
        // Cleared after destroying, so that a second destruction of the same temporary (see
        // WaitUntilAwaiter) finds nothing to destroy.
        if (h_) {
            Handle h = h_;
            h_ = {};
            h.destroy();
        }
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    Handle handle() const { return h_; }

    // Awaiting a Co runs it as a nested sequence; the outer one resumes once it is done.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P> void await_suspend(std::coroutine_handle<P> outer);
    void await_resume() const noexcept {}

  private:
    Handle h_;
};

/// A scene's clock, as the waits of its sequences read it.
struct SequenceClock {
    double time = 0;
    std::uint64_t frame = 0;
};

struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const {
        const SequenceClock* c = h.promise().clock;
        h.promise().wait = Wait{Wait::Kind::Seconds, c->time + seconds, c->frame, {}, {}};
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const {
        h.promise().wait = Wait{Wait::Kind::Frame, 0, h.promise().clock->frame, {}, {}};
    }
    void await_resume() const noexcept {}
};

/// Awaiter of WaitUntil. GCC 12 mishandles temporaries with non-trivial destructors inside a
/// co_await expression (it may destroy them twice), so everything that lives in the expression is
/// trivially destructible: the awaiter holds the condition by a plain pointer to a pooled block,
/// and the suspension moves it into the sequence's wait and frees the block. (An awaiter that is
/// not ready is always suspended, in the same expression.)
struct WaitUntilAwaiter {
    std::function<bool()>* pending; // nullptr: the condition already held
    bool await_ready() const noexcept { return pending == nullptr; }
    void await_suspend(Co::Handle h) const {
        h.promise().wait = Wait{Wait::Kind::Until, 0, h.promise().clock->frame, std::move(*pending), {}};
        Release(pending);
    }
    void await_resume() const noexcept {}
    static void Release(std::function<bool()>* f) {
        f->~function();
        PoolRelease(f, sizeof(std::function<bool()>));
    }
};

/// Waits until `condition` holds (checked once now, then in the sequence phase of later frames).
template <class F> WaitUntilAwaiter WaitUntil(F&& condition) {
    auto* pending = new (PoolAllocate(sizeof(std::function<bool()>))) std::function<bool()>(std::forward<F>(condition));
    if ((*pending)()) {
        WaitUntilAwaiter::Release(pending);
        return WaitUntilAwaiter{nullptr};
    }
    return WaitUntilAwaiter{pending};
}

template <class P> void Co::await_suspend(std::coroutine_handle<P> outer) {
    // The nested sequence runs now up to its first wait; the outer one then waits for it.
    auto child = h_;
    child.promise().clock = outer.promise().clock;
    outer.promise().wait = Wait{Wait::Kind::Child, 0, outer.promise().clock->frame, {}, child};
    child.resume();
}

/// Handle to a started sequence, to stop it early.
class SequenceHandle {
  public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

  private:
    std::uint64_t id_ = 0;
};

} // namespace fx
