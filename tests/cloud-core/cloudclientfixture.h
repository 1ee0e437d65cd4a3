#pragma once

#include "cloud/zumediaprojectclient.h"
#include "cloudtestservice.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A local cloud service and a client that talks to it; the client's user
// messages are collected in order.
class CloudClientFixture : public ::testing::Test
{
protected:
    // Short enough for time-out tests, long enough for a TLS handshake
    // under the sanitizers on a busy machine.
    static constexpr int kShortTimeoutMs = 1500;
    static constexpr int kNormalTimeoutMs = 60000;

    void SetUp() override;
    void TearDown() override;

    // A new client on the addresses (the service's own by default).
    void makeClient(const QStringList& addresses = {});
    // Registers and logs in; false when either failed.
    bool registerAndLogIn(const QString& name, const QString& password = QStringLiteral("secret1"));
    // Requests of the service's log whose text contains the needle.
    int logCount(const QString& needle);
    ZuMediaProjectClient::RegisterInfo registration(const QString& name,
                                                    const QString& password = QStringLiteral("secret1")) const;

    CloudTestService m_service;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    // "<type>: <text>" per user message.
    QStringList m_messages;
};
