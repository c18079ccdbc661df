#pragma once
// Coroutines that the engine steps. Two kinds, both running at once (when started or awaited) up to
// their first wait:
//
//  Routine  a timed routine owned by a component (StartRoutine). It can nest (co_await another
//           Routine), and stops when its object is hidden, when its owner goes, or on request.
//  Async<T> an asynchronous one (StartAsync). It counts real time, goes on while its object is
//           hidden, and is dropped when its owner is destroyed. It can return a value to an Async
//           that awaits it.
//
// Every wait names its clock: co_await GameSeconds(1.5), co_await RealSeconds(0.1), NextFrame(),
// EndOfFrame(), Until(predicate), or a Future / Operation. Coroutines take their parameters by value
// and are never capturing lambdas: a lambda's captures die before the coroutine does.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

enum class Clock { Game, Real };

// Results that arrive later (platform work, scene loads). Set on the main thread only.
struct FutureStateBase {
    bool ready = false;
    virtual ~FutureStateBase() = default;
};

template <class T>
struct FutureState : FutureStateBase {
    std::optional<T> value;
};
template <>
struct FutureState<void> : FutureStateBase {};

template <class T = void>
class Future {
public:
    Future() = default;
    explicit Future(std::shared_ptr<FutureState<T>> s) : state_(std::move(s)) {}
    bool Ready() const { return state_ && state_->ready; }
    float Progress() const { return Ready() ? 1.0f : 0.0f; }
    template <class U = T>
        requires(!std::is_void_v<U>)
    const U& Value() const {
        return *state_->value; // callers ask only once Ready()
    }
    const std::shared_ptr<FutureState<T>>& State() const { return state_; }

private:
    std::shared_ptr<FutureState<T>> state_;
};

// The producing side of a Future.
template <class T = void>
class Completer {
public:
    Completer() : state_(std::make_shared<FutureState<T>>()) {}
    Future<T> GetFuture() const { return Future<T>(state_); }
    template <class U = T>
        requires(!std::is_void_v<U>)
    void Complete(U value) {
        state_->value = std::move(value);
        state_->ready = true;
    }
    void Complete()
        requires std::is_void_v<T>
    {
        state_->ready = true;
    }

private:
    std::shared_ptr<FutureState<T>> state_;
};

// An engine operation such as a scene load: a Future without a value.
using Operation = Future<void>;

namespace detail {

struct WaitState {
    enum class Kind { None, Seconds, Frame, EndOfFrame, Predicate, Child, Future };
    Kind kind = Kind::None;
    Clock clock = Clock::Game;
    double until = 0;
    std::function<bool()> predicate;
    std::shared_ptr<FutureStateBase> future;
    uint64_t suspendFrame = 0;
    uint64_t suspendSerial = 0;
};

struct PromiseBase {
    WaitState wait;
    PromiseBase* child = nullptr;
    PromiseBase* parent = nullptr;
    std::coroutine_handle<> handle;
    std::exception_ptr error;
    bool done = false;

    // Created suspended; StartRoutine/StartAsync (or the awaiting parent) runs it at once to its first wait.
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& self = h.promise();
            self.done = true;
            if (PromiseBase* parent = self.parent) {
                parent->child = nullptr;
                parent->wait = {};
                return parent->handle; // the awaiting parent goes on in the same pass
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
    PromiseBase& Leaf() {
        auto* p = this;
        while (p->child)
            p = p->child;
        return *p;
    }
};

// Stamps the waiting promise with the frame and phase it suspended in.
void MarkSuspended(PromiseBase& p);

template <class P>
struct OwnedHandle {
    std::coroutine_handle<P> h;
    OwnedHandle() = default;
    explicit OwnedHandle(std::coroutine_handle<P> handle) : h(handle) {}
    OwnedHandle(OwnedHandle&& o) noexcept : h(std::exchange(o.h, {})) {}
    OwnedHandle& operator=(OwnedHandle&& o) noexcept {
        if (this != &o) {
            Reset();
            h = std::exchange(o.h, {});
        }
        return *this;
    }
    ~OwnedHandle() { Reset(); }
    void Reset() {
        if (h)
            std::exchange(h, {}).destroy();
    }
    std::coroutine_handle<P> Release() { return std::exchange(h, {}); }
};

// Awaiting a child coroutine: the child starts at once; the scheduler then steps it, and when it
// finishes the parent resumes in the same pass. The child's frame goes with this awaiter.
template <class Child>
struct ChildAwaiter {
    Child child;
    bool await_ready() const noexcept { return !child; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& pp = parent.promise();
        auto& cp = child.Promise();
        pp.child = &cp;
        cp.parent = &pp;
        pp.wait = {};
        pp.wait.kind = WaitState::Kind::Child;
        return cp.handle;
    }
    decltype(auto) await_resume() { return child.TakeResult(); }
};

} // namespace detail

// --- the two coroutine kinds

namespace detail {

// The result side of a promise: a value for Async<T>, nothing for Routine and Async<void>.
template <class T>
struct ValuePromise : PromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
    // Taken only after the body has returned a value.
    T Take() { return std::move(*value); }
};
template <>
struct ValuePromise<void> : PromiseBase {
    void return_void() {}
    void Take() {}
};

// What both kinds share: they own their frame until started or awaited.
template <class Self, class T>
class Coroutine {
public:
    struct promise_type : ValuePromise<T> {
        Self get_return_object() {
            auto h = std::coroutine_handle<promise_type>::from_promise(*this);
            this->handle = h;
            return Self(h);
        }
    };
    bool Done() const { return !handle_.h || handle_.h.promise().done; }
    promise_type& Promise() { return handle_.h.promise(); }
    T TakeResult() {
        auto& p = handle_.h.promise();
        if (p.error)
            std::rethrow_exception(p.error);
        return p.Take();
    }
    ChildAwaiter<Self> operator co_await() && { return {std::move(static_cast<Self&>(*this))}; }
    std::coroutine_handle<promise_type> Release() { return handle_.Release(); }
    explicit operator bool() const { return bool(handle_.h); }

protected:
    Coroutine() = default;
    explicit Coroutine(std::coroutine_handle<promise_type> h) : handle_(h) {}

private:
    OwnedHandle<promise_type> handle_;
};

} // namespace detail

class Routine : public detail::Coroutine<Routine, void> {
public:
    Routine() = default;

private:
    friend struct detail::Coroutine<Routine, void>::promise_type;
    using Coroutine::Coroutine;
};

template <class T = void>
class Async : public detail::Coroutine<Async<T>, T> {
public:
    Async() = default;

private:
    friend struct detail::Coroutine<Async<T>, T>::promise_type;
    using detail::Coroutine<Async<T>, T>::Coroutine;
};

// --- waits

namespace detail {
struct SimpleWait {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        h.promise().wait = std::move(state);
        MarkSuspended(h.promise());
    }
    void await_resume() const noexcept {}
};
double NowOn(Clock clock);
} // namespace detail

// Waits until `seconds` have passed on the scaled game clock (stands still at time scale 0).
inline detail::SimpleWait GameSeconds(double seconds) {
    detail::WaitState s;
    s.kind = detail::WaitState::Kind::Seconds;
    s.clock = Clock::Game;
    s.until = detail::NowOn(Clock::Game) + seconds;
    return {std::move(s)};
}
// Waits until `seconds` of real time have passed.
inline detail::SimpleWait RealSeconds(double seconds) {
    detail::WaitState s;
    s.kind = detail::WaitState::Kind::Seconds;
    s.clock = Clock::Real;
    s.until = detail::NowOn(Clock::Real) + seconds;
    return {std::move(s)};
}
inline detail::SimpleWait Seconds(double seconds, Clock clock) {
    return clock == Clock::Game ? GameSeconds(seconds) : RealSeconds(seconds);
}
// Resumes in the next frame's routine step.
inline detail::SimpleWait NextFrame() {
    detail::WaitState s;
    s.kind = detail::WaitState::Kind::Frame;
    return {std::move(s)};
}
// Resumes after this frame's drawing has been prepared and before destruction.
inline detail::SimpleWait EndOfFrame() {
    detail::WaitState s;
    s.kind = detail::WaitState::Kind::EndOfFrame;
    return {std::move(s)};
}
// Resumes in the first routine step (from the next frame on) in which `predicate` holds.
inline detail::SimpleWait Until(std::function<bool()> predicate) {
    detail::WaitState s;
    s.kind = detail::WaitState::Kind::Predicate;
    s.predicate = std::move(predicate);
    return {std::move(s)};
}

template <class T>
struct FutureAwaiter {
    Future<T> future;
    bool await_ready() const noexcept { return future.Ready(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        detail::WaitState s;
        s.kind = detail::WaitState::Kind::Future;
        s.future = future.State();
        h.promise().wait = std::move(s);
        detail::MarkSuspended(h.promise());
    }
    decltype(auto) await_resume() const {
        if constexpr (!std::is_void_v<T>)
            return future.Value();
    }
};
template <class T>
FutureAwaiter<T> operator co_await(Future<T> f) {
    return {std::move(f)};
}

// Identifies a started routine or async, for stopping it.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

} // namespace engine
