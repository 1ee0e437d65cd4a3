/*
 * Binds five fixed names to members of the host's studio channel through one table. The
 * constructor walks the table to make the values up front, and hostValue() sends those names to
 * studioValue() and others to the base class.
 */
#include "host/devices/zumox3hoststudiochanneldevice.h"

#include "host/access/zumox3hostvalue.h"

namespace {

// Pairs the name callers ask for with the host member behind it: "talkbackvolume", for example, is
// made over "talkbackDim".
struct StudioValue
{
    const char* value;
    const char* member;
};

// In the order they are made.
const StudioValue kStudioValues[] = {
    {"talkback", "inputMergerSelected"},
    {"talkbacklevel", "volumeMerger"},
    {"talkbackvolume", "talkbackDim"},
    {"meterL", "meterL"},
    {"meterR", "meterR"},
};

} // namespace

ZuMox3HostStudioChannelDevice::ZuMox3HostStudioChannelDevice(ZuObject* owner, Tarvik::IHostValue* hostNode,
                                                             Tarvik::FUnknown* contextSource,
                                                             ZuMox3HostDeviceServer* server)
    : ZuMox3HostDevice(owner, kStudioChannel, hostNode, contextSource, server)
{
    for (const StudioValue& entry : kStudioValues)
        studioValue(QLatin1String(entry.value));
}

ZuMox3HostValue* ZuMox3HostStudioChannelDevice::studioValue(const QString& name)
{
    for (const StudioValue& entry : kStudioValues) {
        if (name != QLatin1String(entry.value))
            continue;
        // Looking for an existing value first keeps a repeated request from making a second one
        // for the same name.
        if (ZuMox3HostValue* value = ownValue(name))
            return value;
        return makeValue(name, watch(entry.member));
    }
    return nullptr;
}

IZuHostValue* ZuMox3HostStudioChannelDevice::hostValue(const QString& name)
{
    // A studio name is settled here even when the answer is null; the base class is not asked for
    // it.
    for (const StudioValue& entry : kStudioValues) {
        if (name == QLatin1String(entry.value))
            return studioValue(name);
    }
    return ZuMox3HostDevice::hostValue(name);
}
