/*
 * Keeps an insert device in step with the effect type of one host slot. The constructor watches
 * the members, wraps them as named values and calls reload(); later changes arrive through
 * notifyChange(). m_loaded records what the host reports, while m_insertDevice may still be null
 * if the slot had no child node at that time.
 */
#include "host/devices/zumox3slotdevice.h"

#include "host/hostapi/ihostvalue.h"
#include "host/access/zumox3hostplugins.h"
#include "host/access/zumox3hostvalue.h"
#include "host/devices/zumox3insertdevice.h"

namespace {

const QString kLoadState = QStringLiteral("pluginloadstate");
const QString kSlotOn = QStringLiteral("sloton");
const QString kFxEdit = QStringLiteral("fxedit");

} // namespace

ZuMox3SlotDevice::ZuMox3SlotDevice(ZuMox3Device* channel, int kind, Tarvik::IHostValue* hostNode,
                                   Tarvik::FUnknown* contextSource, int slotNumber)
    : ZuMox3Device(channel, kind, hostNode, contextSource, channel)
    , m_effectName(QStringLiteral("No Effect"))
    , m_slotNumber(slotNumber)
{
    m_effectType = watch("effectType");
    m_loadState = makeValue(kLoadState, m_effectType);
    m_on = watch("on");
    m_slotOn = makeValue(kSlotOn, m_on);
    m_edit = watch("edit");
    m_fxEdit = makeValue(kFxEdit, m_edit);
    if (m_fxEdit)
        appendHostValue(m_fxEdit);
    // Runs last because it needs m_effectType; an effect already in the slot gets its device here.
    reload();
}

ZuMox3SlotDevice::~ZuMox3SlotDevice()
{
    // Destruction emits no removal signal, but the plug-in registry is still told.
    dropInsertDevice(false);
}

bool ZuMox3SlotDevice::isBypassed()
{
    return m_slotOff;
}

void ZuMox3SlotDevice::reload()
{
    if (!m_effectType)
        return;
    // Values of 1 and above mean an effect is loaded. Going from 0 to 3 stores the name and makes
    // the device; going back to 0 drops it.
    const bool loaded = m_effectType->integerValue() >= 1;
    // Tries again when an earlier load found no child node: the state is already loaded, so the
    // comparison below would return without making the device.
    if (loaded && m_loaded && !m_insertDevice)
        loadInsertDevice();
    if (loaded == m_loaded)
        return;
    // Read before loading, because loadInsertDevice() passes the name to the device and the
    // registry.
    m_effectName = textOf(m_effectType);
    m_loaded = loaded;
    if (loaded)
        loadInsertDevice();
    else
        dropInsertDevice(true);
}

void ZuMox3SlotDevice::loadInsertDevice()
{
    // The child count is checked first, so index 0 is requested only when it exists.
    Tarvik::IHostValue* plugin = hostNode() && hostNode()->countChildren() > 0 ? hostNode()->childAtIndex(0) : nullptr;
    if (!plugin)
        return;
    m_insertDevice = new ZuMox3InsertDevice(this, kInsertedEffect, plugin, contextSource(), this, m_effectName);
    if (ZuMox3HostPlugins* plugins = ZuMox3HostPlugins::instance())
        plugins->pluginLoaded(m_insertDevice, m_effectName);
    emit pluginInsertLoaded(m_insertDevice->hostPlugin(), m_slotNumber);
}

void ZuMox3SlotDevice::dropInsertDevice(bool announce)
{
    if (!m_insertDevice)
        return;
    ZuMox3InsertDevice* device = m_insertDevice;
    // The registry and listeners are told while the device is still alive; only then is the member
    // cleared and the reference given up.
    if (ZuMox3HostPlugins* plugins = ZuMox3HostPlugins::instance())
        plugins->pluginRemoved(device);
    if (announce)
        emit pluginInsertRemoved(device->hostPlugin(), m_slotNumber);
    m_insertDevice = nullptr;
    device->release();
}

void ZuMox3SlotDevice::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    // The base update runs before the slot reads its members.
    updateFromHost(changedObject, message);
    if (isMember(changedObject, m_on))
        m_slotOff = m_on->integerValue() == 0;
    else if (isMember(changedObject, m_effectType))
        reload();
}

IZuHostValue* ZuMox3SlotDevice::hostValue(const QString& name)
{
    // These three names are answered from the stored pointers, even if null, without asking the
    // base class.
    if (name == kFxEdit)
        return m_fxEdit;
    if (name == kSlotOn)
        return m_slotOn;
    if (name == kLoadState)
        return m_loadState;
    return ZuMox3Device::hostValue(name);
}
