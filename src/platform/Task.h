// Tasks bound to the main thread, as C++20 coroutines.
//
//   Task fold(std::shared_ptr<Bar> bar) {        // a detached task
//       co_await sleep(1200ms);                  // continuous clock
//       co_await Items::captureVisible();        // an Async<void>
//       bar->set(State::collapsed);
//   }
//
// `Task` is a detached task: calling the coroutine schedules its first step on
// the next turn of the main queue and returns a handle that may be dropped or
// kept to cancel the task. The loop owns the frame until the task ends.
// `Async<T>` is an asynchronous operation awaited by another coroutine: it
// starts when awaited, runs in the awaiting task (sharing its cancellation)
// and hands its result back.
//
// A task suspends only in `co_await sleep(duration)` and in awaiting a
// platform completion (`awaitCompletion`). Cancelling a task cuts its present
// sleep short (the sleep returns false) and makes every later sleep return
// at once; the code checks `co_await isCancelled()` and ends, as it chooses.
// Take the answer into a variable first (`bool cancelled = co_await
// isCancelled();`): GCC 12 miscompiles a `co_await` inside an `if` or `while`
// condition.
//
// Parameters are copied into the frame: pass owners as `std::shared_ptr` (the
// task holds them strongly) or `std::weak_ptr` (it checks they are alive), never
// a raw `this` or a reference.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/MainLoop.h"

namespace sipo {

MainLoop& mainLoop();

struct TaskContext {
    bool cancelled = false;
    // Cuts the sleep in progress short; set while the task sleeps.
    std::function<void()> wake;
};

struct PromiseBase {
    std::shared_ptr<TaskContext> context;
};

class Task {
  public:
    struct promise_type : PromiseBase {
        promise_type() { context = std::make_shared<TaskContext>(); }
        Task get_return_object() {
            auto handle = std::coroutine_handle<promise_type>::from_promise(*this);
            mainLoop().adoptTask(handle);
            mainLoop().scheduleResume(mainLoop().now(), handle);
            return Task(context);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Release {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> handle) noexcept {
                mainLoop().releaseTask(handle);
                handle.destroy();
            }
            void await_resume() noexcept {}
        };
        Release final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Task() = default;
    void cancel() const {
        if (!context_ || context_->cancelled)
            return;
        context_->cancelled = true;
        if (auto wake = std::exchange(context_->wake, nullptr))
            wake();
    }
    bool isCancelled() const { return context_ && context_->cancelled; }

  private:
    explicit Task(std::shared_ptr<TaskContext> context) : context_(std::move(context)) {}
    std::shared_ptr<TaskContext> context_;
};

template <class T>
class Async;

namespace detail {

template <class T>
struct AsyncPromiseResult {
    std::optional<T> value;
    void return_value(T v) { value = std::move(v); }
    T take() { return std::move(*value); }
};

template <>
struct AsyncPromiseResult<void> {
    void return_void() {}
    void take() {}
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Async {
  public:
    struct promise_type : PromiseBase, detail::AsyncPromiseResult<T> {
        std::coroutine_handle<> continuation;
        Async get_return_object() {
            return Async(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Resume {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                return h.promise().continuation;
            }
            void await_resume() noexcept {}
        };
        Resume final_suspend() noexcept { return {}; }
        void unhandled_exception() { std::terminate(); }
    };

    Async(Async&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Async& operator=(Async&&) = delete;
    ~Async() {
        if (handle_)
            handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        handle_.promise().context = awaiting.promise().context;
        return handle_;
    }
    T await_resume() { return handle_.promise().take(); }

  private:
    explicit Async(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// `co_await sleep(duration)`: true when the whole time passed, false when the
// task was cancelled before or during the sleep.
class Sleep {
  public:
    explicit Sleep(Duration duration) : duration_(duration) {}
    ~Sleep() {
        if (context_)
            context_->wake = nullptr;
    }
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
        context_ = handle.promise().context;
        if (context_->cancelled)
            return false;
        MainLoop& loop = mainLoop();
        key_ = loop.scheduleResume(later(loop.now(), duration_), handle);
        std::uint64_t key = key_;
        context_->wake = [&loop, key, handle] {
            loop.cancelEntry(key);
            loop.scheduleResume(loop.now(), handle);
        };
        return true;
    }
    bool await_resume() {
        if (context_)
            context_->wake = nullptr;
        return !(context_ && context_->cancelled);
    }

  private:
    Duration duration_;
    std::uint64_t key_ = 0;
    std::shared_ptr<TaskContext> context_;
};

inline Sleep sleep(Duration duration) {
    return Sleep(duration);
}

// `co_await isCancelled()`: whether the awaiting task has been cancelled.
struct IsCancelled {
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) noexcept {
        cancelled = handle.promise().context && handle.promise().context->cancelled;
        return false;
    }
    bool await_resume() const noexcept { return cancelled; }
};
inline IsCancelled isCancelled() {
    return {};
}

// Awaits a platform completion callback. `start` receives the completion
// function and hands it to the platform; the task resumes on the main queue
// once it is called, with its argument as the result. A completion that comes
// after the task is gone is dropped.
template <class T>
class AwaitCompletion {
  public:
    using Start = std::function<void(std::function<void(T)>)>;
    explicit AwaitCompletion(Start start) : start_(std::move(start)) {}
    ~AwaitCompletion() {
        if (state_)
            state_->alive = false;
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        state_ = std::make_shared<State>();
        state_->handle = handle;
        auto state = state_;
        start_([state](T result) {
            if (!state->alive || state->delivered)
                return;
            state->delivered = true;
            state->result = std::move(result);
            mainLoop().async([state] {
                if (state->alive)
                    state->handle.resume();
            });
        });
    }
    T await_resume() { return std::move(*state_->result); }

  private:
    struct State {
        std::coroutine_handle<> handle;
        std::optional<T> result;
        bool alive = true;
        bool delivered = false;
    };
    Start start_;
    std::shared_ptr<State> state_;
};

template <class T>
AwaitCompletion<T> awaitCompletion(typename AwaitCompletion<T>::Start start) {
    return AwaitCompletion<T>(std::move(start));
}

}  // namespace sipo
