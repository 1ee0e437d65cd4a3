/*
 * Gives each test a fresh local service and client, plus helpers that make accounts and a shared
 * project on demand. The limits are set in the constructor, before SetUp starts the service and
 * builds the client from its address. Accounts go through the client, while the project and its
 * member are written straight to the store. Polling keeps one message id per session between
 * calls.
 */
#include "cloudservicefixture.h"

#include "cloudrequestcodes.h"
#include "cloudstore.h"

CloudServiceFixture::CloudServiceFixture()
    : m_service([](CloudServiceConfig& config) {
        config.sessionIdleSeconds = kIdleSeconds;
        config.maxBodyBytes = kBodyCap;
        config.maxDocumentBytes = kDocumentCap;
    })
{
}

void CloudServiceFixture::SetUp()
{
    // A failed start returns here with m_client still null; gtest then skips the test body.
    ASSERT_TRUE(m_service.start());
    m_client = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
}

qint64 CloudServiceFixture::account(const QString& name, qint64* userId)
{
    EXPECT_TRUE(m_client->registerUser(name, name + QStringLiteral("-pw")));
    const qint64 session = m_client->login(name, name + QStringLiteral("-pw"), userId);
    // Only records the failure: the caller still gets the session, even one that is not positive.
    EXPECT_GT(session, 0);
    return session;
}

CloudServiceFixture::SharedSong CloudServiceFixture::shareSong()
{
    SharedSong s;
    s.annSession = account(QStringLiteral("ann"), &s.ann);
    s.bobSession = account(QStringLiteral("bob"), &s.bob);
    s.eveSession = account(QStringLiteral("eve"), &s.eve);
    CloudStore& store = m_service.service().store();
    s.song = store.addProject(s.ann, QStringLiteral("song"));
    EXPECT_TRUE(store.addMember(s.song, s.bob));
    // With ann 3 and song 7 the folder is "u3_ann/projects/p7_song" and the document in it
    // "p7_song.mediaprj".
    s.songFolder = QStringLiteral("u%1_ann/projects/p%2_song").arg(s.ann).arg(s.song);
    s.document = QStringLiteral("%1/p%2_song.mediaprj").arg(s.songFolder).arg(s.song);
    return s;
}

QByteArray CloudServiceFixture::leastDocument()
{
    return "<xml><ZuNode><properties className=\"ZuMediaProject\" name=\"song\"/>"
           "<ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" mediaTrackType=\"16\"/>"
           "</ZuNode></ZuNode></xml>";
}

QStringList CloudServiceFixture::heard(qint64 session)
{
    QStringList seen;
    // A session's first poll sends "0", later ones the id stored below.
    const QDomNodeList messages = m_client->poll(session, m_acknowledged.value(session, QStringLiteral("0")))
                                      .tagElement(CloudTestClient::tag(CloudRequestCodes::kPoll))
                                      .elementsByTagName(QStringLiteral("message"));
    for (int i = 0; i < messages.size(); ++i) {
        const QDomElement m = messages.at(i).toElement();
        QString line = QStringLiteral("%1 %2 %3").arg(m.firstChildElement(QStringLiteral("type")).text(),
                                                      m.firstChildElement(QStringLiteral("from")).text(),
                                                      m.firstChildElement(QStringLiteral("projectid")).text());
        const QString text = m.firstChildElement(QStringLiteral("text")).text();
        if (!text.isEmpty())
            line += QLatin1Char(' ') + text;
        seen.append(line);
        // Each message overwrites the id, so the last in the reply stays; an empty reply keeps the
        // earlier one.
        m_acknowledged.insert(session, m.firstChildElement(QStringLiteral("id")).text());
    }
    return seen;
}
