/*
 * Starts the service for each test and gives the test a client that talks to it. The service has
 * to run before makeClient, which reads its address and port. A test may call makeClient again for
 * other addresses; m_messages is not emptied then, so it runs on across clients.
 */
#include "cloudclientfixture.h"

#include "cloudrequestlog.h"

void CloudClientFixture::SetUp()
{
    ASSERT_TRUE(m_service.start());
    makeClient();
}

void CloudClientFixture::TearDown()
{
    // The client goes first, so that it is destroyed while the service is still up.
    m_client.reset();
    m_service.stop();
}

void CloudClientFixture::makeClient(const QStringList& addresses)
{
    m_client.reset();
    // Only the addresses can be replaced; the port stays the service's own.
    const QStringList used = addresses.isEmpty() ? QStringList{m_service.service().serviceAddress()} : addresses;
    m_client = std::make_unique<ZuMediaProjectClient>(nullptr, used, m_service.service().port(),
                                                      QStringLiteral("cova"));
    m_client->setTimeout(kNormalTimeoutMs);
    QObject::connect(m_client.get(), &ZuMediaProjectClient::newUserMessage,
                     [this](const QString& text, int type) { m_messages.append(QStringLiteral("%1: %2").arg(type).arg(text)); });
}

ZuMediaProjectClient::RegisterInfo CloudClientFixture::registration(const QString& name, const QString& password) const
{
    ZuMediaProjectClient::RegisterInfo info;
    info.userName = name;
    info.password = password;
    info.email = name + QStringLiteral("@example.org");
    info.cloudService = QStringLiteral("AWS");
    return info;
}

bool CloudClientFixture::registerAndLogIn(const QString& name, const QString& password)
{
    return m_client->registerUser(registration(name, password)) && m_client->login(name, password);
}

int CloudClientFixture::logCount(const QString& needle)
{
    int count = 0;
    // A const copy: iterating it never detaches from the service's list.
    const QVector<CloudRequestLog::Entry> entries = m_service.service().log().entries();
    for (const CloudRequestLog::Entry& entry : entries) {
        // An entry counts once, however often it holds the needle.
        if (entry.toText().contains(needle))
            ++count;
    }
    return count;
}
