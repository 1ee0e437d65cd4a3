#pragma once

#include "host/media/hostmedia.h"
#include "host/media/izuaudioevent.h"
#include "host/media/izuhostaudioevent.h"
#include "host/media/izuhostmedia.h"
#include "host/access/zuhostcounted.h"
#include "host/access/zumox3hostcolor.h"
#include "host/project/zumox3hostprojectdependentnode.h"

#include <QList>

class IZuHostMediaListener;
class ZuMox3HostAudioClip;
class ZuMox3HostAudioTrack;
class ZuMox3HostProject;

namespace Tarvik {
class IHostAudioEvent;
class IHostEventObject;
}

// The mirror of one audio event of a host audio track: its timing, name,
// colour and media id, and the clip mirror it shares with every event of
// the same host clip.
class ZuMox3HostAudioEvent : public ZuMox3HostProjectDependentNode,
                             public ZuSdkCounted<IZuHostAudioEvent>,
                             public IZuAudioEvent,
                             public ZuHostCounted<IZuHostMedia>
{
    Q_OBJECT

public:
    // trackContext: passed to the host's timing and colour calls.
    ZuMox3HostAudioEvent(ZuMox3HostProject* hostProject, ZuMox3HostAudioTrack* hostTrack,
                         Tarvik::FUnknown* trackContext, Tarvik::FUnknown* hostEvent);
    ~ZuMox3HostAudioEvent() override;

    using ZuObject::release;
    using ZuObject::retain;

    // IZuHostMedia
    int mediaKind() override { return kAudioEvent; }
    QString filePath() override;
    void setFilePath(const QString&) override {}
    bool fileExists() override;
    double startTime() override;
    bool setStartTime(double seconds) override;
    double endTime() override;
    bool setEndTime(double seconds) override;
    double length() override;
    bool setLength(double seconds) override;
    std::int64_t mediaId() override { return uniqueId(); }
    void reserved1() override {}
    void setIntAttribute(const QString&, const QString&, std::int32_t) override {}
    bool reserved2() override { return false; }
    bool intAttribute(const QString&, const QString&, std::int32_t&) override { return false; }
    QColor color() override { return m_color.color(); }
    void setColor(const QColor& color) override { m_color.setColor(color); }
    QString name() override;
    void addMediaListener(IZuHostMediaListener* listener) override;
    void removeMediaListener(IZuHostMediaListener* listener) override;
    // True when the file became the host clip's file.
    bool reloadFile(const QString& path, IZuHostProjectEdit* edit) override;
    bool copyFileTo(const QString& target) override;
    bool hasEvents() override { return false; }
    bool isMediaIdUnique(IZuHostMedia* media) override;
    IZuHostProject* hostProject() override;
    void hostChanged() override {}

    // IZuHostAudioEvent; the SDK count is the node's.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    IZuHostAudioClip* audioClip() override;

    // IZuAudioEvent
    std::int32_t eventValue() override { return m_eventValue; }

    // A media id (a stored one, else a new one when none or taken) written
    // into the host.
    void ensureMediaId();
    // False when the id is 0.
    virtual bool writeMediaId();

    ZuMox3HostColor& colorMirror() { return m_color; }
    // The host's audio-event interface (no reference added), or null.
    Tarvik::IHostAudioEvent* hostAudioEvent() const { return m_audioEvent; }
    ZuMox3HostAudioClip* clipMirror() const { return m_clip; }
    ZuMox3HostAudioTrack* track() const { return m_track; }
    QList<IZuHostMediaListener*> mediaListeners() const { return m_listeners; }

    static constexpr const char* kSection = "ZuMox3HostAudioEvent";
    static constexpr const char* kMediaIdKey = "mediaId";

protected:
    ZuObject* countedObject() override { return this; }
    std::int32_t sdkAddRef() override { return ZuMox3HostProjectDependentNode::sdkAddRef(); }
    std::int32_t sdkRelease() override { return ZuMox3HostProjectDependentNode::sdkRelease(); }

private:
    void refreshName();
    // The event's host object interface, with one reference, or null.
    Tarvik::IHostEventObject* eventObject() const;
    double timing(HostTimingGetter get);
    bool setTiming(HostTimingSetter set, double seconds);

    ZuMox3HostProject* m_project = nullptr;
    ZuMox3HostAudioTrack* m_track = nullptr;
    Tarvik::FUnknown* m_trackContext = nullptr;
    Tarvik::IHostAudioEvent* m_audioEvent = nullptr;
    ZuMox3HostAudioClip* m_clip = nullptr;
    QString m_name;
    QList<IZuHostMediaListener*> m_listeners;
    std::int32_t m_eventValue = 0;
    ZuMox3HostColor m_color;
};

// "mediaId" of the object's "ZuMox3HostAudioEvent" section; 0 when
// anything is missing.
std::int64_t readStoredMediaId(Tarvik::FUnknown* hostObject);
// Sets "mediaId" in that section, making the section when it is missing;
// true for an object with a main interface.
bool writeStoredMediaId(Tarvik::FUnknown* hostObject, std::int64_t id);
