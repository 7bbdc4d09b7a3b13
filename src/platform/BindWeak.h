// A callback that calls a member of an object it holds weakly, and does
// nothing once the object is gone: the callbacks, timers and deferred blocks
// between the long-lived objects never keep their target alive.
//
//   drawer->onPick = bindWeak(&Bar::pick, weak);              // (item, rightClick)
//   timer = loop.scheduledTimer(d, false, bindWeak(&Bar::timerFired, weak));
//   addObserverForName(name, bindWeak(&Bar::apply, weak, false));
//   view->onClick = bindWeak(&Cover::onClick, weak);          // the cover's own callback
//
// Arguments given at the binding come first, then those of the call. A
// member that takes none of the call's arguments is called without them, as
// a timer's or an observer's block often has no use for the timer or the
// notification it is handed. A member that is itself a callback (a
// `std::function` field) is called as it stands when the call comes.
//
// What is called answers nothing: a callback whose target is gone has no
// result to give. Where the callback checks more than the target's life, or
// reaches further than one member, a lambda that locks says it better.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sipo {

namespace detail {

template <class F, class... Args>
void invokeForNothing(F&& f, Args&&... args) {
    static_assert(std::is_void_v<std::invoke_result_t<F, Args...>>,
                  "a weakly bound member answers nothing");
    std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
}

}  // namespace detail

template <class Member, class T, class... Bound>
auto bindWeak(Member member, std::weak_ptr<T> weak, Bound... bound) {
    return [member, weak = std::move(weak), bound...](auto&&... args) {
        auto target = weak.lock();
        if (!target)
            return;
        if constexpr (std::is_member_object_pointer_v<Member>) {
            detail::invokeForNothing(std::invoke(member, *target), bound...,
                                     std::forward<decltype(args)>(args)...);
        } else if constexpr (std::is_invocable_v<Member, T&, const Bound&..., decltype(args)...>) {
            detail::invokeForNothing(member, *target, bound...,
                                     std::forward<decltype(args)>(args)...);
        } else {
            detail::invokeForNothing(member, *target, bound...);
        }
    };
}

}  // namespace sipo
