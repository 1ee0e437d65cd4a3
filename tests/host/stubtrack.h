#pragma once

#include "host/hostinterface.h"
#include "host/izuhostmedia.h"
#include "host/zuhostcounted.h"
#include "host/zumox3hosttrack.h"

#include <QString>

// A track mirror of a chosen kind for what the base does by itself; its
// media are its StubMedia children.
class StubTrack : public ZuMox3HostTrack
{
public:
    explicit StubTrack(Tarvik::FUnknown* hostTrack, std::int32_t kind = 2)
        : ZuMox3HostTrack(QStringLiteral("StubTrack"), hostTrack, nullptr, 0), m_kind(kind)
    {
    }

    std::int32_t kind() override { return m_kind; }
    void addMidiClip(ZuMediaClip*, IZuHostProjectEdit*) override {}
    QList<IZuHostMedia*> media() override { return mediaChildren("StubMedia"); }

private:
    std::int32_t m_kind;
};

// A stand-in media mirror: a node under a track whose media id is its
// unique id. className lets a track kind list it as its own media.
class StubMedia : public ZuMox3HostProjectNode, public ZuHostCounted<IZuHostMedia>
{
public:
    StubMedia(std::int64_t id, const QString& className = QStringLiteral("StubMedia"))
        : ZuMox3HostProjectNode(className, nullptr, nullptr)
    {
        setUniqueId(id);
    }

    using ZuObject::release;
    using ZuObject::retain;

    int mediaKind() override { return kAudioEvent; }
    std::int64_t mediaId() override { return uniqueId(); }

protected:
    ZuObject* countedObject() override { return this; }
};
