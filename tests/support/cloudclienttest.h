#pragma once

#include "support/cloudsession.h"
#include "support/memorycredentialstore.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

class ZuMediaProjectClient;

namespace orvanta::test {

// A fixture with a fresh client of the local cloud service, not logged in:
// settings cleared, passwords kept in memory, and the client's user
// messages captured as "<type>: <text>". Fixtures that own views delete
// them before calling TearDown() here.
class CloudClientTest : public ::testing::Test
{
protected:
    CloudClientTest();
    ~CloudClientTest() override;

    void SetUp() override;
    void TearDown() override;

    // Requests with the client's tag for the code that the service received.
    int requests(int code);

    CloudSession* m_session = nullptr;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    MemoryCredentialStore* m_store = nullptr;
    QStringList m_messages;
};

} // namespace orvanta::test
