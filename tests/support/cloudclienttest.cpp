/*
 * Gives each test a new client of the program's shared session, made after the settings are
 * cleared and an in-memory credential store is in place, and takes client and store down again in
 * that order.
 */
#include "support/cloudclienttest.h"

#include "cloud/zumediaprojectclient.h"
#include "framework/zusettingsstore.h"

#include <QSettings>

namespace orvanta::test {

CloudClientTest::CloudClientTest() = default;
CloudClientTest::~CloudClientTest() = default;

void CloudClientTest::SetUp()
{
    m_session = CloudSession::instance();
    ASSERT_NE(m_session, nullptr);
    ZuSettingsStore::open()->clear();
    auto store = std::make_unique<MemoryCredentialStore>();
    // Taken before the move, which leaves the local pointer null. TearDown() clears it before the
    // store is replaced.
    m_store = store.get();
    ZuCredentialStore::setInstance(std::move(store));
    m_client = m_session->makeClient();
    QObject::connect(m_client.get(), &ZuMediaProjectClient::newUserMessage, m_client.get(),
                     [this](const QString& text, int type) {
                         m_messages.append(QStringLiteral("%1: %2").arg(type).arg(text));
                     });
}

void CloudClientTest::TearDown()
{
    // The client is null when SetUp() stopped at its session assertion, since gtest calls
    // TearDown() even then.
    if (m_client && m_client->isLoggedIn())
        m_client->logout();
    m_client.reset();
    m_store = nullptr;
    ZuCredentialStore::setInstance(nullptr);
}

int CloudClientTest::requests(int code)
{
    return m_session->requests(m_client->requestTag(code));
}

} // namespace orvanta::test
