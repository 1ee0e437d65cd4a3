#pragma once

#include "host/hostapi/ihostmediapool.h"
#include "simhost/simobject.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace SimHost {

class SimClip;

// A project's media pool: its folder and the clips taken into it; as the
// host's media-pool service it makes importers, file locations and clips.
class SimMediaPool : public SimObject, public Tarvik::IHostMediaPool
{
public:
    explicit SimMediaPool(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // Sets the path object to the folder; fails without a folder.
    Tarvik::tresult folderPath(Tarvik::IHostPath* path) override;

    Tarvik::tresult createObject(const Tarvik::TUID& iid, void** obj) override;
    Tarvik::FUnknown* createClip() override;
    // Takes a clip of this host (once); its image is made anew.
    Tarvik::tresult addClip(Tarvik::FUnknown* clip) override;

    void setFolder(const QString& folder) { m_folder = folder; }
    // refused: texts whose setPath fails for the locations made (not held).
    void setRefusedPaths(const QStringList* refused) { m_refused = refused; }
    QVector<SimClip*> clips() const { return m_clips; }
    int clipsMade() const { return m_made; }

private:
    ~SimMediaPool() override;

    QString m_folder;
    QVector<SimClip*> m_clips;
    const QStringList* m_refused = nullptr;
    int m_made = 0;
};

} // namespace SimHost
