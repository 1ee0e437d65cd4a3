#pragma once

#include "host/media/izuhostaudioclip.h"
#include "host/access/izumox3hostcolorlistener.h"
#include "host/access/zuhostcounted.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/project/zumox3hostprojectnode.h"

#include <QColor>
#include <QList>
#include <QPointer>

class IZuHostMediaListener;
class ZuMox3HostAudioEvent;
class ZuMox3HostAudioImage;
class ZuMox3HostMediaPool;

namespace Tarvik {
class IHostAudioEvent;
}

// The mirror of a host audio clip, shared by every event mirror of that
// clip, or made by the media pool for a file to place. Its colour is the
// attached event's; a colour set without one waits for the first event.
class ZuMox3HostAudioClip : public ZuMox3HostProjectNode,
                            public ZuHostCounted<IZuHostAudioClip>,
                            public IZuMox3HostColorListener
{
    Q_OBJECT

public:
    // Made by the media pool; no event interface.
    ZuMox3HostAudioClip(ZuMox3HostMediaPool* pool, Tarvik::FUnknown* hostClip, std::int64_t uniqueId);
    // Made for an event, which is attached at once.
    ZuMox3HostAudioClip(ZuMox3HostAudioEvent* event, Tarvik::FUnknown* hostClip,
                        Tarvik::IHostAudioEvent* eventInterface);
    ~ZuMox3HostAudioClip() override;

    using ZuObject::release;
    using ZuObject::retain;

    // IZuHostMedia
    int mediaKind() override { return kAudioClip; }
    QString filePath() override;
    void setFilePath(const QString&) override {}
    bool fileExists() override;
    double startTime() override { return m_start; }
    // False when the value is the stored one.
    bool setStartTime(double seconds) override;
    double endTime() override { return m_start + m_length; }
    bool setEndTime(double seconds) override { return setLength(seconds - m_start); }
    double length() override { return m_length; }
    bool setLength(double seconds) override;
    std::int64_t mediaId() override { return uniqueId(); }
    void reserved1() override {}
    // In the section of the event interface's host object.
    void setIntAttribute(const QString& section, const QString& key, std::int32_t value) override;
    bool reserved2() override { return false; }
    bool intAttribute(const QString& section, const QString& key, std::int32_t& out) override;
    QColor color() override;
    void setColor(const QColor& color) override;
    // "Clip" without an event interface or a name.
    QString name() override;
    void addMediaListener(IZuHostMediaListener* listener) override;
    void removeMediaListener(IZuHostMediaListener* listener) override;
    bool reloadFile(const QString&, IZuHostProjectEdit*) override { return false; }
    bool copyFileTo(const QString&) override { return false; }
    bool hasEvents() override { return false; }
    bool isMediaIdUnique(IZuHostMedia* media) override;
    IZuHostProject* hostProject() override;
    void hostChanged() override {}

    // IZuHostAudioClip; 120 without a host clip.
    double tempo() override;
    void setTempo(double tempo) override;

    // A stored "UniqueId" of the event interface's object, or a new one
    // when it has no section; then written.
    virtual void ensureUniqueId();
    void writeUniqueId();
    // Held with one reference; null clears.
    void setEventInterface(Tarvik::IHostAudioEvent* eventInterface);
    // Shows the event's colour; a pending colour goes to it.
    void attachEvent(ZuMox3HostAudioEvent* event);
    // The event goes: another living event of the host clip takes the
    // places it had (attached event, event interface, owner), or none.
    void detachEvent(ZuMox3HostAudioEvent* event);
    // Takes the host clip's current image.
    void renewImage();

    // IZuMox3HostColorListener
    void colorChanged() override;

    // No reference added.
    Tarvik::FUnknown* hostClip() const { return m_hostClip; }
    Tarvik::IHostAudioEvent* eventInterface() const { return m_eventInterface; }
    ZuMox3HostAudioEvent* attachedEvent() const { return m_attachedEvent.data(); }
    ZuMox3HostAudioImage* audioImage() const { return m_image; }

    static constexpr const char* kSection = "ZuMox3HostAudioClip";
    static constexpr const char* kUniqueIdKey = "UniqueId";
    static constexpr double kDefaultTempo = 120.0;

protected:
    ZuObject* countedObject() override { return this; }

private:
    // The shared steps of both constructors.
    void setUp();

    QList<IZuHostMediaListener*> m_listeners;
    Tarvik::FUnknown* m_hostClip = nullptr;
    ZuMox3HostAudioImage* m_image = nullptr;
    QColor m_pendingColor;
    double m_start = 0.0;
    double m_length = 0.0;
    Tarvik::IHostAudioEvent* m_eventInterface = nullptr;
    // Guarded: an event of the same host clip may go before a clip the
    // media pool still keeps.
    QPointer<ZuMox3HostAudioEvent> m_attachedEvent;
    bool m_pending = false;
};
