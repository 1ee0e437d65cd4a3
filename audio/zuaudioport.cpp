/*
 * Holds a list of sources and a buffer to mix them into. Each edit that changes the list makes the
 * attached renderer rebuild its own copy, so that renderer does not have to walk this list.
 * Nothing here takes a lock, so the caller has to keep edits and mixing apart.
 */
#include "audio/zuaudioport.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioprocess.h"

ZuAudioPort::ZuAudioPort(int portType, int portChannels, ZuObject* owner)
    : ZuNode(QStringLiteral("ZuAudioPort"), nullptr, owner)
    , m_portType(portType)
    , m_portChannels(portChannels)
{
    ZuNodeBase::setName(QStringLiteral("Audio Port"));
    ZuAudioSys* system = ZuAudioSys::instance();
    m_buffer = new ZuAudioBuffer(system ? system->blockSize() : 0, 0);
}

ZuAudioPort::~ZuAudioPort()
{
    delete m_buffer;
}

void ZuAudioPort::setPortType(int type) { m_portType = type; }
int ZuAudioPort::portType() const { return m_portType; }
void ZuAudioPort::setPortChannels(int channels) { m_portChannels = channels; }
int ZuAudioPort::portChannels() const { return m_portChannels; }

void ZuAudioPort::addSource(ZuAudioProcess* source)
{
    // No check for duplicates here; ZuAudioProcess::addSource makes it before calling.
    m_sources.append(source);
    sourcesChanged();
}

int ZuAudioPort::removeSource(ZuAudioProcess* source)
{
    const int removed = m_sources.removeAll(source);
    if (removed)
        sourcesChanged();
    return removed;
}

void ZuAudioPort::removeAllSources()
{
    if (m_sources.isEmpty())
        return;
    m_sources.clear();
    sourcesChanged();
}

void ZuAudioPort::sourcesChanged()
{
    // A port without a renderer just keeps its list.
    if (m_renderer)
        m_renderer->refreshSourcePlan();
}

int ZuAudioPort::sourceCount() const { return m_sources.size(); }
const QList<ZuAudioProcess*>& ZuAudioPort::sources() const { return m_sources; }

// Audio thread.
bool ZuAudioPort::mix()
{
    // Leaves silence in the buffer when no source produces audio.
    m_buffer->clear();
    bool any = false;
    // Const access: copies of the list share it, and a detach would allocate.
    for (ZuAudioProcess* source : qAsConst(m_sources)) {
        if (!source->process())
            continue;
        // The first audible source overwrites the buffer and later ones are added, so samples of
        // 0.2 and 0.3 give 0.5.
        if (any)
            m_buffer->addFrom(source->output());
        else
            m_buffer->copyFrom(source->output());
        any = true;
    }
    return any;
}

ZuAudioBuffer* ZuAudioPort::buffer() const { return m_buffer; }
