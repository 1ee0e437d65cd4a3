#pragma once

#include "host/hostapi/ihostchannel.h"
#include "simhost/simnode.h"

#include <QByteArrayList>

namespace SimHost {

// A mixer channel of a simulated track (or a sub-object of one, such as an
// instrument "Slot"): parameters are members by name, sub-objects are
// children whose type is their class name.
class SimChannel : public SimNode, public Tarvik::IHostChannel
{
public:
    // Makes a parameter node for each name.
    SimChannel(SimLog* log, const QByteArray& type, const QString& title, const QByteArrayList& parameters);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostChannel
    Tarvik::FUnknown* findParameter(Tarvik::FIDString name) override;
    std::int32_t countSubObjects() override;
    Tarvik::FUnknown* subObject(std::int32_t index) override;
    Tarvik::FIDString subObjectClass(std::int32_t index) override;

    // The parameter node of the name (held by the channel), or null.
    SimNode* parameterNode(const QByteArray& name) const;
    // Adds or replaces a parameter; returns it (held by the channel).
    SimNode* addParameter(const QByteArray& name);
    void removeParameter(const QByteArray& name);
    // A new sub-object "Slot" with an "effectType" choice list (held).
    SimChannel* addSlot(const QStringList& choices);

    // A track channel's parameters.
    static QByteArrayList trackParameters();

protected:
    ~SimChannel() override = default;

private:
    QMap<QByteArray, SimNode*> m_parameters;
};

} // namespace SimHost
