#pragma once

#include "host/hostapi/ihostproject.h"
#include "host/hostapi/ihostprojectdocument.h"
#include "simhost/simnode.h"

#include <QVector>

#include <functional>

namespace SimHost {

class SimMediaPool;
class SimSignatureMap;
class SimTempoMap;
class SimTrack;

// A project the simulated host has open: a node whose attributes are the
// project's sections, with its file path, saved flag, sample rate and the
// storage notifications registered with it; through the host project
// interface its arrangement container (index 0), whose children are the
// project's top-level tracks, new tracks, its folder and file as path
// objects and its media pool.
class SimProject : public SimNode, public Tarvik::IHostProjectDocument, public Tarvik::IHostProject
{
public:
    SimProject(SimLog* log, const QString& name, const QString& path = QString());

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostProjectDocument; the reserved slots answer nothing.
    Tarvik::tresult reserved4() override { return reserved(4); }
    Tarvik::tresult reserved5() override { return reserved(5); }
    Tarvik::tresult reserved6() override { return reserved(6); }
    Tarvik::tresult reserved7() override { return reserved(7); }
    float sampleRate() override;
    Tarvik::tresult reserved9() override { return reserved(9); }
    Tarvik::tresult reserved10() override { return reserved(10); }
    Tarvik::tresult reserved11() override { return reserved(11); }
    Tarvik::tresult reserved12() override { return reserved(12); }
    Tarvik::tresult reserved13() override { return reserved(13); }
    Tarvik::IHostTempoMap* tempoMap() override;
    Tarvik::IHostSignatureMap* signatureMap() override;
    Tarvik::tresult reserved16() override { return reserved(16); }
    Tarvik::tresult reserved17() override { return reserved(17); }
    Tarvik::tresult reserved18() override { return reserved(18); }
    Tarvik::tresult reserved19() override { return reserved(19); }
    Tarvik::tresult addStorageNotification(Tarvik::IProjectStorageNotification* notification) override;
    Tarvik::tresult removeStorageNotification(Tarvik::IProjectStorageNotification* notification) override;

    // The arrangement's tracks.
    Tarvik::IHostChildEnumerator* children() override;

    // IHostProject
    // A new track (with a channel) outside the arrangement until inserted.
    Tarvik::FUnknown* createTrack(Tarvik::FIDString kind) override;
    Tarvik::FUnknown* container(std::int32_t index) override;
    Tarvik::IHostPath* folder() override;
    Tarvik::IHostPath* file() override;
    Tarvik::FUnknown* mediaPool() override;

    // The project as the manager and the notifications hand it out.
    Tarvik::IHostProjectDocument* document() { return this; }

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    bool isSaved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }
    void setSampleRate(float rate) { m_sampleRate = rate; }
    // The maps the project hands out (held; null for none).
    void setMaps(SimTempoMap* tempo, SimSignatureMap* signature);

    // The folder path objects give ("" for none: folder() fails).
    void setFolder(const QString& folder) { m_folder = folder; }
    SimTrack* arrangement() const { return m_container; }
    SimMediaPool* pool() const { return m_mediaPool; }
    // Runs for each track createTrack makes, before the module gets it.
    void onNewTrack(std::function<void(SimTrack*)> hook) { m_newTrackHook = std::move(hook); }
    // Tracks made through createTrack, in order (held by the project).
    QVector<SimTrack*> createdTracks() const { return m_tracks; }

    // Registered storage notifications (not held), in order.
    QVector<Tarvik::IProjectStorageNotification*> storageNotifications() const { return m_storage; }

private:
    ~SimProject() override;

    Tarvik::tresult reserved(int slot);

    static constexpr float kDefaultSampleRate = 48000.0f;

    QString m_path;
    bool m_saved = false;
    float m_sampleRate = kDefaultSampleRate;
    QVector<Tarvik::IProjectStorageNotification*> m_storage;
    SimTempoMap* m_tempoMap = nullptr;
    SimSignatureMap* m_signatureMap = nullptr;
    QString m_folder;
    SimTrack* m_container = nullptr;
    SimMediaPool* m_mediaPool = nullptr;
    QVector<SimTrack*> m_tracks;
    std::function<void(SimTrack*)> m_newTrackHook;
};

} // namespace SimHost
