#include "cloudservicefixture.h"

#include "cloudstore.h"

CloudServiceFixture::CloudServiceFixture()
    : m_service([](CloudServiceConfig& config) {
        config.sessionIdleSeconds = kIdleSeconds;
        config.maxBodyBytes = 256 * 1024;
    })
{
}

void CloudServiceFixture::SetUp()
{
    ASSERT_TRUE(m_service.start());
    m_client = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
}

qint64 CloudServiceFixture::account(const QString& name, qint64* userId)
{
    EXPECT_TRUE(m_client->registerUser(name, name + QStringLiteral("-pw")));
    const qint64 session = m_client->login(name, name + QStringLiteral("-pw"), userId);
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
    s.songFolder = QStringLiteral("u%1_ann/projects/p%2_song").arg(s.ann).arg(s.song);
    s.document = QStringLiteral("%1/p%2_song.mediaprj").arg(s.songFolder).arg(s.song);
    return s;
}
