#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class IZuHostMedia;
class IZuHostProjectEdit;
class IZuHostProjectTask;
class IZuHostTrack;
class QValidator;
class ZuMox3HostMediaPool;
class ZuMox3HostMediaProjectAdapter;

// A host project as the module sees it: name, file, folder, collaboration
// session, tracks and media. No count of its own: the host access owns it.
class IZuHostProject
{
public:
    // Writes the section when the session changes; the stored flag drops.
    virtual void setProjectSession(std::uint64_t session) = 0;
    virtual std::uint64_t projectSession() = 0;
    // New host tracks with their mirrors; null on failure.
    virtual IZuHostTrack* createAudioTrack(const QString& name, std::uint32_t channelFormat,
                                           IZuHostProjectEdit* edit, std::uint64_t uniqueId) = 0;
    virtual IZuHostTrack* createFolderTrack(const QString& name, IZuHostProjectEdit* edit,
                                            std::uint64_t uniqueId) = 0;
    virtual IZuHostTrack* createMidiTrack(const QString& name, IZuHostProjectEdit* edit,
                                          std::uint64_t uniqueId) = 0;
    virtual IZuHostTrack* createInstrumentTrack(const QString& name, IZuHostProjectEdit* edit,
                                                std::uint64_t uniqueId) = 0;
    virtual QList<IZuHostTrack*> topLevelTracks(int kindMask) = 0;
    virtual QList<IZuHostTrack*> allTracks(int kindMask) = 0;
    // A new edit; the caller releases it.
    virtual IZuHostProjectEdit* createProjectEdit() = 0;
    virtual void addProjectTask(IZuHostProjectTask* task) = 0;
    virtual void removeProjectTask(IZuHostProjectTask* task) = 0;
    virtual QString projectFolderPath() = 0;
    virtual QString mediaPoolFolderPath() = 0;
    virtual ZuMox3HostMediaPool* hostMediaPool() = 0;
    virtual void moveTrack(IZuHostTrack* track, IZuHostTrack* folder, IZuHostProjectEdit* edit,
                           std::uint32_t flag) = 0;
    // "not available" without a name.
    virtual QString projectName() = 0;
    virtual QString projectFilePath() = 0;
    virtual bool isSessionStored() = 0;
    // Made on the first call; later calls ignore the validator.
    virtual ZuMox3HostMediaProjectAdapter* mediaProjectAdapter(QValidator* validator) = 0;
    virtual ZuMox3HostMediaProjectAdapter* hostMediaProjectAdapter(QValidator* validator) = 0;
    virtual IZuHostMedia* findMedia(std::uint64_t mediaId) = 0;
    virtual IZuHostTrack* findTrackByUniqueId(std::uint64_t id) = 0;
    virtual QList<IZuHostMedia*> allMedia() = 0;
    virtual bool removeTrack(IZuHostTrack* track) = 0;
    virtual void rebuildTracks() = 0;

    // Track kinds, one bit each.
    static constexpr int kAudioTrack = 2;
    static constexpr int kMidiTrack = 8;
    static constexpr int kFolderTrack = 16;
    static constexpr int kInstrumentTrack = 32;
    static constexpr int kAllTracks = 0xFFFFFFF;

protected:
    ~IZuHostProject() = default;
};
