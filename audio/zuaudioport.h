#pragma once

#include "framework/zunode.h"

#include <QList>

class ZuAudioBuffer;
class ZuAudioProcess;

// An input port of an audio process: the list of sources it pulls, with a
// buffer of its own to mix them into.
class ZuAudioPort : public ZuNode
{
    Q_OBJECT

public:
    ZuAudioPort(int portType = 1, int portChannels = 1, ZuObject* owner = nullptr);
    ~ZuAudioPort() override;

    // The two numbers the port is made with.
    virtual void setPortType(int type);
    virtual int portType() const;
    virtual void setPortChannels(int channels);
    virtual int portChannels() const;

    // The process whose render walks this list: told of every edit.
    void setRenderer(ZuAudioProcess* process) { m_renderer = process; }

    // Source list, not owned; edits run under the owning process's lock.
    virtual void addSource(ZuAudioProcess* source);
    // Returns how many entries it removed.
    virtual int removeSource(ZuAudioProcess* source);
    virtual void removeAllSources();
    virtual int sourceCount() const;
    virtual const QList<ZuAudioProcess*>& sources() const;

    // Audio thread: renders every source into the port buffer; whether any
    // produced audio.
    virtual bool mix();
    virtual ZuAudioBuffer* buffer() const;

private:
    void sourcesChanged();

    QList<ZuAudioProcess*> m_sources;
    ZuAudioProcess* m_renderer = nullptr;
    ZuAudioBuffer* m_buffer = nullptr;
    int m_portType = 1;
    int m_portChannels = 1;
};
