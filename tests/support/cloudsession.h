#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class CloudService;
class CloudTestService;
class ZuMediaProjectClient;

// The logged-in world the GUI tests and the snapshots start from: a local
// cloud service in this process, seeded through its store with "alice" and
// "bob" (friends both ways), the project "First Song" that alice owns with
// bob as a member, and alice's profile naming the city "Paris".
//
// Process objects reach the service once writeServiceKey() has named it in
// the registry. The client reads that key once per process, so a test
// program has one such service: call writeServiceKey() before the first
// process object or client is made.
namespace orvanta::test {

class CloudSession
{
public:
    static constexpr char kAlice[] = "alice";
    static constexpr char kBob[] = "bob";
    static constexpr char kProjectName[] = "First Song";
    static constexpr char kAliceCity[] = "Paris";

    // The program's session, started and seeded on first use; null, after a
    // test failure that says why, when it could not be.
    static CloudSession* instance();
    // A session of the caller's own, seeded alike, for a test that changes
    // what others count on; only clients from makeClient() reach it.
    static std::unique_ptr<CloudSession> makeOwn();

    CloudService& service();
    // Ids of the seeded users and project.
    qint64 userId(const QString& name) const;
    qint64 projectId() const { return m_projectId; }
    // Requests of the tag the service answered with success so far.
    int successes(const QString& tag);
    // Requests of the tag the service received so far, whatever the answer.
    int requests(const QString& tag);
    // A seeded user's password.
    static QString password(const QString& name);
    // alice's profile text as the service stores it.
    static QString aliceMeta();

    // A new client of this service, not logged in, without the registry.
    std::unique_ptr<ZuMediaProjectClient> makeClient();

    // Takes the world back to its seeded project: every other project of
    // alice's and bob's leaves the service, and the local project folders
    // of both leave this process's documents (their projects folders stay). For fixtures that add projects,
    // at the end of their suite.
    void dropAddedProjects();

    // Names this service in the user's registry file; true when the
    // process-wide service key now reaches it.
    bool writeServiceKey();

    ~CloudSession();

private:
    CloudSession();
    bool start();
    bool seed();

    std::unique_ptr<CloudTestService> m_service;
    qint64 m_aliceId = 0;
    qint64 m_bobId = 0;
    qint64 m_projectId = 0;
};

// Logs the client in as a seeded user (with a time-out fit for a loaded
// machine); false when the log-in failed.
bool logIn(ZuMediaProjectClient* client, const QString& name);

// One notification poll of the client, once its message copies have gone
// to the service (a poll skips while a request runs): what others sent it
// arrives through messageReceived before this returns.
void pollOnce(ZuMediaProjectClient* client);

} // namespace orvanta::test
