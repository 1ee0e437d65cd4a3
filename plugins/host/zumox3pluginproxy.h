#pragma once

#include "plugins/host/iconnectionpoint.h"
#include "plugins/host/zumoxunknown.h"

#include <QObject>

// Stands between a plug-in's component and its controller: it wraps one
// side's connection point and hands that side's messages to the other.
class ZuMox3PluginProxy final : public QObject, public ZuMoxUnknown<Tarvik::Mox::IConnectionPoint>
{
    Q_OBJECT

public:
    // The wrapped point is borrowed. One reference, the creator's.
    explicit ZuMox3PluginProxy(Tarvik::Mox::IConnectionPoint* source);

    // IConnectionPoint: connect makes other the destination and connects the
    // source to the proxy; notify forwards at once on the caller's thread.
    Tarvik::tresult connect(Tarvik::Mox::IConnectionPoint* other) override;
    Tarvik::tresult disconnect(Tarvik::Mox::IConnectionPoint* other) override;
    Tarvik::tresult notify(Tarvik::Mox::IMessage* message) override;

private:
    ~ZuMox3PluginProxy() override = default;

    Tarvik::Mox::IConnectionPoint* m_source = nullptr;
    std::atomic<Tarvik::Mox::IConnectionPoint*> m_destination{nullptr};
};
