#pragma once

#include <QList>

class ZuAudioProcess;

// The source side of an audio process: the sources it pulls its audio from,
// kept per input port. Edits run on the GUI thread.
class IZuAudioSource
{
public:
    // adoptBusType: take the source's output layout first.
    virtual void addSource(ZuAudioProcess* source, bool adoptBusType, int port) = 0;
    // A negative port means every port.
    virtual void removeSource(ZuAudioProcess* source, int port) = 0;
    virtual void removeAllSources(int port) = 0;
    virtual int sourceCount(int port) const = 0;
    virtual QList<ZuAudioProcess*> sources(int port) const = 0;
    virtual bool hasSource(ZuAudioProcess* source) const = 0;
    // Removes the source from every port.
    virtual void disconnectSource(ZuAudioProcess* source) = 0;
    virtual void sourceHook() {}
    virtual void setDeletesSources(bool deletes) = 0;
    virtual void setDeletesInserts(bool deletes) = 0;

protected:
    ~IZuAudioSource() = default;
};
