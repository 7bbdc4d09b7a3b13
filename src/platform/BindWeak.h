// A callback that calls a member of an object it holds weakly, and does
// nothing once the object is gone: the callbacks, timers and deferred blocks
// between the long-lived objects never keep their target alive.
//
//   drawer->onHide = bindWeak(&Bar::endPeek, weak_from_this());
//   drawer->onPick = bindWeak(&Bar::pick, weak_from_this());  // (item, rightClick)
//
// Arguments given at the binding come first, then those of the call. The
// member answers nothing: a callback whose target is gone has no result to
// give. Where the callback checks more than the target's life, or calls
// something other than one member, a lambda that locks says it better.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sipo {

template <class Member, class T, class... Bound>
auto bindWeak(Member member, std::weak_ptr<T> weak, Bound... bound) {
    return [member, weak = std::move(weak), bound...](auto&&... args) {
        static_assert(
            std::is_void_v<std::invoke_result_t<Member, T&, const Bound&..., decltype(args)...>>,
            "a weakly bound member answers nothing");
        if (auto target = weak.lock())
            std::invoke(member, *target, bound..., std::forward<decltype(args)>(args)...);
    };
}

}  // namespace sipo
