#pragma once
// The one lazily created instance of an engine manager. T derives publicly from Singleton<T> and
// may declare `static constexpr int kSingletonExitOrder = N;` to fix its place in the deletion order
// at process exit (lower first; classes without it go before all that have one).

#include <atomic>
#include <mutex>
#include <type_traits>

namespace SingletonExit
{
// Remembers how to delete one created singleton at process exit.
void Register(int order, void (*destroy)());
}

template <class T, class = void>
struct SingletonExitOrderOf
{
    static constexpr int value = 0;
};

template <class T>
struct SingletonExitOrderOf<T, std::void_t<decltype(T::kSingletonExitOrder)>>
{
    static constexpr int value = T::kSingletonExitOrder;
};

template <class T>
class Singleton
{
public:
    // Creates the instance on the first call, once even when several threads race; a constructor
    // that throws leaves nothing behind and the next call tries again. Null after exit teardown.
    static T* Instance()
    {
        if (s_created.load(std::memory_order_acquire))
            return s_instance.load(std::memory_order_acquire);
        std::lock_guard<std::mutex> lock(s_createMutex);
        if (!s_created.load(std::memory_order_relaxed))
        {
            CreateInstance();
            s_created.store(true, std::memory_order_release);
            SingletonExit::Register(SingletonExitOrderOf<T>::value, &DestroyInstance);
        }
        return s_instance.load(std::memory_order_acquire);
    }

    virtual ~Singleton() { s_instance.store(nullptr, std::memory_order_release); }

protected:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static void CreateInstance()
    {
        T* created = new T();
        T* previous = s_instance.exchange(created, std::memory_order_acq_rel);
        delete previous;
    }

    static void DestroyInstance()
    {
        T* instance = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        delete instance;
    }

    inline static std::atomic<T*> s_instance{nullptr};
    inline static std::atomic<bool> s_created{false};
    inline static std::mutex s_createMutex;
};
