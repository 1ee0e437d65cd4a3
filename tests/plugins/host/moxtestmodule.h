#pragma once

#include "plugins/host/iplugfactory.h"

#include <QString>

#include <functional>
#include <sys/types.h>

// One test module of tests/plugins/mox, loaded by hand ("gain" is
// gain.mox3), with its entry points.
namespace orvanta::test {

class MoxTestModule
{
public:
    explicit MoxTestModule(const QString& name);
    // Unloads the module.
    ~MoxTestModule();
    MoxTestModule(const MoxTestModule&) = delete;
    MoxTestModule& operator=(const MoxTestModule&) = delete;

    // The module file of a variant.
    static QString path(const QString& name);

    bool isLoaded() const { return m_handle != nullptr; }
    // The loader's message when it failed.
    QString error() const { return m_error; }
    void* symbol(const char* name) const;

    // "InitDll"'s answer; true for a module without it, as a host takes it.
    bool initDll() const;
    // "GetPluginFactory"'s answer (one reference), or null.
    Tarvik::IPlugFactory* factory() const;
    // The factory's object of the class for the interface, or null.
    template <typename Interface>
    Interface* create(Tarvik::IPlugFactory* factory, const Tarvik::TUID& classId) const
    {
        void* object = nullptr;
        if (!factory || factory->createInstance(classId, Interface::iid, &object) != Tarvik::kResultOk)
            return nullptr;
        return static_cast<Interface*>(object);
    }

private:
    void* m_handle = nullptr;
    QString m_error;
};

// How a child process that ran a call into a module ended.
enum class ChildEnd
{
    Returned, // the call returned and the child ended itself
    Died,     // killed by a signal of its own, or ended with a failure code
    Hung,     // still running once entered() held; then killed
};

// Runs body in a child process and waits for its end. With entered given,
// waits until it holds (the module logged the call) and then looks whether
// the child is still running.
ChildEnd runInChild(const std::function<void()>& body, const std::function<bool()>& entered = {});

} // namespace orvanta::test
