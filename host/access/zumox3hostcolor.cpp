/*
 * Mirrors a host object's colour into m_color and pushes changes the other way. setColor writes to
 * the host or parks the colour as pending, and leaves m_color alone; refresh is the one place that
 * updates m_color and tells listeners. Replacing the object or context runs refresh, so a parked
 * colour goes to whatever object is held then.
 */
#include "host/access/zumox3hostcolor.h"

#include "host/hostapi/ihosteventobject.h"
#include "host/access/hostinterface.h"
#include "host/access/izumox3hostcolorlistener.h"

namespace {

// Replaces a held host object by another, holding one reference.
void hold(Tarvik::FUnknown*& slot, Tarvik::FUnknown* object)
{
    // The reference is added before the old one is dropped, so storing the same object again
    // cannot destroy it.
    if (object)
        object->addRef();
    releaseInterface(slot);
    slot = object;
}

} // namespace

ZuMox3HostColor::ZuMox3HostColor(Tarvik::FUnknown* hostObject, Tarvik::FUnknown* context)
{
    hold(m_hostObject, hostObject);
    hold(m_context, context);
    refresh();
}

ZuMox3HostColor::~ZuMox3HostColor()
{
    releaseInterface(m_hostObject);
    releaseInterface(m_context);
}

std::uint32_t ZuMox3HostColor::toHost(const QColor& color)
{
    // Packed as alpha, red, green, blue: the opaque default 143, 161, 179 becomes 0xFF8FA1B3.
    return static_cast<std::uint32_t>(color.rgba());
}

QColor ZuMox3HostColor::fromHost(std::uint32_t color)
{
    // fromRgba keeps the alpha byte, which fromRgb would replace by full opacity.
    return QColor::fromRgba(static_cast<QRgb>(color));
}

bool ZuMox3HostColor::hostColor(std::uint32_t& color) const
{
    auto* object = queryHost<Tarvik::IHostEventObject>(m_hostObject);
    const bool known = object && object->getColor(m_context, color) == Tarvik::kResultOk;
    releaseInterface(object);
    return known;
}

void ZuMox3HostColor::setColor(const QColor& color)
{
    std::uint32_t present = 0;
    if (!hostColor(present)) {
        // A later colour overwrites an earlier one still waiting.
        m_pendingColor = color;
        m_pending = true;
        return;
    }
    const std::uint32_t wanted = toHost(color);
    if (wanted == present)
        return;
    if (auto* object = queryHost<Tarvik::IHostEventObject>(m_hostObject)) {
        object->setColor(m_context, wanted);
        object->release();
    }
}

void ZuMox3HostColor::refresh()
{
    std::uint32_t present = 0;
    if (!hostColor(present))
        return;
    if (m_pending) {
        // Cleared before the call because setColor may park the colour again, and that mark must
        // survive.
        m_pending = false;
        setColor(m_pendingColor);
        // Read again after the write, so m_color takes what the host really holds.
        if (!hostColor(present))
            return;
    }
    const QColor color = fromHost(present);
    if (color == m_color)
        return;
    m_color = color;
    const QList<IZuMox3HostColorListener*> listeners = m_listeners;
    for (IZuMox3HostColorListener* listener : listeners) {
        if (m_listeners.contains(listener))
            listener->colorChanged();
    }
}

void ZuMox3HostColor::setHostObject(Tarvik::FUnknown* hostObject)
{
    hold(m_hostObject, hostObject);
    refresh();
}

void ZuMox3HostColor::setContext(Tarvik::FUnknown* context)
{
    hold(m_context, context);
    refresh();
}

void ZuMox3HostColor::addColorListener(IZuMox3HostColorListener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void ZuMox3HostColor::removeColorListener(IZuMox3HostColorListener* listener)
{
    m_listeners.removeOne(listener);
}
