#pragma once

#include "audio/zubus.h"
#include "midi/imidieventreceiver.h"

#include <QList>

class ZuMediaDevice;
class ZuMidiEvent;

// A node of the MIDI graph: collects the events of its sources when asked
// to process, or holds events pushed to it until its next step. Owns its
// events, and its sources only when told to. Takes no lock: a caller that
// pushes and processes from two threads serialises them.
class ZuMidiProcess : public ZuBus, public IMidiEventReceiver
{
    Q_OBJECT

public:
    explicit ZuMidiProcess(ZuMediaDevice* device = nullptr);
    ~ZuMidiProcess() override;

    // Copies the events of every source that has some; true when this node
    // holds events afterwards.
    virtual bool process();
    // Valid until the next process or clearEvents.
    virtual const QList<ZuMidiEvent*>& events() const;
    // Null is ignored; duplicates are kept.
    virtual void addSource(ZuMidiProcess* source);
    virtual void removeSource(ZuMidiProcess* source);
    virtual void removeAllSources();
    virtual void setOwnsSources(bool owns);
    virtual void clearEvents();

    // IMidiEventReceiver: keeps a copy until the next step.
    void receiveEvent(const ZuMidiEvent* event, ZuMidiDevice* source) override;

    QList<ZuMidiProcess*> sources() const { return m_sources; }

protected:
    // For derived nodes that carry their own class name.
    ZuMidiProcess(const QString& className, ZuMediaDevice* device);

private:
    QList<ZuMidiProcess*> m_sources;
    QList<ZuMidiEvent*> m_events;
    bool m_ownsSources = false;
};
