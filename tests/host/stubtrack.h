/*
 * Gives tests a track and media mirrors with fixed answers, so that what their base classes do can
 * be seen alone. A StubTrack lists the StubMedia nodes below it, and a StubMedia is known by its
 * id only: its other values are empty or zero, and setters change nothing.
 */
#pragma once

#include "host/access/hostinterface.h"
#include "host/media/izuhostmedia.h"
#include "host/access/zuhostcounted.h"
#include "host/project/zumox3hosttrack.h"

#include <QString>

// A track mirror of a chosen kind for what the base does by itself; its
// media are its StubMedia children.
class StubTrack : public ZuMox3HostTrack
{
public:
    // The kind is kept as given and returned by kind() without a check, so a test can pass a
    // number the host does not know.
    explicit StubTrack(Tarvik::FUnknown* hostTrack, std::int32_t kind = 2)
        : ZuMox3HostTrack(QStringLiteral("StubTrack"), hostTrack, nullptr, 0), m_kind(kind)
    {
    }

    std::int32_t kind() override { return m_kind; }
    void addMidiClip(ZuMediaClip*, IZuHostProjectEdit*) override {}
    // Children are picked by class name. A StubMedia built with another className is left out here
    // and left to the track kind that asks for that name.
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
        // mediaId() reads this same value, so the id given here serves both as node id and as
        // media id.
        setUniqueId(id);
    }

    using ZuObject::release;
    using ZuObject::retain;

    int mediaKind() override { return kAudioEvent; }
    QString filePath() override { return QString(); }
    void setFilePath(const QString&) override {}
    bool fileExists() override { return false; }
    double startTime() override { return 0.0; }
    // False tells the caller that the time was not taken; start, end and length stay 0.0.
    bool setStartTime(double) override { return false; }
    double endTime() override { return 0.0; }
    bool setEndTime(double) override { return false; }
    double length() override { return 0.0; }
    bool setLength(double) override { return false; }
    std::int64_t mediaId() override { return uniqueId(); }
    void reserved1() override {}
    void setIntAttribute(const QString&, const QString&, std::int32_t) override {}
    bool reserved2() override { return false; }
    // The output argument is left as the caller set it.
    bool intAttribute(const QString&, const QString&, std::int32_t&) override { return false; }
    QColor color() override { return QColor(); }
    void setColor(const QColor&) override {}
    QString name() override { return QString(); }
    void addMediaListener(IZuHostMediaListener*) override {}
    void removeMediaListener(IZuHostMediaListener*) override {}
    bool reloadFile(const QString&, IZuHostProjectEdit*) override { return false; }
    bool copyFileTo(const QString&) override { return false; }
    bool hasEvents() override { return false; }
    // True for whatever media is passed, even when two stubs share an id.
    bool isMediaIdUnique(IZuHostMedia*) override { return true; }
    IZuHostProject* hostProject() override { return nullptr; }
    void hostChanged() override {}

protected:
    // Names the node as the object that ZuHostCounted counts.
    ZuObject* countedObject() override { return this; }
};
