#pragma once

#include "host/access/izuhostbase.h"

#include <QColor>
#include <QString>

#include <cstdint>

class IZuHostMediaListener;
class IZuHostProject;
class IZuHostProjectEdit;

// One piece of host media (audio clip, audio event, MIDI part) as the
// module sees it. Times are seconds on the host's timeline.
class IZuHostMedia : public IZuHostBase
{
public:
    // 0x20 audio clip, 0x40 audio event, 0x80 MIDI part.
    virtual int mediaKind() = 0;
    virtual QString filePath() = 0;
    virtual void setFilePath(const QString& name) = 0;
    virtual bool fileExists() = 0;
    virtual double startTime() = 0;
    // True when the new value was taken.
    virtual bool setStartTime(double seconds) = 0;
    virtual double endTime() = 0;
    virtual bool setEndTime(double seconds) = 0;
    virtual double length() = 0;
    virtual bool setLength(double seconds) = 0;
    // 0: none assigned yet.
    virtual std::int64_t mediaId() = 0;
    virtual void reserved1() = 0;
    virtual void setIntAttribute(const QString& section, const QString& key, std::int32_t value) = 0;
    virtual bool reserved2() = 0;
    virtual bool intAttribute(const QString& section, const QString& key, std::int32_t& out) = 0;
    virtual QColor color() = 0;
    virtual void setColor(const QColor& color) = 0;
    virtual QString name() = 0;
    // Listeners are not owned; each is listed once.
    virtual void addMediaListener(IZuHostMediaListener* listener) = 0;
    virtual void removeMediaListener(IZuHostMediaListener* listener) = 0;
    // Brings the file at the path into the host media; true when it did.
    virtual bool reloadFile(const QString& path, IZuHostProjectEdit* edit) = 0;
    // Writes the media's file to the target; an existing target is kept.
    virtual bool copyFileTo(const QString& target) = 0;
    virtual bool hasEvents() = 0;
    // False when other media of the project has this media's id.
    virtual bool isMediaIdUnique(IZuHostMedia* media) = 0;
    virtual IZuHostProject* hostProject() = 0;
    // The host reported a change of the media.
    virtual void hostChanged() = 0;

    static constexpr int kAudioClip = 0x20;
    static constexpr int kAudioEvent = 0x40;
    static constexpr int kMidiPart = 0x80;

protected:
    ~IZuHostMedia() = default;
};
