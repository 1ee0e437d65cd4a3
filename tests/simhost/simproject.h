#pragma once

#include "host/hostapi/ihostprojectdocument.h"
#include "simhost/simnode.h"

#include <QVector>

namespace SimHost {

class SimSignatureMap;
class SimTempoMap;

// A project the simulated host has open: a node whose attributes are the
// project's sections, with its file path, saved flag, sample rate and the
// storage notifications registered with it.
class SimProject : public SimNode, public Tarvik::IHostProjectDocument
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

    // The project as the manager and the notifications hand it out.
    Tarvik::IHostProjectDocument* document() { return this; }

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    bool isSaved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }
    void setSampleRate(float rate) { m_sampleRate = rate; }
    // The maps the project hands out (held; null for none).
    void setMaps(SimTempoMap* tempo, SimSignatureMap* signature);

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
};

} // namespace SimHost
