#pragma once

#include "framework/zufunknownobject.h"
#include "host/devices/izudevice.h"
#include "host/devices/izuhostdevice.h"

#include <QList>

class ZuMox3HostValue;

namespace Tarvik {
class IHostServices;
}

// The mirror of one host mixer node (a channel, an insert slot or a send):
// watches the members that matter, keeps the record and bypass flags,
// offers host values by name and reports each change as a numbered change
// message to the framework's update handler and to its device listeners.
class ZuMox3Device : public ZuFUnknownObject, public ZuSdkCounted<IZuDevice>, public IZuHostDevice
{
public:
    // hostNode: the mirrored node (held with one reference); contextSource: any object
    // that answers the host services; ownerDevice: the channel device of a
    // sub-device, else null.
    ZuMox3Device(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                 ZuMox3Device* ownerDevice);
    ~ZuMox3Device() override;

    using ZuObject::release;
    using ZuObject::retain;

    // FUnknown, IDependent and IZuDevice.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    // A change of a watched host node.
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    // IZuDevice
    IZuDevice* parentDevice() override;
    int subDeviceCount(int kind) override;
    bool linkedInto(IZuDevice* other) override;
    bool linksTo(IZuDevice* other) override;
    Tarvik::IHostValue* hostNode() override { return m_hostNode; }
    bool isRecordEnabled() override { return m_recordFlag; }
    bool isBypassed() override { return m_bypassFlag; }
    IZuHostTrack* hostTrack() override { return nullptr; }
    void releaseHostTrack() override {}
    void addDeviceListener(IZuDeviceListener* listener) override;
    void removeDeviceListener(IZuDeviceListener* listener) override;
    IZuHostValue* hostValue(const QString& name) override;
    IZuHostValue* findHostValue(const QString& name) override;
    void reservedDeviceOperation() override {}

    // IZuHostDevice
    QString name() override;
    int kind() override { return m_kind; }
    std::int64_t uniqueId() override { return m_uniqueId; }

    // Reports the message to the dependents, then to the device listeners
    // over a copy of their list.
    void changed(std::int32_t message) override;
    virtual void ensureUniqueId() {}
    virtual void setRecordFlag(bool on) { m_recordFlag = on; }
    virtual void setBypassFlag(bool on) { m_bypassFlag = on; }
    virtual void writeUniqueId() {}

    IZuDevice* device() { return this; }
    ZuMox3Device* ownerDevice() const { return m_ownerDevice; }
    std::uint64_t inputArrangement() const { return m_inputArrangement; }
    std::uint64_t outputArrangement() const { return m_outputArrangement; }

    // The node's child of the type name (no reference), or null.
    static Tarvik::IHostValue* childOfType(Tarvik::IHostValue* node, const char* typeName);
    // The node's text, empty when it fails; number gets the host's integer.
    static QString textOf(Tarvik::IHostValue* node, std::int32_t* number = nullptr);
    // The device behind an IZuDevice of this module, or null.
    static ZuMox3Device* fromDevice(IZuDevice* device);

    // The code of the pass-through query that confirms a record change.
    static constexpr std::int32_t kRecordQueryCode = 0;

    // Change messages.
    static constexpr std::int32_t kArrangementChanged = 100;
    static constexpr std::int32_t kRecordChanged = 101;
    static constexpr std::int32_t kNodeChanged = 102;
    static constexpr std::int32_t kNameChanged = 103;
    static constexpr std::int32_t kBypassChanged = 104;
    static constexpr std::int32_t kMonitorChanged = 105;
    static constexpr std::int32_t kTrackLinked = 106;
    static constexpr std::int32_t kTrackReleased = 107;
    // Host messages.
    static constexpr std::int32_t kHostEditMessage = 1;

protected:
    std::int32_t sdkAddRef() override { return ZuFUnknownObject::sdkAddRef(); }
    std::int32_t sdkRelease() override { return ZuFUnknownObject::sdkRelease(); }

    // The base update: record enable (when the host's pass-through query
    // agrees), name, bypass, monitor, then 102 for a plain change of a channel.
    void updateFromHost(Tarvik::FUnknown* changedObject, std::int32_t message);

    // The member of the node (the host node by default), registered with
    // the host's update handler unless told otherwise and released with
    // the device; null when missing. A member watched already is the same.
    Tarvik::IHostValue* watch(const char* memberName, bool follow = true);
    Tarvik::IHostValue* watch(Tarvik::IHostValue* node, const char* memberName, bool follow = true);
    // A host value over the member, released with the device (null member:
    // no value).
    ZuMox3HostValue* makeValue(const QString& name, Tarvik::IHostValue* member);
    // The device's value of that name, or null.
    ZuMox3HostValue* ownValue(const QString& name) const;
    // Whether the changed object is that member (compared as host values).
    static bool isMember(Tarvik::FUnknown* changedObject, Tarvik::IHostValue* member);
    // The member's integer value; 0 without one.
    static std::int64_t integerOf(Tarvik::IHostValue* member);
    // Appends to the list findHostValue searches.
    void appendHostValue(IZuHostValue* value) { m_hostValues.append(value); }

    Tarvik::IHostServices* context() const { return m_context; }
    // The context as the source sub-devices and values ask.
    Tarvik::FUnknown* contextSource() const;
    void setInputArrangement(std::uint64_t bits) { m_inputArrangement = bits; }
    void setOutputArrangement(std::uint64_t bits) { m_outputArrangement = bits; }
    void setUniqueIdValue(std::int64_t id) { m_uniqueId = id; }
    void setKind(int kind) { m_kind = kind; }

private:
    // The bus's speakers as one bitmask, as input or output arrangement.
    void readBusArrangement();

    Tarvik::IHostServices* m_context = nullptr;
    QList<IZuDeviceListener*> m_listeners;
    QList<IZuHostValue*> m_hostValues;
    ZuMox3Device* m_ownerDevice = nullptr;
    Tarvik::IHostValue* m_hostNode = nullptr;
    struct Watched
    {
        Tarvik::IHostValue* member;
        bool followed;
    };
    QList<Watched> m_watched;
    QList<ZuMox3HostValue*> m_values;
    Tarvik::IHostValue* m_recordEnable = nullptr;
    Tarvik::IHostValue* m_bypass = nullptr;
    Tarvik::IHostValue* m_name = nullptr;
    Tarvik::IHostValue* m_volume = nullptr;
    Tarvik::IHostValue* m_monitor = nullptr;
    int m_kind = 0;
    std::uint64_t m_inputArrangement = 0;
    std::uint64_t m_outputArrangement = 0;
    std::int64_t m_uniqueId = 0;
    bool m_recordFlag = false;
    bool m_bypassFlag = false;

    static constexpr std::int32_t kTextCapacity = 128;
};
