#pragma once

#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A local service with short sessions and a small body cap, a test client,
// and helpers for accounts and a shared project.
class CloudServiceFixture : public ::testing::Test
{
protected:
    static constexpr qint64 kIdleSeconds = 60;
    // Caps of request bodies and of project documents: small, so tests
    // reach them at little cost.
    static constexpr qint64 kBodyCap = 256 * 1024;
    static constexpr qint64 kDocumentCap = 64 * 1024;

    CloudServiceFixture();
    void SetUp() override;

    // Registers and logs in; the session id.
    qint64 account(const QString& name, qint64* userId = nullptr);

    // Ann's project "song" with Bob as its member; Eve is a stranger.
    struct SharedSong
    {
        qint64 ann = 0;
        qint64 bob = 0;
        qint64 eve = 0;
        qint64 annSession = 0;
        qint64 bobSession = 0;
        qint64 eveSession = 0;
        qint64 song = 0;
        QString songFolder;
        QString document;
    };
    SharedSong shareSong();
    // The least project document the service takes: a project with its root track.
    static QByteArray leastDocument();

    // "<type> <sender> <project>[ <text>]" of each message one poll of the
    // session brings; the session's next poll acknowledges them.
    QStringList heard(qint64 session);

    CloudTestService m_service;
    std::unique_ptr<CloudTestClient> m_client;
    // The last message id each session's poll brought.
    QHash<qint64, QString> m_acknowledged;
};
