#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace CorvaneTools {

/// A stack of idle objects plus a creation function. The pool owns every object it created,
/// handed out or idle, so they all die with it; callers hold plain pointers.
template <class T>
class Pool {
public:
    using CreateFunc = std::function<std::unique_ptr<T>()>;

    /// Creates startCount objects at once.
    Pool(int startCount, CreateFunc create) : create(std::move(create))
    {
        for (int i = 0; i < startCount; ++i)
            idle.push_back(Create());
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// Pops an idle object, or creates one when none is idle.
    [[nodiscard]] T* Get()
    {
        if (idle.empty())
            return Create();
        T* item = idle.back();
        idle.pop_back();
        return item;
    }

    /// Makes an object of this pool idle again.
    void Return(T* item)
    {
        assert(item != nullptr);
        idle.push_back(item);
    }

    [[nodiscard]] int totalItemsCount() const { return static_cast<int>(owned.size()); }
    [[nodiscard]] int idleCount() const { return static_cast<int>(idle.size()); }

private:
    T* Create()
    {
        owned.push_back(create());
        return owned.back().get();
    }

    CreateFunc create;
    std::vector<std::unique_ptr<T>> owned;
    std::vector<T*> idle;
};

} // namespace CorvaneTools
