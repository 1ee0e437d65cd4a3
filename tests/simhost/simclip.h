#pragma once

#include "host/hostapi/ihostaudiofileimporter.h"
#include "host/hostapi/ihostaudioimage.h"
#include "host/hostapi/ihostmediapoolclip.h"
#include "simhost/simobject.h"

#include <QStringList>

namespace SimHost {

class SimPath;

// A clip's waveform image; counts the module's calls.
class SimImage : public SimObject, public Tarvik::IHostAudioImage
{
public:
    explicit SimImage(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // True at first and after every update.
    bool needsUpdate() override;
    void update() override;

    int tests() const { return m_tests; }
    int updates() const { return m_updates; }

private:
    ~SimImage() override = default;

    int m_tests = 0;
    int m_updates = 0;
};

// A clip of the host's media pool: its file (a path object), tempo and image.
class SimClip : public SimObject, public Tarvik::IHostMediaPoolClip
{
public:
    SimClip(SimLog* log, const QString& name);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::FUnknown* file() override;
    Tarvik::tresult setFile(Tarvik::FUnknown* file) override;
    double tempo() override;
    void setTempo(double tempo) override;
    Tarvik::IHostAudioImage* image() override;

    Tarvik::FUnknown* unknown() { return static_cast<Tarvik::IHostMediaPoolClip*>(this); }
    // The path of the clip's file; empty without one.
    QString path() const;
    // The host's own: a file at the path.
    void setPath(const QString& path);
    SimImage* hostImage() const { return m_image; }
    // A new image, as the host makes when a clip enters the pool.
    void renewImage();

private:
    ~SimClip() override;

    SimPath* m_file = nullptr;
    SimImage* m_image = nullptr;
    double m_tempo = 120.0;
};

// Takes an audio file at a location: a missing file becomes an offline
// clip's file (hosts keep missing media); an existing file needs an audio
// suffix (.wav, .aif, .aiff).
class SimImporter : public SimObject, public Tarvik::IHostAudioFileImporter
{
public:
    explicit SimImporter(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult importFile(Tarvik::IHostPath* location) override;
    Tarvik::FUnknown* importedFile() override;

private:
    ~SimImporter() override;

    SimPath* m_file = nullptr;
};

} // namespace SimHost
