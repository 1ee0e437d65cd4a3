#pragma once

#include <utility>

// Registers the one process-wide object of service class T, which derives
// from ZuSingleton<T, Base>. The reference is a plain pointer: services are
// made and destroyed on the GUI thread while no other thread reads it.
template <typename T, typename Base>
class ZuSingleton : public Base
{
public:
    // Forwards the arguments to Base, then becomes the registered object.
    template <typename... Args>
    explicit ZuSingleton(Args&&... args)
        : Base(std::forward<Args>(args)...)
    {
        s_instance = this;
    }

    // A newer object of T may have replaced this one; only the registered
    // object clears the reference, so the live one stays reachable.
    ~ZuSingleton() override
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

    // The registered object of T, or null.
    static T* instance() { return static_cast<T*>(s_instance); }

private:
    static inline ZuSingleton* s_instance = nullptr;
};
