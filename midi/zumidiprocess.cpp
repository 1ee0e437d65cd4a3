/*
 * Pulls events through the graph: process has each source process itself first, then copies what
 * that source holds, so each node owns its own copies. Events can also be pushed in through
 * receiveEvent, but process starts by dropping everything held, so pushed events have to be read
 * before the next step.
 */
#include "midi/zumidiprocess.h"

#include "audio/zumediadevice.h"
#include "midi/zumidievent.h"

ZuMidiProcess::ZuMidiProcess(ZuMediaDevice* device)
    : ZuMidiProcess(QStringLiteral("ZuMidiProcess"), device)
{
}

ZuMidiProcess::ZuMidiProcess(const QString& className, ZuMediaDevice* device)
    : ZuBus(className, device, nullptr)
{
    if (device)
        setName(device->name());
}

ZuMidiProcess::~ZuMidiProcess()
{
    // Inside a destructor these calls reach this class's versions, not those of a derived node.
    clearEvents();
    removeAllSources();
}

bool ZuMidiProcess::process()
{
    clearEvents();
    // Sources added or removed meanwhile do not disturb this step.
    const QList<ZuMidiProcess*> sources = m_sources;
    for (ZuMidiProcess* source : sources) {
        if (!source->process())
            continue;
        for (const ZuMidiEvent* event : source->events())
            m_events.append(new ZuMidiEvent(*event));
    }
    return !m_events.isEmpty();
}

const QList<ZuMidiEvent*>& ZuMidiProcess::events() const
{
    return m_events;
}

void ZuMidiProcess::addSource(ZuMidiProcess* source)
{
    if (source)
        m_sources.append(source);
}

void ZuMidiProcess::removeSource(ZuMidiProcess* source)
{
    if (!source)
        return;
    m_sources.removeAll(source);
    if (m_ownsSources)
        source->release();
}

void ZuMidiProcess::removeAllSources()
{
    // The list is emptied before the releases, so code run by a release finds no source in it that
    // is going away.
    const QList<ZuMidiProcess*> sources = m_sources;
    m_sources.clear();
    if (m_ownsSources)
        for (ZuMidiProcess* source : sources)
            source->release();
}

void ZuMidiProcess::setOwnsSources(bool owns)
{
    m_ownsSources = owns;
}

void ZuMidiProcess::clearEvents()
{
    qDeleteAll(m_events);
    m_events.clear();
}

void ZuMidiProcess::receiveEvent(const ZuMidiEvent* event, ZuMidiDevice* source)
{
    Q_UNUSED(source)
    if (event)
        m_events.append(new ZuMidiEvent(*event));
}
