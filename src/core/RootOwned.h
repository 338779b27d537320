#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>

// One of the process's services, owned by the application's composition root (src/app/AppServices)
// and built there on first use, so the launch keeps making each in the order it first needs it.
// It dies with the root, before the application object. `X::shared()` of a class whose callers
// cannot be handed the object reads it from here; no root, no instance (tests build their own).
// A root made while another lives (a test's, inside the test program's) stands in for it until
// it dies.
template <typename T> class RootOwned {
public:
    using Make = std::function<std::unique_ptr<T>()>;

    explicit RootOwned(Make make)
        : m_make(std::move(make))
        , m_outer(s_published)
    {
        s_published = this;
    }
    ~RootOwned()
    {
        Q_ASSERT(s_published == this);
        s_published = m_outer;
    }
    RootOwned(const RootOwned&) = delete;
    RootOwned& operator=(const RootOwned&) = delete;

    // A worker may be the first to ask, as it could of the function-local instances before.
    T& get()
    {
        std::call_once(m_made, [this] { m_instance = m_make(); });
        return *m_instance;
    }

    static T& shared()
    {
        Q_ASSERT(s_published != nullptr);
        return s_published->get();
    }

private:
    static inline RootOwned* s_published = nullptr;
    Make m_make;
    RootOwned* const m_outer;
    std::once_flag m_made;
    std::unique_ptr<T> m_instance;
};
