#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

class IZuHostMedia;
class IZuHostPlugin;
class IZuHostProject;
class IZuHostProjectEdit;
class IZuHostTrackListener;
class IZuHostValue;
class ZuMediaClip;

// A track of the host's project as the module sees it: identity, values,
// colour, media, plug-ins and, for folders, the tracks below it. No count
// of its own: the track's folder owns it.
class IZuHostTrack
{
public:
    // 2 audio, 8 MIDI, 16 folder, 32 instrument.
    virtual std::int32_t kind() = 0;
    // Attribute sections of the host track.
    virtual void setStringAttribute(const QString& section, const QString& key, const QString& value) = 0;
    virtual void setInt64Attribute(const QString& section, const QString& key, std::int64_t value) = 0;
    virtual QString stringAttribute(const QString& section, const QString& key) = 0;
    virtual bool int32Attribute(const QString& section, const QString& key, std::int32_t& out) = 0;
    // Tells the listeners mediaRemoved, then drops the media's mirror.
    virtual void removeMedia(IZuHostMedia* media) = 0;
    virtual void addAudioClip(IZuHostMedia* clip, IZuHostProjectEdit* edit, std::int64_t mediaId) = 0;
    virtual void addMidiClip(ZuMediaClip* clip, IZuHostProjectEdit* edit) = 0;
    // The track's own media, in child order.
    virtual QList<IZuHostMedia*> media() = 0;
    virtual IZuHostMedia* findMedia(std::int64_t mediaId) = 0;
    virtual std::int64_t uniqueId() = 0;
    virtual QString name() = 0;
    virtual QColor color() = 0;
    virtual void setColor(const QColor& color) = 0;
    virtual IZuHostValue* findValue(const QString& name) = 0;
    // Listeners are not owned; each is listed once.
    virtual void addTrackListener(IZuHostTrackListener* listener) = 0;
    virtual void removeTrackListener(IZuHostTrackListener* listener) = 0;
    // Chooses every insert of the slot whose choice text is the name.
    virtual void setInsertEffect(const QString& effectName, std::int32_t slot) = 0;
    virtual void setInstrument(const QString& name) = 0;
    virtual QString instrumentName() = 0;
    // which: 0 "lock", 1 "permanentLock".
    virtual void setLock(std::int32_t which, bool on) = 0;
    // Writes a name that is not empty into the host track.
    virtual void setOwnerName(const QString& name) = 0;
    virtual const QString& ownerName() = 0;
    virtual void pluginInsertLoaded(IZuHostPlugin* plugin, std::int32_t slot) = 0;
    virtual void pluginInsertRemoved(IZuHostPlugin* plugin, std::int32_t slot) = 0;
    virtual std::int32_t trackNumber() = 0;
    // Re-reads the host: values, and per kind the media or the child tracks.
    virtual void updateFromHost() = 0;
    // Folders: removes a direct child track.
    virtual bool removeTrack(IZuHostTrack* track) = 0;
    virtual QList<IZuHostTrack*> childTracks(std::int32_t kindMask) = 0;
    // Each child's descendants first, then the direct children of the mask.
    virtual QList<IZuHostTrack*> descendantTracks(std::int32_t kindMask) = 0;
    virtual IZuHostProject* project() = 0;
    virtual bool isUniqueIdFree(std::int64_t id) = 0;
    // False when another track of the project has the track's unique id.
    virtual bool isUniqueIdUnique(IZuHostTrack* track) = 0;
    virtual bool isMediaIdFree(std::int64_t id) = 0;
    virtual void syncMedia() = 0;
    virtual bool hasInstrument() = 0;
    // The child tracks' media, then the track's own.
    virtual QList<IZuHostMedia*> allMedia() = 0;
    // The 64-bit counterpart of int32Attribute, for values written by
    // setInt64Attribute.
    virtual bool int64Attribute(const QString& section, const QString& key, std::int64_t& out) = 0;

protected:
    virtual ~IZuHostTrack() = default;
};
