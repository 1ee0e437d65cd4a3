#pragma once

#include "framework/sdkbase/iupdatehandler.h"
#include "simhost/simobject.h"

#include <QVector>

namespace SimHost {

// The host's update handler: dependents by the identity of the object they
// follow, told at once or when the host flushes its queue. Holds no
// reference to dependents; holds one to each queued object until delivery.
class SimUpdateHandler : public SimObject, public Tarvik::IUpdateHandler
{
public:
    explicit SimUpdateHandler(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult registerDependent(Tarvik::FUnknown* object, Tarvik::IDependent* dependent) override;
    Tarvik::tresult unregisterDependent(Tarvik::FUnknown* object, Tarvik::IDependent* dependent) override;
    Tarvik::tresult notifyDependents(Tarvik::FUnknown* object, std::int32_t message) override;
    Tarvik::tresult queueNotification(Tarvik::FUnknown* object, std::int32_t message) override;

    // The host's own queueing of a change, not logged as a call.
    void post(Tarvik::FUnknown* object, std::int32_t message);
    // The host's own telling at once, not logged as a call.
    void tell(Tarvik::FUnknown* object, std::int32_t message) { deliver(object, message); }
    // Delivers the queued notifications in order, including those queued
    // while delivering; answers how many were delivered.
    int flush();
    int dependentCount() const { return m_dependents.size(); }
    int queuedCount() const { return m_queue.size(); }

private:
    ~SimUpdateHandler() override;

    struct Link
    {
        Tarvik::FUnknown* identity;
        Tarvik::IDependent* dependent;
    };
    struct Queued
    {
        Tarvik::FUnknown* object;
        std::int32_t message;
    };

    static Tarvik::FUnknown* identityOf(Tarvik::FUnknown* object);
    void deliver(Tarvik::FUnknown* object, std::int32_t message);

    QVector<Link> m_dependents;
    QVector<Queued> m_queue;
};

} // namespace SimHost
