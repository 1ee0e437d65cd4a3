#pragma once

#include "host/media/hostmedia.h"
#include "host/media/izuhostmedia.h"
#include "host/access/izumox3hostcolorlistener.h"
#include "host/access/zuhostcounted.h"
#include "host/access/zumox3hostcolor.h"
#include "host/project/zumox3hostprojectnode.h"

#include <QList>

class IZuHostMediaListener;
class ZuMidiEvent;
class ZuMox3HostProject;

namespace Tarvik {
class IHostEventObject;
}

// The mirror of one MIDI part of a host MIDI or instrument track: its
// notes as note-on and note-off pairs, offered as a Standard MIDI File
// named after the part, and written back into the host from such a file.
class ZuMox3HostMidiPart : public ZuMox3HostProjectNode,
                           public ZuHostCounted<IZuHostMedia>,
                           public IZuMox3HostColorListener
{
    Q_OBJECT

public:
    // trackContext: passed to the host's timing and colour calls (not held).
    ZuMox3HostMidiPart(Tarvik::FUnknown* hostPart, ZuMox3HostProject* hostProject, Tarvik::FUnknown* trackContext);
    ~ZuMox3HostMidiPart() override;

    using ZuObject::release;
    using ZuObject::retain;

    // IZuHostMedia
    int mediaKind() override { return kMidiPart; }
    // The name set, else "<name>_<media id>.mid" with path separators of
    // the host's name made "_".
    QString filePath() override;
    // Keeps the last path component; an empty, "." or ".." one is ignored.
    void setFilePath(const QString& name) override;
    bool fileExists() override { return true; }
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
    // Adds the notes of the Standard MIDI File to the host part within the
    // edit; false and nothing changed when a step fails.
    bool reloadFile(const QString& path, IZuHostProjectEdit* edit) override;
    // Writes the notes as a Standard MIDI File; an existing target is kept
    // (true); false when nothing was written.
    bool copyFileTo(const QString& target) override;
    bool hasEvents() override { return !m_events.isEmpty(); }
    bool isMediaIdUnique(IZuHostMedia* media) override;
    IZuHostProject* hostProject() override;
    // Re-reads the notes when the host's flags say they changed (4, 8);
    // the colour always.
    void hostChanged() override;

    void ensureUniqueId();
    void writeUniqueId();
    void readEvents();
    void clearEvents();
    QList<ZuMidiEvent*> events() const { return m_events; }
    ZuMox3HostColor& colorMirror() { return m_color; }

    // IZuMox3HostColorListener
    void colorChanged() override;

    static constexpr const char* kSection = "ZuMox3HostMidiPart";
    static constexpr const char* kUniqueIdKey = "UniqueId";

protected:
    ZuObject* countedObject() override { return this; }

private:
    double timing(HostTimingGetter get);
    bool setTiming(HostTimingSetter set, double seconds);

    QList<IZuHostMediaListener*> m_listeners;
    QList<ZuMidiEvent*> m_events;
    QString m_fileName;
    ZuMox3HostColor m_color;
    Tarvik::FUnknown* m_trackContext = nullptr;
    ZuMox3HostProject* m_project = nullptr;
    Tarvik::IHostEventObject* m_part = nullptr;
};

// "UniqueId" of the object's "ZuMox3HostMidiPart" section; 0 when anything
// is missing.
std::int64_t readStoredUniqueId(Tarvik::FUnknown* hostObject);
