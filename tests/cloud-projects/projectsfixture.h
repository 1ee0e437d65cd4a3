#pragma once

#include "cloudclientfixture.h"

#include <QMap>
#include <QTemporaryDir>

class ZuMediaProject;
class ZuMediaProjectProperties;

// The local service and a client whose local cloud folder is a fresh folder
// ("root") inside a temporary folder that also holds files outside it.
class ProjectsFixture : public CloudClientFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Every file and folder of the temporary folder outside the root, with
    // its size, for checks that nothing outside the root changed.
    QMap<QString, qint64> outsideRoot() const;
    QString root() const { return m_root; }
    QString outside() const;
    // A second client on the same service (and the same local root).
    std::unique_ptr<ZuMediaProjectClient> makeSecondClient();
    // Requests of the tag the service saw.
    int requestsOf(const QString& tag);
    // The cloud record of the id, fetching the list.
    ZuMediaProjectProperties* cloudRecord(quint64 id);
    // A project file below the root with the cloud id, saved as the handler saves it.
    QString writeLocalProject(const QString& owner, const QString& name, qint64 id, qint64 ownerId);

    QTemporaryDir m_dir;
    QString m_root;
};
