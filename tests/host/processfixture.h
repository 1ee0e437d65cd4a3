#pragma once

#include "componentfixture.h"

#include <QString>
#include <QTemporaryDir>

class CovaProcessExtension;
class ZuMediaProject;
class ZuMediaProjectClient;
class ZuMox3HostProject;

namespace SimHost {
class SimProject;
}

// A component instance in the simulated host whose process object reaches
// the logged-in fixture's local service; the host's projects live in a
// temporary folder.
class ProcessFixture : public ComponentFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    CovaProcessExtension* process() const;
    ZuMediaProjectClient* client() const;
    // The mirror of a host project, null before the instance connected.
    static ZuMox3HostProject* mirror(SimHost::SimProject* project);
    // A host project with a file and a folder of its own in the temporary
    // folder; with a session, its saved data binds it to that cloud project,
    // as a host project saved in an earlier session does.
    SimHost::SimProject* openSavedProject(const QString& name, quint64 session = 0);
    bool logIn(const QString& name);
    // The seeded project's id and its record among the client's cloud projects.
    static qint64 seededProjectId();
    // A local copy of the seeded project for the logged-in user, as an
    // earlier download leaves it.
    bool writeLocalCopy();
    // The seeded project's document at the service, uploaded by the
    // logged-in owner: alice's and bob's folders; with a file name, bob's
    // folder holds an audio track with a clip of that file, which the
    // service stores too.
    bool seedDocument(const QString& bobsFile = QString(), qint64 bobsMediaId = 0);
    // The task list of a mirror holds the process object.
    bool isTaskOf(ZuMox3HostProject* mirror) const;

    QTemporaryDir m_dir;
};
