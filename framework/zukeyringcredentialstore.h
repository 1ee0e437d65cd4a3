#pragma once

#include "framework/zucredentialstore.h"

#ifdef ORVANTA_HAVE_KEYCHAIN

namespace QKeychain {
class Job;
}

// Passwords in the desktop keyring through QtKeychain, under the service
// named after the application. Every call waits at most a bounded time for
// the keyring; a keyring that does not answer in time, or at all, keeps
// nothing. Never falls back to a file.
class ZuKeyringCredentialStore : public ZuCredentialStore
{
public:
    static constexpr int kDefaultWaitMs = 3000;

    explicit ZuKeyringCredentialStore(int waitMs = kDefaultWaitMs);

    bool readPassword(const QString& key, QString* password) override;
    bool writePassword(const QString& key, const QString& password) override;
    bool removePassword(const QString& key) override;

private:
    // Runs the job until it ends or the time is up; whether it ended.
    bool runJob(QKeychain::Job* job) const;
    QString serviceName() const;

    int m_waitMs;
};

#endif
