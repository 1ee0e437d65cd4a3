#pragma once

#include "host/hostapi/ihostobjecttree.h"
#include "simhost/simobject.h"

#include <QByteArray>
#include <QMap>

namespace SimHost {

class SimNode;

// The host's top-level objects by name ("MOX Mixer", "MOX Control Room").
class SimObjectTree : public SimObject, public Tarvik::IHostObjectTree
{
public:
    explicit SimObjectTree(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult reserved4() override { return reservedSlot(QStringLiteral("IHostObjectTree"), 4); }
    Tarvik::tresult reserved5() override { return reservedSlot(QStringLiteral("IHostObjectTree"), 5); }
    Tarvik::tresult reserved6() override { return reservedSlot(QStringLiteral("IHostObjectTree"), 6); }
    Tarvik::IHostValue* findObject(Tarvik::FIDString name, std::int32_t flags) override;

    // A top-level object under the name (takes the caller's reference;
    // replaces and releases an older one).
    void addObject(const QByteArray& name, SimNode* object);
    // The host no longer has the object (released).
    void removeObject(const QByteArray& name);
    // Simulated objects the tree holds with their children (the host's own).
    int objectCount() const;

private:
    ~SimObjectTree() override;

    QMap<QByteArray, SimNode*> m_objects;
};

} // namespace SimHost
